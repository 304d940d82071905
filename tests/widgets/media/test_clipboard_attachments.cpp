// Pasting into the composer: the order of checks and the picture files written for it.
#include "support/test_registry.h"

#include "core/net/api_test_env.h"
#include "core/media/clipboard_attachments.h"

#include <QtCore/QBuffer>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtTest/QtTest>

using namespace quilta;
using namespace quilta::test;

namespace {

// If Qt has no writer for the format, save fails and the result is empty. The TIFF rows therefore
// depend on the TIFF image plugin being installed.
QByteArray encoded(const char* format) {
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    image.save(&b, format);
    return bytes;
}

}  // namespace

class ClipboardAttachmentsTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this after each row, also after a failed one. The readers replaced by the
    // tests are shared by the whole process and would otherwise leak into the next row.
    void cleanup() { ClipboardAttachments::resetForTest(); }
    void sniffing_data();
    void sniffing();
    void orderOfChecks_data();
    void orderOfChecks();
    void failingReadersNeverFail();
    void picturesAreStoredPrivately_data();
    void picturesAreStoredPrivately();
};

void ClipboardAttachmentsTest::sniffing_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("format");
    QTest::newRow("png") << encoded("PNG") << "png";
    QTest::newRow("jpg") << encoded("JPEG") << "jpg";
    QTest::newRow("bmp") << encoded("BMP") << "bmp";
    QTest::newRow("tiff") << encoded("TIFF") << "tiff";
    // Written by hand because Qt reads GIF but cannot write it. The signature is enough here, as
    // sniffing does not need a complete picture.
    QTest::newRow("gif") << QByteArray("GIF89a....") << "gif";
    // The length is given because the literal contains zero bytes, at which a plain C string would
    // end. RIFF is a general container, and the name at offset 8 tells what it holds.
    QTest::newRow("webp") << QByteArray("RIFF\x10\0\0\0WEBPVP8 ", 16) << "webp";
    // Same container with WAVE at offset 8, so a check of the first four bytes alone would wrongly
    // accept this sound file.
    QTest::newRow("riff without webp") << QByteArray("RIFF\x10\0\0\0WAVEfmt ", 16) << "";
    // MM marks big-endian order, followed by the number 42 in two bytes, the second of which is
    // the asterisk. Again the length is needed because of the zero byte.
    QTest::newRow("tiff big endian") << QByteArray("MM\0*", 4) << "tiff";
    // Three of the eight signature bytes: the check must neither accept a partial match nor read
    // past the end.
    QTest::newRow("too short png") << QByteArray("\x89PN") << "";
    QTest::newRow("text") << QByteArray("hello") << "";
    QTest::newRow("empty") << QByteArray() << "";
}

void ClipboardAttachmentsTest::sniffing() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, format);
    // No format and an empty string compare as equal here, so rows with an empty format expect no
    // match.
    QCOMPARE(ClipboardAttachments::sniffImage(bytes).value_or(QString()), format);
}

// Files win over text, and text wins over a picture. Text together with a picture gives no
// attachment, even though the picture itself would be fine.
void ClipboardAttachmentsTest::orderOfChecks_data() {
    QTest::addColumn<bool>("withFile");
    QTest::addColumn<bool>("goneFile");
    QTest::addColumn<bool>("text");
    QTest::addColumn<QByteArray>("image");
    QTest::addColumn<QString>("expected");  // "file", "image" or "" (nothing)
    QTest::newRow("files and text: files") << true << false << true << QByteArray() << "file";
    QTest::newRow("text and picture: nothing") << false << false << true << encoded("PNG") << "";
    QTest::newRow("picture") << false << false << false << encoded("PNG") << "image";
    // A listed file that no longer exists does not count as a file, so the search goes on to the
    // picture instead of ending empty.
    QTest::newRow("gone file, then picture") << false << true << false << encoded("PNG") << "image";
    QTest::newRow("unknown bytes") << false << false << false << QByteArray("not a picture") << "";
    QTest::newRow("empty picture") << false << false << false << QByteArray() << "";
}

void ClipboardAttachmentsTest::orderOfChecks() {
    QFETCH(bool, withFile);
    QFETCH(bool, goneFile);
    QFETCH(bool, text);
    QFETCH(QByteArray, image);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    // Written for each row, even when the row does not list it. Its three bytes are the size
    // expected further down.
    const QString file = dir.filePath("doc.txt");
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("abc");
    f.close();
    QStringList files;
    if (withFile) files << file;
    if (goneFile) files << dir.filePath("gone.txt");
    // The readers capture copies, since they stay installed until cleanup, after this function's
    // locals are gone.
    ClipboardAttachments::readFiles() = [files] { return files; };
    ClipboardAttachments::hasText() = [text] { return text; };
    // The optional always holds a value, so the empty picture row tests a picture of zero bytes,
    // not a clipboard without one.
    ClipboardAttachments::readImage() = [image] { return std::optional<QByteArray>(image); };
    const QString root = dir.path();
    ClipboardAttachments::tempDir() = [root] { return root; };

    const auto result = runTask(ClipboardAttachments::read());
    if (expected.isEmpty()) {
        QVERIFY(!result);
        // Leaves before the result is dereferenced, which is valid only for rows that expect an
        // attachment.
        return;
    }
    QVERIFY(result && result->size() == 1);
    const PendingAttachment& p = result->first();
    if (expected == "file") {
        QCOMPARE(p.path, file);
        QCOMPARE(p.name, QString("doc.txt"));
        QCOMPARE(p.sizeBytes, qint64(3));
        // The user's own file is attached where it lies and is not marked temporary, unlike a
        // picture file written for the paste.
        QVERIFY(!p.temporary);
    } else {
        QVERIFY(p.temporary);
        QVERIFY(p.name.startsWith("print-") && p.name.endsWith(".png"));
        QCOMPARE(QFileInfo(p.path).absolutePath(), QDir(root).filePath("quilta-paste"));
    }
}

void ClipboardAttachmentsTest::failingReadersNeverFail() {
    QTemporaryDir dir;
    const QString root = dir.path();
    ClipboardAttachments::tempDir() = [root] { return root; };
    // The return type is spelled out because a body that only throws would be deduced as void and
    // would not fit the reader's type.
    ClipboardAttachments::readFiles() = []() -> QStringList { throw std::runtime_error("no pasteboard"); };
    ClipboardAttachments::hasText() = []() -> bool { throw std::runtime_error("no text"); };
    const QByteArray png = encoded("PNG");
    ClipboardAttachments::readImage() = [png] { return std::optional<QByteArray>(png); };
    const auto result = runTask(ClipboardAttachments::read());
    QVERIFY(result && result->size() == 1);  // the file failure and the text failure do not stop the picture

    // The two throwing readers from above are still installed, so now all three sources fail. The
    // result is nothing, not an exception.
    ClipboardAttachments::readImage() = []() -> std::optional<QByteArray> { throw std::runtime_error("broken"); };
    QVERIFY(!runTask(ClipboardAttachments::read()));
}

// PNG and JPEG are stored byte for byte. TIFF and BMP are converted, so their stored bytes differ
// and are judged by their signature instead.
void ClipboardAttachmentsTest::picturesAreStoredPrivately_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<bool>("unchanged");
    QTest::newRow("png kept") << encoded("PNG") << "png" << true;
    QTest::newRow("jpeg kept") << encoded("JPEG") << "jpg" << true;
    QTest::newRow("tiff as png") << encoded("TIFF") << "png" << false;
    QTest::newRow("bmp as png") << encoded("BMP") << "png" << false;
}

void ClipboardAttachmentsTest::picturesAreStoredPrivately() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, extension);
    QFETCH(bool, unchanged);
    QTemporaryDir dir;
    const QString root = dir.path();
    ClipboardAttachments::tempDir() = [root] { return root; };
    // Built from local time, so the expected name holds in any time zone: 5 March 2024, 9:07:02
    // becomes 20240305-090702, with zeros filled in.
    ManualClock clock(QDateTime(QDate(2024, 3, 5), QTime(9, 7, 2)).toMSecsSinceEpoch());
    Clock::setForTest(&clock);
    const auto first = runTask(ClipboardAttachments::saveImageBytes(bytes));
    const auto second = runTask(ClipboardAttachments::saveImageBytes(bytes));
    // The clock is a local object behind a global pointer. It is taken out before the first check,
    // because a failing QVERIFY returns at once and would leave the pointer dangling.
    Clock::setForTest(nullptr);
    QVERIFY(first && second);
    QCOMPARE(first->name, "print-20240305-090702." + extension);
    QVERIFY(first->path != second->path);  // same moment, two files
    // The lambda keeps the file open only while it is read.
    const QByteArray stored = [&] { QFile f(first->path); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    QCOMPARE(first->sizeBytes, qint64(stored.size()));
    if (unchanged) QCOMPARE(stored, bytes);
    else QCOMPARE(ClipboardAttachments::sniffImage(stored).value_or(QString()), QString("png"));
    QVERIFY(!(QFileInfo(first->path).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup)));
    // The folder is tested for other users alone, while the file itself must be closed to the
    // group as well.
    QVERIFY(!(QFileInfo(QFileInfo(first->path).absolutePath()).permissions() & QFileDevice::ReadOther));
    // Starts with BM like a real bitmap but cannot be decoded. The conversion must then return
    // nothing instead of an attachment with no usable picture.
    QVERIFY(!runTask(ClipboardAttachments::saveImageBytes(QByteArray("BM-but-not-a-bitmap"))));
}

QUILTA_TEST(ClipboardAttachmentsTest)
#include "test_clipboard_attachments.moc"
