// The mail module's base: event-stream parsing of 1 MB fed one byte at a time, a 50-row message
// page read into records, the offline JSON store writing and reading 200 KB, and htmlToText of
// 1 MB of HTML.
#include "mail/core/api_stream.h"
#include "mail/core/cache.h"
#include "mail/core/mail_api.h"
#include "mail/core/util.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace lettra;

namespace {

// Rows differ in uid, subject and flags: every third is unread and every fifth has attachments.
// They share one threadKey, and the dash and accent in the subject take several bytes each in
// UTF-8.
QJsonObject benchMailRow(int i) {
    return QJsonObject{{QStringLiteral("uid"), 1000 + i},
                       {QStringLiteral("subject"), QStringLiteral("Quarterly freight forecast %1 — café").arg(i)},
                       {QStringLiteral("snippet"), QStringLiteral("Hi, please see the figures for the next quarter below.")},
                       {QStringLiteral("threadKey"), QStringLiteral("quarterly freight forecast")},
                       {QStringLiteral("fromName"), QStringLiteral("Marina Costa")},
                       {QStringLiteral("fromAddr"), QStringLiteral("marina.costa@northwind.example")},
                       {QStringLiteral("date"), QStringLiteral("2026-12-16T09:30:00Z")},
                       {QStringLiteral("unread"), i % 3 == 0},
                       {QStringLiteral("flagged"), false},
                       {QStringLiteral("hasAttachments"), i % 5 == 0},
                       {QStringLiteral("folder"), QStringLiteral("INBOX")}};
}

// Adds whole events until the target is reached, so the result can run over by part of one event
// but never ends in the middle of one.
QByteArray benchMailStreamBytes(qsizetype target) {
    QByteArray out;
    int i = 0;
    while (out.size() < target) {
        const QJsonObject data{{QStringLiteral("messages"), QJsonArray{benchMailRow(i++)}}};
        // Compact JSON keeps the data on a single line; a line break inside it would end the data
        // field early. The empty line after it closes the event.
        out += "event: new\r\ndata: " + QJsonDocument(data).toJson(QJsonDocument::Compact) + "\r\n\r\n";
    }
    return out;
}

void BM_MailStreamOneByteChunks(benchmark::State& state) {
    const QByteArray bytes = benchMailStreamBytes(1 << 20);
    for (auto _ : state) {
        int events = 0;
        SseParser parser([&events](const QString&, const QJsonObject&) { ++events; });
        // One byte per feed splits each CRLF pair and each multi-byte character over separate
        // calls. The small array mid() makes for each byte is part of the measured time.
        for (qsizetype i = 0; i < bytes.size(); ++i) parser.feed(bytes.mid(i, 1));
        benchmark::DoNotOptimize(events);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_MailStreamOneByteChunks)->Unit(benchmark::kMillisecond);

void BM_MailPageIntoRecords(benchmark::State& state) {
    QJsonArray rows;
    for (int i = 0; i < 50; ++i) rows.append(benchMailRow(i));
    // The reply is put into text once, outside the loop; each pass then pays for both the JSON
    // parse and the records. It stands for page 1 of 3, with 50 of 130 messages.
    const QByteArray text = QJsonDocument(QJsonObject{{QStringLiteral("messages"), rows},
                                                      {QStringLiteral("total"), 130},
                                                      {QStringLiteral("page"), 1},
                                                      {QStringLiteral("size"), 50}})
                                .toJson(QJsonDocument::Compact);
    for (auto _ : state) {
        const QJsonObject o = QJsonDocument::fromJson(text).object();
        benchmark::DoNotOptimize(MessagesPage::fromJson(o, false));
    }
}
BENCHMARK(BM_MailPageIntoRecords)->Unit(benchmark::kMicrosecond);

void BM_MailCacheWriteRead200KB(benchmark::State& state) {
    // Declared before the cache so that it is destroyed after it; the folder and what was written
    // there are removed when the function returns.
    QTemporaryDir dir;
    JsonCache cache(dir.filePath(QStringLiteral("c")));
    QJsonArray rows;
    int i = 0;
    // Serialises all the rows again after each one added, to measure the real JSON size against
    // 204,800 bytes. That is slow but happens before the timed loop.
    while (QJsonDocument(QJsonObject{{QStringLiteral("messages"), rows}}).toJson(QJsonDocument::Compact).size() < 200 * 1024)
        rows.append(benchMailRow(i++));
    const QJsonObject map{{QStringLiteral("messages"), rows}};
    const QString key = QStringLiteral("messages?folder=INBOX&page=1&size=50");
    for (auto _ : state) {
        // Each pass writes over the same entry and reads it back with the same key and second
        // argument, so the store does not grow with the number of iterations.
        cache.write(key, QStringLiteral("mail.example|a@x"), map);
        benchmark::DoNotOptimize(cache.read(key, QStringLiteral("mail.example|a@x")));
    }
}
BENCHMARK(BM_MailCacheWriteRead200KB)->Unit(benchmark::kMillisecond);

void BM_MailHtmlToText1MB(benchmark::State& state) {
    QString html;
    // size() counts UTF-16 units, not bytes, so the text is at least 1,048,576 characters long.
    while (html.size() < (1 << 20))
        html += QStringLiteral("<div><p>Hello &amp; welcome,<br>the <b>figures</b> are below.</p><style>p{}</style></div>\n");
    for (auto _ : state) benchmark::DoNotOptimize(htmlToText(html));
    // Times 2 because each QString unit takes two bytes; the rate shown is for the text in memory,
    // about twice that of the same HTML in UTF-8.
    state.SetBytesProcessed(state.iterations() * html.size() * 2);
}
BENCHMARK(BM_MailHtmlToText1MB)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
