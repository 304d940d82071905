// Stories: the store's derived views as the avatars of a list read them after every change
// (300 authors with 10 stories each, 200 ringed avatars per notification), and one viewer frame
// over a blurred thumbnail.
#include "api/stories/stories_store.h"
#include "screens/stories/story_viewer.h"

#include <QtCore/QBuffer>
#include <QtCore/QJsonArray>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>

#include <benchmark/benchmark.h>

using namespace quilta;

namespace {

// Returns the picture as a data URI, so a story carries its thumbnail inside the feed and nothing
// has to be fetched.
QString benchThumb() {
    QImage img(48, 85, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, 48, 85);
    g.setColorAt(0, QColor(0x0E, 0xA5, 0xE9));
    g.setColorAt(1, QColor(0x7C, 0x3A, 0xED));
    p.fillRect(img.rect(), g);
    // The painter must let go of the image before it is saved.
    p.end();
    QByteArray jpeg;
    QBuffer b(&jpeg);
    b.open(QIODevice::WriteOnly);
    img.save(&b, "JPEG", 45);
    return QStringLiteral("data:image/jpeg;base64,") + QString::fromLatin1(jpeg.toBase64());
}

// Story ids are a * 100 + i + 1, which stay unique only up to 100 stories per author: author 2's
// fourth story is 204. User ids start at 10.
QJsonObject benchFeed(int authors, int perAuthor) {
    QJsonArray list;
    const QString thumb = benchThumb();
    for (int a = 0; a < authors; ++a) {
        QJsonArray stories;
        for (int i = 0; i < perAuthor; ++i) {
            // Within one author each story is a minute older than the one before. Every third is
            // seen, shifted by the author's index: author 0 starts with stories 0, 3, 6 and 9
            // seen, so with ten stories every author begins with a mix.
            stories.append(QJsonObject{{"id", a * 100 + i + 1},
                                       {"user_id", a + 10},
                                       {"kind", "image"},
                                       {"status", "ready"},
                                       {"thumb", thumb},
                                       {"created_at", QDateTime::currentDateTimeUtc().addSecs(-(a * 37 + i * 60)).toString(Qt::ISODate)},
                                       {"seen", (a + i) % 3 == 0}});
        }
        list.append(QJsonObject{{"user_id", a + 10}, {"name", QStringLiteral("Author %1").arg(a)}, {"stories", stories}});
    }
    return QJsonObject{{"enabled", true}, {"authors", list}};
}

// One notification: a story is marked seen, then 200 avatars ask for their author and the list
// reads its sections.
void BM_StoryDerivedViews(benchmark::State& state) {
    // The store is shared by the whole process and the library may call this function several
    // times to settle the iteration count, so each call starts from a fresh store.
    StoriesStore::resetForTest();
    StoriesStore& store = StoriesStore::I();
    store.loadFeed(benchFeed(300, 10));
    int turn = 0;
    for (auto _ : state) {
        const StoryAuthorPtr author = store.authors().at(turn % 300);
        // The flag is flipped directly on the story object, so notify() has to follow before the
        // views are read. As 10 divides 300, an index in authors() always meets the same story:
        // turns 23 and 323 both reach author 23, story 3, and the second flip undoes the first
        // while the order of authors stays the same.
        author->stories.at(turn % 10)->seen = !author->stories.at(turn % 10)->seen;
        store.notify();
        int ringed = 0;
        // 7 and 300 share no factor, so the 200 look-ups ask for 200 different ids, all between 10
        // and 309 and therefore all in the feed.
        for (int i = 0; i < 200; ++i) ringed += store.authorOf(10 + (i * 7) % 300) ? 1 : 0;
        benchmark::DoNotOptimize(ringed);
        benchmark::DoNotOptimize(store.recent().size() + store.viewed().size() + store.viewerOrder().size());
        ++turn;
    }
    // Both counters are fixed numbers; they have to be changed together with the feed size and the
    // loop above.
    state.counters["authors"] = 300;
    state.counters["reads"] = 200;
}
BENCHMARK(BM_StoryDerivedViews)->Unit(benchmark::kMillisecond);

// One viewer frame of a story still being processed: the blurred thumbnail fills the column.
void BM_StoryViewerFrame(benchmark::State& state) {
    StoriesStore::resetForTest();
    QJsonObject feed = benchFeed(1, 1);
    // Qt's JSON getters return copies, so changing the story alone would not reach the feed. Each
    // level is put back into its parent from the inside out: story, list, author, authors, feed.
    QJsonArray authors = feed.value("authors").toArray();
    QJsonObject a = authors.at(0).toObject();
    QJsonArray stories = a.value("stories").toArray();
    QJsonObject s = stories.at(0).toObject();
    s.insert("status", "processing");
    stories.replace(0, s);
    a.insert("stories", stories);
    authors.replace(0, a);
    feed.insert("authors", authors);
    StoriesStore::I().loadFeed(feed);
    // Takes its authors from the store, so the feed must be loaded first. The viewer is built
    // once, outside the loop, and only its drawing is timed.
    StoryViewerScreen viewer(StoriesStore::I().viewerOrder(), 0, true);
    viewer.resize(800, 600);
    QImage frame(800, 600, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter p(&frame);
        viewer.render(&p);
        p.end();
        benchmark::DoNotOptimize(frame.bits());
    }
}
BENCHMARK(BM_StoryViewerFrame)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Qt picks its platform plugin while the application object is constructed, so the variable
    // has to be set before that.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
