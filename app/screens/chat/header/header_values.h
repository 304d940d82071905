#pragma once
// What the conversation page's bar shows, worked out from the conversation and the live activity
// of the others: title, external line, avatar, status line and which actions appear. Plain values,
// so the rules are checked without pixels.
#include "app_export.h"
#include "core/models/conversation.h"
#include "core/models/engine_records.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <optional>

namespace quilta {

// What a tap on the bar's avatar does.
enum class HeaderAvatarTap {
    none,     // unknown conversation
    story,    // a chat with another user: the story choice (or the profile at once)
    info,     // the conversation's information page
};

// What the status line shows.
enum class HeaderStatusKind { activity, links, subtitle };

struct QUILTA_APP_EXPORT HeaderLink {
    QString label;
    QString url;
    bool operator==(const HeaderLink&) const = default;
};

struct QUILTA_APP_EXPORT ChatRoomHeaderValues {
    bool known = false;
    bool selfMemo = false;
    bool isAgent = false;
    bool isSite = false;
    bool isGroup = false;
    bool isContext = false;
    qint64 otherUserId = 0;  // 0: no other user

    QString title;
    QString subtitle;
    int height = 60;

    // The external line (portal and other outside parties).
    bool externalLine = false;
    QString externalName;
    bool externalIsWebsite = false;
    QString roleChip;  // empty: no chip
    QString siteStatus;  // a website-visitor chat's status for its pill

    // Avatar.
    qint64 storyUserId = 0;  // 0: no story ring
    QString avatarUrl;
    QString avatarName;
    QVariant avatarSeed;
    std::optional<QString> presence;  // the dot, only for a one-to-one chat with a person
    HeaderAvatarTap avatarTap = HeaderAvatarTap::none;
    qint64 tapUserId = 0;      // the user id handed to the story choice (0 for an AI agent)
    qint64 profileUserId = 0;  // whose profile the choice's "info" opens

    // Status line.
    HeaderStatusKind statusKind = HeaderStatusKind::subtitle;
    QString activityText;
    QString activityPhase;  // the first activity's phase, for its colour
    QList<HeaderLink> links;

    bool showCalls = false;

    // The status line as text (links joined with two spaces).
    QString statusText() const;
    bool operator==(const ChatRoomHeaderValues&) const = default;
};

// Rebuilt on every change of the conversation or of the activity.
QUILTA_APP_EXPORT ChatRoomHeaderValues chatRoomHeaderValues(const std::optional<Conversation>& conversation,
                                                            const QList<Activity>& activity);

// Whether the chat's other user is an AI agent.
QUILTA_APP_EXPORT bool headerUserIsAgent(const ChatUser& user);

// The send language proposed to the conversation translation sheet: "pt" for a Japanese UI
// ("ja" as the translation preferences reduce it), else "ja".
QUILTA_APP_EXPORT QString headerSuggestedSendLang(const QString& uiLang);

// The text-size buttons appear from this window width on.
inline constexpr int kHeaderTextSizeMinWidth = 600;
QUILTA_APP_EXPORT bool headerShowsTextSize(int windowWidth);

struct QUILTA_APP_EXPORT HeaderTextSizeButtons {
    bool smallerEnabled = false;
    bool biggerEnabled = false;
    QString smallerTip;
    QString biggerTip;
    bool operator==(const HeaderTextSizeButtons&) const = default;
};
QUILTA_APP_EXPORT HeaderTextSizeButtons headerTextSizeButtons(double scale);

// Texts of the bar that are not keyed.
namespace HeaderTexts {
QUILTA_APP_EXPORT QString viewInPortal();
QUILTA_APP_EXPORT QString translation();
QUILTA_APP_EXPORT QString smallerText();
QUILTA_APP_EXPORT QString largerText();
QUILTA_APP_EXPORT QString notAvailableYet();
}  // namespace HeaderTexts

// The title and status line only (the page's state and older callers).
struct QUILTA_APP_EXPORT ChatRoomHeaderText {
    QString title;
    QString subtitle;
    bool operator==(const ChatRoomHeaderText&) const = default;
};
QUILTA_APP_EXPORT ChatRoomHeaderText chatRoomHeaderText(const std::optional<Conversation>& conversation,
                                                        const QList<Activity>& activity);

}  // namespace quilta
