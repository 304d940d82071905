#pragma once
// The release-notes feed of the business server (GET "api/whats_new") and the pictures its notes
// name (GET "whats_new/img/<name>"). Tests script the answer (a document, 304, an empty
// release list, a body that is not UTF-8, an answer that never comes); the demo server serves its
// demo notes through it.
#include "support/fake_http_server.h"

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QJsonObject>
#include <QtCore/QSet>

namespace quilta::test {

class FakeWhatsNewFeed {
public:
    enum class Mode {
        Document,       // 200 with `document`
        NotModified,    // 304 without a body
        EmptyReleases,  // 200 with {"format", "app", "releases": []}
        BadUtf8,        // 200 with a JSON body holding a byte sequence that is not UTF-8
        Hang,           // never answers
        ServerError,    // 500
    };

    Mode mode = Mode::Document;
    // The body of a Document answer, as JSON text (the member order is the tests' to choose).
    QByteArray document;
    // Pictures by name, served as image/png; an unknown name answers 404.
    QHash<QString, QByteArray> pictures;
    // Pictures answered with 200 and an empty body.
    QSet<QString> emptyPictures;

    void setDocument(const QJsonObject& json);

    // Routes on the business server.
    void install(FakeHttpServer& dorvex);

    static Route feedRoute() { return Route::get(QStringLiteral("api/whats_new")); }
    static Route pictureRoute(const QString& name = QStringLiteral("*")) {
        return Route::get(QStringLiteral("whats_new/img/") + name);
    }
    // The absolute address of a picture on `server`.
    static QString pictureUrl(const FakeHttpServer& server, const QString& name);

private:
    Reply feed() const;
    Reply picture(const RecordedRequest& r) const;
};

}  // namespace quilta::test
