// Synchronisation extras of the demo server: the message-cache form of "open_conversation",
// reactions, the conversation record, and the demo agent's live activity before it answers.
#include "demo_text.h"
#include "demo_server.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QJsonDocument>

namespace quilta::devserver {

using quilta::test::Reply;

namespace {


// A message's revision: it changes whenever anything in the message does.
QString messageRevision(const QJsonObject& message) {
    // QJsonObject keeps its keys sorted, so equal content always gives equal text and therefore
    // the same revision.
    const QByteArray text = QJsonDocument(message).toJson(QJsonDocument::Compact);
    // Twelve hex digits are 48 bits of the hash: short to send back and forth, yet enough to tell
    // one message's versions apart.
    return QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Sha1).toHex().left(12));
}

}  // namespace

// Works on its own copy of the message. Reactions kept in reactions_ replace the message's
// "reactions" field; without any, the message comes back unchanged.
QJsonObject DemoServer::withReactions(QJsonObject message) const {
    const QJsonArray reactions = reactions_.value(message.value(S("id")).toInteger());
    if (!reactions.isEmpty()) message.insert(S("reactions"), reactions);
    return message;
}

// Returns nothing for an action it does not handle, which is different from an error reply, so the
// caller can tell the two apart.
std::optional<Reply> DemoServer::syncAction(const Request& r) {
    const QString action = r.action();
    if (action == QLatin1String("open_conversation") || action == QLatin1String("load_older_messages")) {
        const Reply base = action == QLatin1String("open_conversation") ? openConversation(r) : loadOlder(r);
        // An error reply goes to the client as it is; only a successful one has messages to
        // rework.
        if (base.status != 200) return base;
        QJsonObject body = QJsonDocument::fromJson(base.body).object();
        QJsonArray messages;
        // Reactions are merged in before any revision is computed, so a new reaction changes the
        // revision and the message is sent again.
        for (const QJsonValue& m : body.value(S("messages")).toArray()) messages.append(withReactions(m.toObject()));
        // Older pages always carry full messages, and so does opening a conversation for a client
        // that did not ask for protocol 1.
        if (action == QLatin1String("load_older_messages") || r.intValue(S("message_cache_protocol")) != 1) {
            body.insert(S("messages"), messages);
            return Reply::json(body);
        }
        // The cache form: the ids in order, only the messages whose revision the client lacks,
        // and the revisions to send back next time.
        const QJsonObject known =
            QJsonDocument::fromJson(r.formValue(S("known_message_revisions")).toUtf8()).object();
        QJsonArray ids;
        QJsonArray delta;
        QJsonObject revisions;
        for (const QJsonValue& v : messages) {
            const QJsonObject m = v.toObject();
            const QString id = QString::number(m.value(S("id")).toInteger());
            const QString rev = messageRevision(m);
            ids.append(m.value(S("id")));
            revisions.insert(id, rev);
            // An id the client did not send looks up as an empty string, which no revision equals,
            // so the message is included. If the client's list is missing or cannot be parsed, all
            // messages are sent. With messages 7 and 8, and a matching revision for 7 only, the
            // delta holds just 8 while the ids list both.
            if (known.value(id).toString() != rev) delta.append(m);
        }
        body.remove(S("messages"));
        body.insert(S("message_ids"), ids);
        body.insert(S("messages_delta"), delta);
        body.insert(S("message_revisions"), revisions);
        return Reply::json(body);
    }
    if (action == QLatin1String("conversation_meta")) {
        const DemoConversation* c = workspace_.conversation(r.intValue(S("conversation_id")));
        // A conversation the demo user does not belong to gets the same answer as one that does
        // not exist.
        if (!c || !c->members.contains(workspace_.meId())) return Reply::error(404, S("conversation_not_found"));
        return Reply::json(QJsonObject{{S("conversation"), workspace_.conversationJson(*c)}});
    }
    if (action == QLatin1String("react")) {
        const qint64 messageId = r.intValue(S("message_id"));
        const QString emoji = r.formValue(S("emoji")).trimmed();
        // size() counts UTF-16 units, not visible characters: a family emoji of four people with
        // three joiners already takes 11 of the 16.
        if (messageId <= 0 || emoji.isEmpty() || emoji.size() > 16)
            return Reply::error(422, S("invalid_reaction"), S("A message and an emoji are needed"));
        const qint64 me = workspace_.meId();
        // The list is rebuilt from the old one, with the reactions for other emoji copied over in
        // their order.
        QJsonArray next;
        bool seen = false;
        for (const QJsonValue& v : reactions_.value(messageId)) {
            QJsonObject reaction = v.toObject();
            if (reaction.value(S("emoji")).toString() != emoji) {
                next.append(reaction);
                continue;
            }
            seen = true;
            QJsonArray users;
            bool had = false;
            // Sending the same emoji twice takes it back. With users 2 and the demo user, the
            // result is user 2 alone, count 1 and "mine" false; with user 2 alone, the demo user
            // is added and the count is 2.
            for (const QJsonValue& u : reaction.value(S("user_ids")).toArray()) {
                if (u.toInteger() == me) had = true;
                else users.append(u);
            }
            if (!had) users.append(me);
            // The demo user was the last one with this emoji, so the whole reaction is dropped
            // instead of staying with a count of 0.
            if (users.isEmpty()) continue;
            reaction.insert(S("user_ids"), users);
            reaction.insert(S("count"), users.size());
            reaction.insert(S("mine"), !had);
            next.append(reaction);
        }
        if (!seen)
            next.append(QJsonObject{{S("emoji"), emoji}, {S("count"), 1}, {S("mine"), true}, {S("user_ids"), QJsonArray{me}}});
        // Removing the entry keeps empty lists out of the map, and so out of the kept state as
        // well.
        if (next.isEmpty()) reactions_.remove(messageId);
        else reactions_.insert(messageId, next);
        return Reply::json(QJsonObject{{S("ok"), true}, {S("reactions"), next}});
    }
    return std::nullopt;
}

// Before the demo agent answers it shows that it is thinking, then streams half of its answer;
// its message then ends the stream on the client.
void DemoServer::announceAgentWork(qint64 conversationId, qint64 agentId, const QString& answer) {
    const QString name = workspace_.user(agentId).value(S("name")).toString();
    announce(QJsonObject{{S("type"), S("typing")},
                         {S("conversation_id"), conversationId},
                         {S("user_id"), agentId},
                         {S("user_name"), name},
                         {S("phase"), S("thinking")},
                         {S("state"), S("start")}});
    // The name and the answer are captured by value because this runs after the function has
    // returned. With the server as context, nothing fires once it is destroyed. Half is rounded
    // down: a 9-character answer shows its first 4.
    QTimer::singleShot(agentDelayMs_ / 2, this, [this, conversationId, agentId, name, answer] {
        announce(QJsonObject{{S("type"), S("agent_stream")},
                             {S("stream_conversation_id"), conversationId},
                             {S("conversation_id"), conversationId},
                             {S("user_id"), agentId},
                             {S("user_name"), name},
                             {S("text"), answer.left(answer.size() / 2)}});
    });
}

}  // namespace quilta::devserver
