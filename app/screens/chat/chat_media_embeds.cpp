/*
 * Decides which chat messages get a live widget inside the painted list, how large its slot is,
 * and builds or refreshes that widget. kindOf feeds the message, the automatic download decision,
 * the cached link preview and the list of started videos into chatEmbedKind, and slotFor, create
 * and update go by its answer, so they agree while that state is unchanged. Locations are handled
 * ahead of it in all three. Changes travel out through slotsChanged: activate records a started
 * video and emits it, and arriving previews, download decisions and the text scale are wired to
 * it.
 */
#include "screens/chat/chat_media_embeds.h"

#include "chat/engine/chat_controller.h"
#include "core/base/fire_and_forget.h"
#include "core/media/attachment_ref.h"
#include "core/media/file_card_facts.h"
#include "core/media/media_auto_download.h"
#include "core/media/video_facts.h"
#include "core/net/app_config.h"
#include "core/text/text_scale.h"
#include "screens/chat/bodies/audio_bubble_view.h"
#include "screens/chat/rich_text.h"
#include "widgets/media/attachment_card.h"
#include "widgets/media/attachment_download.h"
#include "widgets/media/blurred_media_placeholder.h"
#include "widgets/media/link_media_card.h"
#include "widgets/media/simple_audio_row.h"
#include "widgets/media/video_message_card.h"
#include "widgets/location/location_message_card.h"

#include <QCoro/QCoroTask>

#include <utility>

namespace quilta {

namespace {

bool hasMediaFile(const Message& m) { return !m.attachmentUrl().isEmpty() || !m.localPath().isEmpty(); }

// Square media and media without known dimensions do not count as portrait: 720x1280 does, 720x720
// does not. The width check keeps a record with no width, such as 0x400, from passing.
bool isPortrait(const Message& m) {
    const std::optional<AttachmentMedia>& am = m.attachmentMediaInfo();
    return am && am->width > 0 && am->height > am->width;
}

// The file's address for the card: the server's (absolute), else the local copy being sent.
QString fileAddress(const Message& m) {
    return m.attachmentUrl().isEmpty() ? m.localPath() : AppConfig::absChat(m.attachmentUrl());
}

AttachmentCardParams fileCardParams(const Message& m) {
    AttachmentCardParams p;
    p.url = fileAddress(m);
    p.name = m.attachmentName();
    p.mime = m.attachmentMime();
    p.sizeBytes = m.attachmentSizeBytes();
    p.scan = AttachmentScan::fromJson(m.attachmentScan());
    p.mine = m.isMine();
    p.previews = MediaAutoDownload::I().allows(m);
    // A message that has just a local copy gets no open handler. refFor reads p, so it comes after
    // the fields are filled, and the lambda holds its own copy of the reference because it runs
    // after this call has returned.
    if (!m.attachmentUrl().isEmpty()) {
        const AttachmentRef ref = AttachmentCard::refFor(p);
        p.onOpen = [ref] { fireAndForget(AttachmentDownload::openExternal(ref)); };
    }
    return p;
}

VideoCardParams videoCardParams(const Message& m, double maxWidth) {
    VideoCardParams p;
    p.message = m;
    p.width = chatVideoWidth(m, maxWidth);
    return p;
}

constexpr double kAudioWidth = 240;

// A first guess of a link card's height before it exists (the card then reports its own).
double linkCardGuess(const LinkPreview& preview, double width) {
    // Requires preview.media to be set. slotFor calls this for the LinkMedia kind alone, which
    // guarantees it.
    const LinkMedia& media = *preview.media;
    switch (linkMediaFormOf(media)) {
    case LinkMediaForm::Audio: return LinkMediaCard::kTopGap + 2 * LinkMediaCard::kAudioInset + std::ceil(AudioBubble::baseHeight());
    case LinkMediaForm::Video:
        return LinkMediaCard::kTopGap + videoCardHeight(std::nullopt, qMin(width, LinkMediaSize::kVideoWidth), false, 1) + 56;
    case LinkMediaForm::External:
        break;
    }
    // The height follows from the capped width and the aspect ratio: a card 240 wide with ratio
    // 1.5 comes to 160 + 56 plus the top gap. Capping first matters, because a narrower card is
    // also a lower one.
    const double w = qMin(width, linkExternalWidth(media));
    return LinkMediaCard::kTopGap + w / linkExternalRatio(media) + 56;
}

}  // namespace

ChatEmbedKind chatEmbedKind(const Message& m, bool allowsMedia, const std::optional<LinkPreview>& linkPreview,
                            bool active) {
    // Locations answer None here because slotFor and create give them their own card before
    // asking.
    if (m.isDeleted() || m.isLegacyMissing() || m.isNotification() || m.isSystemLine() || m.isLocation()) {
        return ChatEmbedKind::None;
    }
    if (m.isVideo() && hasMediaFile(m)) {
        // painted until started; a video still being sent or prepared shows its own progress live
        const bool live = active || videoUploading(m) || videoProcessing(m.attachmentMediaInfo());
        // A started video whose download is not allowed still yields None, so being active is not
        // enough to bring up a card.
        return allowsMedia && live ? ChatEmbedKind::Video : ChatEmbedKind::None;
    }
    // Stands before the link test, so a link in the text of a message with an attachment never
    // produces a media card.
    if (m.hasAttachment()) return ChatEmbedKind::None;
    if (linkPreview && linkPreview->media) return ChatEmbedKind::LinkMedia;
    return ChatEmbedKind::None;
}

// In a bubble 300 wide, portrait media gets 190; in one 170 wide it gets 170.
double chatVideoWidth(const Message& m, double maxWidth) { return qMin(isPortrait(m) ? 190.0 : 250.0, maxWidth); }

ChatMediaEmbeds::ChatMediaEmbeds(ChatController* engine, QObject* parent) : MessageEmbeds(parent), cc_(engine) {
    // Each of these sources can change what kindOf or slotFor answers, so the list is told to ask
    // again. Without an engine the preview connection is left out and previewOf yields nothing.
    if (cc_) connect(&cc_->mediaCatalogStore().linkPreviews, &ObservableBase::changed, this, &MessageEmbeds::slotsChanged);
    connect(&MediaAutoDownload::I(), &MediaAutoDownload::changed, this, &MessageEmbeds::slotsChanged);
    connect(&TextScale::value(), &ObservableBase::changed, this, &MessageEmbeds::slotsChanged);
}

// Reads the cache and never requests a preview; rowShown does that. Both take their key from
// firstLink and have to go on agreeing on it, or a fetched preview would not be found.
std::optional<LinkPreview> ChatMediaEmbeds::previewOf(const Message& m) const {
    if (!cc_ || m.body().trimmed().isEmpty()) return std::nullopt;
    const std::optional<QString> link = firstLink(m.body());
    if (!link) return std::nullopt;
    const auto& previews = cc_->mediaCatalogStore().linkPreviews.value();
    const auto it = previews.constFind(*link);
    if (it == previews.constEnd()) return std::nullopt;
    return *it;
}

// Nothing is cached, so the answer can change between two calls when a preview arrives or a video
// enters or leaves started_.
ChatEmbedKind ChatMediaEmbeds::kindOf(const Message& m) const {
    return chatEmbedKind(m, MediaAutoDownload::I().allows(m), previewOf(m), started_.contains(m.key()));
}

// A location message's card (its own kind of embed).
constexpr int kLocationEmbedKind = 100;

std::optional<RowEmbedSlot> ChatMediaEmbeds::slotFor(const Message& m, double maxWidth) const {
    // Taken before kindOf, which answers None for a location. The kind number 100 lies outside the
    // ChatEmbedKind values 0 to 5, so the two cannot be confused.
    if (m.isLocation() && !m.isDeleted())
        return RowEmbedSlot{QSizeF(LocationMessageCard::kWidth, LocationMessageCard::kPreviewHeight + 96), true, true, kLocationEmbedKind};
    switch (kindOf(m)) {
    case ChatEmbedKind::None:
        return std::nullopt;
    case ChatEmbedKind::Video: {
        const double w = chatVideoWidth(m, maxWidth);
        return RowEmbedSlot{QSizeF(w, videoCardHeight(m.attachmentMediaInfo(), w, videoUploading(m), TextScale::value().value())),
                            true, true, int(ChatEmbedKind::Video)};
    }
    case ChatEmbedKind::VideoGate: {
        const double w = chatVideoWidth(m, maxWidth);
        return RowEmbedSlot{QSizeF(w, isPortrait(m) ? 300 : 160), true, true, int(ChatEmbedKind::VideoGate)};
    }
    case ChatEmbedKind::File:
        return RowEmbedSlot{QSizeF(AttachmentCard::kWidth, AttachmentCard::estimatedHeight(fileCardParams(m))), true, true,
                            int(ChatEmbedKind::File)};
    case ChatEmbedKind::Audio:
        return RowEmbedSlot{QSizeF(qMin(kAudioWidth, maxWidth), SimpleAudioRow::kHeight), true, true, int(ChatEmbedKind::Audio)};
    case ChatEmbedKind::LinkMedia: {
        // kindOf answered LinkMedia from this same lookup, which is why the preview and its media
        // are dereferenced without a check.
        const std::optional<LinkPreview> preview = previewOf(m);
        const double w = linkMediaFormOf(*preview->media) == LinkMediaForm::Audio ? qMin(260.0, maxWidth)
                                                                                  : qMin(linkExternalWidth(*preview->media), maxWidth);
        // The guess gets maxWidth rather than w, because linkCardGuess applies its own cap for the
        // forms whose height depends on the width.
        return RowEmbedSlot{QSizeF(w, linkCardGuess(*preview, maxWidth)), false, false, int(ChatEmbedKind::LinkMedia)};
    }
    }
    return std::nullopt;
}

QWidget* ChatMediaEmbeds::create(const Message& m, double maxWidth, QWidget* parent) {
    // The location card leaves without the quiltaEmbedKind stamp; update knows it by its class
    // instead.
    if (m.isLocation() && !m.isDeleted()) return new LocationMessageCard(m, parent);
    QWidget* w = nullptr;
    switch (kindOf(m)) {
    case ChatEmbedKind::None:
        return nullptr;
    case ChatEmbedKind::Video: {
        auto* card = new VideoMessageCard(videoCardParams(m, maxWidth), parent);
        // The pending start is used up by the first card created for that key, so a card rebuilt
        // later, say after scrolling back, does not start playing by itself.
        if (!startOnCreate_.isEmpty() && m.key() == startOnCreate_) {
            startOnCreate_.clear();
            const bool fullscreen = std::exchange(fullscreenOnCreate_, false);
            // Queued so that create returns and the caller has the card before playback begins.
            // With the card as context, Qt drops the call if the card is destroyed first.
            QMetaObject::invokeMethod(card, [card, fullscreen] { card->start(fullscreen); }, Qt::QueuedConnection);
        }
        w = card;
        break;
    }
    case ChatEmbedKind::VideoGate: {
        const std::optional<AttachmentMedia>& am = m.attachmentMediaInfo();
        const QString extra = am && am->durationMs >= 1 ? formatMediaDuration(am->durationMs) : QString();
        // Copied because the click handler outlives the reference m.
        const Message message = m;
        w = new BlurredMediaPlaceholder(tinyPreviewUrl(AppConfig::absChat(m.attachmentUrl())),
                                        [message] { fireAndForget(MediaAutoDownload::I().markDownloaded(message)); },
                                        chatVideoWidth(m, maxWidth), isPortrait(m) ? 300 : 160, m.attachmentSizeBytes(),
                                        QStringLiteral("videocam"), extra, parent);
        break;
    }
    case ChatEmbedKind::File:
        w = new AttachmentCard(fileCardParams(m), parent);
        break;
    case ChatEmbedKind::Audio: {
        const std::optional<AttachmentMedia>& am = m.attachmentMediaInfo();
        // A ready, non-empty playUrl wins; otherwise the row plays the attachment itself, or the
        // local copy while there is no server address.
        const QString play = am && am->ready() && !am->playUrl.isEmpty() ? AppConfig::absChat(am->playUrl) : fileAddress(m);
        w = new SimpleAudioRow(play, QString(), qMin(kAudioWidth, maxWidth), m.isMine(), parent);
        break;
    }
    case ChatEmbedKind::LinkMedia: {
        const bool mine = m.isMine();
        const LinkPreview preview = *previewOf(m);
        const qint64 durationMs = preview.media ? preview.media->durationMs : 0;
        // The factory captures plain values rather than the message, since the card can call it
        // after create has returned.
        w = new LinkMediaCard(preview, mine,
                              [mine, durationMs](const QString& playUrl, const QString& title, QWidget* p) -> QWidget* {
                                  AudioBubbleInputs in;
                                  in.url = playUrl;
                                  in.title = title;
                                  in.mine = mine;
                                  in.durationMs = durationMs;
                                  return new AudioBubbleView(std::move(in), p);
                              },
                              parent);
        break;
    }
    }
    // update compares this stamp with the current kind to tell whether the widget still fits the
    // message.
    if (w) w->setProperty("quiltaEmbedKind", int(kindOf(m)));
    return w;
}

bool ChatMediaEmbeds::update(QWidget* widget, const Message& m, double maxWidth) {
    // True means the widget now shows m; false means it no longer fits and has to be replaced.
    if (auto* card = qobject_cast<LocationMessageCard*>(widget)) {
        if (!m.isLocation() || m.isDeleted()) return false;
        card->setMessage(m);
        return true;
    }
    // the same kind of body takes new parameters; anything else is made anew
    if (widget->property("quiltaEmbedKind").toInt() != int(kindOf(m))) return false;
    if (auto* card = qobject_cast<VideoMessageCard*>(widget)) {
        card->setParams(videoCardParams(m, maxWidth));
        return true;
    }
    if (auto* card = qobject_cast<AttachmentCard*>(widget)) {
        card->setParams(fileCardParams(m));
        return true;
    }
    // Link cards end here even when their kind is unchanged: they have no in-place refresh, so a
    // new one is built.
    return false;
}

void ChatMediaEmbeds::activate(const Message& m, bool fullscreen) {
    const QString key = m.key();
    // An empty startOnCreate_ means that nothing is pending, so a message without a key could not
    // be told apart from that.
    if (key.isEmpty()) return;
    // The card of a video started before stays (its player paused by the one-player slot) until
    // more than a few were started; the oldest then goes back to its painted poster.
    started_.removeAll(key);
    // Removing before appending keeps the keys unique and the latest last. With [a, b, c, d],
    // starting b again gives [a, c, d, b], while starting e gives [b, c, d, e].
    started_.append(key);
    while (started_.size() > kLiveVideos) started_.removeFirst();
    // Both fields are set before the signal, because a directly connected list may call create
    // while it is being emitted.
    startOnCreate_ = key;
    fullscreenOnCreate_ = fullscreen;
    emit slotsChanged();
}

void ChatMediaEmbeds::rowShown(const Message& m) {
    // Messages with attachments are skipped since chatEmbedKind never shows link media for them.
    // The fetched preview comes back as a linkPreviews change, which makes the list ask for its
    // slots again.
    if (!cc_ || m.body().trimmed().isEmpty() || m.hasAttachment() || m.isDeleted()) return;
    if (const std::optional<QString> link = firstLink(m.body())) cc_->mediaCatalogStore().requestLinkPreview(*link);
}

}  // namespace quilta
