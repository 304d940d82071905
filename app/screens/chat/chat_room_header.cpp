#include "screens/chat/chat_room_header.h"

#include "core/base/json.h"
#include "core/text/app_lang.h"
#include "core/text/i18n.h"
#include "widgets/chat_tiles.h"

#include <QtCore/QStringList>

namespace quilta {

namespace {

QString statusLine(const Conversation& c) {
    if (c.isSelf()) return selfMemoSubtitle();
    if (c.isSite()) {
        if (!c.departmentName().isEmpty()) return c.departmentName();
        if (!c.assignedUserName().isEmpty()) return s(QStringLiteral("site_responsible"), {c.assignedUserName()});
        return s(QStringLiteral("site_no_responsible"));
    }
    if (c.isContext()) {
        QStringList parts;
        if (c.context()) {
            const QString code = c.context()->code().trimmed();
            const QString client = c.context()->clientName().trimmed();
            if (!code.isEmpty()) parts << code;
            if (!client.isEmpty()) parts << client;
        }
        return parts.join(QStringLiteral(" · "));
    }
    if (c.isGroup()) return w(QStringLiteral("tab_groups"));
    if (!c.otherUser()) return {};
    const ChatUser& other = *c.otherUser();
    if (other.isAgent() || other.isAiAgent().value_or(false)) return w(QStringLiteral("agent_badge"));
    if (const std::optional<QString> presence = other.presenceState()) {
        if (*presence == QLatin1String("online")) return w(QStringLiteral("presence_online"));
        if (*presence == QLatin1String("away")) return w(QStringLiteral("presence_away"));
        if (*presence == QLatin1String("busy")) return w(QStringLiteral("presence_busy"));
        return w(QStringLiteral("presence_offline"));
    }
    return other.roleLabel(AppLang::code().value());
}

}  // namespace

ChatRoomHeaderText chatRoomHeaderText(const std::optional<Conversation>& conversation, const QList<Activity>& activity) {
    ChatRoomHeaderText out;
    if (!conversation) return out;
    const Conversation& c = *conversation;
    out.title = c.isSite() && !c.externalDisplayName().isEmpty() ? c.externalDisplayName() : c.displayName();
    out.subtitle = activity.isEmpty() ? statusLine(c) : activityLabel(activity);
    return out;
}

}  // namespace quilta
