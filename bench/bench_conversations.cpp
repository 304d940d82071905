// Workspace-sized decoding: a bootstrap reply with 5,000 conversations and 10,000 users, read
// into records, then the values a conversation list row asks for on every paint, then the
// cache form written back.
#include "core/models/chat_user.h"
#include "core/models/conversation.h"
#include "core/models/external_queue.h"
#include "core/models/fast_json.h"
#include "core/text/i18n.h"

#include <benchmark/benchmark.h>

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QRandomGenerator>

#include <thread>

using namespace quilta;

namespace {

constexpr int kConversations = 5000;
constexpr int kUsers = 10000;

QString stamp(QRandomGenerator& r) {
    return QStringLiteral("2024-%1-%2 %3:%4:%5")
        .arg(1 + r.bounded(12), 2, 10, QLatin1Char('0'))
        .arg(1 + r.bounded(28), 2, 10, QLatin1Char('0'))
        .arg(r.bounded(24), 2, 10, QLatin1Char('0'))
        .arg(r.bounded(60), 2, 10, QLatin1Char('0'))
        .arg(r.bounded(60), 2, 10, QLatin1Char('0'));
}

QJsonObject user(QRandomGenerator& r, int id) {
    static const char* presences[] = {"online", "away", "busy", "offline", ""};
    QJsonObject u{
        {"id", id},
        {"name", QStringLiteral("Colleague %1 Souza").arg(id)},
        {"email", QStringLiteral("user%1@example.com").arg(id)},
        {"avatar_url", QStringLiteral("/media/avatars/%1.jpg?sig=ab%2&expires=1700000000").arg(id).arg(r.bounded(1 << 20))},
        {"role", r.bounded(50) == 0 ? "BOT" : "MEMBER"},
        {"presence", presences[r.bounded(5)]},
        {"manual_status", r.bounded(4) == 0 ? "Online" : ""},
        {"is_bot", 0},
        {"is_agent", r.bounded(30) == 0 ? "1" : "0"},
        {"role_labels", QJsonObject{{"jp", "メンバー"}, {"en", "Member"}, {"pt", "Membro"}}},
        {"department_name", QStringLiteral("Department %1").arg(r.bounded(20))},
        {"phone", QStringLiteral("+55 11 9%1").arg(r.bounded(100000000))},
        {"last_seen_at", stamp(r)},
        {"conversation_id", r.bounded(3) == 0 ? QJsonValue(int(r.bounded(kConversations)) + 1) : QJsonValue()},
    };
    if (r.bounded(10) == 0) {
        u.insert("contact_scope", "personal");
        u.insert("contact_status", "accepted");
        u.insert("handle", QStringLiteral("handle%1").arg(id));
        u.insert("company_name", "ACME Ltda.");
    }
    return u;
}

QJsonObject conversation(QRandomGenerator& r, int id) {
    const int kind = r.bounded(100);
    QJsonObject c{
        {"id", id},
        {"last_message_at", stamp(r)},
        {"last_message_preview", QStringLiteral("Let us meet tomorrow at %1 to go over the quarterly numbers").arg(r.bounded(24))},
        {"unread_count", r.bounded(4) == 0 ? r.bounded(40) : 0},
        {"muted", r.bounded(10) == 0},
        {"is_participant", true},
        {"other_last_read_message_id", int(r.bounded(1000000))},
        {"created_at", stamp(r)},
        {"pinned_at", QJsonValue()},
        {"last_message_sender_id", int(r.bounded(kUsers))},
        {"member_count", 2 + r.bounded(30)},
    };
    if (kind < 60) {  // direct
        c.insert("type", "direct");
        c.insert("name", "");
        c.insert("other_user", user(r, 1 + r.bounded(kUsers)));
    } else if (kind < 85) {  // group
        c.insert("type", "group");
        c.insert("name", QStringLiteral("Project team %1").arg(id));
        c.insert("group_photo_url", QStringLiteral("/media/groups/%1.jpg").arg(id));
        c.insert("department_name", "Operations");
    } else if (kind < 95) {  // website visitor or portal
        const bool site = kind < 91;
        c.insert("type", "group");
        c.insert("source", site ? "site" : "");
        c.insert("name", QStringLiteral("Visitor %1").arg(id));
        c.insert("site_status", r.bounded(3) == 0 ? "resolved" : "");
        c.insert("thread_id", id * 7);
        c.insert("assignee", QJsonObject{{"id", r.bounded(2) ? 1 + r.bounded(kUsers) : 0},
                                         {"name", "Rui Costa"},
                                         {"avatar_url", "/media/avatars/4.jpg"}});
        c.insert("visitor", QJsonObject{{"name", "Visitor"}, {"email", "visitor@example.org"}, {"page", "/pricing"}});
        c.insert("external", QJsonObject{{"kind", site ? "site" : "portal"},
                                         {"party", site ? "website" : "client"},
                                         {"display_name", " ACME Ltd "},
                                         {"person", "Joana"},
                                         {"portal_url", "https://portal.example/t/9"},
                                         {"assigned_user_id", 4},
                                         {"has_group", true},
                                         {"status", "open"},
                                         {"role_labels", QJsonObject{{"pt", "Cliente"}, {"en", "Client"}, {"ja", "顧客"}}}});
    } else {  // business context
        c.insert("type", "group");
        c.insert("source", "context");
        c.insert("name", "");
        c.insert("context", QJsonObject{{"id", id},
                                        {"code", QStringLiteral("D-%1").arg(id)},
                                        {"title", QStringLiteral("Demand %1: contract review").arg(id)},
                                        {"type", "demand"},
                                        {"status", "open"},
                                        {"due_date", "2024-07-01"},
                                        {"entity_url", QStringLiteral("/demands/%1").arg(id)},
                                        {"client_name", "ACME Ltda."},
                                        {"participant_count", 5},
                                        {"audience", "internal"},
                                        {"sector", "legal"}});
    }
    return c;
}

const QByteArray& payload() {
    static const QByteArray text = [] {
        QRandomGenerator r(20240501);
        QJsonArray conversations, contacts, queueItems;
        for (int i = 1; i <= kConversations; ++i) conversations.append(conversation(r, i));
        for (int i = 1; i <= kUsers; ++i) contacts.append(user(r, i));
        for (int i = 0; i < 40; ++i)
            queueItems.append(QJsonObject{{"kind", i % 3 ? "site" : "portal"}, {"pending", i % 2 == 0},
                                          {"conversation_id", 4500 + i}, {"name", QStringLiteral("Visitor %1").arg(i)},
                                          {"status", "open"}, {"assigned_user_id", i % 4}});
        return QJsonDocument(QJsonObject{{"conversations", conversations},
                                         {"contacts", contacts},
                                         {"external_queue", QJsonObject{{"items", queueItems}, {"pending_extra", 3}}}})
            .toJson(QJsonDocument::Compact);
    }();
    return text;
}

struct Workspace {
    QList<Conversation> conversations;
    QList<ChatUser> contacts;
    std::optional<ExternalQueue> queue;
};

Workspace decode(const QByteArray& text) {
    const QJsonObject reply = QJsonDocument::fromJson(text).object();
    Workspace w;
    const QJsonArray conversations = reply.value(QLatin1String("conversations")).toArray();
    w.conversations.reserve(conversations.size());
    for (const QJsonValue& v : conversations)
        if (v.isObject()) w.conversations.append(Conversation::fromJson(v));
    const QJsonArray contacts = reply.value(QLatin1String("contacts")).toArray();
    w.contacts.reserve(contacts.size());
    for (const QJsonValue& v : contacts)
        if (v.isObject()) w.contacts.append(ChatUser::fromJson(v));
    w.queue = ExternalQueue::fromJson(reply.value(QLatin1String("external_queue")));
    return w;
}

// The records of a list of the parsed reply, read with `read`.
template <class T, class Read>
void fastList(const std::shared_ptr<const FastJsonDoc>& doc, simdjson::dom::object reply, const char* key, QList<T>& out,
              Read read) {
    simdjson::dom::array list;
    if (reply[key].get_array().get(list) != simdjson::SUCCESS) return;
    out.reserve(qsizetype(list.size()));
    for (const simdjson::dom::element e : list)
        if (e.is_object()) out.append(read(FastJsonValue{doc, e}));
}

// The same read straight from simdjson's parse of the reply (the engine's bootstrap path): no
// QJsonObject tree, each record's source map left to be made when asked for. With `sideBySide`,
// the conversations are read on a second thread beside the users, as the engine reads a bootstrap.
template <bool sideBySide>
Workspace decodeFastWith(const QByteArray& text) {
    const std::shared_ptr<const FastJsonDoc> doc = FastJsonDoc::parse(text);
    Workspace w;
    simdjson::dom::object reply;
    if (!doc || doc->root().get_object().get(reply) != simdjson::SUCCESS) return w;
    const auto conversations = [&] { fastList(doc, reply, "conversations", w.conversations, &Conversation::fromFast); };
    std::thread beside;
    if (sideBySide) beside = std::thread(conversations);
    else conversations();
    fastList(doc, reply, "contacts", w.contacts, &ChatUser::fromFast);
    w.queue = ExternalQueue::fromJson(FastMap(reply).value("external_queue").toJson());
    if (beside.joinable()) beside.join();
    return w;
}

Workspace decodeFast(const QByteArray& text) { return decodeFastWith<false>(text); }
Workspace decodeFastSideBySide(const QByteArray& text) { return decodeFastWith<true>(text); }

// What a conversation list row reads while painting.
size_t paintRow(const Conversation& c, const QSet<qint64>& waiting) {
    size_t n = c.displayName().size() + c.avatarUrl().size() + c.avatarName().size() + c.listTab().size() +
               c.lastMessagePreview().size() + c.lastMessageAt().size() + size_t(c.avatarSeed() & 1) +
               size_t(c.unreadCount() & 1) + c.muted() + c.isGroup() + c.isSelf() + c.isPortal();
    if (c.isExternal()) n += c.flowBucket(waiting).size() + c.externalRoleLabel().size() + c.externalDisplayName().size();
    if (c.otherUser()) n += c.otherUser()->presenceState().value_or(QString()).size();
    return n;
}

void BM_ParseJsonOnly(benchmark::State& state) {
    const QByteArray& text = payload();
    for (auto _ : state) benchmark::DoNotOptimize(QJsonDocument::fromJson(text).object().size());
    state.SetBytesProcessed(int64_t(state.iterations()) * text.size());
}
BENCHMARK(BM_ParseJsonOnly)->Unit(benchmark::kMillisecond);

void BM_DecodeBootstrap(benchmark::State& state) {
    const QByteArray& text = payload();
    for (auto _ : state) {
        Workspace w = decode(text);
        benchmark::DoNotOptimize(w.conversations.size() + w.contacts.size());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * text.size());
    state.SetItemsProcessed(int64_t(state.iterations()) * (kConversations + kUsers));
    state.counters["payload_MB"] = double(text.size()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_DecodeBootstrap)->Unit(benchmark::kMillisecond);

void BM_DecodeBootstrapFast(benchmark::State& state) {
    const QByteArray& text = payload();
    for (auto _ : state) {
        Workspace w = decodeFast(text);
        benchmark::DoNotOptimize(w.conversations.size() + w.contacts.size());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * text.size());
    state.SetItemsProcessed(int64_t(state.iterations()) * (kConversations + kUsers));
}
BENCHMARK(BM_DecodeBootstrapFast)->Unit(benchmark::kMillisecond);

// Either decode without the freeing of the records of the round before (in the app the replaced
// records and the parsed reply are freed on a worker, later): the decode alone.
template <Workspace (*Decode)(const QByteArray&)>
void decodeOnly(benchmark::State& state) {
    const QByteArray& text = payload();
    for (auto _ : state) {
        Workspace w = Decode(text);
        benchmark::DoNotOptimize(w.conversations.size() + w.contacts.size());
        state.PauseTiming();
        w = Workspace();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * text.size());
    state.SetItemsProcessed(int64_t(state.iterations()) * (kConversations + kUsers));
}
void BM_DecodeBootstrapNoFrees(benchmark::State& state) { decodeOnly<decode>(state); }
void BM_DecodeBootstrapFastNoFrees(benchmark::State& state) { decodeOnly<decodeFast>(state); }
BENCHMARK(BM_DecodeBootstrapNoFrees)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeBootstrapFastNoFrees)->Unit(benchmark::kMillisecond);
void BM_DecodeBootstrapFastSideBySideNoFrees(benchmark::State& state) { decodeOnly<decodeFastSideBySide>(state); }
BENCHMARK(BM_DecodeBootstrapFastSideBySideNoFrees)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ParseFastOnly(benchmark::State& state) {
    const QByteArray& text = payload();
    for (auto _ : state) benchmark::DoNotOptimize(FastJsonDoc::parse(text).get());
    state.SetBytesProcessed(int64_t(state.iterations()) * text.size());
}
BENCHMARK(BM_ParseFastOnly)->Unit(benchmark::kMillisecond);

void BM_ConversationRecordsFromParsed(benchmark::State& state) {
    const QJsonArray list = QJsonDocument::fromJson(payload()).object().value(QLatin1String("conversations")).toArray();
    for (auto _ : state) {
        QList<Conversation> out;
        out.reserve(list.size());
        for (const QJsonValue& v : list) out.append(Conversation::fromJson(v));
        benchmark::DoNotOptimize(out.size());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * list.size());
}
BENCHMARK(BM_ConversationRecordsFromParsed)->Unit(benchmark::kMillisecond);

void BM_UserRecordsFromParsed(benchmark::State& state) {
    const QJsonArray list = QJsonDocument::fromJson(payload()).object().value(QLatin1String("contacts")).toArray();
    for (auto _ : state) {
        QList<ChatUser> out;
        out.reserve(list.size());
        for (const QJsonValue& v : list) out.append(ChatUser::fromJson(v));
        benchmark::DoNotOptimize(out.size());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * list.size());
}
BENCHMARK(BM_UserRecordsFromParsed)->Unit(benchmark::kMillisecond);

void BM_PaintAllRows(benchmark::State& state) {
    const Workspace w = decode(payload());
    const QSet<qint64> waiting = w.queue ? w.queue->waitingPortalIds() : QSet<qint64>();
    AppLang::code().set(QString::fromLatin1(state.range(0) ? "ja" : "en"));
    for (auto _ : state) {
        size_t n = 0;
        for (const Conversation& c : w.conversations) n += paintRow(c, waiting);
        benchmark::DoNotOptimize(n);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * w.conversations.size());
    AppLang::code().set(QStringLiteral("en"));
}
BENCHMARK(BM_PaintAllRows)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// What a conversation read the fast way pays on the first use of its context, visitor and external
// blocks (the raw map made, then the blocks from it): on the UI thread where a screen asks first
// (a conversation opened, the context tab's rows). Per conversation that has one of them.
void BM_BlocksOnFirstUse(benchmark::State& state) {
    qsizetype withBlocks = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Workspace w = decodeFast(payload());
        state.ResumeTiming();
        withBlocks = 0;
        for (const Conversation& c : w.conversations) {
            if (!c.context() && c.visitor().isEmpty() && !c.isExternal()) continue;
            ++withBlocks;
            benchmark::DoNotOptimize(c.external().size() + c.visitor().size() + (c.context() ? 1 : 0));
        }
        state.PauseTiming();
        w = Workspace();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * withBlocks);
    state.counters["conversations"] = double(withBlocks);
}
BENCHMARK(BM_BlocksOnFirstUse)->Unit(benchmark::kMicrosecond);

void BM_WriteConversationCache(benchmark::State& state) {
    const Workspace w = decode(payload());
    size_t bytes = 0;
    for (auto _ : state) {
        QByteArray out = "[";
        for (const Conversation& c : w.conversations) {
            if (out.size() > 1) out += ',';
            out += c.toJson().toJsonText();
        }
        out += ']';
        bytes = size_t(out.size());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
    state.SetItemsProcessed(int64_t(state.iterations()) * w.conversations.size());
}
BENCHMARK(BM_WriteConversationCache)->Unit(benchmark::kMillisecond);

// The cache written from records read the fast way: each record's source map is made here, on
// the database worker in the app.
void BM_WriteConversationCacheFromFast(benchmark::State& state) {
    size_t bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Workspace w = decodeFast(payload());
        state.ResumeTiming();
        QByteArray out = "[";
        for (const Conversation& c : w.conversations) {
            if (out.size() > 1) out += ',';
            out += c.toJson().toJsonText();
        }
        out += ']';
        bytes = size_t(out.size());
        benchmark::DoNotOptimize(out.data());
        state.PauseTiming();
        w = Workspace();  // the records and the parsed reply are let go outside the time
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
    state.SetItemsProcessed(int64_t(state.iterations()) * kConversations);
}
BENCHMARK(BM_WriteConversationCacheFromFast)->Unit(benchmark::kMillisecond);

void BM_CopyWithUnread(benchmark::State& state) {
    const Workspace w = decode(payload());
    for (auto _ : state) {
        qint64 n = 0;
        for (const Conversation& c : w.conversations) n += c.copyWith({.unreadCount = c.unreadCount() + 1}).unreadCount();
        benchmark::DoNotOptimize(n);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * w.conversations.size());
}
BENCHMARK(BM_CopyWithUnread)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
