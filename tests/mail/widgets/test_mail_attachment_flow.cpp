// Attachment tiles and the preview page against the fake mail server: what each verdict asks
// before a preview or download and what reaches the server, one verdict request shared by tile,
// preview and download, the document preview's texts by status, private files, download names,
// and pictures of the tiles and the preview page.
#include "mail/core/util.h"
#include "mail/l10n/l.h"
#include "mail/widgets/common.h"
#include "mail/widgets/attachment_preview_page.h"
#include "mail/widgets/attachment_scan.h"
#include "mail/widgets/attachment_tile.h"
#include "mail/widgets/mail_body_view.h"
#include "mail/widgets/mail_files.h"
#include "mail/widgets/scan_dialog.h"
#include "mail/mail_home_env.h"
#include "mail/mail_test_env.h"
#include "support/run_task.h"
#include "support/test_registry.h"
#include "widgets/escape_layers.h"
#include "support/wait_until.h"

#include <QtGui/QShortcut>
#include <QtGui/QPainter>
#include <QtGui/QPdfWriter>
#include <QtPdf/QPdfDocument>
#include <QtPdfWidgets/QPdfView>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtCore/QBuffer>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGraphicsScene>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWebEngineWidgets/QWebEngineView>

#include <sys/stat.h>

using namespace lettra;
using namespace quilta::test;

namespace {

// Builds an attachment description without any server. The part number matters beyond its looks:
// the fake backend files its answers under "message|part", so part "2" on a tile of message 1
// meets the answers stored as "1|2". The tests here leave the type empty, so what a tile or page
// decides rests on the file name and the served bytes.
MailAttachment flowAtt(const QString& part, const QString& name, qint64 size = 2048, const QString& type = {}) {
    MailAttachment a;
    a.part = part;
    a.filename = name;
    a.size = size;
    a.mimeType = type;
    return a;
}

// The folder has to exist already, because saving a pixmap does not create it and the QVERIFY
// around the save would then fail.
QString flowGalleryDir() {
    const QString env = qEnvironmentVariable("QUILTA_GALLERY_DIR");
    return env.isEmpty() ? QDir::tempPath() : env;
}

// Gives the permission bits alone: a regular file's 0100600 masked with 0777 compares as 0600. A
// path that cannot be read gives -1, which equals no mode, so a missing file fails the comparison
// instead of slipping through.
int flowMode(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return -1;
    return int(st.st_mode & 0777);
}

// The desktop and the dialogs, answered by the test and recorded.
struct FlowDesk {
    // Holds both the private download root and the files "saved" through the dialog. As a member
    // it is removed after the destructor body has run, so the root is reset before the folder
    // goes.
    QTemporaryDir dir;
    QStringList opened, revealed, saved;
    QList<bool> asked;  // openMode of each question
    // Stands for the user's reply to whatever question comes up, true for going ahead and false
    // for cancelling. Set it before the action starts.
    bool answer = true;
    QStringList previews;
    // What the desktop reports when it is handed a file. The path is recorded in either case, so a
    // refused hand-over still counts as an attempt in opened.
    bool opens = true;

    // The hooks are static and capture this object, so one desk may live at a time. Create it
    // before the tiles and pages of a test: they are then destroyed first and cannot call a hook
    // whose desk has gone.
    FlowDesk() {
        MailFiles::setRootForTest(dir.path());
        MailDesktop::openFile() = [this](const QString& path, const QString&) {
            opened.append(path);
            return opens;
        };
        MailDesktop::reveal() = [this](const QString& path) {
            revealed.append(path);
            return true;
        };
        // Accepts at once with a path inside the temporary folder: report.pdf is recorded as
        // offered and comes back as saved-report.pdf.
        MailDesktop::saveDialog() = [this](QWidget*, const QString& name) -> std::optional<QString> {
            saved.append(name);
            return dir.filePath(QStringLiteral("saved-") + name);
        };
        // Replaces the modal dialog, which would otherwise wait for a person. It ignores the
        // verdict passed in and records just which kind of question was put, in the order asked.
        AttachmentTile::confirm() = [this](QWidget*, const QString&, const AttachmentScan&, bool openMode) {
            asked.append(openMode);
            return answer;
        };
        // Records the name and lays no page over anything, so a tile's decision to preview can be
        // checked apart from what the page then loads.
        AttachmentTile::previewOpener() = [this](QWidget*, qint64, const QString&, const MailAttachment& a) { previews.append(a.filename); };
    }
    // Takes the hooks away while the lists they write to still exist. Left in place, they would
    // write through a dangling pointer in the next test.
    ~FlowDesk() {
        MailDesktop::resetForTest();
        AttachmentTile::resetForTest();
        MailFiles::setRootForTest({});
    }
};

}  // namespace

// The tests share one pattern: a fake mailbox, then the desk, then the server's answers, then the
// tile or page. The answers go in before the widget because a tile asks for its verdict by itself,
// without waiting for a tap.
class MailAttachmentFlowTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this before each test function and each data row. Verdicts are kept outside the
    // tiles and the rows reuse the same message and part, so without the clearing a "safe" from
    // one row would answer for the next.
    void init() {
        clearAttachmentScans();
        MailMessageBar::I().resetForTest();
    }

    // What a verdict asks before each action and what the server gets.
    void verdictFlows_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QString>("asked");     // "", "open" or "download"
        QTest::addColumn<QString>("fetched");   // "" (nothing), "plain" or "ack"
        QTest::addColumn<bool>("previewed");
        QTest::addColumn<bool>("opened");       // handed to the default application
        QTest::newRow("safe download") << "safe" << "download" << true << "" << "plain" << false << true;
        // Nothing is fetched for a preview here because the desk's opener merely records the name.
        // The bytes are the page's business, which documentPreview checks.
        QTest::newRow("safe preview") << "safe" << "preview" << true << "" << "" << true << false;
        QTest::newRow("warn download cancelled") << "warn" << "download" << false << "download" << "" << false << false;
        QTest::newRow("warn download confirmed") << "warn" << "download" << true << "download" << "plain" << false << true;
        QTest::newRow("warn preview cancelled") << "warn" << "preview" << false << "open" << "" << false << false;
        QTest::newRow("warn preview confirmed") << "warn" << "preview" << true << "open" << "" << true << false;
        // A status other than safe, warn or danger must not pass as safe: it asks the same
        // question as warn, and a refusal leaves the server without a request for the bytes.
        QTest::newRow("odd status asks") << "quarantined" << "download" << false << "download" << "" << false << false;
        QTest::newRow("danger download refused") << "danger" << "download" << false << "download" << "" << false << false;
        QTest::newRow("danger download ticked") << "danger" << "download" << true << "download" << "ack" << false << false;
        // Asking for a preview of a dangerous file brings up the download question, so openMode is
        // false. After a yes, the bytes are fetched with the acknowledgement and no preview opens.
        QTest::newRow("danger preview goes the download way") << "danger" << "preview" << true << "download" << "ack" << false << false;
    }
    void verdictFlows() {
        QFETCH(QString, status);
        QFETCH(QString, action);
        QFETCH(bool, answer);
        QFETCH(QString, asked);
        QFETCH(QString, fetched);
        QFETCH(bool, previewed);
        QFETCH(bool, opened);
        MailHomeEnv env;
        env.loadMailbox(MailHomeEnv::inboxRows(1));
        env.start();
        FlowDesk desk;
        desk.answer = answer;
        env.backend.scans.insert(QStringLiteral("1|2"), QJsonObject{{QStringLiteral("status"), status}});
        env.backend.attachmentBytes.insert(QStringLiteral("1|2"), QByteArray("%PDF-1.4 report"));
        AttachmentTile tile(1, QStringLiteral("INBOX"), flowAtt(QStringLiteral("2"), QStringLiteral("report.pdf")));
        QSignalSpy finished(&tile, &AttachmentTile::downloadFinished);
        // The action below starts with the verdict known, so a row tests the answer to that
        // verdict and not the wait for it. The danger property is set from the same verdict.
        QVERIFY(waitUntil([&tile] { return tile.scan().has_value(); }, 10000));
        QCOMPARE(tile.property("danger").toBool(), status == QLatin1String("danger"));
        runTask(action == QLatin1String("download") ? tile.download() : tile.preview());
        // The signal may have come while the task ran, so the count is looked at before waiting.
        // Rows that expect no fetch skip this, since no finished download is due there.
        if (!fetched.isEmpty()) QVERIFY(finished.count() == 1 || waitUntil([&finished] { return finished.count() == 1; }, 10000));

        QCOMPARE(desk.asked.size(), asked.isEmpty() ? 0 : 1);
        if (!asked.isEmpty()) QCOMPARE(desk.asked.first(), asked == QLatin1String("open"));
        // The verdict request goes to attachment/1/scan and is not counted here: a cancelled row
        // expects zero in this list and still one scan at the end.
        const QList<RecordedRequest> bytes = env.mailCalls(QStringLiteral("attachment/1"));
        QCOMPARE(bytes.size(), fetched.isEmpty() ? 0 : 1);
        if (!fetched.isEmpty()) {
            // The acknowledgement travels as ack=1 and just for a dangerous file the user
            // accepted. A plain download must leave the parameter out, which reads back as an
            // empty string.
            QCOMPARE(bytes.first().queryValue(QStringLiteral("ack")), fetched == QLatin1String("ack") ? QStringLiteral("1") : QString());
            QVERIFY(!tile.busy());
            // Both kinds of download are checked: the file can be read and written by its owner
            // alone, and its folder entered by its owner alone.
            QCOMPARE(flowMode(tile.lastDownload()), 0600);
            QCOMPARE(flowMode(QFileInfo(tile.lastDownload()).absolutePath()), 0700);
        }
        QCOMPARE(!desk.previews.isEmpty(), previewed);
        QCOMPARE(!desk.opened.isEmpty(), opened);
        // A dangerous file is saved where the user says and shown in its folder, never opened.
        if (fetched == QLatin1String("ack")) {
            QCOMPARE(desk.saved, QStringList{QStringLiteral("report.pdf")});
            QCOMPARE(desk.revealed.size(), 1);
        }
        QCOMPARE(env.mailCalls(QStringLiteral("attachment/1/scan")).size(), 1);
    }

    // Programs, scripts and web pages are never opened either, whatever the verdict.
    void launchableNeverOpened_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("opened");
        // The name says text but the content starts with "#!", so the bytes must be looked at too.
        // The last row has the same name with harmless bytes and is opened, which shows that the
        // name is not what decides.
        QTest::newRow("shell script by content") << "notes.txt" << QByteArray("#!/bin/sh\necho hi\n") << false;
        QTest::newRow("desktop entry") << "tool.desktop" << QByteArray("[Desktop Entry]\nExec=x\n") << false;
        QTest::newRow("web page") << "page.html" << QByteArray("<html></html>") << false;
        QTest::newRow("plain text") << "notes.txt" << QByteArray("hello") << true;
    }
    void launchableNeverOpened() {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, opened);
        MailHomeEnv env;
        env.loadMailbox(MailHomeEnv::inboxRows(1));
        env.start();
        FlowDesk desk;
        env.backend.attachmentBytes.insert(QStringLiteral("1|2"), bytes);
        AttachmentTile tile(1, QStringLiteral("INBOX"), flowAtt(QStringLiteral("2"), name));
        // No verdict is awaited first, so download() has to cope with one still on its way. Should
        // a question come up, the desk's default answer is yes and the flow goes on.
        runTask(tile.download());
        QCOMPARE(!desk.opened.isEmpty(), opened);
        // A finished download ends in one of two ways, opened or shown in its folder. Checking
        // both lists catches a file that is merely kept from opening without being shown.
        QCOMPARE(desk.revealed.size(), opened ? 0 : 1);
    }

    // Two tiles, a preview and a download of one attachment: one verdict request; a failed one
    // gives the unknown verdict and is asked again by the next tile.
    void sharedVerdictAndRetry() {
        MailHomeEnv env;
        env.loadMailbox(MailHomeEnv::inboxRows(1));
        env.start();
        FlowDesk desk;
        const MailAttachment pic = flowAtt(QStringLiteral("2"), QStringLiteral("photo.png"));
        {
            // The two tiles live at the same time and are used before anyone waits for a verdict,
            // so the second has to join the first one's request or reuse its result. The scope
            // removes both before the next part.
            AttachmentTile a(1, QStringLiteral("INBOX"), pic);
            AttachmentTile b(1, QStringLiteral("INBOX"), pic);
            runTask(a.preview());
            runTask(b.download());
            QVERIFY(waitUntil([&] { return a.scan() && b.scan(); }, 10000));
        }
        QCOMPARE(env.mailCalls(QStringLiteral("attachment/1/scan")).size(), 1);

        // A number in place of a JSON object makes the fake server answer with that HTTP status,
        // here a failure.
        env.backend.scans.insert(QStringLiteral("1|3"), 500);
        const MailAttachment zip = flowAtt(QStringLiteral("3"), QStringLiteral("bundle.zip"));
        {
            AttachmentTile a(1, QStringLiteral("INBOX"), zip);
            QVERIFY(waitUntil([&a] { return a.scan().has_value(); }, 10000));
            // A failed check still ends the wait, with a verdict of its own. The chip words it
            // like a warning, so a file that could not be checked does not look like a safe one.
            QCOMPARE(*a.scan(), AttachmentScan::unknown());
            QCOMPARE(a.chip()->labelText(), L::t(QStringLiteral("scan_warn")));
        }
        // The tile that saw the failure is gone by now. The new one gets "safe" only if the
        // failure was not kept as this attachment's verdict.
        env.backend.scans.insert(QStringLiteral("1|3"), QJsonObject{{QStringLiteral("status"), QStringLiteral("safe")}});
        AttachmentTile again(1, QStringLiteral("INBOX"), zip);
        QVERIFY(waitUntil([&again] { return again.scan().has_value(); }, 10000));
        QVERIFY(again.scan()->isSafe());
        // The path carries the message and not the part, so both attachments are counted together:
        // one for the photo, one failed and one repeated for the archive, 1 + 1 + 1 = 3.
        QCOMPARE(env.mailCalls(QStringLiteral("attachment/1/scan")).size(), 3);
    }

    void tileLooks_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("icon");
        // Whether the tile has a preview button. It is separate from the icon: a pdf shows the
        // "file" icon and still has the button.
        QTest::addColumn<bool>("eye");
        QTest::newRow("no extension") << "README" << "paperclip" << false;
        QTest::newRow("picture") << "quay.png" << "eye" << true;
        QTest::newRow("pdf") << "form.pdf" << "file" << true;
        QTest::newRow("office") << "plan.xlsx" << "file" << true;
        QTest::newRow("archive") << "a.tar" << "archive" << false;
        QTest::newRow("calendar") << "invite.ics" << "calendar" << false;
        QTest::newRow("web page") << "page.htm" << "globe" << false;
        QTest::newRow("mail") << "fwd.eml" << "mail" << false;
    }
    void tileLooks() {
        QFETCH(QString, name);
        QFETCH(QString, icon);
        QFETCH(bool, eye);
        MailHomeEnv env;
        env.loadMailbox(MailHomeEnv::inboxRows(1));
        env.start();
        FlowDesk desk;
        AttachmentTile tile(1, QStringLiteral("INBOX"), flowAtt(QStringLiteral("2"), name, 1536));
        QCOMPARE(AttachmentTile::glyphFor(tile.attachment()).icon, icon);
        QCOMPARE(tile.previewButton() != nullptr, eye);
        // 1536 bytes is one and a half times 1024. The expected size comes from humanBytes itself,
        // so this checks the tile's line, with the preview hint added just where a preview exists,
        // and not the number format.
        QCOMPARE(tile.sizeLine(), humanBytes(1536) + (eye ? QStringLiteral(" · ") + L::t(QStringLiteral("att_open_preview")) : QString()));
        // A tap on the card previews what can be previewed and downloads the rest.
        QVERIFY(waitUntil([&tile] { return tile.scan().has_value(); }, 10000));
        tile.activate();
        // activate() returns before its work is done, and the outcome depends on the row: a
        // picture is previewed, while page.htm may not be opened and is shown in its folder.
        // Waiting for whichever comes first suits all rows.
        QVERIFY(waitUntil([&] { return !desk.previews.isEmpty() || !desk.opened.isEmpty() || !desk.revealed.isEmpty(); }, 10000));
        QCOMPARE(!desk.previews.isEmpty(), eye);
    }

    // A tap on a chip that asks starts the download's question once, not the card's as well.
    void chipTapAsksOnce() {
        MailHomeEnv env;
        env.loadMailbox(MailHomeEnv::inboxRows(1));
        env.start();
        FlowDesk desk;
        // Refusing ends the flow at the question, so no download follows to blur what the tap
        // started.
        desk.answer = false;
        env.backend.scans.insert(QStringLiteral("1|2"), QJsonObject{{QStringLiteral("status"), QStringLiteral("warn")}});
        AttachmentTile tile(1, QStringLiteral("INBOX"), flowAtt(QStringLiteral("2"), QStringLiteral("form.pdf")));
        tile.resize(260, 70);
        tile.show();
        QVERIFY(waitUntil([&tile] { return tile.scan().has_value(); }, 10000));
        QTest::mouseClick(tile.chip(), Qt::LeftButton);
        // With the verdict known, the chip's question and a card's would both come within the tap.
        QVERIFY(waitUntil([&desk] { return !desk.asked.isEmpty(); }, 5000));
        // The single false is the download question. Had the tap also reached the card, this
        // previewable pdf would have added a true for the open question.
        QCOMPARE(desk.asked, QList<bool>{false});
        QVERIFY(desk.previews.isEmpty());
    }

    void downloadNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("file");
        QTest::newRow("kept") << "Q3 report (final).xlsx" << "7_Q3 report (final).xlsx";
        QTest::newRow("blank") << "   " << "7_anexo_7";
        QTest::newRow("path parts dropped") << "../../etc/passwd" << "7_passwd";
        // The two characters outside the set become one underscore apiece. With the one after the
        // number that makes three: 7_ + __ + .pdf.
        QTest::newRow("outside the safe set") << QString::fromUtf8("日本.pdf") << "7___.pdf";
        // After U+202E text is drawn right to left, so fdp.exe would read as exe.pdf on screen.
        // With the character replaced, the real ending stays visible.
        QTest::newRow("direction override") << QString::fromUtf8("invoice\u202Efdp.exe") << "7_invoice_fdp.exe";
        // Nothing usable remains of a name made of dots, so the fallback built from the number
        // takes its place, as for a blank name.
        QTest::newRow("dots") << ".." << "7_anexo_7";
    }
    void downloadNames() {
        QFETCH(QString, name);
        QFETCH(QString, file);
        QCOMPARE(MailFiles::downloadName(7, name), file);
    }

    // The document preview: written as a private PDF and handed over, or the text of the failure.
    void documentPreview_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("status");  // -1: answered; 0: empty answer
        QTest::addColumn<QString>("text");
        // The page shows plain text, so translations that may carry markup go through the same
        // conversion before they are compared.
        const QString general = htmlToText(L::t(QStringLiteral("att_preview_error")));
        QTest::newRow("office opened") << "plan.xlsx" << -1 << "";
        QTest::newRow("pdf opened") << "form.pdf" << -1 << "";
        QTest::newRow("empty answer") << "plan.xlsx" << 0 << general;
        QTest::newRow("404") << "plan.xlsx" << 404 << general;
        QTest::newRow("413") << "plan.xlsx" << 413 << L::t(QStringLiteral("app_att_too_large"));
        QTest::newRow("415") << "plan.xlsx" << 415 << htmlToText(L::t(QStringLiteral("att_preview_none")));
        QTest::newRow("502") << "plan.xlsx" << 502 << L::t(QStringLiteral("app_att_converter_down"));
        // For this status the page passes on the message sent by the server, where 502 and 504
        // give the app's own text.
        QTest::newRow("503 server's words") << "plan.xlsx" << 503 << "Preview service is busy";
        QTest::newRow("504") << "plan.xlsx" << 504 << L::t(QStringLiteral("app_att_converter_down"));
    }
    void documentPreview() {
        QFETCH(QString, name);
        QFETCH(int, status);
        QFETCH(QString, text);
        MailHomeEnv env;
        env.loadMailbox(MailHomeEnv::inboxRows(1));
        env.start();
        FlowDesk desk;
        // The -1 of the data rows is not stored, which leaves the server to answer normally. A
        // stored 0 makes it succeed with an empty body, which must count as a failure.
        if (status >= 0) env.backend.previewStatus.insert(QStringLiteral("1|2"), status);
        env.backend.attachmentBytes.insert(QStringLiteral("1|2"), QByteArray("%PDF-1.4 form"));
        AttachmentPreviewPage page(1, QStringLiteral("INBOX"), flowAtt(QStringLiteral("2"), name));
        // Not loading may also be true before anything has arrived, so the wait asks for a path or
        // an error as well.
        QVERIFY(waitUntil([&page] { return !page.loading() && (!page.path().isEmpty() || !page.error().isEmpty()); }, 10000));
        if (text.isEmpty()) {
            QCOMPARE(page.showing(), QStringLiteral("opened"));
            QVERIFY(page.path().endsWith(QStringLiteral(".pdf")));
            QCOMPARE(desk.opened, QStringList{page.path()});
            QCOMPARE(flowMode(page.path()), 0600);
            // The page is not shown in this test, so isVisible() would be false for any child.
            // isVisibleTo() tells whether the button would appear along with the page.
            QVERIFY(page.shareButton()->isVisibleTo(&page));
            // A leftover .part file would mean that the written file had not been moved to its
            // final name.
            QVERIFY(!QFile::exists(page.path() + QStringLiteral(".part")));
        } else {
            QCOMPARE(page.showing(), QStringLiteral("error"));
            QCOMPARE(page.messageText(), text);
            QVERIFY(desk.opened.isEmpty());
            QVERIFY(!page.shareButton()->isVisibleTo(&page));
        }
        const bool office = name.endsWith(QLatin1String(".xlsx"));
        // Office files go through the server's conversion, one request even when it fails, so
        // there is no silent retry. A pdf is fetched as the attachment itself, marked inline=1.
        QCOMPARE(env.backend.previewRequests, office ? 1 : 0);
        if (!office) QCOMPARE(env.mailCalls(QStringLiteral("attachment/1")).first().queryValue(QStringLiteral("inline")), QStringLiteral("1"));
    }

    void noPreviewAndNoApp() {
        MailHomeEnv env;
        env.loadMailbox(MailHomeEnv::inboxRows(1));
        env.start();
        FlowDesk desk;
        {
            AttachmentPreviewPage page(1, QStringLiteral("INBOX"), flowAtt(QStringLiteral("2"), QStringLiteral("notes.txt")));
            // No wait is needed: a type without a preview is settled while the page is being
            // built.
            QCOMPARE(page.showing(), QStringLiteral("none"));
            QCOMPARE(page.messageText(), htmlToText(L::t(QStringLiteral("att_preview_none"))));
        }
        desk.opens = false;
        AttachmentPreviewPage page(1, QStringLiteral("INBOX"), flowAtt(QStringLiteral("2"), QStringLiteral("form.pdf")));
        QVERIFY(waitUntil([&page] { return !page.error().isEmpty(); }, 10000));
        QCOMPARE(page.messageText(), L::t(QStringLiteral("app_att_no_app")));
    }

    // Where no application takes a readable PDF (a PDF file or an office file the server
    // converted), the page shows it itself instead of ending on "no app": every page there,
    // the file shareable, nothing handed over again.
    void pdfShownHereWhenNoAppTakesIt_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("pages");
        // The page count tells the sources apart. The two-page file made below is the attachment
        // itself, while the office row shows the server's converted copy, which has one page.
        QTest::newRow("pdf") << QStringLiteral("form.pdf") << 2;
        QTest::newRow("office, the server's converted copy") << QStringLiteral("plan.xlsx") << 1;
    }
    void pdfShownHereWhenNoAppTakesIt() {
        QFETCH(QString, name);
        QFETCH(int, pages);
        MailHomeEnv env;
        env.loadMailbox(MailHomeEnv::inboxRows(1));
        env.start();
        FlowDesk desk;
        desk.opens = false;
        QByteArray pdf;
        {
            // The block matters: painter, writer and buffer are destroyed in that order at its
            // end, which completes the PDF. Read earlier, the bytes could be an unfinished file.
            QBuffer out(&pdf);
            out.open(QIODevice::WriteOnly);
            QPdfWriter writer(&out);
            QPainter p(&writer);
            p.drawText(QPointF(100, 100), QStringLiteral("Page one"));
            writer.newPage();
            p.drawText(QPointF(100, 100), QStringLiteral("Page two"));
        }
        env.backend.attachmentBytes.insert(QStringLiteral("1|2"), pdf);
        AttachmentPreviewPage page(1, QStringLiteral("INBOX"), flowAtt(QStringLiteral("2"), name));
        page.resize(700, 600);
        page.show();
        // Either outcome ends the wait, so a page that fails is reported by the error comparison
        // below and not as a bare timeout.
        QVERIFY(waitUntil([&page] { return !page.loading() && (page.pdfView() || !page.error().isEmpty()); }, 10000));
        QCOMPARE(page.error(), QString());
        QCOMPARE(page.showing(), QStringLiteral("pdf"));
        QVERIFY(page.pdfView()->isVisibleTo(&page));
        QCOMPARE(page.pdfView()->document()->pageCount(), pages);
        QVERIFY(page.shareButton()->isVisibleTo(&page));
        page.reopen();
        QCOMPARE(desk.opened, QStringList{page.path()});  // asked once, not again
    }

    // Escape, as the window binds it, closes the preview laid over the window first, wherever
    // the focus was before it opened; what lies under the page stays.
    void escapeClosesThePreview() {
        MailHomeEnv env;
        env.loadMailbox(MailHomeEnv::inboxRows(1));
        env.start();
        FlowDesk desk;
        QWidget host;
        host.resize(1000, 700);
        auto* under = new QLineEdit(&host);
        bool underClosed = false;
        // Returning true tells the dispatcher that Escape was used up here. If this layer were
        // asked before the preview, the flag would give it away.
        quilta::EscapeLayers::install(under, [&underClosed] {
            underClosed = true;
            return true;
        });
        auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), &host, nullptr, nullptr, Qt::WindowShortcut);
        connect(escape, &QShortcut::activated, &host, [&host] { quilta::EscapeLayers::dispatch(&host); });
        host.show();
        host.activateWindow();
        // Window shortcuts and keyboard focus work in an active window, so the key press below
        // would go nowhere without this wait.
        QVERIFY(QTest::qWaitForWindowActive(&host));
        under->setFocus();
        // A guarded pointer, because the page deletes itself some time after closing. It turns
        // null then, which the last check waits for.
        QPointer<AttachmentPreviewPage> page = AttachmentPreviewPage::open(under, 1, QStringLiteral("INBOX"), flowAtt(QStringLiteral("2"), QStringLiteral("notes.txt")));
        QSignalSpy closed(page.data(), &AttachmentPreviewPage::closed);
        // The key goes to whichever widget has the focus now, as a real key press would, and not
        // straight to the page.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(waitUntil([&closed] { return closed.count() == 1; }, 5000));
        QVERIFY(!underClosed);
        QVERIFY(waitUntil([&page] { return page.isNull(); }, 5000));
    }

    void imageZoom() {
        MailHomeEnv env;
        env.loadMailbox(MailHomeEnv::inboxRows(1));
        env.start();
        FlowDesk desk;
        QImage img(800, 450, QImage::Format_RGB32);
        img.fill(QColor(0x15, 0x65, 0xc0));
        QByteArray png;
        QBuffer buf(&png);
        buf.open(QIODevice::WriteOnly);
        img.save(&buf, "PNG");
        env.backend.attachmentBytes.insert(QStringLiteral("1|4"), png);
        QWidget host;
        host.resize(1280, 800);
        // A mail body under the page: its web surface would be drawn over the page.
        auto* body = new MailBodyView(QStringLiteral("<p>the mail</p>"), {}, {}, &host);
        body->setGeometry(0, 0, 640, 300);
        host.show();
        QVERIFY(waitUntil([body] { return body->isReady(); }, 10000));
        QVERIFY(body->webView()->isVisible());
        AttachmentPreviewPage* page = AttachmentPreviewPage::open(&host, 1, QStringLiteral("INBOX"), flowAtt(QStringLiteral("4"), QStringLiteral("quay-photo.png")));
        // The web view has to be hidden while the page lies over it, and come back once the page
        // is gone, which is checked after the delete below.
        QVERIFY(waitUntil([body] { return body->covered(); }, 5000));
        QVERIFY(!body->webView()->isVisible());
        QCOMPARE(page->showing(), QStringLiteral("image"));
        // The scene is empty until the picture has been fetched and decoded, and the zoom is tried
        // on the loaded picture.
        QVERIFY(waitUntil([page] { return page->viewer()->scene()->items().size() == 1; }, 10000));
        // The zoom is held between 1 and 6: 9 is cut to 6.0 and 0.2 is raised to 1.0.
        page->viewer()->setZoom(9);
        QCOMPARE(page->viewer()->zoom(), 6.0);
        page->viewer()->setZoom(0.2);
        QCOMPARE(page->viewer()->zoom(), 1.0);
        // The page slides in over the window (in the window's own time): it has arrived.
        QVERIFY(waitUntil([page] { return page->pos() == QPoint(0, 0); }, 5000));
        QVERIFY(host.grab().save(flowGalleryDir() + QStringLiteral("/mail_attachment_preview_image.png")));
        delete page;
        QVERIFY(waitUntil([body] { return !body->covered(); }, 5000));
        QVERIFY(body->webView()->isVisible());
        // A picture that cannot be read shows the failure view with the download.
        env.backend.attachmentBytes.insert(QStringLiteral("1|5"), QByteArray("not a picture"));
        AttachmentPreviewPage broken(1, QStringLiteral("INBOX"), flowAtt(QStringLiteral("5"), QStringLiteral("broken.png")));
        QVERIFY(waitUntil([&broken] { return broken.showing() == QLatin1String("error"); }, 10000));
        QCOMPARE(broken.messageText(), htmlToText(L::t(QStringLiteral("att_preview_error"))));
    }

    void pictures() {
        MailHomeEnv env;
        env.loadMailbox(MailHomeEnv::inboxRows(1));
        env.start();
        FlowDesk desk;
        // The verdicts are mixed so that one picture shows several looks: a warning with a reason,
        // a danger and a failed check. Parts 2 and 6 keep the server's default answer.
        env.backend.scans.insert(QStringLiteral("1|3"), QJsonObject{{QStringLiteral("status"), QStringLiteral("warn")},
                                                                     {QStringLiteral("reasons"), QJsonArray{QJsonObject{{QStringLiteral("code"), QStringLiteral("archive_encrypted")}}}}});
        env.backend.scans.insert(QStringLiteral("1|4"), QJsonObject{{QStringLiteral("status"), QStringLiteral("danger")}});
        env.backend.scans.insert(QStringLiteral("1|5"), 500);
        QWidget w;
        w.resize(1280, 800);
        w.setStyleSheet(QStringLiteral("background: white;"));
        AttachmentsBox box(1, QStringLiteral("INBOX"),
                           {flowAtt(QStringLiteral("2"), QStringLiteral("pilot-form.pdf"), 48213), flowAtt(QStringLiteral("3"), QStringLiteral("manifests.zip"), 1843200),
                            flowAtt(QStringLiteral("4"), QString::fromUtf8("invoice\u202Efdp.exe"), 73728),
                            flowAtt(QStringLiteral("5"), QStringLiteral("berth-plan.xlsx"), 20480), flowAtt(QStringLiteral("6"), QStringLiteral("quay-photo.png"), 35120)},
                           &w);
        box.setGeometry(20, 20, 1240, 300);
        w.show();
        // Each tile gets its verdict separately. Grabbing the window before the last one arrived
        // would save a tile that is still being checked.
        QVERIFY(waitUntil([&box] {
            for (AttachmentTile* t : box.tiles())
                if (!t->scan()) return false;
            return true;
        }, 10000));
        // Index 2 is part 4, the third attachment in the list and the one with the danger verdict.
        QCOMPARE(box.tiles().at(2)->property("danger").toBool(), true);
        QCoreApplication::processEvents();
        QVERIFY(w.grab().save(flowGalleryDir() + QStringLiteral("/mail_attachment_tiles.png")));

        // The converted copy has its own store, apart from the attachment bytes, and must be set
        // before the page opens because the page asks for it at once.
        env.backend.previewBytes.insert(QStringLiteral("1|5"), QByteArray("%PDF-1.4"));
        w.resize(1280, 800);
        AttachmentPreviewPage* page = AttachmentPreviewPage::open(&w, 1, QStringLiteral("INBOX"), flowAtt(QStringLiteral("5"), QStringLiteral("berth-plan.xlsx")));
        QVERIFY(waitUntil([page] { return page->showing() == QLatin1String("opened"); }, 10000));
        QVERIFY(waitUntil([page] { return page->pos() == QPoint(0, 0); }, 5000));  // slid in, as above
        QCoreApplication::processEvents();
        QVERIFY(w.grab().save(flowGalleryDir() + QStringLiteral("/mail_attachment_preview_opened.png")));
    }
};

// The class with Q_OBJECT is defined in this source file, so its generated moc code has to be
// included below, after the full definition.
QUILTA_TEST(MailAttachmentFlowTest)
#include "test_mail_attachment_flow.moc"
