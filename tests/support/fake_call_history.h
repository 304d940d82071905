#pragma once
// The chat server's call history ("modules/chat_calls/history_v1.php"): GET "list", "detail" and
// "contact" with the action in the query, POST "seen" with a JSON body.
//
//   FakeCallHistory history;
//   history.add({{"peer_name", "Ana"}, {"conversation_id", 101}, {"disposition", "missed"}});
//   history.install(servers.chat());
//
// - "list": {limit (30), q (case-insensitive part of "peer_name"), before_id, conversation_id}
//   answers the records newest (highest id) first: "items", "next_cursor" (the last item's id),
//   "has_more", "can_start_call" (unless set to none) and "missed_unseen_count" (missed records
//   above the "seen" mark).
// - "detail" {id}: {"ok": true, "item"} or {"ok": false, "error": "not_found"}.
// - "contact" {conversation_id}: the contact set with setContact, else the newest record of the
//   conversation with "id" 0 (and "can_call" true unless the record says otherwise), else
//   {"ok": false}.
// - "seen" {through_id}: raises the seen mark.
// - Failures and delays are scripted per action; every request is recorded by the server.
#include "support/fake_http_server.h"

#include <QtCore/QHash>
#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QObject>

#include <functional>
#include <optional>

namespace quilta::test {

class FakeCallHistory : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kPath = "modules/chat_calls/history_v1.php";

    explicit FakeCallHistory(QObject* parent = nullptr);

    void install(FakeHttpServer& chat);

    // Adds a record; without an "id" (or with 0) it gets one above every other. Returns the id.
    qint64 add(QJsonObject record);
    void clear();
    // Records newest first.
    QList<QJsonObject> records() const;
    std::optional<QJsonObject> record(qint64 id) const;
    // The "contact" item of a conversation (replaces the derived one).
    void setContact(qint64 conversationId, const QJsonObject& item) { contacts_.insert(conversationId, item); }
    // The "contact" item of a conversation with no call yet (a person never called), when known;
    // without it such a conversation answers {"ok": false, "error": "not_found"}.
    std::function<std::optional<QJsonObject>(qint64 conversationId)> contactWithoutCalls;
    // The list replies' "can_start_call"; none leaves the key out.
    void setCanStartCall(std::optional<bool> can) { canStart_ = can; }
    qint64 seenThrough() const { return seenThrough_; }
    int missedUnseen() const;
    int seenWrites() const { return seenWrites_; }

    // The next `count` requests of this action get `reply`.
    void failNext(const QString& action, const Reply& reply, int count = 1);
    void failAlways(const QString& action, const Reply& reply);
    // Every answer of this action comes `ms` later.
    void setDelay(const QString& action, int ms) { delays_.insert(action, ms); }
    void clearFailures();

    // What a request answers, without HTTP.
    QJsonObject act(const QString& action, const QJsonObject& params);
    // The reply to a request of the history path (what install() routes there), for a server
    // that routes the path itself, e.g. to one history per account.
    Reply handle(const RecordedRequest& r);

signals:
    void seenWritten(qint64 throughId);

private:
    QList<QJsonObject> records_;  // any order; sorted on reading
    QHash<qint64, QJsonObject> contacts_;
    std::optional<bool> canStart_ = true;
    qint64 seenThrough_ = 0;
    int seenWrites_ = 0;
    qint64 nextId_ = 1;
    QHash<QString, QList<Reply>> once_;
    QHash<QString, Reply> always_;
    QHash<QString, int> delays_;
};

}  // namespace quilta::test
