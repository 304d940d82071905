// PDF first-page thumbnails: sizes, what gets no thumbnail, one job per address and the limit
// of two renderings at a time, on real PDF files served by the fake media host.
#include "media_test_env.h"
#include "support/test_registry.h"

#include "core/media/attachment_files.h"

#include <QtCore/QBuffer>
#include <QtCore/QFileInfo>
#include <QtGui/QImage>
#include <QtGui/QPageSize>
#include <QtGui/QPainter>
#include <QtGui/QPdfWriter>
#include <QtTest/QtTest>

using namespace quilta;
using namespace quilta::test;

namespace {

// A one-page PDF of the given size in points.
QByteArray makePdf(const QSizeF& points) {
    // The buffer writes straight into this array, so the finished PDF is here once the painter has
    // ended and no copying step is needed.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    // ExactMatch keeps the requested points. The default fuzzy match may snap a page to a standard
    // size a few points away, and the expected pixel heights would then be off.
    writer.setPageSize(QPageSize(points, QPageSize::Point, QString(), QPageSize::ExactMatch));
    // Without margins the writer's width and height cover the whole page, so half of each marks
    // out a true quarter of the sheet.
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter p(&writer);
    // Page coordinates start at the top left, so the top left quarter is black and the rest stays
    // unpainted. rendersFirstPage relies on this when it samples two opposite corners.
    p.fillRect(QRect(0, 0, writer.width() / 2, writer.height() / 2), Qt::black);
    // Ending the painter writes the closing part of the PDF. Returning before that would hand out
    // a truncated file.
    p.end();
    return bytes;
}

// Address and name are taken by value because the callers pass temporaries, which are gone once
// the coroutine suspends. The two pointers are kept as they are, so their targets must outlive the
// task.
QCoro::Task<void> thumbInto(QString url, QString name, std::optional<QString>* out, int* done) {
    *out = co_await AttachmentFiles::pdfThumb(url, name, 1000);
    // Counted after the result is stored, so a caller that sees the full count can read the
    // results.
    ++*done;
}

}  // namespace

// Qt Test runs the private slots as tests, except that a slot ending in _data supplies the rows
// for the slot of the same name. Q_OBJECT inside a .cpp file is why the .moc file is included at
// the end.
class AttachmentThumbsTest : public QObject {
    Q_OBJECT
private slots:
    void thumbSizes_data();
    void thumbSizes();
    void rendersFirstPage_data();
    void rendersFirstPage();
    void noThumbnailCases();
    void oneJobPerAddressAndTwoRenderingsAtATime();
};

// The width is fixed at 480 and the height follows the page: 480 * 842 / 595 is 679.3, giving 679.
// The wide page would come to 24 and is raised to 120, the tall one to 9600 and is cut to 960.
void AttachmentThumbsTest::thumbSizes_data() {
    QTest::addColumn<QSizeF>("page");
    QTest::addColumn<QSize>("expected");
    QTest::newRow("A4 portrait") << QSizeF(595, 842) << QSize(480, 679);
    QTest::newRow("square") << QSizeF(300, 300) << QSize(480, 480);
    QTest::newRow("very wide: at least 120") << QSizeF(2000, 100) << QSize(480, 120);
    QTest::newRow("very tall: at most 960") << QSizeF(100, 2000) << QSize(480, 960);
    // A page without a usable width or height has no ratio to scale by, so the expected answer is
    // a square instead of a division by zero.
    QTest::newRow("empty page") << QSizeF(0, 0) << QSize(480, 480);
    QTest::newRow("negative") << QSizeF(-5, 10) << QSize(480, 480);
}

void AttachmentThumbsTest::thumbSizes() {
    QFETCH(QSizeF, page);
    QFETCH(QSize, expected);
    QCOMPARE(AttachmentFiles::thumbSizeFor(page), expected);
}

// The same limits on real files: the banner would be 48 pixels high and the strip 4800, so the
// image no longer has the page's proportions.
void AttachmentThumbsTest::rendersFirstPage_data() {
    QTest::addColumn<QSizeF>("page");
    QTest::addColumn<QSize>("expected");
    QTest::newRow("A4") << QSizeF(595, 842) << QSize(480, 679);
    QTest::newRow("banner") << QSizeF(1000, 100) << QSize(480, 120);
    QTest::newRow("strip") << QSizeF(100, 1000) << QSize(480, 960);
}

void AttachmentThumbsTest::rendersFirstPage() {
    QFETCH(QSizeF, page);
    QFETCH(QSize, expected);
    MediaTestEnv env;
    env.signInForMedia();
    env.media.addFile("doc.pdf", makePdf(page), "application/pdf");
    const QString url = env.media.plainUrl("doc.pdf");
    // Asked before the rendering, so the hit further down shows that pdfThumb made the thumbnail
    // available.
    QVERIFY(!AttachmentFiles::thumbIfReady(url));
    const std::optional<QString> thumb = runTask(AttachmentFiles::pdfThumb(url, "doc.pdf", 5000));
    QVERIFY(thumb);
    // The file is named after the key of the address, not after the attachment's name, so two
    // attachments called doc.pdf do not share a name through that.
    QCOMPARE(QFileInfo(*thumb).fileName(), AttachmentFiles::key(url) + ".png");
    const QImage image(*thumb);
    QCOMPARE(image.size(), expected);
    // White background, the drawn quarter dark.
    QCOMPARE(QColor(image.pixel(image.width() - 2, image.height() - 2)), QColor(Qt::white));
    // A few pixels in from the corner and with some tolerance, so smoothing at the edge does not
    // decide the result.
    QVERIFY(qGray(image.pixel(4, 4)) < 60);
    QCOMPARE(AttachmentFiles::thumbIfReady(url).value_or(QString()), *thumb);
    QVERIFY(!(QFileInfo(*thumb).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup)));
}

void AttachmentThumbsTest::noThumbnailCases() {
    MediaTestEnv env;
    env.signInForMedia();
    // A small, valid PDF: when it is refused below, the reason is the size passed by the caller,
    // not the content.
    env.media.addFile("big.pdf", makePdf(QSizeF(200, 200)), "application/pdf");
    env.media.addFile("fake.pdf", QByteArray(2000, ' ') + "%PDF-1.4", "application/pdf");
    env.media.addFile("broken.pdf", "%PDF-1.4 this is not really a pdf", "application/pdf");

    // Over 20 MiB: nothing, not even a download.
    QVERIFY(!runTask(AttachmentFiles::pdfThumb(env.media.plainUrl("big.pdf"), "big.pdf", 25'000'000)));
    // The 25,000,000 bytes passed exceed 20 MiB, which is 20,971,520. No request at all shows that
    // the size is checked before the download.
    QCOMPARE(env.media.fileRequests("big.pdf"), 0);
    // The marker beyond the first 1,024 bytes does not count.
    QVERIFY(!runTask(AttachmentFiles::pdfThumb(env.media.plainUrl("fake.pdf"), "fake.pdf", 2010)));
    // Asks the marker check directly on the fetched copy, since pdfThumb returning nothing does
    // not tell which step refused.
    QVERIFY(!runTask(AttachmentFiles::looksLikePdf(runTask(AttachmentFiles::fetch(env.media.plainUrl("fake.pdf"), "fake.pdf")))));
    // A file that does not open as a PDF.
    QVERIFY(!runTask(AttachmentFiles::pdfThumb(env.media.plainUrl("broken.pdf"), "broken.pdf", 100)));
    // A failed download: nothing, and the address is not tried again in this run.
    const QString missing = env.media.plainUrl("missing.pdf");
    QVERIFY(!runTask(AttachmentFiles::pdfThumb(missing, "missing.pdf", 100)));
    // The file exists from here on, so the second call would succeed if it asked the host again.
    // The count of one request shows that the failure is remembered.
    env.media.addFile("missing.pdf", makePdf(QSizeF(200, 200)), "application/pdf");
    QVERIFY(!runTask(AttachmentFiles::pdfThumb(missing, "missing.pdf", 100)));
    QCOMPARE(env.media.fileRequests("missing.pdf"), 1);
    QVERIFY(!runTask(AttachmentFiles::looksLikePdf(env.cacheRoot.filePath("nothing-here"))));
}

void AttachmentThumbsTest::oneJobPerAddressAndTwoRenderingsAtATime() {
    MediaTestEnv env;
    env.signInForMedia();
    const int files = 5;
    for (int i = 0; i < files; ++i)
        env.media.addFile(QStringLiteral("d%1.pdf").arg(i), makePdf(QSizeF(300 + i * 40, 400)), "application/pdf");
    // Sized in full beforehand because the tasks hold pointers to the elements; growing the vector
    // while they run would leave those pointers dangling.
    std::vector<std::optional<QString>> results(files + 1);
    int done = 0;
    for (int i = 0; i < files; ++i)
        thumbInto(env.media.plainUrl(QStringLiteral("d%1.pdf").arg(i)), QStringLiteral("d%1.pdf").arg(i), &results[i], &done);
    // A second caller for the first address joins its job.
    thumbInto(env.media.plainUrl("d0.pdf"), "d0.pdf", &results[files], &done);
    QTRY_COMPARE_WITH_TIMEOUT(done, files + 1, 60000);
    for (const auto& r : results) QVERIFY(r && QFileInfo(*r).size() > 0);
    QCOMPARE(results[0], results[files]);
    // Six callers, five addresses, five jobs. The comparison is with the plain count, so the
    // counter has to stand at zero when this test begins.
    QCOMPARE(AttachmentFiles::thumbJobsStarted(), files);
    // The lower bound shows that renderings are counted at all; the upper bound alone would also
    // hold for a counter stuck at zero.
    QVERIFY(AttachmentFiles::peakRenderings() >= 1);
    QVERIFY(AttachmentFiles::peakRenderings() <= 2);
    QCOMPARE(env.media.fileRequests("d0.pdf"), 1);
}

QUILTA_TEST(AttachmentThumbsTest)
#include "test_attachment_thumbs.moc"
