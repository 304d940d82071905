/*
 * Plays the business server and the chat server for tasks, calendar events, context conversations,
 * the media catalogue and link previews. The install methods register handlers that capture this
 * object, so it must stay alive at the same address while those servers can still call them. Each
 * request is answered straight from the public JSON members, and the writing actions change those
 * same members, so a later read shows the result. The failure switches are looked at before
 * anything is stored, so a refused request leaves the state as it was. Nothing here takes a lock.
 */
#include "support/fake_business_tasks.h"

namespace quilta::test {

namespace {

// Each name here needs a branch in answerChat that returns a reply, because installChat
// dereferences the optional without checking it. Adding a name only here would dereference an
// empty optional.
const QStringList kChatActions{QStringLiteral("context_list"),  QStringLiteral("context_search"),
                               QStringLiteral("context_create"), QStringLiteral("context_resolve"),
                               QStringLiteral("media_catalog"),  QStringLiteral("media_favorite"),
                               QStringLiteral("link_preview")};

// The index in `items` of the conversation of one demand, -1 when there is none.
qsizetype contextIndexOf(const QJsonArray& items, const QString& type, const QString& id) {
    // Ids are compared as text, so an item holding the number 42 matches a request for "42". The
    // first match wins when a demand appears twice.
    for (qsizetype i = 0; i < items.size(); ++i) {
        const QJsonObject ctx = items.at(i).toObject().value(QStringLiteral("context")).toObject();
        if (ctx.value(QStringLiteral("type")).toVariant().toString() == type &&
            ctx.value(QStringLiteral("id")).toVariant().toString() == id)
            return i;
    }
    return -1;
}

}  // namespace

QJsonObject FakeBusinessTasks::portalQueueItem(qint64 conversationId, const QString& kind, const QString& sector,
                                               bool pending, qint64 badge, const QString& name) {
    // The thread id is kept apart from the conversation id by adding 500: conversation 40 gets
    // thread 540. A test that mixes up the two ids therefore sees a different number.
    return QJsonObject{{QStringLiteral("kind"), kind},
                       {QStringLiteral("conversation_id"), conversationId},
                       {QStringLiteral("thread_id"), conversationId + 500},
                       {QStringLiteral("is_participant"), false},
                       {QStringLiteral("has_messages"), true},
                       {QStringLiteral("pending"), pending},
                       {QStringLiteral("badge"), badge},
                       {QStringLiteral("context_sector"), sector},
                       {QStringLiteral("name"), name},
                       {QStringLiteral("preview"), QStringLiteral("Waiting for an answer")},
                       {QStringLiteral("last_message_at"), QStringLiteral("2024-05-02 09:00:00")}};
}

void FakeBusinessTasks::installBusiness(FakeHttpServer& dorvex) {
    // Both routes take any HTTP method; the handlers treat POST as a write and everything else as
    // a read.
    dorvex.on(Route::any(QStringLiteral("api/tasks.php")), [this](const RecordedRequest& r) { return tasksRequest(r); });
    dorvex.on(Route::any(QStringLiteral("api/calendar.php")),
              [this](const RecordedRequest& r) { return calendarRequest(r); });
}

void FakeBusinessTasks::installChat(FakeHttpServer& chat) {
    // One handler body serves all the actions. It does not capture the loop variable, since
    // answerChat reads the action from the request itself.
    for (const QString& action : kChatActions)
        chat.on(Route::chatAction(action), [this](const RecordedRequest& r) { return *answerChat(r); });
}

Reply FakeBusinessTasks::tasksRequest(const RecordedRequest& r) {
    if (r.method == "POST") {
        // Tested before the lookup, so even an unknown task answers 500 while the switch is on,
        // and no status changes.
        if (failStatusChange) return Reply::error(500, QStringLiteral("server_error"));
        const QString id = r.formValue(QStringLiteral("task_id"));
        for (qsizetype i = 0; i < tasks.size(); ++i) {
            QJsonObject t = tasks.at(i).toObject();
            if (t.value(QStringLiteral("id")).toVariant().toString() != id) continue;
            // The status is stored in upper case whatever the form sent, so "done" becomes "DONE".
            // It is not checked against a list of known statuses.
            t.insert(QStringLiteral("status"), r.formValue(QStringLiteral("status")).toUpper());
            // The object t is a copy of the array element, so the change is lost unless it is
            // written back.
            tasks.replace(i, t);
            return Reply::json(QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("task"), t}});
        }
        return Reply::error(404, QStringLiteral("task_not_found"));
    }
    const QString id = r.queryValue(QStringLiteral("id"));
    // An id in the query selects the single-task reply under "task"; without one the list reply
    // under "tasks" is sent.
    if (!id.isEmpty()) {
        for (const QJsonValue& t : tasks)
            if (t.toObject().value(QStringLiteral("id")).toVariant().toString() == id)
                return Reply::json(QJsonObject{{QStringLiteral("task"), t}});
        return Reply::error(404, QStringLiteral("task_not_found"));
    }
    // A missing or unreadable limit becomes 0, which here means no limit. With five tasks, limit=2
    // returns the first two in stored order.
    const int limit = r.queryValue(QStringLiteral("limit")).toInt();
    QJsonArray page;
    for (const QJsonValue& t : tasks)
        if (limit <= 0 || page.size() < limit) page.append(t);
    return Reply::json(QJsonObject{{QStringLiteral("tasks"), page}});
}

Reply FakeBusinessTasks::calendarRequest(const RecordedRequest& r) {
    if (r.method == "POST") {
        const QString day = r.formValue(QStringLiteral("date"));
        // The failing day is refused before the append, so the event list and the next generated
        // id stay unchanged.
        if (failingDays.contains(day)) return Reply::error(500, QStringLiteral("server_error"));
        // The id comes from the number of events held: with two in the list the new one is "ev-3".
        // Removing events between two creations could therefore produce the same id again.
        QJsonObject e{{QStringLiteral("id"), QStringLiteral("ev-%1").arg(events.size() + 1)},
                      {QStringLiteral("title"), r.formValue(QStringLiteral("title"))},
                      {QStringLiteral("date"), day},
                      {QStringLiteral("start_at"), r.formValue(QStringLiteral("start_at"))},
                      {QStringLiteral("end_at"), r.formValue(QStringLiteral("end_at"))}};
        events.append(e);
        return Reply::json(QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("event"), e}});
    }
    // The whole list is sent; query parameters such as a date range are not applied.
    return Reply::json(QJsonObject{{QStringLiteral("events"), events}});
}

Reply FakeBusinessTasks::catalogPage(const RecordedRequest& r) const {
    const QString kind = r.value(QStringLiteral("kind"));
    const QString q = r.value(QStringLiteral("q")).toLower();
    const QString category = r.value(QStringLiteral("category"));
    // The cursor is an index into the filtered list, not into the catalogue, so it only makes
    // sense when the next request repeats the same kind, search and category.
    const int cursor = r.value(QStringLiteral("cursor")).toInt();
    // Unlike the task list, a missing limit means one entry per page here, not all of them.
    const int limit = qMax(1, r.value(QStringLiteral("limit")).toInt());
    if (failCatalogStatus != 0) return Reply::error(failCatalogStatus, QStringLiteral("catalog_failed"));
    QJsonArray matching;
    // The ids drive the outer loop, so the result follows the order of `recent` and not that of
    // the catalogue. An id that belongs to another kind simply finds nothing.
    if (q.isEmpty() && category == QLatin1String("recent")) {
        for (const QString& id : recent)
            for (const QJsonValue& v : catalog.value(kind))
                if (v.toObject().value(QStringLiteral("id")).toString() == id) matching.append(v);
    }
    for (const QJsonValue& v : catalog.value(kind)) {
        // The recent entries are already collected. Going on would compare each entry's own
        // category with the word "recent".
        if (q.isEmpty() && category == QLatin1String("recent")) break;
        const QJsonObject item = v.toObject();
        // Both sides are in lower case, so "CAT" finds an entry whose alt text is "Black cat".
        if (!q.isEmpty() && !item.value(QStringLiteral("alt")).toString().toLower().contains(q)) continue;
        // "favorites" is decided by the flag on the entry, which media_favorite changes, and not
        // by the entry's "category".
        if (!category.isEmpty() && category == QLatin1String("favorites") && !item.value(QStringLiteral("favorite")).toBool())
            continue;
        if (!category.isEmpty() && category != QLatin1String("favorites") &&
            item.value(QStringLiteral("category")).toString() != category)
            continue;
        matching.append(item);
    }
    QJsonArray page;
    // With five matches and limit 2, cursor 2 sends the entries at 2 and 3 and next_cursor 4;
    // cursor 4 then sends the last one with has_more false. A cursor past the end gives an empty
    // page.
    for (int i = cursor; i < matching.size() && page.size() < limit; ++i) page.append(matching.at(i));
    QJsonObject reply{{QStringLiteral("items"), page},
                      {QStringLiteral("has_more"), cursor + page.size() < matching.size()},
                      {QStringLiteral("categories"), categories}};
    if (cursor + page.size() < matching.size()) reply.insert(QStringLiteral("next_cursor"), int(cursor + page.size()));
    if (!creditsUrl.isEmpty()) reply.insert(QStringLiteral("credits_url"), creditsUrl);
    return Reply::json(reply);
}

std::optional<Reply> FakeBusinessTasks::answerChat(const RecordedRequest& r) {
    const QString action = r.action();
    if (action == QLatin1String("context_list")) {
        const int limit = qMax(1, r.value(QStringLiteral("limit")).toInt());
        QJsonArray page;
        for (const QJsonValue& v : contextItems)
            if (page.size() < limit) page.append(v);
        return Reply::json(QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("items"), page}});
    }
    if (action == QLatin1String("context_search")) {
        // An empty search text is contained in every title, so it returns all the items.
        const QString q = r.value(QStringLiteral("q")).toLower();
        QJsonArray found;
        for (const QJsonValue& v : contextSearchItems)
            if (v.toObject().value(QStringLiteral("title")).toString().toLower().contains(q)) found.append(v);
        return Reply::json(QJsonObject{{QStringLiteral("items"), found}});
    }
    if (action == QLatin1String("context_create")) {
        const QString type = r.value(QStringLiteral("context_type"));
        const QString id = r.value(QStringLiteral("context_id"));
        const qsizetype at = contextIndexOf(contextItems, type, id);
        if (at >= 0) {
            const QJsonObject existing = contextItems.at(at).toObject();
            if (existing.value(QStringLiteral("has_messages")).toBool())
                return Reply::error(409, QStringLiteral("context_already_exists"),
                                    QStringLiteral("A conversation for this demand already exists"));
            // Repeating the request before anyone has written returns the same conversation and
            // adds no duplicate.
            return Reply::json(QJsonObject{{QStringLiteral("conversation"), existing}});
        }
        QJsonArray members;
        const QString asked = r.value(QStringLiteral("member_user_ids"));
        // The members arrive as text: "[3, 5,8]" loses its brackets, is split at the commas and
        // gives 3, 5 and 8. "[]" gives no members, and a part that is not a number becomes 0.
        for (const QString& part : QString(asked).remove(QLatin1Char('[')).remove(QLatin1Char(']')).split(QLatin1Char(','), Qt::SkipEmptyParts))
            members.append(part.trimmed().toLongLong());
        // Ids grow with the list: three conversations held give 9003, and the next creation gives
        // 9004.
        const QJsonObject conv{{QStringLiteral("id"), 9000 + contextItems.size()},
                               {QStringLiteral("type"), QStringLiteral("group")},
                               {QStringLiteral("source"), QStringLiteral("context")},
                               {QStringLiteral("name"), QString(type + QLatin1Char(' ') + id)},
                               {QStringLiteral("has_messages"), false},
                               {QStringLiteral("is_participant"), true},
                               {QStringLiteral("member_user_ids"), members},
                               {QStringLiteral("context"), QJsonObject{{QStringLiteral("type"), type}, {QStringLiteral("id"), id}}}};
        contextItems.prepend(conv);
        return Reply::json(QJsonObject{{QStringLiteral("conversation"), conv}});
    }
    if (action == QLatin1String("context_resolve")) {
        const qsizetype at = contextIndexOf(contextItems, r.value(QStringLiteral("context_type")),
                                            r.value(QStringLiteral("context_id")));
        if (at < 0) return Reply::error(404, QStringLiteral("context_not_found"), QStringLiteral("Demand not found"));
        QJsonObject conv = contextItems.at(at).toObject();
        // Only the participant flag changes and the conversation keeps its place in the list. The
        // edited copy has to be put back for context_list to show it.
        conv.insert(QStringLiteral("is_participant"), true);
        contextItems.replace(at, conv);
        return Reply::json(QJsonObject{{QStringLiteral("conversation"), conv}});
    }
    if (action == QLatin1String("media_catalog")) return catalogPage(r);
    if (action == QLatin1String("media_favorite")) {
        // The refusal is told in the body through "ok", not as an error reply, and the stored
        // flags stay as they are.
        if (refuseFavorite) return Reply::json(QJsonObject{{QStringLiteral("ok"), false}});
        const QString id = r.value(QStringLiteral("media_id"));
        // Only the text "1" sets the flag; any other value, or none, clears it.
        const bool favorite = r.value(QStringLiteral("favorite")) == QLatin1String("1");
        // The request's kind is not used, so every kind is searched and each entry with this id is
        // updated. An unknown id changes nothing and still answers ok.
        for (auto it = catalog.begin(); it != catalog.end(); ++it)
            for (qsizetype i = 0; i < it->size(); ++i) {
                QJsonObject item = it->at(i).toObject();
                if (item.value(QStringLiteral("id")).toString() != id) continue;
                item.insert(QStringLiteral("favorite"), favorite);
                it->replace(i, item);
            }
        return Reply::json(QJsonObject{{QStringLiteral("ok"), true}});
    }
    if (action == QLatin1String("link_preview")) {
        const QString url = r.value(QStringLiteral("url"));
        // The address must equal the stored key exactly; it is not normalised first.
        const auto it = previews.constFind(url);
        return Reply::json(QJsonObject{{QStringLiteral("preview"), it == previews.constEnd() ? QJsonValue() : QJsonValue(*it)}});
    }
    return std::nullopt;
}

}  // namespace quilta::test
