/*
 * Draws story rings, thumbnails and the two widgets that carry them. Seen flags come from an
 * author's stories and decide the colour of each ring segment; the space inside the ring holds a
 * thumbnail or an avatar. The avatar widget reads the stories store itself and rebuilds on its
 * change signal, while the ring widget draws what its setters gave it. Decoded thumbnails stay in
 * static caches without locks, so the painting code belongs on the GUI thread.
 */
#include "widgets/stories/story_ring.h"

#include "api/stories/stories_store.h"
#include "api/stories/story_media_cache.h"
#include "widgets/avatar.h"
#include "widgets/icons.h"
#include "widgets/stories/story_labels.h"

#include <QtCore/QCache>
#include <QtCore/QTextBoundaryFinder>
#include <QtGui/QConicalGradient>
#include <QtGui/QImageReader>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QTextLayout>

#include <cmath>
#include <numbers>

namespace quilta {

namespace {

const QColor kRingSeen(0xCB, 0xD5, 0xE1);

QImage storyThumbFile(const QString& path, int width) {
    static QCache<QString, QImage> cache(64);
    // The width is part of the key, so one file can be cached at several sizes.
    const QString key = path + QLatin1Char('@') + QString::number(width);
    if (QImage* hit = cache.object(key)) return *hit;
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    // Scaling is set on the reader before decoding, which avoids holding the full picture in
    // memory: 1200 x 1600 at width 120 is read as 120 x 160. Smaller images keep their size, and
    // the height is kept at 1 or more for very flat ones.
    if (size.isValid() && size.width() > width)
        reader.setScaledSize(QSize(width, std::max(1, int(std::lround(double(size.height()) * width / size.width())))));
    QImage image = reader.read();
    // The cache owns the new object and may evict it later, so callers get an implicitly shared
    // copy instead of the pointer. An unreadable file is cached as a null image, which callers
    // test for.
    cache.insert(key, new QImage(image));
    return image;
}

// The encoded bytes are the key, so stories with identical thumbnails share one entry.
QImage storyThumbBytes(const QByteArray& bytes) {
    static QCache<QByteArray, QImage> cache(128);
    if (QImage* hit = cache.object(bytes)) return *hit;
    QImage image = QImage::fromData(bytes);
    cache.insert(bytes, new QImage(image));
    return image;
}

// Fills the rectangle without distortion and lets the longer side overflow evenly: a 100 x 200
// image in a 50 x 50 rectangle at the origin becomes 50 x 100, drawn from y = -25 to 75.
void drawCover(QPainter& p, const QRectF& rect, const QImage& image) {
    const QSizeF scaled = QSizeF(image.size()).scaled(rect.size(), Qt::KeepAspectRatioByExpanding);
    const QRectF target(rect.center().x() - scaled.width() / 2, rect.center().y() - scaled.height() / 2, scaled.width(),
                        scaled.height());
    p.save();
    // Intersecting keeps a clip the caller has set, such as the circle of the ring widget;
    // replacing it would paint square corners.
    p.setClipRect(rect, Qt::IntersectClip);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(target, image);
    p.restore();
}

void paintRingFallback(QPainter& p, const QRectF& rect, const QString& name, const QString& avatarUrl, qint64 userId) {
    p.fillRect(rect, QColor(0x1E, 0x29, 0x3B));
    AvatarSpec a;
    a.avatarUrl = avatarUrl;
    a.name = name;
    a.seed = userId;
    a.px = rect.width() > 0 ? rect.width() : 40;
    paintAvatar(p, QPointF(rect.center().x() - a.dim() / 2, rect.center().y() - a.dim() / 2), a, avatarPhoto(a, 1.0));
}

}  // namespace

// The connection ends with the context object, or earlier through the returned handle. An empty
// callback is ignored.
QMetaObject::Connection onStoryRingsChanged(QObject* context, std::function<void()> onChange) {
    return QObject::connect(&StoriesStore::I(), &StoriesStore::changed, context, [onChange] {
        if (onChange) onChange();
    });
}

// The gap is in radians. A single story has none, because its ring is a closed circle.
double storyRingGap(int count) {
    if (count <= 1) return 0;
    return count <= 12 ? 0.14 : 0.06;
}

// Splits the circle into one arc per story, clockwise from the top in list order. With 4 stories
// the gap is 0.14, so each arc spans (6.283 - 0.56) / 4 = 1.431 radians, about 82 degrees.
void paintStoryRing(QPainter& p, const QRectF& square, const QList<bool>& seen, double w) {
    const int n = int(seen.size());
    if (n == 0) return;
    const double g = storyRingGap(n);
    const double s = (2 * std::numbers::pi - n * g) / n;
    // The pen is centred on the path, so half its width is taken off each side to keep the stroke
    // inside the square.
    const QRectF circle = square.adjusted(w / 2, w / 2, -w / 2, -w / 2);
    QConicalGradient grad(circle.center(), 90);
    // Qt's conical gradient runs counter-clockwise; the colours go round clockwise from the top.
    grad.setColorAt(0, QColor(0x22, 0xD3, 0xEE));
    grad.setColorAt(1.0 / 3, QColor(0x7C, 0x3A, 0xED));
    grad.setColorAt(2.0 / 3, QColor(0x0A, 0x58, 0xCA));
    // The last stop repeats the first colour, so no seam shows at the top.
    grad.setColorAt(1, QColor(0x22, 0xD3, 0xEE));
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    const Qt::PenCapStyle cap = n == 1 ? Qt::FlatCap : Qt::RoundCap;
    for (int i = 0; i < n; ++i) {
        // The half gap centres the first opening on twelve o'clock.
        const double start = -std::numbers::pi / 2 + g / 2 + i * (s + g);  // clockwise from the x axis
        QPen pen = seen.at(i) ? QPen(kRingSeen, 0.8 * w) : QPen(QBrush(grad), w);
        pen.setCapStyle(cap);
        p.setPen(pen);
        if (n == 1) {
            p.drawEllipse(circle);
            continue;
        }
        QPainterPath path;
        // QPainterPath counts degrees counter-clockwise, hence the sign changes: for 4 stories the
        // first arc starts at about 86 degrees and spans about -82.
        const double startDeg = -start * 180 / std::numbers::pi;
        const double spanDeg = -s * 180 / std::numbers::pi;
        path.arcMoveTo(circle, startDeg);
        path.arcTo(circle, startDeg, spanDeg);
        p.drawPath(path);
    }
    p.restore();
}

// Leaves the ring width plus 1.5 free on every side: a 40 wide square has w = 2.8 and an inner
// side of 31.4. The width formula is repeated where the ring is painted, and the copies must stay
// equal.
QRectF storyAvatarInner(const QRectF& square) {
    const double w = 0.05 * square.width() + 0.8;
    const double d = square.width() - 2 * w - 3;
    return QRectF(square.center().x() - d / 2, square.center().y() - d / 2, d, d);
}

// Returns the rectangle left for the caller's avatar: the whole square when no ring applies, else
// the smaller one inside the ring.
QRectF paintStoryAvatarRing(QPainter& p, const QRectF& square, qint64 userId) {
    if (userId < 1) return square;
    const StoryAuthorPtr author = StoriesStore::I().authorOf(userId);
    if (!author) return square;
    QList<bool> flags;
    for (const StoryItemPtr& s : author->stories) flags.append(s->seen);
    paintStoryRing(p, square, flags, 0.05 * square.width() + 0.8);
    return storyAvatarInner(square);
}

// Counts grapheme clusters, so an emoji or accented letter made of several code units is not cut
// in half. A shorter text comes back whole, as the finder answers -1 past its end.
QString storyTextHead(const QString& text, int count) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int taken = 0;
    qsizetype end = 0;
    while (taken < count) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0) break;
        end = next;
        ++taken;
    }
    return text.left(end);
}

void paintStoryThumb(QPainter& p, const QRectF& rect, const StoryItem& story, const QString& name, const QString& avatarUrl,
                     qint64 userId) {
    p.save();
    p.setClipRect(rect, Qt::IntersectClip);
    const QString kind = story.kind();
    // Text stories need no image and leave early, so this branch has its own restore to balance
    // the save above.
    if (kind == QLatin1String("text")) {
        p.fillRect(rect, storyGradientBrush(story.bg(), rect));
        const StoryTextStyle style = storyTextStyle(story.font(), 8);
        p.setFont(style.font);
        p.setPen(style.color);
        p.drawText(rect.adjusted(3, 3, -3, -3), Qt::AlignCenter | Qt::TextWordWrap, storyTextHead(story.text(), 14));
        p.restore();
        return;
    }
    QImage image;
    // Sources are tried in order until one decodes: the local file, the embedded thumbnail bytes,
    // the media cache, and finally the author's avatar. A video's local file is not decoded as an
    // image; for it the cache is asked for the poster.
    if (kind == QLatin1String("image") && story.hasLocal()) image = storyThumbFile(story.localPath, 120);
    if (image.isNull() && story.thumbBytes()) image = storyThumbBytes(*story.thumbBytes());
    if (image.isNull()) {
        const auto file = StoryMediaCache::cached(story.id(), kind == QLatin1String("video") ? QStringLiteral("poster") : QStringLiteral("media"));
        if (file) image = storyThumbFile(*file, 120);
    }
    if (!image.isNull()) drawCover(p, rect, image);
    else paintRingFallback(p, rect, name, avatarUrl, userId);
    p.restore();
}

// ---- StoryAwareAvatar ----

StoryAwareAvatar::StoryAwareAvatar(qint64 userId, double size, Builder builder, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), userId_(userId), size_(size), builder_(std::move(builder)), onTap_(std::move(onTap)) {
    // The size is the same with and without a ring, so a story appearing or ending does not move
    // the surrounding layout.
    setFixedSize(int(std::ceil(size_)), int(std::ceil(size_)));
    connect(&StoriesStore::I(), &StoriesStore::changed, this, &StoryAwareAvatar::rebuild);
    rebuild();
}

void StoryAwareAvatar::setUserId(qint64 userId) {
    if (userId == userId_) return;
    userId_ = userId;
    rebuild();
}

QSize StoryAwareAvatar::sizeHint() const { return QSize(int(std::ceil(size_)), int(std::ceil(size_))); }

void StoryAwareAvatar::rebuild() {
    const StoryAuthorPtr author = userId_ >= 1 ? StoriesStore::I().authorOf(userId_) : nullptr;
    QList<bool> flags;
    if (author)
        for (const StoryItemPtr& s : author->stories) flags.append(s->seen);
    const bool ringed = bool(author);
    // The store's signal names no author, so this comparison spares the child from being recreated
    // when neither the ring nor its seen flags changed.
    if (inner_ && ringed == ringed_ && flags == flags_) return;
    ringed_ = ringed;
    flags_ = flags;
    setObjectName(ringed ? QStringLiteral("story-ring-") + QString::number(userId_) : QString());
    delete inner_;
    // Cleared because an empty builder leaves the member unassigned, and it would otherwise point
    // to the deleted child.
    inner_ = nullptr;
    const QRectF inner = ringed ? storyAvatarInner(QRectF(0, 0, size_, size_)) : QRectF(0, 0, size_, size_);
    if (builder_) inner_ = builder_(inner.width());
    if (inner_) {
        inner_->setParent(this);
        // With a ring and a tap handler, clicks pass through the child to this widget; otherwise
        // the child keeps its own mouse handling.
        inner_->setAttribute(Qt::WA_TransparentForMouseEvents, ringed && onTap_);
        inner_->move(int(std::floor(inner.left())), int(std::floor(inner.top())));
        // Reparenting hides a widget, so it has to be shown again.
        inner_->show();
    }
    setCursor(ringed && onTap_ ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
}

void StoryAwareAvatar::paintEvent(QPaintEvent*) {
    if (!ringed_) return;
    QPainter p(this);
    paintStoryRing(p, QRectF(0, 0, size_, size_), flags_, 0.05 * size_ + 0.8);
}

void StoryAwareAvatar::mousePressEvent(QMouseEvent* event) {
    // Accepting the press makes this widget receive the matching release; the base class would
    // pass the press on to the parent.
    if (ringed_ && onTap_) event->accept();
    else QWidget::mousePressEvent(event);
}

void StoryAwareAvatar::mouseReleaseEvent(QMouseEvent* event) {
    // A release outside the widget does not count, so dragging away cancels the tap.
    if (ringed_ && onTap_ && rect().contains(event->position().toPoint())) {
        event->accept();
        onTap_();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

// ---- StoryRing ----

StoryRing::StoryRing(double size, bool showAdd, QWidget* parent) : QWidget(parent), size_(size), showAdd_(showAdd) {
    setFixedSize(sizeHint());
    // Clicks go to the widget underneath, which has to handle the tap itself.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

// The 3 extra pixels hold the add badge, which ends at size + 2, plus half of its 2 pixel outline.
QSize StoryRing::sizeHint() const { return QSize(int(std::ceil(size_)) + 3, int(std::ceil(size_)) + 3); }

// The name, picture and id are used for the plain avatar when the author is null or has no
// stories; otherwise the thumbnail takes the author's own values.
void StoryRing::setAuthor(StoryAuthorPtr author, const QString& name, const QString& avatarUrl, qint64 userId) {
    author_ = std::move(author);
    name_ = name;
    avatarUrl_ = avatarUrl;
    userId_ = userId;
    update();
}

void StoryRing::setProgress(std::optional<double> progress) {
    progress_ = progress;
    update();
}

QList<bool> StoryRing::flags() const {
    QList<bool> out;
    if (!author_) return out;
    // One's own stories count as seen, so their ring is grey.
    for (const StoryItemPtr& s : author_->stories) out.append(author_->mine ? true : s->seen);
    return out;
}

void StoryRing::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF square(0, 0, size_, size_);
    const double w = 0.05 * size_ + 1;
    // At size 60 the ring is 4 wide and the inner side is 60 - 8 - 4 = 48. The plain avatar uses
    // the same side, so the picture keeps its size when stories come or go.
    const double d = size_ - 2 * w - 4;
    const QRectF inner(square.center().x() - d / 2, square.center().y() - d / 2, d, d);
    const bool has = author_ && !author_->stories.isEmpty();
    if (has) {
        QPainterPath clip;
        clip.addEllipse(inner);
        p.save();
        p.setClipPath(clip);
        const StoryItemPtr latest = author_->latest();
        paintStoryThumb(p, inner, *latest, author_->name, author_->avatarUrl, author_->userId);
        // Ends the circular clip, which would otherwise cut off the ring around it.
        p.restore();
        paintStoryRing(p, square, flags(), w);
    } else {
        AvatarSpec a;
        a.avatarUrl = avatarUrl_;
        a.name = name_;
        a.seed = userId_;
        a.px = d;
        paintAvatar(p, inner.topLeft(), a, avatarPhoto(a, devicePixelRatioF()));
    }
    if (progress_) {
        QPen pen(QColor(0x0D, 0x6E, 0xFD), 3);
        pen.setCapStyle(Qt::RoundCap);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        // The lower bound keeps a short arc visible at the start: progress 0 is drawn as 0.03, or
        // 10.8 degrees.
        const double span = std::clamp(*progress_, 0.03, 1.0) * 360;
        // QPainter takes sixteenths of a degree, from twelve o'clock and clockwise when negative:
        // half done is 180 degrees, or -2880.
        p.drawArc(square.adjusted(1.5, 1.5, -1.5, -1.5), 90 * 16, -int(span * 16));
    }
    if (showAdd_) {
        const double b = 0.38 * size_;
        const QRectF badge(size_ + 2 - b, size_ + 2 - b, b, b);
        p.setPen(QPen(Qt::white, 2));
        p.setBrush(QColor(0x0A, 0x58, 0xCA));
        p.drawEllipse(badge);
        const double plus = 0.24 * size_ / 2;
        p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(badge.center().x() - plus / 1.4, badge.center().y()), QPointF(badge.center().x() + plus / 1.4, badge.center().y()));
        p.drawLine(QPointF(badge.center().x(), badge.center().y() - plus / 1.4), QPointF(badge.center().x(), badge.center().y() + plus / 1.4));
    }
}

}  // namespace quilta
