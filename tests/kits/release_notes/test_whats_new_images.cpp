// The release-notes picture cache: file names, one download per address, failures, the folder on
// disk with its least-recently-used trim (sparse files on a real temporary folder), a folder that
// cannot be made, prefetching and the memory budget.
#include "support/fake_whats_new.h"
#include "support/test_registry.h"
#include "support/wait_until.h"
#include "whats_new_test_env.h"

#include <QCoro/QCoroTask>
#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtTest/QtTest>

using namespace quilta;
using namespace quilta::test;
using namespace quilta::whatsnew;

namespace {

constexpr qint64 kMiB = 1024 * 1024;

// A file of `size` bytes that takes no room on disk, last modified `minutesAgo` minutes ago.
void sparseFile(const QString& path, qint64 size, int minutesAgo) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QVERIFY(f.resize(size));
    QVERIFY(f.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-60LL * minutesAgo), QFileDevice::FileModificationTime));
}

QStringList filesIn(const QString& dir) {
    QStringList names = QDir(dir).entryList(QDir::Files | QDir::Hidden);
    names.sort();
    return names;
}

struct CacheFixture {
    WhatsNewEnv env;
    FakeHttpServer server;
    FakeWhatsNewFeed feed;
    QString folder;
    CacheFixture() {
        if (!server.listen()) qFatal("no loopback server");
        feed.install(server);
        folder = env.dir.filePath("support/vareno_whats_new_img");
    }
    QString url(const QString& name) const { return FakeWhatsNewFeed::pictureUrl(server, name); }
    int requests(const QString& name) const { return server.requestCount(FakeWhatsNewFeed::pictureRoute(name)); }
};

}  // namespace

class WhatsNewImageCacheTest : public QObject {
    Q_OBJECT

private slots:
    void keyOf_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("key");
        QTest::newRow("abc") << "abc" << "1a47e90b0b885c8b.img";
        QTest::newRow("empty") << "" << "811c9dc500001505.img";
        QTest::newRow("upper case with query") << "https://a.test/p.JPEG?x=1" << "jpeg";
        QTest::newRow("gif") << "https://a.test/p.gif" << "img";
        QTest::newRow("png") << "https://a.test/p.png" << "png";
        QTest::newRow("webp then query") << "https://a.test/p.webp?v=2" << "webp";
        QTest::newRow("jpg mid-path") << "https://a.test/p.jpg.txt" << "img";
        QTest::newRow("non-ASCII") << "https://cdn.example.com/notes/写真.PNG" << "019e4428a88c6bde.png";
        QTest::newRow("outside the BMP") << "https://x.test/a/😀.webp?v=2" << "c74fd1f22a0f8572.webp";
    }
    void keyOf() {
        QFETCH(QString, address);
        QFETCH(QString, key);
        const QString got = WhatsNewImageCache::keyOf(address);
        if (key.contains('.')) QCOMPARE(got, key);
        else QCOMPARE(got.section('.', 1), key);
        QVERIFY(QRegularExpression("^[0-9a-f]{16}\\.").match(got).hasMatch());
    }

    void oneDownloadShared() {
        CacheFixture f;
        const QByteArray png = whatsNewPng(Qt::red);
        f.feed.pictures.insert("a.png", png);
        f.server.on(FakeWhatsNewFeed::pictureRoute("a.png"), Reply::text(png, "image/png").after(100));
        WhatsNewImageCache& cache = WhatsNewImageCache::instance();
        QCoro::Task<std::optional<QByteArray>> first = cache.get(f.url("a.png"));
        QCoro::Task<std::optional<QByteArray>> second = cache.get(f.url("a.png"));
        QCOMPARE(cache.pendingLoads(), 1);
        QCOMPARE(QCoro::waitFor(std::move(first)).value_or(QByteArray()), png);
        QCOMPARE(QCoro::waitFor(std::move(second)).value_or(QByteArray()), png);
        QCOMPARE(f.requests("a.png"), 1);
        QCOMPARE(cache.pendingLoads(), 0);
        // Now in memory: complete when returned, and on disk under its name.
        QCoro::Task<std::optional<QByteArray>> hit = cache.get(f.url("a.png"));
        QVERIFY(hit.isReady());
        QCOMPARE(cache.cached(f.url("a.png")).value_or(QByteArray()), png);
        QCOMPARE(filesIn(f.folder), QStringList{WhatsNewImageCache::keyOf(f.url("a.png"))});

        // Another process (a fresh cache) reads it from disk without the network.
        WhatsNewImageCache::resetForTest(f.env.dir.filePath("support"));
        QCOMPARE(QCoro::waitFor(WhatsNewImageCache::instance().get(f.url("a.png"))).value_or(QByteArray()), png);
        QCOMPARE(f.requests("a.png"), 1);
    }

    void failuresGiveNothing_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("404") << "missing.png";
        QTest::newRow("empty body") << "empty.png";
    }
    void failuresGiveNothing() {
        QFETCH(QString, name);
        CacheFixture f;
        f.feed.emptyPictures.insert("empty.png");
        WhatsNewImageCache& cache = WhatsNewImageCache::instance();
        QVERIFY(!QCoro::waitFor(cache.get(f.url(name))));
        QCOMPARE(f.requests(name), 1);
        QVERIFY(!cache.inMemory(f.url(name)));
        QCOMPARE(filesIn(f.folder), QStringList());
        // Not remembered as a failure: the next view asks again.
        QVERIFY(!QCoro::waitFor(cache.get(f.url(name))));
        QCOMPARE(f.requests(name), 2);
    }

    void trimRemovesLeastRecentlyUsed() {
        CacheFixture f;
        WhatsNewImageCache& cache = WhatsNewImageCache::instance();
        QVERIFY(cache.directory());
        // 130 MiB of finished files, oldest first: old0 … old12 (10 MiB each), plus a leftover
        // ".part" of 50 MiB that is neither counted nor removed.
        QStringList names;
        for (int i = 0; i < 13; ++i) {
            const QString name = WhatsNewImageCache::keyOf(QStringLiteral("https://old.test/%1.png").arg(i));
            sparseFile(f.folder + "/" + name, 10 * kMiB, 1000 - i);
            names << name;
        }
        sparseFile(f.folder + "/leftover.png.part", 50 * kMiB, 5000);
        // Reading the oldest from disk makes it the most recently used.
        QVERIFY(cache.peek(QStringLiteral("https://old.test/0.png")));

        const QByteArray png = whatsNewPng(Qt::blue);
        f.feed.pictures.insert("new.png", png);
        QSignalSpy trimmed(&cache, &WhatsNewImageCache::trimmed);
        QVERIFY(QCoro::waitFor(cache.get(f.url("new.png"))));
        QVERIFY(waitForSignals(trimmed, 0));

        // 130 MiB + the new file: old1 and old2 go (the two least recently used), old0 stays.
        const QStringList left = filesIn(f.folder);
        QVERIFY(left.contains(names.at(0)));
        QVERIFY(!left.contains(names.at(1)));
        QVERIFY(!left.contains(names.at(2)));
        for (int i = 3; i < 13; ++i) QVERIFY2(left.contains(names.at(i)), qPrintable(names.at(i)));
        QVERIFY(left.contains("leftover.png.part"));
        QVERIFY(left.contains(WhatsNewImageCache::keyOf(f.url("new.png"))));
        qint64 total = 0;
        for (const QFileInfo& fi : QDir(f.folder).entryInfoList(QDir::Files))
            if (!fi.fileName().endsWith(".part")) total += fi.size();
        QVERIFY(total <= WhatsNewImageCache::kDiskLimit);
    }

    void folderCannotBeMade() {
        CacheFixture f;
        // The support folder is a plain file: nothing can be made under it.
        writeFile(f.env.dir.filePath("blocked"), "x");
        WhatsNewImageCache::resetForTest(f.env.dir.filePath("blocked"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^cache de imagem sem pasta .* — só memória$"));
        WhatsNewImageCache& cache = WhatsNewImageCache::instance();
        const QByteArray png = whatsNewPng(Qt::green);
        f.feed.pictures.insert("g.png", png);
        QCOMPARE(QCoro::waitFor(cache.get(f.url("g.png"))).value_or(QByteArray()), png);
        QVERIFY(!cache.directory());  // one attempt only: no second message
        QCOMPARE(cache.cached(f.url("g.png")).value_or(QByteArray()), png);
        QCOMPARE(QFileInfo(f.env.dir.filePath("blocked")).isFile(), true);
    }

    void prefetchOnlyHttpsNotInMemory() {
        CacheFixture f;
        WhatsNewImageCache& cache = WhatsNewImageCache::instance();
        const QByteArray png = whatsNewPng(Qt::gray);
        f.feed.pictures.insert("m.png", png);
        QVERIFY(QCoro::waitFor(cache.get(f.url("m.png"))));
        // A closed port answers at once; only the https address not in memory is started.
        cache.prefetch({f.url("x.png"), f.url("m.png"), QStringLiteral("https://127.0.0.1:1/p.png"), QStringLiteral("assets/a.png")});
        QCOMPARE(cache.pendingLoads(), 1);
        QVERIFY(waitUntil([&cache] { return cache.pendingLoads() == 0; }, 10000));
        QCOMPARE(f.requests("x.png"), 0);
        QCOMPARE(f.requests("m.png"), 1);
    }

    void memoryBudgetFallsBackToDisk() {
        CacheFixture f;
        WhatsNewImageCache& cache = WhatsNewImageCache::instance();
        const QByteArray a = whatsNewPng(Qt::red, 400, 300);
        const QByteArray b = whatsNewPng(Qt::blue, 401, 300);
        f.feed.pictures.insert("a.png", a);
        f.feed.pictures.insert("b.png", b);
        cache.setMemoryLimit(a.size() + b.size() / 2);
        QVERIFY(QCoro::waitFor(cache.get(f.url("a.png"))));
        QVERIFY(QCoro::waitFor(cache.get(f.url("b.png"))));
        QVERIFY(cache.memoryBytes() <= a.size() + b.size() / 2);
        QVERIFY(!cache.inMemory(f.url("a.png")));  // the least recently used left memory
        QVERIFY(cache.inMemory(f.url("b.png")));
        QCOMPARE(QCoro::waitFor(cache.get(f.url("a.png"))).value_or(QByteArray()), a);  // back from disk
        QCOMPARE(f.requests("a.png"), 1);
    }
};

QUILTA_TEST(WhatsNewImageCacheTest)
#include "test_whats_new_images.moc"
