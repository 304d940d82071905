/*
 * Copies the workspace reply into plain value records, key by key, so that callers need not touch
 * the JSON. The summary is read from the "plan" object and the members from the whole reply; both
 * records can be compared with ==.
 */
#include "api/account/workspace_records.h"

#include "core/base/json.h"

#include <QtCore/QJsonArray>

namespace quilta {

WorkspaceSummary WorkspaceSummary::fromJson(const QJsonObject& plan) {
    WorkspaceSummary s;
    s.companyName = asStr(plan.value(QStringLiteral("company_name")));
    s.isTenant = asBool(plan.value(QStringLiteral("is_tenant")));
    const QJsonObject seats = asMap(plan.value(QStringLiteral("seats")));
    s.seatLimit = asInt(seats.value(QStringLiteral("limit")));
    s.seatsUsed = asInt(seats.value(QStringLiteral("used")));
    s.seatsPending = asInt(seats.value(QStringLiteral("pending")));
    const QJsonObject storage = asMap(plan.value(QStringLiteral("storage")));
    // An absent storage section means no limit, not a limit of zero. Code that shows the
    // percentage or the labels should look at this flag first.
    s.storageUnlimited = storage.isEmpty() || asBool(storage.value(QStringLiteral("unlimited")));
    s.storagePercent = asInt(storage.value(QStringLiteral("percent")));
    s.storageUsed = asStr(storage.value(QStringLiteral("used_label")));
    s.storageLimit = asStr(storage.value(QStringLiteral("limit_label")));
    return s;
}

WorkspaceMember WorkspaceMember::fromJson(const QJsonObject& member) {
    WorkspaceMember m;
    m.userId = asInt(member.value(QStringLiteral("user_id")));
    m.name = asStr(member.value(QStringLiteral("name")));
    m.role = asStr(member.value(QStringLiteral("role")));
    m.email = asStr(member.value(QStringLiteral("email")));
    m.active = asBool(member.value(QStringLiteral("active")));
    return m;
}

// Entries are not checked for a user id and duplicates stay, so the list can hold a member without
// a usable id.
QList<WorkspaceMember> workspaceMembersOf(const QJsonObject& reply) {
    QList<WorkspaceMember> out;
    const QJsonValue members = reply.value(QStringLiteral("members"));
    if (!members.isArray()) return out;
    for (const QJsonValue& v : members.toArray())
        if (v.isObject()) out.append(WorkspaceMember::fromJson(v.toObject()));
    return out;
}

}  // namespace quilta
