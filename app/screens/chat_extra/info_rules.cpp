/*
 * Derives the texts of a conversation's information page from its model and from loose JSON
 * records, keeping no state. For the title and the second line the kinds of conversation are
 * tested in a fixed order and the first match decides. The About lines instead come from
 * independent blocks that append to one list, so a conversation that fits several blocks gets the
 * lines of each.
 */
#include "screens/chat_extra/info_rules.h"

#include "core/base/json.h"
#include "core/text/i18n.h"
#include "screens/chat_extra/extra_rules.h"
#include "screens/site_flow/site_flow_rules.h"

#include <algorithm>

namespace quilta {

namespace {

InfoLineSpec infoPlainLine(const QString& key, const QString& label, const QString& value) {
    InfoLineSpec line;
    line.key = key;
    line.label = label;
    line.value = value;
    return line;
}

// Trims each part and drops the blank ones, so no separator is left dangling: "A1 ", "" and "Bia"
// give "A1 · Bia", and blanks alone give an empty text.
QString joinedNonEmpty(const QStringList& parts) {
    QStringList kept;
    for (const QString& p : parts)
        if (!p.trimmed().isEmpty()) kept.append(p.trimmed());
    return kept.join(QStringLiteral(" · "));
}

}  // namespace

QString infoTitle(const std::optional<Conversation>& conv) {
    if (conv && conv->isSelf()) return selfMemoTitle();
    if (conv && conv->isGroup()) return quilta::tr("Dados do grupo", "グループ情報", "Group info");
    return quilta::tr("Dados do contato", "連絡先情報", "Contact info");
}

// A loaded profile wins even when it is an empty object; the other participant counts only while
// there is no profile at all.
QJsonObject infoPersonRecord(const std::optional<Conversation>& conv, const std::optional<QJsonObject>& profile) {
    if (profile) return *profile;
    if (conv && conv->otherUser()) return conv->otherUser()->toJson().toJsonObject();
    return {};
}

QString membersText(int count) {
    return quilta::tr("%1 membros", "メンバー %1 人", "%1 members").arg(count);
}

QString infoSecondLine(const Conversation& conv, const std::optional<QJsonObject>& groupAnswer,
                       const QJsonObject& person) {
    if (conv.isGroup()) {
        // An answer that has not arrived and one without members both count as 0, which shows the
        // plain word instead of "0 members".
        const int n = groupAnswer ? int(mapEntries(groupAnswer->value(QStringLiteral("members"))).size()) : 0;
        return n == 0 ? quilta::tr("Grupo", "グループ", "Group") : membersText(n);
    }
    if (conv.isSelf()) return selfMemoSubtitle();
    if (conv.isSite()) return quilta::tr("Chat do site", "サイトチャット", "Website chat");
    if (conv.isContext()) {
        // The kind and the context data are tested separately: a context conversation without its
        // data gets an empty line and does not fall through to role and department.
        if (!conv.context()) return {};
        return joinedNonEmpty({conv.context()->code(), conv.context()->clientName()});
    }
    return joinedNonEmpty({roleLabelOf(person), departmentLabelOf(person)});
}

// The flags are tested from the strongest down, so a member who is both owner and admin is
// "owner". A plain member gets an empty text.
QString memberRank(const QJsonObject& member) {
    if (asBool(member.value(QStringLiteral("is_owner")))) return QStringLiteral("owner");
    if (asBool(member.value(QStringLiteral("is_admin")))) return QStringLiteral("admin");
    if (asBool(member.value(QStringLiteral("is_guest")))) return QStringLiteral("guest");
    return {};
}

// Guests share rank 2 with plain members and are mixed in by name. Bia (guest), Ana (member), Caio
// (admin) and Davi (owner) come out as Davi, Caio, Ana, Bia.
QList<QJsonObject> sortedGroupMembers(const QList<QJsonObject>& members) {
    const auto rank = [](const QJsonObject& m) {
        if (asBool(m.value(QStringLiteral("is_owner")))) return 0;
        if (asBool(m.value(QStringLiteral("is_admin")))) return 1;
        return 2;
    };
    QList<QJsonObject> out = members;
    // The stable sort keeps members with equal rank and equal name in the order they came in, so
    // they do not change places between redraws.
    std::stable_sort(out.begin(), out.end(), [&rank](const QJsonObject& a, const QJsonObject& b) {
        const int ra = rank(a);
        const int rb = rank(b);
        if (ra != rb) return ra < rb;
        return nameLessByCodeUnits(asStr(a.value(QStringLiteral("name"))), asStr(b.value(QStringLiteral("name"))));
    });
    return out;
}

// The two parts are joined without adding a separator: "/orders/7" becomes the base followed by
// "orders/7", so the base has to bring its own trailing slash.
QString businessEntityAddress(const QString& entityUrl, const QString& base) {
    if (entityUrl.startsWith(QLatin1String("http"))) return entityUrl;
    QString path = entityUrl;
    while (path.startsWith(QLatin1Char('/'))) path.remove(0, 1);
    return base + path;
}

// The order of the blocks is the order of the lines on the page. Only businessBase comes from
// outside the conversation and the person, and it is used just for the context's link.
QList<InfoLineSpec> aboutLines(const Conversation& conv, const QJsonObject& person, const QString& businessBase) {
    QList<InfoLineSpec> lines;
    if (conv.isContext() && conv.context()) {
        const ChatContext& ctx = *conv.context();
        // Each fact is paired with its label by position in the next list, so both lists must keep
        // the same order and length. An empty due date stays empty instead of going through the
        // date formatting, and the loop then skips it.
        const QList<std::pair<QString, QString>> facts{
            {QStringLiteral("subject"), ctx.title()},   {QStringLiteral("code"), ctx.code()},
            {QStringLiteral("client"), ctx.clientName()}, {QStringLiteral("status"), ctx.status()},
            {QStringLiteral("due"), ctx.dueDate().isEmpty() ? QString() : shortDate(QJsonValue(ctx.dueDate()))}};
        const QStringList labels{quilta::tr("Assunto", "件名", "Subject"), quilta::tr("Código", "コード", "Code"),
                                 quilta::tr("Cliente", "顧客", "Client"), quilta::tr("Situação", "ステータス", "Status"),
                                 quilta::tr("Prazo", "期限", "Due date")};
        for (int i = 0; i < facts.size(); ++i)
            if (!facts[i].second.isEmpty()) lines.append(infoPlainLine(facts[i].first, labels[i], facts[i].second));
        if (const QString entity = ctx.entityUrl(); !entity.isEmpty()) {
            InfoLineSpec link = infoPlainLine(QStringLiteral("dorvex"), QStringLiteral("DORVEX"),
                                              quilta::tr("Abrir no DORVEX", "DORVEXで開く", "Open in DORVEX"));
            link.icon = QStringLiteral("open_in_new");
            link.link = businessEntityAddress(entity, businessBase);
            lines.append(link);
        }
    }
    if (conv.isPortal()) {
        const QJsonObject ext = conv.external();
        QString partner = joinedNonEmpty({asStr(ext.value(QStringLiteral("company"))),
                                          asStr(ext.value(QStringLiteral("visitor_name")))});
        // With neither company nor visitor name the label of the external kind stands in, because
        // this line is added in any case.
        if (partner.isEmpty()) partner = externalKindLabel(conv.externalKind());
        lines.append(infoPlainLine(QStringLiteral("partner"), quilta::tr("Parceiro", "取引先", "Partner"), partner));
        if (!conv.portalUrl().isEmpty()) {
            InfoLineSpec link = infoPlainLine(QStringLiteral("portal"), externalKindLabel(conv.externalKind()),
                                              quilta::tr("Ver no portal", "ポータルで見る", "View in portal"));
            link.icon = QStringLiteral("open_in_new");
            link.link = conv.portalUrl();
            link.amberLink = true;
            lines.append(link);
        }
    }
    if (conv.isSite()) {
        const QJsonObject visitor = conv.visitor();
        const QList<std::pair<QString, QString>> keys{
            {QStringLiteral("name"), quilta::tr("Visitante", "訪問者", "Visitor")},
            {QStringLiteral("email"), quilta::tr("E-mail", "メール", "E-mail")},
            {QStringLiteral("phone"), quilta::tr("Telefone", "電話", "Phone")},
            {QStringLiteral("company"), quilta::tr("Empresa", "会社", "Company")}};
        // The key serves twice: "email" reads the visitor's field and names the line
        // "visitor_email". Values are trimmed first, so a field of spaces yields no line.
        for (const auto& [key, label] : keys) {
            const QString value = asStr(visitor.value(key)).trimmed();
            if (value.isEmpty()) continue;
            InfoLineSpec line = infoPlainLine(QStringLiteral("visitor_") + key, label, value);
            line.selectable = true;
            lines.append(line);
        }
        // Independent of the visitor's data: the assignee is listed even when each visitor field
        // is blank.
        if (!conv.assignedUserName().trimmed().isEmpty())
            lines.append(infoPlainLine(QStringLiteral("assignee"), quilta::tr("Responsável", "担当者", "Assignee"),
                                       conv.assignedUserName().trimmed()));
    }
    // Site and context conversations leave out the person's lines even when a record is passed in.
    // A portal conversation can have them after its partner lines.
    if (!conv.isSite() && !conv.isContext() && !person.isEmpty()) lines.append(userInfoLines(person));
    return lines;
}

}  // namespace quilta
