// Mail bodies: cleaning a newsletter-like HTML body of 50 KB, 500 KB and 5 MB, and the first
// paint of the body view (cleaning on a worker, then the body shown, laid out and painted
// offscreen), cold (a view made each time) and warm (the reader's view reused), with the longest
// stretch the UI thread spent without turning its event loop. A body's first line is a band of
// its own colour: the paint counts once the view's picture shows that band. The memory cases
// report the resident set with one body shown and after the view is gone.
#include "mail/widgets/mail_body_view.h"
#include "mail/core/mail_html_sanitizer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>

#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QTimer>
#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtWebEngineWidgets/QWebEngineView>
#include <QtWidgets/QApplication>

namespace {

// The band colours that tell two bodies apart in the view's picture.
constexpr QRgb kBandA = 0xffc00000;
constexpr QRgb kBandB = 0xff0000c0;

// Table-laid-out newsletter blocks with styles, links, remote images and some hostile bits,
// under a band of `band`'s colour.
QString benchBodyHtml(qsizetype bytes, QRgb band = kBandA) {
    const QString block = QStringLiteral(
        "<table width=\"600\" cellpadding=\"8\" style=\"border:1px solid #ddd\"><tr><td style=\"background:url('https://cdn.example/bg.png')\">"
        "<h2 style=\"color:#0b3d5c;font-family:Arial\">Weekly update</h2><img src=\"https://cdn.example/p.png\" width=\"240\" height=\"120\">"
        "<p>Our new <b>cold-chain lane</b> opens soon. <a href=\"https://harbourline.example/x?y=1&amp;z=2\">Read more</a> or "
        "<a href=\"javascript:alert(1)\">claim</a>.</p><p onclick=\"x()\">Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do "
        "eiusmod tempor incididunt ut labore et dolore magna aliqua.</p><script>track()</script></td></tr></table>\n");
    QString out = QStringLiteral("<html><head><style>p{margin:0 0 8px} .x{color:red}</style></head><body>"
                                 "<div style=\"background:%1;color:#ffffff;padding:14px;font-size:18px\">Harbourline weekly</div>")
                      .arg(QColor(band).name());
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

// The CPU time this thread has used, in milliseconds.
double benchThreadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// Whether the view's picture shows the band of `band`'s colour at its top.
bool benchBandShown(lettra::MailBodyView& view, QRgb band) {
    QWidget* web = view.webView();
    if (!web || !web->isVisible() || web->height() < 30) return false;
    const QImage img = web->grab(QRect(web->width() / 2, 18, 1, 1)).toImage();
    if (img.isNull()) return false;
    const QRgb c = img.pixel(0, 0);
    return std::abs(qRed(c) - qRed(band)) < 24 && std::abs(qGreen(c) - qGreen(band)) < 24 && std::abs(qBlue(c) - qBlue(band)) < 24;
}

// Waits until the view says its body is shown and its picture shows the body's band; returns
// the longest time the UI thread was busy without turning the event loop (a 2 ms timer's largest
// gap), in milliseconds. -1 when the band never showed. `busyMs` gets the most CPU time the UI
// thread itself spent between two turns of its loop: on a loaded machine a long gap can be a
// thread waiting for a core rather than busy. With `state`, the wait goes on (with the
// benchmark's clock paused) until the whole body is in the document, the rest of a long body
// that goes in slice by slice included; `wholeMs` then gets the time from the start to then.
double benchShowAndPaint(lettra::MailBodyView& view, QRgb band, double* busyMs, benchmark::State* state = nullptr,
                         double* wholeMs = nullptr) {
    QElapsedTimer since;
    since.start();
    QElapsedTimer gap;
    gap.start();
    qint64 longest = 0;
    QTimer tick;
    tick.setInterval(2);
    double cpuAt = benchThreadCpuMs();
    double busiest = 0;
    QObject::connect(&tick, &QTimer::timeout, [&gap, &longest, &cpuAt, &busiest] {
        longest = std::max(longest, gap.nsecsElapsed());
        const double cpu = benchThreadCpuMs();
        busiest = std::max(busiest, cpu - cpuAt);
        cpuAt = cpu;
        gap.restart();
    });
    tick.start();
    QEventLoop loop;
    QObject::connect(&view, &lettra::MailBodyView::ready, &loop, &QEventLoop::quit);
    if (!view.isReady()) loop.exec();
    // The picture: looked at every 4 ms (a 1-pixel grab) until it shows the new body.
    QElapsedTimer waited;
    waited.start();
    QEventLoop paint;
    QTimer look;
    look.setInterval(4);
    bool shown = benchBandShown(view, band);
    QObject::connect(&look, &QTimer::timeout, [&view, band, &shown, &paint, &waited] {
        shown = benchBandShown(view, band);
        if (shown || waited.elapsed() > 60000) paint.quit();
    });
    if (!shown) {
        look.start();
        paint.exec();
        look.stop();
    }
    if (state && shown) {
        // The first paint is counted; the UI thread is watched until the last slice is in.
        state->PauseTiming();
        QEventLoop rest;
        QTimer poll;
        poll.setInterval(4);
        QObject::connect(&poll, &QTimer::timeout, [&view, &rest, &waited] {
            if (view.isWhole() || waited.elapsed() > 120000) rest.quit();
        });
        if (!view.isWhole()) {
            poll.start();
            rest.exec();
        }
        if (wholeMs) *wholeMs = std::max(*wholeMs, double(since.nsecsElapsed()) / 1e6);
        state->ResumeTiming();
    }
    tick.stop();
    longest = std::max(longest, gap.nsecsElapsed());
    if (busyMs) *busyMs = std::max(*busyMs, std::max(busiest, benchThreadCpuMs() - cpuAt));
    return shown ? double(longest) / 1e6 : -1;
}

// Cold: from the view's creation to its first painted picture (a web view made each time).
void BM_FirstPaint(benchmark::State& state) {
    const QString html = benchBodyHtml(state.range(0));
    double block = 0;
    double busy = 0;
    for (auto _ : state) {
        lettra::MailBodyView view(html, QString(), {});
        view.resize(800, 600);
        view.show();
        const double b = benchShowAndPaint(view, kBandA, &busy);
        if (b < 0) state.SkipWithError("the body never showed");
        block = std::max(block, b);
    }
    state.counters["max_ui_block_ms"] = block;
    state.counters["max_ui_busy_ms"] = busy;
}
BENCHMARK(BM_FirstPaint)->Arg(50 * 1024)->Arg(500 * 1024)->Arg(5 * 1024 * 1024)->Unit(benchmark::kMillisecond)->Iterations(3);

// Warm: the reader's view (and its profile) already made and showing another mail; from
// "open this mail" (setBody) to the first painted picture of the new body. A long body goes in
// slice by slice; max_ui_block_ms covers every slice, whole_ms is the longest time until the
// last one was in (not part of the measured time).
void BM_FirstPaintWarm(benchmark::State& state) {
    const QString a = benchBodyHtml(state.range(0), kBandA);
    const QString b = benchBodyHtml(state.range(0), kBandB) + QStringLiteral("<p>another mail</p>");
    lettra::MailBodyView view(QStringLiteral("<p>first</p>"), QString(), {});
    view.resize(800, 600);
    view.show();
    QEventLoop loop;
    QObject::connect(&view, &lettra::MailBodyView::ready, &loop, &QEventLoop::quit);
    if (!view.isReady()) loop.exec();
    double block = 0;
    double busy = 0;
    double whole = 0;
    int i = 0;
    for (auto _ : state) {
        const bool second = (i++ % 2) != 0;
        view.setBody(second ? b : a, QString());
        const double gap = benchShowAndPaint(view, second ? kBandB : kBandA, &busy, &state, &whole);
        if (gap < 0) state.SkipWithError("the body never showed");
        block = std::max(block, gap);
    }
    state.counters["max_ui_block_ms"] = block;
    state.counters["max_ui_busy_ms"] = busy;
    state.counters["whole_ms"] = whole;
}
BENCHMARK(BM_FirstPaintWarm)->Arg(50 * 1024)->Arg(500 * 1024)->Arg(5 * 1024 * 1024)->Unit(benchmark::kMillisecond)->Iterations(5);

// The resident memory one shown body adds (the web view's own processes not counted), and what
// stays after the view is gone.
void BM_MemoryBodyShown(benchmark::State& state) {
    const QString html = benchBodyHtml(state.range(0));
    qint64 before = 0, shown = 0, after = 0;
    for (auto _ : state) {
        before = benchRssKb();
        {
            auto* view = new lettra::MailBodyView(html, QString(), {});
            view->resize(800, 600);
            view->show();
            benchShowAndPaint(*view, kBandA, nullptr);
            shown = benchRssKb();
            delete view;
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        after = benchRssKb();
    }
    state.counters["shown_growth_MB"] = double(shown - before) / 1024.0;
    state.counters["after_close_growth_MB"] = double(after - before) / 1024.0;
}
BENCHMARK(BM_MemoryBodyShown)->Arg(500 * 1024)->Arg(5 * 1024 * 1024)->Iterations(1)->Unit(benchmark::kMillisecond);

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
