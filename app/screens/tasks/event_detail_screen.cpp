/*
 * Shows one event of the task store's list and follows that list while the page is open. The
 * constructor builds a fixed frame, then ties changes of the list and of the language to
 * rebuild(), which empties the body and fills it again from shownEvent(). The screen keeps just
 * the event's id, so an event edited or removed in the store changes the page at the next rebuild.
 * startUp() covers the case of an event not in the list yet: it raises loading_, waits for the
 * store's refresh, lowers loading_ and rebuilds. The free functions prepare the texts and the link
 * that buildContent() lays out in cards.
 */
#include "screens/tasks/event_detail_screen.h"

#include "chat/engine/chat_controller.h"
#include "core/base/fire_and_forget.h"
#include "core/net/session.h"
#include "core/text/app_lang.h"
#include "core/text/format.h"
#include "core/text/i18n.h"
#include "shell/routes.h"
#include "screens/tasks/task_common.h"
#include "screens/tasks/task_display.h"
#include "widgets/app_bar.h"
#include "widgets/controls.h"
#include "widgets/icons.h"
#include "widgets/pill.h"
#include "widgets/plain_label.h"

#include <QtCore/QPointer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace quilta {

namespace {

// The dark colour marks real values, the light one placeholders such as "no date" and the icon of
// the not-found view.
const QColor kEdsDark(0x1E, 0x29, 0x3B);
const QColor kEdsLight(0x94, 0xA3, 0xB8);

}  // namespace

// The event's own flag is enough by itself. Without it an assigned user must be present and equal
// the session's user, so an unassigned event with no flag is not mine.
bool eventIsMine(const CalendarEvent& event) {
    if (event.isMine) return true;
    return event.assignedUserId && *event.assignedUserId == Session::I().userId();
}

// For 2026-03-09 the English pattern gives "Monday, 03/09/2026". Portuguese weekday names are
// written in lower case, hence the capFirst on a text that starts with one.
QString formatEventDate(const QString& dayKey) {
    const std::optional<QDate> date = parseDayKey(dayKey);
    if (!date) return dayKey;
    const QString lang = AppLang::current();
    if (lang == QLatin1String("ja"))
        return formatDatePattern(*date, QStringLiteral("yyyy年M月d日(E)"), QLocale(QStringLiteral("ja")));
    if (lang == QLatin1String("en"))
        return formatDatePattern(*date, QStringLiteral("EEEE, MM/dd/yyyy"), QLocale(QStringLiteral("en_US")));
    if (lang == QLatin1String("pt"))
        return capFirst(formatDatePattern(*date, QStringLiteral("EEEE, dd/MM/yyyy"), QLocale(QStringLiteral("pt_BR"))));
    // Other languages have no fixed pattern here: the skeleton names the wanted fields (year, full
    // month, weekday, day) and the locale settles their order and punctuation.
    const QString intl = AppLang::intlLocale();
    return capFirst(formatDatePattern(*date, skeletonPattern(intl, QStringLiteral("yMMMMEEEEd")), QLocale(intl)));
}

// A start of "10:00" with an end of "11:30" gives "10:00 - 11:30", while "10:00-11:30" already
// holds a hyphen and stays as it is. The hyphen test also runs on the placeholder, so an event
// with just an end time can show the placeholder followed by that end.
QString eventTimeText(const CalendarEvent& event) {
    QString text = event.time.isEmpty() ? s(QStringLiteral("event_time_tbd")) : event.time;
    if (!event.endTime.isEmpty() && !text.contains(QLatin1Char('-'))) text += QStringLiteral(" - ") + event.endTime;
    return text;
}

// The empty result has a meaning for buildContent(): no button is made.
QString eventSiteAddress(const CalendarEvent& event) {
    if (!event.siteUrl.isEmpty()) return event.siteUrl;
    return extractFirstUrl(event.description).value_or(QString());
}

EventDetailScreen::EventDetailScreen(QString eventId, QWidget* parent, bool start)
    : QWidget(parent), eventId_(std::move(eventId)) {
    setObjectName(QStringLiteral("eventDetailScreen"));
    // A plain QWidget subclass paints a style sheet background only with this attribute. The
    // selector names the object, so child widgets do not take the colour over.
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("#eventDetailScreen { background: #F8FAFC; }"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    bar_ = new KAppBar(s(QStringLiteral("event_detail_title")), this);
    outer->addWidget(bar_);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("eventDetailBody"));
    content->setStyleSheet(QStringLiteral("#eventDetailBody { background: #F8FAFC; }"));
    body_ = new QVBoxLayout(content);
    body_->setContentsMargins(16, 14, 16, 24);
    body_->setSpacing(12);
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);
    // Passing this as the context ends the connection when the screen is destroyed, although the
    // store lives on.
    connect(&ChatController::I().taskStore().events, &ObservableBase::changed, this, &EventDetailScreen::rebuild);
    // The bar stands outside body_, so rebuild() does not touch it and its title must be
    // translated again here.
    connect(&AppLang::code(), &ObservableBase::changed, this, [this] {
        bar_->setTitle(s(QStringLiteral("event_detail_title")));
        rebuild();
    });
    // Must come after bar_ and body_ are set. A QCoro task runs at once up to its first wait, so
    // with start on, a missing event has already been given its spinner when the constructor
    // returns.
    rebuild();
    if (start) fireAndForget(startUp());
}

EventDetailScreen::~EventDetailScreen() { alive_ = false; }

// Returns a copy, so the caller's event stays valid when the store replaces its list. The first
// match wins.
std::optional<CalendarEvent> EventDetailScreen::shownEvent() const {
    for (const CalendarEvent& e : ChatController::I().taskStore().events.value())
        if (e.id == eventId_) return e;
    return std::nullopt;
}

// The event is asked for before loading_, so one that arrives during the refresh counts at once.
// rebuild() decides in the same order, and the two must stay in step.
QString EventDetailScreen::bodyKind() const {
    if (shownEvent()) return QStringLiteral("event");
    return loading_ ? QStringLiteral("spinner") : QStringLiteral("not_found");
}

QCoro::Task<void> EventDetailScreen::startUp() {
    if (shownEvent()) co_return;
    // The page can be closed during the wait below, so nothing of this object may be touched after
    // it until the pointer has been checked.
    QPointer<EventDetailScreen> self(this);
    loading_ = true;
    rebuild();
    co_await ChatController::I().taskStore().refreshCalendar();  // never fails outwardly
    if (!self || !self->alive_) co_return;
    // Must be lowered before the rebuild, or an event that is still missing would keep the spinner
    // instead of the not-found view.
    loading_ = false;
    rebuild();
}

void EventDetailScreen::rebuild() {
    // takeAt hands the layout item over, so it is deleted here, but the item does not own its
    // widget, which goes separately. Stretches have no widget.
    while (QLayoutItem* item = body_->takeAt(0)) {
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
    const std::optional<CalendarEvent> event = shownEvent();
    if (event) {
        body_->addWidget(buildContent(*event));
        body_->addStretch(1);
        return;
    }
    // One part of stretch above and two below put the spinner or the message a third of the way
    // down the free space.
    body_->addStretch(1);
    if (loading_) {
        auto* spinner = new Spinner(24);
        spinner->setObjectName(QStringLiteral("eventSpinner"));
        body_->addWidget(spinner, 0, Qt::AlignHCenter);
    } else {
        auto* icon = new QLabel;
        icon->setObjectName(QStringLiteral("eventNotFound"));
        icon->setPixmap(iconPixmap(QStringLiteral("event_busy"), 56, kEdsLight, devicePixelRatioF()));
        body_->addWidget(icon, 0, Qt::AlignHCenter);
        QLabel* title = plainLabel(s(QStringLiteral("event_not_found")), QStringLiteral("color: #1E293B; font-size: 16px; font-weight: 700;"), true);
        title->setAlignment(Qt::AlignHCenter);
        body_->addWidget(title);
        QLabel* hint = plainLabel(s(QStringLiteral("event_not_found_hint")), QStringLiteral("color: #64748B; font-size: 13px;"), true);
        hint->setAlignment(Qt::AlignHCenter);
        body_->addWidget(hint);
    }
    body_->addStretch(2);
}

// Returns a page without a parent; adding it to body_ gives it one. The event is just read during
// this call, so a handler that outlives it needs its own copy of what it uses.
QWidget* EventDetailScreen::buildContent(const CalendarEvent& e) {
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(12);

    // Title and pills.
    QList<QWidget*> head;
    QLabel* title = selectableText(plainLabel(e.title, QStringLiteral("color: #0F172A; font-size: 20px; font-weight: 800;"), true));
    title->setObjectName(QStringLiteral("eventTitle"));
    head.append(title);
    const bool mine = eventIsMine(e);
    // The row is left out when it would hold no pill, so the card shows no empty gap under the
    // title.
    if (!e.typeLabel.isEmpty() || mine) {
        auto* pills = new QWidget;
        auto* h = new QHBoxLayout(pills);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(6);
        if (!e.typeLabel.isEmpty()) {
            const QString label = e.typeLabel.size() >= 2 ? capFirst(e.typeLabel) : e.typeLabel;
            h->addWidget(new Pill(PillSpec{label, QColor(0x0A, 0x58, 0xCA), QColor(0xEF, 0xF6, 0xFF), false, {}}));
        }
        if (mine)
            h->addWidget(new Pill(PillSpec{s(QStringLiteral("event_label_my_event")), QColor(0x47, 0x55, 0x69),
                                           QColor(0xF1, 0xF5, 0xF9), false, {}}));
        h->addStretch(1);
        pills->setObjectName(QStringLiteral("eventPills"));
        head.append(pills);
    }
    v->addWidget(new DetailCard(head));

    // When.
    const bool hasDate = !e.dateKey.isEmpty();
    const QString dateText = hasDate ? formatEventDate(e.dateKey) : s(QStringLiteral("event_no_date"));
    QList<QWidget*> when{new InfoRow(QStringLiteral("calendar_today"), s(QStringLiteral("event_label_date")), dateText,
                                     hasDate ? kEdsDark : kEdsLight),
                         new InfoRow(QStringLiteral("schedule"), s(QStringLiteral("event_label_time")), eventTimeText(e),
                                     e.time.isEmpty() ? kEdsLight : kEdsDark)};
    // Relies on the time being the second row; a row put in before it would move the name to the
    // wrong one.
    when.at(1)->setObjectName(QStringLiteral("eventTimeRow"));
    if (!e.location.isEmpty())
        when.append(new InfoRow(QStringLiteral("place"), s(QStringLiteral("event_label_location")), e.location, kEdsDark));
    v->addWidget(new DetailCard(when, s(QStringLiteral("event_section_when"))));

    // People.
    if (e.assignedUserId || !e.assignedUserName.isEmpty() || e.createdByUserId) {
        const QHash<qint64, ChatUser> users = usersById();
        // Gives none both for a missing id and for an id the user table lacks. For the responsible
        // person the row also gets the name stored in the event, the creator's row gets an empty
        // one.
        const auto userOf = [&users](const std::optional<qint64>& id) -> std::optional<ChatUser> {
            if (!id || !users.contains(*id)) return std::nullopt;
            return users.value(*id);
        };
        QList<QWidget*> people{new PersonRow(s(QStringLiteral("task_label_responsible")), userOf(e.assignedUserId), e.assignedUserName)};
        if (e.createdByUserId)
            people.append(new PersonRow(s(QStringLiteral("task_label_created_by")), userOf(e.createdByUserId), QString()));
        v->addWidget(new DetailCard(people, s(QStringLiteral("event_section_people"))));
    }

    // Description.
    const QString description = e.description.trimmed();
    // The text was trimmed, so a description of blanks alone also gets the placeholder, which is
    // not made selectable.
    QLabel* text = description.isEmpty()
                       ? plainLabel(s(QStringLiteral("event_no_observations")), QStringLiteral("color: #94A3B8; font-size: 14px;"), true)
                       : selectableText(plainLabel(description, QStringLiteral("color: #475569; font-size: 14px;"), true));
    text->setObjectName(QStringLiteral("eventDescription"));
    v->addWidget(new DetailCard({text}, s(QStringLiteral("event_section_description"))));

    // View on site.
    const QString site = eventSiteAddress(e);
    if (!site.isEmpty()) {
        // A button reads a single "&" as the mark of a shortcut key, so "&&" is needed to show
        // one. The replacement works on a copy because replace changes its string in place.
        auto* button = new QPushButton(QString(s(QStringLiteral("event_view_on_site"))).replace(QLatin1Char('&'), QLatin1String("&&")));
        button->setObjectName(QStringLiteral("eventViewOnSite"));
        button->setIcon(makeIcon(QStringLiteral("link"), 18, QColor(0x0A, 0x58, 0xCA)));
        button->setCursor(Qt::PointingHandCursor);
        button->setStyleSheet(QStringLiteral("QPushButton { background: #EFF6FF; color: #0A58CA; border: none; border-radius: 10px;"
                                             " padding: 12px; font-size: 14px; font-weight: 600; }"));
        connect(button, &QPushButton::clicked, this, [site] { openExternal(site); });
        v->addWidget(button);
    }
    return page;
}

}  // namespace quilta
