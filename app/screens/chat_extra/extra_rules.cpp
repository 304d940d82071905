/*
 * Holds the rules behind the group editor and the contact picker as functions that keep no state
 * between calls. Server JSON goes through readGroupFacts() into ids and one merged candidate list,
 * which filterGroupCandidates() then narrows and sorts for display. pickerSections() does the same
 * job for ChatUser lists, splitting people from bots. The remaining functions choose pills,
 * subtitles and messages, with error texts resting on asApiFailure() to tell API failures from
 * other exceptions.
 */
#include "screens/chat_extra/extra_rules.h"

#include "core/base/json.h"
#include "core/models/person_info.h"
#include "core/net/api_exception.h"
#include "core/text/i18n.h"
#include "widgets/toast.h"

#include <algorithm>

namespace quilta {

namespace {

// Shared fallback of the three error texts below, used when a failure has nothing more exact to
// show.
QString couldNotSaveGroupText() {
    return quilta::tr("Não foi possível salvar o grupo.", "グループを保存できませんでした。", "Could not save the group.");
}

// The failure as an ApiException, when it is one.
std::optional<ApiException> asApiFailure(std::exception_ptr error) {
    try {
        // The null test is needed because rethrowing an empty exception_ptr is undefined. A null
        // error, like an exception of another type, ends in nullopt.
        if (error) std::rethrow_exception(error);
    } catch (const ApiException& e) {
        return e;
    } catch (...) {
    }
    return std::nullopt;
}

}  // namespace

qint64 personIdOf(const QJsonObject& person) { return asInt(person.value(QStringLiteral("id"))); }

// Tolerates malformed input: a value that is not an array gives an empty list, and entries that
// are not objects are skipped, so [{…}, 3, null] yields one entry.
QList<QJsonObject> mapEntries(const QJsonValue& value) {
    QList<QJsonObject> out;
    if (!value.isArray()) return out;
    for (const QJsonValue& v : value.toArray())
        if (v.isObject()) out.append(v.toObject());
    return out;
}

// Keeps the first entry seen for an id, and members are read first. Members 5, 7 and addable 7, 9
// give 5, 7, 9, with 7 taken from the member list. Entries with an id below 1 are dropped.
QList<QJsonObject> mergeGroupCandidates(const QList<QJsonObject>& members, const QList<QJsonObject>& addable) {
    QList<QJsonObject> out;
    QSet<qint64> seen;
    for (const QList<QJsonObject>* list : {&members, &addable}) {
        for (const QJsonObject& entry : *list) {
            const qint64 id = personIdOf(entry);
            if (id < 1 || seen.contains(id)) continue;
            seen.insert(id);
            out.append(entry);
        }
    }
    return out;
}

GroupFacts readGroupFacts(const QJsonObject& answer) {
    GroupFacts facts;
    const QList<QJsonObject> members = mapEntries(answer.value(QStringLiteral("members")));
    const QList<QJsonObject> addable = mapEntries(answer.value(QStringLiteral("addable_contacts")));
    // The name and the photo address are set only when their key is present, so a missing key
    // leaves the field at its default.
    if (answer.contains(QStringLiteral("group_name"))) facts.name = asStr(answer.value(QStringLiteral("group_name")));
    facts.canManage = asBool(answer.value(QStringLiteral("can_manage")), false);
    const QString ref = asStr(answer.value(QStringLiteral("group_photo")));
    if (!ref.isEmpty()) facts.photoRef = ref;
    if (answer.contains(QStringLiteral("group_photo_url")))
        facts.photoUrl = asStr(answer.value(QStringLiteral("group_photo_url")));
    for (const QJsonObject& m : members) {
        const qint64 id = personIdOf(m);
        if (id < 1) continue;
        // Keeps the server's order while dropping repeated ids.
        if (!facts.memberIds.contains(id)) facts.memberIds.append(id);
        if (asBool(m.value(QStringLiteral("is_admin")))) facts.adminIds.insert(id);
    }
    // Admins come from two places, the is_admin flag of a member and this id list; the set joins
    // them, so one source is enough.
    const QJsonValue admins = answer.value(QStringLiteral("admin_user_ids"));
    if (admins.isArray())
        for (const QJsonValue& v : admins.toArray()) facts.adminIds.insert(asInt(v));
    facts.creatorId = asInt(answer.value(QStringLiteral("created_by_user_id")));
    facts.candidates = mergeGroupCandidates(members, addable);
    return facts;
}

// Joins the searchable fields into one lower-case string. The query must be lower-cased as well,
// and it can match across two neighbouring fields because only a space parts them.
QString candidateHaystack(const QJsonObject& person) {
    QStringList parts;
    for (const char* key : {"name", "full_name", "romaji_name", "role"})
        parts.append(asStr(person.value(QLatin1String(key))));
    parts.append(roleLabelOf(person));
    const QJsonValue terms = person.value(QStringLiteral("search_terms"));
    if (terms.isArray())
        for (const QJsonValue& t : terms.toArray()) parts.append(asStr(t));
    return parts.join(QLatin1Char(' ')).toLower();
}

// Compares UTF-16 code units, so the order is the same in each locale: "Z" comes before "a", and
// "É" after "z".
bool nameLessByCodeUnits(const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseSensitive) < 0; }

QList<QJsonObject> filterGroupCandidates(const QList<QJsonObject>& candidates, qint64 me, const QString& query) {
    const QString q = query.trimmed().toLower();
    QList<QJsonObject> out;
    for (const QJsonObject& c : candidates) {
        if (personIdOf(c) == me) continue;
        if (!q.isEmpty() && !candidateHaystack(c).contains(q)) continue;
        out.append(c);
    }
    // Stable, so people with equal names keep the order of the candidate list.
    std::stable_sort(out.begin(), out.end(), [](const QJsonObject& a, const QJsonObject& b) {
        return nameLessByCodeUnits(asStr(a.value(QStringLiteral("name"))), asStr(b.value(QStringLiteral("name"))));
    });
    return out;
}

// The first match wins: owner, then admin, then guest. An admin who is also a guest shows "Admin"
// in edit mode but "guest" while a group is being created. The test for a positive creatorId stops
// an unset creator from matching an entry whose id is 0.
std::optional<PillSpec> groupRowPill(const QJsonObject& person, bool editMode, qint64 creatorId,
                                     const QSet<qint64>& adminIds) {
    const qint64 id = personIdOf(person);
    if (editMode && creatorId > 0 && creatorId == id)
        return PillSpec{quilta::tr("Dono", "オーナー", "Owner"), QColor(0xB45309), QColor(0xFFFBEB), false, {}};
    if (editMode && adminIds.contains(id))
        return PillSpec{quilta::tr("Admin", "管理者", "Admin"), QColor(0x0A58CA), QColor(0xEFF6FF), false, {}};
    if (asBool(person.value(QStringLiteral("is_guest"))))
        return PillSpec{quilta::tr("convidado", "外部", "guest"), QColor(0xB45309), QColor(0xFEF3C7), true, {}};
    return std::nullopt;
}

QString groupRowSubtitle(const QJsonObject& person) {
    const QString role = roleLabelOf(person);
    return role.isEmpty() ? asStr(person.value(QStringLiteral("email"))) : role;
}

// Counts the user exactly once, whether selected or not. With me = 3, the selection 3, 5, 5
// becomes {5} and gives 2; an empty selection gives 1.
int groupMemberCount(const QList<qint64>& selection, qint64 me) {
    QSet<qint64> others(selection.begin(), selection.end());
    others.remove(me);
    return int(others.size()) + 1;
}

// Returns the first problem found, or nullopt when saving may go on; the name is checked before
// the members.
std::optional<QString> groupSaveProblem(const QString& name, const QList<qint64>& selection, qint64 me,
                                        bool editMode) {
    if (name.trimmed().isEmpty())
        return quilta::tr("Informe o nome do grupo.", "グループ名を入力してください。", "Enter a group name.");
    // none_of() is true for an empty list, so selecting nobody is caught here too. Edit mode skips
    // this test.
    if (!editMode && std::none_of(selection.begin(), selection.end(), [me](qint64 id) { return id != me; }))
        return quilta::tr("Selecione pelo menos um membro além de você.", "自分以外に少なくとも1人を選択してください。",
                          "Select at least one member besides yourself.");
    return std::nullopt;
}

// The code is checked before the status, so a missing name gets its own message whatever the
// status is. Only statuses 0 and 403 pass on the API text; the rest give the general message.
QString groupSaveErrorText(std::exception_ptr error) {
    if (const std::optional<ApiException> e = asApiFailure(error)) {
        if (e->code() == QLatin1String("group_name_required"))
            return quilta::tr("Informe o nome do grupo.", "グループ名を入力してください。", "Enter a group name.");
        if (e->status() == 0 || e->status() == 403) return apiErrorText(e->status(), e->message());
    }
    return couldNotSaveGroupText();
}

// Narrower than the other two: a 403 gives the general message here.
QString groupPhotoErrorText(std::exception_ptr error) {
    if (const std::optional<ApiException> e = asApiFailure(error); e && e->status() == 0)
        return apiErrorText(e->status(), e->message());
    return couldNotSaveGroupText();
}

QString groupActionErrorText(std::exception_ptr error) {
    if (const std::optional<ApiException> e = asApiFailure(error); e && (e->status() == 0 || e->status() == 403))
        return apiErrorText(e->status(), e->message());
    return couldNotSaveGroupText();
}

// Lowers the user's text but not the query, so the caller must pass it trimmed and in lower case,
// as pickerSections() does; "Ana" would match nobody.
bool pickerMatches(const ChatUser& user, const QString& query, const QString& lang) {
    if (query.isEmpty()) return true;
    const QString hay = QStringList{user.name(), user.email(), user.departmentName(), user.roleLabel(lang),
                                    user.agentSpecialty()}
                            .join(QLatin1Char(' '))
                            .toLower();
    return hay.contains(query);
}

// Bots among the contacts are moved to the agents. With agents 20, 20 and contact bots 20, 21, the
// pool becomes 20, 20, 21 and the section lists 20 and 21. The user's own id and ids below 1 are
// left out of both sections.
PickerSections pickerSections(const QList<ChatUser>& contacts, const QList<ChatUser>& agents, qint64 me,
                              const QString& query, const QString& lang) {
    const QString q = query.trimmed().toLower();
    const auto byName = [](const ChatUser& a, const ChatUser& b) { return nameLessByCodeUnits(a.name(), b.name()); };
    PickerSections out;
    for (const ChatUser& u : contacts)
        if (u.id() != me && u.id() >= 1 && !u.isBot() && pickerMatches(u, q, lang)) out.contacts.append(u);
    QList<ChatUser> pool = agents;
    QSet<qint64> agentIds;
    for (const ChatUser& a : agents) agentIds.insert(a.id());
    for (const ChatUser& u : contacts)
        if (u.isBot() && !agentIds.contains(u.id())) {
            // Recorded at once, so a bot that appears twice in contacts enters the pool only once.
            agentIds.insert(u.id());
            pool.append(u);
        }
    QSet<qint64> listed;
    for (const ChatUser& u : pool) {
        if (u.id() == me || u.id() < 1 || listed.contains(u.id()) || !pickerMatches(u, q, lang)) continue;
        listed.insert(u.id());
        out.agents.append(u);
    }
    std::stable_sort(out.contacts.begin(), out.contacts.end(), byName);
    std::stable_sort(out.agents.begin(), out.agents.end(), byName);
    return out;
}

// Joins the role, or a bot's specialty, with the department, as in "Designer · Sales". With both
// blank it falls back to the presence text, and to the email when there is no presence state.
QString pickerSubtitle(const ChatUser& user, const QString& lang) {
    QStringList parts;
    const QString first = user.isBot() ? user.agentSpecialty() : user.roleLabel(lang);
    for (const QString& part : {first, user.departmentName()})
        if (!part.trimmed().isEmpty()) parts.append(part.trimmed());
    if (!parts.isEmpty()) return parts.join(QStringLiteral(" · "));
    if (const std::optional<QString> state = user.presenceState()) return presenceLabel(*state);
    return user.email();
}

}  // namespace quilta
