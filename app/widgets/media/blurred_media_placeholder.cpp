#include "widgets/media/blurred_media_placeholder.h"

#include "core/text/format.h"
#include "core/text/i18n.h"
#include "core/text/app_lang.h"
#include "core/text/text_scale.h"
#include "widgets/controls.h"
#include "widgets/icons.h"
#include "widgets/image_cache.h"
#include "widgets/ui_style.h"

#include <QtCore/QCache>
#include <QtGui/QKeyEvent>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <cmath>
#include <vector>

namespace quilta {

namespace {

// A pill without text is 10 + 18 + 14 = 42 wide and 8 + 18 + 8 = 34 high.
constexpr double kGatePillLeft = 10;
constexpr double kGatePillTop = 8;
constexpr double kGatePillRight = 14;
constexpr double kGatePillBottom = 8;
constexpr double kGatePillGlyphPx = 18;
constexpr double kGatePillGap = 6;
constexpr double kGatePillMargin = 8;  // kept free on each side of the pill when the box is narrow
// Where the glyph sits: 55 % of the way from the centre towards the top edge.
constexpr double kGateGlyphAlignY = -0.55;

QFont placeholderLabelFont() { return uiFont(12.5, 600); }

// One pass of a normalised kernel along rows (horizontal) or columns, edges clamped.
void gateBlurPass(const std::vector<float>& in, std::vector<float>& out, int w, int h, const std::vector<float>& kernel,
              bool horizontal) {
    // The kernel must have odd length, 2 * radius + 1, with the weight for offset k stored at k +
    // radius.
    const int radius = int(kernel.size() / 2);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            float acc[4] = {0, 0, 0, 0};
            for (int k = -radius; k <= radius; ++k) {
                // Clamping repeats the border pixel, so the weights used still sum to one and
                // edges do not darken: at x = 0 with radius 2 the columns read are 0, 0, 0, 1, 2.
                const int sx = horizontal ? std::clamp(x + k, 0, w - 1) : x;
                const int sy = horizontal ? y : std::clamp(y + k, 0, h - 1);
                const float wgt = kernel[size_t(k + radius)];
                const float* px = &in[(size_t(sy) * size_t(w) + size_t(sx)) * 4];
                acc[0] += px[0] * wgt;
                acc[1] += px[1] * wgt;
                acc[2] += px[2] * wgt;
                acc[3] += px[3] * wgt;
            }
            float* o = &out[(size_t(y) * size_t(w) + size_t(x)) * 4];
            o[0] = acc[0];
            o[1] = acc[1];
            o[2] = acc[2];
            o[3] = acc[3];
        }
    }
}

}  // namespace

// Two one-dimensional passes give the same result as one square kernel for far fewer reads: sigma
// 2 gives radius 6, so 2 * 13 = 26 samples per pixel instead of 169.
QImage gaussianBlur(const QImage& image, double sigma) {
    if (image.isNull()) return QImage();
    QImage src = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Written as a negation so that NaN is caught too. The converted picture is returned, so the
    // result has the promised format even without a blur.
    if (!(sigma > 0.2) || !std::isfinite(sigma)) return src;
    const int w = src.width(), h = src.height();
    const int radius = std::max(1, int(std::ceil(3 * sigma)));
    std::vector<float> kernel(size_t(2 * radius + 1));
    float sum = 0;
    for (int k = -radius; k <= radius; ++k) {
        const float v = float(std::exp(-(k * k) / (2 * sigma * sigma)));
        kernel[size_t(k + radius)] = v;
        sum += v;
    }
    // The bell is cut off at three sigma and its raw values do not sum to one; dividing by the sum
    // keeps flat areas at their brightness.
    for (float& v : kernel) v /= sum;

    // Float buffers carry the fractions from one pass to the next, so rounding happens once, at
    // the end.
    std::vector<float> a(size_t(w) * size_t(h) * 4), b(a.size());
    for (int y = 0; y < h; ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(src.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            float* px = &a[(size_t(y) * size_t(w) + size_t(x)) * 4];
            px[0] = float(qRed(line[x]));
            px[1] = float(qGreen(line[x]));
            px[2] = float(qBlue(line[x]));
            px[3] = float(qAlpha(line[x]));
        }
    }
    // A pass cannot work in place, as it would read neighbours it had already overwritten. The
    // second pass writes back into a, which is why the result is read from there.
    gateBlurPass(a, b, w, h, kernel, true);
    gateBlurPass(b, a, w, h, kernel, false);
    QImage out(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const float* px = &a[(size_t(y) * size_t(w) + size_t(x)) * 4];
            const int alpha = std::clamp(int(std::lround(px[3])), 0, 255);
            // In premultiplied format a colour channel may not exceed its alpha, so alpha is the
            // upper bound: with alpha 120 a value of 121 becomes 120.
            auto channel = [alpha](float v) { return std::clamp(int(std::lround(v)), 0, alpha); };
            line[x] = qRgba(channel(px[0]), channel(px[1]), channel(px[2]), alpha);
        }
    }
    return out;
}

namespace {

// Blurred previews by picture and box size: blurring is dear, so each is made once. The blur is
// meant for the preview as drawn (covering the box); on the small decoded picture it is the same
// blur scaled down by the factor the picture is enlarged by.
QImage blurredPreviewFor(const QImage& source, const QSize& box) {
    // Holds up to 64 pictures, each at QCache's default cost of 1, shared by every caller. QCache
    // has no locking, so calls must stay on one thread.
    static QCache<QString, QImage> cache(64);
    if (source.isNull() || box.isEmpty()) return {};
    // The box size belongs in the key because it decides the blur strength; cacheKey() changes
    // with the picture's contents, so a new decode misses the old entry.
    const QString key = QString::number(source.cacheKey()) + QLatin1Char('@') + QString::number(box.width()) +
                        QLatin1Char('x') + QString::number(box.height());
    if (const QImage* hit = cache.object(key)) return *hit;
    // The factor that makes the picture cover the box: 80 x 60 in a 240 x 240 box gives max(3, 4)
    // = 4, so the blur runs with sigma 14 / 4 = 3.5 source pixels.
    const double scale = std::max(double(box.width()) / source.width(), double(box.height()) / source.height());
    QImage blurred = gaussianBlur(source, BlurredMediaPlaceholder::kBlurSigma / std::max(scale, 1e-6));
    // The cache owns the heap copy and may delete it on a later insert, so callers get a QImage of
    // their own; both share the same pixels.
    cache.insert(key, new QImage(blurred));
    return blurred;
}

}  // namespace

BlurredMediaPlaceholder::BlurredMediaPlaceholder(QString previewUrl, std::function<void()> onDownload,
                                                 std::optional<double> width, double height, qint64 sizeBytes,
                                                 QString icon, QString extraLabel, QWidget* parent)
    : QAbstractButton(parent),
      previewUrl_(std::move(previewUrl)),
      onDownload_(std::move(onDownload)),
      width_(width),
      height_(std::max(0.0, height)),
      sizeBytes_(sizeBytes),
      icon_(std::move(icon)),
      extraLabel_(std::move(extraLabel)) {
    setObjectName(QStringLiteral("media-not-downloaded"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover, true);
    // A width of zero or less counts as none given: the parent's layout then sets the width, while
    // the height is fixed either way.
    if (width_ && *width_ > 0) {
        setFixedWidth(int(std::ceil(*width_)));
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    } else {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    setFixedHeight(int(std::ceil(height_)));
    // The accessible texts are stored strings and must be set again when the language changes; the
    // pill's label is built at each paint and needs only update().
    auto retext = [this] {
        setAccessibleName(s(QStringLiteral("attachment_download")));
        setAccessibleDescription(label());
        update();
    };
    retext();
    connect(&AppLang::code(), &ObservableBase::changed, this, retext);
    connect(&TextScale::value(), &ObservableBase::changed, this, [this] { update(); });
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (onDownload_) onDownload_();
    });
    if (!previewUrl_.isEmpty()) {
        const QString key = ImageCache::keyFor(previewUrl_);
        // Connected before the get() below, so that an update sent during that request is not
        // missed. The signal names a key, and other pictures' updates are ignored.
        connect(&ImageCache::I(), &ImageCache::updated, this, [this, key](const QString& k) {
            if (k == key) update();
        });
        // Ask for the preview now, not only at the first paint.
        ImageCache::I().get(previewUrl_, decodeWidth(), false);
    }
}

// Zero bytes with "0:42" gives just "0:42"; with both missing the result is empty and the pill
// shrinks to its glyph.
QString BlurredMediaPlaceholder::labelFor(qint64 sizeBytes, const QString& extraLabel) {
    QStringList parts;
    if (sizeBytes > 0) parts.append(formatBytes(sizeBytes));
    if (!extraLabel.isEmpty()) parts.append(extraLabel);
    return parts.join(QStringLiteral(" · "));
}

QString BlurredMediaPlaceholder::label() const { return labelFor(sizeBytes_, extraLabel_); }

// Device pixels: 80 at a ratio of 1.5 asks for 120. paintBox() derives its width from the paint
// device in the same way; keep the two in step so that both ask for the same decode.
int BlurredMediaPlaceholder::decodeWidth() const {
    return std::max(1, int(std::lround(kPreviewDecodeWidth * devicePixelRatioF())));
}

bool BlurredMediaPlaceholder::previewShown() const {
    if (previewUrl_.isEmpty()) return false;
    return ImageCache::I().get(previewUrl_, decodeWidth(), false).state == ImageCache::State::Ready;
}

QSize BlurredMediaPlaceholder::sizeHint() const {
    const int w = width_ && *width_ > 0 ? int(std::ceil(*width_)) : int(kDefaultWidth);
    return QSize(w, int(std::ceil(height_)));
}

// Without a given width the layout may squeeze the box to nothing sideways, but the height is
// kept.
QSize BlurredMediaPlaceholder::minimumSizeHint() const {
    if (width_ && *width_ > 0) return sizeHint();
    return QSize(0, int(std::ceil(height_)));
}

// A 60 px wide text in a 300 px box gives 42 + 6 + 60 = 108, centred at x = 96. In a 100 px box
// the limit is 100 - 16 = 84, which leaves 36 for the text, and paintBox() elides it.
QRectF BlurredMediaPlaceholder::pillRectIn(const QRectF& box, const QString& text) {
    const QFont font = placeholderLabelFont();
    const double textH = text.isEmpty() ? 0 : QFontMetricsF(font).height();
    const double innerH = std::max(kGatePillGlyphPx, textH);
    double w = kGatePillLeft + kGatePillGlyphPx + kGatePillRight;
    if (!text.isEmpty()) w += kGatePillGap + textWidth(font, text);
    // The inner max keeps room for the glyph in very narrow boxes: at 40 px the pill stays 42 wide
    // and paintBox()'s clip cuts what sticks out.
    w = std::min(w, std::max(kGatePillLeft + kGatePillGlyphPx + kGatePillRight, box.width() - 2 * kGatePillMargin));
    const double h = kGatePillTop + innerH + kGatePillBottom;
    return QRectF(box.left() + (box.width() - w) / 2, box.top() + (box.height() - h) / 2, w, h);
}

QRectF BlurredMediaPlaceholder::pillRect() const { return pillRectIn(QRectF(rect()), label()); }

void BlurredMediaPlaceholder::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void BlurredMediaPlaceholder::leaveEvent(QEvent* event) {
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void BlurredMediaPlaceholder::focusInEvent(QFocusEvent* event) {
    // Decided once, from how the focus arrived. paintEvent() also checks hasFocus(), so the flag
    // need not be cleared when focus leaves.
    focusRing_ = showsFocusRing(event->reason());
    QAbstractButton::focusInEvent(event);
}

void BlurredMediaPlaceholder::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // click() emits clicked(), so these keys take the same path to onDownload_ as the mouse.
        // Other keys go to the base class.
        click();
        event->accept();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void BlurredMediaPlaceholder::paintBox(QPainter& p, const QRectF& box, const Look& look) {
    p.save();
    smooth(p);
    // Intersecting respects a clip the caller has already set. The clip is needed because the
    // covering preview is usually larger than the box.
    p.setClipRect(box, Qt::IntersectClip);
    QLinearGradient gradient(box.topLeft(), box.bottomRight());
    gradient.setColorAt(0, QColor(0xCB, 0xD5, 0xE1));
    gradient.setColorAt(1, QColor(0xE2, 0xE8, 0xF0));
    p.fillRect(box, gradient);
    if (!look.previewUrl.isEmpty()) {
        const double dpr = p.device() ? std::max(1.0, p.device()->devicePixelRatioF()) : 1.0;
        const int width = std::max(1, int(std::lround(kPreviewDecodeWidth * dpr)));
        const ImageCache::Result r = ImageCache::I().get(look.previewUrl, width, false);
        if (r.state == ImageCache::State::Ready && !r.image.isNull()) {
            // toSize() rounds, so a box under half a pixel in one direction counts as empty and
            // yields a null picture.
            const QImage blurred = blurredPreviewFor(r.image, box.size().toSize());
            if (!blurred.isNull()) {
                // Cover, not fit: an 80 x 45 picture in a 200 x 200 box is scaled by 4.44 to about
                // 356 x 200, and some 78 px are cut off on each side.
                const double scale = std::max(box.width() / blurred.width(), box.height() / blurred.height());
                const QSizeF drawn(blurred.width() * scale, blurred.height() * scale);
                p.setRenderHint(QPainter::SmoothPixmapTransform, true);
                p.drawImage(QRectF(box.center().x() - drawn.width() / 2, box.center().y() - drawn.height() / 2,
                                   drawn.width(), drawn.height()),
                            blurred);
            }
        }
    } else {
        // Reached only without a preview address; one that is still loading leaves the bare
        // gradient. In a box 134 high, 100 is free and the glyph's top lies at 100 * 0.45 / 2 =
        // 22.5.
        const double free = box.height() - kGlyphPx;
        const double top = box.top() + free * (1.0 + kGateGlyphAlignY) / 2.0;
        paintIcon(p, QRectF(box.center().x() - kGlyphPx / 2, top, kGlyphPx, kGlyphPx), look.icon, Tone::slate400, kGlyphPx);
    }
    // The pill.
    const QString text = labelFor(look.sizeBytes, look.extraLabel);
    const QRectF pill = pillRectIn(box, text);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, look.hovered ? 166 : 140));
    p.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
    const double glyphTop = pill.center().y() - kGatePillGlyphPx / 2;
    paintIcon(p, QRectF(pill.left() + kGatePillLeft, glyphTop, kGatePillGlyphPx, kGatePillGlyphPx), QStringLiteral("download"),
              Qt::white, kGatePillGlyphPx);
    if (!text.isEmpty()) {
        const QFont font = placeholderLabelFont();
        const double x = pill.left() + kGatePillLeft + kGatePillGlyphPx + kGatePillGap;
        // What remains between glyph and right padding. The extra pixel added below is slack for
        // rounding, for a text that only just fits.
        const double w = pill.right() - kGatePillRight - x;
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(QRectF(x, pill.top(), w + 1, pill.height()), Qt::AlignLeft | Qt::AlignVCenter, elide(font, text, w + 1));
    }
    p.restore();
}

void BlurredMediaPlaceholder::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintBox(p, QRectF(rect()), Look{previewUrl_, sizeBytes_, icon_, extraLabel_, hovered_});
    // Drawn here and not in paintBox(), since painted rows have no widget focus. The ring lies 2
    // px outside the pill, and its radius grows by the same 2 so that the curves stay parallel.
    if (hasFocus() && focusRing_) {
        smooth(p);
        const QRectF pill = pillRect();
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(Tone::accent, 2));
        p.drawRoundedRect(pill.adjusted(-2, -2, 2, 2), pill.height() / 2 + 2, pill.height() / 2 + 2);
    }
}

}  // namespace quilta
