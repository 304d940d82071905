// The chat engine at workspace scale. The bootstrap as the app runs it: the reply of a fake chat
// server on loopback, on a thread of its own (1,000/2,000, 5,000/10,000 and 20,000/40,000
// conversations/users), from an empty list and over the lists held, through the HTTP client, the
// decode, the records, the list and the workspace cache; beside the total, the longest time the UI thread did not turn its event loop
// (max_ui_block_ms) and the most CPU time it spent between two turns (max_ui_busy_ms), the time
// until the list held its first screen of the new rows (first_screen_ms) and until every list
// was applied (applied_ms); the measured time runs until the workspace cache is written too. The
// decode of that reply on its own, a cold start from a cache of 5,000 conversations until
// the list is available, and the conversation look-ups a view of the list makes.
#include "chat/engine/chat_controller.h"
#include "core/net/api.h"
#include "core/net/app_config.h"
#include "core/net/session.h"
#include "core/store/db.h"
#include "platform/prefs.h"
#include "platform/secure_store.h"
#include "support/fake_servers.h"
#include "support/run_task.h"
#include "support/wait_until.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtCore/QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <ctime>
#include <functional>
#include <memory>

using namespace quilta;

namespace {

constexpr int kColdConversations = 5000;
constexpr int kFirstScreen = 30;  // rows of the list on a tall window

QJsonObject user(int id) {
    return QJsonObject{{"id", id},
                       {"name", QStringLiteral("Colleague number %1").arg(id)},
                       {"email", QStringLiteral("user%1@company.example").arg(id)},
                       {"avatar_url", QStringLiteral("https://chat.example/avatars/%1.jpg").arg(id)},
                       {"presence", id % 3 == 0 ? "online" : "offline"},
                       {"department_name", "Sales"},
                       {"role", "member"}};
}

// `moved`: the conversation had a new message since (in June), an unread one.
QJsonObject conversation(int id, bool moved = false) {
    return QJsonObject{{"id", id},
                       {"type", id % 5 == 0 ? "group" : "direct"},
                       {"name", QStringLiteral("Conversation %1").arg(id)},
                       {"last_message_at", QStringLiteral("2024-%1-%2 10:%3:%4")
                                               .arg(moved ? "06" : "05")
                                               .arg(1 + id % 28, 2, 10, QLatin1Char('0'))
                                               .arg(id % 60, 2, 10, QLatin1Char('0'))
                                               .arg(id / 60 % 60, 2, 10, QLatin1Char('0'))},
                       {"last_message_preview", moved ? "One more thing about the documents: page 4 changed."
                                                      : "See you at the meeting tomorrow, I will bring the documents."},
                       {"unread_count", id % 4 + (moved ? 1 : 0)},
                       {"other_user", user(100000 + id)}};
}

// The conversations a reconnect finds with new messages: 50 spread over the list.
constexpr int kMovedConversations = 50;
bool movedSince(int id, int conversations) {
    return id % std::max(1, conversations / kMovedConversations) == 0;
}

// The reply body as the server sends it (JSON text); `later`: the same workspace after new
// messages came to some conversations.
QByteArray bootstrapText(int conversations, int users, bool later = false) {
    QJsonArray convs;
    for (int i = 1; i <= conversations; ++i) convs.append(conversation(i, later && movedSince(i, conversations)));
    QJsonArray contacts;
    for (int i = 1; i <= users; ++i) contacts.append(user(i));
    const QJsonObject reply{{"current_user", user(7)},
                            {"conversations", convs},
                            {"contacts", contacts},
                            {"personal_contacts", QJsonArray{}},
                            {"agents", QJsonArray{}},
                            {"groups", QJsonArray{}},
                            {"cache_revisions", QJsonObject{{"conversations", "r1"}, {"contacts", "r2"}}}};
    return QJsonDocument(reply).toJson(QJsonDocument::Compact);
}

// The ids of the first screen of the list once the reply is applied: newest activity first.
QList<qint64> firstScreenIds(int conversations, bool later = false) {
    QList<QPair<QString, qint64>> order;
    for (int i = 1; i <= conversations; ++i)
        order.append({conversation(i, later && movedSince(i, conversations)).value("last_message_at").toString(), i});
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    QList<qint64> out;
    for (int i = 0; i < std::min<int>(kFirstScreen, int(order.size())); ++i) out.append(order[i].second);
    return out;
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

// The fake servers on a thread of their own. In the app the server is another machine: here it
// would write its reply (15 MB at 20k) into the socket on the UI thread, in turns that grow with
// the workspace and are no part of the app's. The servers are made, set up (`setUp`, on their
// thread) and ended there.
class ServerThread {
public:
    explicit ServerThread(const std::function<void(test::FakeServers&)>& setUp) {
        thread_.start();
        context_.moveToThread(&thread_);
        onThread([&] {
            servers_ = std::make_unique<test::FakeServers>();
            setUp(*servers_);
        });
    }
    ~ServerThread() {
        onThread([this] { servers_.reset(); });
        thread_.quit();
        thread_.wait();
    }
    test::FakeServers& servers() { return *servers_; }

private:
    void onThread(const std::function<void()>& work) {
        QMetaObject::invokeMethod(&context_, work, Qt::BlockingQueuedConnection);
    }
    QThread thread_;
    QObject context_;
    std::unique_ptr<test::FakeServers> servers_;
};

// The world of a signed-in app: the fake servers (set up by `setUp` on their thread), a fresh
// client and session.
struct ServerWorld : World {
    ServerThread server;
    explicit ServerWorld(const std::function<void(test::FakeServers&)>& setUp) : server(setUp) {
        server.servers().applyEnvironment();
        AppConfig::resetForTest();
        SecureStore::resetForTest(std::make_unique<MemorySecureStoreBackend>());
        Session::resetForTest();
        Api::resetForTest();
        ChatUser::Fields f;
        f.id = 7;
        f.name = QStringLiteral("Bench User");
        test::runTask(Session::I().login(QStringLiteral("tok"), ChatUser(f)));
    }
    ~ServerWorld() {
        Api::resetForTest();
        Session::resetForTest();
    }
};

// The CPU time the calling thread has used, in ms.
double threadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// While it runs: the longest gap between two turns of the UI thread's event loop (a 1 ms timer's
// largest gap), and the most CPU time the UI thread spent between two turns (on a loaded machine
// a long gap can be the thread waiting for a core rather than busy), in ms.
class UiBlockMeter {
public:
    UiBlockMeter() {
        tick_.setTimerType(Qt::PreciseTimer);
        tick_.setInterval(1);
        QObject::connect(&tick_, &QTimer::timeout, [this] { turn(); });
        gap_.start();
        cpuAt_ = threadCpuMs();
        tick_.start();
    }
    void stop() {
        tick_.stop();
        turn();
    }
    double blockMs() const { return double(longest_) / 1e6; }
    double busyMs() const { return busiest_; }

private:
    void turn() {
        longest_ = std::max(longest_, gap_.nsecsElapsed());
        gap_.restart();
        const double cpu = threadCpuMs();
        busiest_ = std::max(busiest_, cpu - cpuAt_);
        cpuAt_ = cpu;
    }
    QTimer tick_;
    QElapsedTimer gap_;
    qint64 longest_ = 0;
    double cpuAt_ = 0;
    double busiest_ = 0;
};

QCoro::Task<void> refreshThenFlag(ChatController* engine, bool* done) {
    co_await engine->refreshWorkspace(true);
    *done = true;
}

// Held (second argument 1): the bootstrap of a reconnect or a return to the foreground, over
// the list and directory the engine holds; the server's reply alternates between the workspace
// and the workspace after new messages came to 50 conversations, so each pass moves those to
// the top or back. Otherwise each pass starts from an empty list.
void BM_Bootstrap(benchmark::State& state) {
    const int conversations = int(state.range(0));
    const bool held = state.range(1) != 0;
    const int users = conversations * 2;
    const QByteArray text = bootstrapText(conversations, users);
    const QByteArray later = held ? bootstrapText(conversations, users, true) : text;
    const QList<qint64> firstOf[2] = {firstScreenIds(conversations), firstScreenIds(conversations, held)};
    auto passes = std::make_shared<std::atomic<int>>(0);
    ServerWorld world([&text, &later, passes](test::FakeServers& servers) {
        servers.chat().on(test::Route::chatAction(QStringLiteral("bootstrap")),
                          [text, later, passes](const test::RecordedRequest&) {
                              return test::Reply::text(passes->fetch_add(1) % 2 == 0 ? text : later,
                                                       "application/json; charset=utf-8");
                          });
    });
    ChatController engine;
    test::runTask(engine.start());
    test::waitUntil([&engine] { return !engine.syncing.value(); }, 60000);
    test::waitUntil([&engine, conversations] { return engine.conversations.value().size() == conversations; }, 60000);

    double block = 0, busy = 0, firstScreen = 0, worstFirst = 0, applied = 0, worstApplied = 0;
    QElapsedTimer since;
    bool shown = false;
    const QList<qint64>* first = &firstOf[0];
    // Applied: the whole list and the directory are in the engine (the cache may still be written).
    // Over a held list that is when the passes' last list is set.
    QObject::connect(&engine.contacts, &ObservableBase::changed, [&] {
        if (applied < 0 && engine.contacts.value().size() == users && engine.conversations.value().size() == conversations)
            applied = double(since.nsecsElapsed()) / 1e6;
    });
    QObject::connect(&engine.conversations, &ObservableBase::changed, [&] {
        const QList<Conversation>& list = engine.conversations.value();
        if (held && applied < 0 && list.size() == conversations && shown) applied = double(since.nsecsElapsed()) / 1e6;
        if (shown || list.size() < first->size()) return;
        for (int i = 0; i < first->size(); ++i)
            if (list[i].id() != (*first)[i]) return;
        shown = true;
        firstScreen = double(since.nsecsElapsed()) / 1e6;
    });
    for (auto _ : state) {
        state.PauseTiming();
        if (!held) {
            engine.conversations.set({});
            engine.contacts.set({});
        }
        first = &firstOf[passes->load() % 2];
        shown = false;
        firstScreen = -1;
        applied = -1;
        state.ResumeTiming();

        bool done = false;
        UiBlockMeter meter;
        since.start();
        refreshThenFlag(&engine, &done);
        while (!done) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        meter.stop();
        block = std::max(block, meter.blockMs());
        busy = std::max(busy, meter.busyMs());
        if (firstScreen < 0 || engine.conversations.value().size() != conversations) state.SkipWithError("not applied");
        worstFirst = std::max(worstFirst, firstScreen);
        worstApplied = std::max(worstApplied, applied);
    }
    test::runTask(engine.stop());
    state.counters["max_ui_block_ms"] = block;
    state.counters["max_ui_busy_ms"] = busy;
    state.counters["first_screen_ms"] = worstFirst;
    state.counters["applied_ms"] = worstApplied;
    state.counters["payload_MB"] = double(text.size()) / (1024.0 * 1024.0);
    state.counters["users"] = users;
}
BENCHMARK(BM_Bootstrap)
    ->ArgsProduct({{1000, 5000, 20000}, {0, 1}})
    ->ArgNames({"conversations", "held"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// The decode of a 5,000/10,000 bootstrap reply into its map.
void BM_DecodeReply(benchmark::State& state) {
    const QByteArray text = bootstrapText(5000, 10000);
    for (auto _ : state) benchmark::DoNotOptimize(Api::decodeBody(text).size());
    state.SetBytesProcessed(int64_t(state.iterations()) * text.size());
}
BENCHMARK(BM_DecodeReply)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ApplyBootstrap(benchmark::State& state) {
    World world;
    const QByteArray text = bootstrapText(5000, 10000);
    ChatController engine;
    for (auto _ : state) {
        const QJsonObject reply = QJsonDocument::fromJson(text).object();
        engine.applyBootstrap(reply);
        benchmark::DoNotOptimize(engine.conversations.value().size());
        // Next round: a different list, so every block is assigned again.
        state.PauseTiming();
        engine.conversations.set({});
        engine.contacts.set({});
        state.ResumeTiming();
    }
    state.counters["conversations"] = 5000;
    state.counters["users"] = 10000;
}
BENCHMARK(BM_ApplyBootstrap)->Unit(benchmark::kMillisecond)->Iterations(5);

// The engine's list of `n` conversations, newest first.
QList<Conversation> sortedList(int n) {
    QList<Conversation> list;
    list.reserve(n);
    for (int i = 1; i <= n; ++i) list.append(Conversation::fromJson(conversation(i)));
    return ConversationListStore::sorted(list);
}

// Gives the engine `list` as a new list (another value than the one it holds), outside the
// measured time, as each change of the workspace gives the views.
void setNewList(benchmark::State& state, ChatController& engine, const QList<Conversation>& list) {
    state.PauseTiming();
    engine.conversations.set({});
    engine.conversations.set(list);
    state.ResumeTiming();
}

// What a view of the list asks at each refresh: whether each of its conversations is muted (a
// look-up of every row in the engine's list).
void BM_MutedOfEveryRow(benchmark::State& state) {
    World world;
    const QList<Conversation> sorted = sortedList(int(state.range(0)));
    ChatController engine;
    int muted = 0;
    for (auto _ : state) {
        setNewList(state, engine, sorted);
        for (const Conversation& c : engine.conversations.value()) muted += engine.isMuted(c.id()) ? 1 : 0;
    }
    benchmark::DoNotOptimize(muted);
    state.SetItemsProcessed(int64_t(state.iterations()) * sorted.size());
}
BENCHMARK(BM_MutedOfEveryRow)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

// What a single screen asks after each change of the list (the open conversation's record): one
// look-up in each new list.
void BM_OneLookUpPerList(benchmark::State& state) {
    World world;
    const QList<Conversation> sorted = sortedList(int(state.range(0)));
    const qint64 wanted = sorted.at(sorted.size() / 2).id();
    ChatController engine;
    qint64 found = 0;
    for (auto _ : state) {
        setNewList(state, engine, sorted);
        found += engine.conversation(wanted)->id();
    }
    benchmark::DoNotOptimize(found);
}
BENCHMARK(BM_OneLookUpPerList)->Arg(5000)->Arg(20000)->Unit(benchmark::kMicrosecond);

QCoro::Task<void> loadOnly(ChatController* engine) {
    co_await engine->loadCache();
}

void BM_ColdStartFromCache(benchmark::State& state) {
    World world;
    {
        ChatController filler;
        filler.applyBootstrap(QJsonDocument::fromJson(bootstrapText(kColdConversations, 10000)).object());
        test::runTask(filler.persistWorkspace());
        LocalDb::I().close();
    }
    const QList<qint64> first = firstScreenIds(kColdConversations);
    double firstScreen = 0;
    for (auto _ : state) {
        LocalDb::I().close();  // cold: the database opens again
        QElapsedTimer since;
        since.start();
        ChatController engine;
        double shown = -1;
        QObject::connect(&engine.conversations, &ObservableBase::changed, [&] {
            if (shown < 0 && !engine.conversations.value().isEmpty()) shown = double(since.nsecsElapsed()) / 1e6;
        });
        test::runTask(loadOnly(&engine));
        const QList<Conversation>& list = engine.conversations.value();
        if (list.size() < first.size() || list.first().id() != first.first()) state.SkipWithError("cache not loaded");
        firstScreen = std::max(firstScreen, shown);
        benchmark::DoNotOptimize(list.size());
    }
    // The time until the list held the cached conversations (the measured time is the whole load).
    state.counters["first_screen_ms"] = firstScreen;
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
