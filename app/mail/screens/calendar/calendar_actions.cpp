// The calendar page's event actions: open (editor or read-only sheet), the per-event menu,
// delete, duplicate, the e-mail invitation and the read-only sheet.
#include "core/base/fire_and_forget.h"
#include "mail/core/app_state.h"
#include "mail/core/cal_actions.h"
#include "mail/core/icons.h"
#include "mail/core/mail_api.h"
#include "mail/core/theme.h"
#include "mail/core/util.h"
#include "mail/l10n/l.h"
#include "mail/screens/calendar/cal_canvas.h"
#include "mail/screens/calendar/calendar_screen.h"
#include "mail/screens/calendar/calendar_state.h"
#include "mail/screens/calendar/event_editor.h"
#include "mail/screens/compose/compose_screen.h"
#include "mail/widgets/message_bar_view.h"
#include "widgets/adaptive_sheet.h"

#include <QCoro/QCoroSignal>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <memory>

namespace lettra {

namespace {

// Runs what the user can do with a calendar event, mostly as coroutines that show a sheet, dialog
// or page, wait for it and then act on the result. The menu yields a short word, which menuFor
// maps to editing, duplicating, mailing or deleting. Saving, duplicating and deleting don't patch
// the shown events but reload the state afterwards. The screen can be destroyed during any wait,
// so a QPointer to it is tested before its members are used again.
QString actText(const char* key) { return L::t(QString::fromLatin1(key)); }

QPushButton* actMenuRow(QWidget* parent, const QString& icon, const QString& label, const QColor& colour, const QString& name) {
    auto* b = new QPushButton(label, parent);
    b->setObjectName(name);
    b->setIcon(KIcon::icon(icon, 20, colour));
    b->setIconSize(QSize(20, 20));
    b->setMinimumHeight(48);
    b->setCursor(Qt::PointingHandCursor);
    // Only the red of the delete row is used for the text as well; with another colour just the
    // icon is tinted and the label takes the theme's text colour. A different red passed in would
    // therefore leave the label in the normal colour.
    b->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 0 16px; border: none; font-size: 15px; color: %1; background: transparent; }"
                                    " QPushButton:hover { background: rgba(0,0,0,0.05); }")
                         .arg(colour == QColor(0xd9, 0x30, 0x25) ? colour.name() : calArgb(lettraTheme().tokens.text).name()));
    return b;
}

// Closes the sheet after the click has been handled: closing deletes the button whose handler
// is still running.
void calCloseLater(const quilta::SheetCloser& close, const QVariant& value) {
    // Queued on qApp, which outlives the sheet and its buttons, so the call runs in a later turn
    // of the event loop. The closer and the value are copied into it, because the handler that
    // held them is gone by then.
    QMetaObject::invokeMethod(qApp, [close, value] { close(value); }, Qt::QueuedConnection);
}

// Plain text is forced because QLabel otherwise guesses the format, and markup typed into an
// event's title or notes would be rendered instead of shown as written.
QLabel* actLabel(const QString& text, const QString& style, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    l->setStyleSheet(style);
    return l;
}

}  // namespace

// Without an event the editor is given the date passed in, or the anchor day if there is none.
// Read-only events never reach the editor but go to the read-only sheet. The arguments are taken
// by value, since references could dangle once the coroutine is suspended.
QCoro::Task<void> CalendarScreen::edit(std::optional<cal::Ev> ev, std::optional<QDate> date) {
    if (ev && ev->readonly()) {
        co_await showReadOnly(*ev);
        co_return;
    }
    if (!state_) co_return;
    auto* page = new EventEditor(session_, ev, date.value_or(state_->anchor()), state_->audiences());
    pushPage(page);
    QPointer<CalendarScreen> self(this);
    QPointer<EventEditor> guard(page);
    // Waits until the editor reports that it has closed. Only a true result reloads the events;
    // false and an empty result both count as nothing changed.
    const std::optional<bool> result = co_await qCoro(page, &EventEditor::closed);
    if (!self) co_return;
    // The page may have been deleted during the wait even if this screen is still there, so it has
    // its own guard.
    if (guard) popPage(page);
    if (result.value_or(false) && state_) co_await state_->load();
}

// Shows the menu and starts the chosen action. The sheet's content is built by a callback that
// captures only whether the event can be edited, as the rows return a word and the event itself
// stays in this coroutine.
QCoro::Task<void> CalendarScreen::menuFor(cal::Ev ev) {
    QPointer<CalendarScreen> self(this);
    const bool editable = !ev.readonly();
    const quilta::SheetBuilder builder = [editable](const quilta::SheetCloser& close) -> QWidget* {
        const KTokens& t = lettraTheme().tokens;
        auto* box = new QWidget;
        box->setObjectName(QStringLiteral("lettra-cal-menu"));
        auto* col = new QVBoxLayout(box);
        col->setContentsMargins(0, 8, 0, 8);
        col->setSpacing(0);
        const QColor muted = calArgb(t.muted);
        // These three rows appear for read-only events too. Edit then leads to the read-only
        // sheet, because edit makes that check itself. The first string of a row is the value
        // compared after the sheet closes, so both places must agree.
        const QList<std::tuple<QString, QString, QString>> rows{{QStringLiteral("edit"), QStringLiteral("edit"), actText("edit")},
                                                                {QStringLiteral("duplicate"), QStringLiteral("copy"), actText("cal_duplicate")},
                                                                {QStringLiteral("mail"), QStringLiteral("send"), actText("cal_send_mail")}};
        for (const auto& [value, icon, label] : rows) {
            auto* b = actMenuRow(box, icon, label, muted, QStringLiteral("lettra-cal-menu-") + value);
            const QString v = value;
            QObject::connect(b, &QPushButton::clicked, box, [close, v] { calCloseLater(close, v); });
            col->addWidget(b);
        }
        if (editable) {
            auto* line = new QFrame(box);
            line->setFixedHeight(1);
            line->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(calArgb(t.divider).name()));
            col->addWidget(line);
            auto* del = actMenuRow(box, QStringLiteral("trash"), actText("act_trash"), QColor(0xd9, 0x30, 0x25), QStringLiteral("lettra-cal-menu-delete"));
            QObject::connect(del, &QPushButton::clicked, box, [close] { calCloseLater(close, QStringLiteral("delete")); });
            col->addWidget(del);
        }
        return box;
    };
    const std::optional<QVariant> picked = co_await quilta::showAdaptiveSheet(this, builder);
    // No value means the sheet went away without a choice, so nothing is started.
    if (!self || !picked) co_return;
    const QString what = picked->toString();
    // The actions run on their own and this coroutine ends without waiting for them. They get
    // their own copy of the event, so it doesn't matter that this one goes away.
    if (what == QLatin1String("edit")) quilta::fireAndForget(edit(ev));
    else if (what == QLatin1String("duplicate")) quilta::fireAndForget(duplicate(ev));
    else if (what == QLatin1String("mail")) emailEvent(ev);
    else if (what == QLatin1String("delete")) quilta::fireAndForget(deleteEvent(ev));
}

QCoro::Task<void> CalendarScreen::deleteEvent(cal::Ev ev) {
    QPointer<CalendarScreen> self(this);
    // Has three states: not answered, yes and no. It is shared with the dialog's callback so that
    // it stays valid even if that callback outlives this coroutine.
    auto answer = std::make_shared<std::optional<bool>>();
    MailConfirm* dlg = MailConfirm::ask(this, actText("cal_ev_del_t"), actText("cal_ev_del_m"), actText("act_trash"), true,
                                        [answer](bool yes) { *answer = yes; });
    // Waits only if there is a dialog and no answer yet; with an answer already given, the
    // finished signal might never come again. A dialog closed without an answer leaves the value
    // unset, which is treated as no.
    if (dlg && !answer->has_value()) co_await qCoro(dlg, &QDialog::finished);
    if (!self || !answer->value_or(false)) co_return;
    const QString id = ev.event.id;
    MailApi api(session_);
    try {
        co_await api.deleteEvent(id);
    } catch (...) {
        if (self) MailMessageBar::I().toast(actText("fail_prefix") + errText(std::current_exception()), true);
        co_return;
    }
    if (!self) co_return;
    MailMessageBar::I().toast(actText("cal_ev_deleted"));
    if (state_) co_await state_->load();
}

// Saves a copy built by cal::duplicateBody, without asking first. The copy appears in the calendar
// through the reload, and a failure leaves the shown events as they were.
QCoro::Task<void> CalendarScreen::duplicate(cal::Ev ev) {
    QPointer<CalendarScreen> self(this);
    const quilta::OrderedJsonObject body = cal::duplicateBody(ev);
    MailApi api(session_);
    try {
        co_await api.saveEvent(body);
    } catch (...) {
        if (self) MailMessageBar::I().toast(actText("fail_prefix") + errText(std::current_exception()), true);
        co_return;
    }
    if (!self) co_return;
    MailMessageBar::I().toast(actText("cal_ev_dup"));
    if (state_) co_await state_->load();
}

// Opens a new mail with the subject and text of the invitation filled in. It returns at once; the
// page is removed later by its closed signal, whatever that signal's flag says, and the calendar
// isn't reloaded.
void CalendarScreen::emailEvent(const cal::Ev& ev) {
    ComposeParams params;
    params.subject = cal::invitationSubject(ev);
    params.html = cal::invitationHtml(ev);
    params.mode = ComposeMode::fresh;
    auto* page = new ComposeScreen(session_, params);
    // The handler holds a guarded pointer, so a page that has already been deleted is not popped.
    // It is connected before the page is pushed so that no closing can be missed.
    QPointer<ComposeScreen> guard(page);
    connect(page, &ComposeScreen::closed, this, [this, guard](bool) {
        if (guard) popPage(guard);
    });
    pushPage(page);
}

QCoro::Task<void> CalendarScreen::showReadOnly(cal::Ev ev) {
    QPointer<CalendarScreen> self(this);
    const quilta::SheetBuilder builder = [ev](const quilta::SheetCloser& close) -> QWidget* {
        const KTokens& t = lettraTheme().tokens;
        // Refers to the event copy held by the builder, so it may be used while the sheet is being
        // built but not inside the click handlers, which capture their own values.
        const CalEvent& e = ev.event;
        auto* box = new QWidget;
        box->setObjectName(QStringLiteral("lettra-cal-readonly"));
        auto* col = new QVBoxLayout(box);
        col->setContentsMargins(20, 12, 20, 16);
        col->setSpacing(10);
        auto* title = actLabel(e.title, QStringLiteral("font-size: 18px; font-weight: 600; color: %1;").arg(calArgb(t.text).name()), box);
        title->setObjectName(QStringLiteral("lettra-cal-ro-title"));
        col->addWidget(title);
        auto* badgeRow = new QHBoxLayout;
        auto* badge = actLabel(ev.calendarName().isEmpty() ? actText("cal_readonly_shared") : ev.calendarName(),
                               QStringLiteral("font-size: 12px; font-weight: 600; color: %1; background: %2; border-radius: 10px; padding: 3px 10px;")
                                   .arg(calArgb(t.accentInk).name(), calArgb(t.accentWeak).name()),
                               box);
        // actLabel turns wrapping on; the badge must stay on one line to look like a pill, and the
        // stretch after it keeps it from filling the row.
        badge->setWordWrap(false);
        badge->setObjectName(QStringLiteral("lettra-cal-ro-badge"));
        badgeRow->addWidget(badge);
        badgeRow->addStretch();
        col->addLayout(badgeRow);
        // A date that can't be parsed is shown as the raw text, so the line still says something.
        // The time label is appended in both cases.
        const std::optional<QDate> d = cal::parseYmd(e.date);
        const QString dateLine = (d ? cal::fmt(QStringLiteral("EEEE, d MMMM y"), *d) : e.date) + cal::timeLabel(ev);
        auto* when = actLabel(dateLine, QStringLiteral("font-size: 14px; color: %1;").arg(calArgb(t.text).name()), box);
        when->setObjectName(QStringLiteral("lettra-cal-ro-date"));
        col->addWidget(when);
        if (!ev.calendarOwner().isEmpty()) {
            auto* owner = actLabel(ev.calendarOwner(), QStringLiteral("font-size: 13px; color: %1;").arg(calArgb(t.muted).name()), box);
            owner->setObjectName(QStringLiteral("lettra-cal-ro-owner"));
            col->addWidget(owner);
        }
        if (!e.location.isEmpty()) {
            auto* row = new QHBoxLayout;
            auto* pic = new QLabel(box);
            // Rendered at the screen's pixel ratio so that the 16 px icon stays sharp on
            // high-density displays.
            pic->setPixmap(QPixmap::fromImage(KIcon::image(QStringLiteral("info"), 16, calArgb(t.muted), box->devicePixelRatioF())));
            row->addWidget(pic);
            auto* where = actLabel(e.location, QStringLiteral("font-size: 14px; color: %1;").arg(calArgb(t.text).name()), box);
            where->setObjectName(QStringLiteral("lettra-cal-ro-location"));
            row->addWidget(where, 1);
            col->addLayout(row);
        }
        if (!e.notes.isEmpty()) {
            auto* notes = actLabel(e.notes, QStringLiteral("font-size: 13.5px; color: %1;").arg(calArgb(t.muted).name()), box);
            notes->setObjectName(QStringLiteral("lettra-cal-ro-notes"));
            col->addWidget(notes);
        }
        auto* buttons = new QHBoxLayout;
        // Spaces around the address are removed before the test, and the same trimmed text is what
        // gets opened. An event with an empty or non-web address gets no button, and a click does
        // nothing while no opener is set.
        const QString url = ev.url().trimmed();
        if (cal::isWebUrl(url)) {
            auto* open = new QPushButton(actText("cal_open_dorvex"), box);
            open->setObjectName(QStringLiteral("lettra-cal-ro-open"));
            open->setIcon(KIcon::icon(QStringLiteral("external"), 18, Qt::white));
            open->setIconSize(QSize(18, 18));
            open->setMinimumHeight(40);
            open->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 20px; padding: 0 16px; font-weight: 600; }")
                                    .arg(calArgb(t.accent).name()));
            QObject::connect(open, &QPushButton::clicked, box, [url] {
                if (calUrlOpener()) calUrlOpener()(QUrl(url));
            });
            buttons->addWidget(open);
        }
        buttons->addStretch();
        auto* closeB = new QPushButton(actText("close"), box);
        closeB->setObjectName(QStringLiteral("lettra-cal-ro-close"));
        closeB->setFlat(true);
        closeB->setStyleSheet(QStringLiteral("QPushButton { color: %1; font-weight: 600; border: none; padding: 8px 12px; }").arg(calArgb(t.accent).name()));
        // Closes with an empty value, as there is nothing to choose here and the result of the
        // sheet is not looked at.
        QObject::connect(closeB, &QPushButton::clicked, box, [close] { calCloseLater(close, QVariant()); });
        buttons->addWidget(closeB);
        col->addLayout(buttons);
        return box;
    };
    co_await quilta::showAdaptiveSheet(this, builder);
}

}  // namespace lettra
