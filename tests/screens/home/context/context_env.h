#pragma once
// A world for the Suppliers tab tests: the engine against the fake chat server (context actions
// answered by the stateful business fake), a hand-driven clock, a window that shows toasts, and
// records of what the tab asked its shell to do.
#include "chat/engine/engine_test_env.h"
#include "screens/home/context/context_tab.h"
#include "support/fake_business_tasks.h"
#include "support/wait_until.h"
#include "widgets/toast.h"

#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>

namespace quilta::test {

// A context conversation as the chat server lists it.
inline QJsonObject ctxJson(qint64 id, const QString& type, qint64 demandId, const QJsonObject& context = {},
                           const QJsonObject& extra = {}) {
    QJsonObject ctx{{"type", type}, {"id", demandId}, {"code", QStringLiteral("c-%1").arg(demandId)},
                    {"title", QStringLiteral("Demand %1").arg(demandId)}, {"sector", "zr"}, {"audience", "internal"}};
    for (auto it = context.begin(); it != context.end(); ++it) ctx.insert(it.key(), it.value());
    QJsonObject c{{"id", id},
                  {"type", "group"},
                  {"source", "context"},
                  {"name", QStringLiteral("Demand %1").arg(demandId)},
                  {"has_messages", true},
                  {"last_message_at", "2024-05-02 09:00:00"},
                  {"last_message_preview", QStringLiteral("latest in %1").arg(id)},
                  {"context", ctx}};
    for (auto it = extra.begin(); it != extra.end(); ++it) c.insert(it.key(), it.value());
    return c;
}

struct ContextEnv {
    EngineTestEnv engine;
    FakeBusinessTasks business;
    ManualClock* clock = nullptr;
    QWidget window;
    QStringList opened;   // "open:<id>", "menu:<id>", "queue:<conversation id>"
    QStringList said;
    ContextTab* tab = nullptr;

    ContextEnv() {
        business.installChat(engine.api.servers.chat());
        clock = &engine.api.useManualClock(1'700'000'000'000LL);
        engine.signIn(7);
        window.resize(420, 720);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        messengerKey().attach(&window);
    }
    ~ContextEnv() {
        delete tab;
        messengerKey().attach(nullptr);
    }

    ChatController& e() { return engine.e(); }
    FakeHttpServer& chat() { return engine.api.servers.chat(); }
    int count(const QString& action) { return engine.requests(action); }
    RecordedRequest last(const QString& action) { return chat().requests(Route::chatAction(action)).last(); }

    // Builds the tab in the window (it asks for the list at once).
    ContextTab& build() {
        ContextTab::Callbacks callbacks;
        callbacks.onOpen = [this](qint64 id) { opened << QStringLiteral("open:%1").arg(id); };
        callbacks.onMenu = [this](const Conversation& c) { opened << QStringLiteral("menu:%1").arg(c.id()); };
        callbacks.onQueueItem = [this](const ExternalQueueItem& i) {
            opened << QStringLiteral("queue:%1").arg(i.conversationId());
        };
        tab = new ContextTab(e(), callbacks);
        window.layout()->addWidget(tab);
        QObject::connect(tab, &ContextTab::said, tab, [this](const QString& text) { said << text; });
        window.show();
        return *tab;
    }
    // Waits until the engine has answered `n` list requests in all.
    bool listed(int n) {
        return waitUntil([&] { return count("context_list") >= n && !e().contextStore().loading.value(); }, 5000);
    }
};

}  // namespace quilta::test
