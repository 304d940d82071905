/*
 * Turns a text into a QR matrix, keeps a picture of it in a cache shared by the whole process, and
 * draws from that picture. Images, painting and the view all look the payload up through
 * qrPictureFor, which encodes on a miss. A payload that cannot be encoded is cached as well, so it
 * is not tried again at each repaint. The cache has no lock, so its users have to stay on one
 * thread.
 */
#include "widgets/qr_code.h"

#include "widgets/ui_style.h"

#include <QtCore/QCache>
#include <QtGui/QPainter>

#include <qrencode.h>

#include <cmath>
#include <memory>

namespace quilta {

namespace {

struct QrPicture {
    bool ok = false;
    QImage image;  // one pixel per module
};

QCache<QString, QrPicture>& qrPictureCache() {
    static QCache<QString, QrPicture> cache(64);
    return cache;
}

// The reference points into the cache and holds only until a later insert evicts the entry, so use
// it at once and do not store it.
const QrPicture& qrPictureFor(const QString& payload) {
    if (QrPicture* hit = qrPictureCache().object(payload)) return *hit;
    auto* made = new QrPicture;
    if (const std::optional<QrMatrix> m = encodeQr(payload)) {
        made->ok = true;
        // RGB32 keeps each pixel as one 32-bit QRgb, which is what lets the scan line be written
        // through a QRgb pointer.
        made->image = QImage(m->size, m->size, QImage::Format_RGB32);
        for (int y = 0; y < m->size; ++y) {
            auto* line = reinterpret_cast<QRgb*>(made->image.scanLine(y));
            for (int x = 0; x < m->size; ++x) line[x] = m->at(x, y) ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
        }
    }
    // The cache takes ownership. The default cost of 1 against a limit of 64 means the insert is
    // not refused, so the lookup that follows finds the entry.
    qrPictureCache().insert(payload, made);
    return *qrPictureCache().object(payload);
}

}  // namespace

std::optional<QrMatrix> encodeQr(const QString& payload) {
    const QByteArray bytes = payload.toUtf8();
    if (bytes.isEmpty()) return std::nullopt;
    // Byte mode only: the whole payload is taken as 8-bit data, whatever characters it holds.
    std::unique_ptr<QRcode, void (*)(QRcode*)> code(
        QRcode_encodeData(int(bytes.size()), reinterpret_cast<const unsigned char*>(bytes.constData()), 0, QR_ECLEVEL_M),
        &QRcode_free);
    // libqrencode returns null when the bytes fit no version at this level; the unique_ptr then
    // skips its deleter.
    if (!code || code->width <= 0) return std::nullopt;
    QrMatrix m;
    m.size = code->width;
    m.dark.resize(m.size * m.size);
    // Only the lowest bit of a libqrencode byte tells dark from light. The index matches
    // QrMatrix::at: with size 21, x 2 and y 1 are entry 23.
    for (int i = 0; i < m.size * m.size; ++i) m.dark[i] = (code->data[i] & 1) != 0;
    return m;
}

QImage qrImage(const QString& payload, int modulePx) {
    const QrPicture& pic = qrPictureFor(payload);
    if (!pic.ok) return {};
    if (modulePx <= 1) return pic.image;
    return pic.image.scaled(pic.image.width() * modulePx, pic.image.height() * modulePx, Qt::IgnoreAspectRatio,
                            Qt::FastTransformation);
}

bool paintQr(QPainter& p, const QRectF& box, const QString& payload) {
    const QrPicture& pic = qrPictureFor(payload);
    if (!pic.ok) return false;
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p.fillRect(box, Qt::white);
    const int n = pic.image.width();
    // The cell may be fractional: 25 modules in a 100 x 80 box get 80 / 25 = 3.2 px each, and the
    // code starts 10 px from the box's left edge.
    const double cell = std::min(box.width(), box.height()) / n;
    const QPointF origin(box.center().x() - cell * n / 2, box.center().y() - cell * n / 2);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.setRenderHint(QPainter::Antialiasing, false);
    for (int y = 0; y < n; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(pic.image.constScanLine(y));
        int x = 0;
        while (x < n) {
            // The red channel is enough, as the picture holds only pure black and white. Dark
            // neighbours become one rectangle: modules 2, 3 and 4 give x = 2 and end = 5.
            if (qRed(line[x]) != 0) {
                ++x;
                continue;
            }
            int end = x;
            while (end < n && qRed(line[end]) == 0) ++end;
            // Edges snapped to the module grid so that neighbours meet without seams.
            const QRectF r(QPointF(origin.x() + x * cell, origin.y() + y * cell),
                           QPointF(origin.x() + end * cell, origin.y() + (y + 1) * cell));
            p.drawRect(r);
            x = end;
        }
    }
    p.restore();
    return true;
}

QrView::QrView(const QString& payload, double side, QWidget* parent) : QWidget(parent), side_(side) {
    setObjectName(QStringLiteral("qr-view"));
    setPayload(payload);
}

void QrView::setPayload(const QString& payload) {
    payload_ = payload;
    // Encoding happens here, so failed() is right before the first paint.
    failed_ = !qrPictureFor(payload).ok;
    update();
}

void QrView::setFailureText(const QString& text) {
    failureText_ = text;
    update();
}

QSize QrView::sizeHint() const { return QSize(int(std::ceil(side_)), int(std::ceil(side_))); }

void QrView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const double s = std::min(width(), height());
    const QRectF box((width() - s) / 2, (height() - s) / 2, s, s);
    if (paintQr(p, box, payload_)) return;
    p.setPen(Tone::slate500);
    p.setFont(uiFont(13));
    p.drawText(rect().adjusted(8, 8, -8, -8), Qt::AlignCenter | Qt::TextWordWrap, failureText_);
}

}  // namespace quilta
