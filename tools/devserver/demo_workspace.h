#pragma once
// The demo workspace of the local server: users, conversations with their messages, tasks,
// events and the update feed, read from a JSON document (demo/workspace.json) and changed in
// memory while the server runs. It builds the JSON objects the chat server sends.
#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QString>

#include <functional>
#include <optional>

namespace quilta::devserver {

struct DemoMessage {
    qint64 id = 0;
    qint64 senderId = 0;
    QString body;
    QString createdAt;  // "yyyy-MM-dd HH:mm:ss" in UTC+9, the servers' form
    QString clientMsgId;
    qint64 replyToMessageId = 0;
    QJsonObject extra;       // further keys sent with the message ("tool_activity", "mentions", …)
    QJsonArray reactions;    // the reactions it starts with
    bool deleted = false;      // deleted for everyone: the placeholder without text or attachment
    bool hiddenForMe = false;  // deleted by the signed-in user for themselves only
};

struct DemoConversation {
    qint64 id = 0;
    QString type;  // "direct", "group", "self"
    QString name;
    QList<qint64> members;
    int unread = 0;  // for the signed-in demo user
    QList<DemoMessage> messages;  // oldest first
    QList<qint64> pinned;
    // Further keys sent with the conversation ("source", "context", "external"). A conversation
    // with a "context" block is a supplier conversation: it stays out of the workspace lists,
    // reports "has_messages", and lists its members as participants unless the block names them.
    QJsonObject extra;
    // Listed by a block of its own (the Site list's visitor chats), not by the workspace's lists;
    // it opens, pages and takes messages like any other.
    bool listedApart = false;
};

class DemoWorkspace {
public:
    // Reads the document; on failure returns nothing and sets `error`.
    static std::optional<DemoWorkspace> load(const QByteArray& json, QString* error);

    qint64 meId() const { return me_; }
    // True when the e-mail (case ignored) and password match a sign-in entry.
    bool checkSignIn(const QString& email, const QString& password) const;

    // Turns a media file name into a signed address; message fields written "signed:<name>" in
    // the document are sent through it (the demo media host's signatures run out).
    void setUrlSigner(std::function<QString(const QString& name)> signer) { signer_ = std::move(signer); }
    QJsonValue resolveSigned(const QJsonValue& value) const;

    QJsonObject user(qint64 id) const;  // empty when unknown
    QJsonObject me() const { return user(me_); }
    bool isAgent(qint64 userId) const;
    void setManualPresence(const QString& value);

    const DemoConversation* conversation(qint64 id) const;
    // The conversation to change in place (group edits), or none.
    DemoConversation* editable(qint64 id);
    // Drops a conversation (a deleted group); false when unknown.
    bool remove(qint64 id);
    const QList<DemoConversation>& conversations() const { return conversations_; }
    // Adds a conversation made at run time (its messages get ids); returns its id.
    qint64 add(DemoConversation conversation);
    // Makes `userId` a member; false when the conversation is unknown.
    bool join(qint64 conversationId, qint64 userId);
    // The direct conversation of the user with `userId`, made when there is none (0 when the user
    // is unknown).
    qint64 directWith(qint64 userId);
    // Knows a person of another company (a personal contact) without listing them among the
    // colleagues.
    void addOutsider(const QJsonObject& user);
    bool isMember(qint64 conversationId, qint64 userId) const;
    QJsonObject conversationJson(const DemoConversation& c) const;
    QJsonObject messageJson(const DemoConversation& c, const DemoMessage& m) const;

    // Bootstrap blocks.
    QJsonArray conversationsJson() const;
    QJsonArray contactsJson() const;   // colleagues (not agents, not me)
    QJsonArray agentsJson() const;
    QJsonArray groupsJson() const;
    QJsonObject assistantAgentJson() const;  // empty when there is none
    QJsonArray tasks() const { return tasks_; }
    QJsonArray events() const { return events_; }
    QJsonObject updateFeed() const { return updateFeed_; }

    // The newest `limit` messages (oldest first), or those older than `beforeId` when it is above 0;
    // `hasMore` tells whether older ones remain.
    QList<DemoMessage> page(const DemoConversation& c, qint64 beforeId, int limit, bool* hasMore) const;

    // Appends a message from `senderId` with further keys `extra` (an attachment's fields, a
    // sticker's id …); returns it (id 0 when the conversation is unknown).
    DemoMessage append(qint64 conversationId, qint64 senderId, const QString& body,
                       const QString& clientMsgId = {}, qint64 replyTo = 0, const QJsonObject& extra = {});
    void markRead(qint64 conversationId);
    // Pins or unpins a message; false when no conversation holds it.
    bool setPinned(qint64 messageId, bool pinned);
    // The conversation holding a message and the message itself (none when unknown).
    std::optional<std::pair<const DemoConversation*, DemoMessage>> findMessage(qint64 messageId) const;
    // The id of a conversation with an AI agent among its members other than `userId`, or 0.
    qint64 agentIn(qint64 conversationId, qint64 userId) const;

    // Deletes a message: for everyone it becomes the deleted placeholder (no text, attachment,
    // media, location, reply, reactions or pin); for me it leaves the signed-in user's view.
    // False when no conversation holds it.
    bool deleteMessage(qint64 messageId, bool forEveryone);
    // The text a deleted message leaves in the conversation's preview.
    static QString deletedPlaceholder();
    // A workspace of its own for another account of the company: the same people, `user` as the
    // signed-in user, an empty direct conversation with each colleague and a notes conversation,
    // no history, tasks or events. Conversation ids start at `firstConversationId` and message
    // ids above `firstMessageId`, so they never meet the demo user's.
    DemoWorkspace forAccount(const QJsonObject& user, qint64 firstConversationId, qint64 firstMessageId) const;
    // Knows a colleague of the company without listing them in the bootstrap's contacts (the
    // office's many colleagues); an existing entry is left as it is.
    void addColleague(const QJsonObject& user) { addOutsider(user); }

    static QString serverTime(const QDateTime& at);  // UTC+9, "yyyy-MM-dd HH:mm:ss"

    // What changes while the server runs (the people, the conversations with their messages, the
    // next message id) as a document to keep, and the same taken back (demo_state.cpp); false,
    // nothing changed, when the document is not one.
    QJsonObject stateJson() const;
    bool restoreState(const QJsonObject& state);

private:
    qint64 me_ = 0;
    QList<QPair<QString, QString>> signIn_;
    QList<qint64> userOrder_;
    QHash<qint64, QJsonObject> users_;
    qint64 assistant_ = 0;
    QList<DemoConversation> conversations_;
    QJsonArray tasks_;
    QJsonArray events_;
    QJsonObject updateFeed_;
    qint64 nextMessageId_ = 1000;
    std::function<QString(const QString&)> signer_;
};

}  // namespace quilta::devserver
