/*
 * Plays the calls side of a chat server in memory. handle() turns a bearer token into a user and
 * the form into fields, and act() then does the work on sessions_ and the per-user queues. What
 * one party does reaches the other as a signal that passes through queue() and append(), which
 * number it, store it and then tell listeners. Signals stay queued after being read, so bootstrap
 * and poll can be repeated. Users must be added before they can act or be called.
 */
#include "support/fake_calls_server.h"

#include <QtCore/QJsonDocument>

namespace quilta::test {

namespace {

// Form fields arrive as text, while callers of act() may pass JSON numbers, so both are read.
// Missing or non-numeric text gives 0, which lies below the first signal id and session id.
qint64 callsFieldInt(const QJsonObject& fields, const char* key) {
    const QJsonValue v = fields.value(QLatin1String(key));
    if (v.isDouble()) return qint64(v.toDouble());
    return v.toString().trimmed().toLongLong();
}

QString callsFieldText(const QJsonObject& fields, const char* key) {
    const QJsonValue v = fields.value(QLatin1String(key));
    return v.isString() ? v.toString() : v.isDouble() ? QString::number(qint64(v.toDouble())) : QString();
}

bool isLiveStatus(const QString& status) { return status == QLatin1String("ringing") || status == QLatin1String("accepted"); }

}  // namespace

FakeCallsServer::FakeCallsServer(QObject* parent) : QObject(parent) {}

void FakeCallsServer::install(FakeHttpServer& chat) {
    // The route keeps this pointer, so the object must outlive any request that chat may still
    // deliver.
    chat.on(Route::post(QString::fromLatin1(kPath)), [this](const RecordedRequest& r) { return handle(r); });
}

void FakeCallsServer::addUser(const QByteArray& token, qint64 userId, const QString& name, const QString& avatarUrl) {
    // A user added without a token can still act through act(), addToken() or tokenResolver.
    // Adding an id again replaces name and picture but keeps its earlier tokens.
    if (!token.isEmpty()) tokens_.insert(token, userId);
    users_.insert(userId, User{name, avatarUrl});
}

void FakeCallsServer::addToken(const QByteArray& token, qint64 userId) { tokens_.insert(token, userId); }

void FakeCallsServer::setConversation(qint64 conversationId, const QList<qint64>& members) {
    conversations_.insert(conversationId, members);
}

void FakeCallsServer::failNext(const QString& action, const Reply& reply, int count) {
    // Replies line up in call order: failNext("poll", a, 2) and then failNext("poll", b) answers
    // a, a, b. They are used up before a failAlways() reply for the same action.
    for (int i = 0; i < count; ++i) once_[action].append(reply);
}

void FakeCallsServer::failAlways(const QString& action, const Reply& reply) { always_.insert(action, reply); }

void FakeCallsServer::clearFailures() {
    once_.clear();
    always_.clear();
}

std::optional<FakeCallsServer::Session> FakeCallsServer::session(qint64 id) const {
    for (const Session& s : sessions_) {
        if (s.id == id) return s;
    }
    return std::nullopt;
}

std::optional<FakeCallsServer::Session> FakeCallsServer::lastSession() const {
    if (sessions_.isEmpty()) return std::nullopt;
    return sessions_.last();
}

FakeCallsServer::Session* FakeCallsServer::find(qint64 id) {
    for (Session& s : sessions_) {
        if (s.id == id) return &s;
    }
    return nullptr;
}

bool FakeCallsServer::inCall(qint64 userId) const {
    for (const Session& s : sessions_) {
        if (isLiveStatus(s.status) && (s.caller == userId || s.callee == userId)) return true;
    }
    return false;
}

QJsonObject FakeCallsServer::sessionBlock(const Session& s, qint64 viewer) const {
    // The block depends on who reads it: in a call from 1 to 2, user 2 gets the name of 1 and user
    // 1 the name of 2.
    const User other = users_.value(otherParty(s, viewer));
    return {{"conversation_id", s.conversationId},
            {"call_mode", s.mode},
            {"other_user", QJsonObject{{"name", other.name}, {"avatar_url", other.avatarUrl}}}};
}

void FakeCallsServer::queue(qint64 userId, const QString& type, const Session& s, const QJsonObject& data) {
    QJsonObject payload{{"session", sessionBlock(s, userId)}};
    if (!data.isEmpty()) payload.insert("data", data);
    // The payload as the server stores it: JSON text.
    append(userId, {{"signal_type", type},
                    {"session_id", s.id},
                    {"payload", QString::fromUtf8(QJsonDocument(payload).toJson(QJsonDocument::Compact))}});
}

void FakeCallsServer::injectSignal(qint64 userId, const QString& type, qint64 sessionId, const QJsonValue& payload) {
    append(userId, {{"signal_type", type}, {"session_id", sessionId}, {"payload", payload}});
}

void FakeCallsServer::append(qint64 userId, QJsonObject signal) {
    // One counter serves all queues: if an offer gives the callee signals 1 and 2, the caller's
    // next one is 3. Gaps in one user's ids are normal.
    signal.insert("id", nextSignal_++);
    // Stored before anyone is told, so a listener that polls at once already finds the signal.
    queues_[userId].append(signal);
    emit signalQueued(userId, signal);
    if (onSignal) onSignal(userId, signal);
}

QJsonObject FakeCallsServer::act(qint64 userId, const QString& action, const QJsonObject& fields, int* status) {
    const auto fail = [status](int code, const QString& error) {
        if (status) *status = code;
        return QJsonObject{{"ok", false}, {"error", error}};
    };
    if (status) *status = 200;
    if (!users_.contains(userId)) return fail(401, QStringLiteral("unauthorized"));
    const QList<QJsonObject> mine = queues_.value(userId);

    if (action == QLatin1String("bootstrap")) {
        // Taken over the user's whole queue, so that polling on from it skips old calls. With
        // signals 1 and 2 of an ended call and 5 of a ringing one, last_signal_id is 5 and the
        // replay holds 5 alone. An empty queue gives 0.
        qint64 highest = 0;
        for (const QJsonObject& s : mine) highest = std::max(highest, qint64(s.value("id").toDouble()));
        QJsonObject active;
        QJsonArray replay;
        for (const Session& s : sessions_) {
            if (!isLiveStatus(s.status) || (s.caller != userId && s.callee != userId)) continue;
            active = sessionBlock(s, userId);
            active.insert("id", s.id);
            active.insert("status", s.status);
            active.insert("direction", s.callee == userId ? "incoming" : "outgoing");
            for (const QJsonObject& signal : mine) {
                if (qint64(signal.value("session_id").toDouble()) == s.id) replay.append(signal);
            }
        }
        return {{"ok", true}, {"last_signal_id", highest}, {"active_session", active}, {"signals", replay}};
    }
    if (action == QLatin1String("poll")) {
        // A missing last_signal_id reads as 0 and returns the whole queue. Nothing is removed, so
        // the same request gives the same signals again.
        const qint64 after = callsFieldInt(fields, "last_signal_id");
        QJsonArray out;
        for (const QJsonObject& s : mine) {
            if (qint64(s.value("id").toDouble()) > after) out.append(s);
        }
        return {{"ok", true}, {"signals", out}};
    }
    if (action == QLatin1String("ice_servers")) return {{"ok", true}, {"ice_servers", iceServers_}};

    if (action == QLatin1String("call_offer")) {
        const qint64 conversation = callsFieldInt(fields, "conversation_id");
        qint64 callee = callsFieldInt(fields, "to_user_id");
        // Without a usable to_user_id the conversation decides: with members 1 and 2, a call by 1
        // goes to 2. In a larger group the last member other than the caller is taken.
        if (callee <= 0) {
            for (qint64 member : conversations_.value(conversation)) {
                if (member != userId) callee = member;
            }
        }
        if (callee <= 0 || !users_.contains(callee) || callee == userId) return fail(200, QStringLiteral("callee_unknown"));
        // The caller is checked first, so when both are busy the answer is caller_busy.
        if (inCall(userId)) return fail(200, QStringLiteral("caller_busy"));
        if (inCall(callee)) return fail(200, QStringLiteral("callee_busy"));
        Session s;
        s.id = nextSession_++;
        s.caller = userId;
        s.callee = callee;
        s.conversationId = conversation;
        s.mode = callsFieldText(fields, "call_mode") == QLatin1String("video") ? QStringLiteral("video") : QStringLiteral("audio");
        s.status = QStringLiteral("ringing");
        // Stored before the signals go out, so a listener reacting to the invite can already look
        // the session up. The invite takes the lower id and is polled ahead of the offer.
        sessions_.append(s);
        queue(callee, QStringLiteral("invite"), s);
        queue(callee, QStringLiteral("offer"), s, {{"sdp", callsFieldText(fields, "sdp")}});
        return {{"ok", true}, {"session_id", s.id}};
    }

    // The remaining actions need a session, so an unknown action without a valid session_id gets
    // 404 here, not 400.
    Session* s = find(callsFieldInt(fields, "session_id"));
    if (!s) return fail(404, QStringLiteral("session_not_found"));
    if (s->caller != userId && s->callee != userId) return fail(403, QStringLiteral("not_in_session"));
    const qint64 other = otherParty(*s, userId);
    if (action == QLatin1String("call_received")) {
        queue(other, QStringLiteral("received"), *s);
    } else if (action == QLatin1String("respond_call")) {
        // Any decision other than "accept" declines. The status changes before the signal is
        // queued, so listeners see the new state.
        if (callsFieldText(fields, "decision") == QLatin1String("accept")) {
            s->status = QStringLiteral("accepted");
            queue(other, QStringLiteral("accepted"), *s);
        } else {
            s->status = QStringLiteral("declined");
            queue(other, QStringLiteral("declined"), *s);
        }
    } else if (action == QLatin1String("call_answer")) {
        queue(other, QStringLiteral("answer"), *s, {{"sdp", callsFieldText(fields, "sdp")}});
    } else if (action == QLatin1String("call_ice")) {
        // The candidate comes as JSON text and goes out as an object. Text that is no JSON object
        // becomes an empty one, and the signal is still queued.
        const QJsonDocument candidate = QJsonDocument::fromJson(callsFieldText(fields, "candidate").toUtf8());
        queue(other, QStringLiteral("ice-candidate"), *s, {{"candidate", candidate.object()}});
    } else if (action == QLatin1String("call_end")) {
        // A repeated end answers ok, but queues no second signal and keeps the first reason.
        if (isLiveStatus(s->status)) {
            s->status = QStringLiteral("ended");
            s->endReason = callsFieldText(fields, "reason");
            queue(other, QStringLiteral("ended"), *s);
        }
    } else if (action == QLatin1String("call_reject")) {
        if (isLiveStatus(s->status)) {
            s->status = QStringLiteral("declined");
            queue(other, QStringLiteral("declined"), *s);
        }
    } else {
        return fail(400, QStringLiteral("unknown_action"));
    }
    return {{"ok", true}};
}

Reply FakeCallsServer::handle(const RecordedRequest& r) {
    const QString action = r.value(QStringLiteral("action"));
    // Scripted replies come before the token check and act(), so they need no known user and
    // change no session. once_[action] creates an empty list for a new action, hence the test for
    // emptiness.
    if (QList<Reply>& next = once_[action]; !next.isEmpty()) return next.takeFirst();
    if (always_.contains(action)) return always_.value(action);
    const QByteArray token = r.bearerToken();
    qint64 userId = token.isEmpty() ? 0 : tokens_.value(token, 0);
    // The resolver is asked when tokens_ has no user for the token. The id it gives must also
    // belong to an added user, or act() answers 401.
    if (userId <= 0 && !token.isEmpty() && tokenResolver) userId = tokenResolver(token);
    if (userId <= 0) return Reply::error(401, QStringLiteral("unauthorized"));
    QJsonObject fields;
    for (const auto& [name, value] : r.form) fields.insert(name, value);
    int status = 200;
    const QJsonObject reply = act(userId, action, fields, &status);
    return Reply::json(reply, status);
}

}  // namespace quilta::test
