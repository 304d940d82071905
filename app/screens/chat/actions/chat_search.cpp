/*
 * Finds matches in the loaded messages, turns them into a position and a counter text, and paints
 * the search bar and the pinned banner. ChatSearchState holds no match list: the caller gets the
 * ids from chatSearchMatches and passes them, or their count, to its methods. The bar holds no
 * search state either: it reports edits and clicks as signals and shows what showState is given.
 * The selection and pinned helpers depend only on the messages passed in.
 */
#include "screens/chat/actions/chat_search.h"

#include "core/text/i18n.h"
#include "widgets/controls.h"
#include "widgets/icons.h"
#include "widgets/ui_style.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

#include <algorithm>

namespace quilta {

// ---- matching and stepping ----

QList<qint64> chatSearchMatches(const QList<Message>& messages, const QString& query) {
    QList<qint64> out;
    const QString needle = query.trimmed().toLower();
    // A blank query stops here, because every body contains the empty string and would match.
    if (needle.isEmpty()) return out;
    // The list runs oldest first, so walking it backwards puts the newest match at index 0.
    for (qsizetype i = messages.size() - 1; i >= 0; --i) {
        const Message& m = messages.at(i);
        if (m.isDeleted()) continue;
        // a case-blind look needs no lower-cased copy of every body on each keystroke
        if (m.body().contains(needle, Qt::CaseInsensitive)) out.append(m.id());
    }
    return out;
}

// matchIndex may be left over from a longer match list, so it is clamped on reading and not
// changed: index 4 with 2 matches reads as 1. The early return also keeps std::clamp from getting
// an upper bound below the lower one, which is undefined.
int ChatSearchState::clampedIndex(int count) const {
    if (count <= 0) return 0;
    return std::clamp(matchIndex, 0, count - 1);
}

qint64 ChatSearchState::currentMatchId(const QList<qint64>& matches) const {
    if (matches.isEmpty()) return 0;
    const qint64 id = matches.at(clampedIndex(int(matches.size())));
    return id > 0 ? id : 0;
}

QString ChatSearchState::counterText(const QList<qint64>& matches) const {
    // The stored index counts from zero, the counter from one: index 1 of 5 matches shows "2/5".
    if (!matches.isEmpty())
        return QString::number(clampedIndex(int(matches.size())) + 1) + QLatin1Char('/') + QString::number(matches.size());
    if (!query.isEmpty()) return w(QStringLiteral("search_no_results"));
    return {};
}

void ChatSearchState::setQuery(const QString& text) {
    query = text;
    matchIndex = 0;
}

// Matches are newest first, so older means a higher index, and the last one wraps: 4 of 5 goes to
// 0. A count of zero must return first, as the remainder would divide by zero.
void ChatSearchState::stepOlder(int count) {
    if (count <= 0) return;
    matchIndex = (matchIndex + 1) % count;
}

void ChatSearchState::stepNewer(int count) {
    if (count <= 0) return;
    // Adding count before the remainder keeps the value from going negative: index 0 of 5 gives 4,
    // the oldest match.
    matchIndex = (matchIndex + count - 1) % count;
}

void ChatSearchState::open() {
    searching = true;
    query.clear();
    matchIndex = 0;
}

void ChatSearchState::close() {
    searching = false;
    query.clear();
    matchIndex = 0;
}

// ---- selection ----

namespace {
// Both functions below use this test, so selectionCanCopy is true exactly when selectionCopyText
// has text to give.
bool copyableInSelection(const Message& m) { return !m.isDeleted() && !m.body().trimmed().isEmpty(); }
}  // namespace

QString selectionCopyText(const QList<Message>& selectedInOrder) {
    QStringList parts;
    for (const Message& m : selectedInOrder)
        if (copyableInSelection(m)) parts.append(m.body().trimmed());
    return parts.join(QStringLiteral("\n\n"));
}

bool selectionCanCopy(const QList<Message>& selectedInOrder) {
    return std::any_of(selectedInOrder.cbegin(), selectedInOrder.cend(), copyableInSelection);
}

// ---- pinned ----

std::optional<Message> newestPinned(const QList<Message>& messages) {
    for (qsizetype i = messages.size() - 1; i >= 0; --i)
        if (messages.at(i).isPinned()) return messages.at(i);
    return std::nullopt;
}

QString pinnedBannerLine(const Message& m) {
    QString body = m.body();
    // The pair goes first, so that "\r\n" becomes one space and not two.
    body.replace(QLatin1String("\r\n"), QLatin1String(" "));
    body.replace(QLatin1Char('\n'), QLatin1Char(' '));
    body.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return m.senderName() + QStringLiteral(": ") + (m.body().isEmpty() ? m.attachmentName() : body);
}

// ---- the search bar ----

ChatSearchBar::ChatSearchBar(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("search-bar"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 6, 8, 7);
    row->setSpacing(0);
    field_ = new SearchField(w(QStringLiteral("search_in_conversation")), this);
    field_->setObjectName(QStringLiteral("search-field"));
    row->addWidget(field_, 1);
    row->addSpacing(8);
    counter_ = new QLabel(this);
    counter_->setObjectName(QStringLiteral("search-counter"));
    counter_->setFont(uiFont(11));
    counter_->setStyleSheet(QStringLiteral("color: #94A3B8;"));
    row->addWidget(counter_);
    row->addSpacing(4);
    auto makeBtn = [this, row](const QString& key, const QString& icon) {
        auto* b = new IconBtn(icon, this);
        b->setObjectName(key);
        b->setBoxSize(32);
        b->setIconPx(16);
        row->addWidget(b);
        return b;
    };
    older_ = makeBtn(QStringLiteral("search-older"), QStringLiteral("expand_less"));
    newer_ = makeBtn(QStringLiteral("search-newer"), QStringLiteral("expand_more"));
    close_ = makeBtn(QStringLiteral("search-close"), QStringLiteral("close"));
    // textChanged also fires when code changes the text, which is why reset() has to block it.
    connect(field_, &QLineEdit::textChanged, this, &ChatSearchBar::queryChanged);
    connect(older_, &QAbstractButton::clicked, this, &ChatSearchBar::olderRequested);
    connect(newer_, &QAbstractButton::clicked, this, &ChatSearchBar::newerRequested);
    connect(close_, &QAbstractButton::clicked, this, &ChatSearchBar::closeRequested);
    showState({}, {});
}

void ChatSearchBar::showState(const ChatSearchState& state, const QList<qint64>& matches) {
    const QString text = state.counterText(matches);
    counter_->setText(text);
    counter_->setVisible(!text.isEmpty());
    older_->setEnabled(!matches.isEmpty());
    newer_->setEnabled(!matches.isEmpty());
}

void ChatSearchBar::reset() {
    const QSignalBlocker block(field_);
    field_->clear();
}

// Also empty while the bar itself is hidden, since isVisible() needs every parent to be visible
// too.
QString ChatSearchBar::counterText() const { return counter_->isVisible() ? counter_->text() : QString(); }

void ChatSearchBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.fillRect(QRect(0, height() - 1, width(), 1), Tone::slate200);
}

// ---- the pinned banner ----

PinnedBanner::PinnedBanner(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("pinned-banner"));
    setFixedHeight(50);
    setCursor(Qt::PointingHandCursor);
    hide();
}

void PinnedBanner::setMessage(const std::optional<Message>& message) {
    message_ = message;
    setVisible(message_.has_value());
    // Replacing the message of a banner already on screen changes no visibility, so the repaint
    // has to be asked for.
    update();
}

void PinnedBanner::paintEvent(QPaintEvent*) {
    if (!message_) return;
    QPainter p(this);
    smooth(p);
    p.fillRect(rect(), Qt::white);
    p.fillRect(QRect(0, height() - 1, width(), 1), Tone::slate200);
    const double left = 16;
    paintIcon(p, QRectF(left, (height() - 14) / 2.0, 14, 14), QStringLiteral("push_pin"), Tone::accent, 14);
    const double textLeft = left + 14 + 8;
    // At a width of 320 the text starts at 38 and gets 266; a very narrow banner gets 0, not a
    // negative width.
    const double textWidth = qMax(0.0, width() - textLeft - 16);
    p.setFont(uiFont(10, 600));
    p.setPen(Tone::accent);
    p.drawText(QRectF(textLeft, 8, textWidth, 14), Qt::AlignLeft | Qt::AlignVCenter, s(QStringLiteral("chat_pinned_in_panel")));
    const QFont f = uiFont(12);
    p.setFont(f);
    p.setPen(Tone::ink);
    const QString line = QFontMetrics(f).elidedText(pinnedBannerLine(*message_), Qt::ElideRight, int(textWidth));
    p.drawText(QRectF(textLeft, 24, textWidth, 18), Qt::AlignLeft | Qt::AlignVCenter, line);
}

void PinnedBanner::mouseReleaseEvent(QMouseEvent* event) {
    // Acts on release inside the banner, so dragging off it before letting go cancels the click.
    if (message_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit activated(*message_);
}

}  // namespace quilta
