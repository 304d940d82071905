// The attachment viewer drawn for people to look at: a picture, a PDF, a video, a sound and a
// file of unknown kind, each at 1280 × 800 and at 560 px wide (QUILTA_GALLERY_DIR keeps them).
#include "viewer_test_env.h"

#include "screens/viewer/viewer_parts.h"
#include "support/test_registry.h"
#include "support/wait_until.h"
#include "widgets/gallery.h"

#include <QtCore/QBuffer>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtTest/QtTest>

#ifndef QUILTA_MEDIA_FIXTURES
#error "QUILTA_MEDIA_FIXTURES must name the folder of the demo clips (see tests/screens/viewer/CMakeLists.txt)"
#endif

using namespace quilta;
using namespace quilta::test;

namespace {

QByteArray viewerPicture() {
    QImage image(1200, 800, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, 1200, 800);
    g.setColorAt(0, QColor(0x0E, 0xA5, 0xE9));
    g.setColorAt(1, QColor(0x1E, 0x3A, 0x8A));
    p.fillRect(image.rect(), g);
    p.setPen(Qt::white);
    p.setFont(QFont(QStringLiteral("Noto Sans"), 64));
    p.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("Harbour"));
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QByteArray fixtureBytes(const char* name) {
    QFile f(QStringLiteral(QUILTA_MEDIA_FIXTURES "/") + QString::fromLatin1(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

class ViewerRendersTest : public QObject {
    Q_OBJECT

private slots:
    void renders_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("state");
        QTest::newRow("picture") << "harbour.png" << "image";
        QTest::newRow("pdf") << "guide.pdf" << "pdf";
        QTest::newRow("video") << "demo-clip.webm" << "media";
        QTest::newRow("audio") << "demo-tone.ogg" << "media";
        QTest::newRow("unknown") << "ledger.qqq" << "file";
    }
    void renders() {
        QFETCH(QString, file);
        QFETCH(QString, state);
        Gallery gallery;
        for (const QSize size : {QSize(1280, 800), QSize(560, 800)}) {
            ViewerTestEnv env;
            env.media.addFile(QStringLiteral("harbour.png"), viewerPicture(), "image/png");
            env.media.addFile(QStringLiteral("guide.pdf"), viewerPdf(3), "application/pdf");
            env.media.addFile(QStringLiteral("demo-clip.webm"), fixtureBytes("demo-clip.webm"), "video/webm");
            env.media.addFile(QStringLiteral("demo-tone.ogg"), fixtureBytes("demo-tone.ogg"), "audio/ogg");
            env.media.addFile(QStringLiteral("ledger.qqq"), "rows", "application/octet-stream");
            // the picture view fetches on its own, through a signed address
            const QString url = state == QLatin1String("image") ? env.media.signedUrl(file, env.nowSeconds() + 600) : env.media.plainUrl(file);
            auto* page = env.show(new AttachmentViewerScreen(url, file, {}, [] {}), size);
            if (state == QLatin1String("pdf")) {
                QVERIFY(waitUntil([page] { return page->pageCount() > 0; }, 10000));
            } else if (state == QLatin1String("image")) {
                QVERIFY(waitUntil([page] { return page->findChild<ViewerImage*>(QStringLiteral("viewer-image"))->state() == ViewerImage::State::Ready; }, 10000));
            } else {
                QVERIFY(waitUntil([page, state] { return page->bodyState() == state; }, 10000));
            }
            env.settle(8);
            // The PDF view renders its pages in the background and the video preview takes its
            // first frame on its own, and neither tells when it has painted: a picture of them
            // gets a little time for that. The other bodies are drawn once settled.
            if (state == QLatin1String("pdf") || file.endsWith(QLatin1String(".webm"))) QTest::qWait(200);
            gallery.save(env.window.get(), QStringLiteral("viewer-%1-%2").arg(QString(QTest::currentDataTag())).arg(size.width()));
        }
    }
};

QUILTA_TEST(ViewerRendersTest)
#include "test_viewer_renders.moc"
