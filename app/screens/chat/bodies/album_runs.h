#pragma once
// Bursts of photos, videos or files sent one after another by one person, shown as one album:
// which messages may join an album, the grouping pass over a conversation, and the album texts.
#include "app_export.h"
#include "core/models/message.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace quilta {

// `media`: photos and videos in a grid; `doc`: other files in a list.
enum class AlbumMode { media, doc };

struct QUILTA_APP_EXPORT AlbumRun {
    QList<Message> messages;         // two or more for an album, else exactly one
    std::optional<AlbumMode> mode;   // none for a single message
    static AlbumRun single(const Message& message) { return AlbumRun{{message}, std::nullopt}; }
    bool isAlbum() const { return mode.has_value() && messages.size() >= 2; }
    bool operator==(const AlbumRun&) const = default;
};

// The album kind of one message; none when it stays a single bubble (no file, deleted, pending or
// failed, captioned, a reply, sticker/GIF/pack media, a notification or a system line, audio).
QUILTA_APP_EXPORT std::optional<AlbumMode> albumKind(const Message& message);

// Whether `message` continues a run whose last message is `last`: the same kind, the same sender
// and side, the same local day (`messageDayKey`), both times readable and at most 120 whole
// seconds apart. `dayKeys` (optional) caches day keys by time text.
QUILTA_APP_EXPORT bool albumJoins(const Message& last, const Message& message,
                                  QHash<QString, QString>* dayKeys = nullptr);

// The messages (oldest first) as runs: every message exactly once, in order.
QUILTA_APP_EXPORT QList<AlbumRun> albumRuns(const QList<Message>& messages, QHash<QString, QString>* dayKeys = nullptr);

// The key of an album's list row.
QUILTA_APP_EXPORT QString albumRowKey(const Message& first);

// Texts of the album bubble, its viewer and the legacy card.
struct QUILTA_APP_EXPORT AlbumText {
    // "7 photos", "2 media" (when any is a video) or "3 files".
    static QString count(AlbumMode mode, const QList<Message>& messages);
    static QString downloadAll();
    static QString forwardAll();
    static QString download();
    static QString reply();
    static QString forward();
    // The viewer's title: "4 of 7".
    static QString pos(int i, int n);
    static QString legacyTag();
    static QString legacyHint();
    // "Photo" for "image", "Audio" for "audio", else "File".
    static QString kind(const QString& legacyKind);
};

}  // namespace quilta
