// The composer's body: one keystroke in the middle of a body of 50,000 and 100,000 characters
// (the model re-aligning its flags and links, then the runs of the changed line built), and
// reading a 1 MB HTML body into the model.
#include "mail/widgets/rich_body_controller.h"

#include <benchmark/benchmark.h>

namespace {

QString benchComposeText(int chars) {
    const QString line = QStringLiteral("Dear team, the shipment for Friday is confirmed; please check the attached plan.\n");
    QString out;
    while (out.size() < chars) out += line;
    out.truncate(chars);
    return out;
}

void BM_ComposeKeystroke(benchmark::State& state) {
    lettra::RichBodyController body;
    const QString text = benchComposeText(int(state.range(0)));
    body.setValue(text, 0, 0);
    // Some formatting so the lists are not uniform.
    body.setValue(text, 100, 400);
    body.toggle(1);
    const int at = int(text.size() / 2);
    QString cur = text;
    bool insert = true;
    for (auto _ : state) {
        if (insert) cur.insert(at, QLatin1Char('x'));
        else cur.remove(at, 1);
        insert = !insert;
        body.setValue(cur, at + 1, at + 1);
        const int lineStart = int(cur.lastIndexOf(QLatin1Char('\n'), at)) + 1;
        int lineEnd = int(cur.indexOf(QLatin1Char('\n'), at));
        if (lineEnd < 0) lineEnd = int(cur.size());
        benchmark::DoNotOptimize(body.runs(lineStart, lineEnd));
    }
}
BENCHMARK(BM_ComposeKeystroke)->Arg(50000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_ComposeSetHtml1MB(benchmark::State& state) {
    const QString block = QStringLiteral(
        "<p>Hello <b>team</b>, the <i>plan</i> is <a href=\"https://x.example/?a=1&amp;b=2\">here</a> &amp; ready.</p>"
        "<ul><li>first &lt;item&gt;</li><li><u>second</u></li></ul><div>Regards,<br>Ana</div>\n");
    QString html;
    while (html.size() < 1000000) html += block;
    for (auto _ : state) {
        lettra::RichBodyController body;
        benchmark::DoNotOptimize(body.setHtml(html));
    }
}
BENCHMARK(BM_ComposeSetHtml1MB)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
