// Saving and opening attachments: safe file names, unique targets in Downloads, the save dialog
// fallback, what is never opened, the folder reveal, and the scan confirmation before a fetch.
#include "media_test_env.h"
#include "support/test_registry.h"

#include "core/media/attachment_ref.h"
#include "core/media/downloads_in_flight.h"
#include "core/models/message.h"
#include "core/net/app_messenger.h"
#include "widgets/media/attachment_download.h"
#include "widgets/overlay.h"
#include "widgets/text_block.h"
#include "widgets/toast.h"
#include "widgets/ui_style.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtTest/QtTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QCheckBox>

using namespace quilta;
using namespace quilta::test;

namespace {

struct DownloadFixture : MediaTestEnv {
    QTemporaryDir downloads;
    QWidget window;
    QList<QUrl> opened;
    // Read at the moment of each open, through the captured fixture, so a test can set it to false
    // after construction and have the next open fail.
    bool openAnswer = true;
    // Stays empty unless a test installs a save dialog that appends to it; the fixture installs
    // none.
    QList<SaveRequest> dialogs;

    DownloadFixture() {
        signInForMedia();
        // The reset comes before the two hooks are assigned, so it cannot touch what is set below.
        AttachmentDownload::resetForTest();
        const QString dir = downloads.path();
        AttachmentDownload::downloadsDir() = [dir] { return std::optional<QString>(dir); };
        // Records the address instead of starting a program. The lambda holds a plain pointer to
        // this fixture, so it must not be called once the fixture is gone; the folder hook above
        // copies its path and has no such tie.
        AttachmentDownload::openUrl() = [this](const QUrl& u) {
            opened.append(u);
            return openAnswer;
        };
        window.resize(800, 600);
        window.show();
        messengerKey().attach(&window);
        navigatorKey().attach(&window);
    }
    // The body runs while the window still exists, so both keys let go of it before it is
    // destroyed. The app messenger is cleared here as well because a failed check returns early
    // from a test, before the test's own clearing line, and that messenger is a local of the test.
    // The base class then resets the attachment cache.
    ~DownloadFixture() {
        setAppMessenger(nullptr);
        messengerKey().attach(nullptr);
        navigatorKey().attach(nullptr);
        AttachmentDownload::resetForTest();
    }
    // Sorted by name, so "Report (1).pdf" comes before "Report.pdf": a space sorts before a dot.
    // Hidden files are not listed, because the filter does not ask for them.
    QStringList savedFiles() const { return QDir(downloads.path()).entryList(QDir::Files, QDir::Name); }
};

// A failed open marks the running test as failed but returns only from this helper, so the caller
// goes on. The execute bit is added to the permissions the new file already has, after the content
// is written and closed.
void writeFile(const QString& path, const QByteArray& bytes, bool executable = false) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    if (executable) f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
}

// Gives an empty string both for no bar and for a bar without a text block, so a missing bar shows
// up as a failed text comparison and not as a crash.
QString barText(QWidget* bar) {
    auto* text = bar ? bar->findChild<TextBlock*>("message-bar-text") : nullptr;
    return text ? text->text() : QString();
}

// Lets a test act while a task is still waiting, for instance on a dialog. The task is taken by
// value, so the coroutine owns it; the flag is a plain pointer and must outlive the task. Callers
// drop the returned task and poll the flag.
QCoro::Task<void> markDone(QCoro::Task<void> task, bool* done) {
    // The flag is set only after a normal end. An exception leaves the coroutine at this point,
    // and a test polling the flag then runs into its time limit.
    co_await std::move(task);
    *done = true;
}

}  // namespace

// The first group checks naming and file type rules on plain values and small temporary files. The
// second group runs whole downloads, opens and reveals, nearly all of them in a fixture of their
// own, so no saved file or recorded address carries over between tests. A slot ending in _data
// supplies the rows for the slot of the same name.
class AttachmentDownloadTest : public QObject {
    Q_OBJECT
private slots:
    void fileSystemNames_data();
    void fileSystemNames();
    void namesFromAddresses_data();
    void namesFromAddresses();
    void uniqueTargets();
    void refFromMessage_data();
    void refFromMessage();
    void launchableFiles_data();
    void launchableFiles();

    void savesIntoDownloadsWithoutOverwriting();
    void serverNameCannotLeaveDownloads();
    void noDownloadsFolderOpensSaveDialog();
    void failedDownloadShowsWhy();
    void runningDownloadIsKnownWithItsProgress();
    void sameAddressTwiceCountsUntilBothEnd();
    void openingNeverRunsPrograms();
    void openFailureSaysNoApp();
    void revealUsesHostThenParentFolder();
    void dangerFileNeedsConfirmationBeforeFetch();
    void warnFileRefusedFetchesNothing();
};

// Expected names follow from dropping leading dots and turning each forbidden character into one
// underscore. "../../.bashrc" loses its first two dots, and the two slashes become underscores:
// "_.._.bashrc". A name with nothing left becomes "arquivo", while "/:*?" keeps its four
// underscores.
void AttachmentDownloadTest::fileSystemNames_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << "Relatório 2024.pdf" << QString::fromUtf8("Relatório 2024.pdf");
    QTest::newRow("leading dots") << "...hidden.txt" << "hidden.txt";
    QTest::newRow("only dots") << ".." << "arquivo";
    QTest::newRow("single dot") << "." << "arquivo";
    QTest::newRow("forbidden only") << "/:*?" << "____";
    QTest::newRow("empty") << "" << "arquivo";
    QTest::newRow("blank") << "   " << "arquivo";
    QTest::newRow("traversal") << "../../.bashrc" << "_.._.bashrc";
    // Percent signs are ordinary characters here: the name is not decoded, so only the leading
    // dots go.
    QTest::newRow("decoded traversal") << "..%2F..%2F.bashrc" << "%2F..%2F.bashrc";
    QTest::newRow("windows path") << "C:\\Users\\x.doc" << "C__Users_x.doc";
    QTest::newRow("control chars") << QStringLiteral("a\tb\nc\u0007.txt") << "a_b_c_.txt";
    QTest::newRow("right-to-left override") << QStringLiteral("invoice\u202Efdp.exe") << "invoice_fdp.exe";
    QTest::newRow("DEL and C1") << QStringLiteral("a\u007Fb\u0085c") << "a_b_c";
    // The limit is 180 characters with the extension inside it: 175 letters and the 5 of ".docx".
    QTest::newRow("200 chars, 5-char extension") << QString(195, QLatin1Char('a')) + ".docx"
                                                 << QString(175, QLatin1Char('a')) + ".docx";
    // An extension of 12 characters, dot included, is too long to be kept: the name is simply cut
    // to its first 180 characters.
    QTest::newRow("200 chars, 12-char extension") << QString(188, QLatin1Char('b')) + ".averylongex"
                                                  << QString(180, QLatin1Char('b'));
    // This character takes 3 bytes in UTF-8, so the byte limit of 240 bites before the character
    // limit: 78 * 3 + 4 = 238 fits, 79 * 3 + 4 = 241 does not.
    QTest::newRow("wide characters fit the file system") << QString(150, QChar(0x65E5)) + ".pdf"
                                                         << QString(78, QChar(0x65E5)) + ".pdf";
}

void AttachmentDownloadTest::fileSystemNames() {
    QFETCH(QString, name);
    QFETCH(QString, expected);
    const QString out = AttachmentNames::fileSystemName(name);
    QCOMPARE(out, expected);
    // These three checks hold for every row, whatever its expected text: the result stays a single
    // path component, is no directory reference and fits the limit in bytes, not characters.
    QVERIFY(!out.contains('/'));
    QVERIFY(out != "." && out != "..");
    QVERIFY(out.toUtf8().size() <= 240);
}

void AttachmentDownloadTest::namesFromAddresses_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("expected");
    QTest::newRow("path segment") << "https://h/files/report.pdf?sig=1" << "report.pdf";
    QTest::newRow("trailing slash") << "https://h/files/dir/" << "dir";
    QTest::newRow("encoded") << "https://h/f/my%20file.pdf" << "my file.pdf";
    // The value of the path parameter wins over the "download.php" segment. It is decoded first
    // and then cut at its last slash, which leaves "nota fiscal.pdf".
    QTest::newRow("path parameter") << "https://h/download.php?path=uploads%2F2024%2Fnota%20fiscal.pdf" << "nota fiscal.pdf";
    QTest::newRow("path parameter slashes") << "https://h/download.php?path=a/b/c.txt" << "c.txt";
    // In the address path the cut comes before the decoding, so the encoded slashes survive into
    // the name. The result is therefore not fit for the file system until fileSystemName has
    // handled it.
    QTest::newRow("encoded traversal") << "https://h/f/..%2F..%2F.bashrc" << "../../.bashrc";
    // The byte FF never occurs in valid UTF-8, so the segment keeps its encoded form.
    QTest::newRow("bad utf-8 kept") << "https://h/f/a%FF.txt" << "a%FF.txt";
    QTest::newRow("no path") << "https://h" << "";
    QTest::newRow("empty") << "" << "";
}

void AttachmentDownloadTest::namesFromAddresses() {
    QFETCH(QString, url);
    QFETCH(QString, expected);
    QCOMPARE(AttachmentNames::nameFromUrl(url), expected);
}

// A name counts as taken once a file stands there, so each target is written before the next one
// is asked for. The number goes before the extension, or at the end when there is none as with
// README, and the wish ".." is turned into "arquivo" before the search.
void AttachmentDownloadTest::uniqueTargets() {
    QTemporaryDir dir;
    const QString first = AttachmentNames::uniqueTarget(dir.path(), "a.pdf");
    QCOMPARE(first, dir.filePath("a.pdf"));
    writeFile(first, "1");
    const QString second = AttachmentNames::uniqueTarget(dir.path(), "a.pdf");
    QCOMPARE(second, dir.filePath("a (1).pdf"));
    writeFile(second, "2");
    QCOMPARE(AttachmentNames::uniqueTarget(dir.path(), "a.pdf"), dir.filePath("a (2).pdf"));
    writeFile(dir.filePath("README"), "x");
    QCOMPARE(AttachmentNames::uniqueTarget(dir.path(), "README"), dir.filePath("README (1)"));
    writeFile(dir.filePath("arquivo"), "x");
    QCOMPARE(AttachmentNames::uniqueTarget(dir.path(), ".."), dir.filePath("arquivo (1)"));
}

void AttachmentDownloadTest::refFromMessage_data() {
    QTest::addColumn<QJsonObject>("json");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("fileName");
    const QString chat = QStringLiteral("https://chat.vareno.example/");
    // A relative address is joined to the chat server's with a single slash, and the blanks round
    // the given name are trimmed.
    QTest::newRow("named") << QJsonObject{{"id", 1}, {"attachment_url", "/up/x.bin"}, {"attachment_name", " Plan.xlsx "}}
                           << chat + "up/x.bin" << "Plan.xlsx";
    QTest::newRow("name from path parameter")
        << QJsonObject{{"id", 1}, {"attachment_url", "https://cdn.test/dl?path=a%2Fnota%20fiscal.pdf"}}
        << "https://cdn.test/dl?path=a%2Fnota%20fiscal.pdf" << "nota fiscal.pdf";
    // This address yields no file name, so the kind decides the fallback: "imagem.jpg" for an
    // image. The row below has no kind and gets "arquivo".
    QTest::newRow("image fallback") << QJsonObject{{"id", 1}, {"attachment_url", "https://cdn.test/"}, {"attachment_kind", "image"}}
                                    << "https://cdn.test/" << "imagem.jpg";
    QTest::newRow("nothing") << QJsonObject{{"id", 1}} << "" << "arquivo";
}

void AttachmentDownloadTest::refFromMessage() {
    QFETCH(QJsonObject, json);
    QFETCH(QString, url);
    QFETCH(QString, fileName);
    // Must be the same address as the one the data rows build their expected URL from.
    qputenv("QUILTA_CHAT_URL", "https://chat.vareno.example/");
    AppConfig::resetForTest();
    const AttachmentRef ref = AttachmentRef::fromMessage(Message::fromJson(json));
    // Undone before the comparisons: a failed QCOMPARE returns at once and would leave the
    // variable set for the tests that follow.
    qunsetenv("QUILTA_CHAT_URL");
    AppConfig::resetForTest();
    QCOMPARE(ref.url, url);
    QCOMPARE(ref.fileName, fileName);
}

// Extension, content and the execute bit can each make a file launchable on its own: "run.sh" has
// no shebang, "tool" has no extension, and "data.bin" has only the bit.
void AttachmentDownloadTest::launchableFiles_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("executable");
    QTest::addColumn<bool>("launchable");
    QTest::newRow("pdf") << "a.pdf" << QByteArray("%PDF-1.4") << false << false;
    QTest::newRow("text") << "notes.txt" << QByteArray("hello") << false << false;
    QTest::newRow("shell script") << "run.sh" << QByteArray("echo hi") << false << true;
    QTest::newRow("shebang without extension") << "tool" << QByteArray("#!/bin/sh\nrm -rf ~") << false << true;
    QTest::newRow("desktop entry") << "app.desktop" << QByteArray("[Desktop Entry]\nExec=sh") << false << true;
    QTest::newRow("windows program") << "setup.exe" << QByteArray("MZ") << false << true;
    // The literal is split because E is a hex digit and would be read as part of the \x7F escape.
    // The length 7 covers the 7F byte, the letters ELF and three more bytes; the zero bytes after
    // them only add size.
    QTest::newRow("elf disguised as pdf") << "paper.pdf" << QByteArray("\x7F" "ELF\x02\x01\x01", 7) + QByteArray(64, '\0')
                                          << false << true;
    QTest::newRow("executable bit") << "data.bin" << QByteArray("x") << true << true;
    QTest::newRow("python") << "x.py" << QByteArray("print(1)") << false << true;
}

void AttachmentDownloadTest::launchableFiles() {
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(bool, executable);
    QFETCH(bool, launchable);
    QTemporaryDir dir;
    writeFile(dir.filePath(name), content, executable);
    QCOMPARE(AttachmentNames::isLaunchable(dir.filePath(name)), launchable);
}

void AttachmentDownloadTest::savesIntoDownloadsWithoutOverwriting() {
    DownloadFixture f;
    f.media.addFile("r.pdf", "%PDF-report", "application/pdf");
    const AttachmentRef ref{f.media.plainUrl("r.pdf"), "Report.pdf", "application/pdf", {}};
    runTask(AttachmentDownload::download(ref));
    runTask(AttachmentDownload::download(ref));
    QCOMPARE(f.savedFiles(), (QStringList{"Report (1).pdf", "Report.pdf"}));
    QCOMPARE(readAllOf(QDir(f.downloads.path()).filePath("Report (1).pdf")), QByteArray("%PDF-report"));
    QCOMPARE(f.media.fileRequests("r.pdf"), 1);  // the cache copy stays and is reused

    QWidget* bar = AttachmentDownload::savedNotice();
    QVERIFY(bar);
    QCOMPARE(bar->objectName(), QString("download-saved"));
    QCOMPARE(barText(bar), "Saved: Report (1).pdf\nin " + QFileInfo(f.downloads.path()).absoluteFilePath());
    // The folder stands on a line of its own: the bar lays the text out over two lines.
    auto* text = bar->findChild<TextBlock*>("message-bar-text");
    // At a width of 2000 the text has no need to wrap, so a second line can only come from the
    // line break in it. One pixel is allowed for rounding.
    const double oneLine = TextBlock::heightFor(uiFont(14), QStringLiteral("Saved"), 2000, 0, 3);
    QVERIFY2(TextBlock::heightFor(uiFont(14), barText(bar), 2000, 0, 3) >= 2 * oneLine - 1, "the break is kept");
    QVERIFY(text->heightForWidth(2000) >= 2 * oneLine - 1);
    auto* open = bar->findChild<QAbstractButton*>("download-open");
    QVERIFY(open && bar->findChild<QAbstractButton*>("download-reveal"));
    open->click();
    QTRY_COMPARE(f.opened.size(), 1);
    QCOMPARE(f.opened.first(), QUrl::fromLocalFile(QDir(f.downloads.path()).filePath("Report (1).pdf")));
}

void AttachmentDownloadTest::serverNameCannotLeaveDownloads() {
    DownloadFixture f;
    // Answers the whole media route, so the file need not be registered under its odd name.
    f.servers.chat().on(f.media.route(), Reply::text("alias ls=rm", "text/plain"));
    const QString url = f.media.plainUrl("..%2F..%2F.bashrc");
    AttachmentRef ref{url, AttachmentNames::nameFromUrl(url), {}, {}};
    // The name still climbs two folders at this point. That is intended: the test shows that the
    // download itself cleans it, whatever the reference holds.
    QCOMPARE(ref.fileName, QString("../../.bashrc"));
    runTask(AttachmentDownload::download(ref));
    QCOMPARE(f.savedFiles(), QStringList{"_.._.bashrc"});
    QDir parent(f.downloads.path());
    parent.cdUp();
    QVERIFY(!QFileInfo::exists(parent.filePath(".bashrc")));
    QVERIFY(!QFileInfo::exists(QDir(f.cacheRoot.path()).filePath(".bashrc")));
}

void AttachmentDownloadTest::noDownloadsFolderOpensSaveDialog() {
    DownloadFixture f;
    f.media.addFile("n.txt", "note");
    // Replaces the fixture's folder with none, which sends the download to the save dialog.
    AttachmentDownload::downloadsDir() = [] { return std::optional<QString>(); };
    const QString chosen = f.downloads.filePath("chosen.txt");
    // Plays the user's choice: it records the request, writes the bytes to another name than the
    // suggested one and returns that address. The notice must then show "chosen.txt".
    AttachmentDownload::saveDialog() = [&f, chosen](const SaveRequest& r) {
        f.dialogs.append(r);
        QFile out(chosen);
        out.open(QIODevice::WriteOnly);
        out.write(r.bytes);
        return std::optional<QUrl>(QUrl::fromLocalFile(chosen));
    };
    runTask(AttachmentDownload::download({f.media.plainUrl("n.txt"), "../n:ote.txt", {}, {}}));
    QCOMPARE(f.dialogs.size(), 1);
    QCOMPARE(f.dialogs.first().title, QString("Save as"));
    // The suggestion is already cleaned: the leading dots are dropped, and the slash and the colon
    // each become an underscore.
    QCOMPARE(f.dialogs.first().suggestedName, QString("_n_ote.txt"));
    QCOMPARE(f.dialogs.first().bytes, QByteArray("note"));
    QCOMPARE(f.dialogs.first().mime, QString("text/plain"));
    QCOMPARE(barText(AttachmentDownload::savedNotice()).section('\n', 0, 0), QString("Saved: chosen.txt"));

    // Cancelled: nothing shown, nothing written.
    AttachmentDownload::resetForTest();
    // An empty answer is how the dialog reports a cancel.
    AttachmentDownload::saveDialog() = [](const SaveRequest&) { return std::optional<QUrl>(); };
    runTask(AttachmentDownload::saveAs({f.media.plainUrl("n.txt"), "n.txt", {}, {}}));
    QVERIFY(!AttachmentDownload::savedNotice());
}

void AttachmentDownloadTest::failedDownloadShowsWhy() {
    DownloadFixture f;
    // The file was never added to the media host, so the fetch fails. A message bar must appear,
    // but not as a saved notice.
    runTask(AttachmentDownload::download({f.media.plainUrl("gone.bin"), "gone.bin", {}, {}}));
    QVERIFY(f.savedFiles().isEmpty());
    QVERIFY(messengerKey().currentBar());
    QVERIFY(!AttachmentDownload::savedNotice());
}

void AttachmentDownloadTest::runningDownloadIsKnownWithItsProgress() {
    DownloadFixture f;
    // The delayed answer keeps the download in flight while the checks right after its start run.
    f.servers.chat().on(f.media.route(), Reply::text(QByteArray(64 * 1024, 'x'), "application/octet-stream").after(300));
    const QString url = f.media.plainUrl("big.bin");
    // Two levels of optional: the outer one is empty when no download runs for the address, the
    // inner one when a download runs but its size is unknown.
    QList<std::optional<std::optional<double>>> seen;
    // Each signal stores the progress as it stands at that moment, so the list becomes a log of
    // states. It refers to a local list and is disconnected at the end of the test.
    const auto c = QObject::connect(&DownloadsInFlight::I(), &DownloadsInFlight::changed, &f.window,
                                    [&seen](const QString& u) { seen.append(DownloadsInFlight::I().progressOf(u)); });
    bool done = false;
    markDone(AttachmentDownload::download({url, "big.bin", {}, {}}, &f.window), &done);
    QVERIFY(DownloadsInFlight::I().running(url));
    QVERIFY(!DownloadsInFlight::I().progressOf(url)->has_value());  // size not known yet
    QTRY_VERIFY(done);
    QVERIFY(!DownloadsInFlight::I().running(url));
    QCOMPARE(f.savedFiles(), QStringList{"big.bin"});
    // began without a size, received everything, ended
    QVERIFY(seen.size() >= 3);
    // The shortest log is running without a size, 1.0, not running. The size check above also
    // keeps the index of the last but one entry valid.
    QVERIFY(seen.first().has_value() && !seen.first()->has_value());
    QCOMPARE(seen.at(seen.size() - 2), std::optional<std::optional<double>>(std::optional<double>(1.0)));
    QVERIFY(!seen.last().has_value());
    QObject::disconnect(c);
}

// Each scope counts as one running download of the address. When the inner one ends, the count
// falls from 2 to 1, so the address still runs and keeps its last progress, 7.0 cut down to 1.0.
void AttachmentDownloadTest::sameAddressTwiceCountsUntilBothEnd() {
    const QString url = QStringLiteral("https://chat.quilta.test/media/twice.bin");
    {
        const DownloadInFlightScope first(url);
        {
            const DownloadInFlightScope second(url);
            DownloadsInFlight::I().report(url, 0.5);
            DownloadsInFlight::I().report(url, 7.0);  // clamped
        }
        QVERIFY(DownloadsInFlight::I().running(url));
        QCOMPARE(*DownloadsInFlight::I().progressOf(url), std::optional<double>(1.0));
    }
    QVERIFY(!DownloadsInFlight::I().running(url));
    DownloadsInFlight::I().report(url, 0.2);  // after the end: ignored
    QVERIFY(!DownloadsInFlight::I().running(url));
}

void AttachmentDownloadTest::openingNeverRunsPrograms() {
    DownloadFixture f;
    f.media.addFile("install.sh", "#!/bin/sh\necho pwned");
    runTask(AttachmentDownload::openExternal({f.media.plainUrl("install.sh"), "install.sh", {}, {}}));
    QVERIFY(f.opened.isEmpty());
    QWidget* bar = AttachmentDownload::savedNotice();
    QVERIFY(bar);
    QCOMPARE(bar->objectName(), QString("download-blocked"));
    QVERIFY(!bar->findChild<QAbstractButton*>("download-open"));
    // The script was fetched into the cache and not into Downloads, so the folder shown is the
    // cache directory.
    bar->findChild<QAbstractButton*>("download-reveal")->click();
    // No host answers the reveal: the folder (never the file) opens.
    QTRY_COMPARE(f.opened.size(), 1);
    QCOMPARE(f.opened.first(), QUrl::fromLocalFile(AttachmentFiles::cacheDir()));

    f.media.addFile("doc.pdf", "%PDF-1.4");
    runTask(AttachmentDownload::openExternal({f.media.plainUrl("doc.pdf"), "doc.pdf", {}, {}}));
    // The count includes the folder opened by the reveal above. No polling is needed, as runTask
    // returns once the open has ended.
    QCOMPARE(f.opened.size(), 2);
    QCOMPARE(f.opened.last().toLocalFile(), AttachmentFiles::cacheFile(f.media.plainUrl("doc.pdf"), "doc.pdf"));
}

// The opener is asked once and refuses; the user must then see a message bar.
void AttachmentDownloadTest::openFailureSaysNoApp() {
    DownloadFixture f;
    f.openAnswer = false;
    const QString path = f.downloads.filePath("a.pdf");
    writeFile(path, "%PDF-1.4");
    runTask(AttachmentDownload::openFile(path));
    QCOMPARE(f.opened.size(), 1);
    QVERIFY(messengerKey().currentBar());
}

void AttachmentDownloadTest::revealUsesHostThenParentFolder() {
    DownloadFixture f;
    const QString path = f.downloads.filePath("a.pdf");
    writeFile(path, "x");
    bridge::Messenger messenger;
    QVariant received;
    QVariant answer = true;
    // The answer is captured by reference, so changing the variable changes the next reply without
    // a new handler.
    messenger.setHandler("quilta/desktop_native", [&](const bridge::MethodCall& call, const bridge::MethodResult& result) {
        QCOMPARE(call.method, QString("revealFile"));
        received = call.arguments;
        result.success(answer);
    });
    setAppMessenger(&messenger);
    runTask(AttachmentDownload::revealInFolder(path));
    QCOMPARE(received.toMap().value("path").toString(), path);
    QVERIFY(f.opened.isEmpty());

    answer = false;
    runTask(AttachmentDownload::revealInFolder(path));
    // A host that answers false is treated like no host: the parent folder opens. With true,
    // above, nothing was opened, so this is the first entry and the run without a messenger adds
    // the second.
    QCOMPARE(f.opened, QList<QUrl>{QUrl::fromLocalFile(f.downloads.path())});

    setAppMessenger(nullptr);
    runTask(AttachmentDownload::revealInFolder(path));
    QCOMPARE(f.opened.size(), 2);
}

void AttachmentDownloadTest::dangerFileNeedsConfirmationBeforeFetch() {
    DownloadFixture f;
    f.media.addFile("x.docm", "macro doc");
    f.media.requireAck("x.docm");
    const QJsonObject scan{{"status", "danger"}, {"reasons", QJsonArray{QJsonObject{{"code", "macro"}}}}};
    const AttachmentRef ref{f.media.plainUrl("x.docm"), "x.docm", {}, scan};
    bool done = false;
    // The task waits for the user's answer, so it is started without blocking and the test plays
    // the user.
    markDone(AttachmentDownload::download(ref, &f.window), &done);
    QWidget* dialog = nullptr;
    // Polls until the dialog exists and keeps the pointer found by the last try.
    QTRY_VERIFY((dialog = f.window.findChild<QWidget*>("scan-dialog")) != nullptr);
    QCOMPARE(f.media.fileRequests("x.docm"), 0);  // nothing fetched while the question is open
    dialog->findChild<QCheckBox*>("scan-ack")->click();
    dialog->findChild<QAbstractButton*>("scan-confirm")->click();
    QTRY_VERIFY(done);
    QCOMPARE(f.media.fileRequests("x.docm"), 1);
    // The confirmation travels with the request: the fetch carries ack=1.
    QCOMPARE(f.servers.chat().requests(f.media.route()).last().queryValue("ack"), QString("1"));
    QCOMPARE(f.savedFiles(), QStringList{"x.docm"});
}

// A "warn" status asks first too, here on the way to opening a file. After a cancel the task still
// ends normally, with no request sent and nothing opened.
void AttachmentDownloadTest::warnFileRefusedFetchesNothing() {
    DownloadFixture f;
    f.media.addFile("w.zip", "zip");
    const AttachmentRef ref{f.media.plainUrl("w.zip"), "w.zip", {}, QJsonObject{{"status", "warn"}}};
    bool done = false;
    markDone(AttachmentDownload::openExternal(ref, &f.window), &done);
    QWidget* dialog = nullptr;
    QTRY_VERIFY((dialog = f.window.findChild<QWidget*>("scan-dialog")) != nullptr);
    dialog->findChild<QAbstractButton*>("scan-cancel")->click();
    QTRY_VERIFY(done);
    QCOMPARE(f.media.fileRequests("w.zip"), 0);
    QVERIFY(f.opened.isEmpty());
}

QUILTA_TEST(AttachmentDownloadTest)
#include "test_attachment_download.moc"
