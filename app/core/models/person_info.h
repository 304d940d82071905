#pragma once
// What the pages about people read from a chat-server user record (a "user_profile" answer's
// "user", a group member, or ChatUser::toJson): labels in the UI language, the detail lines and
// the "ok" check of chat-server answers. Pure functions; the widgets that show the lines live in
// widgets/person/.
#include "app_export.h"

#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace quilta {


// The person's role label: the "role_labels" entry of the server language (AppLang::apiLang,
// "jp" for Japanese) when not blank, else the "en" entry, else (only without an "en" entry) the
// "pt" entry; trimmed, empty when none.
QUILTA_APP_EXPORT QString roleLabelOf(const QJsonObject& person);
// The "department_names" entry of the server language when not blank, else "department_name";
// trimmed.
QUILTA_APP_EXPORT QString departmentLabelOf(const QJsonObject& person);
// A per-language text map: the entry of the server language, else (when absent) "en", else "pt";
// trimmed. An entry that exists, even empty, stops the search.
QUILTA_APP_EXPORT QString localizedAbout(const QJsonValue& value);
// "Available", "Away", "Busy" for "online", "away", "busy"; "Offline" for anything else.
QUILTA_APP_EXPORT QString presenceLabel(const QString& state);
// A short date in the UI language, read with parseTs (local time): Portuguese dd/MM/yyyy,
// Japanese y/M/d, English M/d/y, the other languages their locale's numeric "yMd" pattern. A
// value that is no time comes back as its text (empty for none).
QUILTA_APP_EXPORT QString shortDate(const QJsonValue& value);
// An AI agent: "is_bot" true, or "role" "BOT" in any case.
QUILTA_APP_EXPORT bool isAgentRecord(const QJsonObject& person);

// One labelled line of person details. `value` is the text shown; `pills` (the agent's topics)
// replaces it when not empty; `link` is the address a tap opens ("mailto:…", "tel:…",
// percent-encoded, so an address cannot carry extra mail fields), empty for lines that do not
// react.
struct QUILTA_APP_EXPORT InfoLineSpec {
    QString key;    // "about", "specialty", "handles", "how", "department", "role", "email", "phone"
    QString label;  // in the UI language
    QString value;
    QStringList pills;
    QString icon;   // icon name, empty for none
    QString link;
    bool amberLink = false;   // the link drawn in amber (external portals) rather than the link blue
    bool selectable = false;  // the value can be selected and copied

    bool operator==(const InfoLineSpec&) const = default;
};

// The detail lines of a person, each only when its value is not empty, in this order: for AI
// agents "About", "Specialty", "Handles" and "How it works" (from "agent_about"); then
// "Department", "Role" (not for agents), "E-mail" and "Phone".
QUILTA_APP_EXPORT QList<InfoLineSpec> userInfoLines(const QJsonObject& person);

}  // namespace quilta
