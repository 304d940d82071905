#pragma once
// The rules of the conversation information page, free of widgets: its title, the header's
// second line, the order of a group's members and the lines of the About tab.
#include "app_export.h"
#include "core/models/conversation.h"
#include "core/models/person_info.h"

#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace quilta {

// The self-memo title, "Group info" for a group, else "Contact info" (also for an unknown id).
QUILTA_APP_EXPORT QString infoTitle(const std::optional<Conversation>& conv);

// The person record: the loaded profile, else the other participant as JSON, else empty.
QUILTA_APP_EXPORT QJsonObject infoPersonRecord(const std::optional<Conversation>& conv,
                                               const std::optional<QJsonObject>& profile);

// The header's second line: a group's member count ("Group" with none), the self-memo subtitle,
// "Website chat", a business context's code and client, else role and department.
QUILTA_APP_EXPORT QString infoSecondLine(const Conversation& conv, const std::optional<QJsonObject>& groupAnswer,
                                         const QJsonObject& person);
// "N members" in the UI language.
QUILTA_APP_EXPORT QString membersText(int count);

// Members sorted by rank (owner, admin, everybody else), then by name.
QUILTA_APP_EXPORT QList<QJsonObject> sortedGroupMembers(const QList<QJsonObject>& members);
// A member's pill text kind: "owner", "admin", "guest" or "".
QUILTA_APP_EXPORT QString memberRank(const QJsonObject& member);

// The address of a business context's "entity_url": unchanged when it begins with "http", else
// without its leading slashes after the business server's base address.
QUILTA_APP_EXPORT QString businessEntityAddress(const QString& entityUrl, const QString& base);

// The About tab's lines for a conversation that is not a group (context, portal, visitor, then
// the person's own lines).
QUILTA_APP_EXPORT QList<InfoLineSpec> aboutLines(const Conversation& conv, const QJsonObject& person,
                                                 const QString& businessBase);

}  // namespace quilta
