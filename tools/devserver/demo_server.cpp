/*
 * Sets up the fake servers and answers the chat client's requests from one workspace held in
 * memory. The constructor installs the routes; after that, chat requests arrive in chatAction,
 * which checks the bearer token and offers the request to one handler after another until one
 * replies. Handlers read and change workspace_, and changes worth telling go through announce,
 * which pushes a realtime event and marks the state as changed. Answers from agents come later
 * from timers on the same event loop. Clients get their realtime token from bootstrap or
 * "realtime_token", and the realtime server accepts only tokens issued that way.
 */
#include "demo_server.h"

#include <QtCore/QDateTime>

#include "demo_calls.h"
#include "demo_history.h"
#include "demo_lists.h"
#include "demo_menu.h"
#include "demo_state.h"
#include "support/fake_business_announcements.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QJsonDocument>
#include <QtCore/QRandomGenerator>

namespace quilta::devserver {

using quilta::test::Reply;
using quilta::test::Route;

namespace {

// `bytes` must be a multiple of four, because the buffer starts uninitialised and is filled in
// whole 32-bit words. 16 bytes are four words and give 32 hex digits.
QString randomHex(int bytes) {
    QByteArray raw(bytes, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(raw.data()), bytes / 4);
    return QString::fromLatin1(raw.toHex());
}

// Only arrays and objects have a text here; any other value gives empty bytes, so all such values
// would share one revision.
QByteArray compact(const QJsonValue& v) {
    if (v.isArray()) return QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact);
    if (v.isObject()) return QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact);
    return {};
}

// A fingerprint of the content: the first 16 hex digits of the SHA-1 over the compact JSON. Equal
// content gives an equal revision, also after a restart, with no counter to keep.
QString revisionOf(const QJsonValue& v) {
    return QString::fromLatin1(QCryptographicHash::hash(compact(v), QCryptographicHash::Sha1).toHex().left(16));
}

Reply unauthorized() { return Reply::error(401, QStringLiteral("unauthorized"), QStringLiteral("Sign in first")); }

}  // namespace

// The order of the steps matters: the workspace and the servers exist before the body runs, the
// routes are installed first, and calls_ is set before the event loop can deliver a message, since
// sendMessage uses it without a null check.
DemoServer::DemoServer(DemoWorkspace workspace, quint16 portBase, QObject* parent)
    : QObject(parent), workspace_(std::move(workspace)), servers_(portBase), portBase_(portBase) {
    servers_.setLogging(true);
    // map tiles come by the hundred while a map pans: the tile server stays quiet
    servers_.tileHost().setLogName({});
    servers_.setRecordLimit(200);  // it runs for hours; nothing here reads old requests
    servers_.realtime().setAnswerPing(true);
    // Looked up at each connection, so a token is valid as soon as realtimeBlock has put it into
    // the set.
    servers_.realtime().setAuthorizer([this](const quilta::test::WsConnection& c) {
        return realtimeTokens_.contains(c.queryValue(QStringLiteral("token")));
    });
    installRoutes();
    mail_ = installDemoMail(servers_);
    installAccountMail();
    // A call is the signed-in user's: the demo user's or a signed-up account's.
    calls_ = std::make_shared<DemoCalls>(servers_, workspace_, [this](const QByteArray& token) { return signedInUser(token); });
    calls_->accountHistory = [this](qint64 userId) { return accountCallHistory(userId); };
    reactions_ = demoReactions(workspace_);
    // The event stream's reader gives up after long silence: a comment line now and then.
    keepAlive_.setInterval(30000);
    // A line starting with a colon is a comment in an event stream: it keeps the connection busy
    // without the client seeing an event. The blank line after it ends the block.
    connect(&keepAlive_, &QTimer::timeout, this, [this] {
        servers_.chat().pushToStreams(Route::get(QStringLiteral("modules/chat/stream")), ": keep-alive\n\n");
    });
    keepAlive_.start();
}

// Saves here because the members are still alive in the destructor's body; changes since the last
// save would otherwise be lost.
DemoServer::~DemoServer() { saveStateNow(); }

// One NAME=value line for each setting, followed by the lines for the location service.
QByteArray DemoServer::envFileText() const {
    QByteArray out;
    for (const auto& [name, value] : servers_.environment()) out += name + "=" + value + "\n";
    out += locationEnvText();
    return out;
}

// An empty token is refused before the lookup, so a request without the header does not depend on
// what the set contains.
bool DemoServer::authorized(const Request& r) const {
    const QByteArray token = r.bearerToken();
    return !token.isEmpty() && tokens_.contains(token);
}

void DemoServer::installRoutes() {
    auto& chat = servers_.chat();
    chat.on(Route::post(QStringLiteral("modules/chat/api")), [this](const Request& r) { return chatAction(r); });
    chat.on(Route::get(QStringLiteral("modules/chat/demo_file")), [this](const Request& r) { return demoFile(r); });
    // The reply stays open after its first comment line, and the keep-alive timer writes to the
    // streams opened on this route.
    chat.on(Route::get(QStringLiteral("modules/chat/stream")), [this](const Request& r) {
        if (!authorized(r)) return unauthorized();
        return Reply::stream().chunk(": connected\n\n");
    });

    media_ = installDemoMedia(chat, [this](const Request& r) { return authorized(r); });
    // Demo messages name their media files "signed:<name>"; the signatures last for the run.
    const qint64 expires = QDateTime::currentSecsSinceEpoch() + 30 * 86400;
    // The signer uses media_, so the media must be installed before it. The expiry, 30 * 86400 =
    // 2592000 seconds from the start, is computed once and captured by value.
    workspace_.setUrlSigner([this, expires](const QString& name) { return media_->signedUrl(name, expires); });

    auto& dorvex = servers_.dorvex();
    dorvex.on(Route::any(QStringLiteral("api/tasks.php")), [this](const Request& r) {
        if (!authorized(r)) return unauthorized();
        // Changes are acknowledged but not carried out, so the next GET shows the same tasks.
        if (r.method == "POST") return Reply::json(QJsonObject{{QStringLiteral("ok"), true}});
        const QString id = r.queryValue(QStringLiteral("id"));
        if (!id.isEmpty()) {
            for (const QJsonValue& t : workspace_.tasks())
                if (t.toObject().value(QStringLiteral("id")).toString() == id)
                    return Reply::json(QJsonObject{{QStringLiteral("task"), t}, {QStringLiteral("tasks"), QJsonArray{t}}});
            return Reply::error(404, QStringLiteral("task_not_found"));
        }
        return Reply::json(QJsonObject{{QStringLiteral("tasks"), workspace_.tasks()}});
    });
    dorvex.on(Route::any(QStringLiteral("api/calendar.php")), [this](const Request& r) {
        if (!authorized(r)) return unauthorized();
        if (r.method == "POST") return Reply::json(QJsonObject{{QStringLiteral("ok"), true}});
        return Reply::json(QJsonObject{{QStringLiteral("events"), workspace_.events()}});
    });
    installDemoMenu(dorvex, [this](const Request& r) { return authorized(r); }, [this](const Request& r) { return menuBadges(r); });
    installWork();
    whatsNew_ = installDemoWhatsNew(dorvex);
    dorvex.on(Route::post(QStringLiteral("api/mobile/client_error.php")),
              Reply::json(QJsonObject{{QStringLiteral("ok"), true}}));

    // One prepared reply, copied into both lambdas, for the addresses on these two servers that
    // have no route of their own.
    const Reply notInDemo = Reply::error(404, QStringLiteral("not_in_demo"),
                                         QStringLiteral("The demo server does not offer this yet"));
    servers_.vesto().setFallback([notInDemo](const Request&) { return notInDemo; });
    servers_.mail().setFallback([notInDemo](const Request&) { return notInDemo; });
    installCards();
    installMyCard();
    installModules();
    installNotifyAndUpdates();
    installSettings();
    installAccount();
    installWiki();
    installAuth();
    installLocation();
    installStories();
    installContacts();
    installAnnouncements();
    installOffice();
}

// The token is entered in the set before it is handed out, so the client can connect the moment it
// has the reply. Each call makes a new one.
QJsonObject DemoServer::realtimeBlock() {
    const QString token = randomHex(16);
    realtimeTokens_.insert(token);
    return servers_.realtimeBlock(token, 3600);
}

// The first handler that returns a reply wins, so the order of the lines is part of the behaviour.
// A handler that returns nothing passes the request on, and a new one placed higher can take
// actions away from those below it.
Reply DemoServer::chatAction(const Request& r) {
    if (!authorized(r)) return unauthorized();
    // Comes before everything that touches workspace_, so that a signed-up account's request is
    // not answered with the demo user's data.
    if (std::optional<Reply> own = answerForAccount(r)) return *own;  // a signed-up account's workspace
    const QString action = r.action();
    if (std::optional<Reply> reply = contextAction(r)) return *reply;
    if (std::optional<Reply> reply = directAction(r)) return *reply;
    if (std::optional<Reply> reply = syncAction(r)) return *reply;
    if (auto reply = engine_.answer(action, r)) return *reply;
    if (auto site = siteFlowAction(r)) return *site;
    if (action == QLatin1String("bootstrap")) return bootstrap(r);
    if (action == QLatin1String("open_conversation")) return openConversation(r);
    if (action == QLatin1String("load_older_messages")) return loadOlder(r);
    if (action == QLatin1String("message_marks")) return messageMarks(r);
    // Must stay above the "send_message" line further down: it answers a repeated client message
    // id with the stored copy and lets a new text through to sendMessage.
    if (auto sent = sendAction(r)) return *sent;
    if (auto groups = groupsAction(r)) return *groups;
    if (auto ops = opsAction(r)) return *ops;
    if (auto perMessage = messageAction(r)) return *perMessage;
    if (auto answered = tasksAction(r)) return *answered;
    if (auto composed = composeAction(r)) return *composed;
    if (action == QLatin1String("send_message")) return sendMessage(r);
    if (action == QLatin1String("realtime_token"))
        return Reply::json(QJsonObject{{QStringLiteral("realtime"), realtimeBlock()}});
    // Without "manual_presence" this only reads the user. The user is fetched after the change, so
    // the reply already shows the new presence.
    if (action == QLatin1String("presence")) {
        const QString manual = r.formValue(QStringLiteral("manual_presence"));
        if (!manual.isEmpty()) workspace_.setManualPresence(manual);
        return Reply::json(QJsonObject{{QStringLiteral("current_user"), workspace_.me()}});
    }
    if (action == QLatin1String("contacts_list"))
        return Reply::json(QJsonObject{{QStringLiteral("personal_contacts"), personalContactsJson()}});
    if (action == QLatin1String("mark_read")) {
        workspace_.markRead(r.intValue(QStringLiteral("conversation_id")));
        return Reply::json(QJsonObject{{QStringLiteral("ok"), true}});
    }
    if (action == QLatin1String("typing") || action == QLatin1String("recording"))
        return Reply::json(QJsonObject{{QStringLiteral("ok"), true}});
    // The name comes from the request, so at most 80 characters of it are repeated in the message.
    return Reply::error(404, QStringLiteral("unknown_action"),
                        QStringLiteral("The demo server does not know the action \"%1\"").arg(action.left(80)));
}

// Sends the client's starting data, leaving out the blocks it already has. The client passes the
// revisions it knows as a JSON object; if that is missing or unreadable the object is empty and
// every block is sent.
Reply DemoServer::bootstrap(const Request& r) {
    const QJsonObject known = QJsonDocument::fromJson(r.formValue(QStringLiteral("known_revisions")).toUtf8()).object();
    QJsonObject reply{{QStringLiteral("current_user"), workspace_.me()}};
    const QList<QPair<QString, QJsonValue>> blocks = {
        // a signed-up account has no website visitors or personal contacts of its own yet
        {QStringLiteral("conversations"),
         servingAccount_ ? workspace_.conversationsJson() : withSiteFlowConversations(workspace_.conversationsJson())},
        {QStringLiteral("contacts"), workspace_.contactsJson()},
        {QStringLiteral("personal_contacts"), servingAccount_ ? QJsonArray() : personalContactsJson()},
        {QStringLiteral("agents"), workspace_.agentsJson()},
        {QStringLiteral("groups"), workspace_.groupsJson()},
    };
    QJsonObject revisions;
    QJsonArray unchanged;
    for (const auto& [key, value] : blocks) {
        const QString rev = revisionOf(value);
        revisions.insert(key, rev);
        // If the client's revision for "contacts" equals the one just computed, the reply only
        // names "contacts" in "cache_unchanged". A key the client does not know gives an empty
        // text, which cannot equal a 16-digit revision, so that block is sent.
        if (known.value(key).toString() == rev) unchanged.append(key);
        else reply.insert(key, value);
    }
    reply.insert(QStringLiteral("cache_revisions"), revisions);
    if (!unchanged.isEmpty()) reply.insert(QStringLiteral("cache_unchanged"), unchanged);
    // From here on the fields have no revision and are not part of the comparison.
    reply.insert(QStringLiteral("quilta_caps"), QJsonObject{{QStringLiteral("can_delete_conversations"), true}});
    // sendMessage enforces the same 4000, so the two have to change together.
    reply.insert(QStringLiteral("message_limits"),
                 QJsonObject{{QStringLiteral("max_chars"), 4000}, {QStringLiteral("max_parts"), 5}});
    reply.insert(QStringLiteral("message_delete"),
                 QJsonObject{{QStringLiteral("for_everyone"), true},
                             {QStringLiteral("for_everyone_minutes"), 60},
                             {QStringLiteral("server_time"), QDateTime::currentSecsSinceEpoch()}});
    const QJsonObject assistant = workspace_.assistantAgentJson();
    if (!assistant.isEmpty()) reply.insert(QStringLiteral("assistant_agent"), assistant);
    engine_.addBootstrapBlocks(reply);
    // Has to follow addBootstrapBlocks: insert replaces a value already there, so an account gets
    // an empty queue whatever the engine added.
    if (servingAccount_) reply.insert(QStringLiteral("external_queue"), QJsonObject());
    addSettingsBlocks(reply);
    // Holds a new token each time and would never compare as unchanged, so it stays out of the
    // revisions.
    reply.insert(QStringLiteral("realtime"), realtimeBlock());
    return Reply::json(reply);
}

// Returns the newest page of a conversation. One that does not exist and one the user is not in
// get the same 404.
Reply DemoServer::openConversation(const Request& r) {
    const qint64 id = r.intValue(QStringLiteral("conversation_id"));
    const DemoConversation* c = workspace_.conversation(id);
    if (!c || !c->members.contains(workspace_.meId()))
        return Reply::error(404, QStringLiteral("conversation_not_found"));
    // Done before the JSON is built, so that the conversation in the reply already counts as read.
    if (r.intValue(QStringLiteral("mark_read")) == 1) workspace_.markRead(id);
    bool more = false;
    QJsonArray messages;
    // The 0 stands where loadOlder passes its boundary and means no boundary; page reports through
    // `more` whether older messages remain.
    for (const DemoMessage& m : workspace_.page(*c, 0, int(r.intValue(QStringLiteral("limit"), 40)), &more))
        messages.append(workspace_.messageJson(*c, m));
    return Reply::json(QJsonObject{{QStringLiteral("conversation"), workspace_.conversationJson(*workspace_.conversation(id))},
                                   {QStringLiteral("messages"), messages},
                                   {QStringLiteral("has_more_history"), more}});
}

Reply DemoServer::loadOlder(const Request& r) {
    const qint64 id = r.intValue(QStringLiteral("conversation_id"));
    const DemoConversation* c = workspace_.conversation(id);
    if (!c || !c->members.contains(workspace_.meId()))
        return Reply::error(404, QStringLiteral("conversation_not_found"));
    const qint64 before = r.intValue(QStringLiteral("before_message_id"));
    // Without this check a missing id would arrive as 0, and the newest page would be returned as
    // if it were older history.
    if (before <= 0) return Reply::error(422, QStringLiteral("before_message_id_required"));
    bool more = false;
    QJsonArray messages;
    for (const DemoMessage& m : workspace_.page(*c, before, int(r.intValue(QStringLiteral("limit"), 30)), &more))
        messages.append(workspace_.messageJson(*c, m));
    return Reply::json(QJsonObject{{QStringLiteral("messages"), messages}, {QStringLiteral("has_more_history"), more}});
}

Reply DemoServer::messageMarks(const Request& r) {
    const DemoConversation* c = workspace_.conversation(r.intValue(QStringLiteral("conversation_id")));
    if (!c || !c->members.contains(workspace_.meId()))
        return Reply::error(404, QStringLiteral("conversation_not_found"));
    QJsonArray marks;
    // Pins are the only kind of mark sent here; a conversation without pins gives an empty list,
    // not an error.
    for (qint64 id : c->pinned)
        marks.append(QJsonObject{{QStringLiteral("kind"), QStringLiteral("pin")}, {QStringLiteral("message_id"), id}});
    return Reply::json(QJsonObject{{QStringLiteral("marks"), marks}});
}

// Stores a new text, replies with it and sets off whatever answers it. By the time a request gets
// here, sendAction has ruled out a repeated client message id.
Reply DemoServer::sendMessage(const Request& r) {
    qint64 id = r.intValue(QStringLiteral("conversation_id"));
    if (id <= 0) id = r.intValue(QStringLiteral("chat_id"));
    if (!workspace_.isMember(id, workspace_.meId()))
        return Reply::error(404, QStringLiteral("conversation_not_found"));
    QString body = r.formValue(QStringLiteral("body"));
    // The text may come in either field. Trimming is only for the test: the stored body keeps its
    // spaces and line breaks.
    if (body.trimmed().isEmpty()) body = r.formValue(QStringLiteral("message"));
    if (body.trimmed().isEmpty()) return Reply::error(422, QStringLiteral("empty_message"), QStringLiteral("The message is empty"));
    // size() counts UTF-16 units, so many emoji count as two. 4000 units pass and 4001 are
    // refused.
    if (body.size() > 4000) return Reply::error(413, QStringLiteral("message_too_long"), QStringLiteral("The message is too long"));

    const DemoMessage m = workspace_.append(id, workspace_.meId(), body, r.formValue(QStringLiteral("client_msg_id")),
                                            r.intValue(QStringLiteral("reply_to_message_id")));
    const DemoConversation* c = workspace_.conversation(id);
    // Built from the conversation as looked up after the append, and before anything below can add
    // to it, so the reply shows the state right after the user's own message.
    const QJsonObject reply{{QStringLiteral("ok"), true},
                            {QStringLiteral("message"), workspace_.messageJson(*c, m)},
                            {QStringLiteral("conversation"), workspace_.conversationJson(*c)}};
    announce(QJsonObject{{QStringLiteral("type"), QStringLiteral("message_created")},
                         {QStringLiteral("conversation_id"), id},
                         {QStringLiteral("message_id"), m.id},
                         {QStringLiteral("sender_id"), workspace_.meId()}});
    // At most one of the three takes the message: an agent in the conversation comes first, then
    // the calls, and a colleague answers only when onMessage returns false.
    if (const qint64 agent = workspace_.agentIn(id, workspace_.meId())) scheduleAgentAnswer(id, agent, body);
    else if (!calls_->onMessage(id, body, workspace_.meId())) peerAnswer(id, m.id, body);
    return Reply::json(reply);
}

// Call this after the workspace has been changed, as the event carries ids that a client may look
// up at once.
void DemoServer::announce(const QJsonObject& event) {
    servers_.pushRealtimeEvent(event);
    stateChanged();  // what the colleagues and agents do on their own is announced
}

// The demo agent answers every message after a short pause, so the realtime path can be seen.
void DemoServer::scheduleAgentAnswer(qint64 conversationId, qint64 agentId, const QString& text) {
    // Line breaks and repeated spaces become single spaces, so the quote stays on one line. A text
    // of 100 characters is cut to 79 plus the ellipsis, 80 in all.
    QString quoted = text.simplified();
    if (quoted.size() > 80) quoted = quoted.left(79) + QChar(0x2026);
    const QString answer = QStringLiteral("You wrote: \u201C%1\u201D. I am the demo assistant, so I only echo; "
                                          "the real one would answer here.").arg(quoted);
    announceAgentWork(conversationId, agentId, answer);
    // With `this` as its context the timer is dropped when the server is destroyed. The lambda
    // keeps ids and the finished text rather than pointers into the workspace, which may have
    // changed by then. Each message has its own timer, so three quick messages get three answers.
    QTimer::singleShot(agentDelayMs_, this, [this, conversationId, agentId, answer] {
        const DemoMessage m = workspace_.append(conversationId, agentId, answer);
        announce(QJsonObject{{QStringLiteral("type"), QStringLiteral("message_created")},
                             {QStringLiteral("conversation_id"), conversationId},
                             {QStringLiteral("message_id"), m.id},
                             {QStringLiteral("sender_id"), agentId}});
    });
}

}  // namespace quilta::devserver
