// Photo re-encoding before upload: which photos, which size, which quality wins, what is left
// on disk, and the real codec's orientation and EXIF handling.
#include "support/test_registry.h"

#include "core/net/api_test_env.h"
#include "core/media/photo_upload.h"

#include <QtCore/QBuffer>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtGui/QImageReader>
#include <QtTest/QtTest>

#include <atomic>
#include <mutex>

using namespace quilta;
using namespace quilta::test;

namespace {

// The content is filler and no decodable JPEG, so these files suit only tests whose codec is
// scripted.
void writeBytes(const QString& path, qint64 size) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(size, 'j'));
}

// An encoder that writes a file of a scripted size per quality (0: writes nothing and fails).
struct ScriptedEncoder {
    // A size of 0 still creates an empty file and reports the target as written. A negative size,
    // or a quality without an entry, makes the encoder fail without touching the target.
    QMap<int, qint64> sizes;
    // codec() copies the whole struct into its lambda. The shared pointers let the test read
    // through its own object what the copy recorded, whereas sizes is copied by value and must be
    // filled before codec() is called.
    std::shared_ptr<std::mutex> lock = std::make_shared<std::mutex>();
    std::shared_ptr<QList<int>> qualities = std::make_shared<QList<int>>();
    std::shared_ptr<QSize> lastSize = std::make_shared<QSize>();

    // The header size is handed out without looking at the file. The default 4000x3000 exceeds the
    // 3200 limit, so encoders get asked for 3200x2400.
    PhotoCodec codec(QSize header = QSize(4000, 3000)) const {
        PhotoCodec c;
        c.headerReader = [header](const QString&) { return std::optional<QSize>(header); };
        ScriptedEncoder self = *this;
        c.nativeEncoder = [self](const QString&, const QString& target, int quality, int w, int h) -> std::optional<QString> {
            {
                std::lock_guard<std::mutex> g(*self.lock);
                // Recorded before the outcome is decided, so a failing attempt also counts as
                // tried.
                self.qualities->append(quality);
                *self.lastSize = QSize(w, h);
            }
            const qint64 size = self.sizes.value(quality, -1);
            if (size < 0) return std::nullopt;
            QFile f(target);
            if (!f.open(QIODevice::WriteOnly)) return std::nullopt;
            f.write(QByteArray(size, 'e'));
            return target;
        };
        return c;
    }
};

QByteArray jpegOf(const QImage& image, int quality = 90) {
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    image.save(&b, "JPEG", quality);
    return bytes;
}

// A minimal EXIF block (little endian) with one orientation entry.
QByteArray exifWithOrientation(quint16 orientation) {
    // The explicit lengths are needed: without them the QByteArray would end at the first zero
    // byte of each literal.
    QByteArray e("Exif\0\0", 6);
    e += QByteArray("II*\0", 4);
    // The offset counts from "II", not from "Exif": 4 bytes of byte order and magic plus these 4
    // make 8.
    e += QByteArray("\x08\0\0\0", 4);  // IFD0 at 8
    e += QByteArray("\x01\0", 2);      // one entry
    e += QByteArray("\x12\x01\x03\0\x01\0\0\0", 8);  // 0x0112, SHORT, count 1
    // Low byte first, so orientation 6 becomes 06 00. A SHORT fills only half of the entry's
    // four-byte value field; the two zero bytes after it pad the rest.
    e += char(orientation & 0xFF);
    e += char(orientation >> 8);
    e += QByteArray(2, '\0');
    e += QByteArray(4, '\0');  // no next IFD
    return e;
}

}  // namespace

class PhotoUploadTest : public QObject {
    Q_OBJECT
private slots:
    void whichPhotos_data();
    void whichPhotos();
    void targetSizes_data();
    void targetSizes();
    void qualityDecisions_data();
    void qualityDecisions();
    void existingTargetIsLeftAlone();
    void sameFileIsNotOverwritten();
    void encoderWritingElsewhere();
    void realCodecTurnsUprightAndKeepsExif();
    void realCodecShrinksLargePhotos();
};

void PhotoUploadTest::whichPhotos_data() {
    QTest::addColumn<QString>("mime");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("reduce");
    QTest::newRow("400 KiB jpeg") << "image/jpeg" << qint64(400 * 1024) << false;
    // Exactly 512 KiB (524288 bytes) is still sent as it is; a JPEG has to be larger to be
    // reduced.
    QTest::newRow("512 KiB jpeg") << "image/jpeg" << qint64(524288) << false;
    QTest::newRow("600 KiB jpeg") << "image/jpeg" << qint64(600 * 1024) << true;
    // HEIC and HEIF are re-encoded at any size, even the 10 bytes of the next row.
    QTest::newRow("100 KiB heic") << "image/heic" << qint64(100 * 1024) << true;
    QTest::newRow("heif") << "image/heif" << qint64(10) << true;
    QTest::newRow("png") << "image/png" << qint64(50'000'000) << false;
    QTest::newRow("gif") << "image/gif" << qint64(5'000'000) << false;
    // The MIME type is matched case-sensitively, so this large file is not taken for a JPEG.
    QTest::newRow("upper case") << "IMAGE/JPEG" << qint64(5'000'000) << false;
}

void PhotoUploadTest::whichPhotos() {
    QFETCH(QString, mime);
    QFETCH(qint64, size);
    QFETCH(bool, reduce);
    QCOMPARE(shouldReducePhoto(mime, size), reduce);
}

void PhotoUploadTest::targetSizes_data() {
    QTest::addColumn<QSize>("header");
    QTest::addColumn<QSize>("expected");
    QTest::newRow("6400x4800") << QSize(6400, 4800) << QSize(3200, 2400);
    // The longer side is brought to 3200 and the other follows: 3000 * 3200 / 9000 = 1066.7,
    // rounded to 1067.
    QTest::newRow("portrait") << QSize(3000, 9000) << QSize(1067, 3200);
    QTest::newRow("1000x800 kept") << QSize(1000, 800) << QSize(1000, 800);
    QTest::newRow("exactly 3200") << QSize(3200, 100) << QSize(3200, 100);
    // 10 * 3200 / 100000 = 0.32 would round to 0, so the short side is held at 1.
    QTest::newRow("thin strip keeps 1 px") << QSize(100000, 10) << QSize(3200, 1);
    // A header without a usable size gets the same 1600x1600 as a header that could not be read.
    QTest::newRow("zero width") << QSize(0, 800) << QSize(1600, 1600);
    QTest::newRow("negative") << QSize(-1, -1) << QSize(1600, 1600);
}

void PhotoUploadTest::targetSizes() {
    QFETCH(QSize, header);
    QFETCH(QSize, expected);
    QCOMPARE(photoTargetSize(header), expected);
    QCOMPARE(photoTargetSize(std::nullopt), QSize(1600, 1600));
}

void PhotoUploadTest::qualityDecisions_data() {
    QTest::addColumn<QString>("mime");
    QTest::addColumn<qint64>("sourceSize");
    QTest::addColumn<QList<qint64>>("sizes");  // for 88, 80, 72, 64, 56; -1 fails
    QTest::addColumn<int>("accepted");         // the quality sent, 0: the source
    QTest::addColumn<QList<int>>("tried");
    // Being qint64, it makes products such as 3 * mb qint64 too; QTest requires the streamed type
    // to match the column's type exactly.
    const qint64 mb = 1024 * 1024;
    QTest::newRow("88 fits") << "image/jpeg" << 3 * mb << QList<qint64>{2 * mb, 0, 0, 0, 0} << 88 << QList<int>{88};
    QTest::newRow("88 larger than source, 80 fits")
        << "image/jpeg" << 3 * mb << QList<qint64>{4 * mb, 2 * mb, 0, 0, 0} << 80 << QList<int>{88, 80};
    // The source is 9 MiB, so only the upload limit decides here: 4 MiB plus one byte is refused
    // at 72, exactly 4 MiB is accepted at 64.
    QTest::newRow("over 4 MiB until 64") << "image/jpeg" << 9 * mb << QList<qint64>{6 * mb, 5 * mb, 4 * mb + 1, 4 * mb, 1}
                                         << 64 << QList<int>{88, 80, 72, 64};
    // An empty file counts as a bad result, not as a failed encoder, so the next quality is tried.
    QTest::newRow("empty output skipped") << "image/heic" << qint64(100 * 1024) << QList<qint64>{0, 50 * 1024, 0, 0, 0} << 80
                                          << QList<int>{88, 80};
    // The last attempt is exactly as large as the source and is still refused: the output must be
    // strictly smaller.
    QTest::newRow("never small enough") << "image/jpeg" << 2 * mb << QList<qint64>{3 * mb, 3 * mb, 3 * mb, 3 * mb, 2 * mb}
                                        << 0 << QList<int>{88, 80, 72, 64, 56};
    // A failing encoder ends the search at once, although 80 would have produced a file that fits.
    QTest::newRow("encoder fails") << "image/jpeg" << 2 * mb << QList<qint64>{-1, mb, mb, mb, mb} << 0 << QList<int>{88};
    QTest::newRow("small jpeg untouched") << "image/jpeg" << qint64(400 * 1024) << QList<qint64>{1, 1, 1, 1, 1} << 0
                                          << QList<int>{};
    QTest::newRow("png untouched") << "image/png" << 9 * mb << QList<qint64>{1, 1, 1, 1, 1} << 0 << QList<int>{};
}

void PhotoUploadTest::qualityDecisions() {
    QFETCH(QString, mime);
    QFETCH(qint64, sourceSize);
    QFETCH(QList<qint64>, sizes);
    QFETCH(int, accepted);
    QFETCH(QList<int>, tried);
    QTemporaryDir dir;
    const QString source = dir.filePath("src.jpg");
    const QString target = dir.filePath("outbox/cm-1.jpg");
    QDir().mkpath(dir.filePath("outbox"));
    writeBytes(source, sourceSize);
    ScriptedEncoder enc;
    const int qs[] = {88, 80, 72, 64, 56};
    // Pairs the row's sizes with the qualities by position, so sizes must hold five entries.
    for (int i = 0; i < 5; ++i) enc.sizes.insert(qs[i], sizes.at(i));
    const auto result = runTask(preparePhotoUpload(source, target, mime, enc.codec()));
    QCOMPARE(*enc.qualities, tried);
    if (accepted == 0) {
        QVERIFY(!result);
        QVERIFY(!QFileInfo::exists(target));  // nothing partial left behind
    } else {
        QCOMPARE(result.value_or(QString()), target);
        // The accepted quality is the last one tried. With {88, 80} tried, the file must have the
        // size at index 1.
        QCOMPARE(QFileInfo(target).size(), sizes.at(tried.size() - 1));
    }
    QCOMPARE(QFileInfo(source).size(), sourceSize);
    // 4000x3000 scaled by 0.8. When no encoder ran, lastSize still holds its default and there is
    // nothing to compare.
    if (!tried.isEmpty()) QCOMPARE(*enc.lastSize, QSize(3200, 2400));
}

void PhotoUploadTest::existingTargetIsLeftAlone() {
    QTemporaryDir dir;
    writeBytes(dir.filePath("src.jpg"), 2'000'000);
    writeBytes(dir.filePath("t.jpg"), 7);
    ScriptedEncoder enc;
    // This encoder would succeed with a tiny file, so the empty list of qualities shows that the
    // existing target was noticed before any encoding.
    enc.sizes = {{88, 10}};
    QVERIFY(!runTask(preparePhotoUpload(dir.filePath("src.jpg"), dir.filePath("t.jpg"), "image/jpeg", enc.codec())));
    QVERIFY(enc.qualities->isEmpty());
    QCOMPARE(QFileInfo(dir.filePath("t.jpg")).size(), qint64(7));
}

void PhotoUploadTest::sameFileIsNotOverwritten() {
    QTemporaryDir dir;
    writeBytes(dir.filePath("src.jpg"), 2'000'000);
    ScriptedEncoder enc;
    enc.sizes = {{88, 10}};
    // The two paths differ as strings but name one file. Had the encoder been let loose on the
    // target, the source would have shrunk to 10 bytes.
    QVERIFY(!runTask(preparePhotoUpload(dir.filePath("src.jpg"), dir.filePath("./src.jpg"), "image/jpeg", enc.codec())));
    QCOMPARE(QFileInfo(dir.filePath("src.jpg")).size(), qint64(2'000'000));
}

// An encoder may return another path than the one it was given. That path becomes the result, and
// whatever it left at the target is removed.
void PhotoUploadTest::encoderWritingElsewhere() {
    QTemporaryDir dir;
    writeBytes(dir.filePath("src.jpg"), 2'000'000);
    const QString elsewhere = dir.filePath("other.jpg");
    PhotoCodec codec;
    codec.headerReader = [](const QString&) { return std::optional<QSize>(QSize(10, 10)); };
    codec.nativeEncoder = [elsewhere](const QString&, const QString& target, int, int, int) -> std::optional<QString> {
        QFile t(target);
        t.open(QIODevice::WriteOnly);
        t.write("stray");
        QFile f(elsewhere);
        f.open(QIODevice::WriteOnly);
        f.write(QByteArray(1000, 'x'));
        return elsewhere;
    };
    QCOMPARE(runTask(preparePhotoUpload(dir.filePath("src.jpg"), dir.filePath("t.jpg"), "image/jpeg", codec)).value_or(QString()),
             elsewhere);
    QVERIFY(!QFileInfo::exists(dir.filePath("t.jpg")));
}

void PhotoUploadTest::realCodecTurnsUprightAndKeepsExif() {
    QTemporaryDir dir;
    // Stored 400x200, tagged "rotate 90° clockwise": upright it is 200x400.
    QImage image(400, 200, QImage::Format_RGB32);
    image.fill(Qt::blue);
    const QByteArray source = jpegWithExif(jpegOf(image), exifWithOrientation(6));
    QFile f(dir.filePath("src.jpg"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(source);
    f.close();
    // The header reports the size as stored, before the orientation is applied.
    QCOMPARE(defaultPhotoHeader(dir.filePath("src.jpg")).value_or(QSize()), QSize(400, 200));
    // Width and height are passed in the stored orientation too; the encoder swaps them when it
    // turns the picture, giving 200x400.
    const auto out = defaultPhotoEncoder(dir.filePath("src.jpg"), dir.filePath("out.jpg"), 80, 400, 200);
    QVERIFY(out);
    QImageReader plain(*out);
    plain.setAutoTransform(false);
    QCOMPARE(plain.read().size(), QSize(200, 400));  // the pixels themselves are upright
    QFile o(*out);
    QVERIFY(o.open(QIODevice::ReadOnly));
    const QByteArray written = o.readAll();
    const QByteArray exif = jpegExifBlock(written);
    QVERIFY(!exif.isEmpty());
    // The whole block is compared, so nothing but the orientation may change from 6 to 1.
    QCOMPARE(exif, exifWithOrientation(1));  // kept, and no longer asking viewers to turn it
    QImageReader viewer(*out);
    // With the transform on, a leftover orientation of 6 would turn the upright pixels back to
    // 400x200.
    viewer.setAutoTransform(true);
    QCOMPARE(viewer.read().size(), QSize(200, 400));

    // Truncated or foreign blocks are left as they are.
    QCOMPARE(exifWithUprightOrientation(QByteArray("Exif\0\0II", 8)), QByteArray("Exif\0\0II", 8));
    // The segment claims a length of 0xFFFF while the data ends right there; the result must be
    // empty, with no read past the end.
    QCOMPARE(jpegExifBlock(QByteArray("\xFF\xD8\xFF\xE1\xFF\xFF", 6)), QByteArray());
    QCOMPARE(jpegExifBlock(QByteArray("not a jpeg")), QByteArray());
}

void PhotoUploadTest::realCodecShrinksLargePhotos() {
    QTemporaryDir dir;
    QImage image(4000, 3000, QImage::Format_RGB32);
    // The varied pattern keeps the JPEG large. A plain fill would compress to less than 512 KiB
    // and never be reduced.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, qRgb((x * 7) & 255, (y * 13) & 255, ((x ^ y) * 3) & 255));
    QFile f(dir.filePath("big.jpg"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(jpegOf(image, 100));
    f.close();
    QVERIFY(f.size() > 524288);
    // No codec is passed, so the function's default one does the work.
    const auto result = runTask(preparePhotoUpload(dir.filePath("big.jpg"), dir.filePath("cm.jpg"), "image/jpeg"));
    QVERIFY(result);
    QCOMPARE(*result, dir.filePath("cm.jpg"));
    QCOMPARE(QImageReader(*result).size(), QSize(3200, 2400));
    QVERIFY(QFileInfo(*result).size() < f.size());
    // The same 4 MiB limit as in the quality rows, here met by real encoder output.
    QVERIFY(QFileInfo(*result).size() <= 4194304);
}

QUILTA_TEST(PhotoUploadTest)
#include "test_photo_upload.moc"
