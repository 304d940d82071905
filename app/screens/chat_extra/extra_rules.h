#pragma once
// The rules behind the group editor and the contact picker, free of widgets so that tests drive
// them with plain data: which people a page lists, in which order, with which pill and subtitle.
#include "app_export.h"
#include "core/models/chat_user.h"
#include "widgets/pill.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <optional>

namespace quilta {

// A person map's "id" read leniently: absent gives 0, a number is truncated, a text is parsed
// (0 when it does not parse).
QUILTA_APP_EXPORT qint64 personIdOf(const QJsonObject& person);

// The map entries of a value that should be a list (anything else: none).
QUILTA_APP_EXPORT QList<QJsonObject> mapEntries(const QJsonValue& value);

// Members first, then addable contacts; ids below 1 skipped; the first entry of each id kept.
QUILTA_APP_EXPORT QList<QJsonObject> mergeGroupCandidates(const QList<QJsonObject>& members,
                                                          const QList<QJsonObject>& addable);

// What a group's members answer says about the group, read once.
struct QUILTA_APP_EXPORT GroupFacts {
    std::optional<QString> name;       // "group_name" when present
    bool canManage = false;            // "can_manage"; false when absent
    std::optional<QString> photoRef;   // "group_photo" when not empty
    std::optional<QString> photoUrl;   // "group_photo_url" when present
    QList<qint64> memberIds;           // every member entry's id, in order
    QSet<qint64> adminIds;             // "admin_user_ids" and members flagged "is_admin"
    qint64 creatorId = 0;              // "created_by_user_id"
    QList<QJsonObject> candidates;     // mergeGroupCandidates of members and addable contacts
};
QUILTA_APP_EXPORT GroupFacts readGroupFacts(const QJsonObject& answer);

// The search haystack of a candidate: name, full name, romaji name, role, role label and every
// search term, joined with spaces and lower-cased.
QUILTA_APP_EXPORT QString candidateHaystack(const QJsonObject& person);
// The candidates other than `me` that contain the trimmed, lower-cased query, sorted by "name"
// code unit by code unit.
QUILTA_APP_EXPORT QList<QJsonObject> filterGroupCandidates(const QList<QJsonObject>& candidates, qint64 me,
                                                           const QString& query);

// The pill of a candidate row: Owner (edit mode, the creator), Admin (edit mode, an admin),
// guest, or none.
QUILTA_APP_EXPORT std::optional<PillSpec> groupRowPill(const QJsonObject& person, bool editMode, qint64 creatorId,
                                                       const QSet<qint64>& adminIds);
// The candidate row's subtitle: the role label, else the e-mail.
QUILTA_APP_EXPORT QString groupRowSubtitle(const QJsonObject& person);
// The count after "Members": the selected ids other than me, plus one for me.
QUILTA_APP_EXPORT int groupMemberCount(const QList<qint64>& selection, qint64 me);

// Save validation: the error text, or none when the save may go ahead.
QUILTA_APP_EXPORT std::optional<QString> groupSaveProblem(const QString& name, const QList<qint64>& selection,
                                                          qint64 me, bool editMode);
// The text of a failed save ("group_name_required" → "Enter a group name.", no connection and
// no permission → apiErrorText, else "Could not save the group.").
QUILTA_APP_EXPORT QString groupSaveErrorText(std::exception_ptr error);
// The text of a failed photo upload: no connection → apiErrorText, else "Could not save the group.".
QUILTA_APP_EXPORT QString groupPhotoErrorText(std::exception_ptr error);
// Invite, leave and delete: no connection or no permission → apiErrorText, else "Could not save
// the group.".
QUILTA_APP_EXPORT QString groupActionErrorText(std::exception_ptr error);

// The contact picker's two sections.
struct QUILTA_APP_EXPORT PickerSections {
    QList<ChatUser> contacts;
    QList<ChatUser> agents;
};
// The lower-cased text a picker query is matched against: name, e-mail, department, role label
// in `lang` and agent specialty.
QUILTA_APP_EXPORT bool pickerMatches(const ChatUser& user, const QString& query, const QString& lang);
QUILTA_APP_EXPORT PickerSections pickerSections(const QList<ChatUser>& contacts, const QList<ChatUser>& agents,
                                                qint64 me, const QString& query, const QString& lang);
// A picker row's subtitle: specialty (bots) or role label, and department, joined with " · ";
// else the presence label, else the e-mail.
QUILTA_APP_EXPORT QString pickerSubtitle(const ChatUser& user, const QString& lang);

// Names compared code unit by code unit.
QUILTA_APP_EXPORT bool nameLessByCodeUnits(const QString& a, const QString& b);

}  // namespace quilta
