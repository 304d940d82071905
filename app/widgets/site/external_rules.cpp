/*
 * Turns external conversation and queue data into plain values for widgets: labels, a permission
 * answer, a badge number and card texts. Nothing is stored here. Card building reads the item's
 * raw JSON and takes its kind label from the same function that other callers use, so a renamed
 * kind changes both.
 */
#include "widgets/site/external_rules.h"

#include "core/base/json.h"
#include "core/net/session.h"
#include "core/text/format.h"
#include "core/text/i18n.h"

namespace quilta {

QString externalKindLabel(const QString& kind) {
    if (kind == QLatin1String("supplier_portal"))
        return quilta::tr(QStringLiteral("Portal do fornecedor"), QStringLiteral("仕入先ポータル"), QStringLiteral("Supplier portal"));
    if (kind == QLatin1String("client_portal"))
        return quilta::tr(QStringLiteral("Portal do cliente"), QStringLiteral("顧客ポータル"), QStringLiteral("Client portal"));
    if (kind == QLatin1String("zr_client"))
        return quilta::tr(QStringLiteral("Cliente ZR"), QStringLiteral("ZR顧客"), QStringLiteral("ZR client"));
    if (kind == QLatin1String("site"))
        return quilta::tr(QStringLiteral("Site"), QStringLiteral("サイト"), QStringLiteral("Website"));
    return quilta::tr(QStringLiteral("Portal"), QStringLiteral("ポータル"), QStringLiteral("Portal"));
}

qint64 siteMyId() { return Session::I().userId(); }

bool canLeaveExternal(const Conversation& c, qint64 myId) {
    if (!c.hasHandoffGroup() || !c.isParticipant()) return false;
    // A signed-out id becomes -1 while "nobody responsible" stays 0, so the two cannot match: with
    // myId 0 and no assignee the test is -1 != 0 and a participant may leave.
    const qint64 me = myId >= 1 ? myId : -1;
    qint64 responsible = c.externalAssigneeId();
    if (responsible < 1) responsible = c.assignedUserId().value_or(0);
    return me != responsible;
}

bool canLeaveExternal(const Conversation& c) { return canLeaveExternal(c, siteMyId()); }

// Of 5 items with 2 pending the badge shows 2; with none pending it shows 5; an empty list gives
// 0.
qint64 queueBadgeCount(const QList<ExternalQueueItem>& items) {
    qint64 pending = 0;
    for (const ExternalQueueItem& i : items)
        if (i.pending()) ++pending;
    return pending > 0 ? pending : items.size();
}

QueueCardText queueCardText(const ExternalQueueItem& item) {
    const QJsonObject& raw = item.raw();
    QueueCardText t;
    const QString kind = asStr(raw.value(QStringLiteral("kind")));
    const QString name = asStr(raw.value(QStringLiteral("name")));
    const QString company = asStr(raw.value(QStringLiteral("company")));
    t.site = kind == QLatin1String("site");
    t.kindLabel = externalKindLabel(kind);
    // The kind label has a text for unknown kinds too, so the avatar name is not empty even when
    // the visitor gave none.
    t.avatarName = name.isEmpty() ? t.kindLabel : name;
    t.title = company.isEmpty() ? name : name + QStringLiteral(" · ") + company;
    t.code = asStr(raw.value(QStringLiteral("context_code")));
    const QString assignee = asStr(raw.value(QStringLiteral("assigned_user_name")));
    t.assignee = assignee.isEmpty()
                     ? quilta::tr(QStringLiteral("Sem responsável"), QStringLiteral("担当者なし"), QStringLiteral("Unassigned"))
                     : quilta::tr(QStringLiteral("Com ") + assignee, assignee + QStringLiteral(" が担当"),
                                  QStringLiteral("With ") + assignee);
    QString preview = asStr(raw.value(QStringLiteral("preview")));
    // The pair goes first; replacing the single characters first would turn one Windows line break
    // into two spaces.
    preview.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    preview.replace(u'\n', u' ');
    preview.replace(u'\r', u' ');
    t.preview = preview;
    const QString at = asStr(raw.value(QStringLiteral("last_message_at")));
    t.time = at.isEmpty() ? QString() : relTime(QJsonValue(at));
    t.pending = asBool(raw.value(QStringLiteral("pending")));
    // Thread 42 gives seed -42, which cannot coincide with a positive id used as a seed.
    t.seed = -asInt(raw.value(QStringLiteral("thread_id")));
    return t;
}

}  // namespace quilta
