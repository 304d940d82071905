#pragma once
// What each home list shows, worked out from the chat engine's state without any widget: the
// Chats and Site lists with the website-visitor queue and the stage filter, the Groups list and
// the People directory, their search matching and order, and the row heights.
#include "app_export.h"
#include "core/models/chat_user.h"
#include "core/models/conversation.h"
#include "core/models/external_queue.h"
#include "screens/home/lists/filter_options.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <optional>

namespace quilta {

// The search text as every list matches it: trimmed and lower-cased.
QUILTA_APP_EXPORT QString normalizedSearch(const QString& text);

// The preview lines of conversations, kept between list builds: working a preview line out of
// the stored text is the costly part of a search, and typing searches the same texts again.
class QUILTA_APP_EXPORT PreviewCache {
public:
    QString preview(const Conversation& conversation);
    int size() const { return int(lines_.size()); }

private:
    struct Line {
        QString raw;
        QString line;
    };
    QHash<qint64, Line> lines_;
    QString lang_;  // the lines are worded in this UI language
};

// Whether a conversation matches a normalised search text (empty matches all): its display
// name, the self-memo badge word for the self-memo conversation, or its preview line.
QUILTA_APP_EXPORT bool conversationMatches(const Conversation& conversation, const QString& needle,
                                           PreviewCache* previews = nullptr);

struct QUILTA_APP_EXPORT ChatsListInput {
    QList<Conversation> conversations;  // the engine's list, newest activity first
    QSet<qint64> pinnedIds;
    std::optional<ExternalQueue> queue;
    QString search;         // as typed
    bool siteMode = false;  // the Site list instead of Chats
    QString storedStage;    // Site: the remembered stage choice ("" when none)
    PreviewCache* previews = nullptr;  // optional, kept by the caller between builds
};

struct QUILTA_APP_EXPORT ChatsListResult {
    QList<Conversation> rows;             // in display order
    QList<ExternalQueueItem> queue;       // Site: the waiting visitors shown above the rows
    BucketCounts counts;                  // Site: stage counts (search ignored)
    QString stage;                        // Site: the stage in force
    QList<qint64> ids() const;
};

// The Chats list (self memo, then pinned, then last-message time, newest first; groups included)
// or, in site mode, the Site list (engine order) with its queue, counts and stage filter.
QUILTA_APP_EXPORT ChatsListResult buildChatsList(const ChatsListInput& input);

// The waiting visitors a Site list may show: kind "site", not a participant, and no
// conversation of their own among `knownIds`; pending first, then newest "last_message_at".
QUILTA_APP_EXPORT QList<ExternalQueueItem> waitingSiteItems(const std::optional<ExternalQueue>& queue,
                                                           const QSet<qint64>& knownIds);

// The Groups list: the workspace's groups whose name matches (each as its conversation when the
// engine knows it), then the other group conversations whose display name matches.
QUILTA_APP_EXPORT QList<Conversation> buildGroupsList(const QList<GroupItem>& groups,
                                                      const QList<Conversation>& conversations,
                                                      const QString& search);

struct QUILTA_APP_EXPORT PeopleListResult {
    QList<ChatUser> rows;  // by name
    int incoming = 0;      // personal contact requests waiting for the user
};

// The People list for a filter ("all", "company", "personal") and search text.
QUILTA_APP_EXPORT PeopleListResult buildPeopleList(const QList<ChatUser>& directory,
                                                   const QList<ChatUser>& personal, const QString& filter,
                                                   const QString& search);
// The People filter's values and its remembered-filter key.
QUILTA_APP_EXPORT const QStringList& peopleFilterValues();
inline constexpr const char* kPeopleFilterKey = "people_filter";

// Row heights for a text scale factor s (the scale applied to 14 px, divided by 14):
// Chats 64 + clamp(38 (s − 1), 0, 200), Site 84 + clamp(56 (s − 1), 0, 200).
QUILTA_APP_EXPORT double chatsRowHeight(double scale);
QUILTA_APP_EXPORT double siteRowHeight(double scale);

}  // namespace quilta
