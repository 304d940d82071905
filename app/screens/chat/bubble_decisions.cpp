// The plain decisions of a message bubble: widths, delivery state, the visible send error, the
// readers, the body kind and the one-line attachment stand-in.
#include "screens/chat/message_bubble.h"

#include "core/base/json.h"
#include "core/models/conversation.h"
#include "core/text/i18n.h"
#include "l10n/connection_strings.h"

#include <algorithm>

namespace quilta {


// Takes a larger share of narrow lists, then applies fixed limits. A width of 1000 gives 680, 500
// gives 390, 1300 would give 884 and is held at 820, and 180 is raised from about 140 to 160.
double bubbleMaxWidth(double width) {
    const double w = width >= 600 ? width * 0.68 : width * 0.78;
    return std::clamp(w, 160.0, 820.0);
}

double bubbleContentMaxWidth(double width, bool own) {
    // The lower limit of 160 can exceed the space there is, so the column is also held to the list
    // width, less 36 px for other people's messages. At width 180 an own bubble keeps 160 and
    // another's gets 144; after 12 px of padding on each side, 136 and 120 remain.
    const double colW = qMin(bubbleMaxWidth(width), width - (own ? 0.0 : 36.0));
    return qMax(40.0, colW - 2 * 12.0);
}

// The send state is checked before the read count, so a pending or failed message never shows as
// read. Any other send state counts as sent.
DeliveryState deliveryState(const Message& m) {
    if (!m.isMine()) return DeliveryState::None;
    if (m.sendState() == QLatin1String("pending")) return DeliveryState::Pending;
    if (m.sendState() == QLatin1String("failed")) return DeliveryState::Failed;
    return m.readCount() >= 1 ? DeliveryState::Read : DeliveryState::Sent;
}

QString visibleSendError(const Message& m) {
    if (deliveryState(m) != DeliveryState::Failed) return {};
    const QString& e = m.lastSendError();
    // Technical texts are withheld and give an empty string, as does a failure without any text.
    // Both tests are case-sensitive.
    if (e.isEmpty() || e.startsWith(QLatin1String("HTTP")) || e.contains(QLatin1String("Exception"))) return {};
    // The transport's own words ("Connection refused") read as the app's; the server's own
    // reason for refusing a message stays as it is.
    return friendlyTransportText(-1, e);
}

// Seven readers give five shown and "more" 2. With five or fewer, mid returns them all and "more"
// stays 0.
ReadersStrip readersStrip(const Message& m, bool showReads) {
    ReadersStrip s;
    if (!m.isMine() || !showReads) return s;
    const QList<ReadReceipt>& reads = m.reads();
    s.shown = reads.mid(0, 5);
    s.more = reads.size() > 5 ? reads.size() - 5 : 0;
    return s;
}

QString reactionChipText(const Reaction& r) { return r.emoji + QLatin1Char(' ') + QString::number(r.count); }

namespace {
// Either a server address or a file on this device counts, so an upload that has no address yet
// still draws as media.
bool bubbleHasMediaSource(const Message& m) { return !m.attachmentUrl().isEmpty() || !m.localPath().isEmpty(); }
}  // namespace

bool mediaWithoutSource(const Message& m) {
    const bool media = m.isSticker() || m.isGif() || !m.mediaId().isEmpty();
    return media && !m.isLocation() && !bubbleHasMediaSource(m);
}

// A picture without a source is drawn as text, so its time and state go inside the bubble like
// those of any text.
bool metaInside(const Message& m) {
    if (m.isLocation()) return false;
    return !(m.isImage() && bubbleHasMediaSource(m));
}

// Runtime details bring a footer whatever the delivery state; otherwise only an unfinished or
// failed send does.
bool hasOuterFooter(const Message& m) {
    if (!m.aiRuntimeLabel().isEmpty() || !m.aiRuntimeDuration().isEmpty()) return true;
    const DeliveryState s = deliveryState(m);
    return s == DeliveryState::Pending || s == DeliveryState::Failed;
}

QString bubbleAvatarName(const Message& m) {
    if (m.displayKind() == QLatin1String("external")) {
        const QString initials = asStr(m.externalSender().value(QLatin1String("initials")));
        if (!initials.isEmpty()) return initials;
    }
    return m.senderName();
}

QString bubbleExternalRole(const Message& m) {
    if (m.displayKind() != QLatin1String("external")) return {};
    const QJsonObject roles = asMap(m.externalSender().value(QLatin1String("role_labels")));
    // An empty or absent role map falls back to the message's own labels.
    return pickServerLabel(roles.isEmpty() ? m.displayLabels() : roles);
}

// The order decides. Deleted and legacy come first, so such a message never shows its media, and a
// location needs no source. Media kinds count only with a source; without one they fall through to
// Text, even for a file with a name.
BubbleBody bubbleBodyKind(const Message& m) {
    if (m.isDeleted()) return BubbleBody::Deleted;
    if (m.isLegacyMissing()) return BubbleBody::Legacy;
    if (m.mediaType() == QLatin1String("location")) return BubbleBody::Location;
    if (m.isImage() && bubbleHasMediaSource(m)) {
        return m.mediaType() == QLatin1String("sticker") ? BubbleBody::Sticker : BubbleBody::Picture;
    }
    if (m.isVideo() && bubbleHasMediaSource(m)) return BubbleBody::Video;
    if (m.isAudio() && bubbleHasMediaSource(m)) return BubbleBody::Audio;
    if (m.hasAttachment() && bubbleHasMediaSource(m)) return BubbleBody::File;
    return BubbleBody::Text;
}

// Kinds without a case of their own leave the switch and are judged by the message itself. An
// empty result means there is no attachment to name.
QString attachmentFallbackLabel(const Message& m) {
    switch (bubbleBodyKind(m)) {
    case BubbleBody::Legacy:
        return tr(QStringLiteral("Arquivo indisponível"), QStringLiteral("ファイルは利用できません"),
                  QStringLiteral("File no longer available"));
    case BubbleBody::Location:
        return tr(QStringLiteral("Localização"), QStringLiteral("位置情報"), QStringLiteral("Location"));
    case BubbleBody::Sticker:
    case BubbleBody::Picture:
        // Asked of the message and not of the body kind, since Picture covers photos and GIFs
        // alike.
        if (m.isSticker()) return tr(QStringLiteral("Figurinha"), QStringLiteral("スタンプ"), QStringLiteral("Sticker"));
        if (m.isGif()) return QStringLiteral("GIF");
        return tr(QStringLiteral("Foto"), QStringLiteral("写真"), QStringLiteral("Photo"));
    case BubbleBody::Video:
        return tr(QStringLiteral("Vídeo"), QStringLiteral("動画"), QStringLiteral("Video"));
    default:
        break;
    }
    // Stands after the switch so that a voice note without a source, whose body kind is Text, is
    // still named as one.
    if (m.isAudio()) return tr(QStringLiteral("Mensagem de voz"), QStringLiteral("ボイスメッセージ"), QStringLiteral("Voice message"));
    // A GIF or sticker that came without its picture says so instead of leaving an empty bubble.
    if (mediaWithoutSource(m)) return tr(QStringLiteral("Mídia indisponível"), QStringLiteral("メディアを表示できません"), QStringLiteral("Media unavailable"));
    if (!m.hasAttachment()) return {};
    return m.attachmentName().isEmpty() ? tr(QStringLiteral("Arquivo"), QStringLiteral("ファイル"), QStringLiteral("File"))
                                        : m.attachmentName();
}

}  // namespace quilta
