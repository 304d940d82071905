// The Chats list of the home shell: building and ordering it for 5,000 conversations, and the
// list model's update when one new message moves a conversation to the top.
#include "core/models/conversation.h"
#include "screens/home/lists/home_list_models.h"
#include "screens/home/lists/home_list_rules.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtCore/QJsonObject>

#include <benchmark/benchmark.h>

using namespace quilta;

namespace {

QString stamp(int minutesAgo) {
    return QDateTime(QDate(2026, 3, 10), QTime(12, 0)).addSecs(-60LL * minutesAgo).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// 5,000 conversations as the engine holds them (newest first): people, every tenth a group,
// every fiftieth a website visitor, the memo at the end.
QList<Conversation> workspace(int n) {
    QList<Conversation> list;
    list.reserve(n);
    for (int i = 0; i < n - 1; ++i) {
        QJsonObject m{{QStringLiteral("id"), 100 + i}, {QStringLiteral("last_message_at"), stamp(i * 2)},
                      {QStringLiteral("last_message_preview"), QStringLiteral("Message number %1").arg(i)}};
        if (i % 10 == 0) {
            m.insert(QStringLiteral("type"), QStringLiteral("group"));
            m.insert(QStringLiteral("group_name"), QStringLiteral("Group %1").arg(i));
        } else if (i % 50 == 1) {
            m.insert(QStringLiteral("source"), QStringLiteral("site"));
            m.insert(QStringLiteral("name"), QStringLiteral("Visitor %1").arg(i));
        } else {
            m.insert(QStringLiteral("type"), QStringLiteral("direct"));
            m.insert(QStringLiteral("other_user"),
                     QJsonObject{{QStringLiteral("id"), 10'000 + i}, {QStringLiteral("name"), QStringLiteral("Person %1").arg(i)}});
        }
        list.append(Conversation::fromJson(m));
    }
    list.append(Conversation::fromJson(QJsonObject{{QStringLiteral("id"), 1}, {QStringLiteral("type"), QStringLiteral("self")}}));
    return list;
}

QSet<qint64> pinned() { return {150, 900, 2500, 4000}; }

QList<HomeConversationRow> rowsOf(const ChatsListResult& r, const QSet<qint64>& pins) {
    QList<HomeConversationRow> rows;
    rows.reserve(r.rows.size());
    for (const Conversation& c : r.rows) {
        HomeConversationRow row;
        row.conversation = c;
        row.pinned = pins.contains(c.id());
        rows.append(std::move(row));
    }
    return rows;
}

void BM_BuildChatsList5000(benchmark::State& state) {
    ChatsListInput in;
    in.conversations = workspace(5000);
    in.pinnedIds = pinned();
    for (auto _ : state) {
        ChatsListResult r = buildChatsList(in);
        benchmark::DoNotOptimize(r.rows.size());
    }
}
BENCHMARK(BM_BuildChatsList5000)->Unit(benchmark::kMillisecond);

void BM_BuildChatsList5000Searching(benchmark::State& state) {
    ChatsListInput in;
    in.conversations = workspace(5000);
    in.pinnedIds = pinned();
    in.search = QStringLiteral("person 12");
    PreviewCache previews;
    in.previews = &previews;  // as the list pane keeps it between keystrokes
    for (auto _ : state) {
        ChatsListResult r = buildChatsList(in);
        benchmark::DoNotOptimize(r.rows.size());
    }
}
BENCHMARK(BM_BuildChatsList5000Searching)->Unit(benchmark::kMillisecond);

// One new message: the conversation's time changes, the engine re-sorts, the list is built again
// and the model takes the difference (one row move and one row change).
void BM_ModelUpdateOneMessage(benchmark::State& state) {
    QList<Conversation> convs = workspace(5000);
    ChatsListInput in;
    in.conversations = convs;
    in.pinnedIds = pinned();
    HomeConversationModel model;
    model.setRows(rowsOf(buildChatsList(in), in.pinnedIds));
    int minute = 0;
    int pick = 4000;
    for (auto _ : state) {
        // The message arrives in a conversation far down the list.
        const int at = int(convs.size()) - 2 - (pick++ % 3000);
        Conversation c = convs.takeAt(at).copyWith({.lastMessageAt = stamp(--minute), .unreadCount = 1});
        convs.prepend(c);
        in.conversations = convs;
        model.setRows(rowsOf(buildChatsList(in), in.pinnedIds));
        benchmark::DoNotOptimize(model.rowCount());
    }
}
BENCHMARK(BM_ModelUpdateOneMessage)->Unit(benchmark::kMillisecond);

// The model's share alone: the ordered rows are ready, only the difference is applied.
void BM_ModelDiffOneMove(benchmark::State& state) {
    ChatsListInput in;
    in.conversations = workspace(5000);
    in.pinnedIds = pinned();
    const QList<HomeConversationRow> a = rowsOf(buildChatsList(in), in.pinnedIds);
    QList<HomeConversationRow> b = a;
    b.move(3000, 1);
    HomeConversationModel model;
    model.setRows(a);
    bool flip = false;
    for (auto _ : state) {
        model.setRows((flip = !flip) ? b : a);
        benchmark::DoNotOptimize(model.rowCount());
    }
}
BENCHMARK(BM_ModelDiffOneMove)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
