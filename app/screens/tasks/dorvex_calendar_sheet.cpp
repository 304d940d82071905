/*
 * Builds the two small views the calendar screen shows around its body: the sheet for one tapped
 * item and the message shown when loading failed with no data to fall back on. Both get their data
 * and callbacks in the constructor and are laid out once, with no later update. Neither navigates
 * within the app itself: the sheet's Open button and the error view's retry button just run the
 * caller's callback. The helpers at the top turn an item's colours, dates and texts into labels,
 * leaving out what is empty.
 */
#include "screens/tasks/dorvex_calendar_sheet.h"

#include "core/net/server_reach.h"
#include "l10n/connection_strings.h"
#include "core/text/app_lang.h"
#include "core/text/format.h"
#include "core/text/i18n.h"
#include "shell/routes.h"
#include "widgets/controls.h"
#include "widgets/icons.h"
#include "widgets/plain_label.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace quilta {

namespace {

// Writes a colour for a style sheet with its alpha as a fraction: 0xFF0D6EFD becomes "rgba(13,
// 110, 253, 1.000)". fromRgba() is used because the QColor constructor that takes a QRgb ignores
// the alpha.
QString dcshColor(QRgb c) {
    const QColor q = QColor::fromRgba(c);
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(q.red()).arg(q.green()).arg(q.blue()).arg(q.alphaF(), 0, 'f', 3);
}

QLabel* dcshCapsule(const QString& text, QRgb fg, QRgb bg, std::optional<QRgb> border) {
    QLabel* capsule = plainLabel(text, QString(), true);
    capsule->setWordWrap(false);
    // Without a border colour the border takes the background's, so it does not stand out but
    // still uses its pixel, and both kinds of capsule have the same height. A given colour is
    // drawn at half its alpha.
    QColor b = QColor::fromRgba(border.value_or(bg));
    if (border) b.setAlphaF(b.alphaF() * 0.5);
    capsule->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border: 1px solid %3; border-radius: 9px;"
                                          " padding: 1px 8px; font-size: 11px; font-weight: 600; }")
                               .arg(dcshColor(fg), dcshColor(bg), dcshColor(b.rgba())));
    return capsule;
}

QWidget* dcshRow(const QString& icon, const QString& text) {
    auto* row = new QWidget;
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 4, 0, 4);
    h->setSpacing(10);
    auto* glyph = new QLabel;
    // Rendered for the screen's pixel ratio, so that the icon stays sharp on dense displays.
    glyph->setPixmap(iconPixmap(icon, 18, QColor(0x64, 0x74, 0x8B), glyph->devicePixelRatioF()));
    glyph->setFixedSize(20, 20);
    // Top alignment keeps the icon beside the first line when the text wraps.
    h->addWidget(glyph, 0, Qt::AlignTop);
    QLabel* label = plainLabel(text, QString(), true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setStyleSheet(QStringLiteral("color: #1E293B; font-size: 14px;"));
    h->addWidget(label, 1);
    return row;
}

}  // namespace

// Empty without a start, which callers use to leave the line out. The date follows the app's
// language, while the time pattern is taken for en_US in every language. The end adds its time of
// day, not its date: 14:00 to 15:30 ends the line with "14:00 – 15:30".
QString calItemDateLine(const CalItem& item) {
    const std::optional<QDateTime> start = item.start();
    if (!start) return {};
    const QString intl = AppLang::intlLocale();
    QString line = formatDatePattern(start->date(), skeletonPattern(intl, QStringLiteral("yMMMEd")), QLocale(intl));
    if (item.hasTime()) {
        const QString hm = skeletonPattern(QStringLiteral("en_US"), QStringLiteral("Hm"));
        line += QStringLiteral("  ") + start->time().toString(hm);
        if (const std::optional<QDateTime> end = item.end()) line += QStringLiteral(" – ") + end->time().toString(hm);
    }
    return line;
}

QString calItemDescription(const QString& text) {
    // The limit counts QChars: 600 pass unchanged, while 601 become the first 600 and an ellipsis.
    if (text.size() <= 600) return text;
    return text.left(600) + QStringLiteral("…");
}

// The parameter has been moved into item_, so the body must read item_ and not item, which is left
// in a moved-from state.
CalendarItemSheet::CalendarItemSheet(CalItem item, std::function<void()> open, QWidget* parent)
    : QWidget(parent), item_(std::move(item)) {
    setObjectName(QStringLiteral("calendarItemSheet"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(20, 16, 20, 20);
    v->setSpacing(10);

    const QString dateLine = calItemDateLine(item_);
    QLabel* date = plainLabel(dateLine, QString(), true);
    date->setStyleSheet(QStringLiteral("color: #64748B; font-size: 12px;"));
    // The label has no parent until the layout takes it, so an unused one has to be deleted by
    // hand.
    if (!dateLine.isEmpty()) v->addWidget(date);
    else delete date;

    auto* chips = new QHBoxLayout;
    chips->setSpacing(6);
    chips->addWidget(dcshCapsule(item_.typeLabel(), item_.accent(), item_.surface(), item_.accent()));
    // The status capsule appears only with a label to show; the type capsule before it is added in
    // any case.
    if (!item_.statusLabel().isEmpty()) {
        status_ = dcshCapsule(item_.statusLabel(), item_.statusFg(), item_.statusBg(), std::nullopt);
        chips->addWidget(status_);
    }
    chips->addStretch(1);
    v->addLayout(chips);

    QLabel* title = plainLabel(item_.title(), QString(), true);
    title->setObjectName(QStringLiteral("calendarItemTitle"));
    title->setTextInteractionFlags(Qt::TextSelectableByMouse);
    title->setStyleSheet(QStringLiteral("color: #0F172A; font-size: 20px; font-weight: 800;"));
    v->addWidget(title);

    // The subtitle stands in when nobody is assigned; if both are empty the row is dropped below.
    const QString person = item_.assignedName().isEmpty() ? item_.subtitle() : item_.assignedName();
    const QList<QPair<QString, QString>> rows{{QStringLiteral("schedule"), dateLine},
                                              {QStringLiteral("person"), person},
                                              {QStringLiteral("place"), item_.location()},
                                              {QStringLiteral("notes"), calItemDescription(item_.description())}};
    for (const auto& [icon, text] : rows) {
        if (text.isEmpty()) continue;
        // Records the texts in the order shown, without the skipped ones, so an item with just a
        // date and a place leaves two entries.
        rows_.append(text);
        v->addWidget(dcshRow(icon, text));
    }

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    openBtn_ = new KButton(quilta::tr("Abrir", "開く", "Open"), KButton::Kind::Filled);
    openBtn_->setObjectName(QStringLiteral("calendarItemOpen"));
    openBtn_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The sheet does not close itself here; the calendar screen passes a callback that closes it
    // with true and then opens the page.
    connect(openBtn_, &KButton::clicked, this, [open] {
        if (open) open();
    });
    buttons->addWidget(openBtn_, 1);
    const QString web = item_.webUrl();
    if (!web.isEmpty()) {
        webBtn_ = new KButton(QStringLiteral("DORVEX"), KButton::Kind::Outlined);
        webBtn_->setObjectName(QStringLiteral("calendarItemWeb"));
        webBtn_->setIconName(QStringLiteral("open_in_new"));
        connect(webBtn_, &KButton::clicked, this, [web] { openExternal(web); });
        buttons->addWidget(webBtn_);
    }
    v->addSpacing(6);
    v->addLayout(buttons);
}

CalendarErrorView::CalendarErrorView(const QString& message, std::function<void()> retry, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("calendarErrorView"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(24, 24, 24, 24);
    v->setSpacing(12);
    v->addStretch(1);
    auto* icon = new QLabel;
    icon->setPixmap(iconPixmap(QStringLiteral("error_outline"), 40, QColor::fromRgba(0xFFDC2626), icon->devicePixelRatioF()));
    v->addWidget(icon, 0, Qt::AlignHCenter);
    // A transport failure in the app's own words; its technical text went to the log.
    message_ = plainLabel(friendlyTransportText(-1, message), QString(), true);
    message_->setAlignment(Qt::AlignHCenter);
    message_->setStyleSheet(QStringLiteral("color: #334155; font-size: 14px;"));
    v->addWidget(message_);
    retry_ = new KButton(quilta::tr("Tentar de novo", "再試行", "Try again"), KButton::Kind::Outlined);
    retry_->setObjectName(QStringLiteral("calendarRetry"));
    connect(retry_, &KButton::clicked, this, [retry] {
        if (retry) retry();
    });
    v->addWidget(retry_, 0, Qt::AlignHCenter);
    v->addStretch(1);
    // The same callback is registered to run when the server can be reached again, so the user
    // need not press the button. An empty callback is not registered.
    if (retry) ServerReach::I().whenBack(this, retry);
}

// Returns the text on display, which may differ from the message passed to the constructor because
// that went through friendlyTransportText().
QString CalendarErrorView::message() const { return message_->text(); }

}  // namespace quilta
