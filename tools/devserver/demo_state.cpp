// Keeping the demo server's state between runs: the state file, the workspace's part of it and
// the server's (sign-ins, accounts, reactions, stars); the other stores' parts are in
// demo_state_stores.cpp. The server writes the file a little after a change (several changes in a
// row make one write) and when it stops cleanly.
#include "demo_state.h"
#include "demo_call_history.h"
#include "demo_calls.h"
#include "demo_server.h"

#include "core/base/owner_only.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QSaveFile>

#include <cstdio>

namespace quilta::devserver {

// The line is flushed at once, so it shows even if the process ends right after it.
void demoStateSay(const QString& line) {
    std::fprintf(stderr, "[state] %s\n", line.toLocal8Bit().constData());
    std::fflush(stderr);
}

namespace {

// Ids go out as JSON integers, not strings, and demoIdsOf() reads them back with toInteger(), in
// the same order.
QJsonArray demoIdList(const QList<qint64>& ids) {
    QJsonArray out;
    for (qint64 id : ids) out.append(id);
    return out;
}

// A missing key or a value that is not an array gives an empty list, because toArray() falls back
// to one; an entry that is not an integer becomes 0.
QList<qint64> demoIdsOf(const QJsonValue& v) {
    QList<qint64> out;
    for (const QJsonValue& id : v.toArray()) out.append(id.toInteger());
    return out;
}

// A mark no JSON text holds (control characters are escaped there).
QByteArray demoAddressMark(qsizetype index) { return QByteArray("\x01") + QByteArray::number(index) + QByteArray("\x02"); }

// The kept state with the servers' addresses of the last run (other ports when they were free
// ones) turned into this run's, in one pass so that one address never becomes another twice.
QJsonObject demoWithAddresses(const QJsonObject& state, const QJsonObject& before, const QJsonObject& now) {
    // The swap works on the serialized text, so an address is found at any depth and in the middle
    // of longer strings, without knowing which fields hold one.
    QByteArray text = QJsonDocument(state).toJson(QJsonDocument::Compact);
    QList<QByteArray> after;
    for (auto it = before.constBegin(); it != before.constEnd(); ++it) {
        const QByteArray old = it.value().toString().toUtf8();
        const QByteArray current = now.value(it.key()).toString().toUtf8();
        // A server known in only one of the two runs, or still at the same address, needs no
        // change.
        if (old.isEmpty() || current.isEmpty() || old == current) continue;
        // The mark's number is the index its new address is about to get in the list, so the
        // second loop can pair them again. Suppose one server moved from port 8001 to 8002 and
        // another from 8002 to 8001: the old addresses become marks 0 and 1 first, and only then
        // the new ones. Replacing directly would turn the first into 8002 and then both into 8001.
        text.replace(old, demoAddressMark(after.size()));
        after.append(current);
    }
    // No address moved, so the text was not touched and need not be parsed again.
    if (after.isEmpty()) return state;
    for (qsizetype i = 0; i < after.size(); ++i) text.replace(demoAddressMark(i), after.at(i));
    return QJsonDocument::fromJson(text).object();
}

// Optional fields are written only when they differ from their default, which keeps the file
// small. demoMessageFrom() relies on the same defaults, so a field added here needs a matching
// line there.
QJsonObject demoMessageState(const DemoMessage& m) {
    QJsonObject o{{QStringLiteral("id"), m.id}, {QStringLiteral("sender_id"), m.senderId}, {QStringLiteral("body"), m.body},
                  {QStringLiteral("created_at"), m.createdAt}};
    if (!m.clientMsgId.isEmpty()) o.insert(QStringLiteral("client_msg_id"), m.clientMsgId);
    if (m.replyToMessageId) o.insert(QStringLiteral("reply_to"), m.replyToMessageId);
    if (!m.extra.isEmpty()) o.insert(QStringLiteral("extra"), m.extra);
    if (!m.reactions.isEmpty()) o.insert(QStringLiteral("reactions"), m.reactions);
    if (m.deleted) o.insert(QStringLiteral("deleted"), true);
    if (m.hiddenForMe) o.insert(QStringLiteral("hidden_for_me"), true);
    return o;
}

// Absent keys come back as an empty string, 0, false or an empty container, which are just the
// values demoMessageState() leaves out.
DemoMessage demoMessageFrom(const QJsonObject& o) {
    DemoMessage m;
    m.id = o.value(QStringLiteral("id")).toInteger();
    m.senderId = o.value(QStringLiteral("sender_id")).toInteger();
    m.body = o.value(QStringLiteral("body")).toString();
    m.createdAt = o.value(QStringLiteral("created_at")).toString();
    m.clientMsgId = o.value(QStringLiteral("client_msg_id")).toString();
    m.replyToMessageId = o.value(QStringLiteral("reply_to")).toInteger();
    m.extra = o.value(QStringLiteral("extra")).toObject();
    m.reactions = o.value(QStringLiteral("reactions")).toArray();
    m.deleted = o.value(QStringLiteral("deleted")).toBool();
    m.hiddenForMe = o.value(QStringLiteral("hidden_for_me")).toBool();
    return m;
}

}  // namespace

DemoStateFile::DemoStateFile(QString folder)
    : folder_(std::move(folder)), path_(QDir(folder_).filePath(QStringLiteral("state.json"))) {}

// Every way out without a document says its reason on stderr, and none of them changes or deletes
// the file; the next write replaces it.
std::optional<QJsonObject> DemoStateFile::load() const {
    QFile file(path_);
    if (!file.exists()) {
        demoStateSay(QStringLiteral("no kept state in %1: starting afresh").arg(folder_));
        return std::nullopt;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        demoStateSay(QStringLiteral("cannot read %1 (%2): starting afresh").arg(path_, file.errorString()));
        return std::nullopt;
    }
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    // Both tests are needed: a file holding just an array parses without error but is not a state.
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        const QString why = error.error != QJsonParseError::NoError ? error.errorString() : QStringLiteral("not a JSON object");
        demoStateSay(QStringLiteral("%1 is damaged (%2): starting afresh").arg(path_, why));
        return std::nullopt;
    }
    const QJsonObject state = doc.object();
    // A document without a "format" reads as 0 here, which differs from kFormat (1), so it is
    // refused too.
    if (state.value(QStringLiteral("format")).toInt() != kFormat) {
        demoStateSay(QStringLiteral("%1 is not a state this server keeps: starting afresh").arg(path_));
        return std::nullopt;
    }
    return state;
}

bool DemoStateFile::write(const QJsonObject& state) const {
    QSaveFile file(path_);
    const QByteArray bytes = QJsonDocument(state).toJson(QJsonDocument::Compact);
    // The steps run in this order and stop at the first that fails. QSaveFile writes to a
    // temporary file and only commit() puts it in the place of the old one, so after a failure in
    // an earlier step the old file still stands. A short write counts as a failure.
    if (!OwnerOnly::ensureFolder(folder_) || !OwnerOnly::open(file) || file.write(bytes) != bytes.size() || !file.commit()) {
        demoStateSay(QStringLiteral("cannot write %1: %2").arg(path_, file.errorString()));
        return false;
    }
    return true;
}

// A file or folder that is not there is not an error, so this can run on a folder that never held
// a state. The "files" folder goes as well, since its contents belong to the state being dropped.
void DemoStateFile::remove() const {
    if (QFile::exists(path_) && !QFile::remove(path_)) demoStateSay(QStringLiteral("cannot remove %1").arg(path_));
    QDir files(QDir(folder_).filePath(QStringLiteral("files")));
    if (files.exists() && !files.removeRecursively()) demoStateSay(QStringLiteral("cannot remove %1").arg(files.path()));
}

// Writes the form restoreState() reads; the two must change together.
QJsonObject DemoWorkspace::stateJson() const {
    QJsonArray conversations;
    for (const DemoConversation& c : conversations_) {
        QJsonArray messages;
        for (const DemoMessage& m : c.messages) messages.append(demoMessageState(m));
        QJsonObject o{{QStringLiteral("id"), c.id},           {QStringLiteral("type"), c.type},
                      {QStringLiteral("name"), c.name},       {QStringLiteral("members"), demoIdList(c.members)},
                      {QStringLiteral("unread"), c.unread},   {QStringLiteral("messages"), messages},
                      {QStringLiteral("pinned"), demoIdList(c.pinned)}};
        if (!c.extra.isEmpty()) o.insert(QStringLiteral("extra"), c.extra);
        if (c.listedApart) o.insert(QStringLiteral("listed_apart"), true);
        conversations.append(o);
    }
    QJsonArray users;
    // The users in userOrder_ come first and plain, and their place in the array is what keeps the
    // order. Those known only to users_ follow, wrapped in an "outsider" object. With order 1, 2
    // and users 1, 2, 9 the array holds user 1, user 2 and {"outsider": user 9}.
    for (qint64 id : userOrder_) users.append(users_.value(id));
    for (auto it = users_.constBegin(); it != users_.constEnd(); ++it)
        if (!userOrder_.contains(it.key())) users.append(QJsonObject{{QStringLiteral("outsider"), it.value()}});
    return QJsonObject{{QStringLiteral("me"), me_},
                       {QStringLiteral("users"), users},
                       {QStringLiteral("conversations"), conversations},
                       {QStringLiteral("next_message_id"), nextMessageId_}};
}

// Reads everything into local containers and assigns the members only after the last check, so a
// false return leaves the workspace as it was.
bool DemoWorkspace::restoreState(const QJsonObject& state) {
    // A state kept for another demo user is refused, as is one without a conversations array.
    if (state.value(QStringLiteral("me")).toInteger() != me_ || !state.value(QStringLiteral("conversations")).isArray()) return false;
    QList<qint64> order;
    QHash<qint64, QJsonObject> users;
    for (const QJsonValue& v : state.value(QStringLiteral("users")).toArray()) {
        const QJsonObject entry = v.toObject();
        // The wrapper key tells the two kinds apart: an outsider goes into the users but not into
        // the order.
        const bool outsider = entry.contains(QStringLiteral("outsider"));
        const QJsonObject user = outsider ? entry.value(QStringLiteral("outsider")).toObject() : entry;
        const qint64 id = user.value(QStringLiteral("id")).toInteger();
        // An id of 0 means it was missing or not a number, and such an entry could not be looked
        // up.
        if (id == 0) continue;
        users.insert(id, user);
        if (!outsider) order.append(id);
    }
    QList<DemoConversation> conversations;
    for (const QJsonValue& v : state.value(QStringLiteral("conversations")).toArray()) {
        const QJsonObject o = v.toObject();
        DemoConversation c;
        c.id = o.value(QStringLiteral("id")).toInteger();
        c.type = o.value(QStringLiteral("type")).toString();
        c.name = o.value(QStringLiteral("name")).toString();
        c.members = demoIdsOf(o.value(QStringLiteral("members")));
        c.unread = o.value(QStringLiteral("unread")).toInt();
        for (const QJsonValue& m : o.value(QStringLiteral("messages")).toArray()) c.messages.append(demoMessageFrom(m.toObject()));
        c.pinned = demoIdsOf(o.value(QStringLiteral("pinned")));
        c.extra = o.value(QStringLiteral("extra")).toObject();
        c.listedApart = o.value(QStringLiteral("listed_apart")).toBool();
        if (c.id != 0) conversations.append(c);
    }
    // The demo user has to be among the kept users.
    if (!users.contains(me_)) return false;
    userOrder_ = order;
    users_ = users;
    conversations_ = conversations;
    // The counter never goes back. If this run has already reached 120 and the file says 500,
    // numbering goes on at 500; if the file says 50, it stays at 120. Otherwise a new message
    // could take an id already given out.
    nextMessageId_ = std::max(nextMessageId_, state.value(QStringLiteral("next_message_id")).toInteger());
    return true;
}

void DemoServer::keepStateIn(const QString& folder, bool reset) {
    // This has to come first: restoreState() and stateJson() both read state_->folder(), and
    // stateChanged() does nothing while state_ is null.
    state_ = std::make_unique<DemoStateFile>(folder);
    // What the demo user's workspace gains on first use is made now, so that the kept
    // conversations hold it and it is not made a second time over them.
    siteFlow();
    if (!context_) contextAction(Request());
    if (reset) {
        state_->remove();
        demoStateSay(QStringLiteral("--reset: starting afresh in %1").arg(folder));
    } else if (const std::optional<QJsonObject> kept = state_->load()) {
        // The addresses are exchanged before anything is restored, so each store receives links
        // that work in this run. A state without "addresses" passes through unchanged.
        restoreState(demoWithAddresses(*kept, kept->value(QStringLiteral("addresses")).toObject(), addressesJson()));
    }
    // Changes come with requests that write (and with what the colleagues do on their own, which
    // is announced): each starts the wait for the next write, unless one is waiting already.
    stateTimer_.setSingleShot(true);
    // The delay counts from the first change, not the last: changes during the wait are gathered
    // into the same write.
    stateTimer_.setInterval(stateDelayMs_);
    connect(&stateTimer_, &QTimer::timeout, this, [this] { saveStateNow(); });
    for (quilta::test::FakeHttpServer* s : {&servers_.chat(), &servers_.dorvex(), &servers_.mail(), &servers_.vesto()})
        connect(s, &quilta::test::FakeHttpServer::requestReceived, this, [this](const Request& r) {
            // A GET is taken as reading only and starts no write.
            if (r.method != "GET") stateChanged();
        });
    // Writing once right away stores this run's addresses next to the links that now use them, so
    // the next start knows what to replace even if nothing changes until then.
    saveStateNow();
}

// A running timer is left alone, because restarting it on each request would let steady traffic
// put the write off without end. Without a state folder this does nothing.
void DemoServer::stateChanged() {
    if (state_ && !stateTimer_.isActive()) stateTimer_.start();
}

// Writes without waiting and returns false when no state is kept or the write fails. The pending
// timer is stopped because this write already holds the changes it was waiting for.
bool DemoServer::saveStateNow() {
    if (!state_) return false;
    stateTimer_.stop();
    return state_->write(stateJson());
}

// Must be called only with state_ set, since the held files are described relative to its folder.
// Each key here has its counterpart in restoreState(), except "format", which load() checks, and
// "addresses", which keepStateIn() uses.
QJsonObject DemoServer::stateJson() const {
    QJsonArray sessions;
    // A session is kept only while its token is still in tokens_, so one whose token has gone does
    // not come back at the next start.
    for (auto it = sessions_.constBegin(); it != sessions_.constEnd(); ++it)
        if (tokens_.contains(it.key()))
            sessions.append(QJsonObject{{QStringLiteral("token"), QString::fromLatin1(it.key())}, {QStringLiteral("user"), it.value()}});
    QJsonArray realtime;
    for (const QString& t : realtimeTokens_) realtime.append(t);
    QJsonObject reactions;
    // JSON object keys are strings, so the message id is written as text and turned back with
    // toLongLong() on reading.
    for (auto it = reactions_.constBegin(); it != reactions_.constEnd(); ++it) reactions.insert(QString::number(it.key()), it.value());
    QJsonArray starred;
    for (qint64 id : starred_) starred.append(id);
    return QJsonObject{{QStringLiteral("format"), DemoStateFile::kFormat},
                       {QStringLiteral("auth"), auth_->stateJson()},
                       {QStringLiteral("sessions"), sessions},
                       {QStringLiteral("realtime_tokens"), realtime},
                       {QStringLiteral("workspace"), workspace_.stateJson()},
                       {QStringLiteral("reactions"), reactions},
                       {QStringLiteral("starred"), starred},
                       {QStringLiteral("calls"), demoCallHistoryState(calls_->history())},
                       {QStringLiteral("accounts"), accountsStateJson()},
                       {QStringLiteral("files"), heldFilesState(state_->folder())},
                       {QStringLiteral("stores"), storesStateJson()},
                       {QStringLiteral("addresses"), addressesJson()}};
}

QJsonObject DemoServer::addressesJson() const {
    // the servers whose addresses the conversations may hold (attachments, stickers, media)
    QJsonObject out;
    // Only values ending in a slash are taken. The slash also closes the port number, so an
    // address on port 80 cannot match the start of one on port 8001 when demoWithAddresses()
    // replaces text.
    for (const auto& [name, value] : servers_.environment())
        if (name.endsWith("_URL") && value.endsWith('/')) out.insert(QString::fromLatin1(name), QString::fromUtf8(value));
    return out;
}

// The parts are restored independently: a refused workspace is reported, and the reactions, calls,
// accounts and other stores are still read.
void DemoServer::restoreState(const QJsonObject& state) {
    auth_->restoreState(state.value(QStringLiteral("auth")).toObject());
    if (!workspace_.restoreState(state.value(QStringLiteral("workspace")).toObject()))
        demoStateSay(QStringLiteral("the kept conversations are not this workspace's: they start afresh"));
    const QJsonObject reactions = state.value(QStringLiteral("reactions")).toObject();
    for (auto it = reactions.constBegin(); it != reactions.constEnd(); ++it) reactions_.insert(it.key().toLongLong(), it.value().toArray());
    for (const QJsonValue& v : state.value(QStringLiteral("starred")).toArray()) starred_.insert(v.toInteger());
    restoreDemoCallHistory(calls_->history(), state.value(QStringLiteral("calls")).toObject());
    restoreAccounts(state.value(QStringLiteral("accounts")).toArray());
    restoreHeldFiles(state_->folder(), state.value(QStringLiteral("files")).toObject());
    restoreStores(state.value(QStringLiteral("stores")).toObject());
    // The sign-ins of the last run, handed out again as the sign-in hands them out, so that every
    // part of the demo knows whose they are.
    int restored = 0;
    for (const QJsonValue& v : state.value(QStringLiteral("sessions")).toArray()) {
        const QByteArray token = v.toObject().value(QStringLiteral("token")).toString().toLatin1();
        const QJsonObject user = v.toObject().value(QStringLiteral("user")).toObject();
        // An entry lacking its token or its user cannot be tied to anyone and is skipped; it is
        // not counted in the line printed at the end.
        if (token.isEmpty() || user.isEmpty()) continue;
        // The two callbacks do the registering; this loop does not fill the session tables itself.
        // Either may be unset, hence the tests.
        if (auth_->onTokenIssued) auth_->onTokenIssued(token);
        if (auth_->onTokenIssuedFor) auth_->onTokenIssuedFor(token, user);
        ++restored;
    }
    for (const QJsonValue& v : state.value(QStringLiteral("realtime_tokens")).toArray()) realtimeTokens_.insert(v.toString());
    demoStateSay(QStringLiteral("kept state of %1 read: %2 sign-ins").arg(state_->path()).arg(restored));
}

}  // namespace quilta::devserver
