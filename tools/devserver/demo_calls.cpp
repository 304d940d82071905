// The demo's calls: the calls interface, the realtime wake-up of the app, and colleagues who
// answer, decline, are busy or never answer, with the app's own media engine (test sources on
// 127.0.0.1, no sound output on the server).
#include "demo_calls.h"

#include "demo_call_history.h"

#include "calls/media/call_engine.h"

#include <QCoro/QCoroTask>
#include <QtCore/QDateTime>
#include <QtCore/QJsonDocument>
#include <QtCore/QPointer>
#include <QtCore/QTimer>

#include <cstdio>

namespace quilta::devserver {

using quilta::test::FakeCallHistory;
using quilta::test::FakeCallsServer;

namespace {

void demoCallSay(const QString& line) {
    // Flushed at once, so the line is out even if the process ends abruptly afterwards.
    std::fprintf(stderr, "[calls] %s\n", line.toLocal8Bit().constData());
    std::fflush(stderr);
}

// Accepts an object as it is or as JSON text inside a string. Anything else, broken text included,
// gives an empty object, so the callers read default values instead of failing.
QJsonObject demoDecode(const QJsonValue& v) {
    if (v.isObject()) return v.toObject();
    return QJsonDocument::fromJson(v.toString().toUtf8()).object();
}

// Runs a coroutine that nobody waits for. The task is taken by value and so lives in this
// coroutine's frame until it is done, and an exception ends up in the log, as there is no caller
// to receive it.
QCoro::Task<void> demoCallDetached(QCoro::Task<void> task) {
    try {
        co_await std::move(task);
    } catch (const std::exception& e) {
        demoCallSay(QStringLiteral("a demo call failed: ") + QString::fromUtf8(e.what()));
    }
}

}  // namespace

// One colleague's side of calls.
class DemoCallPeer : public QObject {
public:
    // How a colleague reacts to an invite. The busy one has no role, because the constructor of
    // DemoCalls makes no peer for that id.
    enum class Role { Answers, Declines, NeverAnswers };

    // The server and the timing are held by reference, so a change to the timing in DemoCalls
    // applies to the next pause a peer starts.
    DemoCallPeer(FakeCallsServer& server, qint64 userId, Role role, const DemoCalls::Timing& timing, QObject* parent)
        : QObject(parent), server_(server), userId_(userId), role_(role), timing_(timing) {}

    ~DemoCallPeer() override { finish(); }

    // An invite ties the peer to a session; all other signals count only for that session. The
    // payload and the data inside it may each come as JSON text, hence the two decodes.
    void onSignal(const QJsonObject& signal) {
        const QString type = signal.value("signal_type").toString();
        const qint64 sid = signal.value("session_id").toInteger();
        const QJsonObject payload = demoDecode(signal.value("payload"));
        const QJsonObject data = demoDecode(payload.value("data"));
        if (type == QLatin1String("invite")) {
            // One call at a time: an invite during another call is left without a reaction from
            // this peer.
            if (sessionId_ > 0) return;
            // Set before act(), which takes the session id from here.
            sessionId_ = sid;
            video_ = demoDecode(payload.value("session")).value("call_mode").toString() == QLatin1String("video");
            act("call_received");
            // The pause also gives the offer time to arrive, since answer() reads offer_ when it
            // starts. A peer that never answers schedules nothing and keeps the session until a
            // signal ends it.
            if (role_ == Role::Answers) schedule(timing_.answerMs, [this] { demoCallDetached(answer()); });
            if (role_ == Role::Declines) schedule(timing_.declineMs, [this] {
                act("call_reject");
                finish();
            });
            return;
        }
        // Drops signals of an earlier call that arrive late. After finish() the id is 0, so an
        // idle peer takes in nothing but an invite.
        if (sid != sessionId_) return;
        if (type == QLatin1String("offer")) {
            offer_ = data.value("sdp").toString();
        } else if (type == QLatin1String("answer")) {
            // Arrives when this peer placed the call, as the other side's reply to the offer sent
            // in call().
            if (engine_) demoCallDetached(engine_->acceptAnswer(data.value("sdp").toString()));
        } else if (type == QLatin1String("ice-candidate")) {
            const QJsonObject c = data.value("candidate").toObject();
            // Without an engine there is nothing to hand the candidate to, and a null or absent
            // candidate decodes to an empty object.
            if (!engine_ || c.isEmpty()) return;
            const std::optional<QString> mid = c.value("sdpMid").isString() ? std::optional<QString>(c.value("sdpMid").toString()) : std::nullopt;
            // A missing index has to differ from 0, which is the valid index of the first media
            // line; toInt() alone would give 0 for both.
            const std::optional<int> index = c.value("sdpMLineIndex").isDouble() ? std::optional<int>(c.value("sdpMLineIndex").toInt()) : std::nullopt;
            engine_->addRemoteCandidate(c.value("candidate").toString(), mid, index);
        } else if (type == QLatin1String("accepted")) {
            // The other side picked up, so the timer that would end the call as missed must not
            // fire.
            giveUp_.stop();
        } else if (type == QLatin1String("ended") || type == QLatin1String("declined") || type == QLatin1String("missed") ||
                   type == QLatin1String("busy") || type == QLatin1String("cancelled")) {
            demoCallSay(server_.nameOf(userId_) + QStringLiteral(": the call ended (") + type + QLatin1Char(')'));
            // No call_end is sent here, as the signal says that the session is already over.
            finish();
        }
    }

    // Calls `userId` (the demo user or an account) in `conversationId` after a pause.
    void callBack(qint64 conversationId, bool video, qint64 userId) {
        // calling_ covers the pause before call() runs, when sessionId_ is still 0. A second "call
        // me" in that time is ignored and does not lead to two calls.
        if (sessionId_ > 0 || calling_) return;
        calling_ = true;
        schedule(timing_.callBackMs, [this, conversationId, video, userId] { demoCallDetached(call(conversationId, video, userId)); });
    }

private:
    // The peer is the timer's context, so the function does not run once the peer is gone.
    // finish() does not cancel it, which is why answer() and call() look at sessionId_ before they
    // do anything.
    void schedule(int ms, std::function<void()> fn) { QTimer::singleShot(ms, this, std::move(fn)); }

    QJsonObject act(const QString& action, QJsonObject fields = {}) {
        // The current session is filled in unless the caller names one. call_offer goes to the
        // server directly, because it has no session yet.
        if (!fields.contains("session_id")) fields.insert("session_id", sessionId_);
        return server_.act(userId_, action, fields);
    }

    // Makes and starts the engine for one call and ties its candidates and connection state to
    // this peer. It is used for calls taken and calls placed alike, and finish() disposes of it.
    CallEngine* makeEngine(bool video) {
        CallEngineOptions o;
        o.sources = CallEngineOptions::Sources::Test;
        o.localAddresses = {QStringLiteral("127.0.0.1")};
        o.audioOutput = false;
        o.testToneHz = 523.25;  // a C, so it is not mistaken for the ring
        o.videoWidth = 640;
        o.videoHeight = 360;
        o.videoFps = 24;
        auto* engine = new CallEngine(o, this);
        connect(engine, &CallEngine::localCandidate, this, [this](const QString& candidate, const QString& mid, int index) {
            const QJsonObject c{{"candidate", candidate}, {"sdpMid", mid}, {"sdpMLineIndex", index}};
            // When this peer places the call, candidates can appear before the server has given
            // the session an id. They wait in pendingIce_ and call() sends them once the id is
            // known. When it answers, the invite has already set the id and they go out at once.
            if (sessionId_ <= 0) {
                pendingIce_ << c;
                return;
            }
            sendIce(c);
        });
        connect(engine, &CallEngine::connectionStateChanged, this, [this](const QString& state) {
            // Only the first CONNECTED of a call starts the countdown to hanging up. A connection
            // that drops and comes back does not extend the call.
            if (state != QLatin1String("CONNECTED") || hangUp_.isActive() || hungUpArmed_) return;
            hungUpArmed_ = true;
            demoCallSay(server_.nameOf(userId_) + QStringLiteral(": connected"));
            hangUp_.setSingleShot(true);
            // The timer is reused from call to call. Without dropping the old connection, the
            // second call's timeout would run the handler twice.
            hangUp_.disconnect();
            connect(&hangUp_, &QTimer::timeout, this, [this] {
                demoCallSay(server_.nameOf(userId_) + QStringLiteral(" hangs up"));
                // Before finish(), which sets the session id back to 0.
                act("call_end");
                finish();
            });
            hangUp_.start(timing_.hangUpMs);
        });
        engine->start(video, {});
        engine_ = engine;
        return engine;
    }

    void sendIce(const QJsonObject& candidate) {
        // The candidate travels as compact JSON text in a string field, not as a nested object.
        act("call_ice", {{"session_id", sessionId_},
                         {"candidate", QString::fromUtf8(QJsonDocument(candidate).toJson(QJsonDocument::Compact))}});
    }

    // Accepts the call first, then builds the engine, answers the stored offer and sends the
    // resulting SDP.
    QCoro::Task<void> answer() {
        QPointer<DemoCallPeer> self(this);
        // Kept to recognise the call after the co_await: by then it may have ended or another may
        // have begun.
        const qint64 sid = sessionId_;
        if (sid <= 0) co_return;
        demoCallSay(server_.nameOf(userId_) + QStringLiteral(" answers"));
        // The talk time in noteSignal counts from the "accepted" signal, not from the moment the
        // media connects.
        act("respond_call", {{"session_id", sid}, {"decision", "accept"}});
        CallEngine* engine = makeEngine(video_);
        const QString answerSdp = co_await engine->acceptOffer(offer_);
        // `self` is tested first, since reading sessionId_ of a deleted peer would touch freed
        // memory.
        if (!self || sessionId_ != sid) co_return;
        act("call_answer", {{"session_id", sid}, {"sdp", answerSdp}});
        for (const QJsonObject& c : std::exchange(pendingIce_, {})) sendIce(c);
    }

    // Places a call: engine and offer first, then call_offer, whose reply brings the session id,
    // then the candidates collected so far and the timer for a call nobody takes.
    QCoro::Task<void> call(qint64 conversationId, bool video, qint64 callee) {
        QPointer<DemoCallPeer> self(this);
        // Cleared first, so each way out of this coroutine leaves the peer free for another
        // request.
        calling_ = false;
        // Someone may have called this peer during the pause; that call goes first.
        if (sessionId_ > 0) co_return;
        demoCallSay(server_.nameOf(userId_) + (video ? QStringLiteral(" starts a video call") : QStringLiteral(" starts a call")));
        CallEngine* engine = makeEngine(video);
        const QString offer = co_await engine->createOffer();
        // There is no session id to compare yet. finish() clears engine_, so a different engine
        // here means that this attempt was ended while the offer was being made.
        if (!self || engine_ != engine) co_return;
        const QJsonObject reply = server_.act(userId_, "call_offer",
                                              {{"conversation_id", conversationId},
                                               {"to_user_id", callee},
                                               {"sdp", offer},
                                               {"call_type", video ? "video" : "voice"},
                                               {"call_mode", video ? "video" : "audio"}});
        // On a refusal the engine is already running and has to be released through finish().
        if (!reply.value("ok").toBool()) {
            demoCallSay(server_.nameOf(userId_) + QStringLiteral(" could not call: ") + reply.value("error").toString());
            finish();
            co_return;
        }
        sessionId_ = reply.value("session_id").toInteger();
        // The list is emptied as it is taken, so no candidate is sent twice.
        for (const QJsonObject& c : std::exchange(pendingIce_, {})) sendIce(c);
        giveUp_.setSingleShot(true);
        giveUp_.disconnect();
        connect(&giveUp_, &QTimer::timeout, this, [this] {
            // The reason makes the unanswered call end as missed; an accepted one has stopped the
            // timer before.
            act("call_end", {{"session_id", sessionId_}, {"reason", "missed"}});
            finish();
        });
        giveUp_.start(timing_.giveUpMs);
    }

    // Puts the peer back to idle, from where it can take or place the next call. It may run on an
    // idle peer too, as the destructor does: everything is just reset again.
    void finish() {
        sessionId_ = 0;
        offer_.clear();
        pendingIce_.clear();
        hangUp_.stop();
        giveUp_.stop();
        hungUpArmed_ = false;
        // engine_ is cleared before dispose(), so code reached through the engine's signals
        // meanwhile finds no engine. The object itself is deleted later, because finish() can be
        // called from a handler that was started by that engine.
        if (CallEngine* e = engine_) {
            engine_ = nullptr;
            e->dispose();
            e->deleteLater();
        }
    }

    FakeCallsServer& server_;
    qint64 userId_;
    Role role_;
    const DemoCalls::Timing& timing_;
    // 0 means no call; an id above 0 is the session this peer is in, ringing included.
    qint64 sessionId_ = 0;
    bool video_ = false;
    bool calling_ = false;
    bool hungUpArmed_ = false;
    QString offer_;
    QList<QJsonObject> pendingIce_;
    QPointer<CallEngine> engine_;
    QTimer hangUp_;
    QTimer giveUp_;
};

// Users and conversations are entered first, then the standing call of the busy colleague, and the
// signal handler is connected last, so that this standing call is not passed through it. The
// workspace is captured by reference for later history questions and must outlive this object.
DemoCalls::DemoCalls(quilta::test::FakeServers& servers, const DemoWorkspace& workspace,
                     std::function<qint64(const QByteArray&)> userOfToken, QObject* parent)
    : QObject(parent), servers_(servers), meId_(workspace.meId()), userOfToken_(std::move(userOfToken)) {
    const QJsonObject self = workspace.user(meId_);
    server_.addUser({}, meId_, self.value("name").toString(), self.value("avatar_url").toString());
    // Ties requests to users by their session token; 0 means that the token belongs to nobody.
    server_.tokenResolver = [this](const QByteArray& token) { return userOfToken_ ? userOfToken_(token) : 0; };
    for (const QJsonValue& v : workspace.contactsJson()) {
        const QJsonObject u = v.toObject();
        const qint64 id = u.value("id").toInteger();
        if (id <= 0 || id == meId_) continue;
        server_.addUser({}, id, u.value("name").toString(), u.value("avatar_url").toString());
        const DemoCallPeer::Role role = id == kAnswers ? DemoCallPeer::Role::Answers
                                        : id == kDeclines ? DemoCallPeer::Role::Declines
                                                          : DemoCallPeer::Role::NeverAnswers;
        // The busy colleague is known to the server but gets no peer, so nothing here ever answers
        // in their name.
        if (id != kBusy) peers_.insert(id, new DemoCallPeer(server_, id, role, timing_, this));
    }
    for (const QJsonValue& v : workspace.conversationsJson()) {
        const QJsonObject c = v.toObject();
        const qint64 id = c.value("id").toInteger();
        const DemoConversation* conversation = workspace.conversation(id);
        if (!conversation || conversation->type != QLatin1String("direct")) continue;
        server_.setConversation(id, conversation->members);
        for (qint64 member : conversation->members) {
            // Maps each colleague to the direct conversation with the demo user. noteSignal uses
            // it for calls that name no conversation, and onMessage to recognise where "call me"
            // was written.
            if (member != meId_) directWith_.insert(member, id);
        }
    }
    // Chen is on a call with the support line the whole time.
    constexpr qint64 kSupportLine = 90;
    server_.addUser({}, kSupportLine, QStringLiteral("Support line"));
    // The offer alone would only ring; the support line's accept below turns it into a call in
    // progress. Neither side has a media engine, so the SDP is empty.
    const QJsonObject busy = server_.act(kBusy, "call_offer", {{"to_user_id", kSupportLine}, {"sdp", ""}, {"call_mode", "audio"}});
    server_.act(kSupportLine, "respond_call", {{"session_id", busy.value("session_id")}, {"decision", "accept"}});

    server_.install(servers_.chat());
    seedDemoCallHistory(history_, QDateTime::currentMSecsSinceEpoch());
    // A colleague never called has an empty history, not an unknown one.
    history_.contactWithoutCalls = [&workspace](qint64 conversationId) { return contactWithoutCalls(workspace, conversationId); };
    servers_.chat().on(quilta::test::Route::any(QString::fromLatin1(FakeCallHistory::kPath)), [this](const quilta::test::RecordedRequest& r) {
        // The token decides whose history is used. When there is no history for its user, the demo
        // user's is the fallback.
        FakeCallHistory* own = historyOf(userOfToken_ ? userOfToken_(r.bearerToken()) : 0);
        return (own ? own : &history_)->handle(r);
    });
    connect(&server_, &FakeCallsServer::signalQueued, this, [this](qint64 userId, const QJsonObject& signal) {
        // Before the signal is passed on, so that calls are recorded whoever receives them.
        noteSignal(signal);
        // Users of the app only get a wake-up with the session and the type. The payload is not
        // part of the event.
        if (userId == meId_ || accountDirect_.contains(userId)) {
            // Wakes the app's call drain, as the platform's realtime channel does.
            servers_.pushRealtimeEvent({{"type", "call_signal"},
                                        {"session_id", signal.value("session_id")},
                                        {"signal_type", signal.value("signal_type")}});
            return;
        }
        if (DemoCallPeer* p = peers_.value(userId)) {
            // After the request that queued it has been answered.
            const QJsonObject copy = signal;
            QPointer<DemoCallPeer> guard(p);
            // Deferred because onSignal() itself calls server_.act(), which would otherwise run
            // inside the action that is still queuing this signal. The copy is needed as the
            // reference may be gone by then.
            QTimer::singleShot(0, p, [guard, copy] {
                if (guard) guard->onSignal(copy);
            });
        }
    });
}

DemoCalls::~DemoCalls() = default;

// Describes a conversation in the shape of a history record so that it can be shown without a
// call. An unknown conversation, or one that is neither direct nor a group, gives nothing.
std::optional<QJsonObject> DemoCalls::contactWithoutCalls(const DemoWorkspace& workspace, qint64 conversationId) {
    const DemoConversation* c = workspace.conversation(conversationId);
    if (!c || (c->type != QLatin1String("direct") && c->type != QLatin1String("group"))) return std::nullopt;
    const bool group = c->type == QLatin1String("group");
    qint64 peer = 0;
    for (qint64 member : c->members) {
        if (member != workspace.meId()) peer = member;
    }
    QString name = c->name;
    QString avatar;
    // The conversation's own name comes first; the colleague's name fills in only when that is
    // empty.
    if (!group && peer > 0) {
        const QJsonObject user = workspace.user(peer);
        if (name.isEmpty()) name = user.value(QStringLiteral("name")).toString();
        avatar = user.value(QStringLiteral("avatar_url")).toString();
    }
    // The id 0 marks that there is no call behind this record. A group reports a peer of 0 and
    // cannot be called.
    return QJsonObject{{QStringLiteral("id"), 0},
                       {QStringLiteral("conversation_id"), conversationId},
                       {QStringLiteral("peer_user_id"), group ? 0 : peer},
                       {QStringLiteral("peer_name"), name},
                       {QStringLiteral("peer_avatar"), avatar},
                       {QStringLiteral("is_group"), group},
                       {QStringLiteral("source"), QStringLiteral("quilta")},
                       {QStringLiteral("can_call"), !group && peer > 0}};
}

void DemoCalls::addAccount(const DemoWorkspace& account) {
    const qint64 id = account.meId();
    // Adding the same account again changes nothing.
    if (accountDirect_.contains(id)) return;
    const QJsonObject self = account.me();
    server_.addUser({}, id, self.value("name").toString(), self.value("avatar_url").toString());
    // This creates the entry even for an account without direct conversations. Its presence is
    // what sends the account's signals to the app in the handler above.
    QHash<qint64, qint64>& direct = accountDirect_[id];
    for (const DemoConversation& c : account.conversations()) {
        if (c.type != QLatin1String("direct")) continue;
        server_.setConversation(c.id, c.members);
        for (qint64 member : c.members)
            if (member != id) direct.insert(member, c.id);
    }
}

// A null result means that no history is kept for this user, as for the colleagues; noteSignal
// relies on that to leave them out.
FakeCallHistory* DemoCalls::historyOf(qint64 userId) {
    if (userId <= 0) return nullptr;
    if (userId == meId_) return &history_;
    return accountHistory ? accountHistory(userId) : nullptr;
}

// Follows each session from its first signal to its end and then writes it to the histories. The
// times are taken when the signals pass here.
void DemoCalls::noteSignal(const QJsonObject& signal) {
    const qint64 sid = signal.value("session_id").toInteger();
    const std::optional<FakeCallsServer::Session> s = server_.session(sid);
    // Calls in which neither party has a history are not tracked at all.
    if (!s || (!historyOf(s->caller) && !historyOf(s->callee))) return;
    Tracked& t = tracked_[sid];
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // The first signal seen counts as the start of the call, and likewise the first "accepted"
    // below as its answer; repeats do not move them.
    if (t.startedMs == 0) t.startedMs = now;
    const QString type = signal.value("signal_type").toString();
    if (type == QLatin1String("accepted") && t.acceptedMs == 0) t.acceptedMs = now;
    const bool over = type == QLatin1String("ended") || type == QLatin1String("declined") || type == QLatin1String("missed") ||
                      type == QLatin1String("busy") || type == QLatin1String("cancelled");
    // An ending can be signalled more than once, for instance to both parties, but the call is
    // recorded the first time only.
    if (!over || t.recorded) return;
    t.recorded = true;
    // Each party who uses the app keeps the call in their own history.
    for (const qint64 party : {s->caller, s->callee}) {
        FakeCallHistory* history = historyOf(party);
        if (!history) continue;
        DemoCallEnd end;
        end.outgoing = s->caller == party;
        end.video = s->mode == QLatin1String("video");
        // An answer whose media never came up ends as "failed" within the app's 30-s connect
        // deadline: nobody talked, so it is not recorded as an answered call of no length.
        end.answered = t.acceptedMs > 0 && !(type == QLatin1String("ended") && s->endReason == QLatin1String("failed") &&
                                             now - t.acceptedMs < 35000);
        // Holds for both parties, so a call the user placed and the colleague declined is
        // "declined" in the user's history too.
        end.declined = type == QLatin1String("declined");
        end.peerId = end.outgoing ? s->callee : s->caller;
        end.peerName = server_.nameOf(end.peerId);
        // Used when the session names no conversation. A missing entry gives 0, and demoCallRecord
        // then says that the entry cannot be called.
        const qint64 direct = party == meId_ ? directWith_.value(end.peerId) : accountDirect_.value(party).value(end.peerId);
        end.conversationId = s->conversationId > 0 ? s->conversationId : direct;
        end.startedMs = t.startedMs;
        // Whole seconds, rounded down: accepted at 10,000 ms and ended at 135,900 ms gives 125.
        end.talkSeconds = end.answered ? (now - t.acceptedMs) / 1000 : 0;
        const qint64 id = history->add(demoCallRecord(end));
        demoCallSay(QStringLiteral("history of user %1: call %2 with %3 recorded").arg(party).arg(id).arg(end.peerName));
    }
}

// Lets a user ask for a call by writing "call me" or "video call me" in the direct conversation
// with the colleague who answers. It returns true if the message was such a request, even when
// callBack() ignores it because a call is going on.
bool DemoCalls::onMessage(qint64 conversationId, const QString& text, qint64 from) {
    // Case, outer spaces and closing punctuation do not matter: "Video call me!?" becomes "video
    // call me". The rest must match exactly, so "please call me" is an ordinary message.
    QString t = text.trimmed().toLower();
    while (!t.isEmpty() && (t.endsWith(QLatin1Char('!')) || t.endsWith(QLatin1Char('.')) || t.endsWith(QLatin1Char('?')))) t.chop(1);
    const bool video = t == QLatin1String("video call me");
    if (!video && t != QLatin1String("call me")) return false;
    const qint64 direct = from == meId_ ? directWith_.value(kAnswers) : accountDirect_.value(from).value(kAnswers);
    // The test for 0 is needed because a sender without such a conversation gives 0, which would
    // otherwise match a conversation id of 0.
    if (direct == 0 || direct != conversationId) return false;
    DemoCallPeer* aiko = peers_.value(kAnswers);
    if (!aiko) return false;
    aiko->callBack(conversationId, video, from);
    return true;
}

}  // namespace quilta::devserver
