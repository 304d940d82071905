// Mail bodies: cleaning a newsletter-like HTML body of 50 KB, 500 KB and 5 MB, and the first
// paint of the body view (cleaning on a worker, then the body shown, laid out and painted
// offscreen), cold (a view made each time) and warm (the reader's view reused), with the longest
// stretch the UI thread spent without turning its event loop. A body's first line is a band of
// its own colour: the paint counts once the view's picture shows that band. The memory cases
// report the resident set with one body shown and after the view is gone.
#include "mail/widgets/mail_body_view.h"
#include "mail/core/mail_html_sanitizer.h"
#include "mail/mail_home_env.h"
#include "mail/screens/reader/reader_screen.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>

#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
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
// Set once any body view of this process was shown.
bool gWebViewMade = false;

// `open` runs once the watch has started: the making of the view, the reader's set-up and
// whatever the app does before the body shows are counted in the gaps as well. `find` names the
// view to wait on, once there is one (the reader makes its view when the mail has arrived).
double benchOpenAndPaint(const std::function<void()>& open, const std::function<lettra::MailBodyView*()>& find, QRgb band,
                         double* busyMs, benchmark::State* state = nullptr, double* wholeMs = nullptr) {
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
    open();
    // The view, then its word that the body is shown: looked for every 4 ms.
    {
        QEventLoop loop;
        QTimer poll;
        poll.setInterval(4);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            lettra::MailBodyView* v = find();
            if ((v && v->isReady()) || since.elapsed() > 120000) loop.quit();
        });
        lettra::MailBodyView* v = find();
        if (!(v && v->isReady())) {
            poll.start();
            loop.exec();
        }
    }
    lettra::MailBodyView* found = find();
    if (!found || !found->isReady()) return -1;
    lettra::MailBodyView& view = *found;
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
    gWebViewMade = true;
    longest = std::max(longest, gap.nsecsElapsed());
    if (busyMs) *busyMs = std::max(*busyMs, std::max(busiest, benchThreadCpuMs() - cpuAt));
    return shown ? double(longest) / 1e6 : -1;
}

double benchShowAndPaint(lettra::MailBodyView& view, QRgb band, double* busyMs, benchmark::State* state = nullptr,
                         double* wholeMs = nullptr) {
    return benchOpenAndPaint([] {}, [&view] { return &view; }, band, busyMs, state, wholeMs);
}

// Cold: from the view's creation to its first painted picture (a web view made each time).
void BM_FirstPaint(benchmark::State& state) {
    const QString html = benchBodyHtml(state.range(0));
    double block = 0;
    double busy = 0;
    for (auto _ : state) {
        std::unique_ptr<lettra::MailBodyView> view;
        const double b = benchOpenAndPaint(
            [&] {
                view = std::make_unique<lettra::MailBodyView>(html, QString(), std::function<void(const QString&)>());
                view->resize(800, 600);
                view->show();
            },
            [&] { return view.get(); }, kBandA, &busy);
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
        const double gap = benchOpenAndPaint([&] { view.setBody(second ? b : a, QString()); }, [&view] { return &view; },
                                             second ? kBandB : kBandA, &busy, &state, &whole);
        if (gap < 0) state.SkipWithError("the body never showed");
        block = std::max(block, gap);
    }
    state.counters["max_ui_block_ms"] = block;
    state.counters["max_ui_busy_ms"] = busy;
    state.counters["whole_ms"] = whole;
}
BENCHMARK(BM_FirstPaintWarm)->Arg(50 * 1024)->Arg(500 * 1024)->Arg(5 * 1024 * 1024)->Unit(benchmark::kMillisecond)->Iterations(5);

// The reader as the app opens a mail: the mail fetched from the mail server over loopback (its
// JSON answer decoded), the header and cards built, the body cleaned and put into the page. The
// server's answers are made once beforehand, so its own work on this thread stays small.
struct BenchReaderWorld {
    quilta::test::MailHomeEnv env;
    QJsonArray rows;
    QList<lettra::MailRow> list;

    // Mail 1 is short; mails 2 and 3 are `bytes` long, each under its own band.
    explicit BenchReaderWorld(qsizetype bytes) {
        rows = quilta::test::MailHomeEnv::inboxRows(3);
        env.loadMailbox(rows);
        env.start();
        for (int uid = 1; uid <= 3; ++uid) {
            QJsonObject o = rows.at(uid - 1).toObject();
            o.insert(QStringLiteral("html"), benchBodyHtml(uid == 1 ? 2048 : bytes, uid == 2 ? kBandB : kBandA));
            o.insert(QStringLiteral("text"), QString());
            o.insert(QStringLiteral("to"), QStringLiteral("ana@x.test"));
            env.servers.mail().on(quilta::test::Route::get(QStringLiteral("api/mobile/v1/message/%1").arg(uid)),
                                  quilta::test::Reply::text(QJsonDocument(o).toJson(QJsonDocument::Compact), "application/json"));
            list.append(lettra::MailRow::fromJson(rows.at(uid - 1).toObject()));
        }
    }
    lettra::ReaderScreen::Params params(int index, bool embedded) const {
        lettra::ReaderScreen::Params p;
        p.row = list.at(index);
        p.folder = QStringLiteral("INBOX");
        p.list = list;
        p.index = index;
        p.embedded = embedded;
        return p;
    }
};

// The first mail of a run: the reader made and a short mail opened in a process that has shown
// no body yet (the web engine started as the mailbox starts it; engine_start_ms is that call). Meaningful only as the first case of its process:
// run it alone (--benchmark_filter=BM_ReaderFirstOpen).
void BM_ReaderFirstOpen(benchmark::State& state) {
    if (gWebViewMade) {
        state.SkipWithError("not the first body of this process: run this case alone");
        return;
    }
    BenchReaderWorld world(2048);
    // The mailbox starts the web engine a moment after it is shown (one call that cannot be
    // split); the first mail opens after that.
    QElapsedTimer engine;
    engine.start();
    lettra::MailBodyView::warmUp();
    const double engineMs = double(engine.nsecsElapsed()) / 1e6;
    double block = 0, busy = 0;
    for (auto _ : state) {
        std::unique_ptr<lettra::ReaderScreen> reader;
        const double b = benchOpenAndPaint(
            [&] {
                reader = std::make_unique<lettra::ReaderScreen>(world.params(0, true));
                reader->resize(800, 700);
                reader->show();
            },
            [&] { return reader ? reader->bodyView() : nullptr; }, kBandA, &busy);
        if (b < 0) state.SkipWithError("the body never showed");
        block = std::max(block, b);
    }
    state.counters["max_ui_block_ms"] = block;
    state.counters["max_ui_busy_ms"] = busy;
    state.counters["engine_start_ms"] = engineMs;
}
BENCHMARK(BM_ReaderFirstOpen)->Iterations(1)->Unit(benchmark::kMillisecond);

// A long mail opened in the reader, from the click to its first screen painted (the rest of it
// watched until the last slice is in, with the clock paused). Second argument 1: the pane's
// reader takes the next mail in its kept view (the wide layout); 0: a new reader page each time
// (the narrow layout).
void BM_ReaderOpen(benchmark::State& state) {
    BenchReaderWorld world(state.range(0));
    const bool pane = state.range(1) != 0;
    std::unique_ptr<lettra::ReaderScreen> reader;
    if (pane) {
        reader = std::make_unique<lettra::ReaderScreen>(world.params(0, true));
        reader->resize(800, 700);
        reader->show();
        benchOpenAndPaint([] {}, [&] { return reader->bodyView(); }, kBandA, nullptr);
    }
    double block = 0, busy = 0, whole = 0;
    int i = 0;
    for (auto _ : state) {
        const int index = 1 + (i++ % 2);
        const double b = benchOpenAndPaint(
            [&] {
                if (pane) {
                    reader->openMail(world.list.at(index), QStringLiteral("INBOX"), world.list, index);
                } else {
                    reader = std::make_unique<lettra::ReaderScreen>(world.params(index, false));
                    reader->resize(800, 700);
                    reader->show();
                }
            },
            [&] { return reader ? reader->bodyView() : nullptr; }, index == 1 ? kBandB : kBandA, &busy, &state, &whole);
        if (b < 0) state.SkipWithError("the body never showed");
        block = std::max(block, b);
    }
    state.counters["max_ui_block_ms"] = block;
    state.counters["max_ui_busy_ms"] = busy;
    state.counters["whole_ms"] = whole;
}
BENCHMARK(BM_ReaderOpen)
    ->Args({5 * 1024 * 1024, 1})
    ->Args({10 * 1024 * 1024, 1})
    ->Args({10 * 1024 * 1024, 0})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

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
