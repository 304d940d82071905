// The chat engine at workspace scale: applying a bootstrap of 5,000 conversations and 10,000 users
// (decode + apply + persist), and a cold start from a cache of that size until the conversation
// list is available.
#include "chat/engine/chat_controller.h"
#include "core/net/session.h"
#include "core/store/db.h"
#include "platform/prefs.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace quilta;

namespace {

constexpr int kConversations = 5000;
constexpr int kUsers = 10000;

QJsonObject user(int id) {
    return QJsonObject{{"id", id},
                       {"name", QStringLiteral("Colleague number %1").arg(id)},
                       {"email", QStringLiteral("user%1@company.example").arg(id)},
                       {"avatar_url", QStringLiteral("https://chat.example/avatars/%1.jpg").arg(id)},
                       {"presence", id % 3 == 0 ? "online" : "offline"},
                       {"department_name", "Sales"},
                       {"role", "member"}};
}

QJsonObject conversation(int id) {
    return QJsonObject{{"id", id},
                       {"type", id % 5 == 0 ? "group" : "direct"},
                       {"name", QStringLiteral("Conversation %1").arg(id)},
                       {"last_message_at", QStringLiteral("2024-05-%1 10:%2:%3")
                                               .arg(1 + id % 28, 2, 10, QLatin1Char('0'))
                                               .arg(id % 60, 2, 10, QLatin1Char('0'))
                                               .arg(id / 60 % 60, 2, 10, QLatin1Char('0'))},
                       {"last_message_preview", "See you at the meeting tomorrow, I will bring the documents."},
                       {"unread_count", id % 4},
                       {"other_user", user(100000 + id)}};
}

// The reply body as the server sends it (JSON text), decoded in the measured loop.
QByteArray bootstrapText() {
    QJsonArray convs;
    for (int i = 1; i <= kConversations; ++i) convs.append(conversation(i));
    QJsonArray users;
    for (int i = 1; i <= kUsers; ++i) users.append(user(i));
    const QJsonObject reply{{"current_user", user(7)},
                            {"conversations", convs},
                            {"contacts", users},
                            {"personal_contacts", QJsonArray{}},
                            {"agents", QJsonArray{}},
                            {"groups", QJsonArray{}},
                            {"cache_revisions", QJsonObject{{"conversations", "r1"}, {"contacts", "r2"}}}};
    return QJsonDocument(reply).toJson(QJsonDocument::Compact);
}

struct World {
    QTemporaryDir dir;
    World() {
        Prefs::resetForTest(dir.filePath("prefs.ini"));
        LocalDb::resetForTest(dir.filePath("quilta.db"));
    }
    ~World() {
        LocalDb::resetForTest();
        Prefs::resetForTest();
    }
};

void BM_ApplyBootstrap(benchmark::State& state) {
    World world;
    const QByteArray text = bootstrapText();
    ChatController engine;
    for (auto _ : state) {
        const QJsonObject reply = QJsonDocument::fromJson(text).object();
        engine.applyBootstrap(reply);  // the workspace lists are written before it returns
        LocalDb::I().putKv("workspace_payload", QJsonObject{{"conversations", reply.value("conversations")},
                                                            {"contacts", reply.value("contacts")}});
        benchmark::DoNotOptimize(engine.conversations.value().size());
        // Next round: a different list, so every block is assigned again.
        state.PauseTiming();
        engine.conversations.set({});
        engine.contacts.set({});
        state.ResumeTiming();
    }
    state.counters["conversations"] = kConversations;
    state.counters["users"] = kUsers;
}
BENCHMARK(BM_ApplyBootstrap)->Unit(benchmark::kMillisecond)->Iterations(5);

QCoro::Task<void> loadOnly(ChatController* engine) {
    co_await engine->loadCache();
}

void BM_ColdStartFromCache(benchmark::State& state) {
    World world;
    {
        ChatController filler;
        filler.applyBootstrap(QJsonDocument::fromJson(bootstrapText()).object());
        LocalDb::I().close();
    }
    for (auto _ : state) {
        LocalDb::I().close();  // cold: the database opens again
        ChatController engine;
        loadOnly(&engine);     // the load never waits: it has finished when this returns
        if (engine.conversations.value().size() != kConversations) state.SkipWithError("cache not loaded");
        benchmark::DoNotOptimize(engine.conversations.value().size());
    }
}
BENCHMARK(BM_ColdStartFromCache)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
