#pragma once
// The live widgets of the conversation list. Bodies are painted by the rows; only a video the
// user started (or one still being sent or prepared, which shows its progress) is a live video
// card, and so is the media card of a message whose first link's preview carries playable media.
// The list asks for the slot of each message, creates the widget while the row is in view and
// lets it go when the row leaves.
#include "app_export.h"
#include "core/models/media_records.h"
#include "screens/chat/message_embeds.h"

#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QStringList>

namespace quilta {

class ChatController;

enum class ChatEmbedKind { None, Video, VideoGate, File, Audio, LinkMedia };

// What a message shows as a live widget. `allowsMedia` is the automatic download decision for the
// message; `linkPreview` the engine's preview of the message's first link, if it has one;
// `active` whether the user started its video (it stays live after another one starts). (VideoGate, File and Audio are painted by the row
// now and never asked for.)
QUILTA_APP_EXPORT ChatEmbedKind chatEmbedKind(const Message& message, bool allowsMedia,
                                              const std::optional<LinkPreview>& linkPreview, bool active = false);
// The video card's width in a bubble: 190 for portrait media, 250 otherwise, never wider than
// the bubble allows.
QUILTA_APP_EXPORT double chatVideoWidth(const Message& message, double maxWidth);

class QUILTA_APP_EXPORT ChatMediaEmbeds : public MessageEmbeds {
    Q_OBJECT
public:
    explicit ChatMediaEmbeds(ChatController* engine, QObject* parent = nullptr);

    std::optional<RowEmbedSlot> slotFor(const Message& message, double maxWidth) const override;
    QWidget* create(const Message& message, double maxWidth, QWidget* parent) override;
    bool update(QWidget* widget, const Message& message, double maxWidth) override;
    void rowShown(const Message& message) override;
    std::optional<LinkPreview> linkPreviewFor(const Message& message) const override { return previewOf(message); }
    void activate(const Message& message, bool fullscreen = false) override;

    ChatEmbedKind kindOf(const Message& message) const;
    // The key of the video the user started last.
    QString activeVideo() const { return started_.isEmpty() ? QString() : started_.last(); }
    // The videos the user started, the latest last: each stays a live card (a started one keeps
    // its place and shows the play button once another video pauses it) while its row is near
    // the view. Only the latest few keep a player.
    const QStringList& startedVideos() const { return started_; }
    static constexpr int kLiveVideos = 4;

private:
    std::optional<LinkPreview> previewOf(const Message& message) const;

    QPointer<ChatController> cc_;
    QStringList started_;
    QString startOnCreate_;  // the video to start once its card exists
    bool fullscreenOnCreate_ = false;
};

}  // namespace quilta
