#pragma once
// Stateful fakes of the business server's problem reports and purchase requests:
// - "api/mobile/dorvex/v1/reports_page.php" (ui_lang, folder, q, ftype, status, page): the
//   folders with counts, type and status filters, `perPage` rows a page, snapshot revisions
//   ("_snapshot_revision", "_snapshot_unchanged" when the client's revision still holds);
// - "report_view_page.php": GET (ui_lang, id) one report with its capabilities, labels, status
//   options, timeline and linked tasks; POST JSON actions "status" (with "resolution_minutes"
//   for options that need them), "confirm", "reopen" ("reopen_reason" required); POST multipart
//   "comment" (comment_text, comment_attachments[]) that adds to the timeline;
// - report files through FakeBusinessModules' files.php / file.php tables (kind "report");
// - "api/mobile/v1/my_purchases.php" (ui_lang, tab, q, stage, case, from, to, page | id): the
//   board's pages with stages, cases, capabilities and "requires_badge", and one request.
// Failures and delays are scripted with FakeHttpServer::once.
#include "support/fake_http_server.h"

#include <QtCore/QHash>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>

namespace quilta::test {

class FakeBusinessModules;

class FakeBusinessReports {
public:
    // Report rows: the list fields plus "_folders" (keys it shows in), and the view's fields
    // under "_report" (merged into "report"), "_can", "_actions", "_timeline", "_linked".
    QJsonArray reports;
    QJsonObject labels;       // view labels sent with every report
    QJsonObject listLabels;   // list "labels"
    int perPage = 10;
    QString webUrl = QStringLiteral("https://dorvex.example/reports");
    // The name a new comment is signed with (the demo server's signed-in user).
    QString userName = QStringLiteral("Test User");
    // Every JSON action and multipart comment received, in order.
    QList<QJsonObject> actions;
    QList<RecordedRequest> comments;
    // Files per report id: {"index", "name", "ext", "mime", "viewer", "size"} with their bytes.
    struct File {
        QJsonObject meta;
        QByteArray data;
        QByteArray contentType;
    };
    QHash<qint64, QList<File>> files;

    // Purchases.
    QJsonArray purchases;     // rows; "_tab" ("mine" or "team"), "_stage", "_case" (id or 0), "_item" (detail extras)
    QJsonObject purchaseLabels;
    bool requiresBadge = false;
    bool teamAllowed = true;
    int purchasesPerPage = 10;

    // Installs the routes; report files go into `modules`' file tables.
    void install(FakeHttpServer& dorvex, FakeBusinessModules& modules);

    // `count` reports over every folder, type and status (report 1 awaits confirmation, report
    // 2 carries comments with an image, a video and a PDF on `otherBase`); `purchaseCount`
    // purchase requests with timelines.
    static FakeBusinessReports sample(int count = 25, int purchaseCount = 30, const QString& otherBase = {});

    QJsonObject reportById(qint64 id) const;

private:
    Reply listPage(const RecordedRequest& r) const;
    Reply view(const RecordedRequest& r) const;
    Reply post(const RecordedRequest& r);
    Reply purchasesReply(const RecordedRequest& r) const;
    int indexOf(qint64 id) const;
};

}  // namespace quilta::test
