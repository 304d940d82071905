// The plain decisions of the website-visitor workflow.
#include "screens/site_flow/site_flow_rules.h"

#include "core/base/json.h"
#include "core/text/format.h"
#include "core/text/i18n.h"

#include <QtCore/QRegularExpression>

#include <algorithm>

namespace quilta {

// The comparison is exact, so any other text, even "Open" with a capital, counts as closed. Both
// the bar and the more menu choose between their open and closed actions with this.
bool siteIsOpen(const Conversation& c) {
    return c.siteStatus().isEmpty() || c.siteStatus() == QLatin1String("open");
}

bool showsSiteBar(const Conversation& c) { return c.isSite() || c.isPortal(); }

// The order of the appends is the order of the items in the list. An open website chat assigned to
// someone else gives assume, transfer, resolve, more; a closed one without a thread gives just
// more, which has no condition, so the list is never empty.
QList<SiteBarItem> siteBarItems(const Conversation& c, qint64 myId) {
    QList<SiteBarItem> out;
    const bool site = c.isSite();
    const bool portal = c.isPortal();
    const bool open = siteIsOpen(c);
    // An unassigned conversation is not "mine", so it offers the take-over too. The has_value()
    // test must stay first, since the value is read right after it.
    const bool mine = c.assignedUserId().has_value() && *c.assignedUserId() == myId;
    if (portal) out.append({QStringLiteral("kind"), externalKindLabel(c.externalKind()), QString(), false});
    if (site && open && !mine)
        out.append({QStringLiteral("assume"), s(QStringLiteral("site_assume")), QStringLiteral("handshake"), true});
    // A portal chat keeps the transfer whatever its status; a website chat loses it once closed.
    if (open || portal)
        out.append({QStringLiteral("transfer"), s(QStringLiteral("site_transfer")), QStringLiteral("forward"), false});
    if (site && open)
        out.append({QStringLiteral("resolve"), s(QStringLiteral("site_resolve")), QStringLiteral("check_circle"), false});
    if (site && !open && c.threadId() > 0)
        out.append({QStringLiteral("reopen"), quilta::tr(QStringLiteral("Reabrir"), QStringLiteral("再開"), QStringLiteral("Reopen")),
                    QStringLiteral("refresh"), true});
    out.append({QStringLiteral("more"), quilta::tr(QStringLiteral("Mais"), QStringLiteral("その他"), QStringLiteral("More")),
                QStringLiteral("more_horiz"), false});
    return out;
}

// The ids set here are the ones runSiteMenuChoice compares with, so a new or renamed id needs its
// branch there. The one entry variable is reset before each use; without that, a divider, section,
// tick or danger flag would carry over into the next entry. With an empty answer the menu shows no
// tick and still offers the task.
QList<MenuEntry> siteMenuEntries(const Conversation& c, const QJsonObject& answer, bool canLeave, bool canDelete) {
    const QJsonObject permissions = asMap(answer.value(QStringLiteral("permissions")));
    const QJsonObject profile = asMap(answer.value(QStringLiteral("profile")));
    const QJsonValue createTask = permissions.value(QStringLiteral("create_task"));
    // A missing or null permission counts as allowed, so a failed profile request does not take
    // the task entry away; only a value that reads as false hides it.
    const bool mayCreateTask = createTask.isUndefined() || createTask.isNull() || asBool(createTask);
    const QString mark = asStr(profile.value(QStringLiteral("crm_kind")));
    const bool open = siteIsOpen(c);
    const QString service = quilta::tr(QStringLiteral("ATENDIMENTO"), QStringLiteral("対応"), QStringLiteral("SERVICE"));

    QList<MenuEntry> out;
    MenuEntry e;
    e = {};
    e.id = QStringLiteral("profile");
    e.label = quilta::tr(QStringLiteral("Ver perfil do cliente"), QStringLiteral("お客様のプロフィール"), QStringLiteral("View client profile"));
    e.icon = QStringLiteral("person_outline");
    e.section = quilta::tr(QStringLiteral("CLIENTE"), QStringLiteral("お客様"), QStringLiteral("CLIENT"));
    out.append(e);
    e = {};
    e.id = QStringLiteral("lead");
    e.label = quilta::tr(QStringLiteral("Informações de lead"), QStringLiteral("リード情報"), QStringLiteral("Lead information"));
    e.icon = QStringLiteral("description");
    out.append(e);
    e = {};
    e.id = QStringLiteral("group");
    e.label = quilta::tr(QStringLiteral("Criar grupo"), QStringLiteral("グループを作成"), QStringLiteral("Create group"));
    e.icon = QStringLiteral("group_add");
    e.divider = true;
    e.section = quilta::tr(QStringLiteral("EQUIPE"), QStringLiteral("チーム"), QStringLiteral("TEAM"));
    out.append(e);
    e = {};
    e.id = QStringLiteral("email");
    e.label = quilta::tr(QStringLiteral("Encaminhar por e-mail"), QStringLiteral("メールで転送"), QStringLiteral("Forward by e-mail"));
    e.icon = QStringLiteral("mail_outline");
    out.append(e);
    if (mayCreateTask) {
        e = {};
        e.id = QStringLiteral("task");
        e.label = quilta::tr(QStringLiteral("Criar tarefa"), QStringLiteral("タスクを作成"), QStringLiteral("Create task"));
        e.icon = QStringLiteral("task");
        out.append(e);
    }
    e = {};
    // The mark entries are toggles: the label stays and the id changes. With "client" stored, this
    // entry is ticked and sends "unmark" while the supplier entry sends "mark_supplier". Only one
    // of the two can match the stored mark, so "unmark" appears at most once.
    e.id = mark == QLatin1String("client") ? QStringLiteral("unmark") : QStringLiteral("mark_client");
    e.label = quilta::tr(QStringLiteral("Marcar como cliente"), QStringLiteral("顧客としてマーク"), QStringLiteral("Mark as client"));
    e.icon = QStringLiteral("handshake");
    e.divider = true;
    e.section = quilta::tr(QStringLiteral("MARCAÇÃO"), QStringLiteral("タグ"), QStringLiteral("TAG"));
    e.ticked = mark == QLatin1String("client");
    out.append(e);
    e = {};
    e.id = mark == QLatin1String("supplier") ? QStringLiteral("unmark") : QStringLiteral("mark_supplier");
    e.label = quilta::tr(QStringLiteral("Marcar como fornecedor"), QStringLiteral("仕入先としてマーク"), QStringLiteral("Mark as supplier"));
    e.icon = QStringLiteral("local_shipping");
    e.ticked = mark == QLatin1String("supplier");
    out.append(e);
    // The service section's divider and title belong to its first entry: "leave" when it is shown,
    // otherwise archive or reopen. This flag keeps them from being drawn twice.
    bool serviceOpened = false;
    if (canLeave) {
        e = {};
        e.id = QStringLiteral("leave");
        e.label = quilta::tr(QStringLiteral("Sair do atendimento"), QStringLiteral("対応から抜ける"), QStringLiteral("Leave this conversation"));
        e.icon = QStringLiteral("logout");
        e.divider = true;
        e.section = service;
        out.append(e);
        serviceOpened = true;
    }
    // A closed conversation without a thread id gets neither archive nor reopen, the same
    // condition the bar uses for its reopen item.
    if (open || c.threadId() > 0) {
        e = {};
        if (open) {
            e.id = QStringLiteral("archive");
            e.label = quilta::tr(QStringLiteral("Arquivar"), QStringLiteral("アーカイブ"), QStringLiteral("Archive"));
            e.icon = QStringLiteral("archive");
        } else {
            e.id = QStringLiteral("reopen");
            e.label = quilta::tr(QStringLiteral("Reabrir"), QStringLiteral("再開"), QStringLiteral("Reopen"));
            e.icon = QStringLiteral("refresh");
        }
        if (!serviceOpened) {
            e.divider = true;
            e.section = service;
        }
        out.append(e);
    }
    if (canDelete) {
        e = {};
        e.id = QStringLiteral("delete");
        e.label = quilta::tr(QStringLiteral("Excluir conversa"), QStringLiteral("会話を削除"), QStringLiteral("Delete conversation"));
        e.icon = QStringLiteral("delete_outline");
        e.danger = true;
        e.divider = true;
        out.append(e);
    }
    return out;
}

// A missing kind is read as the website chat, so an empty origin map still gives a label.
QString siteOriginLabel(const QJsonObject& origin) {
    QString kind = asStr(origin.value(QStringLiteral("external_kind")));
    if (kind.isEmpty() || kind == QLatin1String("website"))
        return quilta::tr(QStringLiteral("Chat do site"), QStringLiteral("サイトチャット"), QStringLiteral("Website chat"));
    // The short names are turned into the portal names before the shared label lookup; "supplier"
    // is looked up as "supplier_portal". Other kinds go to the lookup as received.
    if (kind == QLatin1String("supplier")) kind = QStringLiteral("supplier_portal");
    if (kind == QLatin1String("client")) kind = QStringLiteral("client_portal");
    return externalKindLabel(kind);
}

QString leadStatusLabel(const QString& status) {
    if (status == QLatin1String("new")) return quilta::tr(QStringLiteral("Novo"), QStringLiteral("新規"), QStringLiteral("New"));
    if (status == QLatin1String("approved"))
        return quilta::tr(QStringLiteral("Aprovado"), QStringLiteral("承認済み"), QStringLiteral("Approved"));
    if (status == QLatin1String("archived"))
        return quilta::tr(QStringLiteral("Arquivado"), QStringLiteral("アーカイブ"), QStringLiteral("Archived"));
    return status;
}

QUrl siteMailtoUrl(const QString& address) {
    const QString trimmed = address.trimmed();
    if (trimmed.isEmpty()) return {};
    // The whole address is the path: "?", "&", "#" and the like are encoded, so nothing the
    // visitor typed can add headers or a body to the message.
    const QByteArray encoded = QUrl::toPercentEncoding(trimmed, QByteArrayLiteral("@+"));
    return QUrl(QStringLiteral("mailto:") + QString::fromLatin1(encoded), QUrl::StrictMode);
}

QUrl siteTelUrl(const QString& number) {
    QString kept;
    // QChar::isDigit() also accepts the digits of other scripts, such as full-width ones, so the
    // range test limits them to ASCII. "+81 (3) 12-34" becomes "+8131234"; "+" is kept at any
    // position.
    for (const QChar ch : number)
        if (ch.isDigit() && ch.unicode() < 128) kept.append(ch);
        else if (ch == u'+') kept.append(ch);
    if (kept.isEmpty()) return {};
    return QUrl(QStringLiteral("tel:") + kept, QUrl::StrictMode);
}

// The numbers 12 and 12.0 and the text " 12 " give 12; 12.5, "12a", "-3", null and other types
// give 0, which callers treat as "cannot be opened".
qint64 historyConversationId(const QJsonValue& value) {
    qint64 id = 0;
    if (value.isDouble()) {
        const double d = value.toDouble();
        // The round trip through an integer detects fractions: 12.5 comes back as 12.0, differs,
        // and leaves the id at 0.
        if (d == double(qint64(d))) id = qint64(d);
    } else if (value.isString()) {
        bool ok = false;
        id = value.toString().trimmed().toLongLong(&ok);
        if (!ok) id = 0;
    }
    return id >= 1 ? id : 0;
}

// Bots and guests are dropped even when `withMe` is set. The sort is stable, so people with the
// same name keep their directory order, and it is case-sensitive: "Zoe" comes before "ana".
QList<ChatUser> siteColleagues(const QList<ChatUser>& directory, qint64 myId, bool withMe) {
    QList<ChatUser> out;
    for (const ChatUser& u : directory) {
        if (u.isBot() || u.isGuest()) continue;
        if (!withMe && u.id() == myId) continue;
        out.append(u);
    }
    std::stable_sort(out.begin(), out.end(), [](const ChatUser& a, const ChatUser& b) {
        return QString::compare(a.name(), b.name(), Qt::CaseSensitive) < 0;
    });
    return out;
}

// The search text is trimmed first, so one made only of spaces also keeps everyone. The order of
// the input is kept.
QList<ChatUser> filterColleagues(const QList<ChatUser>& people, const QString& search) {
    const QString needle = search.trimmed();
    if (needle.isEmpty()) return people;
    QList<ChatUser> out;
    for (const ChatUser& u : people)
        if (u.name().contains(needle, Qt::CaseInsensitive)) out.append(u);
    return out;
}

// An invalid date gives an empty text. Month 3 and day 5 end the text as "-03-05"; the year is not
// padded.
QString siteDueText(const QDate& date) {
    if (!date.isValid()) return {};
    return QStringLiteral("%1-%2-%3")
        .arg(date.year())
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

// The offsets are in seconds: 86400 is one day, so the first date that can be picked is yesterday.
QDate siteDueMinimum(const QDateTime& now) { return now.addSecs(-86400).date(); }
// 31536000 is 365 times 86400, so a range that crosses a leap day ends one calendar day short of
// the same date next year.
QDate siteDueMaximum(const QDateTime& now) { return now.addSecs(31536000).date(); }
// A valid earlier choice is returned as it is, without being held to the range above; otherwise
// the picker starts at tomorrow.
QDate siteDueInitial(const QDateTime& now, const std::optional<QDate>& chosen) {
    if (chosen && chosen->isValid()) return *chosen;
    return now.addSecs(86400).date();
}

bool siteEmailValid(const QString& address) {
    static const QRegularExpression pattern(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
    return pattern.match(address).hasMatch();
}

}  // namespace quilta
