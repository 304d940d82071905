/*
 * Plays the chat server's conversation side from memory: opening, paging back, pins, reactions and
 * typing. Tests fill the maps through the setters, and the route handlers registered in the
 * constructor build their answers from them. Each stored change to a message gets a new revision
 * number, which openBody() compares with what the client already has. A gate can hold open
 * requests as unfinished streams until releaseOpen() answers them.
 */
#include "support/fake_chat_sync.h"

#include <QtCore/QDateTime>
#include <QtCore/QJsonDocument>
#include <QtCore/QTimeZone>

namespace quilta::test {

namespace {

QString S(const char* text) { return QString::fromLatin1(text); }

}  // namespace

// The server is kept by reference and its handlers capture this, so both objects must live while
// requests can arrive.
FakeChatSync::FakeChatSync(FakeHttpServer& chat, qint64 meId, QObject* parent)
    : QObject(parent), chat_(chat), me_(meId) {
    chat_.on(Route::chatAction(S("open_conversation")), [this](const RecordedRequest& r) { return openConversation(r); });
    chat_.on(Route::chatAction(S("load_older_messages")), [this](const RecordedRequest& r) { return loadOlder(r); });
    chat_.on(Route::chatAction(S("message_marks")), [this](const RecordedRequest& r) { return marks(r); });
    chat_.on(Route::chatAction(S("react")), [this](const RecordedRequest& r) { return react(r); });
    chat_.on(Route::chatAction(S("conversation_meta")), [this](const RecordedRequest& r) { return meta(r); });
    chat_.on(Route::chatAction(S("typing")), Reply::json(QJsonObject{{S("ok"), true}}));
    connect(&chat_, &FakeHttpServer::streamOpened, this, [this](HttpStream* stream) {
        // The signal reports other streams of this server too, so the action is checked before one
        // is held.
        if (stream->request().action() == QLatin1String("open_conversation")) held_.append(stream);
    });
}

// Counts from a fixed UTC start, so the text is the same on every machine: 90 gives "2024-05-01
// 09:01:30".
QString FakeChatSync::timeText(qint64 secondsFromStart) {
    const QDateTime start(QDate(2024, 5, 1), QTime(9, 0, 0), QTimeZone::utc());
    return start.addSecs(secondsFromStart).toString(S("yyyy-MM-dd HH:mm:ss"));
}

void FakeChatSync::setConversation(const QJsonObject& conversation) {
    const qint64 id = conversation.value(S("id")).toInteger();
    conversations_.insert(id, conversation);
}

// Adds a message or replaces the one with the same id. Either way it gets a new revision, even
// when the content is the same. An id that is missing, zero or negative is ignored.
void FakeChatSync::putMessage(qint64 conversationId, const QJsonObject& message) {
    const qint64 id = message.value(S("id")).toInteger();
    if (id <= 0) return;
    QJsonObject m = message;
    if (!m.contains(S("conversation_id"))) m.insert(S("conversation_id"), conversationId);
    messages_[conversationId].insert(id, m);
    bump(conversationId, id);
}

// Uses the id as the time offset too, so times rise with ids: firstId 10 and count 3 give messages
// 10, 11 and 12, one second apart.
void FakeChatSync::addMessages(qint64 conversationId, qint64 firstId, int count, const QString& senderName) {
    for (int i = 0; i < count; ++i) {
        const qint64 id = firstId + i;
        putMessage(conversationId, QJsonObject{{S("id"), id},
                                               {S("sender_id"), 2},
                                               {S("sender_name"), senderName},
                                               {S("body"), QStringLiteral("message %1").arg(id)},
                                               {S("created_at"), timeText(id)}});
    }
}

// Clients learn of the removal by the id's absence from message_ids in the next open. If the
// message is put back, it gets a fresh revision, as the counter runs on.
void FakeChatSync::removeMessage(qint64 conversationId, qint64 messageId) {
    messages_[conversationId].remove(messageId);
    revisions_.remove(messageId);
}

QList<qint64> FakeChatSync::messageIds(qint64 conversationId) const { return messages_.value(conversationId).keys(); }

QJsonObject FakeChatSync::message(qint64 conversationId, qint64 messageId) const {
    return messages_.value(conversationId).value(messageId);
}

void FakeChatSync::setPins(qint64 conversationId, const QList<qint64>& ids) { pins_.insert(conversationId, ids); }

void FakeChatSync::setActivePhase(qint64 conversationId, const QJsonObject& phase) {
    // An empty phase removes the entry, so that active_phase is missing from the answer instead of
    // being an empty object.
    if (phase.isEmpty()) phases_.remove(conversationId);
    else phases_.insert(conversationId, phase);
}

// Affects only opens that arrive afterwards. Opening the gate does not answer the streams already
// held; releaseOpen() does that.
void FakeChatSync::setOpenGate(bool closed) { gateClosed_ = closed; }

int FakeChatSync::heldOpenCount() const {
    int n = 0;
    for (const auto& s : held_) n += (s && s->isOpen()) ? 1 : 0;
    return n;
}

int FakeChatSync::releaseOpen() {
    int n = 0;
    // The list is copied and cleared first, so an open that arrives while answers are being
    // written lands in the new list and does not disturb this loop.
    const auto held = held_;
    held_.clear();
    for (const auto& s : held) {
        if (!s || !s->isOpen()) continue;
        // Built now and not when the request came, so messages added while it was held are in the
        // answer. A mark_read request also takes effect only here.
        const QJsonObject body = openBody(s->request());
        s->write(QJsonDocument(body).toJson(QJsonDocument::Compact));
        s->end();
        ++n;
    }
    return n;
}

QList<RecordedRequest> FakeChatSync::requests(const QString& action) const { return chat_.requests(Route::chatAction(action)); }

// Revisions are keyed by message id alone, with one counter for all conversations, so message ids
// must be unique across them. conversationOf() relies on this as well.
void FakeChatSync::bump(qint64, qint64 messageId) { revisions_.insert(messageId, ++revisionCounter_); }

qint64 FakeChatSync::conversationOf(qint64 messageId) const {
    for (auto it = messages_.constBegin(); it != messages_.constEnd(); ++it)
        if (it->contains(messageId)) return it.key();
    return 0;
}

Reply FakeChatSync::openConversation(const RecordedRequest& r) {
    const qint64 id = r.intValue(S("conversation_id"));
    // Checked before the gate, so an unknown conversation gets its 404 even while the gate is
    // closed.
    if (!conversations_.contains(id)) return Reply::error(404, S("conversation_not_found"));
    if (gateClosed_) return Reply::stream("application/json");
    return Reply::json(openBody(r));
}

QJsonObject FakeChatSync::openBody(const RecordedRequest& r) {
    const qint64 id = r.intValue(S("conversation_id"));
    // Done before the conversation is copied into the reply, so this answer already shows 0
    // unread.
    if (r.intValue(S("mark_read")) == 1) conversations_[id].insert(S("unread_count"), 0);
    const int limit = int(qBound(qint64(1), r.intValue(S("limit"), 40), qint64(500)));
    const QMap<qint64, QJsonObject>& all = messages_[id];
    QList<qint64> ids = all.keys();
    const bool more = ids.size() > limit;
    // Keys are in ascending order, so this keeps the newest: of 100 messages with limit 40, the
    // last 40 remain and has_more_history is true.
    if (more) ids = ids.mid(ids.size() - limit);

    QJsonObject reply{{S("conversation"), conversations_.value(id)}, {S("has_more_history"), more}};
    if (phases_.contains(id)) reply.insert(S("active_phase"), phases_.value(id));

    // The client sends the revisions it holds and gets every id in the window, but bodies only for
    // those that differ. Text that does not parse gives an empty object, and so a full delta.
    if (r.intValue(S("message_cache_protocol")) == 1) {
        const QJsonObject known = QJsonDocument::fromJson(r.value(S("known_message_revisions")).toUtf8()).object();
        QJsonArray listed;
        QJsonArray delta;
        QJsonObject revisions;
        for (qint64 mid : ids) {
            const QString key = QString::number(mid);
            const qint64 rev = revisions_.value(mid);
            listed.append(mid);
            revisions.insert(key, rev);
            // The fallback -1 stands for an id the client did not name. If it knows 10 at revision
            // 4 and 11 at 5, and the stored ones are 4 and 7, only message 11 is sent.
            if (known.value(key).toInteger(-1) != rev) delta.append(all.value(mid));
        }
        reply.insert(S("message_ids"), listed);
        reply.insert(S("messages_delta"), delta);
        reply.insert(S("message_revisions"), revisions);
        return reply;
    }
    QJsonArray messages;
    for (qint64 mid : ids) messages.append(all.value(mid));
    reply.insert(S("messages"), messages);
    return reply;
}

Reply FakeChatSync::loadOlder(const RecordedRequest& r) {
    const qint64 id = r.intValue(S("conversation_id"));
    if (!conversations_.contains(id)) return Reply::error(404, S("conversation_not_found"));
    const qint64 before = r.intValue(S("before_message_id"));
    if (before <= 0) return Reply::error(422, S("before_message_id_required"));
    const int limit = int(qBound(qint64(1), r.intValue(S("limit"), 30), qint64(500)));
    QList<qint64> ids;
    for (qint64 mid : messages_.value(id).keys())
        if (mid < before) ids.append(mid);
    const bool more = ids.size() > limit;
    if (more) ids = ids.mid(ids.size() - limit);
    QJsonArray messages;
    for (qint64 mid : ids) messages.append(messages_.value(id).value(mid));
    return Reply::json(QJsonObject{{S("messages"), messages}, {S("has_more_history"), more}});
}

// Unlike the other lookups by conversation, an unknown id gets an empty list and no error.
Reply FakeChatSync::marks(const RecordedRequest& r) {
    const qint64 id = r.intValue(S("conversation_id"));
    QJsonArray marks;
    for (qint64 mid : pins_.value(id))
        marks.append(QJsonObject{{S("kind"), S("pin")}, {S("message_id"), mid}});
    return Reply::json(QJsonObject{{S("marks"), marks}});
}

// Toggles my own reaction: the same emoji sent twice puts it on and takes it off again. Other
// emojis on the message are carried over unchanged.
Reply FakeChatSync::react(const RecordedRequest& r) {
    const qint64 mid = r.intValue(S("message_id"));
    const QString emoji = r.value(S("emoji"));
    const qint64 conv = conversationOf(mid);
    if (conv == 0 || emoji.isEmpty()) return Reply::error(404, S("message_not_found"));
    QJsonObject m = messages_[conv].value(mid);
    QJsonArray next;
    bool seen = false;
    for (const QJsonValue& v : m.value(S("reactions")).toArray()) {
        QJsonObject reaction = v.toObject();
        if (reaction.value(S("emoji")).toString() != emoji) {
            next.append(reaction);
            continue;
        }
        // Set before the entry may be dropped below. Otherwise taking off the last reaction would
        // look like a new emoji and add it again.
        seen = true;
        QJsonArray users = reaction.value(S("user_ids")).toArray();
        QJsonArray kept;
        bool had = false;
        for (const QJsonValue& u : users) {
            if (u.toInteger() == me_) had = true;
            else kept.append(u);
        }
        // From users [2, me] the result is [2] with count 1 and mine false; sent again, it is [2,
        // me] with count 2 and mine true.
        if (!had) kept.append(me_);
        if (kept.isEmpty()) continue;
        reaction.insert(S("user_ids"), kept);
        reaction.insert(S("count"), kept.size());
        reaction.insert(S("mine"), !had);
        next.append(reaction);
    }
    if (!seen)
        next.append(QJsonObject{{S("emoji"), emoji}, {S("count"), 1}, {S("mine"), true}, {S("user_ids"), QJsonArray{me_}}});
    m.insert(S("reactions"), next);
    // Storing through putMessage() raises the revision, so the next open with known revisions
    // sends the changed message again.
    putMessage(conv, m);
    return Reply::json(QJsonObject{{S("ok"), true}, {S("reactions"), next}});
}

Reply FakeChatSync::meta(const RecordedRequest& r) {
    const qint64 id = r.intValue(S("conversation_id"));
    if (!conversations_.contains(id)) return Reply::error(404, S("conversation_not_found"));
    return Reply::json(QJsonObject{{S("conversation"), conversations_.value(id)}});
}

}  // namespace quilta::test
