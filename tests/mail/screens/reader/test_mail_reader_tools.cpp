// The reader's tools against the fake mail server: the web client's routes, the HTML copy and
// its file name, printing to PDF, the share-link dialog, the AI menu, panel and automatic
// translation switch; pictures of the share dialog and the AI panel.
#include "core/text/app_lang.h"
#include "mail/core/inline_pictures.h"
#include "mail/core/util.h"
#include "mail/l10n/l.h"
#include "mail/widgets/common.h"
#include "mail/widgets/dialog_shell.h"
#include "mail/screens/reader/reader_screen.h"
#include "mail/screens/reader/reader_share.h"
#include "mail/widgets/mail_files.h"
#include "mail/mail_home_env.h"
#include "mail/mail_test_env.h"
#include "support/run_task.h"
#include "support/test_files.h"
#include "support/test_registry.h"
#include "support/wait_until.h"

#include <QtCore/QBuffer>
#include <QtPrintSupport/QPrinter>
#include <QtTest/QtTest>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

using namespace lettra;
using namespace quilta::test;

namespace {

// Where the tests save their pictures. qEnvironmentVariable() gives an empty string for an unset
// variable as well as for an empty one, so both fall back to the system's temp directory. The
// directory is not created here: if it does not exist, save() returns false and the QVERIFY around
// it fails.
QString toolsGalleryDir() {
    const QString env = qEnvironmentVariable("QUILTA_GALLERY_DIR");
    return env.isEmpty() ? QDir::tempPath() : env;
}

// Builds the reader's parameters from the same rows the fake mailbox was loaded with, so the row
// and the server agree. The row is picked by uid; if no row has it, p.row stays
// default-constructed, and if two rows share it, the later one wins. The folder is fixed to INBOX.
ReaderScreen::Params toolsParams(const QJsonArray& rows, int uid) {
    ReaderScreen::Params p;
    p.folder = QStringLiteral("INBOX");
    for (const QJsonValue& v : rows)
        if (v.toObject().value(QStringLiteral("uid")).toInt() == uid) p.row = MailRow::fromJson(v.toObject());
    return p;
}

// A mail built by hand, without the server. The angle brackets in the sender's name are there for
// htmlCopy(), which expects them escaped. Passing an empty html and a text makes it a plain mail.
MailMessage toolsMail(const QString& subject, const QString& html, const QString& text = {}) {
    MailMessage m;
    m.uid = 9;
    m.folder = QStringLiteral("INBOX");
    m.subject = subject;
    m.fromName = QStringLiteral("Lena <Ops>");
    m.fromAddr = QStringLiteral("lena@portops.example");
    m.to = QStringLiteral("demo@quilta.test");
    m.date = QDateTime(QDate(2026, 12, 16), QTime(10, 20), Qt::UTC);
    m.html = html;
    m.text = text;
    return m;
}

// Lists the menu's entries in order by the id in QAction::data(), not by caption, so the
// comparisons hold in whatever language the UI runs. Separators carry no id and are skipped.
QStringList toolsActions(QMenu* menu) {
    QStringList out;
    for (QAction* a : menu->actions())
        if (!a->isSeparator()) out.append(a->data().toString());
    return out;
}

// A long Portuguese mail (the UI in English) so that automatic translation has something to do.
const char* kToolsLongText = "Prezados, o navio vai chegar na sexta-feira de manhã e o berço está confirmado para o dia todo com a equipe.";

}  // namespace

// QtTest runs the private slots as tests: a slot named x_data() fills the table for x(), which
// then runs once per row and reads it with QFETCH. init() and cleanup() surround each of those
// runs. Much of what the tests touch is process-wide (language, desktop hooks, message bar,
// translations), so a test that changes more of it needs a matching reset.
class MailReaderToolsTest : public QObject {
    Q_OBJECT
private slots:
    // Translations and toasts outlive a ReaderState or a screen. Without this, a toast from an
    // earlier test could satisfy a check on current(), and a kept translation could spare the
    // request that a test counts.
    void init() {
        ReaderState::clearTranslations();
        MailMessageBar::I().resetForTest();
    }
    // QtTest calls this after a failed check too, when the rest of the test's body was skipped.
    // That matters for the hooks: the tests' lambdas capture locals such as `copied` and `urls` by
    // reference, so they must not be called once the test has returned.
    void cleanup() {
        quilta::AppLang::resetForTest();
        MailDesktop::resetForTest();
        ReaderScreen::replyPrompt() = {};
    }

    // The expected routes follow three cases: INBOX and its known subfolders map to fixed words,
    // another folder below INBOX becomes "tag/" plus its encoded name, and a folder outside INBOX
    // falls back to the inbox route.
    void webmailRoutes_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("route");
        QTest::newRow("inbox") << "INBOX" << "inbox";
        QTest::newRow("sent") << "INBOX.Sent" << "enviados";
        QTest::newRow("drafts") << "INBOX.Drafts" << "rascunhos";
        QTest::newRow("spam") << "INBOX.spam" << "spam";
        QTest::newRow("trash") << "INBOX.Trash" << "lixeira";
        // The leading "INBOX." is cut off and the rest is the tag: the second dot stays as it is,
        // while the blank becomes %20.
        QTest::newRow("tag with dot and blank") << "INBOX.Clients.North East" << "tag/Clients.North%20East";
        // The marks ! ~ * ' ( ) stay, while & becomes %26 and ç becomes its two UTF-8 bytes,
        // %C3%A7. The slash has to become %2F, because a bare one would add a segment to a route
        // that is itself split by slashes and ends in the uid.
        QTest::newRow("tag kept marks, encoded others") << QString::fromUtf8("INBOX.a!~*'()&/ç") << "tag/a!~*'()%26%2F%C3%A7";
        QTest::newRow("no INBOX prefix") << "Archive" << "inbox";
    }
    void webmailRoutes() {
        QFETCH(QString, folder);
        QFETCH(QString, route);
        QCOMPARE(ReaderShare::webmailRoute(folder), route);
        // The address is the base address, "/#", the route and the uid: INBOX.Sent with uid 42
        // ends in "/#enviados/42".
        QCOMPARE(ReaderShare::webmailAddress(folder, 42), AppConfig::baseUrl() + QStringLiteral("/#") + route + QStringLiteral("/42"));
    }

    // The table fixes how a subject becomes a file name: unwanted characters are replaced one for
    // one, the stem is cut, and a stem with nothing usable in it falls back to "email".
    void copyNames_data() {
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("name");
        // The limit of 40 applies to the stem before the extension is added, so the whole name has
        // 45 characters.
        QTest::newRow("fifty characters") << QString(50, QLatin1Char('a')) << QString(40, QLatin1Char('a')) + QStringLiteral(".html");
        // Four characters give four underscores: the replacement counts characters, not the three
        // UTF-8 bytes each of them takes.
        QTest::newRow("japanese") << QString::fromUtf8("会議の件") << "____.html";
        QTest::newRow("no subject") << "" << "email.html";
        // Both slashes and the colon turn into underscores, while dots and blanks stay: "../Re:
        // plan/v2" gives ".._Re_ plan_v2". With no separator left, the name cannot point to
        // another directory.
        QTest::newRow("path characters") << "../Re: plan/v2" << ".._Re_ plan_v2.html";
        // Dots are kept inside a name, but a subject made of nothing else would name a directory,
        // so it is handled like an empty subject.
        QTest::newRow("dots only") << ".." << "email.html";
    }
    void copyNames() {
        QFETCH(QString, subject);
        QFETCH(QString, name);
        QCOMPARE(ReaderShare::htmlCopyName(subject), name);
    }

    // One body carries a script, an event handler, an iframe and a remote picture next to harmless
    // markup, so the test shows both what is removed and what must survive. The second argument of
    // htmlCopy() says whether remote pictures may stay.
    void htmlCopy() {
        const QString hostile = QStringLiteral("<p onclick=\"x()\">Hi <b>there</b></p><script>alert(1)</script>"
                                               "<img src=\"https://tracker.example/p.png\"><iframe src=\"https://x.example\"></iframe>");
        const QString doc = ReaderShare::htmlCopy(toolsMail(QString(), hostile), false);
        QVERIFY(doc.startsWith(QStringLiteral("<!doctype html><html><head><meta charset=\"utf-8\">")));
        // With an empty subject the title stays empty, while the visible heading below gets the
        // translated "no subject" text.
        QVERIFY(doc.contains(QStringLiteral("<title></title>")));
        QVERIFY(doc.contains(QStringLiteral("<h1>") + escapeHtml(L::t(QStringLiteral("rd_no_subject"))) + QStringLiteral("</h1>")));
        QVERIFY(doc.contains(QStringLiteral("<b>Lena &lt;Ops&gt;</b> &lt;lena@portops.example&gt;<br>")));
        QVERIFY(doc.contains(QStringLiteral("<br>") + L::t(QStringLiteral("rd_to")) + QStringLiteral(": demo@quilta.test</div>")));
        QVERIFY(doc.contains(QStringLiteral("<b>there</b>")));
        QVERIFY(doc.endsWith(QStringLiteral("</body></html>")));
        // The picture is looked for by its host name, so the address must be gone from the whole
        // document, not just from the img tag. QVERIFY2 prints the string that was found.
        for (const char* bad : {"<script", "onclick", "iframe", "tracker.example"}) QVERIFY2(!doc.contains(QLatin1String(bad)), bad);
        // The reader allowed pictures for this body: the picture stays.
        QVERIFY(ReaderShare::htmlCopy(toolsMail(QStringLiteral("x"), hostile), true).contains(QStringLiteral("tracker.example/p.png")));
        // Plain mail: escaped, lines broken.
        const QString plain = ReaderShare::htmlCopy(toolsMail(QStringLiteral("Plan"), QString(), QStringLiteral("a < b\nsecond")), false);
        // The mail has no html, so its text is used. "a < b\nsecond" becomes "a &lt; b<br>second";
        // escaping has to come before the line breaks are inserted, or the <br> would be escaped
        // as well. The </div> in front closes the header block.
        QVERIFY(plain.contains(QStringLiteral("</div>a &lt; b<br>second</body>")));
    }

    // A QPrinter in PDF mode writes to a file and needs no real printer. The file is read while
    // the printer object still exists, so print() must have finished painting when it returns.
    // Only the five-byte PDF signature is checked, not the layout.
    void printsToPdf() {
        QTemporaryDir dir;
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(QStringLiteral("mail.pdf")));
        ReaderShare::print(printer, ReaderShare::htmlCopy(toolsMail(QStringLiteral("Plan"), QStringLiteral("<p>Berth 4</p>")), false));
        QFile f(dir.filePath(QStringLiteral("mail.pdf")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.read(5) == "%PDF-");
    }

    // One dialog goes through three runs of generate(): without a password, with one, and refused
    // by the server. The steps build on each other, since shareRequests is read by position and
    // the refused run must leave the second run's link in place.
    void shareDialog() {
        MailHomeEnv env;
        env.loadMailbox(MailHomeEnv::inboxRows(1));
        env.start();
        QString copied;
        // The hook takes the place of the system clipboard, so the test can read what the copy
        // button hands over.
        MailDesktop::copyText() = [&copied](const QString& t) { copied = t; };
        ShareLinkDialog dialog(1, QStringLiteral("INBOX"), QStringLiteral("Subject 1"));
        // 168 hours are seven days. The combo box keeps the hours as item data, which is why the
        // checks read currentData() and findData() and not the translated captions.
        QCOMPARE(dialog.hours(), 168);
        QCOMPARE(dialog.lifetimeBox()->currentData().toInt(), 168);
        QCOMPARE(dialog.passwordField()->echoMode(), QLineEdit::Password);
        QCOMPARE(dialog.generateButton()->text(), L::t(QStringLiteral("sh_gen")));
        // isVisibleTo() asks whether the button would show if the dialog did. The dialog has not
        // been shown yet, so plain isVisible() would be false for every button and prove nothing.
        QVERIFY(!dialog.copyButton()->isVisibleTo(&dialog));
        // Blank password: not sent.
        dialog.passwordField()->setText(QStringLiteral("   "));
        // runTask() brings the asynchronous generate() to its end, so the request and the dialog's
        // new state can be checked right after it.
        runTask(dialog.generate());
        QCOMPARE(env.backend.shareRequests.size(), 1);
        // The whole object is compared, so a "password" key would fail the check even with an
        // empty value. Three blanks count as no password because the field is trimmed first.
        QCOMPARE(env.backend.shareRequests.at(0), (QJsonObject{{QStringLiteral("uid"), 1}, {QStringLiteral("folder"), QStringLiteral("INBOX")}, {QStringLiteral("ttlHours"), 168}}));
        QVERIFY(dialog.url().startsWith(QStringLiteral("https://")));
        // The info line starts with the expiry when the link has no password and with the password
        // note when it has one, so its beginning tells the two cases apart.
        QVERIFY(!dialog.info().startsWith(L::t(QStringLiteral("sh_with_pw"))));
        QVERIFY(dialog.info().startsWith(L::t(QStringLiteral("sh_expires_at"))));
        QCOMPARE(dialog.generateButton()->text(), L::t(QStringLiteral("sh_regen")));
        QVERIFY(dialog.copyButton()->isVisibleTo(&dialog) && dialog.shareButton()->isVisibleTo(&dialog));
        // A password, trimmed, and another lifetime.
        dialog.lifetimeBox()->setCurrentIndex(dialog.lifetimeBox()->findData(24));
        QCOMPARE(dialog.hours(), 24);
        dialog.passwordField()->setText(QStringLiteral("  s3cret "));
        runTask(dialog.generate());
        QCOMPARE(env.backend.shareRequests.at(1).value(QStringLiteral("password")).toString(), QStringLiteral("s3cret"));
        QCOMPARE(env.backend.shareRequests.at(1).value(QStringLiteral("ttlHours")).toInt(), 24);
        QVERIFY(dialog.info().startsWith(L::t(QStringLiteral("sh_with_pw"))));
        // Kept to compare twice: with the text the copy button delivers, and with url() after the
        // refused run.
        const QString link = dialog.url();
        QTest::mouseClick(dialog.copyButton(), Qt::LeftButton);
        QCOMPARE(copied, link);
        QCOMPARE(MailMessageBar::I().current()->text, L::t(QStringLiteral("sh_copied")));
        // Refused: the link stays, the button is usable again, a red toast.
        env.backend.shareStatus = 500;
        runTask(dialog.generate());
        QCOMPARE(dialog.url(), link);
        QVERIFY(dialog.generateButton()->isEnabled());
        QVERIFY(MailMessageBar::I().current()->error);
        dialog.resize(1280, 800);
        dialog.show();
        // The picture is taken after the window is exposed, so that it shows the layout at the new
        // size.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY(dialog.grab().save(toolsGalleryDir() + QStringLiteral("/mail_share_dialog.png")));
    }

    // Follows the "more" menu on a loaded mail: its entries, the address opened in the browser,
    // and the HTML copy written to disk.
    void moreMenuAndBrowser() {
        MailHomeEnv env;
        const QJsonArray rows = MailHomeEnv::inboxRows(1);
        env.loadMailbox(rows);
        env.start();
        QList<QUrl> urls;
        // Returning true reports the address as opened, and no real browser is started by the
        // test.
        MailDesktop::openUrl() = [&urls](const QUrl& u) {
            urls.append(u);
            return true;
        };
        QTemporaryDir dir;
        // Mail files go to a temporary directory, which is deleted with `dir`; the root is
        // therefore set back at the end of the test.
        MailFiles::setRootForTest(dir.path());
        ReaderScreen r(toolsParams(rows, 1));
        // The screen loads its mail asynchronously after construction. writeHtmlCopy() below needs
        // the subject and body, so the test waits for the message first.
        QVERIFY(waitUntil([&r] { return r.state().msg().has_value(); }, 10000));
        QMenu* menu = r.buildMoreMenu();
        QCOMPARE(toolsActions(menu), (QStringList{QStringLiteral("share"), QStringLiteral("print"), QStringLiteral("browser")}));
        // buildMoreMenu() only builds the menu and does not open it; the test deletes it when
        // done.
        delete menu;
        r.onMorePick(QStringLiteral("browser"));
        QCOMPARE(urls, QList<QUrl>{QUrl(AppConfig::baseUrl() + QStringLiteral("/#inbox/1"))});
        const QString copy = r.writeHtmlCopy();
        QCOMPARE(QFileInfo(copy).fileName(), QStringLiteral("Subject 1.html"));
        // Group and others must have neither read nor write permission on the copy, as it holds
        // the mail's content. Masking leaves the owner's bits out of the comparison: mode 0600
        // passes, 0644 fails on ReadGroup.
        QCOMPARE(QFile::permissions(copy) & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther),
                 QFileDevice::Permissions());
        MailFiles::setRootForTest({});
    }

    // The default target comes first and the others keep the order pt, jp, en, tl. Spanish,
    // Chinese and Vietnamese have no target of their own here and get pt. The targets' codes
    // differ from the UI's: "ja" leads to "jp" and "fil" to "tl".
    void aiMenus_data() {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QStringList>("order");
        const QStringList pt{QStringLiteral("pt"), QStringLiteral("jp"), QStringLiteral("en"), QStringLiteral("tl")};
        QTest::newRow("es") << "es" << pt;
        QTest::newRow("zh") << "zh" << pt;
        QTest::newRow("vi") << "vi" << pt;
        QTest::newRow("ja") << "ja" << QStringList{QStringLiteral("jp"), QStringLiteral("pt"), QStringLiteral("en"), QStringLiteral("tl")};
        QTest::newRow("fil") << "fil" << QStringList{QStringLiteral("tl"), QStringLiteral("pt"), QStringLiteral("jp"), QStringLiteral("en")};
    }
    void aiMenus() {
        QFETCH(QString, lang);
        QFETCH(QStringList, order);
        // Set before the screen and its menus are built, since the default target is derived from
        // the UI language.
        quilta::AppLang::set(lang);
        MailHomeEnv env;
        const QJsonArray rows = MailHomeEnv::inboxRows(1);
        env.loadMailbox(rows, QJsonObject{{QStringLiteral("aiEnabled"), true}});
        env.start();
        ReaderScreen r(toolsParams(rows, 1));
        QVERIFY(waitUntil([&r] { return r.state().msg().has_value(); }, 10000));
        // The screen is not shown in this test, so isHidden(), which reports an explicit hide, is
        // the check that means something here.
        QVERIFY(!r.button(QStringLiteral("ai"))->isHidden());
        QMenu* menu = r.buildAiMenu();
        QCOMPARE(toolsActions(menu), (QStringList{QStringLiteral("summary"), QStringLiteral("translate"), QStringLiteral("reply"), QStringLiteral("auto")}));
        // The last entry, the automatic translation switch, names its target after a middle dot.
        // For "ja" that is the label of "jp", the first entry of the translate menu.
        QVERIFY(menu->actions().last()->text().endsWith(QString::fromUtf8(" · ") + ReaderState::targetLabel(order.first())));
        delete menu;
        QMenu* tr = r.buildTranslateMenu();
        QCOMPARE(toolsActions(tr), order);
        QVERIFY(tr->actions().first()->isChecked());
        QVERIFY(!tr->actions().at(1)->isChecked());
        // The default target carries the check mark in place of the globe.
        QCOMPARE(tr->actions().first()->objectName(), QStringLiteral("lettra-translate-default"));
        QVERIFY(tr->actions().at(1)->objectName().isEmpty());
        delete tr;
    }

    // The suggested instruction is selected, so the first keys typed replace it. Generate is the
    // dialog's filled button; Cancel is a text button beside it. The dialog wears the mail
    // dialogs' shell (card, shadow, scrim).
    void aiReplyInstructionReplacesTheSuggestion() {
        std::optional<QString> answer;
        QString selected;
        bool cancelIsText = false, generateIsMain = false, shelled = false;
        // askReplyInstruction() blocks in the dialog's own event loop. The timer is set beforehand
        // and fires inside that loop, where the lambda plays the user. Its findings are stored and
        // checked after the call, because a QVERIFY in here would return from the lambda alone and
        // leave the dialog open.
        QTimer::singleShot(0, [&selected, &cancelIsText, &generateIsMain, &shelled] {
            QDialog* dialog = nullptr;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->objectName() == QLatin1String("lettra-ai-reply-dialog") && w->isVisible()) dialog = qobject_cast<QDialog*>(w);
            if (!dialog) return;
            auto* field = dialog->findChild<QPlainTextEdit*>(QStringLiteral("lettra-ai-reply-field"));
            // Read before the typing below, which replaces the selection.
            selected = field->textCursor().selectedText();
            auto* cancel = dialog->findChild<QPushButton*>(QStringLiteral("lettra-ai-reply-cancel"));
            auto* generate = dialog->findChild<QPushButton*>(QStringLiteral("lettra-ai-reply-generate"));
            cancelIsText = cancel && cancel->isFlat() && !cancel->isDefault();
            generateIsMain = generate && !generate->isFlat() && generate->isDefault();
            shelled = MailDialogShell::of(dialog) != nullptr;
            // The keys go to the field as they come, without clearing it. If the suggestion were
            // not selected, its text would remain beside the typed words and the final comparison
            // would fail.
            QTest::keyClicks(field, QStringLiteral("Confirm berth 4 for the 19th"));
            // Ends the dialog's event loop, so that askReplyInstruction() returns with the field's
            // text.
            dialog->accept();
        });
        answer = ReaderScreen::askReplyInstruction(nullptr);
        QCOMPARE(selected, L::t(QStringLiteral("ai_reply_v")));
        QVERIFY(cancelIsText);
        QVERIFY(generateIsMain);
        QVERIFY(shelled);
        QVERIFY(answer);
        QCOMPARE(*answer, QStringLiteral("Confirm berth 4 for the 19th"));
    }

    // A result that arrives while the user reads further down is brought into view.
    void aiResultComesIntoView() {
        MailHomeEnv env;
        QString longText;
        // 120 lines are far taller than the 420-pixel window set below, so there is room to scroll
        // the top of the mail out of view.
        for (int i = 0; i < 120; ++i) longText += QStringLiteral("Line %1 of the berth schedule.\n").arg(i + 1);
        const QJsonArray rows = MailHomeEnv::inboxRows(1, [&longText](int, QJsonObject& row) { row.insert(QStringLiteral("text"), longText); });
        env.loadMailbox(rows, QJsonObject{{QStringLiteral("aiEnabled"), true}});
        env.start();
        ReaderScreen r(toolsParams(rows, 1));
        r.resize(900, 420);
        r.show();
        QVERIFY(waitUntil([&r] { return r.state().msg().has_value(); }, 10000));
        auto* scroll = r.findChild<QScrollArea*>(QStringLiteral("lettra-reader-scroll"));
        // The scroll range exists only after the body has been laid out. Setting the value earlier
        // would be clamped to a maximum of zero and leave the reader at the top, where the test
        // would prove nothing.
        QVERIFY(waitUntil([&] { return scroll->verticalScrollBar()->maximum() > 200; }, 10000));
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        r.onAiPick(QStringLiteral("summary"));
        // Idle alone is not enough: the text must be there too, since a failed request would also
        // end the busy state.
        QVERIFY(waitUntil([&r] { return !r.state().aiBusy() && !r.state().aiText().isEmpty(); }, 15000));
        // Both rectangles are mapped to the screen's coordinates. The panel must overlap the
        // viewport and its top may lie at most one pixel above it: with the viewport at 60, a
        // panel at 59 passes and one at 58 does not. The check is repeated because scrolling
        // follows the new layout, and hidden panels of the same name are passed over.
        QVERIFY(waitUntil([&] {
            const QRect port(scroll->viewport()->mapTo(&r, QPoint(0, 0)), scroll->viewport()->size());
            for (QWidget* panel : r.findChildren<QWidget*>(QStringLiteral("lettra-reader-ai"))) {
                if (!panel->isVisible()) continue;
                const QRect shown(panel->mapTo(&r, QPoint(0, 0)), panel->size());
                if (port.intersects(shown) && shown.top() >= port.top() - 1) return true;
            }
            return false;
        }, 5000));
    }

    void aiHiddenWithoutAi() {
        MailHomeEnv env;
        const QJsonArray rows = MailHomeEnv::inboxRows(1);
        env.loadMailbox(rows);
        env.start();
        ReaderScreen r(toolsParams(rows, 1));
        QVERIFY(waitUntil([&r] { return r.state().msg().has_value(); }, 10000));
        QVERIFY(r.button(QStringLiteral("ai"))->isHidden());
        // Called directly, although the button is hidden: the handler must still answer with the
        // setup hint when AI is off.
        r.onAiMenu();
        QCOMPARE(MailMessageBar::I().current()->text, L::t(QStringLiteral("ai_setup_hint")));
    }

    // An empty instruction still asks; the draft chip hands the text to the composer; "**" is
    // dropped on screen and kept on copy; a read-only mailbox gets the copy chip only.
    void aiPanel_data() {
        QTest::addColumn<bool>("readOnly");
        QTest::newRow("own mailbox") << false;
        QTest::newRow("read-only mailbox") << true;
    }
    // Drives a reply and then a summary through one screen, for an own and a read-only mailbox.
    // The order matters, because the summary has to replace the reply's panel and take its draft
    // chip away.
    void aiPanel() {
        QFETCH(bool, readOnly);
        MailHomeEnv env;
        const QJsonArray rows = MailHomeEnv::inboxRows(1);
        QJsonObject me{{QStringLiteral("aiEnabled"), true}};
        // Listing the mailbox's account here is what makes the reader's readOnly() true.
        if (readOnly) me.insert(QStringLiteral("readOnlyAccounts"), QJsonArray{QStringLiteral("ana@x.test")});
        env.loadMailbox(rows, me);
        env.start();
        env.backend.aiJobPolls = 1;
        QString copied;
        MailDesktop::copyText() = [&copied](const QString& t) { copied = t; };
        // Stands in for the modal dialog, which would block the test. The returned optional holds
        // an empty string, which is an answer with no instruction and not the same as
        // std::nullopt.
        ReaderScreen::replyPrompt() = [](QWidget*) -> std::optional<QString> { return QString(); };
        ReaderScreen r(toolsParams(rows, 1));
        r.resize(1280, 800);
        r.show();
        QVERIFY(waitUntil([&r] { return r.state().msg().has_value(); }, 10000));
        QCOMPARE(r.state().readOnly(), readOnly);
        r.onAiPick(QStringLiteral("reply"));
        // Busy must be set before onAiPick() returns. Otherwise the wait in the next line could
        // succeed before the request had even started.
        QVERIFY(r.state().aiBusy());
        QVERIFY(waitUntil([&r] { return !r.state().aiBusy(); }, 15000));
        const QList<RecordedRequest> asked = env.mailCalls(QStringLiteral("ai"));
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.first().json.toObject().value(QStringLiteral("action")).toString(), QStringLiteral("reply"));
        // The answer does not come with the first request: the job has to be asked for at least
        // once more.
        QVERIFY(env.backend.aiJobRequests >= 1);
        QVERIFY(r.state().aiReplyReady());
        // Connected before the chip is clicked, since a QSignalSpy records only what is emitted
        // after its creation.
        QSignalSpy composed(&r, &ReaderScreen::composeRequested);
        // The panel is built again for the result, the working one's widgets go later.
        QVERIFY(waitUntil([&r] {
            return r.findChildren<QLabel*>(QStringLiteral("lettra-reader-ai-text")).size() == 1
                && r.findChild<QAbstractButton*>(QStringLiteral("lettra-reader-ai-copy"));
        }, 5000));
        auto* draft = r.findChild<QAbstractButton*>(QStringLiteral("lettra-reader-ai-draft"));
        QCOMPARE(draft != nullptr, !readOnly);
        if (draft) {
            draft->click();
            QCOMPARE(composed.size(), 1);
            const ComposeRequest req = composed.first().first().value<ComposeRequest>();
            QCOMPARE(req.mode, ComposeMode::reply);
            // The composer takes HTML, so the blank line in the answer arrives as two <br>.
            QVERIFY(req.html.startsWith(QStringLiteral("Hello,<br><br>Thank you")));
        }
        // A summary with emphasis: shown without "**", copied with them.
        r.onAiPick(QStringLiteral("summary"));
        // The "**" shows that the summary has arrived and that the reply's text is no longer the
        // one held.
        QVERIFY(waitUntil([&r] { return !r.state().aiBusy() && r.state().aiText().contains(QStringLiteral("**")); }, 15000));
        QVERIFY(waitUntil([&r] {
            const QList<QLabel*> texts = r.findChildren<QLabel*>(QStringLiteral("lettra-reader-ai-text"));
            // remove() changes the string it is called on, so it works on a copy here. Waiting for
            // a single label makes sure the previous panel's widgets are gone before findChild()
            // picks one by name.
            return texts.size() == 1 && texts.first()->text() == QString(r.state().aiText()).remove(QStringLiteral("**"));
        }, 5000));
        auto* text = r.findChild<QLabel*>(QStringLiteral("lettra-reader-ai-text"));
        QVERIFY(text && !text->text().contains(QStringLiteral("**")));
        // The draft chip belongs to a reply; a summary has none, even in the user's own mailbox.
        QVERIFY(!r.findChild<QAbstractButton*>(QStringLiteral("lettra-reader-ai-draft")));
        r.findChild<QAbstractButton*>(QStringLiteral("lettra-reader-ai-copy"))->click();
        QCOMPARE(copied, r.state().aiText());
        QCOMPARE(r.findChild<QLabel*>(QStringLiteral("lettra-reader-ai-engine"))->text(),
                 L::t(QStringLiteral("ai_engine_lbl")) + QStringLiteral(" fake-ai"));
        // Saved for one of the two data rows, so the second does not overwrite the first one's
        // picture.
        if (!readOnly) QVERIFY(r.grab().save(toolsGalleryDir() + QStringLiteral("/mail_reader_ai_panel.png")));
        // Closing hides the panel.
        r.findChild<QAbstractButton*>(QStringLiteral("lettra-reader-ai-close"))->click();
        QVERIFY(!r.state().aiOpen());
    }

    // "cid:" pictures come from the mail's own parts; a part that is no picture stays out.
    void inlinePictures() {
        MailHomeEnv env;
        // Two parts that differ on purpose: one source is in double quotes and the other in single
        // quotes, and one content id has angle brackets while the other has none. Both forms must
        // lead to a request.
        const QJsonArray rows = MailHomeEnv::inboxRows(1, [](int, QJsonObject& row) {
            row.insert(QStringLiteral("html"), QStringLiteral("<p>Logo <img src=\"cid:logo@x\"> and <img src='cid:prog@x'></p>"));
            row.insert(QStringLiteral("attachments"),
                       QJsonArray{MailHomeEnv::inlinePart(QStringLiteral("2"), QStringLiteral("logo.png"), 200, QStringLiteral("<logo@x>"),
                                                          QStringLiteral("image/png")),
                                  MailHomeEnv::inlinePart(QStringLiteral("3"), QStringLiteral("x.png"), 20, QStringLiteral("prog@x"))});
        });
        env.loadMailbox(rows);
        env.start();
        const QByteArray png = smallPng(Qt::red);
        // The key is the mail's uid and the part's number: "1|2" is part 2 of mail 1.
        env.backend.attachmentBytes.insert(QStringLiteral("1|2"), png);
        // The part is named x.png, but its bytes are no picture. It is requested like the other
        // and then dropped, which is why the test ends with two fetches and one part.
        env.backend.attachmentBytes.insert(QStringLiteral("1|3"), QByteArray("MZ not a picture"));
        // The state works without a screen, so this test covers the loading and not the drawing.
        ReaderState s(env.state(), MailRow::fromJson(rows.first().toObject()), QStringLiteral("INBOX"));
        ReaderState::spawn(s.load());
        QVERIFY(waitUntil([&s] { return s.msg().has_value(); }, 10000));
        // The angle brackets are stripped on loading, so the id equals what follows "cid:" in the
        // body.
        QCOMPARE(s.msg()->attachments.first().contentId, QStringLiteral("logo@x"));
        // inlineParts() does not wait: it returns what is there, which is nothing on the first
        // call, and the pictures turn up in a later call.
        QVERIFY(s.inlineParts(*s.msg()).isEmpty());
        QVERIFY(waitUntil([&s] { return !s.inlineParts(*s.msg()).isEmpty(); }, 10000));
        const QList<MailBodyPart> got = s.inlineParts(*s.msg());
        QCOMPARE(got.size(), 1);
        QCOMPARE(got.first().contentId, QStringLiteral("logo@x"));
        QCOMPARE(got.first().mimeType, QByteArrayLiteral("image/png"));
        QCOMPARE(got.first().bytes, png);
        QCOMPARE(s.inlineFetches(), 2);
        const QList<RecordedRequest> parts = env.mailCalls(QStringLiteral("attachment/1"));
        QCOMPARE(parts.size(), 2);
        QCOMPARE(parts.first().queryValue(QStringLiteral("inline")), QStringLiteral("1"));
        // Asked once per mail: looking them up again fetches nothing.
        s.inlineParts(*s.msg());
        // The dropped part counts as asked for as well, so it is not requested again.
        QCOMPARE(s.inlineFetches(), 2);
    }

    // The mail core's fetch on its own: a part announced above the limit is never asked for, and
    // once the asker is gone (`wanted` says no) the fetch ends after the request in flight.
    void inlinePicturesStopAndLimit() {
        MailHomeEnv env;
        env.loadMailbox(MailHomeEnv::inboxRows(1));
        env.start();
        // A real PNG, encoded in memory. Made-up bytes would not do, because parts that are no
        // picture are left out of the result.
        QImage img(4, 4, QImage::Format_RGB32);
        img.fill(Qt::blue);
        QByteArray png;
        QBuffer buf(&png);
        buf.open(QIODevice::WriteOnly);
        img.save(&buf, "PNG");
        // The server gets bytes for parts 2 and 3. Part 4 has none, as it must not be asked for.
        env.backend.attachmentBytes.insert(QStringLiteral("9|2"), png);
        env.backend.attachmentBytes.insert(QStringLiteral("9|3"), png);
        MailMessage m;
        m.uid = 9;
        m.folder = QStringLiteral("INBOX");
        m.html = QStringLiteral("<img src=\"cid:a@x\"><img src=\"cid:huge@x\"><img src=\"cid:b@x\">");
        const auto part = [](const char* number, const char* cid, qint64 size) {
            MailAttachment a;
            a.part = QString::fromLatin1(number);
            a.contentId = QString::fromLatin1(cid);
            a.size = size;
            return a;
        };
        // The part one byte above the limit stands between the other two, so the fetch has to skip
        // it and go on, not stop there. Three parts named in the body thus give two requests.
        m.attachments = {part("2", "a@x", 100), part("4", "huge@x", InlinePictures::kMaxBytes + 1), part("3", "b@x", 100)};
        QVERIFY(InlinePictures::named(m));

        // An empty function means that there is no stop condition. fetch() must test for that, as
        // calling an empty std::function throws std::bad_function_call.
        const std::function<bool()> always;
        const InlineFetch all = runTask(InlinePictures::fetch(env.state(), m, QStringLiteral("INBOX"), always));
        QVERIFY(!all.stopped);
        QCOMPARE(all.requests, 2);
        QCOMPARE(all.parts.size(), 2);
        QCOMPARE(all.parts.at(1).contentId, QStringLiteral("b@x"));

        // The server's record already holds the requests of the first fetch, so the second one is
        // measured as a difference.
        const int before = int(env.mailCalls(QStringLiteral("attachment/9")).size());
        // Says no from the start, yet one request still goes out: the answer is looked at after
        // the request, and the bytes it brought are discarded, so parts is empty.
        const std::function<bool()> gone = [] { return false; };
        const InlineFetch stopped = runTask(InlinePictures::fetch(env.state(), m, QStringLiteral("INBOX"), gone));
        QVERIFY(stopped.stopped);
        QCOMPARE(stopped.requests, 1);
        QVERIFY(stopped.parts.isEmpty());
        QCOMPARE(int(env.mailCalls(QStringLiteral("attachment/9")).size()), before + 1);

        // No "cid:" source, or no part with a content id: nothing to fetch.
        MailMessage plain = m;
        plain.html = QStringLiteral("<p>no pictures</p>");
        QVERIFY(!InlinePictures::named(plain));
        MailMessage unnamed = m;
        // Works on a copy; the body still has its "cid:" sources, which shows that named() needs
        // both a source and a part with an id.
        for (MailAttachment& a : unnamed.attachments) a.contentId.clear();
        QVERIFY(!InlinePictures::named(unnamed));
    }

    // The switch: saved as {"ai": {"autoTranslate": true}}, the user re-read, a toast, and the
    // long foreign mail shown is translated at once, marked as automatic.
    void autoTranslateSwitch() {
        // The UI is set to English so that the Portuguese text counts as foreign.
        quilta::AppLang::set(QStringLiteral("en"));
        MailHomeEnv env;
        const QJsonArray rows = MailHomeEnv::inboxRows(1, [](int, QJsonObject& row) { row.insert(QStringLiteral("text"), QString::fromUtf8(kToolsLongText)); });
        env.loadMailbox(rows, QJsonObject{{QStringLiteral("aiEnabled"), true}, {QStringLiteral("autoTranslate"), false}});
        env.start();
        ReaderState s(env.state(), MailRow::fromJson(rows.first().toObject()), QStringLiteral("INBOX"));
        ReaderState::spawn(s.load());
        QVERIFY(waitUntil([&s] { return s.msg().has_value(); }, 10000));
        // With the switch off, loading the mail does not translate it.
        QVERIFY(!s.aiOpen());
        // Taken after loading, so that the one further read can be put down to the switch.
        const int meReads = env.mailCalls(QStringLiteral("me")).size();
        runTask(s.toggleAutoTranslate());
        // Comparing the whole list proves that there was one post and that it carries no other
        // setting.
        QCOMPARE(env.backend.settingsPosts, QList<QJsonObject>{(QJsonObject{{QStringLiteral("ai"), QJsonObject{{QStringLiteral("autoTranslate"), true}}}})});
        QCOMPARE(env.mailCalls(QStringLiteral("me")).size(), meReads + 1);
        QVERIFY(env.state().me()->autoTranslate);
        QCOMPARE(MailMessageBar::I().current()->text, L::t(QStringLiteral("ai_auto_on")));
        // The translation runs on after toggleAutoTranslate() has ended. aiOpen() is part of the
        // condition because an idle state alone would also be true before the work begins.
        QVERIFY(waitUntil([&s] { return s.aiOpen() && !s.aiBusy(); }, 10000));
        QVERIFY(s.aiAuto());
        QCOMPARE(env.mailCalls(QStringLiteral("ai")).first().json.toObject().value(QStringLiteral("action")).toString(), QStringLiteral("translate"));
        // And off again: no new translation.
        runTask(s.toggleAutoTranslate());
        QCOMPARE(env.backend.settingsPosts.last(), (QJsonObject{{QStringLiteral("ai"), QJsonObject{{QStringLiteral("autoTranslate"), false}}}}));
        QCOMPARE(MailMessageBar::I().current()->text, L::t(QStringLiteral("ai_auto_off")));
        // Still the single request from switching on.
        QCOMPARE(env.mailCalls(QStringLiteral("ai")).size(), 1);
    }
};

// The class has Q_OBJECT in a .cpp file, so moc's output is included below, after the class is
// complete; without it the class's meta-object would be missing at link time.
QUILTA_TEST(MailReaderToolsTest)
#include "test_mail_reader_tools.moc"
