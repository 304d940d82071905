#pragma once
// The client of the business server's task board, "api/mobile/quilta_work.php": the board
// (cached for the first paint), the recurring rules, reassignment and the preload of the default
// board once per signed-in user. Every request carries "ui_lang". Failures are ApiException.
//
//   const TasksBoard board = co_await WorkApi::tasks(params, onCached);
#include "api/work/calendar_records.h"
#include "api/work/work_records.h"
#include "app_export.h"

#include <QCoro/QCoroTask>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>

#include <functional>

namespace quilta {

// Filters in the order they go into the query.
using WorkParams = QList<QPair<QString, QString>>;

struct QUILTA_APP_EXPORT RecurringReply {
    QList<RecurringRule> rules;
    QString webUrl;
    QHash<QString, QString> labels;
};

class QUILTA_APP_EXPORT WorkApi {
public:
    static constexpr const char* kPath = "api/mobile/quilta_work.php";

    WorkApi() = delete;

    // The parameters of the default board, which prewarmTasks keeps and the Tasks tab asks first.
    static WorkParams defaultBoardParams();
    // "action" = "tasks", the params in their order, then "ui_lang".
    static QList<QPair<QString, QString>> boardQuery(const WorkParams& params);

    // `onCached` gets the kept board of the same query at most once, before completion, never
    // the fresh reply.
    static QCoro::Task<TasksBoard> tasks(WorkParams params, std::function<void(const TasksBoard&)> onCached = {});
    // A plain GET, not cached.
    static QCoro::Task<RecurringReply> recurring();
    // JSON POST {"action": "reassign", "task_id", "assigned_user_id"}; the server's message.
    static QCoro::Task<QString> reassign(qint64 taskId, qint64 userId);
    // The business calendar of a day range ("yyyy-MM-dd", both ends included): cached GET
    // action=calendar, "from", "to", "ui_lang". `onCached` as for tasks().
    static QCoro::Task<CalendarRange> calendar(QString from, QString to,
                                               std::function<void(const CalendarRange&)> onCached = {});
    // The year document (holidays and per-day counts), raw: cached GET action=calendar_year,
    // "year", "ui_lang", with a 40 s receive time-out.
    static constexpr int kYearTimeoutMs = 40'000;
    static QCoro::Task<QJsonObject> calendarYear(int year, std::function<void(const QJsonObject&)> onCached);
    // Preloads the default board for the signed-in user, once per user for the process; a failure
    // lets the next call try again. Never fails outwardly.
    static QCoro::Task<void> prewarmTasks();
    // The user id the last preload started for (0: none or failed).
    static qint64 prewarmedUserId();
    static void resetForTest();
};

}  // namespace quilta
