/*
 * Fetches the task board and the recurring rules, reassigns tasks and preloads the default board.
 * A board request goes from filter pairs through boardQuery to a cached GET, which can deliver a
 * kept board to the callback before the fresh one is returned. The preload uses that same path
 * with the default filters and discards the result, because its purpose is to fill the cache. One
 * variable remembers which user it was started for.
 */
#include "api/work/work_api.h"

#include "core/base/json.h"
#include "core/net/api.h"
#include "core/net/session.h"

namespace quilta {

namespace {

// Holds one id, not a set: going from user 7 to 9 and back to 7 preloads 7 again. It has no lock,
// so calls that touch it belong on one thread.
qint64 gWorkPrewarmUser = 0;

ApiParams workApiParams(const QList<QPair<QString, QString>>& entries) {
    ApiParams p;
    for (const auto& e : entries) p.set(e.first, e.second);
    return p;
}

}  // namespace

// A kept board is found by its query, so the preload helps only a screen that asks with these same
// pairs. Change them here and not in a copy elsewhere.
WorkParams WorkApi::defaultBoardParams() {
    return {{QStringLiteral("tab"), QStringLiteral("mine")},
            {QStringLiteral("period"), QStringLiteral("all")},
            {QStringLiteral("view"), QStringLiteral("list")},
            {QStringLiteral("status"), QStringLiteral("open")},
            {QStringLiteral("archive"), QStringLiteral("hide")}};
}

QList<QPair<QString, QString>> WorkApi::boardQuery(const WorkParams& params) {
    QList<QPair<QString, QString>> q{{QStringLiteral("action"), QStringLiteral("tasks")}};
    // The caller's own "action" and "ui_lang" are skipped, so each appears once with the value set
    // here: "tab" and "action" passed in give "action" = "tasks", "tab", "ui_lang".
    for (const auto& e : params)
        if (e.first != QLatin1String("action") && e.first != QLatin1String("ui_lang")) q.append(e);
    q.append({QStringLiteral("ui_lang"), Api::apiLang()});
    return q;
}

QCoro::Task<TasksBoard> WorkApi::tasks(WorkParams params, std::function<void(const TasksBoard&)> onCached) {
    const ApiParams query = workApiParams(boardQuery(params));
    std::function<void(const QJsonObject&)> cached;
    // The wrapper holds its own copy of the callback and builds a board from the kept JSON.
    // Without a callback it stays empty and no board is built for the kept copy.
    if (onCached) cached = [onCached](const QJsonObject& kept) { onCached(TasksBoard(kept)); };
    const QString path = QString::fromLatin1(kPath);
    const QJsonObject reply = co_await Api::I().dorvexGetCached(path, cached, query);
    co_return TasksBoard(reply);
}

QCoro::Task<RecurringReply> WorkApi::recurring() {
    const ApiParams query{{QStringLiteral("action"), QStringLiteral("recurring")},
                          {QStringLiteral("ui_lang"), Api::apiLang()}};
    const QString path = QString::fromLatin1(kPath);
    const QJsonObject reply = co_await Api::I().dorvexGet(path, query);
    RecurringReply out;
    for (const QJsonObject& m : workMapsOf(reply.value(QLatin1String("rules")))) out.rules.append(RecurringRule(m));
    out.webUrl = asStr(reply.value(QLatin1String("web_url")));
    const QJsonObject labels = asMap(reply.value(QLatin1String("labels")));
    for (auto it = labels.begin(); it != labels.end(); ++it) out.labels.insert(it.key(), asStr(it.value()));
    co_return out;
}

QCoro::Task<QString> WorkApi::reassign(qint64 taskId, qint64 userId) {
    DorvexPostOptions options;
    options.json = JsonBody(ApiParams{{QStringLiteral("action"), QStringLiteral("reassign")},
                                      {QStringLiteral("task_id"), taskId},
                                      {QStringLiteral("assigned_user_id"), userId}});
    options.query = Api::langQuery();
    const QString path = QString::fromLatin1(kPath);
    const QJsonObject reply = co_await Api::I().dorvexPost(path, options);
    co_return asStr(reply.value(QLatin1String("message")));
}

QCoro::Task<void> WorkApi::prewarmTasks() {
    const qint64 userId = Session::I().userId();
    // Stops when nobody is signed in, or when this user's preload is running or done.
    if (userId <= 0 || userId == gWorkPrewarmUser) co_return;
    gWorkPrewarmUser = userId;  // before waiting: a second call meanwhile does nothing
    try {
        const WorkParams params = defaultBoardParams();
        co_await tasks(params);
    } catch (...) {
        // Clearing the mark lets the next call try again; the exception ends here, so callers need
        // no handling of their own.
        gWorkPrewarmUser = 0;
    }
}

// Already set while the preload is running, so a value above 0 does not mean the board has
// arrived.
qint64 WorkApi::prewarmedUserId() { return gWorkPrewarmUser; }
void WorkApi::resetForTest() { gWorkPrewarmUser = 0; }

}  // namespace quilta
