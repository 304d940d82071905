// Mail bodies: cleaning a newsletter-like HTML body of 50 KB, 500 KB and 5 MB, and the first
// paint of the body view (cleaning on a worker, then the document set, laid out and painted
// offscreen). The memory cases report the resident set with one body shown and after the view
// is gone.
#include "mail/widgets/mail_body_view.h"
#include "mail/widgets/mail_html_sanitizer.h"

#include <benchmark/benchmark.h>

#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>

namespace {

// Table-laid-out newsletter blocks with styles, links, remote images and some hostile bits.
QString benchBodyHtml(qsizetype bytes) {
    const QString block = QStringLiteral(
        "<table width=\"600\" cellpadding=\"8\" style=\"border:1px solid #ddd\"><tr><td style=\"background:url('https://cdn.example/bg.png')\">"
        "<h2 style=\"color:#0b3d5c;font-family:Arial\">Weekly update</h2><img src=\"https://cdn.example/p.png\" width=\"240\" height=\"120\">"
        "<p>Our new <b>cold-chain lane</b> opens soon. <a href=\"https://harbourline.example/x?y=1&amp;z=2\">Read more</a> or "
        "<a href=\"javascript:alert(1)\">claim</a>.</p><p onclick=\"x()\">Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do "
        "eiusmod tempor incididunt ut labore et dolore magna aliqua.</p><script>track()</script></td></tr></table>\n");
    QString out = QStringLiteral("<html><head><style>p{margin:0 0 8px} .x{color:red}</style></head><body>");
    while (out.size() < bytes) out += block;
    out += QStringLiteral("</body></html>");
    return out;
}

qint64 benchRssKb() {
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> parts = f.readAll().split(' ');
    return parts.size() > 1 ? parts.at(1).toLongLong() * 4 : 0;
}

void BM_SanitiseBody(benchmark::State& state) {
    const QString html = benchBodyHtml(state.range(0));
    qsizetype out = 0;
    for (auto _ : state) {
        const lettra::SanitizedMail m = lettra::MailHtmlSanitizer::clean(html);
        out = m.html.size();
        benchmark::DoNotOptimize(m);
    }
    state.counters["in_KB"] = double(html.toUtf8().size()) / 1024.0;
    state.counters["out_KB"] = double(out * 2) / 1024.0;
}
BENCHMARK(BM_SanitiseBody)->Arg(50 * 1024)->Arg(500 * 1024)->Arg(5 * 1024 * 1024)->Unit(benchmark::kMillisecond);

// From the view's creation to its first painted picture.
void BM_FirstPaint(benchmark::State& state) {
    const QString html = benchBodyHtml(state.range(0));
    for (auto _ : state) {
        lettra::MailBodyView view(html, QString(), {});
        view.resize(800, 600);
        view.show();
        QEventLoop loop;
        QObject::connect(&view, &lettra::MailBodyView::ready, &loop, &QEventLoop::quit);
        if (!view.isReady()) loop.exec();
        benchmark::DoNotOptimize(view.grab(QRect(0, 0, 800, 600)));
    }
}
BENCHMARK(BM_FirstPaint)->Arg(50 * 1024)->Arg(500 * 1024)->Arg(5 * 1024 * 1024)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_MemoryBodyShown(benchmark::State& state) {
    const QString html = benchBodyHtml(500 * 1024);
    qint64 before = 0, shown = 0, after = 0;
    for (auto _ : state) {
        before = benchRssKb();
        {
            auto* view = new lettra::MailBodyView(html, QString(), {});
            view->resize(800, 600);
            view->show();
            QEventLoop loop;
            QObject::connect(view, &lettra::MailBodyView::ready, &loop, &QEventLoop::quit);
            if (!view->isReady()) loop.exec();
            view->grab();
            shown = benchRssKb();
            delete view;
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        after = benchRssKb();
    }
    state.counters["shown_growth_MB"] = double(shown - before) / 1024.0;
    state.counters["after_close_growth_MB"] = double(after - before) / 1024.0;
}
BENCHMARK(BM_MemoryBodyShown)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    lettra::MailBodyView::prepareProcess();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
