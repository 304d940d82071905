// The wiki kit: the local search over 1,000 topic cards (two terms, every card scored), and
// storing one more answer into a full 120-answer store (the key list rewritten, the oldest answer
// dropped, the preference file written).
#include "kits/wiki/vareno_wiki.h"
#include "kits/wiki/wiki_model.h"
#include "platform/prefs.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QJsonArray>
#include <QtCore/QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace quilta;

// The result depends only on count, so runs can be compared. The two title words come from the
// last two digits of i: card 10 is "video call guide 10", card 1 "call video guide 1", and the
// pair returns every 100 cards. Every fifth card is limited to the admin role.
static QList<WikiTopicCard> benchWikiCards(int count) {
    static const char* words[] = {"video", "call", "chat", "message", "camera", "settings", "profile", "group", "file", "voice"};
    QList<WikiTopicCard> cards;
    for (int i = 0; i < count; ++i) {
        WikiTopicCard c;
        c.slug = QStringLiteral("t%1").arg(i);
        c.title = QStringLiteral("%1 %2 guide %3").arg(QString::fromLatin1(words[i % 10]), QString::fromLatin1(words[(i / 10) % 10])).arg(i);
        c.summary = QStringLiteral("How to use the %1 screen with Configuração and カメラ").arg(QString::fromLatin1(words[(i / 3) % 10]));
        c.screen = QString::fromLatin1(words[(i / 7) % 10]);
        if (i % 5 == 0) c.roles = {QStringLiteral("admin")};
        cards.append(c);
    }
    return cards;
}

static void BM_LocalSearch1000(benchmark::State& state) {
    const QList<WikiTopicCard> cards = benchWikiCards(1000);
    int found = 0;
    for (auto _ : state) {
        // The query's capitals differ from the lower-case words in the cards, and the role asked
        // for is not the one that every fifth card names.
        const QList<WikiTopicCard> hits = localSearch(cards, QStringLiteral("Video CALL"), QString(), QStringLiteral("operator"), QString());
        found = int(hits.size());
        benchmark::DoNotOptimize(hits);
    }
    state.counters["hits"] = found;
}
BENCHMARK(BM_LocalSearch1000)->Unit(benchmark::kMillisecond);

static void BM_StoreIntoFull120(benchmark::State& state) {
    QTemporaryDir dir;
    // Points the preferences at a temporary file before the wiki exists, so the many writes below
    // stay out of the usual preference file.
    Prefs::resetForTest(dir.filePath(QStringLiteral("prefs.ini")));
    VarenoWiki wiki(QStringLiteral("quilta"), QStringLiteral("https://wiki.test/api/wiki/v1.php"), [] { return std::optional<QString>(QStringLiteral("en")); },
                    {}, 8000, 80);
    QJsonArray blocks;
    for (int i = 0; i < 30; ++i)
        blocks.append(QJsonObject{{QStringLiteral("t"), QStringLiteral("p")}, {QStringLiteral("text"), QStringLiteral("A paragraph of help text, about eighty characters long, number %1.").arg(i)}});
    // Every answer has this same body; only the address differs from one to the next.
    const QJsonObject body{{QStringLiteral("topic"), QJsonObject{{QStringLiteral("title"), QStringLiteral("Topic")}, {QStringLiteral("blocks"), blocks}}}};
    int n = 0;
    // Fills the store to its limit before timing, as passes on a part-filled store would drop
    // nothing. n lives outside both loops: with a limit of 120 this one uses slugs 0 to 119 and
    // the first timed pass uses 120. Each timed address is therefore new and pushes an old answer
    // out, where a repeated one would not add an entry.
    for (; n < VarenoWiki::kMaxStored; ++n) wiki.store(QStringLiteral("https://wiki.test/?slug=%1").arg(n), QStringLiteral("\"e\""), body);
    for (auto _ : state) {
        wiki.store(QStringLiteral("https://wiki.test/?slug=%1").arg(n++), QStringLiteral("\"e\""), body);
    }
    // Read after the run, this shows whether the store stayed at its limit.
    state.counters["stored"] = double(wiki.storedKeys().size());
    // Called before the temporary folder goes, as dir's destructor deletes it when the function
    // returns.
    Prefs::resetForTest();
}
BENCHMARK(BM_StoreIntoFull120)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // Nothing here draws or creates a widget, so the core application object is enough and no
    // platform plugin is loaded.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
