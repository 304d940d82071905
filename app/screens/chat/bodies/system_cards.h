#pragma once
// The lines and cards that are not ordinary bubbles, and the small cards inside bubbles: the
// notification card, the internal note, the automatic line sent to a website visitor, the reply
// chip and the link preview card. Facts are plain functions; the list paints them.
#include "app_export.h"
#include "core/models/media_records.h"
#include "core/models/message.h"

#include <QtCore/QString>
#include <QtGui/QColor>

#include <optional>

namespace quilta {

// What a notification card says: the map's title and body when it has either (the link is the
// map's "url", else the first address in the message body); otherwise the lines of the body,
// the lowest address giving the link (a line that is only an address is dropped), the first
// remaining line the title and the others the text.
struct QUILTA_APP_EXPORT NotificationContent {
    QString title;
    QString text;
    QString link;
    bool operator==(const NotificationContent&) const = default;
};
QUILTA_APP_EXPORT NotificationContent notificationContent(const Message& message);

struct QUILTA_APP_EXPORT NotificationTone {
    QColor background;
    QColor border;
    QColor mark;
    bool operator==(const NotificationTone&) const = default;
};
// "red", "yellow", "green", "blue"/"brand"; anything else is "slate".
QUILTA_APP_EXPORT NotificationTone notificationTone(const QString& tone);

// The label of an internal note or automatic line: the server's label, else the built-in text.
QUILTA_APP_EXPORT QString internalNoteLabel(const Message& message);
QUILTA_APP_EXPORT QString autoClientLabel(const Message& message);
// The first line of a note's trimmed text.
QUILTA_APP_EXPORT QString noteFirstLine(const Message& message);

// The reply chip's sender ("Message" when empty) and text (body, else file name, else "...",
// line breaks as spaces).
struct QUILTA_APP_EXPORT ReplyChipText {
    QString sender;
    QString text;
};
QUILTA_APP_EXPORT ReplyChipText replyChipText(const QJsonObject& replyTo);

// Whether a link preview draws a card: it has media, or a title or a description.
QUILTA_APP_EXPORT bool linkPreviewDrawn(const std::optional<LinkPreview>& preview);

}  // namespace quilta
