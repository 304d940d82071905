#pragma once
// The chat server's "contacts_" actions: personal contacts, requests, codes, blocks and reports.
// Every action goes through one helper so that the form is always built the same way: the
// caller's fields in their order, flags as "1"/"0", integers in decimal, and "ui_lang" last.
//
//   const QJsonObject r = co_await contactsCall(QStringLiteral("contacts_accept"), fields);
#include "app_export.h"
#include "core/net/api_params.h"

#include <QCoro/QCoroTask>
#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>

namespace quilta {

// The form fields of a contacts action: `fields` in their order (booleans become "1" or "0"),
// then "ui_lang" with the UI language as the servers know it. A "ui_lang" among the fields is
// dropped so that it is always the last one.
QUILTA_APP_EXPORT ApiParams contactsParams(const ApiParams& fields);

// Runs one contacts action; fails with ApiException like every chat action.
QUILTA_APP_EXPORT QCoro::Task<QJsonObject> contactsCall(QString action, ApiParams fields = {});

// The "me" object of "contacts_list".
struct QUILTA_APP_EXPORT ContactsMe {
    QString handle;
    QString linkUrl;
    bool eligible = true;
    bool allowIdSearch = false;

    // An empty object counts as eligible (and has no link); a non-empty one without "eligible"
    // does not.
    static ContactsMe fromJson(const QJsonObject& me);
    // The own ID, link and QR are offered only to eligible accounts with a link.
    bool showsOwnLink() const { return eligible && !linkUrl.isEmpty(); }
};

// An entry of "blocked".
struct QUILTA_APP_EXPORT BlockedPerson {
    qint64 id = 0;
    QString name;
    QString avatarUrl;
    static BlockedPerson fromJson(const QJsonObject& entry);
};

// A reason of the report sheet: the key sent and the label shown.
using ReportReason = QPair<QString, QString>;

// The reasons of a "contacts_report_reasons" reply (objects only); empty when there are none.
QUILTA_APP_EXPORT QList<ReportReason> reportReasonsFrom(const QJsonObject& reply);
// The built-in pair used when the server gives none: "spam" ("Spam") and "other" ("Other").
QUILTA_APP_EXPORT QList<ReportReason> builtInReportReasons();

// What a found or resolved person's relation offers on the found row.
enum class RelationOffer { Add, AlreadyContact, SameCompany, Waiting };
QUILTA_APP_EXPORT RelationOffer relationOffer(const QString& relation);

// The grey line under a found person: company and "@handle", the non-empty ones joined by " · ".
QUILTA_APP_EXPORT QString foundPersonSubtitle(const QJsonObject& user);

}  // namespace quilta
