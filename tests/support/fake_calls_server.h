#pragma once
// The chat server's calls interface (POST "modules/chat_calls/api", the action in the query and
// the form): call sessions between users and one signal queue per user, with signal ids rising
// server-wide.
//
//   FakeCallsServer calls;
//   calls.addUser("token-a", 1, "Ana");
//   calls.addUser("token-b", 2, "Bo");
//   calls.setConversation(101, {1, 2});
//   calls.install(servers.chat());
//
// - The bearer token names the user (401 without a known one).
// - "call_offer" makes a session and queues "invite" and "offer" for the callee ("to_user_id",
//   else the other member of "conversation_id"); while the callee is in a call it answers
//   {"ok": false, "error": "callee_busy"} (the caller's own call: "caller_busy").
// - To the other party: "call_received" queues "received", "respond_call" (accept) "accepted",
//   "call_answer" "answer", "call_ice" "ice-candidate", "call_end" "ended", "call_reject"
//   "declined".
// - "bootstrap" answers the user's highest signal id, the session that rings or runs for them
//   and that session's signals; "poll" the signals after "last_signal_id"; "ice_servers" the
//   list set with setIceServers.
// - Failures are scripted per action (failNext / failAlways); signalQueued (and onSignal) tell of
//   each queued signal, so a test can wake the other side as a realtime event would.
// - act() does what a request would, without HTTP (the demo server's own peers use it).
#include "support/fake_http_server.h"

#include <QtCore/QHash>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QObject>

#include <functional>
#include <optional>

namespace quilta::test {

class FakeCallsServer : public QObject {
    Q_OBJECT
public:
    struct Session {
        qint64 id = 0;
        qint64 caller = 0;
        qint64 callee = 0;
        qint64 conversationId = 0;
        QString mode;      // "audio" or "video"
        QString status;    // "ringing", "accepted", "ended", "declined"
        QString endReason; // "reason" of "call_end", when given
    };

    static constexpr const char* kPath = "modules/chat_calls/api";

    explicit FakeCallsServer(QObject* parent = nullptr);

    void install(FakeHttpServer& chat);
    // A user and the token that names them (an empty token: the user has none of their own).
    void addUser(const QByteArray& token, qint64 userId, const QString& name, const QString& avatarUrl = {});
    // Another token for a known user (sign-in hands out a new one per run).
    void addToken(const QByteArray& token, qint64 userId);
    void setConversation(qint64 conversationId, const QList<qint64>& members);
    void setIceServers(const QJsonArray& servers) { iceServers_ = servers; }

    // The next `count` requests with this action get `reply` instead of their answer.
    void failNext(const QString& action, const Reply& reply, int count = 1);
    // Every request with this action gets `reply` (until clearFailures).
    void failAlways(const QString& action, const Reply& reply);
    void clearFailures();

    // What a request of `userId` with this action and these fields answers (status 200 unless
    // `status` says otherwise).
    QJsonObject act(qint64 userId, const QString& action, const QJsonObject& fields, int* status = nullptr);

    // Queues a signal of any type and payload for a user, as the server would.
    void injectSignal(qint64 userId, const QString& type, qint64 sessionId, const QJsonValue& payload = QJsonObject());

    QList<QJsonObject> queueOf(qint64 userId) const { return queues_.value(userId); }
    std::optional<Session> session(qint64 id) const;
    QList<Session> sessions() const { return sessions_; }
    std::optional<Session> lastSession() const;
    // Whether the user is a party of a session that rings or runs.
    bool inCall(qint64 userId) const;
    qint64 lastSignalId() const { return nextSignal_ - 1; }
    QString nameOf(qint64 userId) const { return users_.value(userId).name; }

    // Names the user of a token not added with addUser (0: none), e.g. tokens handed out by a
    // sign-in during the run.
    std::function<qint64(const QByteArray& token)> tokenResolver;

    // Called for every queued signal (after signalQueued is emitted).
    std::function<void(qint64 userId, const QJsonObject& signal)> onSignal;

signals:
    void signalQueued(qint64 userId, const QJsonObject& signal);

private:
    struct User {
        QString name;
        QString avatarUrl;
    };

    Reply handle(const RecordedRequest& r);
    void queue(qint64 userId, const QString& type, const Session& s, const QJsonObject& data = {});
    void append(qint64 userId, QJsonObject signal);
    QJsonObject sessionBlock(const Session& s, qint64 viewer) const;
    Session* find(qint64 id);
    qint64 otherParty(const Session& s, qint64 userId) const { return s.caller == userId ? s.callee : s.caller; }

    QHash<QByteArray, qint64> tokens_;
    QHash<qint64, User> users_;
    QHash<qint64, QList<qint64>> conversations_;
    QHash<qint64, QList<QJsonObject>> queues_;
    QList<Session> sessions_;
    QJsonArray iceServers_;
    QHash<QString, QList<Reply>> once_;
    QHash<QString, Reply> always_;
    qint64 nextSignal_ = 1;
    qint64 nextSession_ = 501;
};

}  // namespace quilta::test
