/*
 * Builds the cards, headers, status pages, capsules and price table of the business record pages.
 * Most are put together once in the constructor from Qt labels and layouts made by two local
 * helpers. The capsules instead paint themselves, with StatusPill and TagChip choosing only
 * colours, size and width limit for the shared ToneCapsule. Texts and amounts are fixed at
 * construction, so new data needs a new widget.
 */
#include "widgets/business/module_widgets.h"

#include "core/text/i18n.h"
#include "core/text/theme.h"
#include "widgets/controls.h"
#include "widgets/icons.h"
#include "widgets/ui_style.h"

#include <QtGui/QPainter>
#include <algorithm>
#include <cmath>
#include <QtGui/QPainterPath>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace quilta {

namespace {

QLabel* pieceIcon(const QString& name, double px, const QColor& color, QWidget* parent) {
    auto* label = new QLabel(parent);
    // The pixmap is made for the parent's screen density so that it stays sharp; without a parent
    // a density of 1 is assumed.
    const double dpr = parent ? parent->devicePixelRatioF() : 1.0;
    label->setPixmap(iconPixmap(name, px, color, dpr));
    label->setFixedSize(int(px), int(px));
    return label;
}

QLabel* pieceText(const QString& text, double px, int weight, const QColor& color, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(uiFont(px, weight));
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, color);
    label->setPalette(pal);
    // Titles and messages may come from the server, so markup in them is shown as typed.
    label->setTextFormat(Qt::PlainText);
    return label;
}

}  // namespace

QString forbiddenBody(const QString& message) {
    // The trim serves only the blank test; a message with content comes back with its spaces.
    return message.trimmed().isEmpty() ? s(QStringLiteral("module_forbidden_body")) : message;
}

ModuleBlock::ModuleBlock(QWidget* child, const QMargins& padding, QWidget* parent)
    : KCard(child, padding, QMargins(), Qt::white, parent) {
    setObjectName(QStringLiteral("module-block"));
}

BlockHeader::BlockHeader(const QString& title, const QString& icon, QWidget* trailing, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("block-header"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(pieceIcon(icon, 15, Tone::slate500, this), 0, Qt::AlignVCenter);
    title_ = pieceText(title, 14, 600, Tone::ink, this);
    // The stretch of 1 gives the title all free width and pushes the trailing widget, which may be
    // null, to the right edge.
    row->addWidget(title_, 1);
    if (trailing) row->addWidget(trailing, 0, Qt::AlignVCenter);
}

QString BlockHeader::title() const { return title_->text(); }

StatusBlock::StatusBlock(const QString& icon, const QString& title, const QString& message, const QString& actionLabel,
                         std::function<void()> action, QWidget* parent)
    : QWidget(parent), title_(title), message_(message.trimmed().isEmpty() ? QString() : message) {
    setObjectName(QStringLiteral("status-block"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // The content sits in a scroll area so that a long message can still be read when the page is
    // low.
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    outer->addWidget(scroll);
    auto* inner = new QWidget(scroll);
    inner->setAutoFillBackground(false);
    auto* col = new QVBoxLayout(inner);
    col->setContentsMargins(24, 24, 24, 24);
    col->setSpacing(10);
    // This stretch and the equal one at the end centre the content vertically; when the content is
    // higher than the view both shrink to nothing and it scrolls.
    col->addStretch(1);
    auto* tile = new QLabel(inner);
    tile->setFixedSize(48, 48);
    tile->setAlignment(Qt::AlignCenter);
    tile->setStyleSheet(QStringLiteral("background:#F1F5F9;border-radius:12px;"));
    tile->setPixmap(iconPixmap(icon, 22, Tone::slate500, devicePixelRatioF()));
    col->addWidget(tile, 0, Qt::AlignHCenter);
    auto* titleLabel = pieceText(title, 15, 600, Tone::ink, inner);
    titleLabel->setObjectName(QStringLiteral("status-title"));
    titleLabel->setAlignment(Qt::AlignCenter);
    titleLabel->setWordWrap(true);
    col->addWidget(titleLabel);
    // The constructor stored a message of blanks as empty, so this one test also covers that case
    // and leaves no gap in the column.
    if (!message_.isEmpty()) {
        auto* msg = pieceText(message_, 13, 400, Tone::slate500, inner);
        msg->setObjectName(QStringLiteral("status-message"));
        msg->setAlignment(Qt::AlignCenter);
        msg->setWordWrap(true);
        col->addWidget(msg);
    }
    // Both parts are needed: a label without an action would give a dead button, and an action
    // without a label an unnamed one.
    if (!actionLabel.isEmpty() && action) {
        button_ = new KButton(actionLabel, KButton::Kind::Outlined, inner);
        button_->setIconName(QStringLiteral("refresh"));
        // The lambda holds its own copy of the action, so the caller's may go out of scope. With
        // this as context the connection ends with the block.
        connect(button_, &QAbstractButton::clicked, this, [action] { action(); });
        col->addSpacing(4);
        col->addWidget(button_, 0, Qt::AlignHCenter);
    }
    col->addStretch(1);
    scroll->setWidget(inner);
}

ToneCapsule::ToneCapsule(const QString& label, const QColor& fg, const QColor& bg, double fontPx, int maxWidth, QWidget* parent)
    : QWidget(parent), label_(label), fg_(fg), bg_(bg), fontPx_(fontPx), maxWidth_(maxWidth) {
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    // The label may be elided when painted; the tooltip still shows it in full.
    setToolTip(label);
}

QSize ToneCapsule::sizeHint() const {
    const QFont f = uiFont(fontPx_, 600);
    // Padding grows with the font: at 10 px it is 8 px a side, so a 50 px text asks for 66 px. A
    // maxWidth of 60 cuts that to 60, while 0 or less means no limit.
    const double padX = fontPx_ * 0.8;
    int w = int(std::ceil(textWidth(f, label_) + 2 * padX));
    if (maxWidth_ > 0) w = std::min(w, maxWidth_);
    return QSize(w, int(std::ceil(lineHeight(f) + fontPx_ * 0.5)));
}

QSize ToneCapsule::minimumSizeHint() const {
    const QSize hint = sizeHint();
    // The capsule can be squeezed to four font sizes, 40 px at 10 px, unless it is narrower
    // already.
    return QSize(std::min(hint.width(), int(fontPx_ * 4)), hint.height());
}

void ToneCapsule::paintEvent(QPaintEvent*) {
    QPainter p(this);
    smooth(p);
    const QRectF r = QRectF(rect());
    p.setPen(Qt::NoPen);
    p.setBrush(bg_);
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    const QFont f = uiFont(fontPx_, 600);
    p.setFont(f);
    p.setPen(fg_);
    // Must equal the padding in sizeHint; a smaller text area would elide labels even at the
    // hinted width.
    const double padX = fontPx_ * 0.8;
    const QRectF textRect = r.adjusted(padX, 0, -padX, 0);
    p.drawText(textRect, Qt::AlignCenter, elide(f, label_, textRect.width()));
}

// A status is 11 px with no width limit (the 0); colours that K::tone cannot read from the tone
// fall back to the shared defaults.
StatusPill::StatusPill(const QString& label, const ModuleTone& tone, QWidget* parent)
    : ToneCapsule(label, K::tone(tone.fg, kFallbackFg), K::tone(tone.bg, kFallbackBg), 11, 0, parent) {
    setObjectName(QStringLiteral("status-pill"));
}

TagChip::TagChip(const ModuleTag& tag, int maxWidth, QWidget* parent)
    : ToneCapsule(tag.label, K::tone(tag.tone.fg, kFallbackFg), K::tone(tag.tone.bg, kFallbackBg), 10, maxWidth, parent) {
    setObjectName(QStringLiteral("tag-chip"));
}

MoneyCard::MoneyCard(const QuoteMoney& money, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("money-card"));
    // The column has to be installed before the first addRow call, which fetches it back through
    // layout().
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(6);
    const struct {
        const char* key;
        double amount;
    } parts[] = {{"quote_money_material", money.material},
                 {"quote_money_margin", money.marginTotal},
                 {"quote_money_labor", money.labor},
                 {"quote_money_additional", money.additional}};
    // Parts of zero or less are left out, while subtotal, tax and total always appear. With
    // material 5000 and the other parts 0, one row stands above the divider. Nothing is summed
    // here: the totals are shown as they come in, so a hidden part does not alter them.
    for (const auto& part : parts)
        if (part.amount > 0) addRow(s(QString::fromLatin1(part.key)), part.amount, false);
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background:#E2E8F0;border:none;"));
    col->addWidget(divider);
    addRow(s(QStringLiteral("quote_money_subtotal")), money.subtotal, false);
    // The tax percentage is an argument of the translated text, so its place in the label can
    // differ by language.
    addRow(s(QStringLiteral("quote_money_tax"), {trimNumber(money.taxPercent)}), money.tax, false);
    addRow(s(QStringLiteral("quote_money_total")), money.total, true);
    auto* note = pieceText(s(QStringLiteral("quote_tax_note")), 11, 400, Tone::slate500, this);
    note->setObjectName(QStringLiteral("money-note"));
    note->setWordWrap(true);
    col->addWidget(note);
}

void MoneyCard::addRow(const QString& label, double amount, bool emphasised) {
    auto* row = new QWidget(this);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    auto* name = pieceText(label, emphasised ? 15 : 13, emphasised ? 600 : 400, emphasised ? Tone::ink : Tone::slate500, row);
    name->setWordWrap(true);
    h->addWidget(name, 1);
    QLabel* value = pieceText(formatYen(amount), emphasised ? 18 : 13, emphasised ? 700 : 500,
                              emphasised ? Tone::accentStrong : Tone::ink, row);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    h->addWidget(value);
    // The cast holds because the constructor installs a QVBoxLayout; another layout type there
    // would break it.
    static_cast<QVBoxLayout*>(layout())->addWidget(row);
    // Records the texts as displayed, amount already formatted, in the order of the rows.
    rows_.append({label, value->text()});
}

}  // namespace quilta
