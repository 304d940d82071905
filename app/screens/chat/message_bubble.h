#pragma once
// One message of the conversation list: the sender's avatar and name, tool activity, the body,
// reactions, the time and delivery state, the last send error and the readers. The decisions are
// plain functions; `MessageRowLayout` places and paints a whole list row (messages, day
// separators, the activity bubble, the loading row) for a model/view list.
#include "app_export.h"
#include "core/models/media_records.h"
#include "core/models/message.h"
#include "screens/chat/message_list_items.h"

#include <QtCore/QList>
#include <QtCore/QRectF>
#include <QtCore/QSizeF>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QFont>

#include <memory>
#include <optional>

class QPainter;
class QTextDocument;

namespace quilta {

// The widest a bubble may be in a list `width` wide: 68 % from 600 px up, else 78 %, kept within
// 160 … 820 px.
QUILTA_APP_EXPORT double bubbleMaxWidth(double width);

enum class DeliveryState { None, Pending, Failed, Sent, Read };
// None for other people's messages.
QUILTA_APP_EXPORT DeliveryState deliveryState(const Message& message);

// The last send error as shown under a failed own message; empty when nothing is shown (no error,
// or a technical text: one that starts with "HTTP" or contains "Exception").
QUILTA_APP_EXPORT QString visibleSendError(const Message& message);

// The readers under an own message: the first five, and how many more there are.
struct QUILTA_APP_EXPORT ReadersStrip {
    QList<ReadReceipt> shown;
    qsizetype more = 0;
    QString moreText() const { return more > 0 ? QStringLiteral("+%1").arg(more) : QString(); }
};
QUILTA_APP_EXPORT ReadersStrip readersStrip(const Message& message, bool showReads);

// "<emoji> <count>".
QUILTA_APP_EXPORT QString reactionChipText(const Reaction& reaction);

// Whether the body draws the time itself (false for pictures with an address or local file, and
// for locations).
QUILTA_APP_EXPORT bool metaInside(const Message& message);
// Whether a footer line follows the body even when the time is inside: AI run facts, or an own
// message that is pending or failed.
QUILTA_APP_EXPORT bool hasOuterFooter(const Message& message);

// The name the sender avatar's initials come from: an external sender's own initials, else the name.
QUILTA_APP_EXPORT QString bubbleAvatarName(const Message& message);
// The role chip of an external sender; empty for everybody else.
QUILTA_APP_EXPORT QString bubbleExternalRole(const Message& message);

// The body of a message by kind, first match wins: deleted, a lost legacy file, a location, a
// sticker, a picture, a video (each with an address or a local file), then a text bubble that may
// carry a voice note or a file card in its attachment slot.
enum class BubbleBody { Deleted, Legacy, Location, Sticker, Picture, Video, Audio, File, Text };
QUILTA_APP_EXPORT BubbleBody bubbleBodyKind(const Message& message);
// A GIF or sticker with neither an address nor a local file: it shows as a "Media unavailable"
// card, never as an empty bubble.
QUILTA_APP_EXPORT bool mediaWithoutSource(const Message& message);
// The one-line stand-in shown for an attachment, picture, video, location or missing file.
QUILTA_APP_EXPORT QString attachmentFallbackLabel(const Message& message);

// What a point of a row is over.
struct QUILTA_APP_EXPORT RowHit {
    enum class Kind {
        None, Body, Reaction, Retry, ToolHeader, Link, Picture, SelectDot, Row,
        OpenMedia,      // a picture card's media: value = address, name = the name it opens under
        Gate,           // a blurred stand-in: the media may load now
        Download,       // the download button of the message (or of album file `index`)
        VideoPlay,      // a painted video poster
        VideoFullscreen,  // a painted video's full-screen button
        FileOpen,       // a file card
        AudioPlay, AudioSeek, AudioSpeed,  // a voice note's button, waveform (`fraction`) and speed chip
        NoteToggle,     // an internal note's row
        LinkCard,       // a link preview card: value = its address
        AlbumTile,      // tile `index` of an album grid
        AlbumRow,       // file row `index` of a document album
        DownloadAll, ForwardAll,
        Translate,      // the translation strip: value = "toggle", "original" or "retry"
    };
    RowHit() = default;
    RowHit(Kind k, QString v = {}) : kind(k), value(std::move(v)) {}
    Kind kind = Kind::None;
    QString value;  // the emoji, link target or picture address
    QString name;
    int index = -1;
    double fraction = 0;
    bool operator==(const RowHit&) const = default;
};

// The widest the content of a message bubble may be in a list row `width` wide (inside the
// bubble's padding; other people's messages leave room for the sender avatar).
QUILTA_APP_EXPORT double bubbleContentMaxWidth(double width, bool own);

// A live widget in a message bubble (a video player, a file card, a link card): the row reserves
// its size, the list places the widget over the reserved box while the row is in view.
struct QUILTA_APP_EXPORT RowEmbedSlot {
    QSizeF size;
    // Where it sits: in the attachment slot above the text (true) or under the text (false).
    bool aboveText = true;
    // Replaces the one-line attachment card the bubble would draw otherwise.
    bool replacesCard = true;
    // What the provider shows there; another kind for the same message needs a new widget.
    int kind = 0;
    bool operator==(const RowEmbedSlot&) const = default;
};

class AudioBubble;

// The row's view state kept by the list beside the model.
struct QUILTA_APP_EXPORT RowViewState {
    bool toolExpanded = false;
    QString uploadStage;  // "compressing" while the engine compresses the message's upload
    std::optional<RowEmbedSlot> embed;
    bool allowsMedia = true;  // MediaAutoDownload allows the row's media (all of an album's)
    qint64 userId = 0;        // the signed-in user, for notification photos
    bool noteExpanded = false;
    // The row's voice-note player (owned by the list; painted live).
    AudioBubble* audio = nullptr;
    // The engine's preview of the message's first link, once it arrived.
    std::optional<LinkPreview> linkPreview;
};

// Text of a row a person may select and copy (drawn like the rest, made a real text widget only
// on the row being selected): its box in row coordinates and how it is drawn.
struct QUILTA_APP_EXPORT SelectableTextBox {
    QRectF rect;
    QString text;
    QFont font;
    QColor color;
    QColor background;
};

class QUILTA_APP_EXPORT MessageRowLayout {
public:
    virtual ~MessageRowLayout();
    // Places every part of the row for a list row `width` wide (the list's content width).
    static std::shared_ptr<const MessageRowLayout> build(const MessageListRow& row, double width,
                                                         const RowViewState& state = {}, double devicePixelRatio = 1.0);

    double height() const { return height_; }
    bool hasPictures() const { return hasPictures_; }
    // Paints the row with its top-left at the painter's origin.
    virtual void paint(QPainter& painter) const = 0;
    virtual RowHit hitTest(const QPointF& pos) const;
    virtual QString toolTipAt(const QPointF& pos) const;
    // The bubble's rectangle (empty for rows without one).
    virtual QRectF bubbleRect() const { return {}; }
    // The box reserved for the row's live widget (empty when it has none).
    virtual QRectF embedRect() const { return {}; }
    // The selectable text under a point, if any.
    virtual std::optional<SelectableTextBox> selectableTextAt(const QPointF& pos) const;
    // True when the row paints only what it holds (its texts, shapes and avatar photos): no moving
    // parts, no pictures, no progress of a download or a player. A list may then keep a picture of
    // it until the row is laid out again or an avatar photo arrives.
    virtual bool paintsOnlyItself() const { return false; }

protected:
    double height_ = 0;
    bool hasPictures_ = false;
};

}  // namespace quilta
