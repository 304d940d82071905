#pragma once
// The business server's office endpoint "api/mobile/dorvex/v1/office_v3.php", answered by its
// "call" query value: "access", "layout", "live", "world", "v3", "ctl", and the revisioned map
// and art documents "mapa" and "arte" (with "rev"). Tests script the answers, failures (any
// status, 403 included), delays and revisions; every call is counted. The demo server serves a
// living office through the same class with a handler of its own per call.
#include "support/fake_http_server.h"

#include <QtCore/QHash>
#include <QtCore/QJsonObject>

#include <functional>
#include <optional>

namespace quilta::test {

class FakeOfficeServer {
public:
    static constexpr const char* kPath = "api/mobile/dorvex/v1/office_v3.php";

    // Answers per call name (GET). A call without an answer (and without a handler) answers 404.
    QHash<QString, QJsonObject> answers;
    // Computed answers per call (win over `answers`); the request is handed in.
    QHash<QString, std::function<Reply(const RecordedRequest&)>> handlers;
    // Answers of POST calls ("ctl", "push", "talk", "chat"); the JSON body is recorded.
    QHash<QString, QJsonObject> postAnswers;
    // Per call: answer this HTTP status instead (403, 500 …) until cleared.
    QHash<QString, int> failStatus;
    // Per call: wait this long before answering.
    QHash<QString, int> delayMs;
    // The map and art documents by revision: "mapa" / "arte" answer the document whose "rev"
    // text equals the query's "rev" (404 when none).
    QHash<QString, QHash<QString, QJsonObject>> documents;

    void install(FakeHttpServer& dorvex);

    // Requests per call name, in the order received (GET and POST).
    QList<RecordedRequest> calls(const QString& call) const;
    int callCount(const QString& call) const { return int(calls(call).size()); }
    // Every call name in the order received.
    QStringList callOrder() const;
    void clear();

    // A minimal document set that boots: access allowed, the given layout, live and world.
    void seedMinimal(const QJsonObject& layout, const QJsonObject& live, const QJsonObject& world = {},
                     const QJsonObject& v3 = {});

private:
    Reply answer(const RecordedRequest& r);
    QList<QPair<QString, RecordedRequest>> log_;
};

}  // namespace quilta::test
