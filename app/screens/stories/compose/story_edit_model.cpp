/*
 * Turns the stored edits of one photo into pixels, for the screen and for export alike.
 * StoryGeo::of fits the cropped photo into a canvas, and toCanvas then maps the stored fractions
 * to that canvas, so the same strokes and overlays come out in proportion at any size.
 * paintStoryEdited layers filtered photo, pixelation, strokes and overlays in that order;
 * renderStoryExport calls it on an image instead of a widget. Filters are 4 × 5 matrices applied
 * pixel by pixel, and StoryEditItem keeps the last filtered pictures so that repaints do not run
 * them again. Rotating, undoing and crop dragging change only the stored data, never the decoded
 * photo.
 */
#include "screens/stories/compose/story_edit_model.h"

#include "core/text/i18n.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <algorithm>
#include <cmath>

namespace quilta {

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr double kStoryPi = 3.14159265358979323846;

// Matrices are stored row by row, five entries each: the output rows are r, g, b, a, and the
// columns are the factors for r, g, b, a and then a constant offset. Entry (row, col) is at row *
// 5 + col, which puts the diagonal at 0, 6, 12 and 18.
StoryColorMatrix storyIdentityMatrix() {
    StoryColorMatrix m{};
    m[0] = m[6] = m[12] = m[18] = 1;
    return m;
}

// Blends each channel with the weighted grey of the pixel: s = 1 gives the identity, 0 gives pure
// grey, above 1 moves colours away from grey. Each row sums to 1, so greys keep their value for
// any s.
StoryColorMatrix storySaturation(double s) {
    const double r = 0.2126 * (1 - s), g = 0.7152 * (1 - s), b = 0.0722 * (1 - s);
    StoryColorMatrix m{};
    m[0] = r + s, m[1] = g, m[2] = b;
    m[5] = r, m[6] = g + s, m[7] = b;
    m[10] = r, m[11] = g, m[12] = b + s;
    m[18] = 1;
    return m;
}

StoryColorMatrix storyContrast(double c, double bias) {
    StoryColorMatrix m{};
    // Scales around mid grey: 128 lands on 128 + bias whatever c is. With c = 1.12 and bias = 6
    // the offset is -9.36, and 128 becomes 143.36 - 9.36 = 134.
    const double off = 128 * (1 - c) + bias;
    m[0] = m[6] = m[12] = c;
    m[4] = m[9] = m[14] = off;
    m[18] = 1;
    return m;
}

StoryColorMatrix storyGains(double r, double g, double b) {
    StoryColorMatrix m{};
    m[0] = r, m[6] = g, m[12] = b, m[18] = 1;
    return m;
}

// Takes up to nine factors, three per output colour. The alpha column and the offsets stay 0, and
// alpha itself passes through by the 1 at index 18.
StoryColorMatrix storyRows(std::initializer_list<double> rgb) {
    StoryColorMatrix m{};
    int i = 0;
    for (double v : rgb) {
        const int row = i / 3, col = i % 3;
        m[row * 5 + col] = v;
        ++i;
    }
    m[18] = 1;
    return m;
}

void storyDrawRotated(QPainter& p, const QImage& picture, const QRectF& full, int quarterTurns) {
    p.save();
    p.translate(full.center());
    p.rotate(90.0 * quarterTurns);
    // The painter is already turned, so for an odd number of turns the rectangle must have its
    // sides swapped to land on `full`. With `full` 300 × 400 and one turn, the picture is drawn
    // 400 × 300 and covers 300 × 400 on the canvas.
    const bool odd = quarterTurns % 2 != 0;
    const double w = odd ? full.height() : full.width();
    const double h = odd ? full.width() : full.height();
    p.drawImage(QRectF(-w / 2, -h / 2, w, h), picture);
    p.restore();
}

// A single point yields a path with only a move in it, which strokes to nothing; callers handle or
// skip that case themselves.
QPainterPath storyStrokePath(const StoryStroke& s, const StoryGeo& geo) {
    QPainterPath path;
    if (s.points.isEmpty()) return path;
    path.moveTo(geo.toCanvas(s.points.first()));
    for (int i = 1; i < s.points.size(); ++i) path.lineTo(geo.toCanvas(s.points.at(i)));
    return path;
}

QFont storyOverlayFont(const StoryOverlay& o, double fontSize) {
    QFont f(QStringLiteral("Noto Sans"));
    // QFont does not accept a pixel size of 0 or less, which very small canvases could otherwise
    // round to.
    f.setPixelSize(std::max(1, int(std::lround(fontSize))));
    if (o.kind == QLatin1String("text")) f.setWeight(QFont::Bold);
    return f;
}

// The laid-out text of an overlay: its size at `fontSize`, wrapped at 16 × fontSize.
QSizeF storyTextSize(const StoryOverlay& o, double fontSize) {
    const QFontMetricsF fm(storyOverlayFont(o, fontSize));
    const QRectF br = fm.boundingRect(QRectF(0, 0, 16 * fontSize, 1e7), Qt::AlignHCenter | Qt::TextWordWrap, o.text);
    return br.size();
}

// `box` is the bare text size from storyTextSize, without padding. The same font and word wrapping
// are used there and here, so measuring and drawing must be changed together.
void storyDrawText(QPainter& p, const StoryOverlay& o, double fontSize, const QRectF& box) {
    const QFont font = storyOverlayFont(o, fontSize);
    const int flags = Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextWordWrap;
    p.setFont(font);
    if (o.kind == QLatin1String("text") && !o.background) {
        // A soft shadow: the text drawn small and scaled up smoothly.
        const double blur = 0.12 * fontSize;
        // The shrink factor sets the softness. At fontSize 100 the blur is 12 and k is 8, so the
        // shadow is rasterised at an eighth of its size and stretched back over an area reaching
        // 24 px past the box. Below a blur of 1.5 px, k stays 1 and nothing is shrunk.
        const double k = std::max(1.0, blur / 1.5);
        const QRectF area = box.adjusted(-2 * blur, -2 * blur, 2 * blur, 2 * blur);
        QImage shadow(std::max(1, int(std::ceil(area.width() / k))), std::max(1, int(std::ceil(area.height() / k))),
                      QImage::Format_ARGB32_Premultiplied);
        shadow.fill(Qt::transparent);
        {
            // The inner scope ends this painter before the shadow image is drawn from. Scaling and
            // then translating by -area.topLeft() maps the area onto the small image, so the text
            // can be drawn with the same box as the real one.
            QPainter sp(&shadow);
            sp.setRenderHint(QPainter::TextAntialiasing);
            sp.scale(1 / k, 1 / k);
            sp.translate(-area.topLeft());
            sp.setFont(font);
            sp.setPen(QColor(0, 0, 0, 140));
            sp.drawText(box, flags, o.text);
        }
        p.save();
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(area, shadow);
        p.restore();
    }
    // Plain text takes its own colour; on a filled box that colour belongs to the box, and the
    // text becomes black or white by the luminance of the fill. Other kinds use white.
    QColor color = Qt::white;
    if (o.kind == QLatin1String("text")) color = o.background ? storyTextOn(o.color) : o.color;
    p.setPen(color);
    p.drawText(box, flags, o.text);
}

}  // namespace

// Sizes are fractions of g. With g = 1000 an emoji starts at 160 px, a sticker at 340 px and any
// other kind at 75 px.
double StoryOverlay::defaultSize(const QString& kind) {
    if (kind == QLatin1String("emoji")) return 0.16;
    if (kind == QLatin1String("sticker")) return 0.34;
    return 0.075;
}

// ---- Item ----

double StoryEditItem::rotW() const {
    // Without a photo both sides count as 1, so the aspect division in StoryGeo::of stays defined.
    // An odd number of quarter turns swaps the sides.
    if (image.isNull()) return 1;
    return quarterTurns % 2 ? image.height() : image.width();
}

double StoryEditItem::rotH() const {
    if (image.isNull()) return 1;
    return quarterTurns % 2 ? image.width() : image.height();
}

void StoryEditItem::setImage(const QImage& decoded) {
    image = decoded;
    // The cached pictures are keyed by filter name only. Without this reset, a new photo under an
    // unchanged filter would still show the old one.
    filtered_ = QImage();
    filteredMosaic_ = QImage();
    cachedFilter_.clear();
    cachedMosaicFilter_.clear();
    if (decoded.isNull() || decoded.width() < 1) {
        mosaic = QImage();
        return;
    }
    // Keeps the aspect at a fixed width of 48: a 4000 × 3000 photo gives 48 × 36. The floor of 1
    // keeps extremely wide photos from getting a height of 0.
    const int h = std::max(1, int(std::lround(double(decoded.height()) * 48.0 / decoded.width())));
    mosaic = decoded.scaled(48, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// Frees the pictures but keeps the edits: crop, filter, strokes and overlays survive for a later
// setImage. `failed` is untouched, so a photo that had not failed counts as decoding() again.
// Overlays are shared pointers, so other holders of a sticker also see its picture go null.
void StoryEditItem::release() {
    image = QImage();
    mosaic = QImage();
    filtered_ = QImage();
    filteredMosaic_ = QImage();
    cachedFilter_.clear();
    cachedMosaicFilter_.clear();
    for (const StoryOverlayPtr& o : overlays)
        if (o && o->kind == QLatin1String("sticker")) o->image = QImage();
}

// Returns a reference to a member, which setImage, release or a later call under another filter
// changes, so it should not be held across those. Names that map to the identity return the photo
// itself and cost neither a copy nor a pass over the pixels.
const QImage& StoryEditItem::filteredImage() {
    if (filter == QLatin1String("none") || storyFilterMatrix(filter) == storyIdentityMatrix()) return image;
    if (cachedFilter_ != filter || filtered_.isNull()) {
        filtered_ = applyStoryMatrix(image, storyFilterMatrix(filter));
        cachedFilter_ = filter;
    }
    return filtered_;
}

const QImage& StoryEditItem::filteredMosaic() {
    if (filter == QLatin1String("none") || storyFilterMatrix(filter) == storyIdentityMatrix()) return mosaic;
    if (cachedMosaicFilter_ != filter || filteredMosaic_.isNull()) {
        filteredMosaic_ = applyStoryMatrix(mosaic, storyFilterMatrix(filter));
        cachedMosaicFilter_ = filter;
    }
    return filteredMosaic_;
}

// ---- Geometry ----

double StoryGeo::g() const { return std::sqrt(std::max(0.0, full.width() * full.height())); }

// Largest centred rectangle of the given width/height ratio inside `size`. In 400 × 800, ratio 2
// gives 400 × 200 at (0, 300), while ratio 0.25 would need a height of 1600 and so becomes 200 ×
// 800 at (100, 0). Writing the test as !(aspect > 0) also turns away NaN.
QRectF StoryGeo::contain(const QSizeF& size, double aspect) {
    if (size.width() <= 0 || size.height() <= 0 || !(aspect > 0)) return QRectF();
    const double W = size.width(), H = size.height();
    const double h = W / aspect;
    const QSizeF s = h > H ? QSizeF(aspect * H, H) : QSizeF(W, h);
    return QRectF(QPointF((W - s.width()) / 2, (H - s.height()) / 2), s);
}

StoryGeo StoryGeo::of(const StoryEditItem& item, const QSizeF& size, bool cropMode) {
    StoryGeo geo;
    // While cropping, the whole turned photo is visible, so both rectangles coincide and the
    // stored crop is ignored.
    if (cropMode) {
        geo.view = geo.full = contain(size, item.rotW() / item.rotH());
        return geo;
    }
    const QRectF& c = item.crop;
    const double cw = std::max(1e-6, c.width()), ch = std::max(1e-6, c.height());
    geo.view = contain(size, (item.rotW() * cw) / (item.rotH() * ch));
    // One whole photo side is the visible side divided by the crop fraction. A 1000 × 500 photo
    // with crop left 0.25, width 0.5 and full height fills a 400 × 400 canvas; sx is 800, sy is
    // 400, and `full` starts at x = -200, so the crop's left edge falls exactly on the view's.
    const double sx = geo.view.width() / cw, sy = geo.view.height() / ch;
    geo.full = QRectF(geo.view.left() - c.left() * sx, geo.view.top() - c.top() * sy, sx, sy);
    return geo;
}

QPointF StoryGeo::toCanvas(const QPointF& n) const {
    return QPointF(full.left() + n.x() * full.width(), full.top() + n.y() * full.height());
}

// Inverse of toCanvas. An empty geometry gives (0, 0) instead of dividing by zero; points outside
// the photo give values below 0 or above 1, as nothing is clamped.
QPointF StoryGeo::toNorm(const QPointF& c) const {
    if (full.width() <= 0 || full.height() <= 0) return QPointF();
    return QPointF((c.x() - full.left()) / full.width(), (c.y() - full.top()) / full.height());
}

// ---- Colour filters ----

StoryColorMatrix storyMatrixProduct(const StoryColorMatrix& a, const StoryColorMatrix& b) {
    // The product applies b first and then a, so storyFilterMatrix's colour changes come before
    // its contrast or gains. No clamping happens between the two steps, unlike running
    // applyStoryMatrix twice.
    StoryColorMatrix out{};
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 5; ++j) {
            double v = 0;
            for (int k = 0; k < 4; ++k) v += a[i * 5 + k] * b[k * 5 + j];
            // The offset of b has already gone through a's factors in the loop; a's own offset is
            // added on top, as if a fifth row of 0 0 0 0 1 existed.
            if (j == 4) v += a[i * 5 + 4];
            out[i * 5 + j] = v;
        }
    }
    return out;
}

StoryColorMatrix storyFilterMatrix(const QString& name) {
    if (name == QLatin1String("auto")) return storyMatrixProduct(storyContrast(1.12, 6), storySaturation(1.18));
    if (name == QLatin1String("vivid")) return storyMatrixProduct(storyContrast(1.1, 0), storySaturation(1.45));
    if (name == QLatin1String("warm")) return storyMatrixProduct(storyGains(1.08, 1.0, 0.9), storySaturation(1.08));
    if (name == QLatin1String("cool")) return storyMatrixProduct(storyGains(0.92, 1.0, 1.1), storySaturation(1.02));
    if (name == QLatin1String("fade")) return storyMatrixProduct(storyContrast(0.85, 18), storySaturation(0.8));
    if (name == QLatin1String("bw"))
        return storyMatrixProduct(storyContrast(1.08, 0),
                                  storyRows({0.2126, 0.7152, 0.0722, 0.2126, 0.7152, 0.0722, 0.2126, 0.7152, 0.0722}));
    if (name == QLatin1String("sepia"))
        return storyRows({0.393, 0.769, 0.189, 0.349, 0.686, 0.168, 0.272, 0.534, 0.131});
    return storyIdentityMatrix();
}

QImage applyStoryMatrix(const QImage& image, const StoryColorMatrix& m) {
    if (image.isNull()) return image;
    // ARGB32 holds colours not multiplied by alpha, which the matrices expect. Writing through
    // scanLine detaches the copy, so the caller's picture is unchanged even if it already had this
    // format.
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    // Each term of a row depends on one channel only: tables of the terms in 16.16 fixed point,
    // so a pixel costs sixteen look-ups and additions instead of twenty multiplications.
    std::array<std::array<std::array<qint64, 256>, 4>, 4> terms;
    // Offsets include 32768, half a unit in 16.16, so the later shift rounds to nearest: a sum of
    // 127.6 becomes 128. The clamps on factors and offsets keep the sums far inside 64 bits.
    std::array<qint64, 4> offsets;
    for (int row = 0; row < 4; ++row) {
        for (int ch = 0; ch < 4; ++ch)
            for (int v = 0; v < 256; ++v) terms[row][ch][v] = qint64(std::llround(std::clamp(m[row * 5 + ch], -65536.0, 65536.0) * v * 65536.0));
        offsets[row] = qint64(std::llround(std::clamp(m[row * 5 + 4], -1e9, 1e9) * 65536.0)) + 32768;
    }
    // Out-of-range sums saturate to 0 or 255 instead of wrapping, and negative values never reach
    // the shift.
    const auto toByte = [](qint64 v) { return v < 65536 ? 0 : v >= (qint64(255) << 16) ? 255 : int(v >> 16); };
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const QRgb px = line[x];
            const int r = qRed(px), g = qGreen(px), b = qBlue(px), a = qAlpha(px);
            int o[4];
            for (int row = 0; row < 4; ++row)
                o[row] = toByte(terms[row][0][r] + terms[row][1][g] + terms[row][2][b] + terms[row][3][a] + offsets[row]);
            line[x] = qRgba(o[0], o[1], o[2], o[3]);
        }
    }
    return out;
}

QStringList storyFilterNames() {
    return {u"none"_s, u"auto"_s, u"vivid"_s, u"warm"_s, u"cool"_s, u"fade"_s, u"bw"_s, u"sepia"_s};
}

// "none" has no case of its own and gets the final label, as does any unknown name, matching the
// identity in storyFilterMatrix.
QString storyFilterLabel(const QString& name) {
    if (name == QLatin1String("auto")) return quilta::tr("Auto", "自動補正", "Auto");
    if (name == QLatin1String("vivid")) return quilta::tr("Vívido", "ビビッド", "Vivid");
    if (name == QLatin1String("warm")) return quilta::tr("Quente", "ウォーム", "Warm");
    if (name == QLatin1String("cool")) return quilta::tr("Frio", "クール", "Cool");
    if (name == QLatin1String("fade")) return quilta::tr("Suave", "ソフト", "Soft");
    if (name == QLatin1String("bw")) return quilta::tr("P&B", "モノクロ", "B&W");
    if (name == QLatin1String("sepia")) return quilta::tr("Sépia", "セピア", "Sepia");
    return quilta::tr("Original", "オリジナル", "Original");
}

double storyLuminance(const QColor& c) {
    const auto lin = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * lin(c.redF()) + 0.7152 * lin(c.greenF()) + 0.0722 * lin(c.blueF());
}

// Luminance runs from 0 to 1, weighted strongly to green: pure green gives about 0.72 and gets
// black text, pure red about 0.21 and gets white.
QColor storyTextOn(const QColor& fill) { return storyLuminance(fill) > 0.6 ? QColor(Qt::black) : QColor(Qt::white); }

// ---- Painting ----

void paintStoryPhoto(QPainter& p, StoryEditItem& item, const StoryGeo& geo) {
    storyDrawRotated(p, item.filteredImage(), geo.full, item.quarterTurns);
}

// Strokes of a single point do not count, the same rule the painting loop below uses, so no layer
// is allocated for a mere tap.
bool storyHasMosaic(const StoryEditItem& item) {
    for (const StoryStroke& s : item.strokes)
        if (s.kind == QLatin1String("mosaic") && s.points.size() > 1) return !item.mosaic.isNull();
    return false;
}

void paintStoryMosaic(QPainter& p, StoryEditItem& item, const StoryGeo& geo) {
    if (!storyHasMosaic(item)) return;
    const QRectF V = geo.view;
    const double g = geo.g();
    // The layer is sized in device pixels: a 400 × 300 view at ratio 2 needs 800 × 600, otherwise
    // the edges of the strokes would look coarse on dense screens.
    const double scale = p.device() ? std::max(1.0, p.device()->devicePixelRatioF()) : 1.0;
    QImage layer(std::max(1, int(std::ceil(V.width() * scale))), std::max(1, int(std::ceil(V.height() * scale))),
                 QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        QPainter lp(&layer);
        lp.setRenderHint(QPainter::Antialiasing, true);
        lp.scale(scale, scale);
        lp.translate(-V.topLeft());
        for (const StoryStroke& s : item.strokes) {
            if (s.kind != QLatin1String("mosaic") || s.points.size() < 2) continue;
            // The strokes only form a mask here. Their black is replaced below, so only the
            // coverage matters.
            lp.setPen(QPen(Qt::black, s.width * g, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            lp.setBrush(Qt::NoBrush);
            lp.drawPath(storyStrokePath(s, geo));
        }
        // SourceIn keeps the new picture only where the strokes left coverage, so it must be set
        // after them. It also needs a separate layer: directly on `p`, the opaque photo underneath
        // would count as mask.
        lp.setCompositionMode(QPainter::CompositionMode_SourceIn);
        // Smoothing stays off so the 48-px picture is enlarged into hard squares rather than a
        // blur.
        lp.setRenderHint(QPainter::SmoothPixmapTransform, false);
        storyDrawRotated(lp, item.filteredMosaic(), geo.full, item.quarterTurns);
    }
    p.drawImage(V, layer);
}

// `from` and `to` index item.strokes including the pixelation strokes, which are skipped but still
// counted. Both are limited to the list, so an outdated range draws less instead of reading past
// the end.
void paintStoryStrokes(QPainter& p, const StoryEditItem& item, const StoryGeo& geo, qsizetype from, qsizetype to) {
    const double g = geo.g();
    to = std::min(to, item.strokes.size());
    for (qsizetype i = std::max<qsizetype>(0, from); i < to; ++i) {
        const StoryStroke& s = item.strokes.at(i);
        if (s.kind == QLatin1String("mosaic") || s.points.isEmpty()) continue;
        const double w = s.width * g;
        p.setPen(QPen(s.color, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        if (s.kind == QLatin1String("pen")) {
            // A tap leaves one point, whose path would draw nothing, so a dot of the pen's width
            // is drawn instead.
            if (s.points.size() == 1) {
                p.setPen(Qt::NoPen);
                p.setBrush(s.color);
                p.drawEllipse(geo.toCanvas(s.points.first()), w / 2, w / 2);
            } else {
                p.drawPath(storyStrokePath(s, geo));
            }
            continue;
        }
        if (s.points.size() < 2) continue;
        // Shapes use just the first and last points; points between them have no effect. The
        // rectangle is normalised so that dragging up or left works too, while the arrow keeps its
        // direction from a to b.
        const QPointF a = geo.toCanvas(s.points.first()), b = geo.toCanvas(s.points.last());
        const QRectF R = QRectF(a, b).normalized();
        if (s.kind == QLatin1String("rect")) {
            p.drawRoundedRect(R, w, w);
        } else if (s.kind == QLatin1String("ellipse")) {
            p.drawEllipse(R);
        } else if (s.kind == QLatin1String("arrow")) {
            p.drawLine(a, b);
            const double theta = std::atan2(b.y() - a.y(), b.x() - a.x());
            const double len = std::max(4 * w, 12.0);
            // Each side of the head starts at the tip and turns 0.82π, about 148°, from the
            // shaft's direction, so it points back at about 32° to the shaft. Its length is four
            // stroke widths, at least 12 px.
            for (const double turn : {0.82 * kStoryPi, -0.82 * kStoryPi})
                p.drawLine(b, b + QPointF(std::cos(theta + turn), std::sin(theta + turn)) * len);
        }
    }
}

// A sticker's box is the full square, whatever its picture's shape and even before it has loaded.
// For text on a filled box with d = 100 the padding is 32, adding 64 to the width and 44.8 to the
// height. paintStoryOverlayBody repeats this sum, so the two must stay equal.
QSizeF storyOverlayBox(const StoryOverlay& o, double d) {
    if (o.kind == QLatin1String("sticker")) return QSizeF(d, d);
    const QSizeF t = storyTextSize(o, d);
    const double pad = o.background && o.kind == QLatin1String("text") ? 0.32 * d : 0;
    return QSizeF(t.width() + 2 * pad, t.height() + 1.4 * pad);
}

QRectF storyOverlayInk(const StoryOverlay& o, double d, const QSizeF& box) {
    QRectF ink(QPointF(-box.width() / 2, -box.height() / 2), box);
    // Must cover the reach of the shadow in storyDrawText, twice the blur. With d = 100 that is 24
    // px plus a spare 10 px on each side; a painter that keeps the overlay as a picture would cut
    // it off with less.
    if (o.kind == QLatin1String("text") && !o.background) {
        const double blur = 0.12 * d;
        ink.adjust(-2 * blur, -2 * blur, 2 * blur, 2 * blur);
    }
    const double spare = std::max(2.0, 0.1 * d);  // glyphs may reach a little past their line box
    return ink.adjusted(-spare, -spare, spare, spare);
}

void paintStoryOverlayBody(QPainter& p, const StoryOverlay& o, double d) {
    if (o.kind == QLatin1String("sticker")) {
        if (!o.image.isNull() && o.image.height() > 0) {
            const double r = double(o.image.width()) / o.image.height();
            // The longer side of the sticker becomes d: a 200 × 100 picture at d = 80 is drawn 80
            // × 40. Without a picture nothing is drawn.
            const QSizeF s = r >= 1 ? QSizeF(d, d / r) : QSizeF(d * r, d);
            p.save();
            p.setRenderHint(QPainter::SmoothPixmapTransform, true);
            p.drawImage(QRectF(QPointF(-s.width() / 2, -s.height() / 2), s), o.image);
            p.restore();
        }
        return;
    }
    const QSizeF t = storyTextSize(o, d);
    const double pad = o.background && o.kind == QLatin1String("text") ? 0.32 * d : 0;
    const QSizeF box(t.width() + 2 * pad, t.height() + 1.4 * pad);
    if (pad > 0) {
        p.setPen(Qt::NoPen);
        p.setBrush(o.color);
        p.drawRoundedRect(QRectF(QPointF(-box.width() / 2, -box.height() / 2), box), 0.3 * d, 0.3 * d);
    }
    storyDrawText(p, o, d, QRectF(QPointF(-t.width() / 2, -t.height() / 2), t));
}

void paintStorySelection(QPainter& p, const QSizeF& box) {
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 255, 255, 230), 1.5));
    p.drawRoundedRect(QRectF(QPointF(-box.width() / 2, -box.height() / 2), box).adjusted(-6, -6, 6, 6), 6, 6);
}

QRectF storyOverlayHitRect(const QPointF& c, const QSizeF& box) {
    // Gives thin boxes a touchable short side: 200 × 20 gives m = 108 and so a target of 216 ×
    // 108, where the margin alone would leave a height of 36. The target stays upright even when
    // the overlay is turned.
    const double m = std::max(box.width(), box.height()) * 0.5 + 8;
    const QSizeF hit(std::max(box.width() + 16, m), std::max(box.height() + 16, m));
    return QRectF(c - QPointF(hit.width() / 2, hit.height() / 2), hit);
}

double storyRadiansToDegrees(double radians) { return radians * 180.0 / kStoryPi; }

void paintStoryEdited(QPainter& p, StoryEditItem& item, const StoryGeo& geo, const StoryOverlay* selected) {
    if (item.image.isNull()) return;
    const double g = geo.g();
    if (geo.view.isEmpty()) return;
    p.save();
    // The photo is drawn over all of geo.full, so this clip is what actually performs the crop,
    // for strokes and overlays as well.
    p.setClipRect(geo.view);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    p.setRenderHint(QPainter::Antialiasing, true);
    paintStoryPhoto(p, item, geo);
    paintStoryMosaic(p, item, geo);
    paintStoryStrokes(p, item, geo, 0, item.strokes.size());
    for (const StoryOverlayPtr& op : item.overlays) {
        if (!op) continue;
        StoryOverlay& o = *op;
        const double d = o.size * g;
        const QPointF c = geo.toCanvas(o.position);
        p.save();
        // Moving the origin to the overlay's centre before rotating makes it turn about itself;
        // the body and the selection frame are drawn around that origin.
        p.translate(c);
        p.rotate(storyRadiansToDegrees(o.rotation));
        paintStoryOverlayBody(p, o, d);
        const QSizeF box = storyOverlayBox(o, d);
        if (selected == &o) paintStorySelection(p, box);
        p.restore();
        o.hitRect = storyOverlayHitRect(c, box);
    }
    p.restore();
}

// ---- Edits ----

void rotateStoryItem(StoryEditItem& item) {
    // A clockwise turn in fractions sends (x, y) to (1 - y, x), so the top left corner (0, 0) goes
    // to the top right (1, 0).
    const auto turn = [](const QPointF& q) { return QPointF(1 - q.y(), q.x()); };
    item.quarterTurns = (item.quarterTurns + 1) % 4;
    const QRectF c = item.crop;
    // The old bottom edge becomes the left one and the old left edge the top, which keeps width
    // and height positive. Left 0, top 0, right 0.5, bottom 0.25 turns into left 0.75, top 0,
    // right 1, bottom 0.5.
    item.crop = QRectF(QPointF(1 - c.bottom(), c.left()), QPointF(1 - c.top(), c.right()));
    for (StoryStroke& s : item.strokes)
        for (QPointF& q : s.points) q = turn(q);
    for (const StoryOverlayPtr& o : item.overlays) {
        o->position = turn(o->position);
        o->rotation += kStoryPi / 2;
    }
}

// The order is fixed and does not follow when the edits were made: without a selection, a stroke
// goes before an overlay added after it. Rotation, crop and filter are not undone here.
bool undoStoryEdit(StoryEditItem& item, StoryOverlayPtr& selected) {
    if (selected) {
        item.overlays.removeAll(selected);
        selected.reset();
        return true;
    }
    if (!item.strokes.isEmpty()) {
        item.strokes.removeLast();
        return true;
    }
    if (!item.overlays.isEmpty()) {
        item.overlays.removeLast();
        return true;
    }
    return false;
}

int storyCropHandleAt(const QRectF& view, const QPointF& p) {
    int handle = -1;
    const QPointF corners[4] = {view.topLeft(), view.topRight(), view.bottomLeft(), view.bottomRight()};
    // Corners are tested before the inside, and their 28 px reach extends outside the view. In a
    // small view where several corners are in reach, the last one in the array wins.
    for (int i = 0; i < 4; ++i)
        if (std::hypot(corners[i].x() - p.x(), corners[i].y() - p.y()) < 28) handle = i;
    if (handle < 0 && view.contains(p)) handle = 4;
    return handle;
}

// `delta` is the whole movement since the drag began, because the result is computed from `start`
// each time. `start` must lie within 0 to 1 and measure at least 0.08 each way, or the clamp
// bounds would cross. Dragging corner 0 by 0.5 from left 0.2, right 0.6 stops at left 0.52.
QRectF storyCropMoved(int handle, const QRectF& start, const QPointF& delta) {
    constexpr double kMin = 0.08;
    double l = start.left(), t = start.top(), r = start.right(), b = start.bottom();
    const double dx = delta.x(), dy = delta.y();
    const double L = l, T = t, R = r, B = b;
    switch (handle) {
    case 0:
        l = std::clamp(L + dx, 0.0, R - kMin);
        t = std::clamp(T + dy, 0.0, B - kMin);
        break;
    case 1:
        r = std::clamp(R + dx, L + kMin, 1.0);
        t = std::clamp(T + dy, 0.0, B - kMin);
        break;
    case 2:
        l = std::clamp(L + dx, 0.0, R - kMin);
        b = std::clamp(B + dy, T + kMin, 1.0);
        break;
    case 3:
        r = std::clamp(R + dx, L + kMin, 1.0);
        b = std::clamp(B + dy, T + kMin, 1.0);
        break;
    // Moving limits the position and not the edges, so the size is kept: left 0.2, width 0.4,
    // moved by 0.5 stops at 0.6 with the right edge at 1.
    case 4: {
        const double w = R - L, h = B - T;
        l = std::clamp(L + dx, 0.0, 1 - w);
        t = std::clamp(T + dy, 0.0, 1 - h);
        r = l + w;
        b = t + h;
        break;
    }
    default:
        break;
    }
    return QRectF(QPointF(l, t), QPointF(r, b));
}

// ---- Export ----

QSize storyExportSize(const StoryEditItem& item, bool hd) {
    if (item.image.isNull()) return QSize();
    const double cw = item.crop.width() * item.rotW();
    const double ch = item.crop.height() * item.rotH();
    const double limit = hd ? 1600 : 1080;
    // The longer side decides: an uncropped 4000 × 3000 photo is scaled by 0.27 to 1080 × 810, or
    // by 0.4 to 1600 × 1200 with HD. Capping the factor at 1 leaves smaller photos at their own
    // size.
    const double s = std::min(limit / std::max(1e-9, std::max(cw, ch)), 1.0);
    return QSize(std::max(1, int(std::lround(cw * s))), std::max(1, int(std::lround(ch * s))));
}

QImage renderStoryExport(StoryEditItem& item, bool hd) {
    const QSize size = storyExportSize(item, hd);
    if (size.isEmpty()) return QImage();
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    // Transparent parts of a photo end up on black, as does any sliver left where the rounded size
    // does not match the crop's ratio exactly.
    out.fill(Qt::black);
    QPainter p(&out);
    paintStoryEdited(p, item, StoryGeo::of(item, QSizeF(size)), nullptr);
    // The painter has to finish before the image it paints on is handed out.
    p.end();
    return out;
}

// Taking the shared pointer by value keeps the item alive in the coroutine. The edits are rendered
// before the await, so changes made while encoding runs do not reach the result.
QCoro::Task<std::optional<PreparedImage>> exportStoryItem(StoryEditItemPtr item, bool hd) {
    if (!item || item->image.isNull()) co_return std::nullopt;
    QImage raster = renderStoryExport(*item, hd);
    if (raster.isNull()) co_return std::nullopt;
    std::optional<PreparedImage> prepared = co_await StoryImageTools::encode(raster, hd);
    // Releases the uncompressed pixels at once rather than when the coroutine frame is destroyed.
    raster = QImage();
    co_return prepared;
}

}  // namespace quilta
