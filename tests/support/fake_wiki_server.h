#pragma once
// The business server's help wiki ("api/wiki/v1.php") and its pictures, held in memory.
//
// GET with "action": "index" answers `index`; "topic" answers {"topic": topics[slug]} (404
// {"error": "not_found"} for an unknown slug); "search" answers {"results": [...]}: the index
// cards whose title or summary holds "q" (case-insensitive) and that pass the "topic", "role"
// and "platform" filters. Answers of "index" and "topic" carry an ETag (a hash of the body);
// a request whose "if-none-match" equals it gets 304 without a body.
//
// Scripting: `failWith` answers every wiki request with that status; `stall` never answers;
// `etags` off sends none. Pictures live under "wiki-img/<name>" (`images`, any bytes);
// `stallImages` sends the headers and half of the picture, then nothing more; `failImages`
// answers 404. The index's "lang_fallback" is true for a "ui_lang" outside `languages`.
#include "support/fake_http_server.h"

#include <QtCore/QHash>
#include <QtCore/QJsonObject>
#include <QtCore/QSet>

namespace quilta::test {

class FakeWiki {
public:
    static constexpr const char* kPath = "api/wiki/v1.php";

    QJsonObject index;
    QHash<QString, QJsonObject> topics;
    QHash<QString, QByteArray> images;
    QSet<QString> languages{QStringLiteral("en"), QStringLiteral("ja"), QStringLiteral("pt")};
    int failWith = 0;
    bool stall = false;
    int searchDelayMs = 0;  // search answers wait this long
    bool etags = true;
    bool stallImages = false;
    bool failImages = false;

    void install(FakeHttpServer& server);
    // The address of a picture on `server`.
    static QString imageUrl(const FakeHttpServer& server, const QString& name);
    // Requests of one action so far.
    static int countAction(const FakeHttpServer& server, const QString& action);
    static int countImages(const FakeHttpServer& server);

    // A card and a topic object for tests.
    static QJsonObject card(const QString& slug, const QString& title, const QString& tab, const QString& topic = {},
                            const QString& summary = {});

private:
    Reply answer(const RecordedRequest& r);
    Reply withEtag(const RecordedRequest& r, const QJsonObject& body);
    Reply search(const RecordedRequest& r) const;
};

}  // namespace quilta::test
