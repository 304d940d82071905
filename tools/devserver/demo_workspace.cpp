/*
 * Parses a JSON document into users, conversations and messages, then serves lookups, edits and
 * JSON output from those in-memory lists. load() builds a whole workspace or reports an error, and
 * forAccount() derives a second workspace that shares the people but none of the history. Edits
 * find their conversation by id or by the message it holds and change it in place; the JSON
 * builders read that state afresh on every call. Message ids come from one rising counter, which
 * paging depends on. Lookups return pointers into the conversation list, so use them before the
 * list grows or shrinks.
 */
#include "demo_workspace.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QTimeZone>

#include <algorithm>

namespace quilta::devserver {

namespace {

// A fixed offset of 32400 seconds with no daylight saving, so dates and times come out the same
// whatever zone the host machine is set to.
const QTimeZone kServerZone(9 * 3600);

// The day is counted in the server zone, not the host's: at 20:00 UTC on 10 May it is already 11
// May there, so 0 gives the 11th and -1 the 10th.
QString dayFromNow(int days) {
    return QDateTime::currentDateTime().toTimeZone(kServerZone).date().addDays(days).toString(Qt::ISODate);
}

// Tasks and events: "days_from_now" becomes the date field named `dateKey`.
QJsonArray datedItems(const QJsonArray& items, const QString& dateKey) {
    QJsonArray out;
    for (const QJsonValue& v : items) {
        QJsonObject o = v.toObject();
        // take() reads the offset and removes it in one step, so the relative key never reaches a
        // client. Items without it keep the date they were written with. The date is worked out
        // once, at load, and does not move on while the server runs.
        if (o.contains(QStringLiteral("days_from_now"))) {
            o.insert(dateKey, dayFromNow(o.take(QStringLiteral("days_from_now")).toInt()));
        }
        out.append(o);
    }
    return out;
}

// Line breaks and runs of spaces become single spaces before the length is measured. The result
// has at most 120 characters: a text of 121 keeps 119 and gains the ellipsis, while one of exactly
// 120 is left whole.
QString preview(const QString& body) {
    QString p = body.simplified();
    if (p.size() > 120) p = p.left(119) + QChar(0x2026);
    return p;
}

// The label of a file by its kind, as the app's own previews say it, then its name.
QString attachmentPreview(const QJsonObject& extra, const QString& name) {
    const QString mime = extra.value(QStringLiteral("attachment_mime")).toString().toLower();
    const QString media = extra.value(QStringLiteral("media_type")).toString();
    QString label;
    // Either the media type or the MIME prefix is enough, so a file sent with just one of them
    // still gets its label. The first match wins; a PDF can also be told by its file name, and
    // whatever is left is a plain attachment.
    if (media == QLatin1String("image") || mime.startsWith(QLatin1String("image/"))) label = QStringLiteral("\U0001F5BC Photo");
    else if (media == QLatin1String("video") || mime.startsWith(QLatin1String("video/"))) label = QStringLiteral("\U0001F3AC Video");
    else if (media == QLatin1String("audio") || media == QLatin1String("voice") || mime.startsWith(QLatin1String("audio/")))
        label = QStringLiteral("\U0001F3A4 Audio");
    else if (mime == QLatin1String("application/pdf") || name.trimmed().toLower().endsWith(QLatin1String(".pdf")))
        label = QStringLiteral("\U0001F4C4 PDF");
    else label = QStringLiteral("\U0001F4CE Attachment");
    return label + QStringLiteral(" · ") + preview(name);
}

// What the conversation lists show of a message: its text, else what it carries.
QString previewOf(const DemoMessage& m) {
    // Must come first: deleteMessage() empties the body and the extra keys, so a deleted message
    // would otherwise fall through to an empty preview.
    if (m.deleted) return DemoWorkspace::deletedPlaceholder();
    if (!m.body.trimmed().isEmpty()) return preview(m.body);
    const QString media = m.extra.value(QStringLiteral("media_type")).toString();
    // GIFs and stickers are named before the attachment name is looked at, so a GIF that also
    // carries a file name shows as "GIF" and not as a file.
    if (media == QLatin1String("gif")) return QStringLiteral("GIF");
    if (media == QLatin1String("sticker")) return QStringLiteral("Sticker");
    const QString name = m.extra.value(QStringLiteral("attachment_name")).toString();
    if (!name.isEmpty()) return attachmentPreview(m.extra, name);
    // Reached when the body is blank and nothing else is known, so the preview is an empty string.
    return preview(m.body);
}

// The newest message the signed-in user still sees, or none.
const DemoMessage* lastShown(const DemoConversation& c) {
    // Walks from the back because messages are kept oldest first. Messages deleted for everyone
    // still count and give the placeholder; just those hidden by the signed-in user are passed
    // over.
    for (auto it = c.messages.crbegin(); it != c.messages.crend(); ++it)
        if (!it->hiddenForMe) return &*it;
    return nullptr;
}

// The reverse of serverTime(), in whole seconds. Text that does not parse gives 0, which
// messageJson() takes as "no time known".
qint64 unixOf(const QString& serverTime) {
    QDateTime t = QDateTime::fromString(serverTime, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // setTimeZone() keeps the clock reading and changes its zone, which is what is needed here;
    // toTimeZone() would shift the hours. "1970-01-01 09:00:10" thus becomes 10.
    t.setTimeZone(kServerZone);
    return t.isValid() ? t.toSecsSinceEpoch() : 0;
}

}  // namespace

// Converts the instant, so the input may be in any zone: 00:00 UTC comes out as 09:00 the same
// day. The fixed-width form also sorts by time as plain text.
QString DemoWorkspace::serverTime(const QDateTime& at) {
    return at.toTimeZone(kServerZone).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Builds into a local workspace that is handed out only at the end, so a failure leaves nothing
// half loaded. `error` is written without a null check and must point to a string.
std::optional<DemoWorkspace> DemoWorkspace::load(const QByteArray& json, QString* error) {
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
    // False both for text that does not parse and for valid JSON whose root is something else,
    // such as an array.
    if (!doc.isObject()) {
        *error = QStringLiteral("demo workspace is not a JSON object: ") + parseError.errorString();
        return std::nullopt;
    }
    const QJsonObject root = doc.object();
    DemoWorkspace w;
    w.me_ = root.value(QStringLiteral("me")).toInteger();
    for (const QJsonValue& v : root.value(QStringLiteral("sign_in")).toArray()) {
        const QJsonObject o = v.toObject();
        w.signIn_.append({o.value(QStringLiteral("email")).toString(), o.value(QStringLiteral("password")).toString()});
    }
    for (const QJsonValue& v : root.value(QStringLiteral("users")).toArray()) {
        const QJsonObject o = v.toObject();
        const qint64 id = o.value(QStringLiteral("id")).toInteger();
        // A missing or non-numeric id reads as 0 and is refused here too. Ids must be unique
        // because users_ is keyed by them.
        if (id <= 0 || w.users_.contains(id)) {
            *error = QStringLiteral("demo workspace: bad or repeated user id");
            return std::nullopt;
        }
        // The hash has no order of its own, so this list keeps the document's order for the
        // contact and agent lists.
        w.userOrder_.append(id);
        w.users_.insert(id, o);
    }
    // Checked before the conversations are read, since each of them must have this user among its
    // members.
    if (!w.users_.contains(w.me_)) {
        *error = QStringLiteral("demo workspace: \"me\" names no user");
        return std::nullopt;
    }
    w.assistant_ = root.value(QStringLiteral("assistant_agent")).toInteger();

    // Taken once, so all "minutes_ago" values count back from the same instant and keep their
    // distances.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (const QJsonValue& v : root.value(QStringLiteral("conversations")).toArray()) {
        const QJsonObject o = v.toObject();
        DemoConversation c;
        c.id = o.value(QStringLiteral("id")).toInteger();
        c.type = o.value(QStringLiteral("type")).toString(QStringLiteral("direct"));
        c.name = o.value(QStringLiteral("name")).toString();
        c.unread = o.value(QStringLiteral("unread")).toInt();
        for (const QJsonValue& m : o.value(QStringLiteral("members")).toArray()) c.members.append(m.toInteger());
        if (c.id <= 0 || !c.members.contains(w.me_)) {
            *error = QStringLiteral("demo workspace: conversation %1 has a bad id or lacks \"me\"").arg(c.id);
            return std::nullopt;
        }
        for (const QJsonValue& m : o.value(QStringLiteral("messages")).toArray()) {
            const QJsonObject mo = m.toObject();
            DemoMessage msg;
            // Ids are given in document order, starting at 1001 for a freshly loaded workspace.
            // The document must therefore list messages oldest first, or page() would cut in the
            // wrong places.
            msg.id = ++w.nextMessageId_;
            msg.senderId = mo.value(QStringLiteral("from")).toInteger();
            msg.body = mo.value(QStringLiteral("body")).toString();
            // An "at" value is used as written and must already be in the server's form and zone.
            // With neither key the message is dated now.
            msg.createdAt = mo.contains(QStringLiteral("at"))
                                ? mo.value(QStringLiteral("at")).toString()
                                : serverTime(now.addSecs(-60 * mo.value(QStringLiteral("minutes_ago")).toInteger()));
            msg.extra = mo.value(QStringLiteral("extra")).toObject();
            msg.reactions = mo.value(QStringLiteral("reactions")).toArray();
            c.messages.append(msg);
        }
        for (const QJsonValue& p : o.value(QStringLiteral("pinned_message_index")).toArray()) {
            // Pins are given as positions because message ids do not exist in the document. This
            // has to follow the message loop; a position that is not a number becomes -1 and is
            // skipped, as is one past the end.
            const int i = p.toInt(-1);
            if (i >= 0 && i < c.messages.size()) c.pinned.append(c.messages[i].id);
        }
        w.conversations_.append(c);
    }
    // A big tenant on demand: QUILTA_DEMO_EXTRA_CONVERSATIONS=N adds N older direct conversations,
    // each with a colleague of its own, and N more colleagues in the directory.
    const int extra = qEnvironmentVariableIntValue("QUILTA_DEMO_EXTRA_CONVERSATIONS");
    // An unset or non-numeric variable reads as 0 and adds nothing. For i = 1 the users are 500001
    // and 600001; the first gets conversation 900001, the second appears in the directory without
    // one. The document's own ids should stay clear of these ranges.
    for (int i = 1; i <= extra; ++i) {
        for (const qint64 id : {qint64(500000 + i), qint64(600000 + i)}) {
            w.userOrder_.append(id);
            w.users_.insert(id, QJsonObject{{"id", id},
                                            {"name", QStringLiteral("Colleague %1").arg(id)},
                                            {"email", QStringLiteral("colleague%1@quilta.test").arg(id)},
                                            {"presence", "offline"}});
        }
        DemoConversation c;
        c.id = 900000 + i;
        c.name = QStringLiteral("Colleague %1").arg(500000 + i);
        c.members = {w.me_, 500000 + i};
        DemoMessage msg;
        msg.id = ++w.nextMessageId_;
        msg.senderId = 500000 + i;
        msg.body = QStringLiteral("Notes from meeting %1").arg(i);
        // One day back plus one minute for each step, so i = 3 is dated 24 hours and 3 minutes ago
        // and later ones are older still.
        msg.createdAt = serverTime(now.addSecs(-86400 - 60 * qint64(i)));
        c.messages.append(msg);
        w.conversations_.append(c);
    }
    w.tasks_ = datedItems(root.value(QStringLiteral("tasks")).toArray(), QStringLiteral("due_date"));
    w.events_ = datedItems(root.value(QStringLiteral("events")).toArray(), QStringLiteral("date"));
    w.updateFeed_ = root.value(QStringLiteral("update_feed")).toObject();
    return w;
}

// Walks objects and arrays to any depth and works on copies, so the stored message keeps its
// "signed:" text and gets a new address each time it is sent.
QJsonValue DemoWorkspace::resolveSigned(const QJsonValue& value) const {
    if (value.isString()) {
        const QString text = value.toString();
        // Without a signer the text goes out unchanged, prefix included.
        if (!signer_ || !text.startsWith(QLatin1String("signed:"))) return value;
        // 7 is the length of "signed:", so "signed:a.png" passes "a.png" to the signer.
        return signer_(text.mid(7));
    }
    if (value.isObject()) {
        QJsonObject o = value.toObject();
        for (auto it = o.begin(); it != o.end(); ++it) it.value() = resolveSigned(it.value());
        return o;
    }
    if (value.isArray()) {
        QJsonArray a = value.toArray();
        for (auto it = a.begin(); it != a.end(); ++it) *it = resolveSigned(*it);
        return a;
    }
    return value;
}

bool DemoWorkspace::checkSignIn(const QString& email, const QString& password) const {
    // An entry with an empty password never matches, so it cannot be signed in to with a blank
    // field. Spaces around the typed e-mail are dropped, but the password must match exactly.
    for (const auto& [e, p] : signIn_)
        if (!p.isEmpty() && e.compare(email.trimmed(), Qt::CaseInsensitive) == 0 && p == password) return true;
    return false;
}

QJsonObject DemoWorkspace::user(qint64 id) const {
    QJsonObject u = users_.value(id);
    // An unknown id stays an empty object, which callers can test for; adding a conversation id to
    // it would make it look known.
    if (u.isEmpty() || id == me_) return u;
    for (const DemoConversation& c : conversations_) {
        // The first two-person direct conversation with this user supplies the id, so a client can
        // open it from the contact entry. It is looked up on each call and not stored in users_.
        if (c.type == QLatin1String("direct") && !c.listedApart && c.members.size() == 2 && c.members.contains(id)) {
            u.insert(QStringLiteral("conversation_id"), c.id);
            break;
        }
    }
    return u;
}

// Either key marks an agent. An unknown user has neither and counts as a person.
bool DemoWorkspace::isAgent(qint64 userId) const {
    const QJsonObject u = users_.value(userId);
    return u.value(QStringLiteral("is_ai_agent")).toBool() || u.value(QStringLiteral("is_agent")).toBool();
}

void DemoWorkspace::setManualPresence(const QString& value) {
    // value() returns a copy, so the changed entry has to be put back.
    QJsonObject u = users_.value(me_);
    u.insert(QStringLiteral("manual_presence"), value);
    users_.insert(me_, u);
}

bool DemoWorkspace::setPinned(qint64 messageId, bool pinned) {
    for (DemoConversation& c : conversations_) {
        const bool holds = std::any_of(c.messages.cbegin(), c.messages.cend(), [messageId](const DemoMessage& m) { return m.id == messageId; });
        if (!holds) continue;
        // Removing first keeps the list free of duplicates; pinning a message again moves it to
        // the end.
        c.pinned.removeAll(messageId);
        if (pinned) c.pinned.append(messageId);
        return true;
    }
    return false;
}

// The message is a copy and stays good, but the conversation pointer aims into conversations_ and
// must not be kept across add(), remove() or directWith().
std::optional<std::pair<const DemoConversation*, DemoMessage>> DemoWorkspace::findMessage(qint64 messageId) const {
    for (const DemoConversation& c : conversations_)
        for (const DemoMessage& m : c.messages)
            if (m.id == messageId) return std::make_pair(&c, m);
    return std::nullopt;
}

const DemoConversation* DemoWorkspace::conversation(qint64 id) const {
    for (const DemoConversation& c : conversations_)
        if (c.id == id) return &c;
    return nullptr;
}

// Gives direct access to the stored conversation, with none of the checks the other methods make.
// The pointer lasts only until the list changes.
DemoConversation* DemoWorkspace::editable(qint64 id) {
    for (DemoConversation& c : conversations_)
        if (c.id == id) return &c;
    return nullptr;
}

bool DemoWorkspace::remove(qint64 id) {
    for (int i = 0; i < conversations_.size(); ++i) {
        if (conversations_[i].id != id) continue;
        conversations_.removeAt(i);
        return true;
    }
    return false;
}

bool DemoWorkspace::isMember(qint64 conversationId, qint64 userId) const {
    const DemoConversation* c = conversation(conversationId);
    return c && c->members.contains(userId);
}

// The conversation's own id is kept as given, so the caller must pick a free one. Messages that
// already have an id keep it without moving the counter.
qint64 DemoWorkspace::add(DemoConversation conversation) {
    for (DemoMessage& m : conversation.messages)
        if (m.id <= 0) m.id = ++nextMessageId_;
    conversations_.append(conversation);
    return conversation.id;
}

bool DemoWorkspace::join(qint64 conversationId, qint64 userId) {
    for (DemoConversation& c : conversations_) {
        if (c.id != conversationId) continue;
        // Someone who is already a member is not added twice, and the call still succeeds.
        if (!c.members.contains(userId)) c.members.append(userId);
        return true;
    }
    return false;
}

void DemoWorkspace::addOutsider(const QJsonObject& user) {
    const qint64 id = user.value(QStringLiteral("id")).toInteger();
    // Goes into users_ but not userOrder_, and the contact and agent lists and forAccount() walk
    // only the latter. Names and avatars in messages still resolve.
    if (id > 0 && !users_.contains(id)) users_.insert(id, user);
}

qint64 DemoWorkspace::directWith(qint64 userId) {
    if (!users_.contains(userId) || userId == me_) return 0;
    for (const DemoConversation& c : conversations_)
        if (c.type == QLatin1String("direct") && c.members.size() == 2 && c.members.contains(me_) && c.members.contains(userId))
            return c.id;
    qint64 id = 5000;
    // One above the highest id in use, but at least 5000: a highest id of 4200 gives 5000, and
    // 7000 gives 7001.
    for (const DemoConversation& c : conversations_) id = qMax(id, c.id + 1);
    DemoConversation c;
    c.id = id;
    c.type = QStringLiteral("direct");
    c.members = {me_, userId};
    return add(c);
}

QJsonObject DemoWorkspace::conversationJson(const DemoConversation& c) const {
    QJsonObject o{{QStringLiteral("id"), c.id},
                  {QStringLiteral("type"), c.type},
                  {QStringLiteral("name"), c.name},
                  {QStringLiteral("unread_count"), c.unread},
                  {QStringLiteral("muted"), false},
                  {QStringLiteral("is_participant"), c.members.contains(me_)}};
    if (c.type == QLatin1String("direct")) {
        for (qint64 m : c.members) {
            if (m == me_) continue;
            // user() rather than the raw entry, so the other person carries the conversation id.
            // The name replaces the stored one, which may be empty for a direct conversation.
            const QJsonObject other = user(m);
            o.insert(QStringLiteral("other_user"), other);
            o.insert(QStringLiteral("name"), other.value(QStringLiteral("name")));
            break;
        }
    } else if (c.type == QLatin1String("group")) {
        o.insert(QStringLiteral("group"), QJsonObject{{QStringLiteral("id"), c.id}, {QStringLiteral("name"), c.name}});
        o.insert(QStringLiteral("member_count"), c.members.size());
    }
    // With no message left to show, both keys are left out rather than sent empty.
    if (const DemoMessage* last = lastShown(c)) {
        o.insert(QStringLiteral("last_message_at"), last->createdAt);
        o.insert(QStringLiteral("last_message_preview"), previewOf(*last));
    }
    // Runs after the standard keys, so an extra key of the same name replaces them; messageJson()
    // does the opposite.
    for (auto it = c.extra.constBegin(); it != c.extra.constEnd(); ++it) o.insert(it.key(), it.value());
    if (c.extra.contains(QStringLiteral("context"))) {
        o.insert(QStringLiteral("has_messages"), !c.messages.isEmpty());
        QJsonObject ctx = c.extra.value(QStringLiteral("context")).toObject();
        // A block that names its participants is sent untouched, count included. Otherwise both
        // are filled in from the members on each call, so people who join later show up.
        if (!ctx.contains(QStringLiteral("participants"))) {
            QJsonArray people;
            for (qint64 m : c.members) people.append(users_.value(m));
            ctx.insert(QStringLiteral("participants"), people);
            ctx.insert(QStringLiteral("participant_count"), c.members.size());
        }
        o.insert(QStringLiteral("context"), ctx);
    }
    return o;
}

QJsonObject DemoWorkspace::messageJson(const DemoConversation& c, const DemoMessage& m) const {
    const QJsonObject sender = users_.value(m.senderId);
    QJsonObject o{{QStringLiteral("id"), m.id},
                  {QStringLiteral("conversation_id"), c.id},
                  {QStringLiteral("sender_id"), m.senderId},
                  {QStringLiteral("sender_name"), sender.value(QStringLiteral("name")).toString()},
                  {QStringLiteral("sender_avatar_url"), sender.value(QStringLiteral("avatar_url")).toString()},
                  {QStringLiteral("body"), m.body},
                  {QStringLiteral("created_at"), m.createdAt},
                  {QStringLiteral("is_mine"), m.senderId == me_},
                  {QStringLiteral("reads"), QJsonArray()},
                  {QStringLiteral("read_count"), 0},
                  {QStringLiteral("reactions"), QJsonArray()},
                  {QStringLiteral("is_pinned"), c.pinned.contains(m.id)}};
    // Returns before the extra keys and the reply are added, so a deleted message carries none of
    // them.
    if (m.deleted) {
        // Only who sent it and when stay.
        o.insert(QStringLiteral("deleted"), true);
        if (!m.clientMsgId.isEmpty()) o.insert(QStringLiteral("client_msg_id"), m.clientMsgId);
        return o;
    }
    // Keys already set win, so extra data cannot replace the id, the sender or the body.
    for (auto it = m.extra.constBegin(); it != m.extra.constEnd(); ++it)
        if (!o.contains(it.key())) o.insert(it.key(), resolveSigned(it.value()));
    if (!m.clientMsgId.isEmpty()) o.insert(QStringLiteral("client_msg_id"), m.clientMsgId);
    if (m.replyToMessageId > 0) {
        o.insert(QStringLiteral("reply_to_message_id"), m.replyToMessageId);
        // The quote is looked up within the same conversation and shows the text as it is now. If
        // it is not found, just the id is sent.
        for (const DemoMessage& r : c.messages) {
            if (r.id != m.replyToMessageId) continue;
            o.insert(QStringLiteral("reply_to"),
                     QJsonObject{{QStringLiteral("id"), r.id},
                                 {QStringLiteral("body"), r.body},
                                 {QStringLiteral("sender_name"), users_.value(r.senderId).value(QStringLiteral("name"))}});
        }
    }
    if (m.senderId == me_) {
        const qint64 at = unixOf(m.createdAt);
        // The signed-in user's own messages get a limit one hour after sending, as Unix seconds:
        // sent at 10:00:00, it reads 11:00:00. It is left out when the time could not be parsed.
        if (at > 0) o.insert(QStringLiteral("delete_all_until"), at + 3600);
    }
    return o;
}

QJsonArray DemoWorkspace::conversationsJson() const {
    QJsonArray out;
    for (const DemoConversation& c : conversations_)
        if (c.members.contains(me_) && !c.extra.contains(QStringLiteral("context")) && !c.listedApart)
            out.append(conversationJson(c));
    return out;
}

QJsonArray DemoWorkspace::contactsJson() const {
    QJsonArray out;
    for (qint64 id : userOrder_)
        if (id != me_ && !isAgent(id)) out.append(user(id));
    return out;
}

QJsonArray DemoWorkspace::agentsJson() const {
    QJsonArray out;
    for (qint64 id : userOrder_)
        if (id != me_ && isAgent(id)) out.append(user(id));
    return out;
}

QJsonArray DemoWorkspace::groupsJson() const {
    QJsonArray out;
    for (const DemoConversation& c : conversations_) {
        if (c.type != QLatin1String("group") || c.extra.contains(QStringLiteral("context")) || !c.members.contains(me_) ||
            c.listedApart)
            continue;
        QJsonObject g{{QStringLiteral("conversation_id"), c.id},
                      {QStringLiteral("name"), c.name},
                      {QStringLiteral("muted"), false},
                      {QStringLiteral("unread_count"), c.unread},
                      {QStringLiteral("member_count"), c.members.size()}};
        if (const DemoMessage* last = lastShown(c)) {
            g.insert(QStringLiteral("last_message_at"), last->createdAt);
            g.insert(QStringLiteral("last_message_preview"), previewOf(*last));
        }
        out.append(g);
    }
    return out;
}

QJsonObject DemoWorkspace::assistantAgentJson() const {
    // The document's agent id is not checked at load, so an absent or unknown one is caught here.
    if (assistant_ <= 0 || !users_.contains(assistant_)) return {};
    return {{QStringLiteral("user_id"), assistant_},
            {QStringLiteral("name"), users_.value(assistant_).value(QStringLiteral("name"))}};
}

QList<DemoMessage> DemoWorkspace::page(const DemoConversation& c, qint64 beforeId, int limit, bool* hasMore) const {
    QList<DemoMessage> shown;
    shown.reserve(c.messages.size());
    // Hidden messages are dropped before counting, so a page is not short because of them and
    // `hasMore` speaks just of messages the user can see.
    for (const DemoMessage& m : c.messages)
        if (!m.hiddenForMe) shown.append(m);
    qsizetype end = shown.size();
    if (beforeId > 0) {
        // Stops at the first id that is not below `beforeId`, which relies on ids rising through
        // the list; `beforeId` itself need not exist. With ids 1001 to 1050, 1041 and a limit of
        // 20, end is 40 and start 20, giving 1021 to 1040 with more remaining.
        end = 0;
        while (end < shown.size() && shown[end].id < beforeId) ++end;
    }
    // A limit of 0 or less still returns one message, and 500 is cut to 200.
    limit = qBound(1, limit, 200);
    const qsizetype start = qMax<qsizetype>(0, end - limit);
    *hasMore = start > 0;
    return shown.mid(start, end - start);
}

QString DemoWorkspace::deletedPlaceholder() {
    return QStringLiteral("🚫 Mensagem apagada · メッセージは削除されました · Message deleted");
}

bool DemoWorkspace::deleteMessage(qint64 messageId, bool forEveryone) {
    for (DemoConversation& c : conversations_) {
        for (DemoMessage& m : c.messages) {
            if (m.id != messageId) continue;
            if (!forEveryone) {
                // The content stays stored; only page() and the list previews pass over it.
                m.hiddenForMe = true;
            } else {
                m.deleted = true;
                m.body.clear();
                m.extra = QJsonObject();
                m.reactions = QJsonArray();
                m.replyToMessageId = 0;
            }
            // Both kinds of deletion drop the pin, so no pin points to a message that is gone from
            // view.
            c.pinned.removeAll(messageId);
            return true;
        }
    }
    return false;
}

DemoWorkspace DemoWorkspace::forAccount(const QJsonObject& user, qint64 firstConversationId, qint64 firstMessageId) const {
    DemoWorkspace w;
    w.me_ = user.value(QStringLiteral("id")).toInteger();
    w.userOrder_ = userOrder_;
    w.users_ = users_;
    // A user who is already known keeps the existing entry, and the given one is used just for its
    // id.
    if (!w.users_.contains(w.me_)) {
        QJsonObject me = user;
        if (!me.contains(QStringLiteral("presence"))) me.insert(QStringLiteral("presence"), QStringLiteral("online"));
        w.users_.insert(w.me_, me);
        w.userOrder_.append(w.me_);
    }
    w.assistant_ = assistant_;
    w.updateFeed_ = updateFeed_;
    // append() raises the counter before using it, so the first message gets firstMessageId + 1.
    w.nextMessageId_ = firstMessageId;
    w.signer_ = signer_;
    qint64 id = firstConversationId;
    DemoConversation notes;
    // The notes conversation takes the first id and colleagues follow without gaps: from 20000,
    // notes is 20000 and the first colleague 20001. The caller must leave room for one id per
    // colleague.
    notes.id = id++;
    notes.type = QStringLiteral("self");
    notes.members = {w.me_};
    w.conversations_.append(notes);
    for (const qint64 other : userOrder_) {
        if (other == w.me_ || isAgent(other)) continue;
        DemoConversation c;
        c.id = id++;
        c.type = QStringLiteral("direct");
        c.members = {w.me_, other};
        w.conversations_.append(c);
    }
    return w;
}

DemoMessage DemoWorkspace::append(qint64 conversationId, qint64 senderId, const QString& body,
                                  const QString& clientMsgId, qint64 replyTo, const QJsonObject& extra) {
    for (DemoConversation& c : conversations_) {
        if (c.id != conversationId) continue;
        DemoMessage m;
        // Taken only once the conversation is found, so a failed call uses up no id. Appending the
        // newest id at the end keeps the order page() needs.
        m.id = ++nextMessageId_;
        m.senderId = senderId;
        m.body = body;
        m.createdAt = serverTime(QDateTime::currentDateTimeUtc());
        m.clientMsgId = clientMsgId;
        m.replyToMessageId = replyTo;
        m.extra = extra;
        c.messages.append(m);
        // The signed-in user's own messages do not count as unread.
        if (senderId != me_) ++c.unread;
        return m;
    }
    return {};
}

void DemoWorkspace::markRead(qint64 conversationId) {
    for (DemoConversation& c : conversations_)
        if (c.id == conversationId) c.unread = 0;
}

qint64 DemoWorkspace::agentIn(qint64 conversationId, qint64 userId) const {
    const DemoConversation* c = conversation(conversationId);
    if (!c) return 0;
    // With several agents the first in member order is returned. Passing an agent's own id as
    // `userId` skips it, so it does not find itself.
    for (qint64 m : c->members)
        if (m != userId && isAgent(m)) return m;
    return 0;
}

}  // namespace quilta::devserver
