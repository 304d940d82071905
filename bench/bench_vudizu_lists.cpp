// The case and quote lists: reading a 2,000-row quote page, building the list model from it and
// filtering it by status; ten pages of cases appended one after the other as the case list does.
#include "api/vudizu/vudizu_api.h"
#include "screens/vudizu/vudizu_rows.h"
#include "support/fake_business_vudizu.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtWidgets/QApplication>

#include <benchmark/benchmark.h>

using namespace quilta;

namespace {

// Produces a page in the shape the benchmarks read back, the rows under "items". The sample is
// asked for quotes alone; the case benchmark below swaps the two counts.
QByteArray quotePageText(int rows) {
    const test::FakeBusinessVudizu fake = test::FakeBusinessVudizu::sample(0, rows);
    return QJsonDocument(QJsonObject{{"items", fake.quotes}}).toJson(QJsonDocument::Compact);
}

void BM_QuotesParse(benchmark::State& state) {
    const QByteArray text = quotePageText(2000);
    for (auto _ : state) {
        const QJsonObject page = QJsonDocument::fromJson(text).object();
        // Turning the array into a list of objects is timed along with the parse, as a page is of
        // no use to the model before it.
        const QList<QJsonObject> rows = gyList(page.value(QStringLiteral("items")));
        benchmark::DoNotOptimize(rows.size());
    }
    // The size of the text, to set the time against when the sample's rows change.
    state.counters["bytes"] = double(text.size());
}
BENCHMARK(BM_QuotesParse)->Unit(benchmark::kMillisecond);

void BM_QuotesModel(benchmark::State& state) {
    // Parsed ahead of the loop, so only setRows() is measured.
    const QList<QJsonObject> rows = gyList(QJsonDocument::fromJson(quotePageText(2000)).object().value(QStringLiteral("items")));
    VudizuRowsModel model(false);
    for (auto _ : state) {
        model.setRows(rows);
        benchmark::DoNotOptimize(model.rowCount());
    }
}
BENCHMARK(BM_QuotesModel)->Unit(benchmark::kMicrosecond);

void BM_QuotesStatusFilter(benchmark::State& state) {
    const QList<QJsonObject> rows = gyList(QJsonDocument::fromJson(quotePageText(2000)).object().value(QStringLiteral("items")));
    for (auto _ : state) {
        // The filter returns a new list and leaves the source rows as they are, so every pass does
        // the same work.
        const QList<QJsonObject> shown = vudizuRowsWithStatus(rows, QStringLiteral("won"));
        benchmark::DoNotOptimize(shown.size());
    }
}
BENCHMARK(BM_QuotesStatusFilter)->Unit(benchmark::kMicrosecond);

void BM_CasesTenPages(benchmark::State& state) {
    const test::FakeBusinessVudizu fake = test::FakeBusinessVudizu::sample(200, 0);
    QList<QByteArray> pages;
    // Page p takes cases p * 20 to p * 20 + 19, so the third page holds 40 to 59. Ten pages use up
    // exactly the 200 sample cases; the page count, page size and sample size have to change
    // together.
    for (int p = 0; p < 10; ++p) {
        QJsonArray items;
        for (int i = p * 20; i < p * 20 + 20; ++i) items.append(fake.cases.at(i));
        pages.append(QJsonDocument(QJsonObject{{"page", p + 1}, {"total_pages", 10}, {"items", items}}).toJson(QJsonDocument::Compact));
    }
    for (auto _ : state) {
        // Created inside the loop so that every pass starts from an empty list.
        VudizuRowsModel model(true);
        QList<QJsonObject> rows;
        for (const QByteArray& text : pages) {
            rows.append(gyList(QJsonDocument::fromJson(text).object().value(QStringLiteral("items"))));
            // The model gets the whole list so far after every page, not just the new rows: 20,
            // then 40, up to 200, which makes 1,100 rows handed over for 200 cases.
            model.setRows(rows);
        }
        benchmark::DoNotOptimize(model.rowCount());
    }
}
BENCHMARK(BM_CasesTenPages)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // The application object comes first and takes Qt's own options, such as -platform, out of
    // argc and argv; the benchmark library then reads what is left.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
