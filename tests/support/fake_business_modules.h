#pragma once
// Stateful fakes of the business server's generic records and their files:
// - "api/mobile/quotes.php", "tickets.php", "reports.php" (GET list: ui_lang, page, per_page,
//   scope, q; GET detail: id), reports.php POST {"action": "confirm_resolution" |
//   "reopen_report", "id", "reason"};
// - "api/mobile/ticket_comment.php" POST {"ticket_id", "body"} -> {"comment"};
// - "api/mobile/files.php" (kind, id) -> {"items"} and "api/mobile/file.php" (kind, id, att) ->
//   the file's bytes, with ranges.
// Records are kept per kind as the detail reply's record; a list row is the record itself. A
// record lists the scopes it belongs to under "_scopes" (every scope when missing). Failures
// are scripted with FakeHttpServer::once.
//
// FakeDocumentHost serves documents on any FakeHttpServer under "docs/<name>", with ranges,
// ETag and If-Range, and the misbehaviours a download must survive.
#include "support/fake_http_server.h"

#include <QtCore/QHash>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QSet>

namespace quilta::test {

// The answer to a GET of `data` honouring "Range: bytes=N-" (and If-Range against `etag`):
// 206 with Content-Range, 416 beyond the end, else 200 with the whole body.
Reply rangedReply(const RecordedRequest& r, const QByteArray& data, const QByteArray& contentType, const QByteArray& etag);

class FakeBusinessModules {
public:
    // Keyed by "quotes", "tickets", "reports".
    QHash<QString, QJsonArray> records;
    QHash<QString, bool> canManageAll;
    QHash<QString, bool> canCreate;
    // Kinds whose every call answers 403 with a server message.
    QSet<QString> forbiddenKinds;
    // Comments per "kind/id" (tickets; "mine" as stored).
    QHash<QString, QJsonArray> comments;
    // Detail reply flags per "kind/id".
    QHash<QString, bool> canEdit;
    QHash<QString, QString> webUrls;
    // Attachment lists per "kind/id" (record key kind, as files.php is asked: "ticket/3").
    QHash<QString, QJsonArray> files;
    // File bodies per "kind/id/att" (record key kind), with their content type.
    QHash<QString, QPair<QByteArray, QByteArray>> fileBodies;

    void install(FakeHttpServer& dorvex);

    // A small sample: tickets (one with comments and files), quotes with money and lines,
    // reports awaiting confirmation and corrected.
    static FakeBusinessModules sample();

private:
    Reply listOrDetail(const QString& kind, const RecordedRequest& r);
    Reply reportAction(const RecordedRequest& r);
    Reply ticketComment(const RecordedRequest& r);
    Reply fileList(const RecordedRequest& r);
    Reply fileBody(const RecordedRequest& r);
};

class FakeDocumentHost {
public:
    enum class Mode {
        normal,       // ranges honoured, ETag sent
        ignoreRange,  // always 200 with the whole body
        wrongOffset,  // a range is answered 206 from byte 0
        rangeRefused, // a range is answered 416
        shortBody,    // the whole length announced, half of it sent
        noLength,     // chunked, no Content-Length
        redirect,     // 302 to `redirectTo`
        unauthorized, // 401
    };
    struct Document {
        QByteArray data;
        QByteArray contentType = "application/octet-stream";
        QByteArray etag;
        Mode mode = Mode::normal;
        QString redirectTo;
    };
    QHash<QString, Document> documents;

    void install(FakeHttpServer& host);

private:
    Reply answer(const RecordedRequest& r);
};

}  // namespace quilta::test
