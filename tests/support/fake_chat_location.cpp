/*
 * Plays the location side of the chat server: one handler per routed action runs the shared
 * checks, then reads or changes preferences, pings and shares in memory. Preferences decide
 * whether a ping is taken, and an accepted ping is written back into them as the last position.
 * Shares live in their own table and move from active to ended, with the hooks told along the way.
 * Time comes from one replaceable clock, so a test can make a share expire without waiting. The
 * installed routes capture the object, which has to outlive them.
 */
#include "support/fake_chat_location.h"

#include <QtCore/QDateTime>

namespace quilta::test {

namespace {

// A name added here is routed by install(), but without a branch of its own in answer() it falls
// through to historyDays().
const QStringList kFakeLocationActions{
    QStringLiteral("location_prefs"),        QStringLiteral("location_prefs_save"),   QStringLiteral("location_notice_ack"),
    QStringLiteral("location_admin_save"),   QStringLiteral("location_ping"),         QStringLiteral("location_share_start"),
    QStringLiteral("location_share_update"), QStringLiteral("location_share_stop"),   QStringLiteral("location_conversation"),
    QStringLiteral("location_team"),         QStringLiteral("location_user"),         QStringLiteral("location_history_days"),
    QStringLiteral("location_history_delete")};

// Exact match, so "TRUE", "on" and an empty text all count as off.
bool fakeLocFlag(const QString& text) { return text == QLatin1String("1") || text == QLatin1String("true"); }

}  // namespace

// The first field wins when a name was sent twice. A missing field and an empty one both give an
// empty text; has() tells them apart.
QString FakeChatLocation::Ping::value(const QString& name) const {
    for (const auto& [key, v] : fields)
        if (key == name) return v;
    return {};
}

bool FakeChatLocation::Ping::has(const QString& name) const {
    for (const auto& field : fields)
        if (field.first == name) return true;
    return false;
}

// Qt::ISODate leaves out the milliseconds, so 1500 becomes "1970-01-01T00:00:01Z". Times read back
// from a share are therefore whole seconds.
QString FakeChatLocation::isoUtc(qint64 ms) {
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODate);
}

qint64 FakeChatLocation::now() const { return nowMs ? nowMs() : QDateTime::currentMSecsSinceEpoch(); }

void FakeChatLocation::install(FakeHttpServer& chat) {
    for (const QString& action : kFakeLocationActions)
        chat.on(Route::chatAction(action), [this, action](const RecordedRequest& r) {
            // The action has already changed the state when the delay is applied; just the reply
            // is late. Scripted failures are delayed too.
            Reply reply = answer(action, r);
            auto delay = delays_.find(action);
            // Each request uses up one delay, in the order they were added. Once the list is
            // empty, replies go out at once again.
            if (delay != delays_.end() && !delay->isEmpty()) reply.after(delay->takeFirst());
            return reply;
        });
}

void FakeChatLocation::failWith(const QString& action, int status, const QString& error, const QString& message) {
    // Removed first, so a new failure without a message does not answer with the text of an
    // earlier one.
    failureMessages_.remove(action);
    if (status == 0) {
        failures_.remove(action);
        return;
    }
    failures_.insert(action, {status, error});
    if (!message.isEmpty()) failureMessages_.insert(action, message);
}

// Creates the document on first use, so even a read adds the user. The reference points into the
// hash: do not keep it across a call that may add another user.
QJsonObject& FakeChatLocation::prefsFor(qint64 userId) {
    auto it = prefs_.find(userId);
    if (it == prefs_.end()) {
        // The name is empty here even when the request's user has one, so `prefsForNewUser` can
        // rely on the id alone.
        Who who{userId, {}};
        it = prefs_.insert(userId, prefsForNewUser ? prefsForNewUser(who) : defaults);
    }
    return *it;
}

QJsonObject FakeChatLocation::prefsState() const {
    QJsonObject out;
    for (auto it = prefs_.constBegin(); it != prefs_.constEnd(); ++it) out.insert(QString::number(it.key()), it.value());
    return out;
}

// Merges into what is there: users missing from the state keep their documents. A key that is not
// a number converts to 0 and is skipped, as are negative ids.
void FakeChatLocation::restorePrefs(const QJsonObject& state) {
    for (auto it = state.constBegin(); it != state.constEnd(); ++it)
        if (it.key().toLongLong() > 0 && it.value().isObject()) prefs_.insert(it.key().toLongLong(), it.value().toObject());
}

void FakeChatLocation::announceShare(const QJsonObject& share) {
    if (!announce) return;
    announce(QJsonObject{{QStringLiteral("type"), QStringLiteral("location_update")},
                         {QStringLiteral("conversation_id"), share.value(QStringLiteral("conversation_id"))},
                         {QStringLiteral("data"), share}});
}

// An unknown id does nothing. Ending a share twice announces it twice, but `onShareEnded` runs
// just for the change from active to ended.
void FakeChatLocation::endShare(qint64 shareId) {
    auto it = shares_.find(shareId);
    if (it == shares_.end()) return;
    const bool was = it->value(QStringLiteral("active")).toBool();
    it->insert(QStringLiteral("active"), false);
    announceShare(*it);
    if (was && onShareEnded) onShareEnded(*it);
}

Reply FakeChatLocation::answer(const QString& action, const RecordedRequest& r) {
    // Checked before the user is known, so a scripted failure also answers requests that would
    // otherwise get 401.
    const auto failure = failures_.constFind(action);
    if (failure != failures_.constEnd()) return Reply::error(failure->first, failure->second, failureMessages_.value(action));
    const Who who = userOf ? userOf(r) : Who{7, QStringLiteral("Test User")};
    if (who.id <= 0) return Reply::error(401, QStringLiteral("unauthorized"));
    // Runs after the sign-in check, so the hook sees a positive user id, and before prefsFor(), so
    // a refused request creates no preferences.
    if (refuse)
        if (std::optional<Reply> refused = refuse(who, action, r)) return *refused;
    QJsonObject& prefs = prefsFor(who.id);
    // Adds "ok" to a copy; otherwise it would be stored with the preferences and turn up in
    // prefsState().
    const auto document = [&prefs] {
        QJsonObject out = prefs;
        out.insert(QStringLiteral("ok"), true);
        return Reply::json(out);
    };
    if (action == QLatin1String("location_prefs")) return document();
    if (action == QLatin1String("location_prefs_save")) {
        prefs.insert(QStringLiteral("enabled"), fakeLocFlag(r.value(QStringLiteral("enabled"))));
        return document();
    }
    if (action == QLatin1String("location_notice_ack")) {
        prefs.insert(QStringLiteral("notice_ack_at"), isoUtc(now()));
        return document();
    }
    // Changes the requester's document and no other user's. Text that is not a number is stored as
    // 0.
    if (action == QLatin1String("location_admin_save")) {
        prefs.insert(QStringLiteral("interval_min"), r.value(QStringLiteral("interval_min")).toInt());
        prefs.insert(QStringLiteral("retention_days"), r.value(QStringLiteral("retention_days")).toInt());
        return document();
    }
    if (action == QLatin1String("location_history_delete")) return deleteHistory(who);
    if (action == QLatin1String("location_ping")) return ping(who, r);
    if (action == QLatin1String("location_share_start")) return shareStart(who, r);
    if (action == QLatin1String("location_share_update") || action == QLatin1String("location_share_stop"))
        return shareChange(action, who, r);
    if (action == QLatin1String("location_conversation")) {
        const qint64 conversation = r.value(QStringLiteral("conversation_id")).toLongLong();
        QJsonArray list;
        // Ended shares are listed as well, with "active" false, and the hash gives them in no
        // fixed order.
        for (const QJsonObject& share : shares_)
            if (share.value(QStringLiteral("conversation_id")).toInteger() == conversation) list.append(share);
        return Reply::json(QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("shares"), list}});
    }
    if (action == QLatin1String("location_team")) return team(who);
    if (action == QLatin1String("location_user")) {
        const qint64 uid = r.value(QStringLiteral("user_id")).toLongLong();
        // Asking about a user seen for the first time creates that user's preferences, whose
        // "last" is then whatever the new document holds.
        return Reply::json(QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("last"), prefsFor(uid).value(QStringLiteral("last"))}});
    }
    return historyDays(who, r);
}

Reply FakeChatLocation::ping(const Who& who, const RecordedRequest& r) {
    QJsonObject& prefs = prefsFor(who.id);
    // The policy picks the switch. Under "company", "enabled" is ignored and a missing "active"
    // means on; under any other policy a missing "enabled" means off.
    const bool company = prefs.value(QStringLiteral("policy")).toString() == QLatin1String("company");
    const bool on = company ? prefs.value(QStringLiteral("active")).toBool(true) : prefs.value(QStringLiteral("enabled")).toBool();
    // Returns before anything is recorded, so a refused ping reaches neither `pings` nor `onPing`.
    if (!on) return Reply::error(403, QStringLiteral("disabled"));
    Ping p;
    p.userId = who.id;
    for (const auto& field : r.form)
        if (field.first != QLatin1String("action") && field.first != QLatin1String("client_state")) p.fields.append(field);
    pings.append(p);
    // Built anew for each ping, so one without a position also clears the coordinates of the one
    // before.
    QJsonObject last{{QStringLiteral("created_at"), isoUtc(now())},
                     {QStringLiteral("policy"), company ? QStringLiteral("company") : QStringLiteral("personal")}};
    // The presence of "lat" alone decides between a position and an IP record. The accuracy is
    // rounded, so "12.6" is stored as 13.
    if (p.has(QStringLiteral("lat"))) {
        last.insert(QStringLiteral("lat"), p.value(QStringLiteral("lat")).toDouble());
        last.insert(QStringLiteral("lng"), p.value(QStringLiteral("lng")).toDouble());
        last.insert(QStringLiteral("accuracy_m"), qRound(p.value(QStringLiteral("accuracy")).toDouble()));
        last.insert(QStringLiteral("source"), QStringLiteral("gps"));
    } else {
        last.insert(QStringLiteral("source"), QStringLiteral("ip"));
    }
    if (recordPings) {
        QJsonObject record{{QStringLiteral("created_at"), last.value(QStringLiteral("created_at"))},
                           {QStringLiteral("os"), p.value(QStringLiteral("platform"))},
                           {QStringLiteral("app"), QStringLiteral("quilta_app")},
                           {QStringLiteral("policy"), last.value(QStringLiteral("policy"))}};
        if (p.has(QStringLiteral("lat"))) {
            record.insert(QStringLiteral("lat"), last.value(QStringLiteral("lat")));
            record.insert(QStringLiteral("lng"), last.value(QStringLiteral("lng")));
            record.insert(QStringLiteral("accuracy_m"), last.value(QStringLiteral("accuracy_m")));
        }
        // Called once the coordinates are in the record, so the hook can choose the place from
        // them. With a position the hook runs a second time below, for "last".
        if (placeOfPing) placeOfPing(record);
        history[who.id].append(record);
    }
    if (placeOfPing && p.has(QStringLiteral("lat"))) {
        // The hook works on a copy, and just the three listed keys are taken over; other place
        // keys it sets stay out of "last".
        QJsonObject named = last;
        placeOfPing(named);
        for (const char* key : {"place_en", "place_ja", "country_code"})
            if (named.contains(QLatin1String(key))) last.insert(QLatin1String(key), named.value(QLatin1String(key)));
    }
    // Stored before `onPing` runs, so the hook already finds this ping through prefsFor().
    prefs.insert(QStringLiteral("last"), last);
    if (onPing) onPing(p);
    // An interval of 15 minutes gives 900 seconds. The fallback covers a missing interval, not a
    // stored 0, which gives 0. `nextInS` wins whenever it is set, even to 0.
    const qint64 next = nextInS ? *nextInS : qint64(prefs.value(QStringLiteral("interval_min")).toInt(15)) * 60;
    QJsonObject reply{{QStringLiteral("ok"), true}};
    if (sendNextInS) reply.insert(QStringLiteral("next_in_s"), next);
    return Reply::json(reply);
}

Reply FakeChatLocation::shareStart(const Who& who, const RecordedRequest& r) {
    const qint64 id = nextShareId_++;
    // Any kind other than "static" is live. A fixed share starts inactive, so a later update or
    // stop of it answers 410.
    const bool live = r.value(QStringLiteral("kind")) != QLatin1String("static");
    // At least one minute: "0" or unreadable text becomes 1, while "30" sets the expiry 1,800,000
    // ms ahead.
    const qint64 minutes = qMax<qint64>(1, r.value(QStringLiteral("duration_min")).toLongLong());
    QJsonObject share{{QStringLiteral("share_id"), id},
                      {QStringLiteral("conversation_id"), r.value(QStringLiteral("conversation_id")).toLongLong()},
                      {QStringLiteral("user_id"), who.id},
                      {QStringLiteral("user_name"), who.name},
                      {QStringLiteral("kind"), live ? QStringLiteral("live") : QStringLiteral("static")},
                      {QStringLiteral("active"), live},
                      {QStringLiteral("expires_at"), isoUtc(now() + minutes * 60000)},
                      {QStringLiteral("position_at"), isoUtc(now())},
                      {QStringLiteral("lat"), r.value(QStringLiteral("lat")).toDouble()},
                      {QStringLiteral("lng"), r.value(QStringLiteral("lng")).toDouble()},
                      {QStringLiteral("accuracy_m"), qRound(r.value(QStringLiteral("accuracy")).toDouble())},
                      {QStringLiteral("client_msg_id"), r.value(QStringLiteral("client_msg_id"))}};
    // Stored before the hooks run, so they can look it up by its id.
    shares_.insert(id, share);
    announceShare(share);
    if (onShareStarted) onShareStarted(share);
    return Reply::json(QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("share"), share}});
}

// Replaces any "share_id" the caller set, using the same counter as shareStart() so ids cannot
// collide. The other fields are the caller's: without "active" true, an update or stop answers
// 410. `onShareStarted` is not called.
qint64 FakeChatLocation::addShare(QJsonObject share) {
    const qint64 id = nextShareId_++;
    share.insert(QStringLiteral("share_id"), id);
    shares_.insert(id, share);
    announceShare(share);
    return id;
}

// Does not look at "active" or the expiry, so an ended share moves too and stays ended.
// `expiresAt` has to be ISO text, as shareChange() parses it.
bool FakeChatLocation::moveShare(qint64 shareId, double lat, double lng, int accuracyM, const QString& expiresAt) {
    auto it = shares_.find(shareId);
    if (it == shares_.end()) return false;
    it->insert(QStringLiteral("lat"), lat);
    it->insert(QStringLiteral("lng"), lng);
    it->insert(QStringLiteral("accuracy_m"), accuracyM);
    it->insert(QStringLiteral("position_at"), isoUtc(now()));
    if (!expiresAt.isEmpty()) it->insert(QStringLiteral("expires_at"), expiresAt);
    announceShare(*it);
    return true;
}

Reply FakeChatLocation::shareChange(const QString& action, const Who& who, const RecordedRequest& r) {
    const qint64 id = r.value(QStringLiteral("share_id")).toLongLong();
    auto it = shares_.find(id);
    // Another person's share gets the same answer as an unknown one, so just the owner can move or
    // stop it.
    if (it == shares_.end() || it->value(QStringLiteral("user_id")).toInteger() != who.id)
        return Reply::error(404, QStringLiteral("share_not_found"));
    // An expiry is noticed here, when the owner's next update or stop arrives, and no timer runs.
    // A share that expires at 12:01:00 has ended at exactly that second.
    const bool expired = QDateTime::fromString(it->value(QStringLiteral("expires_at")).toString(), Qt::ISODate).toMSecsSinceEpoch() <= now();
    if (expired && it->value(QStringLiteral("active")).toBool()) {
        // Marked before the check below, so the request that finds the expiry already gets 410,
        // and `onShareEnded` is not called again by later ones.
        it->insert(QStringLiteral("active"), false);
        if (onShareEnded) onShareEnded(*it);
    }
    if (!it->value(QStringLiteral("active")).toBool()) {
        QJsonObject body{{QStringLiteral("ok"), false}, {QStringLiteral("error"), QStringLiteral("share_ended")}, {QStringLiteral("share"), *it}};
        return Reply::json(body, 410);
    }
    if (action == QLatin1String("location_share_stop")) {
        it->insert(QStringLiteral("active"), false);
        it->insert(QStringLiteral("ended_at"), isoUtc(now()));
        // A copy, so the reply still carries the share as it ended if a hook changes the table,
        // which could also invalidate the iterator.
        const QJsonObject ended = *it;
        announceShare(ended);
        if (onShareEnded) onShareEnded(ended);
        return Reply::json(QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("share"), ended}});
    } else {
        // An update replaces the position and its time; the expiry set at the start stays.
        it->insert(QStringLiteral("lat"), r.value(QStringLiteral("lat")).toDouble());
        it->insert(QStringLiteral("lng"), r.value(QStringLiteral("lng")).toDouble());
        it->insert(QStringLiteral("accuracy_m"), qRound(r.value(QStringLiteral("accuracy")).toDouble()));
        it->insert(QStringLiteral("position_at"), isoUtc(now()));
    }
    announceShare(*it);
    return Reply::json(QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("share"), *it}});
}

}  // namespace quilta::test
