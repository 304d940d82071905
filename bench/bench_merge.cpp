// Merging a page of server messages into a conversation's list, as a synchronisation does:
// the 40-message window into a list of 250, and a 250-message page into a list of 10,000.
// Each run includes the visible-change check that decides whether the list is published.
//
//   bench_merge --benchmark_counter_tabular=true
#include "chat/engine/message_merge.h"

#include <benchmark/benchmark.h>

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>

using namespace quilta;

namespace {

QString timeText(qint64 n) {
    return QStringLiteral("2024-05-%1 %2:%3:%4")
        .arg(1 + n / 86400, 2, 10, QLatin1Char('0'))
        .arg((n / 3600) % 24, 2, 10, QLatin1Char('0'))
        .arg((n / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(n % 60, 2, 10, QLatin1Char('0'));
}

Message message(qint64 id, bool edited) {
    MessageFields f;
    f.id = id;
    f.conversationId = 5;
    f.senderId = 2 + id % 4;
    f.senderName = QStringLiteral("Sender %1").arg(f.senderId);
    f.createdAt = timeText(id * 7);
    f.body = edited ? QStringLiteral("edited %1").arg(id) : QStringLiteral("Message number %1 with some text").arg(id);
    if (id % 5 == 0) f.reactions = {Reaction{QStringLiteral("👍"), 2, id % 10 == 0, {2, 3}}};
    if (id % 9 == 0) f.attachmentUrl = QStringLiteral("https://files.example/%1.jpg").arg(id);
    return Message(f);
}

QList<Message> build(qint64 first, qint64 count, bool edited = false) {
    QList<Message> out;
    out.reserve(count);
    for (qint64 id = first; id < first + count; ++id) out.append(message(id, edited && id % 3 == 0));
    return out;
}

// args: held, incoming, window (1: the newest window again, with some edits; 0: an older page)
void BM_Merge(benchmark::State& state) {
    const qint64 held = state.range(0);
    const qint64 incomingCount = state.range(1);
    const bool window = state.range(2) != 0;
    const QList<Message> current = build(1000, held);
    // The newest window (overlapping the held list's end, some bodies edited), or the page just
    // older than the held list.
    const QList<Message> incoming =
        window ? build(1000 + held - incomingCount + 5, incomingCount, true) : build(1000 - incomingCount, incomingCount);
    QList<Message> pendingOne = current;
    MessageFields p;
    p.clientMsgId = QStringLiteral("flt-0123456789abcdef0123456789abcdef");
    p.createdAt = timeText(99999999);
    p.isMine = true;
    p.sendState = QStringLiteral("pending");
    pendingOne.append(Message(p));
    const QSet<qint64> pins{1005, 1010};
    for (auto _ : state) {
        ChatMerge::MergeOptions options;
        options.pinnedIds = &pins;
        options.replaceWindow = window;
        QList<Message> next = ChatMerge::mergeMessages(pendingOne, incoming, options);
        const bool same = ChatMerge::sameList(pendingOne, next);
        benchmark::DoNotOptimize(next);
        benchmark::DoNotOptimize(same);
    }
    state.SetItemsProcessed(state.iterations());
}

}  // namespace

BENCHMARK(BM_Merge)->ArgNames({"held", "incoming", "window"})
    ->Args({250, 40, 1})
    ->Args({250, 40, 0})
    ->Args({10000, 250, 1})
    ->Args({10000, 250, 0})
    ->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
