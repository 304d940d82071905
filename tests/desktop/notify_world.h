#pragma once
// One test's world for desktop notifications: a real chat engine fed by the fake chat server over
// loopback (realtime WebSocket included), the notifier over the freedesktop client on a private
// bus with the stand-in server, and the desktop window's focus and attention given by the test.
#include "chat/engine/conversation_notifications.h"
#include "desktop/desktop_notify.h"
#include "desktop/desktop_startup.h"
#include "desktop/desktop_window.h"
#include "desktop/freedesktop_notifications.h"
#include "desktop/push_service.h"
#include "chat/engine/engine_test_env.h"
#include "desktop/fake_notification_server.h"
#include "support/fake_chat_sync.h"

#include <QtWidgets/QWidget>

#include <memory>

namespace quilta::test {

inline constexpr qint64 kNotifyMe = 7;
inline constexpr qint64 kDudConversation = 12;  // direct, with Dud (user 40)
inline constexpr qint64 kSalesGroup = 30;       // group "Sales"
inline constexpr qint64 kOtherConversation = 3;

// A message from Dud (user 40) as the chat server sends it.
inline QJsonObject dudMessage(qint64 id, const QString& body = QStringLiteral("Are we still on for 3pm?")) {
    return QJsonObject{{"id", id},
                       {"sender_id", 40},
                       {"sender_name", "Dud"},
                       {"body", body},
                       {"created_at", FakeChatSync::timeText(id)}};
}

struct NotifyWorld {
    PrivateNotificationBus bus;
    std::unique_ptr<EngineTestEnv> env;
    std::unique_ptr<FakeChatSync> sync;
    bool focused = true;
    int attention = 0;
    int hookCalls = 0;
    FreedesktopNotifications* service = nullptr;  // owned by DesktopNotify

    FakeNotificationServer& server() { return bus.server; }
    ChatController& engine() { return env->e(); }
    FakeHttpServer& chat() { return env->api.servers.chat(); }

    // Everything up to a started engine with a connected realtime channel; false (with a QVERIFY
    // message) when something did not come up.
    bool start(const QStringList& caps = {QStringLiteral("actions"), QStringLiteral("body")}) {
        bus.server.caps = caps;
        if (!bus.start()) {
            qWarning("%s", qPrintable(bus.error()));
            return false;
        }
        env = std::make_unique<EngineTestEnv>();
        env->api.useManualClock(1'700'000'000'000LL);
        env->signIn(kNotifyMe);
        sync = std::make_unique<FakeChatSync>(chat(), kNotifyMe);
        QJsonObject dud = convJson(kDudConversation, FakeChatSync::timeText(90), 0, 40);
        dud.insert("other_user", QJsonObject{{"id", 40}, {"name", "Dud"}, {"presence", "online"}});
        dud.remove("name");  // a direct conversation is named after the other person
        const QJsonObject sales{{"id", kSalesGroup}, {"type", "group"}, {"name", "Sales"},
                                {"last_message_at", FakeChatSync::timeText(80)}, {"unread_count", 0}};
        const QJsonObject other = convJson(kOtherConversation, FakeChatSync::timeText(70), 0, 41);
        QJsonArray list;
        for (const QJsonObject& c : {dud, sales, other}) {
            sync->setConversation(c);
            list.append(c);
        }
        env->backend.setBlock("conversations", list);
        env->backend.setBlock("realtime", env->api.servers.realtimeBlock("rt"));
        chat().on(Route::chatAction("translation_prefs"), Reply::json(QJsonObject{{"ok", true}}));
        chat().on(Route::chatAction("reply_mode"), Reply::json(QJsonObject{{"ok", true}}));
        chat().on(Route::chatAction("mark_read"), Reply::json(QJsonObject{{"ok", true}}));
        chat().on(Route::chatAction("send_message"), Reply::json(QJsonObject{{"ok", true}}));

        DesktopWindow::Env windowEnv;
        windowEnv.screens = [] { return QList<QRect>{QRect(0, 0, 1440, 900)}; };
        windowEnv.trayAvailable = [] { return false; };
        windowEnv.badge = [](int, const QString&) {};
        windowEnv.quitApp = [] {};
        windowEnv.focused = [this] { return focused; };
        windowEnv.attention = [this] { ++attention; };
        DesktopWindow::resetForTest(windowEnv);
        DesktopStartup::resetForTest();
        PushService::resetForTest();
        auto client = std::make_unique<FreedesktopNotifications>(bus.clientName);
        service = client.get();
        DesktopNotify::resetForTest(std::move(client));
        DesktopNotify::I().init(engine());
        // Counts the hook's runs, so a test knows when a decision has been taken.
        const auto decide = engine().onMessageCreated;
        engine().onMessageCreated = [this, decide](qint64 id) {
            decide(id);
            ++hookCalls;
        };

        if (!env->startAndSync()) return false;
        if (!waitUntil([this] { return engine().realtime().state().value() == Realtime::kConnected; }, 5000)) return false;
        if (!env->api.servers.realtime().waitForOpenCount(1)) return false;
        // The warm-up after the bootstrap opens the newest conversations.
        if (!waitUntil([this] { return sync->count("open_conversation") >= 3 && !engine().warmup().running(); }, 5000)) return false;
        if (!waitUntil([this] { return !engine().isSyncing(kDudConversation) && !engine().isSyncing(kSalesGroup); }, 5000))
            return false;
        chat().clearRequests();
        return waitUntil([this] { return service->capabilitiesKnown(); }, 5000);
    }

    ~NotifyWorld() {
        DesktopNotify::resetForTest();
        setConversationNotificationCanceller({});
        PushService::resetForTest();
        DesktopWindow::resetForTest();
        DesktopStartup::resetForTest();
        sync.reset();
        env.reset();
    }

    // The signed-in user's manual presence ("busy", "away", "" for automatic).
    void setPresence(const QString& manual) {
        ChatUser::Fields f;
        f.id = kNotifyMe;
        f.name = QStringLiteral("Test User");
        f.manualPresence = manual;
        runTask(Session::I().setUser(ChatUser(f)));
    }

    // Puts the message on the server, announces it over the realtime channel, and waits until the
    // notifier has decided and every notification call it made has reached the stand-in.
    bool deliver(qint64 conversationId, const QJsonObject& message) {
        sync->putMessage(conversationId, message);
        return announce(conversationId, message.value("sender_id").toInteger());
    }
    bool announce(qint64 conversationId, qint64 senderId) {
        const int before = hookCalls;
        const QJsonObject event{{"type", "message_created"},
                                {"data", QJsonObject{{"conversation_id", conversationId}, {"sender_id", senderId}}}};
        if (env->api.servers.pushRealtimeEvent(event) != 1) return false;
        if (!waitUntil([this, before] { return hookCalls > before; }, 5000)) return false;
        return bus.settle();
    }
};

}  // namespace quilta::test
