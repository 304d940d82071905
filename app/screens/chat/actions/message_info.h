#pragma once
// Who has read a message: the answer of "message_reads" read into plain data, the sheet that
// shows it under a card of the message, and the small helpers the card uses (the time stamp,
// the kind label, the attachment name worth showing, the error text).
#include "app_export.h"
#include "core/models/message.h"

#include <QtCore/QJsonObject>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <optional>

class QVBoxLayout;

namespace quilta {

struct QUILTA_APP_EXPORT MessageReader {
    qint64 userId = 0;
    QString name;
    QString avatarUrl;
    QString readAt;

    static MessageReader fromJson(const QJsonValue& value);
    bool operator==(const MessageReader&) const = default;
};

struct QUILTA_APP_EXPORT MessageInfoData {
    qint64 senderId = 0;
    QList<MessageReader> readers;  // newest read first; never the sender
    bool nonReadersKnown = false;
    QList<MessageReader> nonReaders;
    bool isGroup = false;
    QString senderName;
    QString senderAvatarUrl;
    QString sentAt;
    int recipientCount = 0;
    std::optional<MessageReader> peer;
    bool viewerIsSender = false;

    static MessageInfoData parse(const QJsonObject& answer, const Message& message, std::optional<bool> isGroupHint);
    bool operator==(const MessageInfoData&) const = default;
};

// "Today · 14:05", "今日 14:05", "Yesterday · 14:05", "3 mar · 14:05", "Mar 3 · 14:05"…; empty
// when the time cannot be read.
QUILTA_APP_EXPORT QString messageInfoStamp(const QString& time);
// The text of the error box for a failed load.
QUILTA_APP_EXPORT QString messageInfoErrorText(std::exception_ptr failure);
// The attachment name worth showing: empty for media and for names a camera or picker made up.
QUILTA_APP_EXPORT QString friendlyAttachmentName(const Message& message);
// Whether a name (without its extension) looks generated ("IMG_20240101_123456", a UUID…).
QUILTA_APP_EXPORT bool isTechnicalFileName(const QString& baseName);
// The file's extension in capitals when shorter than 6 characters, else empty.
QUILTA_APP_EXPORT QString attachmentExtension(const Message& message);
// "Location", "Photo", "PDF", "File DOCX"…; empty for a message without attachment.
QUILTA_APP_EXPORT QString messageKindLabel(const Message& message);
// The picture of the card's thumbnail: an image's preview (absolute), else the image itself, with
// the full image to fall back on when the preview fails and differs; a video's poster. Stickers and
// GIFs are contained, the rest cover the square. Nothing for other messages.
struct QUILTA_APP_EXPORT InfoThumbPicture {
    QString url;
    QString fallbackUrl;
    bool contain = false;
    bool operator==(const InfoThumbPicture&) const = default;
};
QUILTA_APP_EXPORT std::optional<InfoThumbPicture> infoThumbPicture(const Message& message);
// The prefix our own clipboard paste gives the pictures it saves.
inline constexpr const char* kPastedImagePrefix = "print-";

// The read receipts of one message (status 422 "invalid_message" without a server id).
QUILTA_APP_EXPORT QCoro::Task<MessageInfoData> loadMessageInfo(Message message, std::optional<bool> isGroupHint);

// The sheet's content: card, then receipts, a spinner or the error box with "Try again".
class QUILTA_APP_EXPORT MessageInfoSheet : public QWidget {
    Q_OBJECT
public:
    MessageInfoSheet(Message message, std::optional<bool> isGroupHint, std::function<void()> close = {},
                     QWidget* parent = nullptr);
    void reload();
    // For tests: the shown part ("loading", "error", "group", "direct", "none").
    QString phase() const { return phase_; }
    QString errorText() const { return errorText_; }
    const std::optional<MessageInfoData>& data() const { return data_; }

signals:
    void loaded();

private:
    static QCoro::Task<void> runLoad(QPointer<MessageInfoSheet> self, int generation, Message message,
                                     std::optional<bool> hint);
    void showResult(const std::optional<MessageInfoData>& data, const QString& error);
    void rebuild();

    Message message_;
    std::optional<bool> hint_;
    std::function<void()> close_;
    std::optional<MessageInfoData> data_;
    QString phase_ = QStringLiteral("loading");
    QString errorText_;
    int generation_ = 0;
    QVBoxLayout* body_ = nullptr;
};

// Opens the sheet (at most 460 px wide, 78 % of the window high).
QUILTA_APP_EXPORT QCoro::Task<void> showMessageInfo(QWidget* context, Message message, std::optional<bool> isGroup);

}  // namespace quilta
