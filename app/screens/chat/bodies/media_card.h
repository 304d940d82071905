#pragma once
// The painted parts a message row places: the media card of a picture, sticker or video (reply
// chip, media area, caption), the attachment part of a text bubble (voice note or file card) and
// the link preview card. Each is laid out once in its own coordinates (top-left at 0,0).
#include "app_export.h"
#include "core/models/media_records.h"
#include "screens/chat/bodies/body_facts.h"
#include "screens/chat/bodies/media_bodies.h"
#include "screens/chat/message_bubble.h"

#include <QtCore/QRectF>

#include <memory>

class QPainter;
class QTextDocument;

namespace quilta {

class AudioBubble;

class QUILTA_APP_EXPORT MediaCardPart {
public:
    // `maxWidth`: the widest the column may be; `embed`: the live video of this row, if any.
    MediaCardPart(const Message& message, BubbleBody kind, const RowViewState& state, const QString& highlight,
                  double maxWidth, double dpr);
    QSizeF size() const { return size_; }
    bool hasCard() const { return kind_ != BubbleBody::Sticker; }
    // The media area and, for a live video, the box its widget covers.
    QRectF mediaRect() const { return media_; }
    bool gated() const { return gated_; }
    bool embedded() const { return embedded_; }
    // Laid out again when pictures arrive: pictures in its text, or a picture whose shape is not
    // known yet.
    bool hasPictures() const { return hasPictures_; }
    void paint(QPainter& painter, const QPointF& origin) const;
    RowHit hitTest(const QPointF& local) const;
    // "Full screen" over a painted video's full-screen button.
    QString toolTipAt(const QPointF& local) const;
    // A painted video's full-screen button (empty for other cards).
    QRectF fullscreenRect() const { return fullscreen_; }

private:
    Message m_;
    BubbleBody kind_;
    BodyValues v_;
    QSizeF size_;
    QRectF chip_;
    QString chipSender_, chipText_;
    QRectF media_;
    QRectF download_;
    QRectF fullscreen_;
    bool gated_ = false;
    bool embedded_ = false;
    bool hasPictures_ = false;
    std::shared_ptr<QTextDocument> doc_;
    QPointF docPos_;
};

// The reply chip: accent bar, sender over text, each on one line.
QUILTA_APP_EXPORT void paintReplyChip(QPainter& painter, const QRectF& box, const QString& sender, const QString& text,
                                      bool own);
inline constexpr double kReplyChipHeight = 38;

// A voice note or file card inside a text bubble.
class QUILTA_APP_EXPORT AttachmentPart {
public:
    AttachmentPart(const Message& message, BubbleBody kind, const RowViewState& state);
    QSizeF size() const { return size_; }
    void paint(QPainter& painter, const QPointF& origin) const;
    RowHit hitTest(const QPointF& local) const;
    // "Speed" over a voice note's speed chip.
    QString toolTipAt(const QPointF& local) const;

private:
    BubbleBody kind_;
    bool own_ = false;
    AudioBubble* audio_ = nullptr;
    FileCardLook file_;
    QRectF download_;
    QString downloadUrl_;
    QSizeF size_;
};

// The link preview card under a bubble's text (a preview without media).
class QUILTA_APP_EXPORT LinkCardPart {
public:
    LinkCardPart(const LinkPreview& preview, bool own, double maxWidth);
    static constexpr double kImage = 64;
    QSizeF size() const { return size_; }
    void paint(QPainter& painter, const QPointF& origin) const;
    const QString& url() const { return p_.url; }

private:
    LinkPreview p_;
    bool own_ = false;
    QSizeF size_;
    double textX_ = 10;
};

}  // namespace quilta
