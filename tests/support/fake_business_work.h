#pragma once
// The business server's task work, stateful: one task store behind "api/tasks.php" (list, one
// task by "id", form POST action=update_status) and "api/mobile/quilta_work.php" (GET
// action=tasks: the filtered board with counts, KPIs, people, departments, catalogues, caps,
// labels, today, cron_month and web_url, snapshot revisions and "_snapshot_unchanged"; GET
// action=recurring; JSON POST action=reassign), plus the comments ("api/mobile/task_comment.php"
// GET and JSON POST), the edit form ("api/mobile/task_edit.php" GET, JSON POST of the changed
// fields) and the creation form ("api/mobile/dorvex/v1/task_create.php" GET, multipart POST that
// stores the task). A task's "secondary_user_ids" make it co-owned on the board.
//
// The business calendar (fake_business_work_calendar.cpp): GET action=calendar (the items
// touching "from".."to", sources, labels, caps, web_url, open_weekdays, holidays of the range)
// and action=calendar_year (the year's holidays and per-day [open, closed] counts per type),
// both with snapshot revisions, from the same store as "api/calendar.php" (GET: the items; form
// POST: a new event), so a created event shows in both.
//
// Installed after FakeBusinessTasks, its "api/tasks.php" route wins, so the chat engine's task
// list and the board read the same tasks. The demo server seeds it with seedDemo().
#include "support/fake_http_server.h"

#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QList>

#include <functional>

namespace quilta::test {

class FakeBusinessWork {
public:
    static constexpr const char* kWorkPath = "api/mobile/quilta_work.php";
    static constexpr const char* kTasksPath = "api/tasks.php";
    static constexpr const char* kCommentPath = "api/mobile/task_comment.php";
    static constexpr const char* kEditPath = "api/mobile/task_edit.php";
    static constexpr const char* kCreatePath = "api/mobile/dorvex/v1/task_create.php";

    // The signed-in user as the server sees it ("mine", "mine" comments).
    qint64 meId = 1;
    // The server's today (buckets, periods, KPIs): the date in Japan, where the server's clock is.
    QDate today = japanNow().date();
    // The server's clock: now in Japan time (UTC+9, no daylight saving), and as the stamp the
    // server writes ("yyyy-MM-dd HH:mm:ss", no zone) on comments, updates and new tasks.
    static QDateTime japanNow();
    static QString japanStamp();
    // People: {"id", "name", "photo", "department"}.
    QJsonArray people;
    // Departments: {"key", "label"} (the counts are worked out).
    QJsonArray departments;
    // Tasks in the store's own shape: "id" (integer), "title", "description", "status" ("todo",
    // "doing", "done"), "priority" ("low", "normal", "high", "urgent"), "kind", "scope"
    // ("personal", "official"), "department", "assigned_user_id", "created_by_user_id", "due_at",
    // "start_at", "created_at", "updated_at" ("yyyy-MM-dd HH:mm:ss" or ""), "archived",
    // "can_complete" (absent: true), "source_label", "source_url".
    QList<QJsonObject> tasks;
    // Rules of action=recurring as the server sends them.
    QJsonArray rules;
    // Comments per task id: {"id", "body", "author_id", "author", "created_at"}.
    QHash<qint64, QJsonArray> comments;
    // Server labels sent with every board (key → text); `labelsFor`, when set, gives them in the
    // board's "ui_lang" instead.
    QJsonObject labels;
    std::function<QJsonObject(const QString& lang)> labelsFor;
    QJsonObject caps{{QStringLiteral("kanban"), true}, {QStringLiteral("edit"), true}, {QStringLiteral("create"), true}};
    bool canWriteComments = true;
    bool canEditForm = true;
    QString webBase = QStringLiteral("https://dorvex.example/");
    // Further tasks of "api/tasks.php" only (not on the board), in the engine's shape.
    QJsonArray extraListTasks;
    // When set, a request it refuses answers 401.
    std::function<bool(const RecordedRequest&)> authorize;
    // The user a request is signed in as, when that differs per sign-in: `meId` is that user for
    // the length of the request ("My tasks", personal tasks, "mine" comments); 0 keeps `meId`.
    std::function<qint64(const RecordedRequest&)> userOf;
    // The open tasks of "My tasks" of a user (not done, not archived), as a menu badge counts them.
    int openTasksOf(qint64 userId) const;

    // Scripted failures (0: answer normally) and delays.
    int boardStatus = 0;
    int recurringStatus = 0;
    int updateStatus = 0;
    int commentPostStatus = 0;
    int commentListStatus = 0;
    int editStatus = 0;
    // Reassignment: the reply's "message" (may be empty) or a scripted refusal.
    QString reassignMessage = QStringLiteral("Task reassigned");
    int reassignStatus = 0;
    // Creation: a refusal (status and body "message"), and the success reply's "message".
    int createStatus = 0;
    QString createRefusal;
    QString createMessage;
    // Saving an edit: a refusal with this status and error code.
    int editSaveStatus = 0;
    QString editSaveCode;
    // Delays of the next board replies, one per request, in order (then none).
    QList<int> boardDelays;

    // ---- business calendar ----
    // Items as action=calendar sends them ("id", "title", "calendarType", "type", "typeLabel",
    // "dateKey", "startAt", "endAt", "time", "timeLabel", "isClosed", "source", "sourceId",
    // "accent", "surface", "icon", "assignedUserName", "subtitle", "description", "location",
    // "statusLabel", "statusText", "statusBg", "view_url").
    QList<QJsonObject> calendarItems;
    // {"type", "label", "accent", "surface"}.
    QJsonArray calendarSources;
    // When set, the sources' "label" and the items' "typeLabel" of a calendar reply go through it
    // with the request's "ui_lang" (the seeded labels are Portuguese).
    std::function<QString(const QString& label, const QString& lang)> calendarLabelFor;
    QJsonObject calendarLabels;
    // Day key → {"name", "is_holiday", "color"}.
    QJsonObject holidays;
    QJsonArray openWeekdays{1, 2, 3, 4, 5};
    bool calendarCanCreate = true;
    // Scripted refusals (0: answer normally) and the delays of the next replies, in order.
    int calendarStatus = 0;
    int calendarYearStatus = 0;
    QList<int> calendarDelays;
    QList<int> calendarYearDelays;

    QJsonObject calendarRange(const QString& from, const QString& to) const;
    QJsonObject calendarYear(int year) const;
    // The first and last day an item occupies ("yyyy-MM-dd").
    static QPair<QString, QString> calendarSpan(const QJsonObject& item);
    // About 30 items of every group over the month of `today` (some closed, multi-day, deadline
    // and demand items, accented sources), holidays and one Saturday working day.
    void seedCalendarDemo();

    void install(FakeHttpServer& dorvex);

    // The answer to one board request (tests script once-routes with it).
    Reply boardReply(const RecordedRequest& r);
    // The board for a query, without the snapshot handling.
    QJsonObject board(const Fields& query) const;
    // The store task with this id, or an empty map.
    QJsonObject task(qint64 id) const;
    // "overdue", "today", "next7", "later", "unscheduled" or "done".
    QString bucketOf(const QJsonObject& task) const;

    // What the people do with tasks, for keeping it between runs of the demo: the tasks (made,
    // moved, done, edited), the recurring rules, the comments and the calendar's items.
    // restoreState takes such a document back; false (nothing changed) when it is not one.
    QJsonObject stateJson() const;
    bool restoreState(const QJsonObject& state);

    // Six people, four departments, about 25 tasks over every bucket, two rules and comments,
    // relative to `today`.
    void seedDemo();

private:
    Reply workRequest(const RecordedRequest& r);
    Reply tasksRequest(const RecordedRequest& r);
    Reply commentRequest(const RecordedRequest& r);
    Reply editRequest(const RecordedRequest& r);
    Reply editSave(const RecordedRequest& r);
    Reply createRequest(const RecordedRequest& r);
    Reply calendarReply(const RecordedRequest& r);
    Reply calendarYearReply(const RecordedRequest& r);
    Reply eventsRequest(const RecordedRequest& r);
    QJsonObject createForm() const;
    QList<qint64> secondaryOf(const QJsonObject& task) const;
    QJsonObject person(qint64 id) const;
    QJsonObject boardTask(const QJsonObject& task) const;
    QJsonObject listTask(const QJsonObject& task) const;
    bool matches(const QJsonObject& task, const Fields& query, bool withBucket) const;
    int nextCommentId_ = 1;
};

}  // namespace quilta::test
