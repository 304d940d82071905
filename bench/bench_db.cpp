// Local database throughput: rewriting one conversation's stored window (250 rows in one
// transaction) and writing 10,000 key-value rows in one transaction. Rows per second are reported
// as the "rows/s" counter.
#include "core/store/db.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace quilta;

namespace {

QList<quilta::MessageRow> conversationWindow(qint64 conv, int n) {
    QList<MessageRow> rows;
    for (int i = 0; i < n; ++i) {
        MessageRow r;
        r.conv = conv;
        r.mkey = QStringLiteral("m:%1").arg(100000 + i);
        r.ts = QStringLiteral("2024-05-01 10:%1:%2").arg(i / 60 % 60, 2, 10, QLatin1Char('0')).arg(i % 60, 2, 10, QLatin1Char('0'));
        r.json = QJsonDocument(QJsonObject{{"id", 100000 + i},
                                           {"conversation_id", conv},
                                           {"sender_id", 7},
                                           {"body", QStringLiteral("A typical chat message of a few dozen characters, number %1").arg(i)},
                                           {"created_at", r.ts},
                                           {"reactions", QJsonArray{}}})
                     .toJson(QJsonDocument::Compact);
        rows << r;
    }
    return rows;
}

void BM_ReplaceMessages250(benchmark::State& state) {
    QTemporaryDir dir;
    LocalDb db(dir.filePath(QStringLiteral("quilta.db")));
    const QList<MessageRow> rows = conversationWindow(42, 250);
    db.replaceMessages(42, rows);
    for (auto _ : state) db.replaceMessages(42, rows);
    state.counters["rows/s"] = benchmark::Counter(double(state.iterations()) * rows.size(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReplaceMessages250)->Unit(benchmark::kMillisecond);

void BM_KvWrite10000(benchmark::State& state) {
    QTemporaryDir dir;
    LocalDb db(dir.filePath(QStringLiteral("quilta.db")));
    QList<QPair<QString, QJsonValue>> entries;
    for (int i = 0; i < 10000; ++i)
        entries.append({QStringLiteral("bench:%1").arg(i), QJsonObject{{"id", i}, {"name", QStringLiteral("Contact %1").arg(i)}, {"online", i % 2 == 0}}});
    for (auto _ : state) db.putKvMany(entries);
    state.counters["rows/s"] = benchmark::Counter(double(state.iterations()) * entries.size(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_KvWrite10000)->Unit(benchmark::kMillisecond);

void BM_ReadConversation250(benchmark::State& state) {
    QTemporaryDir dir;
    LocalDb db(dir.filePath(QStringLiteral("quilta.db")));
    for (int c = 1; c <= 20; ++c) db.replaceMessages(c, conversationWindow(c, 250));
    for (auto _ : state) benchmark::DoNotOptimize(db.messages(7));
    state.counters["rows/s"] = benchmark::Counter(double(state.iterations()) * 250, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReadConversation250)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);  // Qt SQL needs an application object
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
