#pragma once
// Facts the media views of a chat bubble are built from, worked out without widgets: the length
// text of a clip, the height of a video card, which address a video card plays, and which form a
// link's media card takes.
#include "app_export.h"
#include "core/models/media_records.h"

#include <QtCore/QString>

#include <optional>

namespace quilta {

class Message;

// "0:05", "12:30", "1:02:05": the milliseconds rounded to whole seconds (halves away from zero);
// below one second the empty text.
QUILTA_APP_EXPORT QString formatMediaDuration(qint64 ms);

struct VideoCardSize {
    static constexpr double kMinHeight = 110;
    static constexpr double kMaxHeight = 380;
    static constexpr double kUploadingMinHeight = 160;  // times the text scale
    static constexpr double kDefaultWidth = 16;
    static constexpr double kDefaultHeight = 9;
};

// Width over height of the media record (16 for a width below 1, 9 for a height below 1), or the
// player's own ratio once it reports a positive one.
QUILTA_APP_EXPORT double videoAspectRatio(const std::optional<AttachmentMedia>& media,
                                          std::optional<double> playerRatio = std::nullopt);
// The card's height for its width: width ÷ ratio clamped to 110..380, and while the video is
// still being sent at least 160 × the text scale.
QUILTA_APP_EXPORT double videoCardHeight(const std::optional<AttachmentMedia>& media, double width, bool uploading,
                                         double textScale, std::optional<double> playerRatio = std::nullopt);

// The address a video message plays: the server's processed copy when it is ready, else the
// uploaded file (both made absolute on the chat server), else the local file still being sent.
QUILTA_APP_EXPORT QString videoSourceOf(const Message& message);
// The poster address of a video message (absolute), "" without one.
QUILTA_APP_EXPORT QString videoPosterOf(const Message& message);
// The video is still being sent: pending, with no server id yet.
QUILTA_APP_EXPORT bool videoUploading(const Message& message);
// The server is still preparing the processed copy ("queued" or "processing").
QUILTA_APP_EXPORT bool videoProcessing(const std::optional<AttachmentMedia>& media);

// The form of a link's media card.
enum class LinkMediaForm {
    Audio,     // an audio player on the play address
    Video,     // an inline video card on the play address
    External,  // a poster with a play tile that opens the link outside
};
QUILTA_APP_EXPORT LinkMediaForm linkMediaFormOf(const LinkMedia& media);

struct LinkMediaSize {
    static constexpr double kVideoWidth = 260;
    static constexpr double kExternalWidth = 260;
    static constexpr double kShortWidth = 190;
    static constexpr double kWideRatio = 16.0 / 9.0;
    static constexpr double kShortRatio = 9.0 / 16.0;  // 0.5625
};
// The external card's width and its picture's aspect ratio (width over height).
QUILTA_APP_EXPORT double linkExternalWidth(const LinkMedia& media);
QUILTA_APP_EXPORT double linkExternalRatio(const LinkMedia& media);
// The address a tap on the external card opens: the media's "open_url", else the preview's "url".
QUILTA_APP_EXPORT QString linkOpenAddress(const LinkPreview& preview);
// The provider line: the media's provider, else the preview's site name, in capitals.
QUILTA_APP_EXPORT QString linkProviderLine(const LinkPreview& preview);
// The play tile's colour: red for "youtube", blue for every other kind (ARGB).
QUILTA_APP_EXPORT quint32 linkTileColor(const LinkMedia& media);

}  // namespace quilta
