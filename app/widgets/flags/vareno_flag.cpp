/*
 * Draws a flag as flat shapes in a 30 by 20 space and hands it out as a rounded, ringed pixmap. A
 * repaint goes from paintEvent() through paint() to pixmap(), which runs paintDesign() only when
 * its id, size and pixel ratio have not been drawn yet. The pixmaps live in one process-wide hash
 * shared by all widgets and by direct callers of the static methods; an entry stays until
 * clearCache(). The hash has no lock, so these calls belong on the GUI thread, where QPixmap is
 * used anyway. The first widget built also installs the accessibility factory.
 */
#include "widgets/flags/vareno_flag.h"

#include <QtCore/QHash>
#include <QtGui/QAccessible>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QAccessibleWidget>

#include <cmath>
#include <mutex>

namespace quilta {

namespace {

constexpr double kFlagPi = 3.14159265358979323846;

// Ten corners, 36 degrees apart, alternate between the full radius and 0.4 of it. The quarter turn
// taken off puts the first one straight up, as y grows downwards: flagStar(5, 5.2, 3.2) starts at
// (5, 2) and its inner corners lie 1.28 from the centre.
QPolygonF flagStar(double cx, double cy, double r) {
    QPolygonF points;
    for (int i = 0; i < 10; ++i) {
        const double angle = i * kFlagPi / 5 - kFlagPi / 2;
        const double d = i % 2 == 0 ? r : 0.4 * r;
        points << QPointF(cx + d * std::cos(angle), cy + d * std::sin(angle));
    }
    return points;
}

// Takes the four edges, not a width and height. Like the two helpers below it sets only the brush,
// so the caller must have switched the pen off or the shape gets an outline. QColor::fromRgb
// ignores the alpha byte, which is why plain 0xRRGGBB values come out opaque.
void flagRect(QPainter& p, double l, double t, double r, double b, QRgb color) {
    p.setBrush(QColor::fromRgb(color));
    p.drawRect(QRectF(QPointF(l, t), QPointF(r, b)));
}

void flagDisc(QPainter& p, double cx, double cy, double r, QRgb color) {
    p.setBrush(QColor::fromRgb(color));
    p.drawEllipse(QPointF(cx, cy), r, r);
}

void flagPoly(QPainter& p, const QPolygonF& points, QRgb color) {
    p.setBrush(QColor::fromRgb(color));
    p.drawPolygon(points);
}

// Hides the flag from assistive technology: the row or button around it names the language.
class FlagAccessible : public QAccessibleWidget {
public:
    explicit FlagAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::NoRole) {}
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.invisible = true;
        return s;
    }
    QString text(QAccessible::Text) const override { return {}; }
};

// Qt offers every object to the factory; the null answer leaves the ones that are not flags to the
// other factories.
QAccessibleInterface* flagAccessibleFactory(const QString&, QObject* object) {
    if (auto* flag = qobject_cast<VarenoFlag*>(object)) return new FlagAccessible(flag);
    return nullptr;
}

struct FlagCacheKey {
    QString id;
    double size;
    double dpr;
    bool operator==(const FlagCacheKey&) const = default;
};

// Equality compares the doubles exactly while the hash rounds them to thousandths. Equal keys
// therefore still hash alike, and sizes 22 and 22.0001 merely share a hash (22000) and keep
// separate entries.
size_t qHash(const FlagCacheKey& k, size_t seed = 0) {
    return qHashMulti(seed, k.id, qRound64(k.size * 1000), qRound64(k.dpr * 1000));
}

QHash<FlagCacheKey, QPixmap>& flagCache() {
    static QHash<FlagCacheKey, QPixmap> cache;
    return cache;
}

}  // namespace

VarenoFlag::VarenoFlag(const QString& code, double size, QWidget* parent) : QWidget(parent), code_(code), size_(size) {
    static std::once_flag once;
    std::call_once(once, [] { QAccessible::installFactory(flagAccessibleFactory); });
    setObjectName(QStringLiteral("vareno-flag"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Clicks and hovers reach the row or button under the flag.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

QSizeF VarenoFlag::boxSizeFor(double width) {
    return QSizeF(width, double(std::lround(width * 0.72)));
}

// This list and the branches of paintDesign() must name the same ids: a flag added to one only
// would be drawn but reported as a globe, or the reverse.
bool VarenoFlag::isNational(const QString& id) {
    static const QStringList ids{QStringLiteral("jp"), QStringLiteral("br"), QStringLiteral("us"), QStringLiteral("gb"),
                                 QStringLiteral("ph"), QStringLiteral("cn"), QStringLiteral("vn"), QStringLiteral("es"),
                                 QStringLiteral("mm"), QStringLiteral("bd")};
    return ids.contains(id.toLower());
}

void VarenoFlag::paintDesign(QPainter& p, const QRectF& box, const QString& rawId) {
    const QString id = rawId.toLower();
    p.save();
    p.translate(box.topLeft());
    // The two factors differ, so circles turn slightly oval: in a 22 by 16 box they are 0.733 and
    // 0.8, and a disc of radius 6 becomes 8.8 wide and 9.6 high. Nothing is clipped here, and the
    // diagonals of "gb" reach past the corners; pixmap() sets a clip for that.
    p.scale(box.width() / 30.0, box.height() / 20.0);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    if (id == QLatin1String("jp")) {
        flagRect(p, 0, 0, 30, 20, 0xFFFFFF);
        flagDisc(p, 15, 10, 6, 0xBC002D);
    } else if (id == QLatin1String("br")) {
        flagRect(p, 0, 0, 30, 20, 0x009B3A);
        flagPoly(p, QPolygonF{{15, 2}, {28, 10}, {15, 18}, {2, 10}}, 0xFFDF00);
        flagDisc(p, 15, 10, 4.2, 0x002776);
    } else if (id == QLatin1String("us")) {
        flagRect(p, 0, 0, 30, 20, 0xFFFFFF);
        // Seven red stripes over the white ground leave six white ones between them; 3.077 is 20 /
        // 6.5, a red and a white stripe together.
        for (int k = 0; k < 7; ++k) flagRect(p, 0, 3.077 * k, 30, 3.077 * k + 1.54, 0xB22234);
        flagRect(p, 0, 0, 12, 10.77, 0x3C3B6E);
        const QPointF dots[] = {{2.4, 2.2}, {6.0, 2.2}, {9.6, 2.2}, {4.2, 5.4}, {7.8, 5.4}, {2.4, 8.6}, {6.0, 8.6}, {9.6, 8.6}};
        for (const QPointF& d : dots) flagDisc(p, d.x(), d.y(), 0.55, 0xFFFFFF);
    } else if (id == QLatin1String("gb")) {
        flagRect(p, 0, 0, 30, 20, 0x012169);
        QPen white(Qt::white, 4);
        p.setPen(white);
        p.drawLine(QPointF(0, 0), QPointF(30, 20));
        p.drawLine(QPointF(30, 0), QPointF(0, 20));
        p.setPen(Qt::NoPen);
        // Both white bars come before both red ones, otherwise the second white bar would cut
        // through the first red one. Each red bar is 3 units inside a white one of 5, leaving a 1
        // unit border on either side.
        flagRect(p, 12.5, 0, 17.5, 20, 0xFFFFFF);
        flagRect(p, 0, 7.5, 30, 12.5, 0xFFFFFF);
        flagRect(p, 13.5, 0, 16.5, 20, 0xC8102E);
        flagRect(p, 0, 8.5, 30, 11.5, 0xC8102E);
    } else if (id == QLatin1String("ph")) {
        flagRect(p, 0, 0, 30, 10, 0x0038A8);
        flagRect(p, 0, 10, 30, 20, 0xCE1126);
        flagPoly(p, QPolygonF{{0, 0}, {0, 20}, {14, 10}}, 0xFFFFFF);
        flagDisc(p, 4.6, 10, 2.1, 0xFCD116);
    } else if (id == QLatin1String("cn")) {
        flagRect(p, 0, 0, 30, 20, 0xDE2910);
        flagPoly(p, flagStar(5, 5.2, 3.2), 0xFFDE00);
        const QPointF dots[] = {{10, 2}, {12, 4}, {12, 7}, {10, 9}};
        for (const QPointF& d : dots) flagDisc(p, d.x(), d.y(), 0.7, 0xFFDE00);
    } else if (id == QLatin1String("vn")) {
        flagRect(p, 0, 0, 30, 20, 0xDA251D);
        flagPoly(p, flagStar(15, 10.4, 6), 0xFFFF00);
    } else if (id == QLatin1String("es")) {
        flagRect(p, 0, 0, 30, 20, 0xAA151B);
        flagRect(p, 0, 5, 30, 15, 0xF1BF00);
    } else if (id == QLatin1String("mm")) {
        flagRect(p, 0, 0, 30, 6.67, 0xFECB00);
        flagRect(p, 0, 6.67, 30, 13.34, 0x34B233);
        flagRect(p, 0, 13.33, 30, 20, 0xEA2839);
        flagPoly(p, flagStar(15, 11, 7.5), 0xFFFFFF);
    } else if (id == QLatin1String("bd")) {
        flagRect(p, 0, 0, 30, 20, 0x006A4E);
        flagDisc(p, 13.5, 10, 6, 0xF42A41);
    } else {
        // An empty id ends here too.
        flagRect(p, 0, 0, 30, 20, 0xE5E7EB);
        QPen stroke(QColor(0x64, 0x74, 0x8B), 1.2);
        p.setPen(stroke);
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(15, 10), 6, 6);
        p.drawLine(QPointF(9, 10), QPointF(21, 10));
        p.drawEllipse(QPointF(15, 10), 6, 2.5);
    }
    p.restore();
}

QPixmap VarenoFlag::pixmap(const QString& code, double size, double dpr) {
    // Lower-cased before the lookup, so "JP" and "jp" share an entry.
    const QString id = code.toLower();
    const FlagCacheKey key{id, size, dpr};
    auto& cache = flagCache();
    auto it = cache.constFind(key);
    if (it != cache.constEnd()) return it.value();

    const QSizeF box = boxSizeFor(size);
    const QSizeF full(box.width() + 2 * kRing, box.height() + 2 * kRing);
    // Rounded up so that a fractional ratio cuts nothing off: size 22 gives 24 by 18 with the
    // ring, which at 1.25 is 30 by 22.5 and becomes 30 by 23 device pixels.
    QPixmap pm(QSize(int(std::ceil(full.width() * dpr)), int(std::ceil(full.height() * dpr))));
    // Set before the painter opens, so that all drawing below is in logical pixels.
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    {
        // The painter lives in its own block so that it has finished before the pixmap is copied
        // into the cache.
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF inner(kRing, kRing, box.width(), box.height());
        // The ring: a box shadow with spread 1 and no blur, so the box grown by one pixel.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x0F, 0x17, 0x2A, 0x38));
        QPainterPath outer;
        // The outer radius is 3 + 1, which keeps the ring equally wide around the corners.
        outer.addRoundedRect(inner.adjusted(-kRing, -kRing, kRing, kRing), kRadius + kRing, kRadius + kRing);
        QPainterPath hole;
        hole.addRoundedRect(inner, kRadius, kRadius);
        p.drawPath(outer.subtracted(hole));
        // The clip gives the design its round corners. It must follow the ring, which lies wholly
        // outside it and would vanish.
        p.setClipPath(hole);
        paintDesign(p, inner, id);
    }
    cache.insert(key, pm);
    return pm;
}

void VarenoFlag::paint(QPainter& painter, const QPointF& boxTopLeft, const QString& code, double size, double dpr) {
    // The pixmap begins with the ring, so it is shifted up and left by the ring's width.
    painter.drawPixmap(boxTopLeft - QPointF(kRing, kRing), pixmap(code, size, dpr));
}

int VarenoFlag::cachedCount() { return int(flagCache().size()); }

void VarenoFlag::clearCache() { flagCache().clear(); }

QSize VarenoFlag::sizeHint() const {
    const QSizeF box = boxSize();
    return QSize(int(std::ceil(box.width())) + 2 * kRing, int(std::ceil(box.height())) + 2 * kRing);
}

void VarenoFlag::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The ratio is read at each paint, so a window moved to a screen with another one gets a sharp
    // pixmap of its own.
    paint(p, QPointF(kRing, kRing), code_, size_, devicePixelRatioF());
}

}  // namespace quilta
