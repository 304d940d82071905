// The profile kit: re-encoding one 12-megapixel camera photo (4000 x 3000 JPEG) the way the
// picker does before an upload, to at most 2400 x 2400 pixels at JPEG quality 88.
#include "kits/profile/profile_picker.h"

#include <benchmark/benchmark.h>

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>

namespace {

// A photo-like picture: gradients and shapes, so the encoder has detail to work on.
QString benchProfilePhoto(const QString& dir) {
    QImage image(4000, 3000, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, 4000, 3000);
    g.setColorAt(0, QColor(0x30, 0x60, 0x90));
    g.setColorAt(1, QColor(0xE0, 0xB0, 0x70));
    p.fillRect(image.rect(), g);
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < 400; ++i) {
        p.setBrush(QColor::fromHsv((i * 37) % 360, 120 + i % 100, 150 + i % 100));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF((i * 997) % 4000, (i * 613) % 3000), 40 + i % 120, 30 + i % 90);
    }
    p.end();
    const QString path = dir + QStringLiteral("/source.jpg");
    image.save(path, "JPEG", 92);
    return path;
}

void BM_Reencode12MpPhoto(benchmark::State& state) {
    QTemporaryDir dir;
    const QString source = benchProfilePhoto(dir.path());
    const QString target = dir.path() + QStringLiteral("/out.jpg");
    qint64 bytes = 0;
    for (auto _ : state) {
        QFile::remove(target);
        const std::optional<QString> written = quilta::profileReencodeNow(source, target);
        if (!written) state.SkipWithError("encoding failed");
        bytes = QFileInfo(target).size();
    }
    const QImage out(target);
    state.counters["out_kB"] = double(bytes) / 1024.0;
    state.counters["out_w"] = out.width();
    state.counters["src_kB"] = double(QFileInfo(source).size()) / 1024.0;
}
BENCHMARK(BM_Reencode12MpPhoto)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
