#pragma once
// A file on this machine shown in place: the picture of an image, a video with its player (a
// click plays or pauses), a sound with a small player, the beginning of a plain-text file, and
// for everything else (and an image that cannot be decoded) what the caller supplies. Used by the
// preview before sending and by the attachment viewer.
#include "app_export.h"
#include "core/media/attachment_pending.h"

#include <QtWidgets/QWidget>

#include <functional>

class QStackedLayout;

namespace quilta {

class QUILTA_APP_EXPORT LocalAttachmentPreview : public QWidget {
    Q_OBJECT
public:
    enum class Kind { Image, Video, Audio, Excerpt, Fallback };
    using Fallback = std::function<QWidget*()>;

    // Images are decoded at most this wide; text files read at most this many bytes.
    static constexpr int kImageWidth = 1200;
    static constexpr qint64 kExcerptBytes = 131072;

    LocalAttachmentPreview(const PendingAttachment& attachment, Fallback fallback, QWidget* parent = nullptr);

    // A different path loads again; the same path keeps what is shown.
    void setAttachment(const PendingAttachment& attachment);
    const PendingAttachment& attachment() const { return attachment_; }
    Kind kind() const { return kind_; }
    QString excerpt() const { return excerpt_; }

    // The part of the name after its last ".", in lower case (the whole name without a ".").
    static QString extensionOf(const QString& name);
    // Whole minutes (not folded into hours), ":", two-digit seconds.
    static QString stamp(qint64 ms);
    // The beginning of a text file: its recorded size clamped to 0..128 KiB, as UTF-8.
    static QString readExcerpt(const PendingAttachment& attachment);
    // Whether a file plays as video or as sound, by its MIME type or extension.
    static bool playsAsVideo(const PendingAttachment& attachment);
    static bool playsAsAudio(const PendingAttachment& attachment);

private:
    void load();
    PendingAttachment attachment_;
    Fallback fallback_;
    Kind kind_ = Kind::Fallback;
    QString excerpt_;
    QWidget* shown_ = nullptr;
};

}  // namespace quilta
