// QR codes: the smallest version at level M in byte mode (pinned by the capacity boundaries of
// versions 1 and 40), the fixed patterns every code carries, the picture's cells against the
// matrix without a quiet zone, and failure for a payload no version holds.
#include "support/test_registry.h"
#include "widgets/qr_code.h"

#include <QtGui/QPainter>
#include <QtTest/QtTest>

using namespace quilta;

namespace {

// The 7 × 7 finder pattern: a dark ring, a light ring, a dark 3 × 3 core.
bool isFinderAt(const QrMatrix& m, int x0, int y0) {
    for (int y = 0; y < 7; ++y) {
        for (int x = 0; x < 7; ++x) {
            const int ring = std::max(std::abs(x - 3), std::abs(y - 3));
            const bool dark = ring != 2;
            if (m.at(x0 + x, y0 + y) != dark) return false;
        }
    }
    return true;
}

}  // namespace

class QrCodeTest : public QObject {
    Q_OBJECT
private slots:
    // Byte mode at M: version 1 holds 14 bytes, version 2 from 15 (in numeric mode fifteen digits
    // would still fit version 1; at level L fifteen bytes would too).
    void smallestVersionAtLevelM_data() {
        QTest::addColumn<QString>("payload");
        QTest::addColumn<int>("version");
        QTest::newRow("14 bytes") << QString(14, QLatin1Char('a')) << 1;
        QTest::newRow("15 bytes") << QString(15, QLatin1Char('a')) << 2;
        QTest::newRow("15 digits, still bytes") << QStringLiteral("123456789012345") << 2;
        QTest::newRow("7 two-byte letters = 14 bytes") << QStringLiteral("ãããããããã").left(7) << 1;
        QTest::newRow("2331 bytes, the most of version 40") << QString(2331, QLatin1Char('x')) << 40;
    }
    void smallestVersionAtLevelM() {
        QFETCH(QString, payload);
        QFETCH(int, version);
        const std::optional<QrMatrix> m = encodeQr(payload);
        QVERIFY(m.has_value());
        QCOMPARE(m->version(), version);
        QCOMPARE(m->size, 17 + 4 * version);
    }

    void everyCodeHasItsFixedPatterns() {
        const std::optional<QrMatrix> m = encodeQr(QStringLiteral("https://vareno.example/p/demo-user"));
        QVERIFY(m.has_value());
        const int n = m->size;
        QVERIFY(isFinderAt(*m, 0, 0));
        QVERIFY(isFinderAt(*m, n - 7, 0));
        QVERIFY(isFinderAt(*m, 0, n - 7));
        // Timing patterns between the finders, and the dark module beside the lower finder.
        for (int i = 8; i < n - 8; ++i) {
            QCOMPARE(m->at(i, 6), i % 2 == 0);
            QCOMPARE(m->at(6, i), i % 2 == 0);
        }
        QVERIFY(m->at(8, n - 8));
    }

    void tooLongOrEmptyFails() {
        QVERIFY(!encodeQr(QString(2332, QLatin1Char('x'))).has_value());
        QVERIFY(!encodeQr(QString()).has_value());
        QVERIFY(qrImage(QString(3000, QLatin1Char('x'))).isNull());
        QrView view(QString(3000, QLatin1Char('x')));
        QVERIFY(view.failed());
    }

    // The picture is the matrix: one square of `px` per module, black or white, no margin.
    void pictureCellsMatchTheMatrix_data() {
        QTest::addColumn<int>("px");
        QTest::newRow("1 px") << 1;
        QTest::newRow("4 px") << 4;
    }
    void pictureCellsMatchTheMatrix() {
        QFETCH(int, px);
        const QString payload = QStringLiteral("BEGIN:VCARD\nVERSION:3.0\nFN:Ana Souza\nEND:VCARD");
        const std::optional<QrMatrix> m = encodeQr(payload);
        QVERIFY(m.has_value());
        const QImage image = qrImage(payload, px);
        QCOMPARE(image.size(), QSize(m->size * px, m->size * px));
        for (int y = 0; y < m->size; ++y) {
            for (int x = 0; x < m->size; ++x) {
                for (const QPoint corner : {QPoint(0, 0), QPoint(px - 1, px - 1)}) {
                    const QColor c = image.pixelColor(x * px + corner.x(), y * px + corner.y());
                    QCOMPARE(c, m->at(x, y) ? QColor(Qt::black) : QColor(Qt::white));
                }
            }
        }
    }

    // Painted into a box of 10 px per module, each module's centre has its colour and the code
    // fills the box edge to edge.
    void paintedCodeFillsItsBox() {
        const QString payload = QStringLiteral("https://www.linkedin.com/in/demo-user");
        const std::optional<QrMatrix> m = encodeQr(payload);
        QVERIFY(m.has_value());
        const int side = m->size * 10;
        QImage canvas(side, side, QImage::Format_RGB32);
        canvas.fill(Qt::red);
        QPainter p(&canvas);
        QVERIFY(paintQr(p, QRectF(0, 0, side, side), payload));
        p.end();
        for (int y = 0; y < m->size; ++y)
            for (int x = 0; x < m->size; ++x)
                QCOMPARE(canvas.pixelColor(x * 10 + 5, y * 10 + 5), m->at(x, y) ? QColor(Qt::black) : QColor(Qt::white));
        QCOMPARE(canvas.pixelColor(0, 0), QColor(Qt::black));  // a finder corner: no quiet zone
    }
};
QUILTA_TEST(QrCodeTest)

#include "test_qr_code.moc"
