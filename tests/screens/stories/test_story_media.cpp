// The story media cache against the fake media host (one shared download, 404, zero bytes,
// addresses that are not http(s), pruning, the private folder) and the photo tools (bounded
// decoding, black behind transparency, the quality ladder and the thumbnail).
#include "api/stories/story_image_tools.h"
#include "screens/stories/stories_test_env.h"
#include "support/test_registry.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtCore/QRandomGenerator>

using namespace quilta;
using namespace quilta::test;

// Drives the media cache through real files and a fake host that counts requests, then the photo
// tools through generated pictures. Cache tests build a StoriesTestEnv first, since it supplies
// the host and the cache folder, and they check both the returned path and what is left on disk.
// The resolved folder is state shared by the cache's static calls, so some tests reset or wipe it
// on purpose. Coroutines are run to their end with runTask, except where two must overlap.
class StoryMediaTest : public QObject {
    Q_OBJECT

private:
    // The fixed seed gives the same pixels on each run. Random noise compresses very badly as
    // JPEG, which is what pushes the encoder down to its lowest qualities.
    static QImage noise(int w, int h) {
        QImage img(w, h, QImage::Format_RGB32);
        QRandomGenerator rng(42);
        for (int y = 0; y < h; ++y) {
            QRgb* line = reinterpret_cast<QRgb*>(img.scanLine(y));
            for (int x = 0; x < w; ++x) line[x] = 0xFF000000u | (rng.generate() & 0xFFFFFFu);
        }
        return img;
    }

private slots:
    void twoGetsShareOneDownload() {
        StoriesTestEnv env;
        env.stories.addMedia("a.jpg", QByteArray(5000, 'x'));
        const QString url = env.stories.mediaUrl("a.jpg");
        std::optional<QString> first;
        std::optional<QString> second;
        bool done1 = false, done2 = false;
        // The address is taken by value so the coroutine frame owns a copy across the co_await.
        // The results go through pointers to locals, which must outlive both tasks.
        const auto run = [](QString u, std::optional<QString>* out, bool* done) -> QCoro::Task<void> {
            *out = co_await StoryMediaCache::get(12, u);
            *done = true;
        };
        // QCoro tasks start when called, so the second get begins while the first still waits for
        // its download.
        auto t1 = run(url, &first, &done1);
        auto t2 = run(url, &second, &done2);
        QVERIFY(waitUntil([&] { return done1 && done2; }, 5000));
        QVERIFY(first && second);
        QCOMPARE(*first, *second);
        QCOMPARE(env.stories.mediaRequests("a.jpg"), 1);
        // Story id and kind make the name, the same pair that cached() is asked with below.
        QCOMPARE(QFileInfo(*first).fileName(), QStringLiteral("12_media.bin"));
        QCOMPARE(QFileInfo(*first).size(), 5000);
        QVERIFY(!QFileInfo::exists(*first + ".part"));
        QCOMPARE(StoryMediaCache::cached(12, "media"), first);
        // The folder is the user's own and private.
        const QFileInfo dir(QFileInfo(*first).absolutePath());
        QCOMPARE(dir.fileName(), QStringLiteral("u7"));
        QCOMPARE(int(dir.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther)), 0);
        // A second get finds the file without the network.
        QCOMPARE(runTask(StoryMediaCache::get(12, url)), first);
        QCOMPARE(env.stories.mediaRequests("a.jpg"), 1);
    }

    void failuresLeaveNothing_data() {
        QTest::addColumn<int>("mode");
        QTest::newRow("404") << int(FakeChatStories::MediaMode::NotFound);
        QTest::newRow("zero bytes") << int(FakeChatStories::MediaMode::Empty);
    }
    void failuresLeaveNothing() {
        QFETCH(int, mode);
        StoriesTestEnv env;
        env.stories.addMedia("b.jpg", QByteArray("data"), FakeChatStories::MediaMode(mode));
        const QString url = env.stories.mediaUrl("b.jpg");
        QCOMPARE(runTask(StoryMediaCache::get(13, url)), std::nullopt);
        const QString dir = *StoryMediaCache::resolveDir();
        // Neither an empty result nor a .part file may stay, or a later get could take it for the
        // picture.
        QVERIFY(QDir(dir).entryList(QDir::Files).isEmpty());
        // The next get tries again and succeeds once the host serves the file.
        env.stories.setMediaMode("b.jpg", FakeChatStories::MediaMode::Serve);
        QVERIFY(runTask(StoryMediaCache::get(13, url)).has_value());
        // One failed request plus one good one: a failure is not remembered, and a get does not
        // retry by itself.
        QCOMPARE(env.stories.mediaRequests("b.jpg"), 2);
    }

    void zeroByteFileIsFetchedAgain() {
        StoriesTestEnv env;
        env.stories.addMedia("c.jpg", QByteArray("fresh"));
        const QString dir = *StoryMediaCache::resolveDir();
        // Planted under the very name the get for story 14 uses, so only its zero size can cause
        // the download.
        QFile empty(QDir(dir).filePath("14_media.bin"));
        QVERIFY(empty.open(QIODevice::WriteOnly));
        empty.close();
        const std::optional<QString> got = runTask(StoryMediaCache::get(14, env.stories.mediaUrl("c.jpg")));
        QVERIFY(got);
        QCOMPARE(QFileInfo(*got).size(), 5);
        QCOMPARE(env.stories.mediaRequests("c.jpg"), 1);
    }

    void nothingForBadInput_data() {
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("url");
        // The id rows carry a good address and the address rows a good id, so each row has a
        // single reason to be refused.
        QTest::newRow("id 0") << qint64(0) << "http://127.0.0.1/x";
        QTest::newRow("negative id") << qint64(-4) << "http://127.0.0.1/x";
        QTest::newRow("empty url") << qint64(3) << "";
        QTest::newRow("file url") << qint64(3) << "file:///etc/passwd";
        QTest::newRow("javascript") << qint64(3) << "javascript:alert(1)";
    }
    void nothingForBadInput() {
        QFETCH(qint64, id);
        QFETCH(QString, url);
        StoriesTestEnv env;
        const int before = env.chat().requestCount();
        QCOMPARE(runTask(StoryMediaCache::get(id, url)), std::nullopt);
        QCOMPARE(env.chat().requestCount(), before);
    }

    void cachedNeedsAResolvedFolder() {
        StoriesTestEnv env;
        const QString dir = *StoryMediaCache::resolveDir();
        QFile f(QDir(dir).filePath("20_media.bin"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("x");
        f.close();
        // Forgets the resolved folder but leaves the file on disk. cached() does not resolve the
        // folder itself, so it finds nothing until prune has done so; 20 is in prune's keep list,
        // so the file survives that.
        StoryMediaCache::resetForTest();
        QCOMPARE(StoryMediaCache::cached(20, "media"), std::nullopt);
        runTask(StoryMediaCache::prune({20}));
        QVERIFY(StoryMediaCache::cached(20, "media").has_value());
        runTask(StoryMediaCache::clearAll());
        QCOMPARE(StoryMediaCache::cached(20, "media"), std::nullopt);
        QVERIFY(!QFileInfo::exists(dir));
    }

    void pruneKeepsActiveAndYoung() {
        StoriesTestEnv env;
        const QString dir = *StoryMediaCache::resolveDir();
        // Against the keep list {12, 15}: 12 is listed and fresh, so it stays. 13 is not listed
        // and goes along with its .part, notes.txt is no cache name and goes, and 15 goes despite
        // being listed because it is made 26 hours old below.
        for (const QString name : {"12_media.bin", "13_media.bin", "13_media.bin.part", "notes.txt", "15_media.bin"}) {
            QFile f(QDir(dir).filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("x");
            f.close();
        }
        QFile old(QDir(dir).filePath("15_media.bin"));
        // ReadWrite keeps the content, and setFileTime needs an open file.
        QVERIFY(old.open(QIODevice::ReadWrite));
        QVERIFY(old.setFileTime(QDateTime::currentDateTime().addSecs(-26 * 3600), QFileDevice::FileModificationTime));
        old.close();
        runTask(StoryMediaCache::prune({12, 15}));
        QCOMPARE(QDir(dir).entryList(QDir::Files), QStringList{"12_media.bin"});
    }

    void linkedFolderIsRefused() {
        StoriesTestEnv env;
        // The real folder has to go first, or its name would not be free for the link.
        StoryMediaCache::wipeRootForTest();
        const QString base = env.api.dir.filePath(QStringLiteral("cache"));
        QDir().mkpath(base);
        QTemporaryDir elsewhere;
        QVERIFY(QFile::link(elsewhere.path(), QDir(base).filePath("quilta_stories")));
        QCOMPARE(StoryMediaCache::resolveDir(), std::nullopt);
        // Removes the link, not the folder it points to. The next call then succeeds, so the
        // refusal is not remembered.
        QFile::remove(QDir(base).filePath("quilta_stories"));
        QVERIFY(StoryMediaCache::resolveDir().has_value());
    }

    void decodeIsBounded_data() {
        QTest::addColumn<QSize>("source");
        QTest::addColumn<QSize>("decoded");
        // The longer side is held to 2048 and the other follows: 1000 * 2048 / 3000 = 682.7,
        // rounded to 683. Smaller pictures are not enlarged.
        QTest::newRow("wide") << QSize(3000, 1000) << QSize(2048, 683);
        QTest::newRow("square at the limit") << QSize(2048, 2048) << QSize(2048, 2048);
        QTest::newRow("small") << QSize(300, 200) << QSize(300, 200);
    }
    void decodeIsBounded() {
        QFETCH(QSize, source);
        QTemporaryDir dir;
        const QString path = dir.filePath("p.png");
        QImage img(source, QImage::Format_RGB32);
        img.fill(Qt::red);
        QVERIFY(img.save(path));
        const std::optional<QImage> decoded = runTask(StoryImageTools::decodeFile(path));
        QVERIFY(decoded);
        QTEST(decoded->size(), "decoded");
        QCOMPARE(runTask(StoryImageTools::decodeFile(dir.filePath("missing.png"))), std::nullopt);
    }

    void transparentBecomesBlack() {
        QImage clear(64, 64, QImage::Format_ARGB32);
        clear.fill(Qt::transparent);
        const std::optional<PreparedImage> prepared = runTask(StoryImageTools::encode(clear, false));
        QVERIFY(prepared);
        const QImage back(prepared->file);
        QVERIFY(!back.isNull());
        // JPEG has no alpha and is lossy, so the black is checked with a small tolerance.
        QVERIFY(qRed(back.pixel(32, 32)) < 8 && qGreen(back.pixel(32, 32)) < 8 && qBlue(back.pixel(32, 32)) < 8);
        QVERIFY(prepared->thumb.startsWith("data:image/jpeg;base64,"));
        QFile::remove(prepared->file);
    }

    void qualityLadder_data() {
        QTest::addColumn<bool>("hd");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("quality");
        QTest::newRow("small picture keeps 70") << false << 64 << 70;
        QTest::newRow("small picture keeps 80 in HD") << true << 64 << 80;
        // Noise stays too big at each step, so the ladder stops at its lowest quality and still
        // returns a picture.
        QTest::newRow("noise ends at 40") << false << 1400 << 40;
    }
    void qualityLadder() {
        QFETCH(bool, hd);
        QFETCH(int, size);
        const StoryEncoded out = StoryImageTools::encodeNow(noise(size, size), hd);
        QTEST(out.quality, "quality");
        QVERIFY(!out.jpeg.isEmpty());
    }

    void noisyThumbTravelsWithoutPreview() {
        // Already 48 wide, so the thumbnail keeps its great height, and noise of that size is too
        // big even at quality 15. The preview is then left empty instead of failing the encode.
        const StoryEncoded out = StoryImageTools::encodeNow(noise(48, 1200), false);
        QCOMPARE(out.thumbQuality, 15);
        QVERIFY(out.thumb.isEmpty());
        // Width goes to 48 and height follows without a crop: 2000 * 48 / 200 = 480.
        QCOMPARE(StoryImageTools::thumbnailOf(noise(200, 2000)).size(), QSize(48, 480));
    }
};

QUILTA_TEST(StoryMediaTest)
#include "test_story_media.moc"
