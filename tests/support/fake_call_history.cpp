/*
 * Answers call history requests from records held in memory. handle() looks for a scripted reply
 * first and otherwise passes the query or body values to act(), which does the work and can be
 * called without HTTP on the same state. Record ids carry the order: higher means newer, and list
 * paging, the derived contact and the seen mark all compare them.
 */
#include "support/fake_call_history.h"

#include <QtCore/QJsonArray>

#include <algorithm>

namespace quilta::test {

namespace {

// Query values arrive as strings and JSON body values as numbers, so both are read. Anything else
// gives 0, which the list filters take as "not given".
qint64 historyInt(const QJsonValue& v) {
    if (v.isDouble()) return qint64(v.toDouble());
    if (v.isString()) return v.toString().trimmed().toLongLong();
    return 0;
}

// A record counts as missed through either its flag or its disposition.
bool historyMissed(const QJsonObject& r) {
    return r.value(QLatin1String("missed")).toBool() || r.value(QLatin1String("disposition")).toString() == QLatin1String("missed");
}

}  // namespace

FakeCallHistory::FakeCallHistory(QObject* parent) : QObject(parent) {}

void FakeCallHistory::install(FakeHttpServer& chat) {
    // Routes any method, as handle() itself tells POST from the rest.
    chat.on(Route::any(QString::fromLatin1(kPath)), [this](const RecordedRequest& r) { return handle(r); });
}

// nextId_ stays above the highest id seen: after a record with id 50 the next one without an id
// gets 51, and a later explicit 7 does not lower that.
qint64 FakeCallHistory::add(QJsonObject record) {
    qint64 id = historyInt(record.value(QLatin1String("id")));
    if (id <= 0) {
        id = nextId_;
        record.insert(QStringLiteral("id"), id);
    }
    nextId_ = std::max(nextId_, id + 1);
    records_.append(record);
    return id;
}

// Numbering goes on from nextId_, and scripted replies and delays stay; clearFailures() drops
// those.
void FakeCallHistory::clear() {
    records_.clear();
    contacts_.clear();
    seenThrough_ = 0;
}

QList<QJsonObject> FakeCallHistory::records() const {
    QList<QJsonObject> out = records_;
    // Sorts a copy, so records_ keeps the order of adding; equal ids keep it too.
    std::stable_sort(out.begin(), out.end(), [](const QJsonObject& a, const QJsonObject& b) {
        return historyInt(a.value(QLatin1String("id"))) > historyInt(b.value(QLatin1String("id")));
    });
    return out;
}

std::optional<QJsonObject> FakeCallHistory::record(qint64 id) const {
    for (const QJsonObject& r : records_) {
        if (historyInt(r.value(QLatin1String("id"))) == id) return r;
    }
    return std::nullopt;
}

int FakeCallHistory::missedUnseen() const {
    int n = 0;
    for (const QJsonObject& r : records_) {
        // The mark itself is seen: with seenThrough_ at 5, missed record 5 is not counted and 6
        // is.
        if (historyMissed(r) && historyInt(r.value(QLatin1String("id"))) > seenThrough_) ++n;
    }
    return n;
}

void FakeCallHistory::failNext(const QString& action, const Reply& reply, int count) {
    // Replies queue up behind those already scripted for the action; a count of 0 adds nothing.
    for (int i = 0; i < count; ++i) once_[action].append(reply);
}

void FakeCallHistory::failAlways(const QString& action, const Reply& reply) { always_.insert(action, reply); }

void FakeCallHistory::clearFailures() {
    once_.clear();
    always_.clear();
    delays_.clear();
}

QJsonObject FakeCallHistory::act(const QString& action, const QJsonObject& params) {
    if (action == QLatin1String("list")) {
        qint64 limit = historyInt(params.value(QLatin1String("limit")));
        if (limit <= 0) limit = 30;
        const QString q = params.value(QLatin1String("q")).toString().trimmed().toLower();
        const qint64 before = historyInt(params.value(QLatin1String("before_id")));
        const qint64 conversation = historyInt(params.value(QLatin1String("conversation_id")));
        QList<QJsonObject> matching;
        for (const QJsonObject& r : records()) {
            const qint64 id = historyInt(r.value(QLatin1String("id")));
            // The bound is exclusive, so next_cursor can be passed back as before_id without
            // repeating a record. With ids 9 to 1 and limit 4, the first page is 9 to 6 with
            // cursor 6, the second 5 to 2 with cursor 2, and the third is 1 with has_more false.
            if (before > 0 && id >= before) continue;
            if (conversation > 0 && historyInt(r.value(QLatin1String("conversation_id"))) != conversation) continue;
            if (!q.isEmpty() && !r.value(QLatin1String("peer_name")).toString().toLower().contains(q)) continue;
            matching.append(r);
        }
        QJsonArray items;
        for (qsizetype i = 0; i < matching.size() && i < limit; ++i) items.append(matching[i]);
        // An empty page gives cursor 0, which as before_id means no bound.
        const qint64 last = items.isEmpty() ? 0 : historyInt(items.last().toObject().value(QLatin1String("id")));
        QJsonObject reply{{QStringLiteral("ok"), true},
                          {QStringLiteral("items"), items},
                          {QStringLiteral("next_cursor"), last},
                          {QStringLiteral("has_more"), matching.size() > limit},
                          {QStringLiteral("missed_unseen_count"), missedUnseen()}};
        if (canStart_) reply.insert(QStringLiteral("can_start_call"), *canStart_);
        return reply;
    }
    if (action == QLatin1String("detail")) {
        const std::optional<QJsonObject> r = record(historyInt(params.value(QLatin1String("id"))));
        if (!r) return {{QStringLiteral("ok"), false}, {QStringLiteral("error"), QStringLiteral("not_found")}};
        return {{QStringLiteral("ok"), true}, {QStringLiteral("item"), *r}};
    }
    if (action == QLatin1String("contact")) {
        const qint64 conversation = historyInt(params.value(QLatin1String("conversation_id")));
        if (contacts_.contains(conversation))
            return {{QStringLiteral("ok"), true}, {QStringLiteral("item"), contacts_.value(conversation)}};
        // records() is sorted newest first, so the first match is the latest call of the
        // conversation.
        for (const QJsonObject& r : records()) {
            if (historyInt(r.value(QLatin1String("conversation_id"))) != conversation) continue;
            // Works on a copy; the stored record keeps its id.
            QJsonObject item = r;
            item.insert(QStringLiteral("id"), 0);
            if (!item.contains(QLatin1String("can_call"))) item.insert(QStringLiteral("can_call"), true);
            return {{QStringLiteral("ok"), true}, {QStringLiteral("item"), item}};
        }
        if (contactWithoutCalls) {
            if (const std::optional<QJsonObject> item = contactWithoutCalls(conversation))
                return {{QStringLiteral("ok"), true}, {QStringLiteral("item"), *item}};
        }
        return {{QStringLiteral("ok"), false}, {QStringLiteral("error"), QStringLiteral("not_found")}};
    }
    if (action == QLatin1String("seen")) {
        const qint64 through = historyInt(params.value(QLatin1String("through_id")));
        // The mark never goes down: a lower through_id leaves it, yet still counts as a write, and
        // the signal carries the id as sent.
        seenThrough_ = std::max(seenThrough_, through);
        ++seenWrites_;
        emit seenWritten(through);
        return {{QStringLiteral("ok"), true}, {QStringLiteral("missed_unseen_count"), missedUnseen()}};
    }
    return {{QStringLiteral("ok"), false}, {QStringLiteral("error"), QStringLiteral("unknown_action")}};
}

Reply FakeCallHistory::handle(const RecordedRequest& r) {
    const QString action = r.queryValue(QStringLiteral("action"));
    QList<Reply>& once = once_[action];
    // A scripted reply returns before act() runs, so a failed "seen" leaves the mark alone. Queued
    // replies are used up before a permanent one applies.
    if (!once.isEmpty()) return once.takeFirst();
    if (always_.contains(action)) return always_.value(action);
    QJsonObject params;
    if (r.method == "POST") {
        params = r.json.toObject();
    } else {
        for (const QString& key : {QStringLiteral("limit"), QStringLiteral("q"), QStringLiteral("before_id"),
                                   QStringLiteral("conversation_id"), QStringLiteral("id")}) {
            const QString v = r.queryValue(key);
            // A null value is left out; an empty one is passed on and filters nothing.
            if (!v.isNull()) params.insert(key, v);
        }
    }
    Reply reply = Reply::json(act(action, params));
    if (delays_.value(action) > 0) reply.after(delays_.value(action));
    return reply;
}

}  // namespace quilta::test
