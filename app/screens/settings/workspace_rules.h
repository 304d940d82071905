#pragma once
// The lines the "My company" page builds from the business server's workspace document (read
// by workspace_records.h), as plain functions.
#include "api/account/workspace_records.h"
#include "app_export.h"

#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtGui/QColor>

namespace quilta {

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
