#pragma once
// The business server's account-notice preferences ("api/mobile/quilta_notify_prefs.php"),
// held in memory: GET answers the preferences document, POST {"changes": {category: {channel:
// bool}}, "lang"} applies the changes and answers the whole updated document. A locked category
// refuses changes (403 "category_locked"); an unknown category or channel, or a value that is not
// a boolean, is 422 "invalid_change"; a body that is not such a JSON object is 400 "bad_request".
// The demo server uses it with demo categories.
#include "support/fake_http_server.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>

#include <functional>

namespace quilta::test {

class FakeNotifyPrefs {
public:
    static constexpr const char* kPath = "api/mobile/quilta_notify_prefs.php";

    // The document: "title", "intro", "labels", "categories" ([{key, label, description, push,
    // email, locked, locked_reason}]).
    QJsonObject document;
    // Answers every request with this status and {"error": "server_error"} when not 0.
    int failWith = 0;
    // Who may ask (default: anyone); a refused request answers 401.
    std::function<bool(const RecordedRequest&)> authorize;
    // The document as answered in a language ("ui_lang" of a read, "lang" of a save); unset, the
    // document goes out as it is.
    std::function<QJsonObject(const QJsonObject& document, const QString& lang)> localize;

    void install(FakeHttpServer& dorvex);

    // A document with three categories, "messages" and "mentions" (push and e-mail) and
    // "security" (locked on), in English.
    static QJsonObject sampleDocument();

private:
    Reply answer(const RecordedRequest& r);
    Reply save(const RecordedRequest& r);
    QJsonObject inLanguage(const QString& lang) const;
};

}  // namespace quilta::test
