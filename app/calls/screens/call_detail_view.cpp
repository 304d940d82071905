/*
 * Builds the detail page from scratch at each change instead of updating widgets in place.
 * rebuild() asks entry() which call to show, makes a fresh content widget with header, buttons,
 * notice and history, and swaps it into one scroll area that lives as long as the view. The
 * constructor runs it once and ties it to the state's detail revision. Clicks leave through the
 * callbacks in Actions, each with a copy of the record. The texts put on screen are also kept as
 * plain strings, refilled by the same pass.
 */
#include "calls/screens/call_detail_view.h"

#include "calls/screens/call_history_look.h"
#include "calls/screens/calls_page_state.h"
#include "l10n/call_history_strings.h"
#include "widgets/avatar.h"
#include "widgets/controls.h"
#include "widgets/icons.h"
#include "widgets/plain_label.h"
#include "widgets/ui_style.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace quilta {

namespace {

QLabel* callDetailLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent) {
    // Names and numbers come from the server and the address book: never read as rich text.
    return plainLabel(text, font, color, {}, true, parent);
}

// Draws an 18 px icon centred in a fixed 22 px box, so the texts beside it start at the same x on
// each history line. The pixmap is made at the parent's device pixel ratio to stay sharp on scaled
// screens, so `parent` must not be null.
QWidget* callDetailIcon(const QString& name, const QColor& color, QWidget* parent) {
    auto* icon = new QLabel(parent);
    icon->setPixmap(iconPixmap(name, 18, color, parent->devicePixelRatioF()));
    icon->setFixedSize(22, 22);
    icon->setAlignment(Qt::AlignCenter);
    return icon;
}

// The action buttons in a row that wraps onto further lines when the detail is narrow.
class CallDetailFlow : public QLayout {
public:
    explicit CallDetailFlow(QWidget* parent) : QLayout(parent) { setContentsMargins(0, 0, 0, 0); }
    // A QLayout subclass has to delete its own items, since the base class does not know where
    // they are stored. The loop ends when takeAt(0) returns null on the empty list.
    ~CallDetailFlow() override {
        while (QLayoutItem* item = takeAt(0)) delete item;
    }
    void addItem(QLayoutItem* item) override { items_.append(item); }
    int count() const override { return int(items_.size()); }
    // value() yields null for an index outside the list. Qt walks a layout until itemAt() returns
    // null, so this must not assert.
    QLayoutItem* itemAt(int index) const override { return items_.value(index); }
    QLayoutItem* takeAt(int index) override { return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr; }
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    // A dry run of the same wrapping that setGeometry() applies, so the height reported for a
    // width matches the lines really laid out.
    int heightForWidth(int width) const override { return place(QRect(0, 0, width, 0), false); }
    QSize sizeHint() const override { return minimumSize(); }
    // The widest and the tallest single item, not the sum: the row may shrink until each button
    // has a line of its own.
    QSize minimumSize() const override {
        QSize s;
        for (QLayoutItem* item : items_) s = s.expandedTo(item->minimumSize());
        return s;
    }
    void setGeometry(const QRect& rect) override {
        QLayout::setGeometry(rect);
        place(rect, true);
    }

private:
    // Puts the items left to right, wraps, and returns the height used; with `apply` false it only
    // measures. Three buttons of 90 × 32 in a width of 200: the first starts at 0, the second at
    // 98 and ends at 188, the third would end at 286 and wraps to y 40, so the result is 72. An
    // empty layout gives 0.
    int place(const QRect& rect, bool apply) const {
        const int gap = 8;
        int x = rect.x();
        int y = rect.y();
        int lineHeight = 0;
        for (QLayoutItem* item : items_) {
            const QSize hint = item->sizeHint();
            // The first item of a line stays there even when it is wider than the rect; wrapping
            // it would only leave a blank line. QRect::right() is x + width - 1, hence the + 1.
            if (x > rect.x() && x + hint.width() > rect.right() + 1) {
                x = rect.x();
                y += lineHeight + gap;
                lineHeight = 0;
            }
            if (apply) item->setGeometry(QRect(QPoint(x, y), hint));
            x += hint.width() + gap;
            lineHeight = std::max(lineHeight, hint.height());
        }
        return y + lineHeight - rect.y();
    }

    QList<QLayoutItem*> items_;
};

}  // namespace

CallDetailView::CallDetailView(CallsPageState* state, CallRecord openedFor, Actions actions, QWidget* parent)
    : QWidget(parent), state_(state), openedFor_(std::move(openedFor)), actions_(std::move(actions)) {
    setObjectName(QStringLiteral("call-detail"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    // The content takes the viewport's width, and with the horizontal bar off a narrow view makes
    // the buttons wrap instead of scrolling sideways.
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->viewport()->setAutoFillBackground(false);
    column->addWidget(scroll_);
    // Without a state the view still works: it shows openedFor_, with voice and video disabled and
    // no history. scroll_ has to exist before the first rebuild(), which puts its content there.
    if (state_) connect(&state_->detailRevision, &ObservableBase::changed, this, &CallDetailView::rebuild);
    rebuild();
}

// state_ is a QPointer and turns null when the page state is destroyed, so the view then falls
// back to the entry it was opened for. The result is a copy and stays valid when the selection
// changes.
CallRecord CallDetailView::entry() const {
    if (state_ && state_->selected()) return *state_->selected();
    return openedFor_;
}

// The order decides: a group or a phone call gets its own notice whatever `canStartCalls` says.
// Any other entry gets one only when it has a conversation but cannot be called; without a
// conversation the text is empty although voice and video are disabled.
QString CallDetailView::noticeFor(const CallRecord& entry, bool canStartCalls) {
    if (entry.isGroup()) return ch(QStringLiteral("group_unavailable"));
    if (entry.isPhone()) return ch(QStringLiteral("phone_unavailable"));
    const bool callable = canStartCalls && entry.canCall();
    if (!callable && entry.conversationId() > 0) return ch(QStringLiteral("person_unavailable"));
    return {};
}

// 20 calls with more to load end in "(20+)", without more in "(20)".
QString CallDetailView::headingFor(int shown, bool more) {
    return ch(QStringLiteral("calls")) + QStringLiteral(" (") + QString::number(shown) + (more ? QStringLiteral("+") : QString()) +
           QLatin1Char(')');
}

void CallDetailView::rebuild() {
    const CallRecord e = entry();
    const bool canStart = state_ && state_->canStartCalls();
    // Both are filled again further down. heading_ stays empty when the history part is skipped,
    // so the old text must not linger.
    lines_.clear();
    heading_.clear();

    // Made without a parent because setWidget() at the end takes ownership; until then nothing
    // here is visible.
    auto* content = new QWidget();
    content->setObjectName(QStringLiteral("call-detail-content"));
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(24, 24, 24, 24);
    col->setSpacing(12);

    // Header.
    auto* header = new QHBoxLayout();
    header->setSpacing(14);
    AvatarSpec look;
    look.avatarUrl = callAvatarUrl(e);
    look.name = e.name();
    look.seed = e.avatarSeed();
    look.size = AvatarSize::lg;
    header->addWidget(new Avatar(look, content), 0, Qt::AlignTop);
    auto* names = new QVBoxLayout();
    names->setSpacing(2);
    QLabel* title = callDetailLabel(e.name(), uiFont(17, 600), Tone::ink, content);
    title->setObjectName(QStringLiteral("call-detail-name"));
    names->addWidget(title);
    const QString kind = e.isGroup() ? ch(QStringLiteral("group")) : e.isPhone() ? ch(QStringLiteral("phone")) : QString();
    if (!kind.isEmpty()) names->addWidget(callDetailLabel(kind, uiFont(12.5), Tone::slate500, content));
    names->addStretch(1);
    header->addLayout(names, 1);
    col->addLayout(header);

    // Actions.
    auto* buttonRow = new QWidget(content);
    auto* buttons = new CallDetailFlow(buttonRow);
    // The click handlers run long after this call returns, so each lambda holds its own copy of
    // the record. A click thus acts on the entry the buttons were drawn for.
    const CallRecord entryCopy = e;
    auto* message = new KButton(ch(QStringLiteral("message")), KButton::Kind::Outlined, buttonRow);
    message->setObjectName(QStringLiteral("call-detail-message"));
    message->setIconName(QStringLiteral("chat_bubble_outline"));
    // Messaging needs only a conversation, so this button can be enabled while voice and video are
    // not; those also need canStartCalls().
    message->setEnabled(e.conversationId() >= 1);
    connect(message, &QAbstractButton::clicked, this, [this, entryCopy] {
        if (actions_.message) actions_.message(entryCopy);
    });
    const bool callable = canStart && e.canCall();
    auto* voice = new KButton(ch(QStringLiteral("audio")), KButton::Kind::Outlined, buttonRow);
    voice->setObjectName(QStringLiteral("call-detail-voice"));
    voice->setIconName(QStringLiteral("call"));
    voice->setEnabled(callable);
    connect(voice, &QAbstractButton::clicked, this, [this, entryCopy] {
        if (actions_.call) actions_.call(entryCopy, false);
    });
    auto* video = new KButton(ch(QStringLiteral("video")), KButton::Kind::Outlined, buttonRow);
    video->setObjectName(QStringLiteral("call-detail-video"));
    video->setIconName(QStringLiteral("videocam"));
    video->setEnabled(callable);
    connect(video, &QAbstractButton::clicked, this, [this, entryCopy] {
        if (actions_.call) actions_.call(entryCopy, true);
    });
    buttons->addWidget(message);
    buttons->addWidget(voice);
    buttons->addWidget(video);
    col->addWidget(buttonRow);

    notice_ = noticeFor(e, canStart);
    if (!notice_.isEmpty()) {
        QLabel* n = callDetailLabel(notice_, uiFont(12.5), Tone::slate600, content);
        n->setObjectName(QStringLiteral("call-detail-notice"));
        col->addWidget(n);
    }

    // History with that party.
    if (state_ && (e.conversationId() > 0 || e.id() > 0)) {
        const QList<CallRecord> shown = state_->detailHistory(e);
        // `own` tells whether the contact history in the state belongs to this entry. Only then do
        // its paging and loading flags mean anything here: otherwise the calls are listed without
        // the plus sign, busy bar, empty text or button for more.
        const bool own = state_->contactHistoryFor(e);
        const bool more = own && state_->contactHasMore();
        heading_ = headingFor(int(shown.size()), more);
        QLabel* h = callDetailLabel(heading_, uiFont(12, 600), Tone::slate500, content);
        h->setObjectName(QStringLiteral("call-detail-heading"));
        h->setContentsMargins(0, 8, 0, 0);
        col->addWidget(h);
        if (shown.isEmpty() && own && state_->contactLoading()) {
            auto* bar = new QProgressBar(content);
            // A range of 0 to 0 makes QProgressBar show a moving busy bar instead of a percentage.
            bar->setRange(0, 0);
            bar->setTextVisible(false);
            bar->setFixedHeight(2);
            col->addWidget(bar);
        } else if (shown.isEmpty() && own) {
            col->addWidget(callDetailLabel(ch(QStringLiteral("empty")), uiFont(12.5), Tone::slate500, content));
        }
        for (const CallRecord& r : shown) {
            auto* line = new QWidget(content);
            line->setObjectName(QStringLiteral("call-detail-line"));
            auto* row = new QHBoxLayout(line);
            row->setContentsMargins(0, 4, 0, 4);
            row->setSpacing(10);
            const QColor accent = callAccent(r);
            row->addWidget(callDetailIcon(callDirectionIcon(r), accent, line), 0, Qt::AlignTop);
            auto* texts = new QVBoxLayout();
            texts->setSpacing(1);
            const QString date = callDateText(r.started());
            texts->addWidget(callDetailLabel(date, uiFont(12, 600), Tone::ink, line));
            // The phone mark is left out of the subtitle because a phone call gets a label of its
            // own below.
            const QString sub = callSubtitle(r, false);
            texts->addWidget(callDetailLabel(sub, uiFont(12), r.missed() ? QColor(Tone::danger) : QColor(Tone::slate600), line));
            const QString duration = callDurationLine(r.durationSeconds());
            texts->addWidget(callDetailLabel(duration, uiFont(12), Tone::slate500, line));
            // Repeats the labels of this row as one string for historyLines(). A label added to
            // the row has to be added here too, or the two drift apart.
            QString line4 = date + QStringLiteral(" | ") + sub + QStringLiteral(" | ") + duration;
            if (r.isPhone()) {
                texts->addWidget(callDetailLabel(ch(QStringLiteral("phone")), uiFont(12), Tone::slate500, line));
                line4 += QStringLiteral(" | ") + ch(QStringLiteral("phone"));
            }
            if (r.isGroup()) {
                texts->addWidget(callDetailLabel(ch(QStringLiteral("group")), uiFont(12), Tone::slate500, line));
                line4 += QStringLiteral(" | ") + ch(QStringLiteral("group"));
            }
            lines_.append(line4);
            row->addLayout(texts, 1);
            col->addWidget(line);
        }
        if (more) {
            auto* loadMore = new KButton(ch(QStringLiteral("more")), KButton::Kind::Text, content);
            loadMore->setObjectName(QStringLiteral("call-detail-more"));
            // Disabled while a page loads, so a second click cannot ask for it again. Nothing but
            // a later rebuild enables it.
            loadMore->setEnabled(!state_->contactLoading());
            connect(loadMore, &QAbstractButton::clicked, this, [this, entryCopy] {
                if (actions_.loadMore) actions_.loadMore(entryCopy);
            });
            col->addWidget(loadMore, 0, Qt::AlignLeft);
        }
    }
    col->addStretch(1);

    // Read before the old content is taken out, since the bar's range follows the content.
    const int at = scroll_->verticalScrollBar() ? scroll_->verticalScrollBar()->value() : 0;
    // A rebuild may come from a click on a button of the old content: it goes once the click is over.
    if (QWidget* old = scroll_->takeWidget()) {
        // takeWidget() hands ownership to this code, so the old content has to be deleted here. On
        // the first run there is none and the branch is skipped.
        old->hide();
        old->deleteLater();
    }
    scroll_->setWidget(content);
    // Has to come after setWidget(), which switches the background filling on.
    content->setAutoFillBackground(false);
    // The bar clamps the value to its range, so a position beyond the end of shorter content is
    // cut to the maximum.
    scroll_->verticalScrollBar()->setValue(at);
}

}  // namespace quilta
