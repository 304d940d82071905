#pragma once
// Flags drawn in code: ten national flags and a neutral globe for every other id, designed in a
// space 30 units wide and 20 high and scaled to the box (not uniformly). The box is the given
// width by the whole number nearest to width × 0.72 (16 for 22, 19 for 26), with corners of
// radius 3 at every size and a one-pixel ring of #0F172A at 22 % just outside it. Flags carry no
// meaning of their own for assistive technology: the row or button around them names the
// language. Drawings are cached per (id, size, pixel ratio).
#include "app_export.h"

#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

class QPainter;

namespace quilta {

class QUILTA_APP_EXPORT VarenoFlag : public QWidget {
    Q_OBJECT
public:
    // The ring's width outside the box.
    static constexpr int kRing = 1;
    static constexpr double kRadius = 3;

    VarenoFlag(const QString& code, double size, QWidget* parent = nullptr);

    QString code() const { return code_; }
    // The lower-case id the flag is drawn for.
    QString flagId() const { return code_.toLower(); }
    double flagSize() const { return size_; }
    // The box, without the ring.
    QSizeF boxSize() const { return boxSizeFor(size_); }

    // Width × the nearest whole number to width × 0.72 (halves away from zero).
    static QSizeF boxSizeFor(double width);
    // Whether an id (any case, compared whole) draws a national flag rather than the globe.
    static bool isNational(const QString& id);
    // Draws the design of `id` into `box`, scaled from 30 × 20, without corners or ring.
    static void paintDesign(QPainter& painter, const QRectF& box, const QString& id);
    // The flag with its corners and ring: (box + 2 ring pixels) in logical size at `dpr`, the box
    // starting at (1, 1). Cached.
    static QPixmap pixmap(const QString& code, double size, double dpr);
    // Draws the cached pixmap so that the box's top-left is at `boxTopLeft`.
    static void paint(QPainter& painter, const QPointF& boxTopLeft, const QString& code, double size, double dpr);
    static int cachedCount();
    static void clearCache();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString code_;
    double size_;
};

}  // namespace quilta
