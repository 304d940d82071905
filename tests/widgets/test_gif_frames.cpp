// Animated pictures in painted views: frames move while painted, pause out of sight, and still
// pictures are left to the image cache.
#include "support/fake_http_server.h"
#include "support/gif_writer.h"
#include "support/test_registry.h"
#include "support/wait_until.h"

#include "widgets/gif_frames.h"
#include "widgets/image_cache.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

using namespace quilta;
using quilta::test::FakeHttpServer;
using quilta::test::Reply;
using quilta::test::Route;

namespace {

// One flat, opaque colour, so reading a single pixel is enough to tell which frame is showing.
QImage gifTestFrame(QColor color) {
    QImage image(24, 16, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

// Three distinct colours in a known order: a test that sees red and later blue knows the animation
// has moved on.
QByteArray threeColourGif() {
    return test::animatedGif({gifTestFrame(Qt::red), gifTestFrame(Qt::green), gifTestFrame(Qt::blue)}, 2);
}

// Gives an empty string when the file can't be opened. The file is closed as the function returns,
// so the bytes are on disk before a reader opens the path.
QString writeGifFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return {};
    f.write(bytes);
    return path;
}

}  // namespace

// GifFrames and ImageCache are single shared objects, so each test starts and ends by emptying
// them. Otherwise pictures kept by one test would count in the next one's keptCount().
class GifFramesTest : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<QTemporaryDir> dir_;
    // The time GifFrames sees, in milliseconds. It stands still unless a test moves it, so pausing
    // and dropping don't depend on how fast the test runs.
    qint64 now_ = 1000;

private slots:
    void init() {
        ImageCache::resetForTest();
        GifFrames::I().clear();
        dir_ = std::make_unique<QTemporaryDir>();
        // A new folder for each test, so no picture stored earlier can be found in place of a
        // download.
        ImageCache::I().setCacheDir(dir_->path() + QStringLiteral("/images"));
        now_ = 1000;
        GifFrames::I().setClock([this] { return now_; });
    }

    void cleanup() {
        GifFrames::I().clear();
        // The clock function holds a pointer to this test object and must not outlive it.
        GifFrames::I().setClock(nullptr);
        ImageCache::resetForTest();
    }

    void framesMoveWhilePaintedAndPauseOutOfSight() {
        const QString path = writeGifFile(dir_->filePath(QStringLiteral("party.gif")), threeColourGif());
        QVERIFY(!path.isEmpty());
        const QImage first = GifFrames::I().frame(path);
        QVERIFY(!first.isNull());
        QCOMPARE(first.size(), QSize(24, 16));
        QCOMPARE(QColor(first.pixel(3, 3)), QColor(Qt::red));
        QVERIFY(GifFrames::I().running(path));
        // the next frames arrive with a repaint request
        QSignalSpy changed(&GifFrames::I(), &GifFrames::frameChanged);
        // Each poll asks for the frame again, as a repaint would. The frames advance in real time
        // here, while now_ stays at 1000.
        QVERIFY(test::waitUntil([&] { return QColor(GifFrames::I().frame(path).pixel(3, 3)) == QColor(Qt::blue); }, 3000));
        QVERIFY(!changed.isEmpty());
        QCOMPARE(changed.last().at(0).toString(), path);
        // not painted for a moment: paused; painted again: runs
        now_ += GifFrames::kPauseAfterMs;
        // Called by hand, right after the clock has moved by exactly the pause time, so the limit
        // itself already counts as out of sight.
        GifFrames::I().sweep();
        QVERIFY(!GifFrames::I().running(path));
        // A paused picture still has a frame to give, and asking for it is what starts it again,
        // as the next check shows.
        QVERIFY(!GifFrames::I().frame(path).isNull());
        QVERIFY(GifFrames::I().running(path));
        // long out of sight: dropped
        now_ += GifFrames::kDropAfterMs;
        GifFrames::I().sweep();
        QCOMPARE(GifFrames::I().keptCount(), 0);
    }

    void stillOrUnreadablePicturesGiveNoFrame_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("one-frame gif") << test::animatedGif({gifTestFrame(Qt::red)});
        QImage png(8, 8, QImage::Format_RGB32);
        png.fill(Qt::red);
        QByteArray pngBytes;
        QBuffer buffer(&pngBytes);
        buffer.open(QIODevice::WriteOnly);
        png.save(&buffer, "PNG");
        QTest::newRow("png") << pngBytes;
        // Opens with a genuine GIF signature, so looking at the first bytes alone would not turn
        // it away.
        QTest::newRow("garbage") << QByteArray("GIF89a not really");
    }

    void stillOrUnreadablePicturesGiveNoFrame() {
        QFETCH(QByteArray, bytes);
        // The name has no extension, so the answer has to come from the content.
        const QString path = writeGifFile(dir_->filePath(QStringLiteral("still")), bytes);
        QVERIFY(GifFrames::I().frame(path).isNull());
        QCOMPARE(GifFrames::I().keptCount(), 0);
    }

    void remotePictureMovesOnceTheCacheHoldsIt() {
        FakeHttpServer server;
        QVERIFY(server.listen());
        server.on(Route::get(QStringLiteral("assets/party.gif")), Reply::text(threeColourGif(), "image/gif"));
        const QString url = server.url(QStringLiteral("assets/party.gif")).toString();
        // not on this device yet: no frame, and nothing remembered as still
        QVERIFY(GifFrames::I().frame(url).isNull());
        QVERIFY(test::waitUntil([&] { return ImageCache::I().get(url).state == ImageCache::State::Ready; }, 5000));
        // Had the earlier null answer been remembered for this address, this call would still give
        // nothing.
        QVERIFY(!GifFrames::I().frame(url).isNull());
        QVERIFY(GifFrames::I().running(url));
    }

    void keepsAtMostTheCap() {
        const QByteArray bytes = threeColourGif();
        for (int i = 0; i < GifFrames::kMaxKept + 3; ++i) {
            // Gives each picture its own paint time, so which one is oldest is never a tie.
            ++now_;
            const QString path = writeGifFile(dir_->filePath(QStringLiteral("g%1.gif").arg(i)), bytes);
            QVERIFY(!GifFrames::I().frame(path).isNull());
        }
        // The files hold the same bytes under different names, so pictures are kept by path and
        // not by content.
        QCOMPARE(GifFrames::I().keptCount(), GifFrames::kMaxKept);
        // the newest is among those kept, the first painted is not
        QVERIFY(GifFrames::I().running(dir_->filePath(QStringLiteral("g%1.gif").arg(GifFrames::kMaxKept + 2))));
        QVERIFY(!GifFrames::I().running(dir_->filePath(QStringLiteral("g0.gif"))));
    }
};

QUILTA_TEST(GifFramesTest)
#include "test_gif_frames.moc"
