#pragma once
// The business server's workspace document (AccountApi::workspace): the company's plan and its
// members, read leniently.
#include "app_export.h"

#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QString>

namespace quilta {

// The company's workspace record (the reply's "plan"), read leniently.
struct QUILTA_APP_EXPORT WorkspaceSummary {
    QString companyName;
    bool isTenant = false;
    qint64 seatLimit = 0;       // below 1: no limit
    qint64 seatsUsed = 0;       // active people
    qint64 seatsPending = 0;    // invitations not taken yet
    bool storageUnlimited = true;  // also when "storage" is missing or empty
    qint64 storagePercent = 0;
    QString storageUsed;   // formatted by the server
    QString storageLimit;  // formatted by the server

    static WorkspaceSummary fromJson(const QJsonObject& plan);
    bool operator==(const WorkspaceSummary&) const = default;
};

struct QUILTA_APP_EXPORT WorkspaceMember {
    qint64 userId = 0;
    QString name;
    QString role;
    QString email;
    bool active = false;

    static WorkspaceMember fromJson(const QJsonObject& member);
    bool operator==(const WorkspaceMember&) const = default;
};

// The entries of "members" that are objects, in order; none when it is not a list.
QUILTA_APP_EXPORT QList<WorkspaceMember> workspaceMembersOf(const QJsonObject& reply);

}  // namespace quilta
