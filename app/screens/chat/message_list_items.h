#pragma once
// The rows of a conversation's message list, worked out from the engine's messages: day
// separators, which bubble opens a block, which own bubble shows its readers and which shows the
// sender line, the live activity row and the loading row. Pure data, testable without pixels.
#include "app_export.h"
#include "core/models/conversation.h"
#include "core/models/engine_records.h"
#include "core/models/message.h"
#include "screens/chat/bodies/album_runs.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <optional>

namespace quilta {

// The local calendar day of a server time ("yyyy-MM-dd"). A time that cannot be read falls back to
// the first 10 characters of its text, or "" when the text is shorter.
QUILTA_APP_EXPORT QString messageDayKey(const QString& createdAt);

// Day keys of the times of one pass over a list, as messageDayKey gives them, for the usual
// server forms ("yyyy-MM-dd HH:mm:ss", with a "T", a fraction, "Z" or an offset). It remembers the
// span of the last day it met, so the times of one day cost no conversion to local time. Keep one
// for one pass only: the local zone may change between passes.
class QUILTA_APP_EXPORT LocalDays {
public:
    // None when the text is not in one of those forms (messageDayKey reads it then).
    std::optional<QString> quickDayKey(const QString& createdAt);

private:
    QString keyOf(qint64 utcMs);
    qint64 from_ = 1;  // the last day's span in UTC milliseconds, [from_, to_)
    qint64 to_ = 0;
    QString key_;
};

struct QUILTA_APP_EXPORT MessageListRow {
    enum class Kind { Day, Message, Activity, Loading };
    Kind kind = Kind::Message;
    QString key;  // stable across updates: the message key, "day:<day>", "activity", "loading-older"

    // Day
    QString dayLabel;
    // Message
    Message message;
    bool blockStart = false;
    bool showReads = false;
    bool showSender = false;
    bool isSearchHit = false;
    QString highlight;
    bool selecting = false;
    bool selected = false;
    bool swipeable = false;
    // An album row (keyed "album:" + the first message's key): its messages, two or more; `message`
    // is the first of them.
    QList<Message> album;
    std::optional<AlbumMode> albumMode;
    // Activity
    QList<Activity> activity;

    bool operator==(const MessageListRow&) const = default;
};

struct QUILTA_APP_EXPORT MessageListInput {
    QList<Message> messages;                 // oldest first
    std::optional<Conversation> conversation;  // none: unknown conversation
    QList<Activity> activity;                // live activity of the conversation
    bool loadingOlder = false;
    bool searching = false;
    QString searchText;
    qint64 currentMatchId = 0;
    QSet<qint64> selected;
};

// The conversation is the user's own memo (unknown conversations are not).
QUILTA_APP_EXPORT bool isSelfMemo(const std::optional<Conversation>& conversation);

// Whether a message can be dragged to become the reply target: it has a server id and is neither a
// notification nor a system line.
QUILTA_APP_EXPORT bool canSwipeToReply(const Message& message);

// The activities shown: those whose stream has finished are dropped while the newest message
// comes from their user (the final message has arrived).
QUILTA_APP_EXPORT QList<Activity> visibleActivity(const QList<Activity>& activity, const QList<Message>& messages);

// Whether messages are grouped into albums: not while selecting or searching.
QUILTA_APP_EXPORT bool groupsAlbums(const MessageListInput& input);
// The key of the row that shows message `index` (an album's key when it is part of one).
QUILTA_APP_EXPORT QString rowKeyOfMessage(const MessageListInput& input, qsizetype index,
                                          QHash<QString, QString>* dayKeys = nullptr);
// The first and last message of the run holding message `index` (itself when it stands alone).
QUILTA_APP_EXPORT std::pair<qsizetype, qsizetype> albumSpanAt(const QList<Message>& messages, qsizetype index, bool grouping,
                                                              QHash<QString, QString>* dayKeys = nullptr);

// The rows top to bottom: the loading row (while loading), then for each day its separator and
// its messages oldest first (bursts of photos, videos or files as one album row), then the
// activity row (while someone is active).
// `dayKeys` (optional) remembers the day key of each time text across calls; `suffixed`
// (optional) tells whether a key had to be made unique with a "#n" suffix.
QUILTA_APP_EXPORT QList<MessageListRow> assembleRows(const MessageListInput& input,
                                                     QHash<QString, QString>* dayKeys = nullptr,
                                                     bool* suffixed = nullptr);

// The rows of the messages `first` … `last` (indexes into `input.messages`, inclusive; widened to
// whole albums), each with
// its day separator where one stands above it, worked out against their neighbours in the whole
// list, exactly as assembleRows makes them when no key needs a suffix.
QUILTA_APP_EXPORT QList<MessageListRow> assembleMessageRows(const MessageListInput& input, qsizetype first, qsizetype last,
                                                            QHash<QString, QString>* dayKeys = nullptr);

// The activity row for the input, none when nobody is active.
QUILTA_APP_EXPORT std::optional<MessageListRow> activityRow(const MessageListInput& input);

}  // namespace quilta
