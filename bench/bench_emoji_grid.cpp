// The emoji page of the composer's media panel: the first paint of the section grid at the
// popover's full width (440 px) over the built-in catalogue, with the glyph cache cold (the
// first opening in a run) and warm (every later opening), plus the layout alone.
#include "core/compose/emoji_catalog.h"
#include "core/text/app_lang.h"
#include "platform/prefs.h"
#include "screens/chat/composer/emoji_picker.h"

#include <QtCore/QEventLoop>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>

#include <benchmark/benchmark.h>

#include <qcoro/qcorotask.h>

using namespace quilta;

namespace {

QTemporaryDir& gridBenchDir() {
    static QTemporaryDir dir;
    return dir;
}

QList<EmojiSection> builtInSections() {
    static QList<EmojiSection> sections;
    if (!sections.isEmpty()) return sections;
    EmojiCatalog::resetForTest();
    QEventLoop loop;
    bool done = false;
    auto task = [](bool* flag, QEventLoop* l) -> QCoro::Task<void> {
        co_await EmojiCatalog::I().load();
        *flag = true;
        l->quit();
    }(&done, &loop);
    if (!done) loop.exec();
    sections.append({QStringLiteral("recent"), {}});
    sections.append({QStringLiteral("favorites"), {}});
    for (const EmojiCategory& c : EmojiCatalog::I().categories()) {
        QStringList emoji;
        for (const EmojiEntry& e : c.entries) emoji.append(e.emoji);
        sections.append({emojiSectionIdOf(c.id), emoji});
    }
    return sections;
}

// Lays the grid out at 440 px and paints the visible part (the popover's body, about 340 px high).
void paintOnce(EmojiGrid& grid) {
    grid.setSections(builtInSections());
    grid.layoutFor(440);
    QImage target(440, 340, QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::white);
    grid.render(&target, QPoint(), QRegion(0, 0, 440, 340));
    benchmark::DoNotOptimize(target.constBits());
}

void BM_EmojiGridFirstPaintCold(benchmark::State& state) {
    for (auto _ : state) {
        EmojiGrid grid(EmojiGrid::Mode::Sections);
        paintOnce(grid);
    }
}

void BM_EmojiGridFirstPaintWarm(benchmark::State& state) {
    {
        EmojiGrid warmUp(EmojiGrid::Mode::Sections);
        paintOnce(warmUp);
    }
    for (auto _ : state) {
        EmojiGrid grid(EmojiGrid::Mode::Sections);
        paintOnce(grid);
    }
}

void BM_EmojiGridLayout(benchmark::State& state) {
    const QList<EmojiSection> sections = builtInSections();
    const int width = 440;
    for (auto _ : state) {
        EmojiGrid grid(EmojiGrid::Mode::Sections);
        grid.setSections(sections);
        grid.layoutFor(width);
        benchmark::DoNotOptimize(grid.offsets().size());
    }
}

}  // namespace

// The cold run is the first paint of the process: one iteration, before the glyphs are kept.
BENCHMARK(BM_EmojiGridFirstPaintCold)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EmojiGridFirstPaintWarm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EmojiGridLayout)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Prefs::resetForTest(gridBenchDir().filePath(QStringLiteral("prefs.ini")));
    AppLang::set(QStringLiteral("pt"));
    builtInSections();  // the catalogue loads before anything is measured
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
