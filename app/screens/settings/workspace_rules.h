#pragma once
// What the "My company" page reads from the business server's workspace document and the lines
// it builds from it, as plain functions.
#include "app_export.h"

#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtGui/QColor>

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

// "7 of 10 people active · 5 invite(s)" and its forms, in the UI language.
QUILTA_APP_EXPORT QString workspaceSeatsLine(const WorkspaceSummary& summary);
// (active + invited) / limit within 0 … 1; 0 without a limit.
QUILTA_APP_EXPORT double workspaceSeatsFill(const WorkspaceSummary& summary);
// "2.1 GB of 5 GB (42%)" or "2.1 GB used · no limit", in the UI language.
QUILTA_APP_EXPORT QString workspaceStorageLine(const WorkspaceSummary& summary);
// percent / 100 within 0 … 1.
QUILTA_APP_EXPORT double workspaceStorageFill(const WorkspaceSummary& summary);
// Blue below 90 %, red from 90 %.
QUILTA_APP_EXPORT QColor workspaceStorageColor(qint64 percent);
// "Owner", "Admin", "External guest", else "Member".
QUILTA_APP_EXPORT QString workspaceRoleLabel(const QString& role);
// The role label, " · ", the e-mail (the separator stays without an e-mail).
QUILTA_APP_EXPORT QString workspaceMemberSubtitle(const WorkspaceMember& member);

}  // namespace quilta
