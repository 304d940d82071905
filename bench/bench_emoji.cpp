// The emoji catalogue: a search per keystroke and the load (read, parse on a worker, index).
// Debian's Unicode data holds about 3,700 fully qualified emoji; "Full" builds a catalogue of that
// size with names in seven languages from the built-in entries (or uses QUILTA_EMOJI_ASSET when it
// names a generated asset), "BuiltIn" reads the asset compiled into the app.
#include "core/compose/emoji_catalog.h"
#include "core/text/app_lang.h"
#include "platform/prefs.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>

#include <benchmark/benchmark.h>

#include <qcoro/qcorotask.h>

using namespace quilta;

namespace {

// The function-local static lasts until the process ends, so the generated catalogue and the
// preferences file share one directory, and a later benchmark in the same run finds the catalogue
// already written.
QTemporaryDir& benchDir() {
    static QTemporaryDir dir;
    return dir;
}

// A non-empty QUILTA_EMOJI_ASSET is returned as it stands. Otherwise the catalogue is generated on
// the first call only, and later calls return the same path.
QString fullAsset() {
    const QString given = qEnvironmentVariable("QUILTA_EMOJI_ASSET");
    if (!given.isEmpty()) return given;
    const QString path = benchDir().filePath(QStringLiteral("emoji_full.json"));
    if (QFile::exists(path)) return path;
    QFile in(EmojiCatalog::defaultAssetPath());
    in.open(QIODevice::ReadOnly);
    const QJsonArray cats = QJsonDocument::fromJson(in.readAll()).object().value(QStringLiteral("categories")).toArray();
    QJsonArray seed;
    for (const QJsonValue& c : cats)
        for (const QJsonValue& e : c.toObject().value(QStringLiteral("emoji")).toArray()) seed.append(e);
    QJsonArray out;
    const QStringList extra{QStringLiteral("tl"), QStringLiteral("zh"), QStringLiteral("vi"), QStringLiteral("es")};
    for (int g = 0; g < 10; ++g) {
        QJsonArray entries;
        for (int i = 0; i < 370; ++i) {
            // The index wraps round the seed, which must hold at least one entry. Group 2, entry 5
            // takes seed entry 745 modulo the seed size and gets the suffix 745, so repeats of one
            // seed entry still differ in emoji text and names.
            const QJsonArray e = seed.at((g * 370 + i) % seed.size()).toArray();
            QJsonObject names = e.at(1).toObject();
            const QString n = QString::number(g * 370 + i);
            // keys() returns a separate list, so replacing values in the object does not disturb
            // the loop.
            for (const QString& k : names.keys()) names.insert(k, QString(names.value(k).toString() + QStringLiteral(" ") + n));
            // Runs after the suffix is added, so these languages get the numbered English name.
            for (const QString& l : extra) names.insert(l, names.value(QStringLiteral("en")).toString());
            entries.append(QJsonArray{QString(e.at(0).toString() + n), names});
        }
        out.append(QJsonObject{{QStringLiteral("id"), QStringLiteral("group_%1").arg(g)}, {QStringLiteral("emoji"), entries}});
    }
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(QJsonDocument(QJsonObject{{QStringLiteral("categories"), out}}).toJson(QJsonDocument::Compact));
    return path;
}

void loadCatalog(const QString& path) {
    EmojiCatalog::resetForTest(path);
    QEventLoop loop;
    bool done = false;
    // The pointers are parameters, not captures: a coroutine keeps its parameters in its own
    // frame, while captures would go with the temporary lambda at the end of this statement.
    auto task = [](bool* flag, QEventLoop* l) -> QCoro::Task<void> {
        co_await EmojiCatalog::I().load();
        *flag = true;
        l->quit();
    }(&done, &loop);
    // The task starts at once and may finish before this line. Its quit() would then have come
    // before exec(), which would wait forever, hence the flag.
    if (!done) loop.exec();
}

void searchPerKeystroke(benchmark::State& state, const QString& path) {
    loadCatalog(path);
    const QStringList keys{QStringLiteral("s"), QStringLiteral("sm"), QStringLiteral("smi"), QStringLiteral("smil"),
                           QStringLiteral("smile"), QStringLiteral("cora"), QStringLiteral("笑")};
    int i = 0;
    for (auto _ : state) {
        // The keys take turns, so the reported time is an average over short, long and non-Latin
        // queries.
        benchmark::DoNotOptimize(EmojiCatalog::I().search(keys.at(i++ % keys.size())));
    }
    state.counters["entries"] = 0;
    for (const EmojiCategory& c : EmojiCatalog::I().categories()) state.counters["entries"] += double(c.entries.size());
}

void BM_EmojiSearchFull(benchmark::State& state) { searchPerKeystroke(state, fullAsset()); }
void BM_EmojiSearchBuiltIn(benchmark::State& state) { searchPerKeystroke(state, EmojiCatalog::defaultAssetPath()); }

void BM_EmojiLoadFull(benchmark::State& state) {
    // Resolved before the loop, so generating the file is not part of the measured load.
    const QString path = fullAsset();
    for (auto _ : state) loadCatalog(path);
}

}  // namespace

BENCHMARK(BM_EmojiSearchFull)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EmojiSearchBuiltIn)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EmojiLoadFull)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    Prefs::resetForTest(benchDir().filePath(QStringLiteral("prefs.ini")));
    AppLang::set(QStringLiteral("pt"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
