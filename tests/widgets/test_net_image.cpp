// NetImage and its disk cache against a real HTTP server on 127.0.0.1.
#include "support/fake_http_server.h"
#include "support/test_registry.h"
#include "widget_test_util.h"

#include "widgets/image_cache.h"
#include "widgets/net_image.h"

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>
#include <QtWidgets/QLabel>

using namespace quilta;
using quilta::test::FakeHttpServer;
using quilta::test::Reply;
using quilta::test::Route;

namespace {

// Runs the image cache and the picture widget through downloads, disk reuse, failures, local files
// and trimming, against a small HTTP server inside the test process. The helpers poll the cache:
// asking for a picture is also what starts its load, so waitReady and waitFailed keep asking and
// let events run until the state leaves Loading. The tests share one cache singleton, which init
// resets and points at a new temporary folder, a clock the test moves by hand and a fresh server.
// The server's request count is the main proof of what came from memory or disk and what was
// fetched.
QByteArray png(int w, int h, QColor color) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The fill covers the whole 40 by 20 drawing, so a pixel read from the middle of a rendered copy
// must have exactly this colour.
const QByteArray kSvg =
    "<svg xmlns='http://www.w3.org/2000/svg' width='40' height='20'><rect width='40' height='20' fill='#0d6efd'/></svg>";

// Asking is not a passive look: get() starts the load when the picture is not known yet, and
// answers with the state at that moment.
ImageCache::State stateOf(const QString& url, int width = 0, bool auth = false) {
    return ImageCache::I().get(url, width, auth).state;
}

// True only for Ready. A failure returns false at once instead of using up the time, and so does a
// picture still loading when the limit is reached. Width and auth must be the ones the test checks
// afterwards, since they are part of what is asked for.
bool waitReady(const QString& url, int width = 0, bool auth = false) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < quilta::test::scaledWaitMs(5000)) {
        const ImageCache::State s = stateOf(url, width, auth);
        if (s != ImageCache::State::Loading) return s == ImageCache::State::Ready;
        // The load finishes through the event loop of this same thread, so without this call the
        // state would stay Loading until the time ran out. The 20 ms cap brings the loop back to
        // look at the clock.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return false;
}

// The mirror of waitReady: a picture that turns out Ready gives false here, so a load that wrongly
// succeeds fails the test at once.
bool waitFailed(const QString& url) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < quilta::test::scaledWaitMs(5000)) {
        const ImageCache::State s = stateOf(url);
        if (s != ImageCache::State::Loading) return s == ImageCache::State::Failed;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return false;
}

// Names of partial downloads in the folder. A folder that does not exist gives an empty list too,
// so this also works before anything has been stored.
QStringList leftovers(const QString& dir) {
    return QDir(dir).entryList({QStringLiteral("*.part")}, QDir::Files);
}

}  // namespace

class NetImageTest : public QObject {
    Q_OBJECT
private:
    // Kept until the next init replaces it, so it outlives the cache reset and the server's end in
    // cleanup.
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<FakeHttpServer> server_;
    // The time the cache sees. It moves only when a test adds to it, so the wait before a failed
    // picture is retried can be passed without sleeping.
    qint64 now_ = 1000000;

    QString address(const QString& path) const { return server_->url(path).toString(); }

private slots:
    void init() {
        test::stillWorld();
        // Comes before the folder is replaced: assigning dir_ deletes the previous test's folder,
        // which the old cache was pointed at.
        ImageCache::resetForTest();
        dir_ = std::make_unique<QTemporaryDir>();
        ImageCache::I().setCacheDir(dir_->path() + QStringLiteral("/images"));
        now_ = 1000000;
        // Captures this and reads now_ at each call, so a later change of now_ takes effect
        // without setting the clock again.
        ImageCache::I().setClock([this] { return now_; });
        server_ = std::make_unique<FakeHttpServer>();
        QVERIFY(server_->listen());
        // Routes name the path alone; the tests add signature parameters to the address and still
        // reach the same route.
        server_->on(Route::get(QStringLiteral("media/a.png")), Reply::text(png(64, 48, Qt::red), "image/png"));
        server_->on(Route::get(QStringLiteral("media/logo.SVG")), Reply::text(kSvg, "image/svg+xml"));
        server_->on(Route::get(QStringLiteral("media/missing.png")), Reply::error(404));
    }

    void cleanup() {
        // The cache is reset while the server still stands, so a download left open by a test,
        // such as one that hangs, is dealt with before its server goes.
        ImageCache::resetForTest();
        server_.reset();
    }

    void downloadedOnceAndFoundAgainUnderNewSignature() {
        const QString signed1 = address(QStringLiteral("media/a.png?sig=1&expires=2"));
        // The first answer comes back before any event has run, so it can only be Loading.
        QCOMPARE(stateOf(signed1), ImageCache::State::Loading);
        QVERIFY(waitReady(signed1));
        const ImageCache::Result r = ImageCache::I().get(signed1);
        QCOMPARE(r.image.size(), QSize(64, 48));
        // PNG is lossless, so the colour can be compared exactly.
        QCOMPARE(QColor(r.image.pixel(10, 10)), QColor(Qt::red));
        // On disk under the stable key, with no partial file left.
        QVERIFY(QFileInfo::exists(ImageCache::I().cacheFileFor(signed1)));
        QVERIFY(leftovers(ImageCache::I().cacheDir()).isEmpty());
        QCOMPARE(server_->requestCount(), 1);
        // The same picture re-signed: found in the cache, not fetched again.
        const QString signed2 = address(QStringLiteral("media/a.png?sig=9&expires=10"));
        // The file name is made without the signature and expiry, so both addresses lead to one
        // file.
        QCOMPARE(ImageCache::I().cacheFileFor(signed2), ImageCache::I().cacheFileFor(signed1));
        // Asked once, with no events run in between: the copy in memory is found under the shared
        // key as well, with no pass through Loading needed.
        QCOMPARE(stateOf(signed2), ImageCache::State::Ready);
        // After the memory is dropped, the disk copy answers.
        ImageCache::I().clearMemory();
        // Waits instead of asking once, since reading and decoding the file may take a turn of the
        // event loop.
        QVERIFY(waitReady(signed2));
        QCOMPARE(server_->requestCount(), 1);
        // A fresh cache (a restart) finds the file on disk too.
        const QString dir = ImageCache::I().cacheDir();
        ImageCache::resetForTest();
        ImageCache::I().setCacheDir(dir);
        QVERIFY(waitReady(signed2));
        QCOMPARE(server_->requestCount(), 1);
    }

    void decodesAtTheRequestedWidth() {
        const QString url = address(QStringLiteral("media/a.png"));
        QVERIFY(waitReady(url, 16));
        // The height follows the width: 48 * 16 / 64 = 12.
        QCOMPARE(ImageCache::I().get(url, 16).image.size(), QSize(16, 12));
        // Never enlarged beyond its own size.
        QVERIFY(waitReady(url, 500));
        QCOMPARE(ImageCache::I().get(url, 500).image.size(), QSize(64, 48));
        // Two widths, one download: the second size is decoded from the stored file.
        QCOMPARE(server_->requestCount(), 1);
    }

    void widgetShowsPlaceholderThenPicture() {
        // The server takes the request and never answers, so the picture stays in Loading and the
        // placeholder can be checked without a race.
        server_->on(Route::get(QStringLiteral("media/slow.png")), Reply::hang());
        NetImage slow(address(QStringLiteral("media/slow.png")));
        slow.setImageSize(32, 24);
        auto* placeholder = new QLabel(QStringLiteral("…"));
        slow.setPlaceholder(placeholder);
        slow.show();
        QCOMPARE(slow.shown(), NetImage::Shown::Placeholder);
        // A child counts as visible only once its parents are shown, so this has to follow show().
        QVERIFY(placeholder->isVisible());

        NetImage image(address(QStringLiteral("media/a.png")));
        image.setImageSize(32, 24);
        auto* ph = new QLabel(QStringLiteral("…"));
        image.setPlaceholder(ph);
        image.show();
        QTRY_COMPARE_WITH_TIMEOUT(image.shown(), NetImage::Shown::Picture, 5000);
        // The placeholder goes with the cache's notice of the decoded picture.
        QTRY_VERIFY_WITH_TIMEOUT(!ph->isVisible(), 5000);
        // The picture is decoded for real pixels, not logical ones: 32 at a ratio of 1, 64 at a
        // ratio of 2. A missing width becomes -1, which makes the comparison fail with a readable
        // message.
        QCOMPARE(image.decodeWidth().value_or(-1), int(32 * image.devicePixelRatioF()));
        const QImage drawn = image.grab().toImage();
        // The box has the picture's own 4:3 shape, so the middle is covered by the picture
        // whichever way it is fitted.
        QCOMPARE(QColor(drawn.pixel(16, 12)), QColor(Qt::red));
    }

    void failureShowsErrorAndIsRetriedLater() {
        const QString url = address(QStringLiteral("media/missing.png"));
        NetImage image(url);
        image.setImageSize(40, 40);
        auto* error = new QLabel(QStringLiteral("x"));
        image.setErrorWidget(error);
        image.show();
        QTRY_COMPARE_WITH_TIMEOUT(image.shown(), NetImage::Shown::Error, 5000);
        QVERIFY(error->isVisible());
        QCOMPARE(server_->requestCount(), 1);
        QVERIFY(leftovers(ImageCache::I().cacheDir()).isEmpty());
        // The body of an error reply must not be stored, or the next start would take it for a
        // picture.
        QVERIFY(!QFileInfo::exists(ImageCache::I().cacheFileFor(url)));
        // Painting again does not hammer the server.
        for (int i = 0; i < 5; ++i) QCOMPARE(stateOf(url), ImageCache::State::Failed);
        QCOMPARE(server_->requestCount(), 1);
        // Later it is asked again.
        now_ += 31000;
        server_->on(Route::get(QStringLiteral("media/missing.png")), Reply::text(png(8, 8, Qt::blue), "image/png"));
        QVERIFY(waitReady(url));
        QCOMPARE(server_->requestCount(), 2);
    }

    void defaultErrorIsBrokenImageBox() {
        NetImage image(address(QStringLiteral("media/missing.png")));
        image.setImageSize(40, 40);
        image.show();
        QTRY_COMPARE_WITH_TIMEOUT(image.shown(), NetImage::Shown::Error, 5000);
        const QImage drawn = image.grab().toImage();
        // Read close to the corner, so that the sample shows the fill of the box and not a mark
        // drawn in its middle.
        QCOMPARE(QColor(drawn.pixel(2, 2)), QColor(0xF1, 0xF5, 0xF9));
    }

    void interruptedDownloadLeavesNothing() {
        // The body stops after 40 bytes, far short of the whole picture. What had arrived must end
        // up neither as a cached file nor as a partial one.
        server_->on(Route::get(QStringLiteral("media/cut.png")),
                    Reply::text(png(200, 200, Qt::green), "image/png").truncatedAfter(40));
        const QString url = address(QStringLiteral("media/cut.png"));
        QVERIFY(waitFailed(url));
        QVERIFY(!QFileInfo::exists(ImageCache::I().cacheFileFor(url)));
        QVERIFY(leftovers(ImageCache::I().cacheDir()).isEmpty());
    }

    // A picture over the size limit is dropped and counts as failed, whether its length is
    // announced or only known as the bytes arrive; one within it is kept.
    void oversizedPictureIsNotKept() {
        const QByteArray big = png(200, 200, Qt::green);
        // One byte too few for this picture. Further down the limit equals its size exactly, which
        // shows that a picture of just the allowed size passes.
        ImageCache::I().setMaxDownloadBytes(big.size() - 1);
        server_->on(Route::get(QStringLiteral("media/big.png")), Reply::text(big, "image/png"));
        const QString url = address(QStringLiteral("media/big.png"));
        QVERIFY(waitFailed(url));
        QVERIFY(!QFileInfo::exists(ImageCache::I().cacheFileFor(url)));
        QVERIFY(leftovers(ImageCache::I().cacheDir()).isEmpty());
        ImageCache::I().setMaxDownloadBytes(big.size());
        // A second path is needed: big.png is remembered as failed, and as the clock has not moved
        // it would not be asked for again.
        server_->on(Route::get(QStringLiteral("media/fits.png")), Reply::text(big, "image/png"));
        QVERIFY(waitReady(address(QStringLiteral("media/fits.png"))));
        ImageCache::I().setMaxDownloadBytes(ImageCache::kDefaultMaxDownloadBytes);
    }

    void corruptCachedFileIsDroppedAndFetchedAgain() {
        const QString url = address(QStringLiteral("media/a.png"));
        // Succeeds as well when the folder is already there, so the test does not depend on when
        // the cache creates it.
        QDir().mkpath(ImageCache::I().cacheDir());
        QFile garbage(ImageCache::I().cacheFileFor(url));
        QVERIFY(garbage.open(QIODevice::WriteOnly));
        garbage.write("not a picture");
        // Closing writes the buffered bytes out before the cache reads the file.
        garbage.close();
        // The bad file ends in Failed without a request and is deleted on the way. Only the retry
        // after the clock has moved goes to the server.
        QVERIFY(waitFailed(url));
        QCOMPARE(server_->requestCount(), 0);
        QVERIFY(!QFileInfo::exists(ImageCache::I().cacheFileFor(url)));
        now_ += 31000;
        QVERIFY(waitReady(url));
        QCOMPARE(server_->requestCount(), 1);
    }

    void credentialsOnlyWhereAllowed() {
        server_->on(Route::get(QStringLiteral("media/b.png")), Reply::text(png(4, 4, Qt::red), "image/png"));
        server_->on(Route::get(QStringLiteral("media/c.png")), Reply::text(png(4, 4, Qt::red), "image/png"));
        const auto headers = [] { return HeaderList{{"Authorization", "Bearer secret-token"}}; };
        // Two conditions must both hold before the headers go out: the caller asks for them and
        // this rule accepts the address.
        ImageCache::I().setAuth([](const QUrl& u) { return u.host() == QLatin1String("127.0.0.1"); }, headers);
        // Asked for and allowed for the host: sent.
        QVERIFY(waitReady(address(QStringLiteral("media/a.png")), 0, true));
        QCOMPARE(server_->lastRequest().bearerToken(), QByteArray("secret-token"));
        // Not asked for: not sent.
        QVERIFY(waitReady(address(QStringLiteral("media/b.png")), 0, false));
        QVERIFY(!server_->lastRequest().hasHeader("Authorization"));
        // The standard rule never sends them over plain http, even to our own host.
        ImageCache::I().setAuth([this](const QUrl& u) { return isOwnHttpsHost(u, {server_->baseUrl()}); }, headers);
        QVERIFY(waitReady(address(QStringLiteral("media/c.png")), 0, true));
        QVERIFY(!server_->lastRequest().hasHeader("Authorization"));
        QCOMPARE(server_->requestCount(), 3);
    }

    void svgIsKeptAsVectorPicture() {
        const QString url = address(QStringLiteral("media/logo.SVG?sig=1&expires=2"));
        // The kind is found although the extension is in capitals and followed by a query.
        QCOMPARE(netImageKind(url), NetImageKind::Svg);
        QVERIFY(waitReady(url));
        const ImageCache::Result r = ImageCache::I().get(url);
        // A vector picture has no decoded image; its source is kept so that it can be drawn at
        // whatever size the widget has.
        QVERIFY(r.image.isNull());
        QVERIFY(r.svg.contains("<svg"));
        NetImage image(url);
        // Twice the drawing's 40 by 20, so Contain fills the box and the middle pixel lies on the
        // rectangle.
        image.setImageSize(80, 40);
        image.setFit(ImageFit::Contain);
        image.show();
        QTRY_COMPARE_WITH_TIMEOUT(image.shown(), NetImage::Shown::Picture, 5000);
        QCOMPARE(QColor(image.grab().toImage().pixel(40, 20)), QColor(0x0D, 0x6E, 0xFD));
    }

    void localFiles() {
        const QString path = dir_->path() + QStringLiteral("/local.png");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(png(10, 10, Qt::yellow));
        f.close();
        QVERIFY(waitReady(path));
        QVERIFY(waitReady(QUrl::fromLocalFile(path).toString()));
        // A plain path and its file address share one key, so the same file is not held twice.
        QCOMPARE(ImageCache::keyFor(path), ImageCache::keyFor(QUrl::fromLocalFile(path).toString()));
        QCOMPARE(server_->requestCount(), 0);
        // A missing file fails quietly: an empty box, no broken-image mark.
        NetImage missing(dir_->path() + QStringLiteral("/nope.png"));
        missing.setImageSize(20, 20);
        missing.show();
        // The widget shows Empty while the cache itself reports Failed for the same file: hiding
        // the error mark is the widget's choice, not a state of the cache.
        QTRY_COMPARE_WITH_TIMEOUT(missing.shown(), NetImage::Shown::Empty, 5000);
        QVERIFY(waitFailed(dir_->path() + QStringLiteral("/nope.png")));
    }

    void emptyAddress() {
        NetImage empty;
        QCOMPARE(empty.shown(), NetImage::Shown::Empty);
        empty.setErrorWidget(new QLabel(QStringLiteral("!")));
        // An error widget set by the caller is shown even without an address; only the default
        // case stays empty.
        QCOMPARE(empty.shown(), NetImage::Shown::Error);
        QCOMPARE(stateOf(QString()), ImageCache::State::Failed);
        QCOMPARE(server_->requestCount(), 0);
    }

    void trimKeepsTheNewestWithinTheLimit() {
        const QString dir = ImageCache::I().cacheDir();
        QDir().mkpath(dir);
        // Four files of 1000 bytes, dated 100, 90, 80 and 70 seconds back, so f3 is the newest.
        for (int i = 0; i < 4; ++i) {
            QFile f(dir + QStringLiteral("/f%1").arg(i));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(1000, 'x'));
            // Has to come before the time is set; bytes written out later would give the file a
            // new modification time and spoil the order.
            f.flush();
            QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(-100 + i * 10), QFileDevice::FileModificationTime));
            f.close();
        }
        // Empty and newer than the others, so neither its size nor its age would remove it;
        // partial files go regardless.
        QFile part(dir + QStringLiteral("/stale.part"));
        QVERIFY(part.open(QIODevice::WriteOnly));
        part.close();
        ImageCache::I().trimDisk(2500);
        const QStringList left = QDir(dir).entryList(QDir::Files, QDir::Name);
        // f3 and f2 make 2000 bytes; f1 would bring the sum to 3000, over the limit of 2500, so f1
        // and f0 go.
        QCOMPARE(left, QStringList({QStringLiteral("f2"), QStringLiteral("f3")}));
    }
};

QUILTA_TEST(NetImageTest)
#include "test_net_image.moc"
