#pragma once
// A scripted chat workspace on a FakeHttpServer for the conversation synchronisation actions:
// "open_conversation" (plain, and the message cache form with "message_ids",
// "messages_delta" and "message_revisions"), "load_older_messages", "message_marks", "typing",
// "react" and "conversation_meta". Conversations, messages, pins and live phases are set by the
// test; every change bumps the message's revision so that the cache form sends it again.
//
// A gate holds "open_conversation" answers: while closed, each request is answered only when
// the test calls releaseOpen(), with the state of that moment.
#include "support/fake_http_server.h"

#include <QtCore/QHash>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QPointer>
#include <QtCore/QSet>

namespace quilta::test {

class FakeChatSync : public QObject {
    Q_OBJECT
public:
    // Installs the routes on `chat`; `meId` is the signed-in user ("mine" of reactions, "react").
    FakeChatSync(FakeHttpServer& chat, qint64 meId, QObject* parent = nullptr);

    // A conversation record (must carry "id"); kept as given, "unread_count" managed here.
    void setConversation(const QJsonObject& conversation);
    QJsonObject conversation(qint64 id) const { return conversations_.value(id); }
    // A message object with "id" (above 0), stored by id; a later call replaces it.
    void putMessage(qint64 conversationId, const QJsonObject& message);
    // `count` messages with ids first, first+1 … one second apart from `firstTime`.
    void addMessages(qint64 conversationId, qint64 firstId, int count, const QString& senderName = QStringLiteral("Ana"));
    void removeMessage(qint64 conversationId, qint64 messageId);
    QList<qint64> messageIds(qint64 conversationId) const;
    QJsonObject message(qint64 conversationId, qint64 messageId) const;
    void setPins(qint64 conversationId, const QList<qint64>& ids);
    QList<qint64> pins(qint64 conversationId) const { return pins_.value(conversationId); }
    // The "active_phase" object sent with the next answers; empty: none.
    void setActivePhase(qint64 conversationId, const QJsonObject& phase);

    // Server time text of second `n` of a fixed day, zero-padded ("2024-05-01 09:00:00" + n s).
    static QString timeText(qint64 secondsFromStart);

    // Gate for "open_conversation".
    void setOpenGate(bool closed);
    int heldOpenCount() const;
    // Answers every held request (in arrival order); the number answered.
    int releaseOpen();

    // What the client sent.
    QList<RecordedRequest> requests(const QString& action) const;
    int count(const QString& action) const { return int(requests(action).size()); }

private:
    Reply openConversation(const RecordedRequest& r);
    QJsonObject openBody(const RecordedRequest& r);
    Reply loadOlder(const RecordedRequest& r);
    Reply marks(const RecordedRequest& r);
    Reply react(const RecordedRequest& r);
    Reply meta(const RecordedRequest& r);
    qint64 conversationOf(qint64 messageId) const;
    void bump(qint64 conversationId, qint64 messageId);

    FakeHttpServer& chat_;
    qint64 me_ = 0;
    QHash<qint64, QJsonObject> conversations_;
    QHash<qint64, QMap<qint64, QJsonObject>> messages_;  // by conversation, then id
    QHash<qint64, qint64> revisions_;                    // by message id
    QHash<qint64, QList<qint64>> pins_;
    QHash<qint64, QJsonObject> phases_;
    bool gateClosed_ = false;
    QList<QPointer<HttpStream>> held_;
    qint64 revisionCounter_ = 0;
};

}  // namespace quilta::test
