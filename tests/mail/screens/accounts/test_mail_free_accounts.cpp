// The free account's page and its add page, and account deletion: the page's variants as a
// table, removal and a refused removal, discovery results, the discovery request without the
// module's token, the link body, the ports sent per security, refusal texts, a double press,
// the deletion word, cancel, success and failure; the mailbox password kept out of logs,
// preferences and the offline copies; and pictures of the pages.
#include "core/base/fire_and_forget.h"
#include "core/net/api.h"
#include "mail/core/cache.h"
#include "mail/l10n/l.h"
#include "mail/screens/accounts/accounts_tab.h"
#include "mail/screens/accounts/delete_account_screen.h"
#include "mail/screens/accounts/free_account_screen.h"
#include "mail/screens/accounts/linked_accounts_page.h"
#include "mail/mail_accounts_env.h"
#include "support/replies_taken.h"
#include "support/test_registry.h"
#include "support/wait_until.h"

#include <QtCore/QDirIterator>
#include <QtCore/QStandardPaths>
#include <QtTest/QtTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>

using namespace lettra;
using namespace quilta::test;

namespace {

// Builds one server entry. An undefined port leaves the key out altogether, which is how the tests
// get a mailbox whose server entry has no port; a null port would still be written.
QJsonObject srv(const QString& host, const QJsonValue& port, const QString& security) {
    QJsonObject o{{QStringLiteral("host"), host}, {QStringLiteral("security"), security}};
    if (!port.isUndefined()) o.insert(QStringLiteral("port"), port);
    return o;
}

// The first mailbox is the primary and has complete server entries. The second has no ports and an
// SMTP security the page doesn't know, so it exercises the fallbacks that pageVariants checks.
QJsonArray twoBoxes() {
    return QJsonArray{freeBox("ana@gmail.com", true, srv("imap.gmail.com", 993, "ssl"), srv("smtp.gmail.com", 465, "ssl")),
                      freeBox("ana@work.example", false, srv("mail.work.example", QJsonValue::Undefined, "starttls"),
                              srv("mail.work.example", QJsonValue::Undefined, "weird"))};
}

// An error ends the wait as well as a list does, so a caller that cares which one it got must
// check bodyState() afterwards.
bool freeLoaded(FreeAccountScreen& page) {
    return waitUntil([&page] { return page.bodyState() != QLatin1String("loading"); }, 5000);
}

// An unset variable and an empty one read the same here; both lead to the temp folder.
QString galleryDir() {
    const QString env = qEnvironmentVariable("QUILTA_GALLERY_DIR");
    return env.isEmpty() ? QDir::tempPath() : env;
}

// Shows the widget at the given size and saves it as a PNG. The pending events are handled before
// grab() so that the new size and its layout are in the picture. Nothing is compared with an
// earlier picture; only a failed save fails the test.
void accountsShot(QWidget& w, const QString& name, QSize size = {1280, 800}) {
    w.resize(size);
    w.show();
    QCoreApplication::processEvents();
    const QString file = galleryDir() + QStringLiteral("/mail_accounts_") + name + QStringLiteral(".png");
    QVERIFY(w.grab().save(file));
    qInfo("picture: %s", qPrintable(file));
}

// Every message the process logs while alive.
struct AccountsLogCapture {
    // Shared by all captures, because a Qt message handler is a plain function and has no object
    // to reach. Two captures alive at once would therefore mix their lines.
    static QStringList& lines() {
        static QStringList l;
        return l;
    }
    // Keeps the category in front of the text, so that it is searched too; a null category becomes
    // an empty string. Messages are stored and not passed on to the previous handler.
    static void handler(QtMsgType, const QMessageLogContext& ctx, const QString& msg) {
        lines().append(QString::fromLatin1(ctx.category ? ctx.category : "") + QLatin1Char(' ') + msg);
    }
    QtMessageHandler previous;
    AccountsLogCapture() {
        // Emptied before the handler goes in, so lines of an earlier capture don't count.
        lines().clear();
        previous = qInstallMessageHandler(&AccountsLogCapture::handler);
        // Turns on the info lines of the network category. If they stayed off, a password written
        // there would not reach the capture and the search would prove nothing.
        QLoggingCategory::setFilterRules(QStringLiteral("LETTRA-NET.info=true"));
    }
    // Puts the earlier handler back when the scope ends, also when a failed check returns early
    // from the test.
    ~AccountsLogCapture() { qInstallMessageHandler(previous); }
};

// Whether any file under `root` holds `needle`.
bool anyFileHolds(const QString& root, const QByteArray& needle) {
    // QDirIterator leaves hidden files out unless asked for them, and stays in the top folder
    // without the Subdirectories flag.
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        // The raw bytes are searched, so the match needs no knowledge of the file's format.
        if (f.open(QIODevice::ReadOnly) && f.readAll().contains(needle)) return true;
    }
    return false;
}

}  // namespace

// The tests either drive a page built on its own or put it on a PageStack when closing it matters.
// Many clear the recorded requests just before the action under test, so that exact request lists
// cover that action alone.
class MailFreeAccountTest : public QObject {
    Q_OBJECT
private slots:
    void pageVariants_data() {
        QTest::addColumn<QJsonArray>("boxes");
        QTest::addColumn<int>("max");   // 0: not sent
        QTest::addColumn<bool>("addShown");
        QTest::addColumn<QString>("hint");
        // With no limit in the reply the page counts up to 3, so two mailboxes still leave room
        // for an add.
        QTest::newRow("missing limit means 3") << twoBoxes() << 0 << true << L::t("free_mb_hint", {{"n", "3"}});
        QJsonArray three = twoBoxes();
        three.append(freeBox("c@x.example", false, srv("h", 993, "ssl"), srv("h", 465, "ssl")));
        // Three mailboxes against a limit of 3 is the first case without an add button.
        QTest::newRow("3 of 3: no add") << three << 3 << false << L::t("free_mb_hint", {{"n", "3"}});
        QTest::newRow("2 of 5") << twoBoxes() << 5 << true << L::t("free_mb_hint", {{"n", "5"}});
    }
    void pageVariants() {
        QFETCH(QJsonArray, boxes);
        QFETCH(int, max);
        QFETCH(bool, addShown);
        QFETCH(QString, hint);
        MailAccountsEnv env;
        // A 0 in the table becomes nullopt, so the limit is absent from the reply instead of being
        // sent as 0.
        env.startFree(boxes, max ? std::optional<int>(max) : std::nullopt);
        FreeAccountScreen page;
        QVERIFY(freeLoaded(page));
        QCOMPARE(page.bodyState(), QStringLiteral("list"));
        // At the limit this page has no add button at all, where the linked mailboxes' page keeps
        // a disabled one.
        QCOMPARE(page.addButton() != nullptr, addShown);
        QStringList texts;
        for (QLabel* l : page.body()->findChildren<QLabel*>()) texts << l->text();
        QVERIFY(texts.contains(hint));
        // The primary mailbox has the badge and no remove button; the others the reverse.
        QCOMPARE(page.badges(), QStringList{"ana@gmail.com"});
        QVERIFY(!page.removeButtons().contains(QStringLiteral("ana@gmail.com")));
        // One button for each mailbox but the primary: three mailboxes give two buttons, two give
        // one.
        QCOMPARE(page.removeButtons().size(), int(boxes.size()) - 1);
        // Missing ports read as the security's default; an unknown security shows as SSL/TLS.
        QCOMPARE(page.serverLines().at(0), QStringLiteral("IMAP imap.gmail.com:993 (SSL/TLS)\nSMTP smtp.gmail.com:465 (SSL/TLS)"));
        // Traced for the second mailbox: IMAP has STARTTLS and no port, which gives 143. SMTP has
        // the security "weird" and no port; it is taken as SSL/TLS, and the port follows that
        // choice, which gives 465.
        QCOMPARE(page.serverLines().at(1), QStringLiteral("IMAP mail.work.example:143 (STARTTLS)\nSMTP mail.work.example:465 (SSL/TLS)"));
        QVERIFY(page.findChild<QWidget*>(QStringLiteral("free_profile")));
        QVERIFY(page.findChild<QWidget*>(QStringLiteral("free_delete")));
    }

    void removal() {
        MailAccountsEnv env;
        env.startFree(twoBoxes());
        FreeAccountScreen page;
        page.show();
        QVERIFY(freeLoaded(page));
        env.clearRequests();
        // Created before the press, so that it can account for the replies of whatever the press
        // sends.
        RepliesTaken replies(env.servers.mail());
        page.removeButtons().value(QStringLiteral("ana@work.example"))->click();
        QVERIFY(MailAccountsEnv::answer(false));
        QVERIFY(replies.waitAll());  // a removal would be out now
        QCOMPARE(env.sentLines(), QStringList{});
        // A refused removal keeps the list and says why.
        env.backend.failAccounts = 1;
        page.removeButtons().value(QStringLiteral("ana@work.example"))->click();
        QVERIFY(MailAccountsEnv::answer(true));
        QVERIFY(waitUntil([&] { return env.toastIsError(); }, 5000));
        // A refused removal stops after its one request: neither the account nor the list is read
        // again.
        QCOMPARE(env.sentLines(), QStringList{"POST accounts/remove"});
        QCOMPARE(page.account()->mailboxes.size(), 2);
        env.clearRequests();
        page.removeButtons().value(QStringLiteral("ana@work.example"))->click();
        QVERIFY(MailAccountsEnv::answer(true));
        // Here the failure has been used up by the press before, so the same button now succeeds.
        QVERIFY(waitUntil([&] { return page.account()->mailboxes.size() == 1; }, 5000));
        // The free page refreshes the module's account first and then its own list, which comes
        // from free/me and not from accounts.
        QCOMPARE(env.sentLines(), (QStringList{"POST accounts/remove", "GET me", "GET free/me"}));
        QCOMPARE(env.mailCalls(QStringLiteral("accounts/remove")).first().body, QByteArray("{\"email\":\"ana@work.example\"}"));
    }

    void firstLoadErrorThenRetry() {
        MailAccountsEnv env;
        env.startFree(twoBoxes());
        // Set before the page exists, so its first load fails. Having no list to fall back on, the
        // page shows the error block instead.
        env.backend.failAccounts = 1;
        FreeAccountScreen page;
        QVERIFY(freeLoaded(page));
        QCOMPARE(page.bodyState(), QStringLiteral("error"));
        page.findChild<QPushButton*>(QStringLiteral("lettra-free-retry"))->click();
        QVERIFY(waitUntil([&] { return page.bodyState() == QLatin1String("list"); }, 5000));
        // F5 (the desktop's pull-down) loads again; offline, the list stays without a message.
        page.show();
        page.activateWindow();
        // Qt delivers shortcuts only in the active window, so the key press waits until the window
        // really is active.
        QVERIFY(QTest::qWaitForWindowActive(&page));
        env.clearRequests();
        RepliesTaken replies(env.servers.mail());
        QTest::keyClick(&page, Qt::Key_F5);
        QVERIFY(waitUntil([&] { return env.mailCalls(QStringLiteral("free/me")).size() == 1; }, 5000));
        // The F5 load must be finished before the server goes away, or the offline failure could
        // hit that load instead of the next one.
        QVERIFY(replies.waitAll());
        env.mailOffline();
        // Empties the bar, so that a message found at the end could only come from the offline
        // refresh.
        MailMessageBar::I().resetForTest();
        // The spy must exist before the press; a signal sent earlier would not be counted.
        QSignalSpy taken(&quilta::Api::I(), &quilta::Api::replyTaken);
        page.findChild<QAbstractButton*>(QStringLiteral("lettra-acc-bar-refresh"))->click();
        QVERIFY(waitForSignals(taken, 0));  // the failure reached the page
        // A failed refresh differs from a failed first load: with a list already shown, the state
        // doesn't change to "error".
        QCOMPARE(page.bodyState(), QStringLiteral("list"));
        QVERIFY(!MailMessageBar::I().current());
        env.mailOnline();
    }

    void profileLanguage_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("lang");
        // Three codes pass through unchanged, "fil" becomes "tl", and languages without a profile
        // page of their own, such as zh and es here, fall back to English.
        for (auto [c, l] : QList<std::pair<const char*, const char*>>{{"fil", "tl"}, {"ja", "ja"}, {"pt", "pt"}, {"en", "en"}, {"zh", "en"}, {"es", "en"}})
            QTest::newRow(c) << QString::fromLatin1(c) << QString::fromLatin1(l);
    }
    void profileLanguage() {
        QFETCH(QString, code);
        QFETCH(QString, lang);
        QCOMPARE(FreeAccountScreen::profileLanguage(code), lang);
    }

    void discovery_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("tone");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("open");
        QTest::addColumn<bool>("appPassword");
        QTest::addColumn<QStringList>("servers");   // host, port, security of IMAP then SMTP
        // A known provider needs no server details from the user: the advanced part stays closed,
        // and the hint about app passwords appears. The blanks around the address check the
        // trimming.
        QTest::newRow("known provider") << " Ana@Gmail.com " << "green" << L::t("free_su_detected", {{"name", "Gmail"}}) << false << true
                                        << QStringList{"imap.gmail.com", "993", "ssl", "smtp.gmail.com", "465", "ssl"};
        // A guess is green too, but it opens the advanced part and names the host instead of a
        // provider. Its SMTP side comes with 587 and STARTTLS, unlike the other two rows.
        QTest::newRow("guess names the IMAP host") << "ana@shop.example" << "green" << L::t("free_su_detected", {{"name", "mail.shop.example"}})
                                                   << true << false << QStringList{"mail.shop.example", "993", "ssl", "mail.shop.example", "587", "starttls"};
        // With nothing found the hosts stay empty for the user to fill in, while ports and
        // securities are already set to 993 and 465 with SSL.
        QTest::newRow("nothing found") << "ana@nowhere.org" << "yellow" << L::t("free_su_manual") << true << false
                                       << QStringList{"", "993", "ssl", "", "465", "ssl"};
    }
    void discovery() {
        QFETCH(QString, typed);
        QFETCH(QString, tone);
        QFETCH(QString, text);
        QFETCH(bool, open);
        QFETCH(bool, appPassword);
        QFETCH(QStringList, servers);
        MailAccountsEnv env;
        env.startFree(twoBoxes());
        AddFreeMailboxScreen page(std::make_shared<FreeApi>(env.state()));
        QCOMPARE(page.button()->text(), L::t(QStringLiteral("free_su_next")));
        page.address()->setText(typed);
        env.clearRequests();
        page.button()->click();
        // Both parts are needed: the result has arrived, and the page has finished filling its
        // form from it.
        QVERIFY(waitUntil([&] { return page.discovery().has_value() && !page.busy(); }, 5000));
        QCOMPARE(page.resultBox()->property("tone").toString(), tone);
        QCOMPARE(page.resultText(), text);
        QCOMPARE(page.advancedOpen(), open);
        QCOMPARE(page.appPasswordHintShown(), appPassword);
        // All six fields are compared as one list, so IMAP and SMTP values put into each other's
        // boxes would show.
        QCOMPARE((QStringList{page.imap()->host()->text(), page.imap()->port()->text(), page.imap()->securityValue(), page.smtp()->host()->text(),
                              page.smtp()->port()->text(), page.smtp()->securityValue()}),
                 servers);
        // The address is locked once discovery has answered, because the servers shown belong to
        // that address. From now on the same button links the mailbox.
        QVERIFY(!page.address()->isEnabled());
        QCOMPARE(page.button()->text(), L::t(QStringLiteral("free_mb_add")));
        // Discovery goes without the module's token and carries the address and language only.
        const RecordedRequest r = env.mailCalls(QStringLiteral("free/discover")).first();
        // Other requests of the module carry its token; this one must go out without it.
        QVERIFY(r.header("Authorization").isEmpty());
        // QJsonObject::keys() returns the keys sorted, so this checks which keys are present and
        // not the order they were sent in.
        QCOMPARE(r.json.toObject().keys(), (QStringList{"email", "lang"}));
        QCOMPARE(r.json.toObject().value(QStringLiteral("email")).toString(), typed.trimmed());
    }

    void linkSendsTheDiscovery() {
        MailAccountsEnv env;
        env.startFree(twoBoxes());
        PageStack stack;
        auto* root = new QWidget;
        stack.push(root);
        auto* page = new AddFreeMailboxScreen(std::make_shared<FreeApi>(env.state()));
        // Starts as an invalid QVariant, so isValid() tells a page that has closed with a value
        // from one still open.
        QVariant closedWith;
        stack.push(page, [&closedWith](const QVariant& v) { closedWith = v; });
        page->address()->setText(QStringLiteral("Ana@Shop.example"));
        page->button()->click();
        QVERIFY(waitUntil([&] { return page->discovery().has_value() && !page->busy(); }, 5000));
        // A new security never touches the port.
        page->smtp()->setSecurity(QStringLiteral("ssl"));
        // Discovery filled in 587 for STARTTLS. Switching to SSL must leave it there, because the
        // user may have chosen the port deliberately.
        QCOMPARE(page->smtp()->port()->text(), QStringLiteral("587"));
        // The leading blank belongs to the password. Addresses and hosts are trimmed before
        // sending, but a password has to go out exactly as typed.
        page->password()->setText(QStringLiteral(" quilta-demo"));
        // The backend expects the same blank, so a page that trimmed the password would be refused
        // and never close.
        env.backend.mailboxPassword = QStringLiteral(" quilta-demo");
        env.clearRequests();
        page->button()->click();
        QVERIFY(waitUntil([&] { return closedWith.isValid(); }, 5000));
        QCOMPARE(closedWith, QVariant(true));
        QCOMPARE(env.mailCalls(QStringLiteral("accounts/add")).first().body,
                 QByteArray("{\"email\":\"ana@shop.example\",\"password\":\" quilta-demo\","
                            "\"imap\":{\"host\":\"mail.shop.example\",\"port\":993,\"security\":\"ssl\"},"
                            "\"smtp\":{\"host\":\"mail.shop.example\",\"port\":587,\"security\":\"ssl\"},"
                            "\"username\":\"ana@shop.example\",\"lang\":\"" + FreeApi::langOf(L::code()).toUtf8() + "\"}"));
    }

    void portsPerSecurity_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("security");
        QTest::addColumn<bool>("imap");
        QTest::addColumn<int>("port");   // 0: refused
        // Text that is no number falls back to the default for the security and protocol: 993 and
        // 143 for IMAP, 465 and 587 for SMTP.
        QTest::newRow("letters, IMAP ssl") << "abc" << "ssl" << true << 993;
        QTest::newRow("letters, IMAP starttls") << "abc" << "starttls" << true << 143;
        QTest::newRow("blank, SMTP ssl") << "" << "ssl" << false << 465;
        QTest::newRow("blank, SMTP starttls") << "" << "starttls" << false << 587;
        QTest::newRow("spaces around") << "  2525 " << "starttls" << false << 2525;
        // A number outside 1 to 65535 is refused and not replaced by a default, since the user
        // clearly meant a port. 65535 itself is still accepted.
        QTest::newRow("0") << "0" << "ssl" << true << 0;
        QTest::newRow("70000") << "70000" << "ssl" << false << 0;
        QTest::newRow("65535") << "65535" << "ssl" << true << 65535;
    }
    void portsPerSecurity() {
        QFETCH(QString, text);
        QFETCH(QString, security);
        QFETCH(bool, imap);
        QFETCH(int, port);
        const std::optional<int> got = AddFreeMailboxScreen::portToSend(text, security, imap);
        // A refusal comes back as an empty optional, which value_or turns into the table's 0.
        QCOMPARE(got.value_or(0), port);
    }

    void refusalsShowUnderTheForm_data() {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("text");
        QTest::newRow("imap_failed") << "imap_failed" << L::t("free_err_imap_failed");
        QTest::newRow("tls_failed") << "tls_failed" << L::t("free_err_tls");
        QTest::newRow("rate") << "rate" << L::t("free_err_rate");
        // An empty word stands for the refusal the page makes itself, before the server is asked.
        QTest::newRow("port out of range") << "" << L::t("app_port_range");
    }
    void refusalsShowUnderTheForm() {
        QFETCH(QString, word);
        QFETCH(QString, text);
        MailAccountsEnv env;
        env.startFree(twoBoxes());
        AddFreeMailboxScreen page(std::make_shared<FreeApi>(env.state()));
        page.address()->setText(QStringLiteral("ana@gmail.com"));
        page.button()->click();
        QVERIFY(waitUntil([&] { return page.discovery().has_value() && !page.busy(); }, 5000));
        page.password()->setText(QStringLiteral("quilta-demo"));
        // The empty word takes the local route with a port above 65535; the other rows leave the
        // form as discovered and let the backend refuse the add.
        if (word.isEmpty()) page.imap()->port()->setText(QStringLiteral("70000"));
        else env.backend.refuseAddWith = word;
        env.clearRequests();
        page.button()->click();
        QVERIFY(waitUntil([&] { return !page.busy() && !page.errorText().isEmpty(); }, 5000));
        QCOMPARE(page.errorText(), text);
        // The port refusal must send nothing, while a server refusal needs its one request. The
        // error text alone couldn't tell the two apart.
        QCOMPARE(env.mailCalls(QStringLiteral("accounts/add")).size(), word.isEmpty() ? 0 : 1);
        QCOMPARE(page.password()->text(), QStringLiteral("quilta-demo"));
        // The text stays until the next press, which clears it.
        page.imap()->port()->setText(QStringLiteral("993"));
        page.button()->click();
        // Checked straight after the click with no wait, so the text must be cleared by the press
        // itself and not by the reply.
        QVERIFY(page.errorText().isEmpty());
        // Lets the last request end before the page and the environment are destroyed.
        QVERIFY(waitUntil([&] { return !page.busy(); }, 5000));
    }

    void doublePressSendsOnce() {
        MailAccountsEnv env;
        env.startFree(twoBoxes());
        AddFreeMailboxScreen page(std::make_shared<FreeApi>(env.state()));
        page.address()->setText(QStringLiteral("ana@gmail.com"));
        page.button()->click();
        // No events are handled between the two clicks, so the first must disable the button
        // within the click itself. QAbstractButton::click() does nothing on a disabled button,
        // which is what stops the second.
        page.button()->click();
        QVERIFY(!page.button()->isEnabled());
        QVERIFY(waitUntil([&] { return page.discovery().has_value() && !page.busy(); }, 5000));
        QCOMPARE(env.mailCalls(QStringLiteral("free/discover")).size(), 1);
    }

    void addedMailboxReloads() {
        MailAccountsEnv env;
        env.startFree(twoBoxes());
        FreeAccountScreen page;
        QVERIFY(freeLoaded(page));
        env.clearRequests();
        // afterAdd gets the value the add page closed with. False, for a page left without adding,
        // must send nothing; true reads the account and the list again and reports the new
        // mailbox.
        runTask(page.afterAdd(false));
        QCOMPARE(env.sentLines(), QStringList{});
        runTask(page.afterAdd(true));
        QCOMPARE(env.sentLines(), (QStringList{"GET me", "GET free/me"}));
        QCOMPARE(env.toastText(), L::t(QStringLiteral("free_mb_added")));
    }

    void deletionWord_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("ok");
        // The word depends on the language, so the rows are derived from it and hold whichever
        // language is active.
        const QString w = L::t(QStringLiteral("app_delete_account_word"));
        QTest::newRow("exact") << w << true;
        QTest::newRow("small letters") << w.toLower() << true;
        QTest::newRow("blanks around") << "  " + w.toLower() + " " << true;
        // The whole word is needed: one letter short fails, and so does one letter too many in the
        // next row.
        QTest::newRow("a part") << w.left(w.size() - 1) << false;
        QTest::newRow("an extra letter") << w + "S" << false;
        QTest::newRow("empty") << "" << false;
    }
    void deletionWord() {
        QFETCH(QString, typed);
        QFETCH(bool, ok);
        QCOMPARE(DeleteAccountScreen::typedOk(typed), ok);
        MailAccountsEnv env;
        env.startLinked({QStringLiteral("ana@x.test")});
        DeleteAccountScreen page;
        page.confirmation()->setText(typed);
        // The rule is checked twice, in the static function and through the button, because the
        // page must also apply it as the user types.
        QCOMPARE(page.button()->isEnabled(), ok);
    }

    void deletion_data() {
        QTest::addColumn<bool>("free");
        QTest::addColumn<bool>("fails");
        QTest::newRow("hosted") << false << false;
        QTest::newRow("free") << true << false;
        QTest::newRow("refused") << false << true;
    }
    void deletion() {
        QFETCH(bool, free);
        QFETCH(bool, fails);
        MailAccountsEnv env;
        if (free) env.startFree(twoBoxes());
        else env.startLinked({QStringLiteral("ana@x.test")});
        // Saved now because the state's token is empty once the deletion has gone through.
        const QString token = env.state().token();
        // Makes sure the token really is in the secret store beforehand; otherwise finding it gone
        // at the end would prove nothing.
        QVERIFY(env.mailSecrets->entries().values().contains(token));
        PageStack stack;
        // Two widgets lie below the deletion page, so the depth is 3. A page that closed only
        // itself would leave 2; success must bring the stack down to 1.
        stack.push(new QWidget);
        stack.push(new QWidget);
        auto* page = new DeleteAccountScreen;
        stack.push(page);
        stack.show();
        QCOMPARE(page->warningText(), L::t(free ? "free_del_warn" : "app_delete_account_warn"));
        QCOMPARE(page->introText(), L::t(free ? "free_del_sub" : "app_delete_account_sub"));
        // 600 characters are cut to the limit of 500, and the counter shows the cut length and not
        // what was put in.
        page->reason()->setPlainText(QString(600, QLatin1Char('x')));
        QCOMPARE(page->reason()->toPlainText().size(), DeleteAccountScreen::kReasonMax);
        QCOMPARE(page->counterText(), QStringLiteral("500/500"));
        // The blanks and the line break at the ends are trimmed off in the body compared below.
        page->reason()->setPlainText(QStringLiteral("  moving to another provider \n"));
        page->confirmation()->setText(DeleteAccountScreen::word());
        env.clearRequests();
        // Cancel sends nothing.
        page->button()->click();
        QVERIFY(MailAccountsEnv::answer(false));
        QVERIFY(!page->busy());  // answered at once; a deletion is marked busy before it sends
        QCOMPARE(env.sentLines(), QStringList{});
        // Set only after the cancelled round, so the confirmed deletion is the request that meets
        // the failure.
        if (fails) env.backend.failAccounts = 1;
        QPointer<DeleteAccountScreen> alive(page);
        page->button()->click();
        QVERIFY(MailAccountsEnv::answer(true));
        if (fails) {
            QVERIFY(waitUntil([&] { return env.toastIsError(); }, 5000));
            // After a refusal everything must be ready for another try: the page idle, the button
            // enabled, the word still typed, and the module signed in and running.
            QVERIFY(!page->busy());
            QVERIFY(page->button()->isEnabled());
            QCOMPARE(page->confirmation()->text(), DeleteAccountScreen::word());
            QCOMPARE(stack.depth(), 3);
            QVERIFY(env.state().isRunning());
            return;
        }
        // The page pointer isn't used from here on, because the stack has closed the page.
        QVERIFY(waitUntil([&] { return stack.depth() == 1; }, 5000));
        QCOMPARE(env.sentLines(), QStringList{"POST account/delete"});
        QCOMPARE(env.mailCalls(QStringLiteral("account/delete")).first().body, QByteArray("{\"reason\":\"moving to another provider\"}"));
        // The account no longer exists on the server, so the sign-out happens locally: the token
        // leaves the store and the state, with no logout request.
        QCOMPARE(env.mailRequests(QStringLiteral("auth/logout")), 0);
        QVERIFY(!env.mailSecrets->entries().values().contains(token));
        QVERIFY(env.state().token().isEmpty());
        QVERIFY(!env.state().me());
        QCOMPARE(env.toastText(), L::t(free ? "free_del_ok" : "app_delete_account_ok"));
    }

    void publicPage() {
        MailAccountsEnv env;
        env.startLinked({QStringLiteral("ana@x.test")});
        QUrl opened;
        // Takes the place of the real opener, so no browser starts. The lambda holds a reference
        // to the local variable.
        setWebOpener([&opened](const QUrl& u) {
            opened = u;
            return true;
        });
        DeleteAccountScreen page;
        page.browserButton()->click();
        // The opener is set for the whole process, so it is put back before the variable it refers
        // to goes out of scope.
        setWebOpener({});
        QCOMPARE(opened.toString(), DeleteAccountScreen::publicAddress());
        QVERIFY(DeleteAccountScreen::publicAddress().endsWith(QStringLiteral("/modules/email/excluir-conta.php")));
        // The address is also shown as text and must be the same one the button opens.
        QCOMPARE(page.findChild<QLabel*>(QStringLiteral("lettra-delete-address"))->text(), DeleteAccountScreen::publicAddress());
    }

    void passwordsStayOutOfLogsAndFiles() {
        // Declared before the environment, so it is in place when the environment starts and is
        // still listening while that is torn down.
        AccountsLogCapture capture;
        MailAccountsEnv env;
        // Distinctive enough that finding it in a log or a file can't be a coincidence.
        const QString secret = QStringLiteral("Pw-7f3e-unique");
        env.startFree(twoBoxes());
        env.backend.mailboxPassword = secret;
        {
            AddFreeMailboxScreen page(std::make_shared<FreeApi>(env.state()));
            page.address()->setText(QStringLiteral("ana@shop.example"));
            page.button()->click();
            QVERIFY(waitUntil([&] { return page.discovery().has_value() && !page.busy(); }, 5000));
            // The refused password contains the accepted one, so the searches below would find
            // either of them.
            page.password()->setText(secret + QStringLiteral("-wrong"));
            page.button()->click();
            QVERIFY(waitUntil([&] { return !page.busy() && !page.errorText().isEmpty(); }, 5000));
            page.password()->setText(secret);
            page.button()->click();
            // The password field is emptied after a successful link. The page is on no stack here,
            // so the empty field is the sign that the add went through.
            QVERIFY(waitUntil([&] { return !page.busy() && page.password()->text().isEmpty(); }, 5000));
        }
        {
            AddAccountPage add;
            add.address()->setText(QStringLiteral("b@x.test"));
            add.password()->setText(secret);
            // The other add page is covered too. Whether its add succeeds isn't checked; only the
            // traces it leaves count.
            runTask(add.add());
        }
        // The server's copy of the mailbox keeps no password either.
        QVERIFY(!QJsonDocument(*env.backend.freeAccount).toJson().contains(secret.toUtf8()));
        // Searches the logs for the start of the secret, so a line that cut it short would be
        // caught as well.
        for (const QString& line : AccountsLogCapture::lines()) QVERIFY2(!line.contains(QStringLiteral("Pw-7f3e")), qPrintable(line));
        QVERIFY(!anyFileHolds(env.dir.path(), secret.toUtf8()));
        QVERIFY(!anyFileHolds(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation), secret.toUtf8()));
        // The secret store may hold the module's own token, but not the password of a linked
        // mailbox.
        for (const QString& v : env.mailSecrets->entries().values()) QVERIFY(!v.contains(secret));
    }

    void pictures() {
        MailAccountsEnv env;
        env.startLinked({QStringLiteral("ana@x.test"), QStringLiteral("sales@x.test"), QStringLiteral("ops@partner.example")});
        Ctl ctl;
        env.loadCtl(ctl);
        {
            ContasPage page(&ctl);
            // Unlike freeLoaded, this wait isn't ended by an error, so a picture of the error
            // block can't pass for the list.
            QVERIFY(waitUntil([&] { return page.accounts().has_value(); }, 5000));
            accountsShot(page, QStringLiteral("linked"));
            // The same page again at a width of 400, so the second picture shows how the cards fit
            // a narrow window.
            accountsShot(page, QStringLiteral("linked_narrow"), QSize(400, 800));
        }
        {
            AccountsTab tab(&ctl, false);
            accountsShot(tab, QStringLiteral("tab"));
        }
        {
            AddAccountPage add;
            add.toggleAdvanced();
            accountsShot(add, QStringLiteral("add"));
        }
        {
            ImapPage guide(QStringLiteral("Ana.Lima@Harbour.example"));
            // Opens one section so that its steps are in the picture; the sections start closed.
            guide.guides().at(0)->setOpen(true);
            accountsShot(guide, QStringLiteral("guide"));
        }
        {
            DeleteAccountScreen del;
            accountsShot(del, QStringLiteral("delete"));
        }
    }

    void freePictures() {
        // The free pages need an account of the free kind, so they get an environment of their
        // own, apart from the linked one in pictures().
        MailAccountsEnv freeEnv;
        freeEnv.startFree(twoBoxes());
        {
            FreeAccountScreen page;
            QVERIFY(freeLoaded(page));
            accountsShot(page, QStringLiteral("free"));
        }
        // One address of a known provider and one for which nothing is found, which gives a
        // picture of each result.
        for (const char* typed : {"ana@gmail.com", "ana@nowhere.org"}) {
            AddFreeMailboxScreen page(std::make_shared<FreeApi>(freeEnv.state()));
            page.address()->setText(QString::fromLatin1(typed));
            page.button()->click();
            QVERIFY(waitUntil([&] { return page.discovery().has_value() && !page.busy(); }, 5000));
            // The file name follows from the result and not from the address: manual() is true
            // when nothing was found.
            accountsShot(page, page.discovery()->manual() ? QStringLiteral("discovery_none") : QStringLiteral("discovery_found"));
        }
    }
};

QUILTA_TEST(MailFreeAccountTest)
#include "test_mail_free_accounts.moc"
