// Cost of the text look-ups that run on every paint, and of the language detection that runs
// while message views are built.
#include "core/text/i18n.h"
#include "core/text/text_lang.h"

#include <benchmark/benchmark.h>

using namespace quilta;

namespace {

void setLang(const char* code) { AppLang::code().set(QString::fromLatin1(code)); }

void BM_TrBaseLanguage(benchmark::State& state) {
    setLang("pt");
    const QString pt = QStringLiteral("Conversa"), ja = QStringLiteral("トーク"), en = QStringLiteral("Conversation");
    for (auto _ : state) benchmark::DoNotOptimize(quilta::tr(pt, ja, en));
}
BENCHMARK(BM_TrBaseLanguage);

void BM_TrExtraHit(benchmark::State& state) {
    setLang("es");
    const QString pt = QStringLiteral("Conversa"), ja = QStringLiteral("トーク"), en = QStringLiteral("Conversation");
    for (auto _ : state) benchmark::DoNotOptimize(quilta::tr(pt, ja, en));
}
BENCHMARK(BM_TrExtraHit);

// A text without a phrase row: the first call tries every mold, later calls hit the memo.
void BM_TrExtraMiss(benchmark::State& state) {
    setLang("es");
    const QString pt = QStringLiteral("Sem tradução"), ja = QStringLiteral("翻訳なし"),
                  en = QStringLiteral("A text that no table translates");
    for (auto _ : state) benchmark::DoNotOptimize(quilta::tr(pt, ja, en));
}
BENCHMARK(BM_TrExtraMiss);

// Texts built from changing values: every call is new, so each one runs the mold matching.
void BM_TrExtraMissUncached(benchmark::State& state) {
    setLang("es");
    qint64 n = 0;
    const QString pt = QStringLiteral("x"), ja = QStringLiteral("x");
    for (auto _ : state) {
        const QString en = QStringLiteral("Delete %1 messages?").arg(++n);
        benchmark::DoNotOptimize(quilta::tr(pt, ja, en));
    }
}
BENCHMARK(BM_TrExtraMissUncached);

QString markdown2k() {
    QString text = QStringLiteral(
        "# Release notes\n\n"
        "Obrigado pela ajuda com a versão nova! Agora dá para **fixar** conversas e ver quem leu.\n\n"
        "- Veja https://example.com/notes/2024/05 para os detalhes\n"
        "- O arquivo `config.yaml` mudou; fale com @ana.souza se tiver dúvida\n"
        "- 明日の会議は10時からです。資料は共有フォルダにあります。\n\n"
        "```\nconst answer = compute(42);\nconsole.log(answer);\n```\n\n"
        "Thanks for the quick review, we will ship it tomorrow after the last checks.\n");
    while (text.size() < 2048) text += text;
    return text.left(2048);
}

void BM_DetectTextLang2k(benchmark::State& state) {
    const QString text = markdown2k();
    for (auto _ : state) benchmark::DoNotOptimize(detectTextLang(text));
    state.SetBytesProcessed(state.iterations() * text.size() * 2);
}
BENCHMARK(BM_DetectTextLang2k);

void BM_DetectTextLangShort(benchmark::State& state) {
    const QString text = QStringLiteral("Obrigado pela ajuda, vejo amanhã!");
    for (auto _ : state) benchmark::DoNotOptimize(detectTextLang(text));
}
BENCHMARK(BM_DetectTextLangShort);

}  // namespace

BENCHMARK_MAIN();
