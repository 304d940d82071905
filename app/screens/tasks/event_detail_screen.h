#pragma once
// The page of one event of the chat engine's calendar list, following that list live: title with
// its type and "My event" pills, the When, People and Description cards and "View on site".
// When the list lacks the event the page refreshes the engine's calendar once, with a spinner
// only while that runs, and shows the not-found view after it.
#include "app_export.h"
#include "core/models/task_records.h"

#include <QCoro/QCoroTask>
#include <QtWidgets/QWidget>

#include <optional>

class QScrollArea;
class QVBoxLayout;

namespace quilta {

class KAppBar;

// The event's own or its assigned user is the signed-in user.
QUILTA_APP_EXPORT bool eventIsMine(const CalendarEvent& event);
// The long form of a day key in the UI language; an unreadable key comes back unchanged.
QUILTA_APP_EXPORT QString formatEventDate(const QString& dayKey);
// The time text ("TBD" when empty), with " - " and the end time when the text holds no "-".
QUILTA_APP_EXPORT QString eventTimeText(const CalendarEvent& event);
// The site address, else the first web address of the description, else empty.
QUILTA_APP_EXPORT QString eventSiteAddress(const CalendarEvent& event);

class QUILTA_APP_EXPORT EventDetailScreen : public QWidget {
    Q_OBJECT
public:
    // `start` false: no refresh on creation (tests drive startUp themselves).
    explicit EventDetailScreen(QString eventId, QWidget* parent = nullptr, bool start = true);
    ~EventDetailScreen() override;

    const QString& eventId() const { return eventId_; }
    bool loading() const { return loading_; }
    std::optional<CalendarEvent> shownEvent() const;
    // "spinner", "not_found" or "event".
    QString bodyKind() const;
    QCoro::Task<void> startUp();
    void rebuild();

private:
    QWidget* buildContent(const CalendarEvent& event);

    QString eventId_;
    bool loading_ = false;
    bool alive_ = true;
    KAppBar* bar_ = nullptr;
    QVBoxLayout* body_ = nullptr;
};

}  // namespace quilta
