// The report page: labels (missing vs empty), cards and their conditions, status options, the
// minutes dialog, the reopen reason, confirm, the composer after a failed or a successful post,
// opening files and attachments, the centred column, and the video page; renders.
#include "core/net/api_exception.h"
#include "screens/reports/report_video_screen.h"
#include "screens/reports/report_view_screen.h"
#include "screens/reports/report_view_state.h"
#include "screens/reports/reports_test_env.h"
#include "support/replies_taken.h"
#include "support/test_registry.h"
#include "widgets/adaptive_sheet.h"
#include "widgets/business/document_viewer_screen.h"
#include "widgets/controls.h"
#include "widgets/media/media_parts.h"
#include "widgets/overlay.h"

#include <QtCore/QPointer>
#include <QtGui/QImage>
#include <QtMultimedia/QMediaPlayer>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>

#include <algorithm>

using namespace quilta;
using namespace quilta::test;

namespace {

// The share of a picture's pixels that are not near black.
double litShare(const QImage& image) {
    // A null image has no pixels: returning here also keeps the division at the end from dividing
    // by zero.
    if (image.isNull()) return 0;
    // Format_RGB32 stores one 32-bit value per pixel, which is what makes the cast of a scan line
    // to QRgb valid whatever format the picture came in.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    // A pixel is lit when its brightest channel is above 48: pure blue (0, 0, 255) counts, a dark
    // grey (48, 48, 48) does not. Averaging the channels would judge strong single colours too
    // dark.
    qint64 lit = 0;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x)
            if (std::max({qRed(line[x]), qGreen(line[x]), qBlue(line[x])}) > 48) ++lit;
    }
    // The width is widened to 64 bits before the multiplication, so the pixel count cannot
    // overflow an int.
    return double(lit) / double(qint64(rgb.width()) * rgb.height());
}

}  // namespace

namespace {

// Makes the page the first one on the navigator and waits until its load has ended, well or badly.
// The result of the wait is not reported, so a test of a failed load can use this too. Data in the
// fake that the first load should see must be changed before the call.
ReportViewScreen* rvOpen(ReportsTestEnv& env, qint64 id, int width = 900) {
    auto* page = new ReportViewScreen(id);
    env.window->resize(width, 800);
    env.nav->setFirst(page, QStringLiteral("report/") + QString::number(id));
    env.window->show();
    waitUntil([page] { return !page->state().loading(); }, 5000);
    return page;
}

// Finds a dialog by object name anywhere under the window. It polls because a dialog may appear
// some turns of the event loop after the click. After three seconds it gives null, which callers
// check before using it.
QWidget* rvLayer(ReportsTestEnv& env, const QString& name) {
    QWidget* found = nullptr;
    waitUntil([&] {
        found = env.window->findChild<QWidget*>(name);
        return found != nullptr;
    }, 3000);
    return found;
}

// The default type lets callers click() the result without naming a class; other widgets need
// their type given. A null root, an unknown name or a widget of another type gives null.
template <class T = QAbstractButton>
T* rvChild(QWidget* root, const QString& name) { return root ? root->findChild<T*>(name) : nullptr; }

// Sets one key of a report in the fake's data. The value replaces the old one whole: a caller who
// wants to change a single field of a nested object must read it, change it and pass all of it. An
// id that is not found changes nothing.
void rvSetReport(ReportsTestEnv& env, qint64 id, const char* key, const QJsonValue& value) {
    for (int i = 0; i < env.reports.reports.size(); ++i) {
        QJsonObject row = env.reports.reports.at(i).toObject();
        if (row.value(QStringLiteral("id")).toInteger() != id) continue;
        row.insert(QLatin1String(key), value);
        // toObject() gives a copy, so the changed row has to be written back into the array.
        env.reports.reports[i] = row;
    }
}

}  // namespace

// The tests prepare the fake server's reports, open the page with rvOpen and compare what the fake
// recorded: status changes and reopenings in env.reports.actions, comments in
// env.reports.comments. The data gives the ids their parts: report 1 is open, report 2 has comment
// attachments, report 3 awaits confirmation.
class ReportViewTest : public QObject {
    Q_OBJECT
private slots:
    void labelsMissingAndEmpty() {
        ReportsTestEnv env;
        // The three cases differ: an empty label is a choice of the server and stays empty, a null
        // one is treated like a missing one and gets the built-in text. "saved" is left out to
        // cover the missing case.
        env.reports.labels = QJsonObject{{"attach", ""}, {"send", "Post"}, {"reopen", QJsonValue()}};
        ReportViewScreen* page = rvOpen(env, 1);
        QCOMPARE(page->state().label(QStringLiteral("attach")), QString());
        QCOMPARE(page->state().label(QStringLiteral("send")), QStringLiteral("Post"));
        QCOMPARE(page->state().label(QStringLiteral("reopen")), QStringLiteral("Reopen report"));
        QCOMPARE(page->state().label(QStringLiteral("saved")), QStringLiteral("Comment saved."));
        QCOMPARE(page->attachButton()->text(), QString());
        QCOMPARE(page->sendButton()->text(), QStringLiteral("Post"));
    }

    void cardsInOrder_data() {
        QTest::addColumn<QJsonObject>("can");
        QTest::addColumn<bool>("awaiting");
        QTest::addColumn<QStringList>("cards");
        QTest::addColumn<QString>("confirmKey");
        const QStringList tail{"report-card-report"};
        QTest::newRow("reporter who may confirm")
            << QJsonObject{{"confirm", true}, {"reopen", true}, {"comment", true}} << true
            << QStringList{"report-card-header", "report-card-waiting", "report-card-report", "report-card-conversation"} << "confirm";
        // The permission to confirm on behalf does not bring up the waiting card by itself,
        // although the key for the confirm button is already chosen. The next row has the same
        // permission with the report awaiting, and there the card appears.
        QTest::newRow("on behalf alone shows no card")
            << QJsonObject{{"confirm_on_behalf", true}} << false
            << QStringList{"report-card-header", "report-card-report", "report-card-conversation"} << "confirm_on_behalf";
        QTest::newRow("awaiting with on behalf")
            << QJsonObject{{"confirm_on_behalf", true}} << true
            << QStringList{"report-card-header", "report-card-waiting", "report-card-report", "report-card-conversation"} << "confirm_on_behalf";
        // Managing brings the status card and no confirm key; the waiting card stays away.
        QTest::newRow("manager")
            << QJsonObject{{"manage", true}} << false
            << QStringList{"report-card-header", "report-card-status", "report-card-report", "report-card-conversation"} << "";
    }
    void cardsInOrder() {
        QFETCH(QJsonObject, can);
        QFETCH(bool, awaiting);
        QFETCH(QStringList, cards);
        QFETCH(QString, confirmKey);
        ReportsTestEnv env;
        rvSetReport(env, 3, "_can", can);
        // The nested object is read first so that its other fields survive when rvSetReport
        // replaces it whole.
        QJsonObject rep = env.reports.reportById(3).value(QStringLiteral("_report")).toObject();
        rep.insert(QStringLiteral("is_awaiting"), awaiting);
        rvSetReport(env, 3, "_report", rep);
        ReportViewScreen* page = rvOpen(env, 3);
        QStringList names = page->cardNames();
        // The list may hold empty names for parts that are not cards; they are taken out so that
        // the order of the cards alone is compared.
        names.removeAll(QString());
        QCOMPARE(names, cards);
        QCOMPARE(page->state().confirmButtonKey(), confirmKey);
        QCOMPARE(page->bar()->findChild<QWidget*>() != nullptr, true);
    }

    void statusOptions() {
        ReportsTestEnv env;
        ReportViewScreen* page = rvOpen(env, 1);  // status "open": option 0 is current, "reopened" disabled
        // The option for the current status is disabled, so a status cannot be set to itself.
        QVERIFY(!rvChild(page, QStringLiteral("report-status-0"))->isEnabled());
        QVERIFY(rvChild(page, QStringLiteral("report-status-1"))->isEnabled());
        QVERIFY(!rvChild(page, QStringLiteral("report-status-4"))->isEnabled());
        // A plain option asks first; the confirmation sends the status.
        rvChild(page, QStringLiteral("report-status-1"))->click();
        QWidget* ask = rvLayer(env, QStringLiteral("confirm-dialog"));
        QVERIFY(ask);
        rvChild(ask, QStringLiteral("confirm-ok"))->click();
        // Both conditions are needed: the fake records the action while the page may still be
        // waiting for the answer, and the page is not up to date until busy() falls.
        QVERIFY(waitUntil([&] { return env.reports.actions.size() == 1 && !page->state().busy(); }, 5000));
        // The whole object is compared, so a surplus key such as resolution_minutes in a plain
        // status change would fail.
        QCOMPARE(env.reports.actions.last(), (QJsonObject{{"id", 1}, {"action", "status"}, {"status", "in_progress"}}));
        // The button is looked up again by name, because the cards may have been built anew after
        // the change and an old pointer would then be stale.
        QVERIFY(!rvChild(page, QStringLiteral("report-status-1"))->isEnabled());  // now the current one
    }

    void minutesDialog_data() {
        QTest::addColumn<QString>("typed");  // null: cancel
        QTest::addColumn<QString>("sent");
        // A null text means the field is left alone, so the prefilled "0" is sent. This differs
        // from the next row, where the text is empty but not null and the field is really emptied.
        QTest::newRow("prefilled zero saved") << QString() << "0";
        QTest::newRow("emptied field sends empty") << "" << "";
        QTest::newRow("typed minutes") << " 45 " << "45";
    }
    void minutesDialog() {
        QFETCH(QString, typed);
        QFETCH(QString, sent);
        ReportsTestEnv env;
        ReportViewScreen* page = rvOpen(env, 1);
        rvChild(page, QStringLiteral("report-status-3"))->click();  // "Resolved" needs minutes
        QWidget* dialog = rvLayer(env, QStringLiteral("report-minutes-dialog"));
        QVERIFY(dialog);
        auto* field = rvChild<QLineEdit>(dialog, QStringLiteral("report-minutes-field"));
        QCOMPARE(field->text(), QStringLiteral("0"));
        // isNull() and not isEmpty(): the row with the empty text has to reach setText(), or it
        // would send the prefilled 0 as well.
        if (!typed.isNull()) field->setText(typed);
        rvChild(dialog, QStringLiteral("report-minutes-save"))->click();
        QVERIFY(waitUntil([&] { return env.reports.actions.size() == 1 && !page->state().busy(); }, 5000));
        const QJsonObject body = env.reports.actions.last();
        QCOMPARE(body.value(QStringLiteral("status")).toString(), QStringLiteral("resolved"));
        // The minutes travel as a JSON string: "45" matches, the number 45 would not. The blanks
        // typed around it are trimmed, and an emptied field is sent as "" and not left out.
        QCOMPARE(body.value(QStringLiteral("resolution_minutes")), QJsonValue(sent));
        // The four keys are id, action, status and resolution_minutes.
        QCOMPARE(QStringList(body.keys()).size(), 4);
    }

    void minutesCancelSendsNothing() {
        ReportsTestEnv env;
        ReportViewScreen* page = rvOpen(env, 1);
        rvChild(page, QStringLiteral("report-status-3"))->click();
        // The QPointer turns null when the dialog is destroyed, which is what the wait below looks
        // for; a plain pointer would dangle.
        QPointer<QWidget> dialog = rvLayer(env, QStringLiteral("report-minutes-dialog"));
        RepliesTaken replies(env.dorvex());
        rvChild(dialog, QStringLiteral("report-minutes-cancel"))->click();
        QVERIFY(waitUntil([&] { return dialog.isNull(); }, 2000));
        // Lets queued events run before the checks. A request started by the closing dialog would
        // otherwise come after them and go unnoticed.
        QCoreApplication::processEvents();
        QVERIFY(replies.waitAll());
        QVERIFY(env.reports.actions.isEmpty());
        QVERIFY(!page->state().busy());
    }

    void reopenNeedsAReason() {
        ReportsTestEnv env;
        ReportViewScreen* page = rvOpen(env, 3);  // awaiting: confirm and reopen allowed
        rvChild(page, QStringLiteral("report-reopen"))->click();
        QWidget* dialog = rvLayer(env, QStringLiteral("report-reopen-dialog"));
        QVERIFY(dialog);
        QVERIFY(dialog->findChild<QWidget*>(QStringLiteral("report-reopen-required"))->isVisible());
        auto* ok = rvChild(dialog, QStringLiteral("report-reopen-ok"));
        auto* field = rvChild<QPlainTextEdit>(dialog, QStringLiteral("report-reopen-field"));
        QVERIFY(!ok->isEnabled());
        // Blanks and line breaks are no reason: the button stays disabled and the hint stays
        // visible, just as with an empty field.
        field->setPlainText(QStringLiteral("   \n  "));
        QVERIFY(!ok->isEnabled());
        QVERIFY(dialog->findChild<QWidget*>(QStringLiteral("report-reopen-required"))->isVisible());
        field->setPlainText(QStringLiteral("  Still fails on Safari \n"));
        QVERIFY(ok->isEnabled());
        QVERIFY(!dialog->findChild<QWidget*>(QStringLiteral("report-reopen-required"))->isVisible());
        reportsRender(env.window.get(), QStringLiteral("report-reopen-dialog"));
        ok->click();
        QVERIFY(waitUntil([&] { return env.reports.actions.size() == 1 && !page->state().busy(); }, 5000));
        // The reason is sent trimmed: the two leading blanks and the trailing blank and line break
        // of the field are gone.
        QCOMPARE(env.reports.actions.last(),
                 (QJsonObject{{"id", 3}, {"action", "reopen"}, {"reopen_reason", "Still fails on Safari"}}));
        // The page shows the new state of the report: once reopened it no longer awaits
        // confirmation, so the waiting card has left.
        QVERIFY(!page->cardNames().contains(QStringLiteral("report-card-waiting")));
    }

    void runToasts_data() {
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("toast");
        // An absent message and an empty one differ: the absent one falls back to the text given
        // to act(), the empty one tells the page to show nothing.
        QTest::newRow("no message: built-in text") << QJsonObject{{"ok", true}} << 200 << "Resolution confirmed.";
        QTest::newRow("server message") << QJsonObject{{"message", "Thanks!"}} << 200 << "Thanks!";
        QTest::newRow("empty message: no toast") << QJsonObject{{"message", ""}} << 200 << "";
        // The server's text is shown for a failure as well; the built-in success text must not
        // appear then.
        QTest::newRow("failure with message") << QJsonObject{{"message", "Not allowed now."}} << 409 << "Not allowed now.";
    }
    void runToasts() {
        QFETCH(QJsonObject, reply);
        QFETCH(int, status);
        QFETCH(QString, toast);
        ReportsTestEnv env;
        ReportViewScreen* page = rvOpen(env, 3);
        // The scripted reply answers in place of the fake's own handling of the post, which lets
        // each row choose its status and message freely.
        env.dorvex().once(kReportPostRoute, Reply::json(reply, status));
        // Counted after the page has opened, so its first load is not taken for the reload that
        // follows a successful action.
        const int views = env.dorvex().requestCount(kReportViewRoute);
        const bool ok = runTask(page->state().act(QStringLiteral("confirm"), {}, QStringLiteral("Resolution confirmed.")));
        QCOMPARE(ok, status == 200);
        QWidget* bar = messengerKey().currentBar();
        const QString shown = bar ? bar->findChild<QLabel*>() ? bar->findChild<QLabel*>()->text() : QString() : QString();
        if (toast.isEmpty()) QVERIFY(!bar);
        else QVERIFY2(bar && (shown.isEmpty() || shown == toast), qPrintable(shown));
        // A success reloads; a failure does not.
        QCOMPARE(env.dorvex().requestCount(kReportViewRoute) > views, status == 200);
        QVERIFY(!page->state().busy());
    }

    void composerKeptAfterAFailedPost() {
        ReportsTestEnv env;
        ReportViewScreen* page = rvOpen(env, 1);
        const QString file = env.api.dir.filePath(QStringLiteral("log.txt"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write("log") == 3);
        // Closing writes the buffered bytes to disk, so the page finds the full file when it reads
        // it for the upload.
        f.close();
        // filePicker() gives a reference to a function shared by the pages. Replacing it avoids a
        // native file dialog, which would block the test. The path is captured by value, so the
        // function does not depend on this local variable.
        ReportViewScreen::filePicker() = [file](QWidget*) { return QStringList{file}; };
        page->attachButton()->click();
        QCOMPARE(page->state().pending().size(), 1);
        QCOMPARE(page->state().pending().first().second, QStringLiteral("log.txt"));
        page->commentEdit()->setPlainText(QStringLiteral("  See the log  "));
        env.dorvex().once(kReportPostRoute, Reply::error(500, QStringLiteral("failed"), QStringLiteral("Try later.")));
        runTask(page->send());
        // The text comes back exactly as typed, blanks included. Trimming applies to what is sent,
        // as the form value further down shows, and not to the field.
        QCOMPARE(page->commentEdit()->toPlainText(), QStringLiteral("  See the log  "));
        QCOMPARE(page->state().pending().size(), 1);
        // The second attempt goes through and clears the composer.
        runTask(page->send());
        // Two posts reached the server, the failed one and the repeated one. The same count after
        // the text of blanks shows that no third was sent.
        QCOMPARE(env.dorvex().requestCount(kReportPostRoute), 2);
        QCOMPARE(env.reports.comments.size(), 1);  // the failed post was answered by the script
        const RecordedRequest& r = env.reports.comments.last();
        QCOMPARE(r.formValue(QStringLiteral("comment_text")), QStringLiteral("See the log"));
        QCOMPARE(r.files.size(), 1);
        QCOMPARE(page->commentEdit()->toPlainText(), QString());
        QVERIFY(page->state().pending().isEmpty());
        // Blanks without files send nothing.
        page->commentEdit()->setPlainText(QStringLiteral("   "));
        runTask(page->send());
        QCOMPARE(env.dorvex().requestCount(kReportPostRoute), 2);
        // The picker outlives this test, so it is set to one that picks nothing; otherwise later
        // tests would be offered a file from this test's folder.
        ReportViewScreen::filePicker() = [](QWidget*) { return QStringList(); };
    }

    void openingFiles() {
        ReportsTestEnv env;
        // Report 2 gets an empty list of files of its own; the three attachments below belong to
        // its comments.
        env.reports.files[2] = {};
        ReportViewScreen* page = rvOpen(env, 2);
        // The comment attachments of report 2: image, video, a document with a PDF rendering.
        QList<QWidget*> taps = page->findChildren<QWidget*>(QStringLiteral("report-attachment"));
        QCOMPARE(taps.size(), 3);
        // For a document that has a PDF rendering, the tap opens the address of the rendering.
        QCOMPARE(taps.at(2)->property("openUrl").toString(), env.otherUrl(QStringLiteral("notes.pdf")));
        page->openUrl(env.otherUrl(QStringLiteral("recording.webm")), QStringLiteral("recording.webm"), false);
        QCOMPARE(env.nav->routeNames().last(), QStringLiteral("report_video"));
        auto* video = qobject_cast<ReportVideoScreen*>(env.nav->top());
        QVERIFY(video);
        // An address opened directly is played without the request headers. A file of the report,
        // opened through openFile below, is requested with them.
        QVERIFY(!video->withHeaders());
        // Each page is popped before the next is opened, so that top() and the last route name
        // speak of the page just opened.
        env.nav->pop();
        // There is neither a type nor an extension field here: the name alone decides, and capital
        // letters do not matter.
        page->openFile(QJsonObject{{"index", 0}, {"name", "CLIP.MOV"}});
        QVERIFY(qobject_cast<ReportVideoScreen*>(env.nav->top())->withHeaders());
        env.nav->pop();
        // The reverse case: the name has no extension, and the type video/webm is enough to choose
        // the video page.
        page->openFile(QJsonObject{{"index", 1}, {"name", "recording"}, {"mime", "video/webm"}});
        QVERIFY(qobject_cast<ReportVideoScreen*>(env.nav->top()));
        env.nav->pop();
        page->openFile(QJsonObject{{"index", 2}, {"name", "manual.pdf"}, {"ext", "pdf"}, {"mime", "application/pdf"}, {"viewer", "pdf"}, {"size", 10}});
        auto* doc = qobject_cast<DocumentViewerScreen*>(env.nav->top());
        QVERIFY(doc);
        // The address is built by ReportsApi from the report and the file's index, both 2 here;
        // the object given to openFile holds no address.
        QCOMPARE(doc->info().url, ReportsApi::fileUrl(2, 2));
        QCOMPARE(env.nav->routeNames().last(), QStringLiteral("report_file"));
        env.nav->pop();
        // With the last argument true the picture goes to the document viewer, in its image mode.
        page->openUrl(env.otherUrl(QStringLiteral("photo.png")), QStringLiteral("photo.png"), true);
        QCOMPARE(qobject_cast<DocumentViewerScreen*>(env.nav->top())->info().viewer, QStringLiteral("image"));
        env.nav->pop();
    }

    void centredColumn_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("side");
        // At 1200 the sides take 120 each and leave a column of 1200 - 240 = 960. At 1000 the
        // plain margin of 12 still holds and the column is 976; at 700 it is 676.
        QTest::newRow("wide") << 1200 << 120;
        QTest::newRow("at 1000") << 1000 << 12;
        QTest::newRow("narrow") << 700 << 12;
    }
    void centredColumn() {
        QFETCH(int, width);
        QFETCH(int, side);
        QCOMPARE(reportSidePadding(width), side);
    }

    void renders() {
        ReportsTestEnv env;
        // Many permissions at once, so that the pictures show the status, waiting and conversation
        // parts on one page, together with the optional fields set below.
        QJsonObject can{{"confirm", true}, {"reopen", true}, {"comment", true}, {"manage", true}, {"status_locked", true}};
        rvSetReport(env, 3, "_can", can);
        QJsonObject rep = env.reports.reportById(3).value(QStringLiteral("_report")).toObject();
        rep.insert(QStringLiteral("reopen_count"), 1);
        rep.insert(QStringLiteral("qa_human_review"), true);
        rep.insert(QStringLiteral("resolved_by"), QJsonObject{{"name", "Ken Ito"}, {"at", "2024-05-03"}});
        rep.insert(QStringLiteral("release_note"), QStringLiteral("Fixed in 2.4.1"));
        rvSetReport(env, 3, "_report", rep);
        env.reports.files[3] = {};
        ReportViewScreen* page = rvOpen(env, 3, 1200);
        QVERIFY(waitUntil([&] { return page->bodyKind() == QLatin1String("cards"); }, 3000));
        // The page itself is resized and drawn, since the window from rvOpen is 800 high and would
        // cut off the lower cards.
        page->resize(1200, 1600);
        reportsRender(page, QStringLiteral("report-view-wide"));
        page->resize(700, 1600);
        reportsRender(page, QStringLiteral("report-view-narrow"));
    }

    void firstLoadFailureShowsRetry() {
        ReportsTestEnv env;
        env.dorvex().once(kReportViewRoute, Reply::error(500, QStringLiteral("failed"), QStringLiteral("Down")));
        ReportViewScreen* page = rvOpen(env, 1);
        // With no report held yet, a failed load has nothing to keep and the error takes the whole
        // body.
        QCOMPARE(page->bodyKind(), QStringLiteral("error"));
        // The scripted failure was good for one request, so this second load reaches the fake's
        // normal answer and the cards replace the error.
        runTask(page->state().load());
        QCOMPARE(page->bodyKind(), QStringLiteral("cards"));
        // A later failure keeps the report.
        env.dorvex().once(kReportViewRoute, Reply::error(500));
        runTask(page->state().load());
        QCOMPARE(page->bodyKind(), QStringLiteral("cards"));
        // The files failing counts as none.
        env.dorvex().once(kReportFilesRoute, Reply::error(500));
        runTask(page->state().load());
        QVERIFY(page->state().files().isEmpty());
    }

    void videoPage_data() {
        QTest::addColumn<QString>("what");
        QTest::newRow("plays") << "plays";
        QTest::newRow("missing file") << "missing";
        QTest::newRow("not a video") << "garbage";
    }
    void videoPage() {
        QFETCH(QString, what);
        ReportsTestEnv env;
        // Plain text followed by pattern bytes: the download succeeds, but the player finds no
        // video in it. The row "missing" fails earlier, at the request.
        QByteArray bytes = QByteArray("not a video at all") + patternBytes(2000);
        if (what == QLatin1String("plays")) {
            bytes = makeTestWebm(env.api.dir.path());
            // An empty result means the sample could not be made on this machine. The row is then
            // skipped, as that says nothing about the page.
            if (bytes.isEmpty()) QSKIP("gst-launch-1.0 with vp8enc and webmmux is needed to make the sample video");
        }
        // The document must be in place before the page is created, because the page may ask for
        // it at once. For "missing" nothing is inserted and the request finds no file.
        if (what != QLatin1String("missing")) env.docs.documents.insert(QStringLiteral("clip.webm"), {bytes, "video/webm", {}, FakeDocumentHost::Mode::normal, {}});
        auto* page = new ReportVideoScreen(env.docUrl(QStringLiteral("clip.webm")), QStringLiteral("clip.webm"), true);
        env.window->resize(900, 640);
        env.nav->setFirst(page, QStringLiteral("report_video"));
        env.window->show();
        QVERIFY(waitUntil([&] { return page->state() != QLatin1String("loading"); }, 15000));
        // value(0) gives an empty request when none was recorded, where first() on an empty list
        // would be an error.
        const RecordedRequest r = env.dorvex().requests(Route::get(QStringLiteral("docs/*"))).value(0);
        // The page was created with headers on, so the request for the video has to carry the
        // user's token.
        if (what != QLatin1String("missing")) QCOMPARE(r.bearerToken(), QByteArray("module-token"));
        if (what == QLatin1String("plays")) {
            QCOMPARE(page->state(), QStringLiteral("playing"));
            // The page's own state and the player's are separate, and the player may start a
            // little later; so this one is waited for.
            QVERIFY(waitUntil([&] { return page->player()->playbackState() == QMediaPlayer::PlayingState; }, 5000));
            // The picture shows the video, not black: the player hands its frames to the page.
            auto* picture = page->findChild<VideoFrameView*>(QStringLiteral("report-video-picture"));
            QVERIFY(picture);
            QVERIFY(waitUntil([&] { return picture->hasFrame(); }, 10000));
            // A frame may arrive and still be drawn black. More than a fifth of the grabbed pixels
            // must be lit, and the grab is repeated because the first frames may be dark.
            QVERIFY(waitUntil([&] { return litShare(picture->grab().toImage()) > 0.2; }, 5000));
            page->togglePlayback();
            // The pause takes effect at once, so the picture is rendered while it stands still.
            QCOMPARE(page->player()->playbackState(), QMediaPlayer::PausedState);
            reportsRender(env.window.get(), QStringLiteral("report-video-playing"));
            // Played to its end, the video plays again from the start.
            page->togglePlayback();
            QVERIFY(waitUntil([&] { return page->player()->mediaStatus() == QMediaPlayer::EndOfMedia; }, 15000));
            page->togglePlayback();
            // The state alone would not prove a restart. A position above 0 and below the duration
            // shows that the video has left its end and is running again.
            QVERIFY(waitUntil([&] {
                return page->player()->playbackState() == QMediaPlayer::PlayingState && page->player()->position() > 0 &&
                       page->player()->position() < page->player()->duration();
            }, 10000));
        } else {
            // A file that is not there and one that cannot be played end in the same state, and
            // both offer the button to open the video outside the page.
            QCOMPARE(page->state(), QStringLiteral("failed"));
            QVERIFY(page->openOutsideButton()->isVisible());
            reportsRender(env.window.get(), QStringLiteral("report-video-failed"));
        }
    }
};

QUILTA_TEST(ReportViewTest)
#include "test_report_view.moc"
