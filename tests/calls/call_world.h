#pragma once
// Two users who call each other: each has a call controller with its own in-process media
// engine (test sources, loopback), its own bearer token and its own view of the conversation,
// all over the fake calls server on loopback. A queued signal wakes the receiver's drain, as the
// realtime "call_signal" event does in the app. The controllers' time runs on a ManualClock
// (deadlines, the poll pause, the 3-s drain); the media and HTTP run in real time.
#include "call_peer_pair.h"
#include "call_run.h"
#include "calls/call_controller.h"
#include "core/base/fire_and_forget.h"
#include "core/net/api_test_env.h"
#include "core/models/conversation.h"
#include "core/net/api_params.h"
#include "support/fake_calls_server.h"

#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

#include <memory>

namespace quilta::test {

// A request to the calls interface as the app makes it (Api's envelope), with this side's token.
inline QCoro::Task<QJsonObject> callsRequestAs(QUrl base, QByteArray token, QString action, ApiParams params) {
    ApiParams fields{{QStringLiteral("action"), action}};
    for (const auto& e : params.entries()) fields.set(e.first, e.second);
    QUrl url(base.toString() + QStringLiteral("modules/chat_calls/api"));
    url.setQuery(QStringLiteral("action=") + action);
    const QByteArray body = encodeForm(fields);
    // Named, not written in place: GCC 12 destroys a std::function temporary of a co_await twice.
    const std::function<QNetworkReply*()> send = [url, token, body]() -> QNetworkReply* {
        QNetworkRequest request(url);
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
        request.setRawHeader("Authorization", "Bearer " + token);
        return Api::I().client().post(request, body);
    };
    co_return co_await Api::I().handle(send);
}

struct CallSide {
    qint64 userId = 0;
    QByteArray token;
    QString name;
    std::unique_ptr<DesktopCalls> desktop;
    std::unique_ptr<QuiltaCalls> facade;
    std::unique_ptr<CallController> controller;
    QStringList toasts;
    QStringList tones;
    int windowShows = 0;
    bool signedIn = true;
    bool wakes = true;  // a queued signal wakes this side's drain

    CallEngine* engine() const { return desktop->engine(); }
    bool connected() const {
        const CallMediaState& m = controller->media.value();
        return m.connectedAt.has_value() && !m.reconnecting;
    }
    bool idle() const { return !controller->active.value() && !controller->incoming.value(); }
};

class CallWorld {
public:
    static constexpr qint64 kConversation = 101;

    explicit CallWorld(CallEngineOptions options = loopbackCallOptions()) {
        // The calls' own clock: Api's time-outs keep the system clock.
        manual = std::make_unique<ManualClock>(1'700'000'000'000LL);
        clock = manual.get();
        calls.addUser("tok-ana", 1, QStringLiteral("Ana Souza"));
        calls.addUser("tok-bruno", 2, QStringLiteral("Bruno Lima"));
        calls.addUser("tok-chen", 3, QStringLiteral("Chen Wei"));
        calls.setConversation(kConversation, {1, 2});
        calls.install(env.servers.chat());
        make(a, 1, "tok-ana", QStringLiteral("Ana Souza"), 2, QStringLiteral("Bruno Lima"), options);
        make(b, 2, "tok-bruno", QStringLiteral("Bruno Lima"), 1, QStringLiteral("Ana Souza"), options);
        calls.onSignal = [this](qint64 userId, const QJsonObject&) {
            CallSide* side = userId == 1 ? &a : userId == 2 ? &b : nullptr;
            if (side && side->wakes) side->controller->drainSignals();
        };
        a.controller->attach();
        b.controller->attach();
    }

    ~CallWorld() {
        calls.onSignal = nullptr;
        for (CallSide* side : {&a, &b}) {
            side->controller.reset();
            side->desktop->dispose();
        }
    }

    // The requests of one action, in order, with their form fields.
    QList<RecordedRequest> requests(const QString& action) {
        return env.servers.chat().requests(Route::endpointAction("POST", QString::fromLatin1(FakeCallsServer::kPath), action));
    }

    // Runs the event loop (and lets the poll pause pass on the clock) until `done` holds.
    bool settle(const std::function<bool()>& done, int timeoutMs = 10000) {
        QElapsedTimer waited;
        waited.start();
        while (!done()) {
            if (waited.elapsed() > timeoutMs) return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(5);
        }
        return true;
    }

    // Places a call from a to b and lets b answer; both connected.
    bool connectCall(bool video) {
        fireAndForget(a.controller->startCall(kConversation, video));
        if (!settle([this] { return b.controller->incoming.value().has_value(); })) return false;
        fireAndForget(b.controller->acceptIncomingCall());
        return settle([this] { return a.connected() && b.connected(); }, 15000);
    }

    ApiTestEnv env;
    std::unique_ptr<ManualClock> manual;
    ManualClock* clock = nullptr;
    FakeCallsServer calls;
    CallSide a;
    CallSide b;

private:
    void make(CallSide& side, qint64 userId, const QByteArray& token, const QString& name, qint64 otherId,
              const QString& otherName, const CallEngineOptions& options) {
        side.userId = userId;
        side.token = token;
        side.name = name;
        side.desktop = std::make_unique<DesktopCalls>(options);
        side.facade = std::make_unique<QuiltaCalls>(*side.desktop);
        QObject::connect(side.desktop.get(), &DesktopCalls::toneRequested, side.desktop.get(),
                         [&side](const QString& kind) { side.tones << kind; });
        const Conversation conversation = Conversation::fromJson(QJsonObject{
            {"id", kConversation},
            {"type", "direct"},
            {"other_user", QJsonObject{{"id", otherId}, {"name", otherName}}}});
        CallSide* s = &side;
        const QUrl base = env.servers.chatUrl();
        CallController::Env e;
        e.calls = [s, base](const QString& action, const ApiParams& params) { return callsRequestAs(base, s->token, action, params); };
        e.token = [s] { return s->signedIn ? QString::fromLatin1(s->token) : QString(); };
        e.media = side.facade.get();
        e.conversation = [conversation](qint64 id) -> std::optional<Conversation> {
            if (id == kConversation) return conversation;
            return std::nullopt;
        };
        e.toast = [s](const QString& text) { s->toasts << text; };
        e.showWindow = [s] { ++s->windowShows; };
        e.clock = clock;
        side.controller = std::make_unique<CallController>(std::move(e));
    }
};

}  // namespace quilta::test
