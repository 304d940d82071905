#pragma once
// The business server's notification types and account deletion, held in memory.
//
// FakeNotificationTypes ("api/mobile/notification_prefs.php"): GET (query "product", "ui_lang")
// answers the document {"general", "categories": [{key, label, description, locked, enabled}],
// "labels"}; POST {"product", "lang", "general"?, "changes"?: {key: bool}} applies the master
// and the changes and answers the whole document. A locked type refuses a change (403
// "type_locked"); an unknown type or a value that is not a boolean is 422 "invalid_change"; a
// body that is not a JSON object is 400.
//
// FakeAccountDeletion ("api/mobile/quilta_account.php"): GET answers {"can_delete", "message"}
// from `canDelete` and `refusal`; POST {"action": "delete", "confirm": "DELETE", ...} deletes
// (when allowed) and answers {"ok": true, "message"?}; anything else is 400 "bad_request", a
// refused deletion 403 "not_allowed".
#include "support/fake_http_server.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>

#include <functional>

namespace quilta::test {

class FakeNotificationTypes {
public:
    static constexpr const char* kPath = "api/mobile/notification_prefs.php";

    QJsonObject document;
    int failWith = 0;   // every request answers this status when not 0
    int failSaves = 0;  // POSTs answer this status when not 0
    int saveDelayMs = 0;
    std::function<bool(const RecordedRequest&)> authorize;
    // The document as answered in a language ("ui_lang" of a read, "lang" of a save); unset, the
    // document goes out as it is.
    std::function<QJsonObject(const QJsonObject& document, const QString& lang)> localize;

    void install(FakeHttpServer& dorvex);
    // "messages", "mentions", "site_chat" (free) and "security" (locked), with a non-map entry.
    static QJsonObject sampleDocument();

private:
    Reply answer(const RecordedRequest& r);
    Reply save(const RecordedRequest& r);
    QJsonObject inLanguage(const QString& lang) const;
};

class FakeAccountDeletion {
public:
    static constexpr const char* kPath = "api/mobile/quilta_account.php";

    // The "can_delete" value sent (any JSON: only true allows).
    QJsonValue canDelete = true;
    // "message" of the check (sent when not empty).
    QString refusal;
    // "message" of a deletion (left out when empty).
    QString deletedMessage;
    int failCheckWith = 0;
    int failDeleteWith = 0;
    // Whether the account of a request may be deleted (default: as canDelete says); refusal text.
    std::function<bool(const RecordedRequest&)> allowed;
    std::function<bool(const RecordedRequest&)> authorize;
    // Called after a deletion went through.
    std::function<void(const RecordedRequest&)> onDeleted;
    int deletions = 0;

    void install(FakeHttpServer& dorvex);

private:
    Reply answer(const RecordedRequest& r);
};

}  // namespace quilta::test
