// Cost of the mail module's text look-up: a hit in the first table, a hit in the last table of a
// language, the English columns for a code without its own, a miss through every column, and a
// text with placeholders.
#include "core/text/app_lang.h"
#include "mail/l10n/l.h"

#include <benchmark/benchmark.h>

using namespace lettra;

namespace {

void BM_MailTextHit(benchmark::State& state) {
    quilta::AppLang::code().set(QStringLiteral("pt"));
    const QString key = QStringLiteral("cp_bold");
    for (auto _ : state) benchmark::DoNotOptimize(L::t(key));
}
BENCHMARK(BM_MailTextHit);

// Chinese: a "kit_" key is found in the last table of the language.
void BM_MailTextHitKitTable(benchmark::State& state) {
    quilta::AppLang::code().set(QStringLiteral("zh"));
    const QString key = QStringLiteral("kit_undo");
    for (auto _ : state) benchmark::DoNotOptimize(L::t(key));
}
BENCHMARK(BM_MailTextHitKitTable);

// A code that no table has a column for reads the English columns.
void BM_MailTextEnglishFallback(benchmark::State& state) {
    const QString code = QStringLiteral("de");
    const QString key = QStringLiteral("kit_undo");
    for (auto _ : state) benchmark::DoNotOptimize(L::textIn(code, key));
}
BENCHMARK(BM_MailTextEnglishFallback);

// A key no table holds: every column of the language and of English, then the key itself.
void BM_MailTextMiss(benchmark::State& state) {
    quilta::AppLang::code().set(QStringLiteral("fil"));
    const QString key = QStringLiteral("no_such_mail_text");
    for (auto _ : state) benchmark::DoNotOptimize(L::t(key));
}
BENCHMARK(BM_MailTextMiss);

void BM_MailTextPlaceholders(benchmark::State& state) {
    quilta::AppLang::code().set(QStringLiteral("en"));
    const QString key = QStringLiteral("page_range");
    const TextValues values{{QStringLiteral("a"), QStringLiteral("1")},
                            {QStringLiteral("b"), QStringLiteral("50")},
                            {QStringLiteral("n"), QStringLiteral("1234")}};
    for (auto _ : state) benchmark::DoNotOptimize(L::t(key, values));
}
BENCHMARK(BM_MailTextPlaceholders);

}  // namespace

BENCHMARK_MAIN();
