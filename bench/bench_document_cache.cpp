// The document viewer's two heavy paths: a 100 MiB download through the document cache from a
// document host on loopback (throughput, peak resident memory growth, progress reports), and a
// large PDF (200 pages): opening it and rendering its first page, then a screen of a page at the
// fitted width and at 4 times it (only the visible part is rendered).
#include "api/modules/document_cache.h"
#include "core/net/api.h"
#include "support/fake_business_modules.h"
#include "support/fake_http_server.h"
#include "widgets/business/pdf_pager.h"

#include <QtCore/QBuffer>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QPainter>
#include <QtGui/QPdfWriter>
#include <QtPdf/QPdfDocument>
#include <QtWidgets/QApplication>

#include <benchmark/benchmark.h>

#include <memory>

using namespace quilta;

namespace {

constexpr qint64 kBenchDocSize = 100LL * 1024 * 1024;

qint64 statusKb(const char* field) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(field)) return line.mid(int(qstrlen(field))).trimmed().split(' ').first().toLongLong();
    return 0;
}

struct DownloadWorld {
    QTemporaryDir dir;
    quilta::test::FakeHttpServer server;
    quilta::test::FakeDocumentHost host;
    QString url;

    DownloadWorld() {
        QByteArray data(kBenchDocSize, Qt::Uninitialized);
        for (qint64 i = 0; i < data.size(); ++i) data[i] = char(i & 0xFF);
        host.documents[QStringLiteral("big.bin")] = {data, "application/octet-stream", "\"b\""};
        server.listen();
        host.install(server);
        DocumentCache::setRootForTest(dir.path());
        url = server.url(QStringLiteral("docs/big.bin")).toString();
    }

    // One complete download; the number of progress reports.
    int fetchOnce() {
        QFile::remove(DocumentCache::cacheFile(url, QStringLiteral("big.bin")));
        auto reports = std::make_shared<int>(0);
        bool done = false;
        QEventLoop loop;
        const DocumentCache::Progress progress = [reports](const DocProgress&) { ++*reports; };
        auto run = [](QString address, DocumentCache::Progress p, bool* flag, QEventLoop* l) -> QCoro::Task<void> {
            try {
                const QString name = QString::fromLatin1("big.bin");
                const ApiCancel cancel;
                co_await DocumentCache::fetch(address, name, 0, p, cancel);
            } catch (...) {
            }
            *flag = true;
            l->quit();
        };
        auto task = run(url, progress, &done, &loop);
        if (!done) loop.exec();
        return *reports;
    }
};

void BM_DocumentFetch100MiB(benchmark::State& state) {
    static DownloadWorld world;
    const qint64 rssBefore = statusKb("VmRSS:");
    int reports = 0;
    for (auto _ : state) reports = world.fetchOnce();
    state.SetBytesProcessed(state.iterations() * kBenchDocSize);
    state.counters["progress_calls"] = reports;
    state.counters["peak_rss_growth_MiB"] = double(statusKb("VmHWM:") - rssBefore) / 1024.0;
}
BENCHMARK(BM_DocumentFetch100MiB)->Unit(benchmark::kMillisecond)->Iterations(3);

struct PdfWorld {
    QTemporaryDir dir;
    QString path;
    PdfWorld() {
        path = dir.filePath(QStringLiteral("large.pdf"));
        QPdfWriter writer(path);
        writer.setResolution(150);
        QPainter p(&writer);
        const QRect page = p.viewport();
        for (int i = 0; i < 200; ++i) {
            if (i > 0) writer.newPage();
            p.fillRect(QRect(60, 60, page.width() - 120, 200), QColor(0x0A, 0x58, 0xCA));
            for (int line = 0; line < 40; ++line)
                p.drawText(QRect(60, 300 + line * 40, page.width() - 120, 36), QStringLiteral("Line %1 of page %2: bolts, welds and tolerances.").arg(line).arg(i));
            for (int k = 0; k < 30; ++k) p.drawLine(60 + k * 30, page.height() - 400, 60 + k * 45, page.height() - 100);
        }
    }
};

PdfWorld& pdfWorld() {
    static PdfWorld w;
    return w;
}

void BM_PdfOpenAndFirstPage(benchmark::State& state) {
    const QString path = pdfWorld().path;
    for (auto _ : state) {
        QPdfDocument doc;
        doc.load(path);
        const double scale = 800.0 / doc.pagePointSize(0).width();
        const QImage image = PdfPageView::renderClip(&doc, 0, scale, QRect(QPoint(0, 0), (doc.pagePointSize(0) * scale).toSize()));
        benchmark::DoNotOptimize(image.bits());
    }
}
BENCHMARK(BM_PdfOpenAndFirstPage)->Unit(benchmark::kMillisecond);

void BM_PdfRenderScreen(benchmark::State& state) {
    static QPdfDocument doc;
    if (doc.status() != QPdfDocument::Status::Ready) doc.load(pdfWorld().path);
    const double zoom = double(state.range(0));
    const double scale = 800.0 / doc.pagePointSize(0).width() * zoom;
    // One 800 x 700 screen in the middle of the page.
    const QSize full = (doc.pagePointSize(0) * scale).toSize();
    const QRect clip(QPoint((full.width() - 800) / 2, (full.height() - 700) / 2), QSize(800, 700));
    for (auto _ : state) {
        const QImage image = PdfPageView::renderClip(&doc, 1, scale, clip.intersected(QRect(QPoint(0, 0), full)));
        benchmark::DoNotOptimize(image.bits());
    }
    state.counters["zoom"] = zoom;
}
BENCHMARK(BM_PdfRenderScreen)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Api::resetForTest();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
