#pragma once
// QR codes of short texts (a profile address, a vCard): the payload's UTF-8 bytes in byte mode
// at error-correction level M, the smallest version that holds them, without a quiet zone.
// The matrix comes from libqrencode; the picture is square black modules on white, one pixel
// per module, kept per payload so that repaints do not encode again.
#include "app_export.h"

#include <QtCore/QString>
#include <QtCore/QVector>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <optional>

class QPainter;

namespace quilta {

struct QUILTA_APP_EXPORT QrMatrix {
    int size = 0;         // modules per side
    QVector<bool> dark;   // row by row, size * size entries

    bool at(int x, int y) const { return dark.at(y * size + x); }
    // The QR version (1 … 40) this size belongs to.
    int version() const { return (size - 17) / 4; }
};

// The matrix of `payload`; none when it is empty or too long for any version at level M.
QUILTA_APP_EXPORT std::optional<QrMatrix> encodeQr(const QString& payload);

// The code of `payload` as a picture of `modulePx` pixels per module (no quiet zone), black on
// white; a null image when the payload cannot be encoded. Pictures are cached per payload.
QUILTA_APP_EXPORT QImage qrImage(const QString& payload, int modulePx = 1);

// Paints the code of `payload` into `box` (square modules, no smoothing); false when the
// payload cannot be encoded (nothing is painted then).
QUILTA_APP_EXPORT bool paintQr(QPainter& p, const QRectF& box, const QString& payload);

// A square view of one code. When the payload cannot be encoded it shows `failureText`.
class QUILTA_APP_EXPORT QrView : public QWidget {
    Q_OBJECT
public:
    explicit QrView(const QString& payload = {}, double side = 250, QWidget* parent = nullptr);
    void setPayload(const QString& payload);
    void setFailureText(const QString& text);
    QString payload() const { return payload_; }
    bool failed() const { return failed_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString payload_;
    QString failureText_;
    double side_;
    bool failed_ = false;
};

}  // namespace quilta
