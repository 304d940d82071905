/*
 * Lays out, paints and hit-tests the parts of a message row that hold pictures, stickers, videos,
 * voice notes and files, and draws the link preview card. The constructors fix the geometry
 * relative to the part's own top left corner; paint and the hit tests then use the same
 * rectangles, so what is drawn and what reacts to a click stay together. An empty rectangle stands
 * for a control that is not offered. Pictures and download progress are looked up again at each
 * paint, so they can change without a new layout.
 */
#include "screens/chat/bodies/media_card.h"

#include "core/media/attachment_ref.h"
#include "core/media/downloads_in_flight.h"
#include "core/media/file_card_facts.h"
#include "core/media/video_facts.h"
#include "core/net/app_config.h"
#include "core/text/i18n.h"
#include "core/text/text_scale.h"
#include "screens/chat/bodies/audio_bubble.h"
#include "screens/chat/bodies/system_cards.h"
#include "screens/chat/message_row_parts.h"
#include "screens/chat/rich_text.h"
#include "widgets/icons.h"
#include "widgets/image_cache.h"
#include "widgets/media/video_texts.h"
#include "widgets/net_image.h"
#include "widgets/ui_style.h"

#include <QtGui/QAbstractTextDocumentLayout>
#include <QtGui/QPainter>
#include <QtGui/QTextDocument>

#include <cmath>
#include <cstring>

namespace quilta {

using namespace rowparts;

// Draws two single lines, 15 and 17 px high, inside margins of 3 px, so the box needs 38 px of
// height. Longer text is elided, not wrapped.
void paintReplyChip(QPainter& p, const QRectF& box, const QString& sender, const QString& text, bool own) {
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(own ? QColor(255, 255, 255, 38) : QColor(0xF1, 0xF5, 0xF9));
    p.drawRoundedRect(box, 8, 8);
    p.setBrush(own ? QColor(255, 255, 255, 153) : QColor(0x60, 0xA5, 0xFA));
    p.drawRoundedRect(QRectF(box.left(), box.top() + 4, 2, box.height() - 8), 1, 1);
    const QFont nf = uiFont(11, 600), tf = uiFont(12);
    const QRectF inner = box.adjusted(10, 3, -8, -3);
    p.setFont(nf);
    p.setPen(own ? QColor(255, 255, 255, 230) : QColor(0x0A, 0x58, 0xCA));
    p.drawText(QRectF(inner.left(), inner.top(), inner.width(), 15), Qt::AlignVCenter | Qt::AlignLeft,
               elide(nf, sender, inner.width()));
    p.setFont(tf);
    p.setPen(own ? QColor(255, 255, 255, 204) : QColor(0x47, 0x55, 0x69));
    p.drawText(QRectF(inner.left(), inner.top() + 15, inner.width(), 17), Qt::AlignVCenter | Qt::AlignLeft,
               elide(tf, text, inner.width()));
    p.restore();
}

// ---- picture, sticker and video cards ----

MediaCardPart::MediaCardPart(const Message& m, BubbleBody kind, const RowViewState& state, const QString& highlight,
                             double maxWidth, double dpr)
    : m_(m), kind_(kind), v_(bodyValues(m, state.userId)) {
    // The order of the steps matters: the width comes first, then the reply chip, the media area,
    // the buttons placed from its edges, and the text. `y` is the bottom of what has been placed
    // so far and ends as the height. The row state is read here and not again in paint or hitTest,
    // which rely on gated_ and embedded_.
    const bool own = m.isMine();
    // A body of nothing but white space gets no text area.
    const bool hasText = !m.body().trimmed().isEmpty();
    double w = 0;
    switch (kind) {
    case BubbleBody::Sticker: w = kStickerWidth; break;
    case BubbleBody::Video: w = videoCardWidth(m); break;
    default: w = kPictureCardWidth; break;
    }
    // The card shrinks with the row, but not below 120 px: a 250 px video card becomes 200 at a
    // maxWidth of 200, and 120 at a maxWidth of 90.
    w = qMin(w, qMax(120.0, maxWidth));
    double y = 0;
    if (!m.replyTo().isEmpty()) {
        const ReplyChipText rc = replyChipText(m.replyTo());
        chipSender_ = rc.sender;
        chipText_ = rc.text;
        // A sticker has no card around it, so its chip may be wider than the picture: texts that
        // want 240 px get them if maxWidth allows. The added 20 px cover the side margins of 10
        // and 8 that paintReplyChip takes off. On a card the chip is inset by 8 px instead.
        if (kind == BubbleBody::Sticker) {
            const double want = qMax(textWidth(uiFont(11, 600), chipSender_), textWidth(uiFont(12), chipText_)) + 20;
            chip_ = QRectF(0, 0, qMin(maxWidth, qMax(w, want)), kReplyChipHeight);
            y = kReplyChipHeight + 6;
        } else {
            chip_ = QRectF(8, 8, w - 16, kReplyChipHeight);
            y = 8 + kReplyChipHeight + 6;
        }
    }
    double mh = 0;
    bool waitsForShape = false;
    if (kind == BubbleBody::Sticker) {
        mh = kStickerWidth;
    } else if (kind == BubbleBody::Video) {
        // An embed wins over the gate and dictates the height of the area. Only without one does
        // allowsMedia decide.
        if (state.embed) {
            embedded_ = true;
            mh = state.embed->size.height();
        } else if (!state.allowsMedia) {
            gated_ = true;
            mh = videoGateHeight(m);
        } else {
            // The text scale goes into the height here, so the result holds for the scale at the
            // time of layout.
            mh = videoCardHeight(m.attachmentMediaInfo(), w, videoUploading(m), TextScale::value().value());
        }
    } else {
        gated_ = !state.allowsMedia;
        if (gated_) {
            mh = kGatePictureHeight;
        } else if (pictureSizeRecorded(m)) {
            mh = pictureMediaHeight(m);
        } else {
            // Not measured by the server (a picture just sent, an older message): the picture's
            // own shape once it is decoded. Until then the row is laid out again when pictures
            // arrive, so a wide picture is not cropped to the stand-in height.
            std::optional<QSize> decoded = ImageCache::I().decodedSize(v_.firstUrl);
            // The addresses are asked in the order in which paintChainPicture tries them, so the
            // shape belongs to the picture that will be shown.
            if (!decoded && v_.displayUrl != v_.firstUrl) decoded = ImageCache::I().decodedSize(v_.displayUrl);
            waitsForShape = !decoded.has_value();
            // A decoded size of 800 × 600 gives 165 px at the 220 px width; with no size at all it
            // is 180 for now.
            mh = pictureMediaHeight(m, decoded);
        }
    }
    media_ = QRectF(kind == BubbleBody::Sticker && own && chip_.width() > w ? chip_.width() - w : 0, y, w, mh);
    y += mh;
    if (kind == BubbleBody::Video && !gated_ && !embedded_ && !videoUploading(m)) {
        // the card's full-screen button, 6 px from the top and right edges
        fullscreen_ = QRectF(media_.right() - 6 - 30, media_.top() + 6, 30, 30);
    }
    // Media that waits for the user has one control, the placeholder's download pill; the save
    // button joins it once the picture or video is shown.
    if (bodyCanDownload(m) && kind != BubbleBody::Sticker && !gated_) {
        // For a video the button moves left of the full-screen button: 44 is that button's 6 px
        // margin and 30 px width plus a gap of 8. On a 250 px card the two cover 176 to 206 and
        // 214 to 244.
        const double right = kind == BubbleBody::Video ? 44 : 6;
        download_ = QRectF(media_.right() - right - 30, media_.top() + 6, 30, 30);
    }
    // On a card the chip ends 8 px before the edge, so only a sticker's chip can widen the part.
    double width = qMax(w, chip_.right());
    if (hasText) {
        doc_ = std::make_shared<QTextDocument>();
        const bool onCard = kind != BubbleBody::Sticker;
        // Text under a sticker stands on the chat background, not on the own bubble's fill, so
        // white ink is kept for own messages on a card.
        const QColor ink = own && onCard ? QColor(Qt::white) : kOtherText;
        const RichStyle style{uiFont(14), ink, own && onCard ? QColor(Qt::white) : kOtherLink, 1.35};
        hasPictures_ = fillRichDocument(*doc_, richSpans(m.body(), highlight), style, dpr);
        if (onCard) {
            // The width must be set before the height is read, because it decides where the lines
            // break. 28 is the margin of 14 px on both sides.
            doc_->setTextWidth(w - 28);
            docPos_ = QPointF(14, y + 8);
            y += 8 + doc_->size().height() + 8;
        } else {
            doc_->setTextWidth(maxWidth);
            // The text is first laid out at the full width to learn what it really needs, then
            // narrowed to that, so a short line stays close to its sticker. Rounding up and the
            // spare pixel keep the narrower width from breaking lines anew.
            const double ideal = std::ceil(doc_->idealWidth()) + 1;
            if (ideal < maxWidth) doc_->setTextWidth(ideal);
            width = qMax(width, doc_->textWidth());
            docPos_ = QPointF(own ? width - doc_->textWidth() : 0, y + 4);
            y += 4 + doc_->size().height();
        }
    }
    // A picture of unknown shape is flagged like a picture inside the text, since both need
    // another layout once pictures arrive.
    hasPictures_ = hasPictures_ || waitsForShape;
    // The text may have made the column wider than the sticker and the chip, so both are aligned
    // again with the final width: a 176 px sticker over 300 px of text moves to x = 124.
    if (kind == BubbleBody::Sticker && own) {
        // the column hugs the sender's side
        media_.moveLeft(width - w);
        chip_.moveLeft(width - chip_.width());
    }
    size_ = QSizeF(width, y);
}

void MediaCardPart::paint(QPainter& p, const QPointF& o) const {
    p.save();
    p.translate(o);
    smooth(p);
    const bool own = m_.isMine();
    const bool fade = kind_ != BubbleBody::Video && deliveryState(m_) == DeliveryState::Pending;
    // Set before anything is drawn, so that chip, media and text of a pending message fade alike.
    // Videos stay at full strength.
    if (fade) p.setOpacity(0.6);
    if (kind_ == BubbleBody::Sticker) {
        // Passed as not own even for own messages: the own colours are translucent whites meant
        // for a filled bubble, and a sticker has none behind it.
        if (!chip_.isEmpty()) paintReplyChip(p, chip_, chipSender_, chipText_, false);
        paintChainPicture(p, media_, v_.firstUrl, false, v_.displayUrl, true, mediaFallbackText(m_), own);
        if (doc_) {
            p.save();
            p.translate(docPos_);
            doc_->drawContents(&p);
            p.restore();
        }
        // This branch leaves early and must balance the first save itself. The card path ends with
        // two restores, the inner one for the clip.
        p.restore();
        return;
    }
    const QRectF card(0, 0, size_.width(), size_.height());
    const QPainterPath shape = bubblePath(card, own);
    p.setPen(Qt::NoPen);
    p.setBrush(own ? kOwnFill : QColor(Qt::white));
    if (!own) {
        // the soft shadow
        p.setBrush(QColor(15, 23, 42, 18));
        // Drawn before the card and 1 px lower, so that only a thin lower edge remains visible.
        p.drawPath(bubblePath(card.translated(0, 1), own));
        p.setBrush(Qt::white);
    }
    p.drawPath(shape);
    p.save();
    p.setClipPath(shape);
    if (!chip_.isEmpty()) paintReplyChip(p, chip_, chipSender_, chipText_, own);
    if (gated_) {
        if (kind_ == BubbleBody::Video) {
            // The gate is handed the tiny preview address instead of the poster itself. The
            // duration goes into the pill only from 1 ms up, so a record with 0 adds no label.
            const std::optional<AttachmentMedia>& am = m_.attachmentMediaInfo();
            const QString poster = am && !am->posterUrl.isEmpty() ? AppConfig::absChat(am->posterUrl) : QString();
            paintMediaGate(p, media_, tinyPreviewUrl(poster), m_.attachmentSizeBytes(), QStringLiteral("videocam"),
                           am && am->durationMs >= 1 ? formatMediaDuration(am->durationMs) : QString());
        } else {
            paintMediaGate(p, media_, tinyPreviewUrl(v_.previewUrl), m_.attachmentSizeBytes(), QStringLiteral("image"), {});
        }
    } else if (kind_ == BubbleBody::Video && !embedded_) {
        // An embedded video takes none of these branches: its area keeps the bare card fill, while
        // the chip, the save button and the text are still painted. For other videos the gradient
        // is the ground under the poster, and all there is when the record names none.
        p.setPen(Qt::NoPen);
        QLinearGradient g(media_.topLeft(), media_.bottomRight());
        g.setColorAt(0, QColor(0x33, 0x41, 0x55));
        g.setColorAt(1, QColor(0x0F, 0x17, 0x2A));
        p.setBrush(g);
        p.drawRect(media_);
        const std::optional<AttachmentMedia>& am = m_.attachmentMediaInfo();
        if (am && !am->posterUrl.isEmpty()) {
            const ImageCache::Result r = ImageCache::I().get(AppConfig::absChat(am->posterUrl),
                                                             int(std::ceil(media_.width() * std::max(1.0, p.device()->devicePixelRatioF()))));
            paintPicture(p, media_, r, ImageFit::Cover);
        }
        paintPlayBadge(p, media_.center(), 48);
        if (!fullscreen_.isEmpty()) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0, 0, 0, 128));
            p.drawEllipse(fullscreen_);
            paintIcon(p, fullscreen_, QStringLiteral("fullscreen"), Qt::white, 14);
        }
        if (am && am->durationMs >= 1) {
            // where the live card shows it: 8 px from the right and bottom edges
            const QString d = formatMediaDuration(am->durationMs);
            const QFont f = uiFont(11, 600);
            const double bw = textWidth(f, d) + 12;
            const QRectF badge(media_.right() - 8 - bw, media_.bottom() - 26, bw, 18);
            p.setBrush(QColor(0, 0, 0, 158));
            p.drawRoundedRect(badge, 6, 6);
            p.setFont(f);
            p.setPen(Qt::white);
            p.drawText(badge, Qt::AlignCenter, d);
        }
    } else if (kind_ == BubbleBody::Picture) {
        // This grey ground is what shows while paintChainPicture has nothing ready, which is why
        // its result can be ignored here.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xF1, 0xF5, 0xF9));
        p.drawRect(media_);
        paintChainPicture(p, media_, v_.firstUrl, v_.photoAccess.has_value(), v_.displayUrl,
                          m_.mediaType() == QLatin1String("gif"), mediaFallbackText(m_), own);
    }
    // Painted after the media because the button lies on top of it.
    if (!download_.isEmpty()) paintDownloadButton(p, download_, true, downloadProgressOf(m_));
    if (doc_) {
        p.save();
        p.translate(docPos_);
        doc_->drawContents(&p);
        p.restore();
    }
    p.restore();
    p.restore();
}

RowHit MediaCardPart::hitTest(const QPointF& pos) const {
    // `pos` is relative to the part. The buttons are tested first because they lie on the media
    // area, which would otherwise take their clicks; the text comes next, then the area, and the
    // rest of the card last.
    if (!download_.isEmpty() && download_.contains(pos)) return {RowHit::Kind::Download, {}};
    if (!fullscreen_.isEmpty() && fullscreen_.contains(pos)) return {RowHit::Kind::VideoFullscreen, {}};
    if (doc_) {
        // The document has its own origin, so its position is subtracted. A point without a link
        // gives an empty anchor and the search goes on.
        const QString anchor = doc_->documentLayout()->anchorAt(pos - docPos_);
        if (anchor.startsWith(QLatin1String(kRichImageAnchor))) {
            // Pictures inside the text are marked by a prefix on the anchor; what follows the
            // prefix is handed on.
            return {RowHit::Kind::Picture, anchor.mid(qsizetype(strlen(kRichImageAnchor)))};
        }
        if (!anchor.isEmpty()) return {RowHit::Kind::Link, anchor};
    }
    if (media_.contains(pos)) {
        // While gated, the whole area answers with the gate, so a click cannot open the viewer or
        // start playback.
        if (gated_) return {RowHit::Kind::Gate, {}};
        if (kind_ == BubbleBody::Sticker) return {RowHit::Kind::Body, {}};
        // Over an embedded video the answer is an empty hit, not Body, although the point lies on
        // the card.
        if (kind_ == BubbleBody::Video) return embedded_ ? RowHit{} : RowHit{RowHit::Kind::VideoPlay, {}};
        // The viewer is given the display address, not the preview the card may be showing. A
        // photo access replaces it with its own address.
        const OpenTarget t = notificationPhotoTarget(v_.photoAccess, v_.displayUrl, pictureOpenName(m_));
        RowHit h{RowHit::Kind::OpenMedia, t.url};
        h.name = t.name;
        return h;
    }
    if (QRectF(QPointF(0, 0), size_).contains(pos)) return {RowHit::Kind::Body, {}};
    return {};
}

QString MediaCardPart::toolTipAt(const QPointF& pos) const {
    if (!fullscreen_.isEmpty() && fullscreen_.contains(pos)) return videoText(QStringLiteral("full_screen"));
    return {};
}

// ---- voice notes and file cards in a text bubble ----

AttachmentPart::AttachmentPart(const Message& m, BubbleBody kind, const RowViewState& state)
    : kind_(kind), own_(m.isMine()), audio_(state.audio) {
    const bool dl = bodyCanDownload(m);
    if (kind == BubbleBody::Audio) {
        // Without an audio bubble in the row state, the height is made up from the wave's height
        // plus 19 px, so the row still has a size.
        const double h = audio_ ? audio_->height() : AudioBubble::kWaveHeight + 3 + 16;
        if (dl) {
            // Centred on the height, 6 px right of the bubble; the gap and the 28 px button are
            // the 34 px added to the width below.
            download_ = QRectF(AudioBubble::kWidth + 6, (h - 28) / 2, 28, 28);
            downloadUrl_ = AttachmentRef::fromMessage(m).url;
        }
        size_ = QSizeF(AudioBubble::kWidth + (dl ? 34 : 0), h);
    } else {
        file_ = FileCardLook::of(m, state.allowsMedia);
        size_ = QSizeF(FileCardLook::kWidth, file_.height());
    }
}

void AttachmentPart::paint(QPainter& p, const QPointF& o) const {
    if (kind_ == BubbleBody::Audio) {
        if (audio_) audio_->paint(p, o);
        // The painter is not moved to the part's origin here, so the origin is added to the
        // rectangle.
        if (!download_.isEmpty())
            paintDownloadButton(p, download_.translated(o), own_, DownloadsInFlight::I().progressOf(downloadUrl_));
        return;
    }
    file_.paint(p, o);
}

RowHit AttachmentPart::hitTest(const QPointF& pos) const {
    if (kind_ == BubbleBody::Audio) {
        if (!download_.isEmpty() && download_.contains(pos)) return {RowHit::Kind::Download, {}};
        if (!audio_) return {};
        switch (audio_->zoneAt(pos)) {
        case AudioBubble::Zone::Button: return {RowHit::Kind::AudioPlay, {}};
        case AudioBubble::Zone::Speed: return {RowHit::Kind::AudioSpeed, {}};
        case AudioBubble::Zone::Wave: {
            // A wave that cannot seek gives no hit at all, rather than one with a fraction of 0.
            if (!audio_->canSeek()) return {};
            RowHit h{RowHit::Kind::AudioSeek, {}};
            const QRectF wave = audio_->waveRect();
            // The position along the wave as 0 to 1: in a wave starting at 40 and 200 px wide, x =
            // 140 gives 0.5. The clamp covers points that the zone accepts slightly outside the
            // wave.
            h.fraction = std::clamp((pos.x() - wave.left()) / wave.width(), 0.0, 1.0);
            return h;
        }
        case AudioBubble::Zone::None: return {};
        }
        return {};
    }
    // The button is tested before the card, which contains it. The rest of the card, including the
    // page area, opens the file, but only when it has an absolute address.
    if (file_.canDownload && file_.downloadRect().contains(pos)) return {RowHit::Kind::Download, {}};
    if (file_.canOpen && QRectF(QPointF(0, 0), size_).contains(pos)) return {RowHit::Kind::FileOpen, {}};
    return {};
}

QString AttachmentPart::toolTipAt(const QPointF& pos) const {
    if (kind_ != BubbleBody::Audio || !audio_ || audio_->zoneAt(pos) != AudioBubble::Zone::Speed) return {};
    return tr("Velocidade", "再生速度", "Speed");
}

// ---- link preview card ----

LinkCardPart::LinkCardPart(const LinkPreview& preview, bool own, double maxWidth) : p_(preview), own_(own) {
    // Texts are measured with the fonts that paint uses; changing a font in one place only would
    // make the width wrong. Empty texts take no room.
    const bool image = !p_.imageUrl.isEmpty();
    textX_ = image ? 10 + kImage + 10 : 10;
    double want = 0;
    if (!p_.siteName.isEmpty()) want = qMax(want, textWidth(uiFont(10, 600, 0.6), p_.siteName.toUpper()));
    if (!p_.title.isEmpty()) want = qMax(want, textWidth(uiFont(12.5, 600), p_.title));
    // The cap of 260 keeps a long description from stretching the card, since it can wrap or be
    // elided.
    if (!p_.description.isEmpty()) want = qMax(want, qMin(260.0, textWidth(uiFont(11.5), p_.description)));
    // A lone title of 200 px gives 10 + 200 + 10 = 220. The limits are 160 and 520, and maxWidth
    // wins over both.
    const double w = qMin(qMin(520.0, maxWidth), qMax(160.0, textX_ + want + 10));
    double h = 10;
    if (!p_.siteName.isEmpty()) h += 14;
    if (!p_.title.isEmpty()) h += 17;
    // The description gets two lines when there is no site name and one otherwise. With a title
    // this comes to 10 + 17 + 30 + 10 = 67 px, or 66 with the site name; paint repeats the same
    // choice.
    if (!p_.description.isEmpty()) h += p_.siteName.isEmpty() ? 30 : 15;
    h += 10;
    if (image) h = qMax(h, kImage + 20);
    size_ = QSizeF(w, qMin(84.0, h));
}

void LinkCardPart::paint(QPainter& p, const QPointF& o) const {
    p.save();
    p.translate(o);
    const QRectF card(0, 0, size_.width(), size_.height());
    p.setPen(QPen(own_ ? QColor(255, 255, 255, 61) : QColor(0xE2, 0xE8, 0xF0), 1));
    p.setBrush(own_ ? QColor(255, 255, 255, 36) : QColor(0xF8, 0xFA, 0xFC));
    p.drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    if (!p_.imageUrl.isEmpty()) {
        const QRectF img(10, (size_.height() - kImage) / 2, kImage, kImage);
        QPainterPath clip;
        clip.addRoundedRect(img, 8, 8);
        p.save();
        p.setClipPath(clip);
        p.setPen(Qt::NoPen);
        // The grey tile marks the picture's place until the cache has it.
        p.setBrush(QColor(0xE2, 0xE8, 0xF0));
        p.drawRect(img);
        paintPicture(p, img, ImageCache::I().get(p_.imageUrl, 128), ImageFit::Cover);
        p.restore();
    }
    const double tw = size_.width() - textX_ - 10;
    double y = 10;
    const QColor main = own_ ? QColor(Qt::white) : QColor(0x1E, 0x29, 0x3B);
    const QColor sub = own_ ? QColor(255, 255, 255, 204) : QColor(0x64, 0x74, 0x8B);
    if (!p_.siteName.isEmpty()) {
        const QFont f = uiFont(10, 600, 0.6);
        p.setFont(f);
        p.setPen(sub);
        p.drawText(QRectF(textX_, y, tw, 14), Qt::AlignVCenter | Qt::AlignLeft, elide(f, p_.siteName.toUpper(), tw));
        y += 14;
    }
    if (!p_.title.isEmpty()) {
        const QFont f = uiFont(12.5, 600);
        p.setFont(f);
        p.setPen(main);
        p.drawText(QRectF(textX_, y, tw, 17), Qt::AlignVCenter | Qt::AlignLeft, elide(f, p_.title, tw));
        y += 17;
    }
    if (!p_.description.isEmpty()) {
        const QFont f = uiFont(11.5);
        p.setFont(f);
        p.setPen(sub);
        const double lines = p_.siteName.isEmpty() ? 2 : 1;
        // The height is also bounded by what is left of the card, less 4 px, because the
        // constructor caps the card at 84.
        const QRectF box(textX_, y, tw, qMin(15 * lines, size_.height() - y - 4));
        p.save();
        p.setClipRect(box);
        // Wrapped text is not elided, so the clip is what stops it after the second line.
        if (lines > 1) p.drawText(box, Qt::AlignTop | Qt::AlignLeft | Qt::TextWordWrap, p_.description);
        else p.drawText(box, Qt::AlignVCenter | Qt::AlignLeft, elide(f, p_.description, tw));
        p.restore();
    }
    p.restore();
}

}  // namespace quilta
