// The report client's requests as sent (queries, the action body, the comment form, the file
// address), the cached first page, the text rules of the report page and the video fetch's
// credentials.
#include "api/reports/report_video_fetch.h"
#include "api/reports/reports_api.h"
#include "core/net/api_exception.h"
#include "screens/reports/reports_test_env.h"
#include "screens/reports/report_view_state.h"
#include "support/test_registry.h"

#include <QtCore/QFileInfo>

using namespace quilta;
using namespace quilta::test;

// Runs the report client against fake servers and compares what those servers recorded with the
// expected requests, down to the raw bytes for queries and JSON bodies. The request tests build a
// fresh ReportsTestEnv, run the client's coroutine to its end with runTask and then read what was
// recorded for a route. A slot ending in _data supplies the rows that the slot of the same name
// takes through QFETCH, so a new case is usually a new row. The text and name tests call plain
// functions without an environment, and the video tests also follow the bytes to the file on disk.
class ReportsApiTest : public QObject {
    Q_OBJECT
private slots:
    void listQuery_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("q");
        QTest::addColumn<QString>("ftype");
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("page");
        QTest::addColumn<QByteArray>("query");
        QTest::newRow("folder only") << "sent" << "" << "" << "" << 1 << QByteArray("ui_lang=en&folder=sent&page=1");
        // Three blanks trim to nothing, so q is left out altogether, while the empty folder keeps
        // its key as "folder=".
        QTest::newRow("empty folder still sent") << "" << "   " << "" << "" << 2 << QByteArray("ui_lang=en&folder=&page=2");
        QTest::newRow("every filter, search trimmed") << "pending" << "  login " << "bug" << "open" << 3
                                                      << QByteArray("ui_lang=en&folder=pending&q=login&ftype=bug&status=open&page=3");
        QTest::newRow("status without type") << "done" << "" << "" << "resolved" << 1
                                             << QByteArray("ui_lang=en&folder=done&status=resolved&page=1");
    }
    void listQuery() {
        QFETCH(QString, folder);
        QFETCH(QString, q);
        QFETCH(QString, ftype);
        QFETCH(QString, status);
        QFETCH(int, page);
        QFETCH(QByteArray, query);
        ReportsTestEnv env;
        runTask(ReportsApi::list(folder, q, ftype, status, page));
        // The raw bytes are compared, so the order of the parameters and the absence of the unset
        // ones are checked together with the values.
        QCOMPARE(env.dorvex().requests(kReportsListRoute).last().rawQuery, query);
    }

    void viewAndFilesQueries() {
        ReportsTestEnv env;
        // The app's code "ja" goes out as "jp": the view query below must carry ui_lang=jp.
        AppLang::code().set(QStringLiteral("ja"));
        runTask(ReportsApi::view(12));
        QCOMPARE(env.dorvex().requests(kReportViewRoute).last().rawQuery, QByteArray("ui_lang=jp&id=12"));
        runTask(ReportsApi::files(12));
        // The files query has no ui_lang, whatever the app's language, but names the kind of
        // record beside its id.
        QCOMPARE(env.dorvex().requests(kReportFilesRoute).last().rawQuery, QByteArray("kind=report&id=12"));
        // The path is joined directly to the server's address, so that address has to end with a
        // slash. The report's id goes out as id and the file's as att.
        QCOMPARE(ReportsApi::fileUrl(12, 3), env.api.servers.dorvexUrl().toString() + QStringLiteral("api/mobile/file.php?kind=report&id=12&att=3"));
    }

    void actBody_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QVariantList>("extra");  // name, value, name, value…
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("confirm") << "confirm" << QVariantList() << QByteArray(R"({"id":4,"action":"confirm"})");
        // An empty value stays in the JSON as "", unlike the empty filters of the list query,
        // which are dropped.
        QTest::newRow("status with minutes") << "status" << QVariantList{"status", "resolved", "resolution_minutes", ""}
                                             << QByteArray(R"({"id":4,"action":"status","status":"resolved","resolution_minutes":""})");
        // The extra fields are laid over id and action, and a key that is already there keeps its
        // place: 9 replaces 4 at the head of the object. Had it been appended, the text would end
        // with "id":9 and the comparison would fail.
        QTest::newRow("an extra id replaces in place") << "reopen" << QVariantList{"reopen_reason", "still broken", "id", 9}
                                                       << QByteArray(R"({"id":9,"action":"reopen","reopen_reason":"still broken"})");
    }
    void actBody() {
        QFETCH(QString, action);
        QFETCH(QVariantList, extra);
        QFETCH(QByteArray, body);
        ReportsTestEnv env;
        ApiParams fields;
        // Reads the flat list in pairs, and i + 1 < size leaves out a last name that has no value.
        // In the reopen row i = 0 sets reopen_reason and i = 2 sets id; the 9 stays a QVariant
        // number, so the JSON shows 9 and not "9".
        for (int i = 0; i + 1 < extra.size(); i += 2) fields.set(extra.at(i).toString(), extra.at(i + 1));
        // The body is checked here as built and below as received, which tells a fault in building
        // it from one in sending it.
        QCOMPARE(ReportsApi::actBody(4, action, fields).toJsonText(), body);
        try {
            // The outcome of the action does not matter here: an ApiException is dropped because
            // the checks below look at the request, which the server has recorded by then.
            runTask(ReportsApi::act(4, action, fields));
        } catch (const ApiException&) {
        }
        const RecordedRequest r = env.dorvex().requests(kReportPostRoute).last();
        // The language travels in the query, so the JSON body holds nothing but the action's own
        // fields.
        QCOMPARE(r.rawQuery, QByteArray("ui_lang=en"));
        QCOMPARE(r.body, body);
        QVERIFY(r.header("Content-Type").startsWith("application/json"));
    }

    void commentForm() {
        ReportsTestEnv env;
        const QString a = env.api.dir.filePath(QStringLiteral("a.txt"));
        const QString b = env.api.dir.filePath(QStringLiteral("b.bin"));
        QFile fa(a), fb(b);
        // The test stops here if a file cannot be written in full, instead of failing later with a
        // puzzling difference in the upload.
        QVERIFY(fa.open(QIODevice::WriteOnly) && fa.write("first") == 5);
        QVERIFY(fb.open(QIODevice::WriteOnly) && fb.write(QByteArray(300, 'x')) == 300);
        // QFile buffers its writes, so both files are closed before the client reads them;
        // otherwise the upload could miss bytes.
        fa.close();
        fb.close();
        // Text only: the four fields, in order.
        runTask(ReportsApi::comment(3, QStringLiteral("Works now"), {}));
        RecordedRequest r = env.dorvex().requests(kReportPostRoute).last();
        QVERIFY(r.multipartOk);
        QStringList names;
        // Gathers the part names in the order they arrived, so that a single list comparison
        // checks their order, their number and their spelling.
        for (const MultipartPart& p : r.parts) names << p.name;
        QCOMPARE(names, QStringList({"action", "id", "comment_text", "ui_lang"}));
        QCOMPARE(r.formValue(QStringLiteral("id")), QStringLiteral("3"));
        QCOMPARE(r.formValue(QStringLiteral("comment_text")), QStringLiteral("Works now"));
        // Files with an empty text: the text field still goes, then the files under their names.
        runTask(ReportsApi::comment(3, QString(), {{a, QStringLiteral("notes.txt")}, {b, QStringLiteral("dump.bin")}}));
        r = env.dorvex().requests(kReportPostRoute).last();
        // The list is reused, and without clearing it the four names of the first request would
        // stand before these.
        names.clear();
        for (const MultipartPart& p : r.parts) names << p.name;
        // Both files go under the same bracketed name, one part for each, after the text fields.
        QCOMPARE(names, QStringList({"action", "id", "comment_text", "ui_lang", "comment_attachments[]", "comment_attachments[]"}));
        QVERIFY(r.form.size() >= 4);
        // A null and an empty QString compare equal, so this line checks the value, while the list
        // of names above shows that the field was sent.
        QCOMPARE(r.formValue(QStringLiteral("comment_text")), QString());
        QCOMPARE(r.files.size(), 2);
        // The name given by the caller is sent and not the one on disk: a.txt arrives as
        // notes.txt.
        QCOMPARE(r.files.at(0).fileName, QStringLiteral("notes.txt"));
        QCOMPARE(r.files.at(0).data, QByteArray("first"));
        QCOMPARE(r.files.at(1).fileName, QStringLiteral("dump.bin"));
        QCOMPARE(r.files.at(1).data.size(), 300);
        // A file that cannot be read fails before anything is sent.
        const int before = env.dorvex().requestCount(kReportPostRoute);
        bool failed = false;
        try {
            // The first file is readable and the second does not exist, so one good file must not
            // be enough to start the request.
            runTask(ReportsApi::comment(3, QStringLiteral("x"), {{a, QStringLiteral("a")}, {env.api.dir.filePath(QStringLiteral("gone")), QStringLiteral("g")}}));
        } catch (const ApiException& e) {
            // Status 0 stands for a failure with no HTTP answer behind it, which fits a file that
            // could not be read.
            failed = e.status() == 0;
        }
        QVERIFY(failed);
        QCOMPARE(env.dorvex().requestCount(kReportPostRoute), before);
    }

    void cachedCopyOfTheSameQuery() {
        ReportsTestEnv env;
        const QJsonObject first = runTask(ReportsApi::list(QStringLiteral("sent"), {}, {}, {}, 1));
        // With an empty first page, the comparisons of items below would prove little.
        QVERIFY(first.value(QStringLiteral("total")).toInt() > 0);
        // The optional tells a callback that did not run from one that ran with an empty object.
        std::optional<QJsonObject> cached;
        // Same folder, filters and page as the first read, this time with a callback that receives
        // the stored page. The lambda may hold cached by reference because runTask returns before
        // cached goes out of scope.
        const QJsonObject second = runTask(ReportsApi::list(QStringLiteral("sent"), {}, {}, {}, 1, [&](const QJsonObject& c) { cached = c; }));
        QVERIFY(cached.has_value());
        QCOMPARE(cached->value(QStringLiteral("items")), first.value(QStringLiteral("items")));
        QCOMPARE(second.value(QStringLiteral("items")), first.value(QStringLiteral("items")));
        // The revision went with the second read, and the unchanged answer gave the stored page.
        QVERIFY(!env.dorvex().requests(kReportsListRoute).last().header("X-Quilta-Snapshot-Revision").isEmpty());
        // Another query has no copy.
        bool other = false;
        // The folder differs and the rest is the same, so a silent callback shows that the folder
        // is part of what identifies a stored page.
        runTask(ReportsApi::list(QStringLiteral("done"), {}, {}, {}, 1, [&](const QJsonObject&) { other = true; }));
        QVERIFY(!other);
    }

    void commentText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        // The break is taken out with nothing put in its place, neither a blank nor a newline.
        QTest::newRow("br joins lines") << "one<br>two" << "onetwo";
        QTest::newRow("br with slash and blanks") << "one<br />two<br/>three" << "onetwothree";
        // The tag is matched by case, so an upper-case one is shown as ordinary text.
        QTest::newRow("capital BR stays") << "one<BR>two" << "one<BR>two";
        QTest::newRow("entities") << "a &lt;b&gt; &quot;c&quot; &amp; d" << "a <b> \"c\" & d";
        // One level of escaping is undone: "&amp;lt;" becomes "&lt;" and stays so. Decoding &amp;
        // first would make a fresh "&lt;" that the next step turns into "<".
        QTest::newRow("amp decoded last") << "&amp;lt;tag&amp;gt;" << "&lt;tag&gt;";
        // Trimming has to follow the removal of the breaks. In the other order the outer blanks go
        // first, and taking out the breaks then leaves " hello " with a blank on both sides.
        QTest::newRow("trimmed") << "  <br> hello <br>  " << "hello";
    }
    void commentText() {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(reportCommentText(text), shown);
    }

    void videoNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("mime");
        QTest::addColumn<bool>("video");
        QTest::newRow("capital MOV") << "CLIP.MOV" << "" << true;
        QTest::newRow("webm") << "rec.webm" << "" << true;
        QTest::newRow("3gp") << "a.3gp" << "" << true;
        // The MIME type is enough when the name has no ending to judge by.
        QTest::newRow("mime without ending") << "recording" << "video/mp4" << true;
        QTest::newRow("pdf") << "manual.pdf" << "application/pdf" << false;
        // The ending has to stand at the end of the name, so ".mov" before ".txt" does not count.
        QTest::newRow("mov in the middle") << "a.mov.txt" << "" << false;
        QTest::newRow("empty") << "" << "" << false;
    }
    void videoNames() {
        QFETCH(QString, name);
        QFETCH(QString, mime);
        QFETCH(bool, video);
        QCOMPARE(reportIsVideoName(name, mime), video);
    }

    void videoCredentials_data() {
        QTest::addColumn<QString>("where");  // "business", "other", "redirect"
        QTest::addColumn<bool>("withHeaders");
        QTest::addColumn<bool>("bearerFirst");
        QTest::newRow("report file on the business server") << "business" << true << true;
        QTest::newRow("comment attachment on the business server") << "business" << false << false;
        // Asking for the headers is not enough: the token is held back because the address is not
        // on the business server.
        QTest::newRow("report file on another host") << "other" << true << false;
        // bearerFirst describes the first hop, which goes to the business server; the hop after it
        // is checked separately at the end of the test.
        QTest::newRow("redirect to another origin") << "redirect" << true << true;
    }
    void videoCredentials() {
        QFETCH(QString, where);
        QFETCH(bool, withHeaders);
        QFETCH(bool, bearerFirst);
        ReportsTestEnv env;
        const QByteArray bytes = patternBytes(5000);
        env.docs.documents.insert(QStringLiteral("v.webm"), {bytes, "video/webm", {}, FakeDocumentHost::Mode::normal, {}});
        // The same bytes lie on both hosts, so the content check holds wherever the fetch ends.
        env.otherDocs.documents.insert(QStringLiteral("v.webm"), {bytes, "video/webm", {}, FakeDocumentHost::Mode::normal, {}});
        FakeDocumentHost::Document hop;
        hop.mode = FakeDocumentHost::Mode::redirect;
        // The redirect leads from the business server to the other host, the step at which the
        // token has to be dropped.
        hop.redirectTo = env.otherUrl(QStringLiteral("v.webm"));
        env.docs.documents.insert(QStringLiteral("hop.webm"), hop);
        const QString url = where == QLatin1String("other") ? env.otherUrl(QStringLiteral("v.webm"))
                            : where == QLatin1String("redirect") ? env.docUrl(QStringLiteral("hop.webm"))
                                                                 : env.docUrl(QStringLiteral("v.webm"));
        const QString file = runTask(ReportVideoFetch::fetch(url, QStringLiteral("v.webm"), withHeaders, {}));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), bytes);
        // No leftover with the .part ending may stay beside the finished file.
        QVERIFY(!QFile::exists(file + QStringLiteral(".part")));
        // owner-only, as every other cached document
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                                QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
        // permissions() can also report the bits of the current user, so the test masks out the
        // six group and other bits and expects none of them, instead of comparing the whole value.
        QCOMPARE(QFileInfo(file).permissions() & others, QFileDevice::Permissions());
        QVERIFY(QFileInfo(file).permissions().testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        // a copy cached by an older version, readable by others, is narrowed when it is reused
        QVERIFY(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                                QFileDevice::ReadOther));
        QCOMPARE(runTask(ReportVideoFetch::fetch(url, QStringLiteral("v.webm"), withHeaders, {})), file);
        // A new QFileInfo reads the file's state again, where an object kept from before could
        // answer from its own cache.
        QCOMPARE(QFileInfo(file).permissions() & others, QFileDevice::Permissions());
        QList<RecordedRequest> all = env.dorvex().requests(Route::get(QStringLiteral("docs/*")));
        all += env.otherHost.requests(Route::get(QStringLiteral("docs/*")));
        // Without this check the loop below would pass on an empty list and prove nothing.
        QVERIFY(!all.isEmpty());
        for (const RecordedRequest& r : all) QVERIFY(!r.hasHeader("Cookie"));
        // Picks the host that the first hop reached: the other host for "other", the business
        // server for the remaining rows.
        const QList<RecordedRequest> first = where == QLatin1String("other") ? env.otherHost.requests() : env.dorvex().requests(Route::get(QStringLiteral("docs/*")));
        // Compares in both directions, so a missing token fails as well as one that was not
        // expected.
        QCOMPARE(first.first().bearerToken().isEmpty(), !bearerFirst);
        if (where == QLatin1String("redirect")) {
            const QList<RecordedRequest> second = env.otherHost.requests();
            // Two fetches have run by now, yet the other host saw one request, so the second fetch
            // was served from the cached file.
            QCOMPARE(second.size(), 1);
            QVERIFY(second.first().bearerToken().isEmpty());
        }
    }

    void videoFetchFailureLeavesNoFile() {
        ReportsTestEnv env;
        bool failed = false;
        try {
            runTask(ReportVideoFetch::fetch(env.docUrl(QStringLiteral("missing.webm")), QStringLiteral("missing.webm"), true, {}));
        } catch (const ApiException& e) {
            // The status is checked too, so that a failure for some other reason does not pass for
            // the missing document.
            failed = e.status() == 404;
        }
        QVERIFY(failed);
        // cacheFile gives the path for this address and name; a file left there after a failure
        // could later be taken for the video.
        QVERIFY(!QFile::exists(DocumentCache::cacheFile(env.docUrl(QStringLiteral("missing.webm")), QStringLiteral("missing.webm"))));
    }
};

QUILTA_TEST(ReportsApiTest)
#include "test_reports_api.moc"
