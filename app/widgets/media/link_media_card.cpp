/*
 * Turns a link preview with media into a card of one of three forms, settled once in the
 * constructor: an audio player, an inline video, or a picture whose tap opens the link. build()
 * creates the children of that form; layoutForm() places them and fixes the card's size.
 * frameSize() is the shared measure: the size hint, the layout and the painted background all
 * start from it. layoutForm() runs again when the text scale or the inline video's size changes,
 * and reads the children's size hints anew each time.
 */
#include "widgets/media/link_media_card.h"

#include "core/text/i18n.h"
#include "core/text/text_scale.h"
#include "widgets/icons.h"
#include "widgets/media/media_parts.h"
#include "widgets/media/simple_audio_row.h"
#include "widgets/media/video_message_card.h"
#include "widgets/net_image.h"
#include "widgets/toast.h"
#include "widgets/ui_style.h"

#include <QtGui/QDesktopServices>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QTextLayout>

#include <cmath>

namespace quilta {

namespace {

constexpr double kFrameRadius = 10;
constexpr double kHeaderLeft = 9;
constexpr double kHeaderTop = 6;
constexpr double kHeaderRight = 10;
constexpr double kHeaderBottom = 7;
constexpr double kOutsideGlyph = 13;
// Together with the glyph's height this gives the row under the picture a minimum of 8 + 13 = 21
// px, applied in frameSize().
constexpr double kOutsideGlyphTop = 8;
constexpr double kOutsideGlyphRight = 9;
constexpr double kTileWidth = 62;
constexpr double kTileHeight = 44;
constexpr double kTileRadius = 14;
constexpr int kLinkBadgeEdge = 8;
constexpr double kThumbCacheWidth = 520;

QFont linkProviderFont() { return uiFont(10, 600, 0.6); }
QFont linkTitleFont() { return uiFont(12.5, 600); }
QFont linkDescriptionFont() { return uiFont(11.5); }

QColor linkProviderColor(bool mine) { return mine ? QColor(255, 255, 255, 179) : Tone::slate400; }

// The text cut into at most `maxLines` lines of `width`; the last one ends with an ellipsis when
// text remains.
QStringList linkLines(const QFont& font, QString text, double width, int maxLines) {
    // A newline becomes a space, so the text flows as one paragraph and is broken by the width
    // alone.
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    QStringList lines;
    // No text gives no lines, so the header reserves no height for a missing title.
    if (text.isEmpty() || width <= 0) return lines;
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width);
        // On the last permitted line everything that remains goes to elide(), not just the part
        // that fits. With maxLines 2, the first pass stores a wrapped line and the second, finding
        // one line stored, stores the shortened rest and stops.
        if (lines.size() == maxLines - 1) {
            lines << elide(font, text.mid(line.textStart()).trimmed(), width);
            break;
        }
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

// The provider, title and description block of the video and external forms.
class LinkHeaderBlock : public QWidget {
public:
    LinkHeaderBlock(const LinkPreview& preview, bool mine, double width, QWidget* parent)
        : QWidget(parent), mine_(mine), width_(width) {
        setObjectName(QStringLiteral("link-media-header"));
        provider_ = linkProviderLine(preview);
        title_ = preview.title.trimmed();
        description_ = preview.description.trimmed();
        relayout();
    }

    // Wraps the title again with the current fonts and fixes the block to the resulting size.
    // Whoever calls this must lay out the card afterwards, since the frame's height includes this
    // block.
    void relayout() {
        const double w = width_ - kHeaderLeft - kHeaderRight;
        titleLines_ = linkLines(linkTitleFont(), title_, w, 2);
        // Must add up the same rows that paintEvent() draws. A two-line title with a description
        // takes 6 + provider line + 2 title lines + 1 description line + 7; an empty description
        // takes no row.
        height_ = kHeaderTop + lineHeight(linkProviderFont()) + titleLines_.size() * lineHeight(linkTitleFont())
                  + (description_.isEmpty() ? 0.0 : lineHeight(linkDescriptionFont())) + kHeaderBottom;
        setFixedSize(sizeHint());
        update();
    }

    // The height is rounded up so that fractional line heights do not cut the last row.
    QSize sizeHint() const override { return {int(std::lround(width_)), int(std::ceil(height_))}; }
    const QStringList& titleLines() const { return titleLines_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        smooth(p);
        const double x = kHeaderLeft;
        const double w = width_ - kHeaderLeft - kHeaderRight;
        double y = kHeaderTop;
        const QFont pf = linkProviderFont();
        p.setFont(pf);
        p.setPen(linkProviderColor(mine_));
        p.drawText(QRectF(x, y, w, lineHeight(pf)), Qt::AlignLeft | Qt::AlignVCenter, elide(pf, provider_, w));
        y += lineHeight(pf);
        const QFont tf = linkTitleFont();
        p.setFont(tf);
        p.setPen(mine_ ? QColor(Qt::white) : Tone::ink);
        for (const QString& line : titleLines_) {
            p.drawText(QRectF(x, y, w, lineHeight(tf)), Qt::AlignLeft | Qt::AlignVCenter, line);
            y += lineHeight(tf);
        }
        if (!description_.isEmpty()) {
            const QFont df = linkDescriptionFont();
            p.setFont(df);
            p.setPen(mine_ ? QColor(255, 255, 255, 179) : Tone::slate500);
            p.drawText(QRectF(x, y, w, lineHeight(df)), Qt::AlignLeft | Qt::AlignVCenter, elide(df, description_, w));
        }
    }

private:
    bool mine_;
    double width_;
    QString provider_;
    QString title_;
    QString description_;
    QStringList titleLines_;
    double height_ = 0;
};

// The rounded border of the frame, drawn over the content.
class LinkFrameBorder : public QWidget {
public:
    LinkFrameBorder(bool mine, QWidget* parent) : QWidget(parent), mine_(mine) {
        // The border covers the whole content; if it took the mouse, the audio and video players
        // below it would get no clicks.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        smooth(p);
        p.setPen(QPen(mine_ ? QColor(255, 255, 255, 61) : Tone::slate200, 1));
        p.setBrush(Qt::NoBrush);
        // A 1 px pen is centred on its path, so the path is moved in by half a pixel: in a 300 px
        // wide frame it runs from 0.5 to 299.5 and the stroke stays within 0 to 300.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kFrameRadius, kFrameRadius);
    }

private:
    bool mine_;
};

// Holds the frame's content, clipped to its rounded corners.
class LinkFrameContent : public QWidget {
public:
    explicit LinkFrameContent(QWidget* parent) : QWidget(parent) {}

protected:
    // The mask clips the children too, which painting in this widget could not do. It is a fixed
    // shape, so each new size needs a new one.
    void resizeEvent(QResizeEvent*) override {
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), kFrameRadius, kFrameRadius);
        setMask(QRegion(path.toFillPolygon().toPolygon()));
    }
};

// The play tile centred on the external card's picture.
class LinkPlayTile : public QWidget {
public:
    LinkPlayTile(QColor color, QWidget* parent) : QWidget(parent), color_(color) {
        setObjectName(QStringLiteral("link-media-tile"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFixedSize(int(kTileWidth) + 4, int(kTileHeight) + 6);  // room for the shadow
    }
    QColor color() const { return color_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        smooth(p);
        const QRectF tile(2, 1, kTileWidth, kTileHeight);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 40));
        // The shadow reaches from x 1 to 65 and from y 2 to 48, inside the 66 × 50 widget. A
        // larger offset or spread needs a larger fixed size in the constructor.
        p.drawRoundedRect(tile.translated(0, 2).adjusted(-1, -1, 1, 1), kTileRadius + 1, kTileRadius + 1);
        p.setBrush(color_);
        p.drawRoundedRect(tile, kTileRadius, kTileRadius);
        paintIcon(p, tile, QStringLiteral("play_arrow"), Qt::white, 32);
    }

private:
    QColor color_;
};

// The glyph telling that the link opens outside the application.
class LinkOutsideGlyph : public QWidget {
public:
    LinkOutsideGlyph(QColor color, QWidget* parent) : QWidget(parent), color_(color) {
        setObjectName(QStringLiteral("link-media-outside"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFixedSize(int(kOutsideGlyph), int(kOutsideGlyph));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        smooth(p);
        paintIcon(p, QRectF(rect()), QStringLiteral("open_in_new"), color_, kOutsideGlyph);
    }

private:
    QColor color_;
};

}  // namespace

// Strict parsing rejects a malformed address instead of repairing it, and the scheme list is
// checked before the system sees the address. Text without a scheme has an empty one and is
// dropped as silently as a "file" address; the toast appears just when the system reports that it
// could not open a permitted one.
void openLinkOutside(const QString& address) {
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    static const QStringList allowed{QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("mailto"),
                                     QStringLiteral("tel")};
    if (!url.isValid() || !allowed.contains(scheme)) return;
    if (!QDesktopServices::openUrl(url)) {
        toast(tr(QStringLiteral("Não foi possível abrir o link."), QStringLiteral("リンクを開けませんでした。"),
                 QStringLiteral("Could not open the link.")));
    }
}

// One function shared by all cards and returned by reference, so callers replace it by assignment.
// A card looks it up at the moment of the tap, so a replacement also applies to cards that already
// exist.
std::function<void(const QString&)>& LinkMediaCard::externalOpener() {
    static std::function<void(const QString&)> opener = openLinkOutside;
    return opener;
}

void LinkMediaCard::resetForTest() { externalOpener() = openLinkOutside; }

// The initialisers depend on the order of the fields in the class: media_ copies from preview_,
// because the parameter has been moved from by then, and form_ is worked out from media_. A
// preview without media falls back to a default LinkMedia.
LinkMediaCard::LinkMediaCard(LinkPreview preview, bool mine, AudioPlayerBuilder audioPlayer, QWidget* parent)
    : QWidget(parent), preview_(std::move(preview)), media_(preview_.media.value_or(LinkMedia{})), mine_(mine),
      form_(linkMediaFormOf(media_)) {
    setObjectName(QStringLiteral("link-media-card"));
    build(audioPlayer);
    // The header is measured again before layoutForm(), which reads its hint. The static cast
    // holds because build() stores nothing but a LinkHeaderBlock in header_; in the audio form it
    // stays null and is skipped.
    connect(&TextScale::value(), &ObservableBase::changed, this, [this] {
        if (auto* header = static_cast<LinkHeaderBlock*>(header_)) header->relayout();
        if (audio_) audio_->adjustSize();
        layoutForm();
    });
    layoutForm();
}

QString LinkMediaCard::openAddress() const { return linkOpenAddress(preview_); }

void LinkMediaCard::build(const AudioPlayerBuilder& audioPlayer) {
    content_ = new LinkFrameContent(this);
    switch (form_) {
    case LinkMediaForm::Audio: {
        content_->setObjectName(QStringLiteral("link-media-audio"));
        // The builder may be empty or return null; both lead to the SimpleAudioRow, so audio_ is
        // set whenever the form is Audio, and layoutForm() relies on that.
        if (audioPlayer) audio_ = audioPlayer(media_.playUrl, preview_.title, content_);
        if (!audio_) audio_ = new SimpleAudioRow(media_.playUrl, preview_.title, 240, mine_, content_);
        // Covers a builder that did not use the parent it was given: the player must sit in
        // content_ to be clipped and placed with it.
        audio_->setParent(content_);
        break;
    }
    case LinkMediaForm::Video: {
        content_->setObjectName(QStringLiteral("link-media-video"));
        VideoCardParams params;
        params.url = media_.playUrl;
        params.poster = media_.thumbnailUrl;
        params.width = LinkMediaSize::kVideoWidth;
        params.hls = media_.hls;
        video_ = new VideoMessageCard(std::move(params), content_);
        connect(video_, &VideoMessageCard::sizeChanged, this, [this] { layoutForm(); });
        header_ = new LinkHeaderBlock(preview_, mine_, LinkMediaSize::kVideoWidth, content_);
        break;
    }
    case LinkMediaForm::External: {
        content_->setObjectName(QStringLiteral("link-media-external"));
        setCursor(Qt::PointingHandCursor);
        const double w = linkExternalWidth(media_);
        picture_ = new QWidget(content_);
        picture_->setObjectName(QStringLiteral("link-media-picture"));
        // This also keeps the mouse from the picture's children, so a press on the thumbnail or
        // the duration badge reaches the card's own handlers.
        picture_->setAttribute(Qt::WA_TransparentForMouseEvents);
        if (!media_.thumbnailUrl.isEmpty()) {
            auto* thumb = new NetImage(media_.thumbnailUrl, picture_);
            thumb->setObjectName(QStringLiteral("link-media-thumb"));
            thumb->setFit(ImageFit::Cover);
            thumb->setAuth(false);
            thumb->setCacheWidth(kThumbCacheWidth);
            thumb->setErrorWidget(new VideoPlaceholder(true));
        } else {
            auto* placeholder = new VideoPlaceholder(true, picture_);
            placeholder->setObjectName(QStringLiteral("link-media-placeholder"));
        }
        // Created after the thumbnail or placeholder, and so stacked above it; the badge follows
        // for the same reason.
        new LinkPlayTile(QColor::fromRgba(linkTileColor(media_)), picture_);
        if (media_.durationMs > 0) {
            auto* badge = new MediaBadge(formatMediaDuration(media_.durationMs), nullptr, picture_);
            badge->setObjectName(QStringLiteral("link-media-duration"));
        }
        // The text block gives up 13 + 9 = 22 px on the right, the strip where the glyph is
        // placed, so a long title does not run under it. A 300 px card leaves 278 px.
        header_ = new LinkHeaderBlock(preview_, mine_, w - kOutsideGlyph - kOutsideGlyphRight, content_);
        new LinkOutsideGlyph(linkProviderColor(mine_), content_);
        break;
    }
    }
    border_ = new LinkFrameBorder(mine_, this);
}

// The size of the frame without the gap above it. Examples: an audio player of 240 × 50 gives 256
// × 66 with its 8 px inset on each side; an external card 300 px wide with a ratio of 1.5 has a
// 200 px picture, plus the row below.
QSizeF LinkMediaCard::frameSize() const {
    switch (form_) {
    case LinkMediaForm::Audio: {
        const QSize a = audioSize();
        return {a.width() + 2 * kAudioInset, a.height() + 2 * kAudioInset};
    }
    case LinkMediaForm::Video:
        return {LinkMediaSize::kVideoWidth, double(video_->sizeHint().height() + header_->sizeHint().height())};
    case LinkMediaForm::External: {
        const double w = linkExternalWidth(media_);
        const double pictureHeight = std::round(w / linkExternalRatio(media_));
        const double row = std::max<double>(header_->sizeHint().height(), kOutsideGlyphTop + kOutsideGlyph);
        return {w, pictureHeight + row};
    }
    }
    return {};
}

// A plain widget fixed to 240 × 48 has the hint (-1, -1); the minimum size turns that into 240 ×
// 48. The last step keeps a player with neither from giving a negative size.
QSize LinkMediaCard::audioSize() const {
    // The player's own size: its hint, or the size it was fixed to.
    return audio_ ? audio_->sizeHint().expandedTo(audio_->minimumSize()).expandedTo(QSize(0, 0)) : QSize();
}

QSize LinkMediaCard::sizeHint() const {
    const QSizeF f = frameSize();
    return {int(std::lround(f.width())), int(std::lround(kTopGap + f.height()))};
}

// Children are placed in the coordinates of content_, whose origin is the frame's corner, so the 6
// px gap appears in the frame rectangle alone.
void LinkMediaCard::layoutForm() {
    const QSizeF f = frameSize();
    const QRect frame(0, int(kTopGap), int(std::lround(f.width())), int(std::lround(f.height())));
    switch (form_) {
    case LinkMediaForm::Audio: {
        const QSize a = audioSize();
        audio_->setGeometry(int(kAudioInset), int(kAudioInset), a.width(), a.height());
        break;
    }
    case LinkMediaForm::Video: {
        const QSize v = video_->sizeHint();
        video_->setGeometry(0, 0, v.width(), v.height());
        header_->setGeometry(0, v.height(), frame.width(), header_->sizeHint().height());
        break;
    }
    case LinkMediaForm::External: {
        const int w = frame.width();
        // Keep this in step with the picture height in frameSize(), or the row below will not fit
        // the frame.
        const int pictureHeight = int(std::round(w / linkExternalRatio(media_)));
        picture_->setGeometry(0, 0, w, pictureHeight);
        // Direct children are told apart by type, and whatever is neither tile nor badge fills the
        // picture. LinkPlayTile has no Q_OBJECT, hence the dynamic_cast. In a 300 × 200 picture
        // the 66 × 50 tile goes to (117, 75) and a 40 × 18 badge to (252, 174).
        for (QWidget* child : picture_->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (auto* tile = dynamic_cast<LinkPlayTile*>(child)) {
                tile->move((w - tile->width()) / 2, (pictureHeight - tile->height()) / 2);
            } else if (auto* badge = qobject_cast<MediaBadge*>(child)) {
                const QSize b = badge->sizeHint();
                badge->setGeometry(w - kLinkBadgeEdge - b.width(), pictureHeight - kLinkBadgeEdge - b.height(), b.width(), b.height());
            } else {
                child->setGeometry(0, 0, w, pictureHeight);
                if (auto* thumb = qobject_cast<NetImage*>(child)) thumb->setImageSize(w, pictureHeight);
            }
        }
        header_->setGeometry(0, pictureHeight, header_->sizeHint().width(), header_->sizeHint().height());
        // Found by the object name set in LinkOutsideGlyph; the two strings must match or the
        // glyph is not placed.
        if (auto* glyph = content_->findChild<QWidget*>(QStringLiteral("link-media-outside"), Qt::FindDirectChildrenOnly)) {
            glyph->move(int(w - kOutsideGlyphRight - kOutsideGlyph), int(pictureHeight + kOutsideGlyphTop));
        }
        break;
    }
    }
    content_->setGeometry(frame);
    border_->setGeometry(frame);
    border_->raise();
    const QSize size = sizeHint();
    if (size != this->size() || minimumSize() != size) {
        // Worked out before setFixedSize(), which changes the current size at once. A change of
        // width alone is not signalled.
        const bool changed = !this->size().isEmpty() && size.height() != this->size().height();
        setFixedSize(size);
        if (changed) emit sizeChanged();
    }
}

// Nothing to do here: the geometry follows from the content, not from the size the card is given.
void LinkMediaCard::resizeEvent(QResizeEvent*) {}

void LinkMediaCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    smooth(p);
    const QSizeF f = frameSize();
    const QRectF frame(0, kTopGap, f.width(), f.height());
    p.setPen(Qt::NoPen);
    p.setBrush(mine_ ? QColor(255, 255, 255, 36) : Tone::slate50);
    p.drawRoundedRect(frame, kFrameRadius, kFrameRadius);
}

// A press with another button clears the flag and so cancels a tap in progress. The event is
// accepted in every form, which keeps it from the widgets behind the card.
void LinkMediaCard::mousePressEvent(QMouseEvent* e) {
    pressed_ = form_ == LinkMediaForm::External && e->button() == Qt::LeftButton;
    e->accept();
}

// Any release ends the tap, whichever button it was. The release must also fall on the frame: at y
// = 3, in the gap above it, nothing opens. An empty opener makes the tap do nothing.
void LinkMediaCard::mouseReleaseEvent(QMouseEvent* e) {
    e->accept();
    const bool tap = std::exchange(pressed_, false) && e->button() == Qt::LeftButton
                     && QRectF(0, kTopGap, width(), height() - kTopGap).contains(e->position());
    if (!tap) return;
    if (const auto& open = externalOpener()) open(openAddress());
}

}  // namespace quilta
