// The attachment viewer: what it makes of an address, a name and a type; the PDF flow against the
// fake media host (pages, a file that is no PDF, a document that does not open, the time limit,
// retry); one action at a time; names from addresses never reach the disk as they are; scripts are
// not opened; pictures carry credentials only to the platform's own https hosts.
#include "viewer_test_env.h"

#include "core/net/app_config.h"
#include "screens/viewer/viewer_parts.h"
#include "support/test_files.h"
#include "support/test_registry.h"
#include "support/wait_until.h"
#include "widgets/app_bar.h"
#include "widgets/controls.h"
#include "widgets/person/page_helpers.h"

#include <QtCore/QDirIterator>
#include <QtCore/QFileInfo>
#include <QtPdf/QPdfDocument>
#include <QtTest/QtTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLabel>

using namespace quilta;
using namespace quilta::test;

// The macro must stand outside any namespace, so it comes before the anonymous one and spells out
// the type's full name.
Q_DECLARE_METATYPE(quilta::AttachmentKind)

namespace {

// Turns the kind into a word, so data rows can hold plain text and a failed comparison prints
// something readable. There is no default branch, which lets the compiler warn when a new kind is
// added.
QString kindName(AttachmentKind kind) {
    switch (kind) {
    case AttachmentKind::image: return QStringLiteral("image");
    case AttachmentKind::pdf: return QStringLiteral("pdf");
    case AttachmentKind::video: return QStringLiteral("video");
    case AttachmentKind::audio: return QStringLiteral("audio");
    case AttachmentKind::file: break;
    }
    return QStringLiteral("file");
}

// Lists files with paths relative to the folder, so a slash in an entry means a subfolder. Hidden
// files are included because a saved dot file must not go unnoticed. The iterator promises no
// order, hence the sort. A folder that does not exist gives an empty list.
QStringList filesUnder(const QString& dir) {
    QStringList out;
    QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) out.append(QDir(dir).relativeFilePath(it.next()));
    out.sort();
    return out;
}

}  // namespace

// Every test works on its own ViewerTestEnv: it places files on the fake media host, shows a page
// with open(), and then checks the page's state, its widgets and the folders on disk.
class AttachmentViewerTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ViewerTestEnv> env_;

    // Without actions the page receives an empty function, which is how messageActions gets a page
    // with no actions button.
    AttachmentViewerScreen* open(const QString& url, const QString& name, const QString& mime = {},
                                 std::function<void()> actions = {}) {
        return env_->show(new AttachmentViewerScreen(url, name, mime, std::move(actions)));
    }
    // Waits for the state and for the end of the running work together. The state alone could be
    // reached while a download is still being wound up.
    bool waitFor(AttachmentViewerScreen* page, const QString& state) {
        return waitUntil([page, state] { return page->bodyState() == state && !page->isBusy(); }, 10000);
    }

private slots:
    // Qt Test calls init and cleanup around each test function and each data row, so files,
    // downloads and request counts do not carry over from one row to the next.
    void init() { env_ = std::make_unique<ViewerTestEnv>(); }
    void cleanup() { env_.reset(); }

    void resolve_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("mime");
        QTest::addColumn<QString>("shownName");
        QTest::addColumn<QString>("ext");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("resolvedMime");
        // With no name handed in, it comes from the path parameter and not from "dl". The value is
        // decoded and only its last part is kept.
        QTest::newRow("path parameter") << "https://cdn.test/dl?path=docs/report%20Q1.pdf" << "" << ""
                                        << "report Q1.pdf" << "pdf" << "pdf" << "application/pdf";
        // "%zz" is no valid escape, so the name stays as written. Neither name nor address has an
        // extension, which leaves the general type.
        QTest::newRow("invalid percent stays") << "https://cdn.test/x" << "a%zz" << "" << "a%zz" << "" << "file"
                                               << "application/octet-stream";
        // "%FF" is a valid escape, but the byte is not valid UTF-8. Keeping the raw text avoids a
        // replacement character in the name.
        QTest::newRow("invalid UTF-8 stays") << "https://cdn.test/x" << "a%FF.txt" << "" << "a%FF.txt" << "txt" << "file"
                                             << "text/plain";
        // A name made of blanks counts as none, and an empty address has nothing to offer either,
        // so the fixed word is used.
        QTest::newRow("nothing gives anexo") << "" << "  " << "" << "anexo" << "" << "file" << "application/octet-stream";
        // The extension is lowered for the comparison, while the shown name keeps its capitals.
        QTest::newRow("upper-case picture") << "https://cdn.test/p" << "photo.JPEG" << "" << "photo.JPEG" << "jpeg" << "image"
                                            << "image/jpeg";
        // The extension is the last part only, but the type is found from the whole double ending.
        QTest::newRow("tar.gz") << "https://cdn.test/a" << "archive.tar.gz" << "" << "archive.tar.gz" << "gz" << "file"
                                << "application/x-compressed-tar";
        // "markdown" is too long to be taken as an extension, so the one from the address is used.
        // The type still follows the name, so the two results come from different sources.
        QTest::newRow("long extension: the address's") << "https://cdn.test/files/notes.txt" << "notes.markdown" << ""
                                                       << "notes.markdown" << "txt" << "file" << "text/markdown";
        // The extension "bin" alone would give a plain file. The type handed in decides both the
        // kind and the type.
        QTest::newRow("handed-in type wins") << "https://cdn.test/c" << "clip.bin" << "video/quicktime" << "clip.bin" << "bin"
                                             << "video" << "video/quicktime";
        QTest::newRow("sound") << "https://cdn.test/v" << "voice.ogg" << "" << "voice.ogg" << "ogg" << "audio" << "audio/ogg";
        // The name has no extension, so "m4a" from the address settles kind and type, while the
        // shown name stays "take".
        QTest::newRow("type by extension only") << "https://cdn.test/files/take.m4a" << "take" << "" << "take" << "m4a" << "audio"
                                                << "audio/mp4";
        // The escaped slashes are decoded for display. traversalNameStaysInItsFolder checks what
        // the same name turns into on disk.
        QTest::newRow("encoded traversal is only shown") << "https://cdn.test/f" << "..%2F..%2F.bashrc" << "" << "../../.bashrc"
                                                         << "bashrc" << "file" << "application/octet-stream";
        // The query is cut off before the name is taken, and "%20" becomes a blank.
        QTest::newRow("name from the last segment") << "https://cdn.test/media/Plan%20B.png?sig=1" << "" << "" << "Plan B.png"
                                                    << "png" << "image" << "image/png";
        QTest::newRow("unknown kind") << "https://cdn.test/u" << "data.qqq" << "" << "data.qqq" << "qqq" << "file"
                                      << "application/octet-stream";
    }
    void resolve() {
        QFETCH(QString, url);
        QFETCH(QString, name);
        QFETCH(QString, mime);
        QFETCH(QString, shownName);
        QFETCH(QString, ext);
        QFETCH(QString, kind);
        QFETCH(QString, resolvedMime);
        const AttachmentTarget t = AttachmentTarget::resolve(url, name, mime);
        QCOMPARE(t.name, shownName);
        QCOMPARE(t.ext, ext);
        QCOMPARE(kindName(t.kind), kind);
        QCOMPARE(t.mime, resolvedMime);
    }

    // Addresses: local paths stay, relative ones join the chat server.
    void resolveAddress() {
        // Blanks around the path are removed, but the one inside the file name has to survive, or
        // the file would not be found.
        const AttachmentTarget local = AttachmentTarget::resolve(QStringLiteral("  /tmp/a b.pdf "), {}, {});
        QVERIFY(local.local);
        QCOMPARE(local.url, QStringLiteral("/tmp/a b.pdf"));
        QCOMPARE(local.name, QStringLiteral("a b.pdf"));
        const AttachmentTarget relative = AttachmentTarget::resolve(QStringLiteral("media/x.png"), {}, {});
        QVERIFY(!relative.local);
        // Compared with the result of absChat and not with a written-out address, so the test
        // holds for whichever chat server is configured.
        QCOMPARE(relative.url, AppConfig::absChat(QStringLiteral("media/x.png")));
    }

    void shortReason_data() {
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("reason");
        // The exception's name and the trailing code are both removed, leaving the part a user can
        // read.
        QTest::newRow("renderer") << "PdfRendererException: Unable to open document, code 3" << "Unable to open document";
        // Only the first line is kept, so no stack trace reaches the screen.
        QTest::newRow("first line only") << "Exception: broken\nat line 2" << "broken";
        QTest::newRow("plain") << "  InvalidFileFormat " << "InvalidFileFormat";
        // 200 characters are cut to 120 and an ellipsis is added, giving 121.
        QTest::newRow("long") << QString(200, QLatin1Char('x')) << QString(120, QLatin1Char('x')) + QChar(0x2026);
    }
    void shortReason() {
        QFETCH(QString, error);
        QFETCH(QString, reason);
        QCOMPARE(AttachmentTarget::shortReason(error), reason);
    }

    // A valid PDF opens; the pill shows the page once the document tells its count.
    void pdfOpens() {
        env_->media.addFile(QStringLiteral("guide.pdf"), viewerPdf(3), "application/pdf");
        auto* page = open(env_->media.plainUrl(QStringLiteral("guide.pdf")), QStringLiteral("guide.pdf"));
        // Waits for the page count, since the pill text "1 / 3" cannot be formed before the
        // document has loaded.
        QVERIFY(waitUntil([page] { return page->pageCount() > 0; }, 10000));
        QCOMPARE(page->pageCount(), 3);
        QCOMPARE(page->bodyState(), QStringLiteral("pdf"));
        QCOMPARE(page->pageText(), QStringLiteral("1 / 3"));
        env_->settle();
        auto* pill = page->findChild<QLabel*>(QStringLiteral("viewer-page-pill"));
        // The pointer is tested first, so a missing pill fails the check and does not crash the
        // run.
        QVERIFY(pill && pill->isVisible());
        QCOMPARE(pill->text(), QStringLiteral("1 / 3"));
        QCOMPARE(page->bar()->subtitle(), QStringLiteral("PDF document"));
    }

    // No "%PDF-" in the first bytes: the error, the copy gone; a retry downloads again.
    void pdfNotAPdf() {
        // The server declares the file a PDF, so only a look at the bytes can tell that it is not
        // one.
        env_->media.addFile(QStringLiteral("scan.pdf"), "scanner error, no document", "application/pdf");
        auto* page = open(env_->media.plainUrl(QStringLiteral("scan.pdf")), QStringLiteral("scan.pdf"));
        QVERIFY(waitFor(page, QStringLiteral("pdf-error")));
        QCOMPARE(*page->pdfError(), QStringLiteral("The file received is not a valid PDF."));
        // The page must forget the path as well as delete the file, otherwise a later action could
        // use a copy that is gone.
        QVERIFY(!page->localFile());
        QCOMPARE(filesUnder(AttachmentFiles::cacheDir()), QStringList());
        env_->settle();
        auto* box = page->findChild<ErrorBox*>(QStringLiteral("viewer-error"));
        QVERIFY(box);
        QCOMPARE(box->text(), QStringLiteral("The file received is not a valid PDF."));

        // Fixed on the server: "Try again" fetches it afresh and shows it.
        env_->media.addFile(QStringLiteral("scan.pdf"), viewerPdf(1), "application/pdf");
        auto* retry = page->findChild<QAbstractButton*>(QStringLiteral("viewer-retry"));
        QVERIFY(retry && retry->isEnabled());
        retry->click();
        QVERIFY(waitUntil([page] { return page->pageCount() == 1; }, 10000));
        // One request for the bad file and one for the retry, which proves that the second try did
        // not use an old copy.
        QCOMPARE(env_->media.fileRequests(QStringLiteral("scan.pdf")), 2);
    }

    // The same check on the user's own file never deletes it.
    void pdfLocalInvalidKept() {
        // The path is opened directly, with nothing placed on the media host. The page removes a
        // rejected download, so it has to tell its own copies from a file that it was merely
        // pointed at.
        const QString path = env_->cacheRoot.filePath(QStringLiteral("mine.pdf"));
        writeFile(path, "not a pdf at all");
        auto* page = open(path, QStringLiteral("mine.pdf"));
        QVERIFY(waitFor(page, QStringLiteral("pdf-error")));
        QCOMPARE(*page->pdfError(), QStringLiteral("The file received is not a valid PDF."));
        QVERIFY(QFileInfo::exists(path));
    }

    // Looks like a PDF but does not open: the reason in the text, the copy gone.
    void pdfDoesNotOpen() {
        // The text starts with "%PDF-" and so passes the check of the first bytes. The failure
        // then comes from opening the document, a different path from pdfNotAPdf.
        env_->media.addFile(QStringLiteral("broken.pdf"), "%PDF-1.4\nthis is not a document at all\n", "application/pdf");
        auto* page = open(env_->media.plainUrl(QStringLiteral("broken.pdf")), QStringLiteral("broken.pdf"));
        QVERIFY(waitFor(page, QStringLiteral("pdf-error")));
        // Only the text around the brackets is compared, because the reason inside comes from the
        // failed open.
        QVERIFY(page->pdfError()->startsWith(QStringLiteral("Could not open this PDF here (")));
        QVERIFY(page->pdfError()->endsWith(QStringLiteral(").")));
        QCOMPARE(filesUnder(AttachmentFiles::cacheDir()), QStringList());
    }

    // A document that never finishes opening fails after 30 s of the clock, not before.
    void pdfTimeLimit() {
        // The loader is replaced by one that does nothing, so the document reports neither success
        // nor failure. This has to happen before the page is opened.
        AttachmentViewerScreen::pdfLoader() = [](QPdfDocument*, const QString&) {};
        env_->media.addFile(QStringLiteral("slow.pdf"), viewerPdf(1), "application/pdf");
        auto* page = open(env_->media.plainUrl(QStringLiteral("slow.pdf")), QStringLiteral("slow.pdf"));
        // The download must be over and the document created before the clock moves, or the time
        // would pass before the limit applies.
        QVERIFY(waitUntil([page] { return page->document() && !page->isBusy(); }, 10000));
        // Stops one millisecond short of the limit, where no error may show yet. The single
        // millisecond added below then reaches it exactly.
        env_->clock->advance(AttachmentViewerScreen::kPdfOpenLimitMs - 1);
        env_->settle();
        QVERIFY(!page->pdfError());
        env_->clock->advance(1);
        env_->settle();
        QCOMPARE(page->bodyState(), QStringLiteral("pdf-error"));
        QCOMPARE(*page->pdfError(), QStringLiteral("The document took too long to open."));
        // The document is released on a timeout, so a late answer has nothing left to show.
        QVERIFY(!page->document());
    }

    // While one action downloads, another does nothing.
    void busyGuard() {
        env_->media.addFile(QStringLiteral("big.zip"), QByteArray(200000, 'z'), "application/zip");
        auto* page = open(env_->media.plainUrl(QStringLiteral("big.zip")), QStringLiteral("big.zip"));
        QCOMPARE(page->bodyState(), QStringLiteral("file"));
        page->findChild<QAbstractButton*>(QStringLiteral("viewer-download"))->click();
        // Checked right after the click with no wait in between, so the page must mark itself busy
        // at once and not when the download begins to answer.
        QVERIFY(page->isBusy());
        QVERIFY(!page->findChild<QAbstractButton*>(QStringLiteral("viewer-share"))->isEnabled());
        // Calls the action directly, past the disabled button, to show that the action itself
        // refuses while another is running.
        runTask(page->share());
        QVERIFY(waitUntil([page] { return !page->isBusy(); }, 10000));
        QVERIFY(waitUntil([this] { return !filesUnder(env_->downloads.path()).isEmpty(); }, 10000));
        QCOMPARE(viewerShares().size(), 0);
        // One request, one saved file and no share: the second action had no effect and was not
        // queued for later either.
        QCOMPARE(env_->media.fileRequests(QStringLiteral("big.zip")), 1);
        QCOMPARE(filesUnder(env_->downloads.path()), QStringList{QStringLiteral("big.zip")});
    }

    // A name decoded from the address is shown, but saving and sharing use one safe component.
    void traversalNameStaysInItsFolder() {
        // The file on the server has a harmless name. The dangerous part is in the name handed to
        // the page, as it could be in a message.
        env_->media.addFile(QStringLiteral("profile"), "export PATH=/tmp\n", "text/plain");
        auto* page = open(env_->media.plainUrl(QStringLiteral("profile")), QStringLiteral("..%2F..%2F.bashrc"));
        QCOMPARE(page->target().name, QStringLiteral("../../.bashrc"));
        QCOMPARE(page->bar()->title(), QStringLiteral("../../.bashrc"));
        runTask(page->save(false));
        QVERIFY(waitUntil([this] { return !filesUnder(env_->downloads.path()).isEmpty(); }, 10000));
        runTask(page->share());
        QCOMPARE(viewerShares().size(), 1);
        const QStringList saved = filesUnder(env_->downloads.path());
        QCOMPARE(saved.size(), 1);
        // The listing is relative to the downloads folder, so an entry without a slash lies
        // directly in it. The next check makes sure it is not a hidden file.
        QVERIFY(!saved.first().contains(QLatin1Char('/')));
        QVERIFY(!saved.first().startsWith(QLatin1Char('.')));
        const QString sharedFile = viewerShares().first().files.value(0);
        // Compares the whole parent folder, which fails for a subfolder as well as for a path that
        // climbs out.
        QCOMPARE(QFileInfo(sharedFile).absolutePath(), QFileInfo(env_->shared.path()).absoluteFilePath());
        QVERIFY(!QFileInfo(sharedFile).fileName().startsWith(QLatin1Char('.')));
        // filesUnder sees nothing above the downloads folder, so the place the raw name would
        // point to is checked separately.
        QVERIFY(!QFileInfo::exists(QFileInfo(env_->downloads.path() + QStringLiteral("/../../.bashrc")).absoluteFilePath()));
    }

    // "Open with system app" opens a document, never a script.
    void openNeverRunsScripts() {
        env_->media.addFile(QStringLiteral("notes.txt"), "hello", "text/plain");
        env_->media.addFile(QStringLiteral("cleanup.sh"), "#!/bin/sh\nrm -rf /tmp/x\n", "application/x-shellscript");
        auto* notes = open(env_->media.plainUrl(QStringLiteral("notes.txt")), QStringLiteral("notes.txt"));
        runTask(notes->openExternal());
        // The text file goes first to prove that opening works and is counted. Without it, the
        // unchanged count after the script would prove nothing.
        QCOMPARE(env_->opened.size(), 1);
        auto* script = open(env_->media.plainUrl(QStringLiteral("cleanup.sh")), QStringLiteral("cleanup.sh"));
        runTask(script->openExternal());
        QCOMPARE(env_->opened.size(), 1);
    }

    // A failed download of an action ends in the toast with the reason.
    void actionFailureToast() {
        // The file was not placed on the media host, so the download fails.
        auto* page = open(env_->media.plainUrl(QStringLiteral("missing.bin")), QStringLiteral("missing.bin"));
        runTask(page->save(true));
        // The busy mark must be cleared on failure too, or no further action would run on this
        // page.
        QVERIFY(!page->isBusy());
        QVERIFY(ViewerTestEnv::toastText().startsWith(QStringLiteral("Could not download the file. ")));
    }

    // The message's actions: the bar's button, a right click; none without the operation.
    void messageActions() {
        int runs = 0;
        auto* page = open(QStringLiteral("https://cdn.test/x.zip"), QStringLiteral("x.zip"), {}, [&runs] { ++runs; });
        auto* button = page->findChild<QAbstractButton*>(QStringLiteral("viewer-actions"));
        QVERIFY(button);
        button->click();
        QCOMPARE(runs, 1);
        // The event is sent straight to the page and handled before sendEvent returns, so the
        // count can be checked at once. It uses the same function as the button, hence 2.
        QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(10, 200), page->mapToGlobal(QPoint(10, 200)));
        QCoreApplication::sendEvent(page, &menu);
        QCOMPARE(runs, 2);
        auto* plain = open(QStringLiteral("https://cdn.test/y.zip"), QStringLiteral("y.zip"));
        QVERIFY(!plain->findChild<QAbstractButton*>(QStringLiteral("viewer-actions")));
    }

    // Pictures carry the sign-in only to the platform's own servers over https.
    void pictureCredentials_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("auth");
        QTest::newRow("maker's domain over https") << "https://files.vareno.example/a.png" << true;
        // Same host as the row above, so the scheme alone makes the difference: without encryption
        // the credentials stay back.
        QTest::newRow("maker's domain over http") << "http://files.vareno.example/a.png" << false;
        // The host ends with the same letters as the maker's domain but has no dot before them. A
        // plain comparison of endings would accept it.
        QTest::newRow("look-alike domain") << "https://evilvareno.example/a.png" << false;
        QTest::newRow("another host") << "https://photos.test/a.png" << false;
    }
    void pictureCredentials() {
        QFETCH(QString, url);
        QFETCH(bool, auth);
        auto* page = open(url, QStringLiteral("a.png"));
        auto* image = page->findChild<ViewerImage*>(QStringLiteral("viewer-image"));
        QVERIFY(image);
        QCOMPARE(image->sendsAuth(), auth);
        // The picture is decoded at twice the window's width in device pixels, which leaves detail
        // for zooming in. A window 400 wide at a ratio of 1.5 gives 1200. Rounding matters because
        // the ratio can be a fraction.
        QCOMPARE(image->decodeWidth(), int(std::round(env_->window->width() * 2 * page->devicePixelRatioF())));
    }

    // Zoom stays between 1 and 6.
    void pictureZoomBounds() {
        ViewerImage image(QString(), false);
        // The size is set by hand because no page lays the widget out. It makes the point (200,
        // 150) the centre of the picture area.
        image.resize(400, 300);
        image.setZoom(10, QPointF(200, 150));
        QCOMPARE(image.zoom(), ViewerImage::kMaxZoom);
        // 0.2 is below the lower bound and comes back as 1, so the picture cannot be made smaller
        // than its normal view.
        image.setZoom(0.2, QPointF(200, 150));
        QCOMPARE(image.zoom(), 1.0);
    }
};

QUILTA_TEST(AttachmentViewerTest)
#include "test_attachment_viewer.moc"
