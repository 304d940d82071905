#pragma once
// Voice and video calls in the demo: the calls interface (tests/support/fake_calls_server.*) on
// the chat server, a realtime "call_signal" event to the app for each signal queued for the demo
// user, and colleagues who take part in calls with the same media engine as the app (test tone
// and test picture, loopback only):
//
//   Aiko Tanaka (2)   answers after 2.5 s, sends her tone (and picture for a video call), hangs
//                     up after 60 s; "call me" / "video call me" to her makes her call 3 s later
//   Bruno Costa (3)   declines after 3 s
//   Chen Wei (4)      is on another call: busy
//   Dana Okafor (5)   never answers (the caller gives up after 55 s)
//   anyone else       rings without answering, like Dana
//
// The call history (demo_call_history.*) starts with a week of calls; every call of the demo
// user through this interface adds its record when it ends.
#include "demo_workspace.h"
#include "support/fake_call_history.h"
#include "support/fake_calls_server.h"
#include "support/fake_servers.h"

#include <QtCore/QHash>
#include <QtCore/QObject>

#include <functional>
#include <memory>

namespace quilta::devserver {

class DemoCallPeer;

class DemoCalls : public QObject {
    Q_OBJECT
public:
    struct Timing {
        int answerMs = 2500;
        int declineMs = 3000;
        int callBackMs = 3000;
        int hangUpMs = 60000;
        int giveUpMs = 55000;
    };
    static constexpr qint64 kAnswers = 2;
    static constexpr qint64 kDeclines = 3;
    static constexpr qint64 kBusy = 4;
    static constexpr qint64 kNeverAnswers = 5;

    // `userOfToken`: the user a bearer token of the demo's sign-in is signed in as (the demo user
    // or an account signed up while the server runs), 0 for an unknown token.
    DemoCalls(quilta::test::FakeServers& servers, const DemoWorkspace& workspace,
              std::function<qint64(const QByteArray&)> userOfToken, QObject* parent = nullptr);
    ~DemoCalls() override;

    quilta::test::FakeCallsServer& server() { return server_; }
    quilta::test::FakeCallHistory& history() { return history_; }
    void setTiming(const Timing& timing) { timing_ = timing; }
    const Timing& timing() const { return timing_; }

    // A message of the demo user or an account (`from`): "call me" or "video call me" to Aiko
    // makes her call back. True when it was one of those.
    bool onMessage(qint64 conversationId, const QString& text, qint64 from);
    // An account signed up while the server runs: it can call and be called in its own direct
    // conversations, and its calls go to its own history (`accountHistory`).
    void addAccount(const DemoWorkspace& account);

    DemoCallPeer* peer(qint64 userId) const { return peers_.value(userId); }

    // The history entry of a colleague or group never called in a conversation of `workspace`
    // (an empty history, not an unknown one); none for another kind of conversation.
    static std::optional<QJsonObject> contactWithoutCalls(const DemoWorkspace& workspace, qint64 conversationId);

    // The call history of a signed-up account (its own, empty at first); none for the demo
    // user, who has the demo's history.
    std::function<quilta::test::FakeCallHistory*(qint64 userId)> accountHistory;

private:
    void noteSignal(const QJsonObject& signal);
    // The history a user of the app keeps calls in (none for a colleague).
    quilta::test::FakeCallHistory* historyOf(qint64 userId);

    quilta::test::FakeServers& servers_;
    quilta::test::FakeCallsServer server_;
    qint64 meId_;
    Timing timing_;
    QHash<qint64, DemoCallPeer*> peers_;
    QHash<qint64, qint64> directWith_;  // colleague → the direct conversation with the demo user
    QHash<qint64, QHash<qint64, qint64>> accountDirect_;  // account → colleague → their direct conversation
    std::function<qint64(const QByteArray&)> userOfToken_;
    quilta::test::FakeCallHistory history_;
    struct Tracked {
        qint64 startedMs = 0;
        qint64 acceptedMs = 0;
        bool recorded = false;
    };
    QHash<qint64, Tracked> tracked_;  // session id → what the history needs
};

}  // namespace quilta::devserver
