// Linked mailboxes and the guide for other mail programs: the add button by count, the card's
// variants, the requests of a switch, a removal and an add (with their order and bodies), two
// switches at once, the accounts tab's rows by kind of account, the guide's server name and what
// its copy buttons put on the clipboard.
#include "core/base/fire_and_forget.h"
#include "mail/l10n/l.h"
#include "mail/screens/accounts/accounts_tab.h"
#include "mail/screens/accounts/linked_accounts_page.h"
#include "mail/screens/settings/settings_screen.h"
#include "mail/mail_accounts_env.h"
#include "support/test_registry.h"
#include "support/wait_until.h"

#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtTest/QtTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

using namespace lettra;
using namespace quilta::test;

namespace {

QStringList linkedEmails(int n) {
    QStringList out{QStringLiteral("ana@x.test")};
    for (int i = 1; i < n; ++i) out << QStringLiteral("box%1@x.test").arg(i);
    return out;
}

// Waits up to five seconds for the first load to end either way. A failed load sets the error and
// leaves the list unset, so waiting for the list alone would time out in the row whose list can't
// be loaded.
bool linkedLoaded(ContasPage& page) {
    return waitUntil([&page] { return page.accounts().has_value() || page.error(); }, 5000);
}

// Finds a card by its "email" property, compared with case. The tests call it again after a reload
// instead of holding a card pointer across it. Null when no card has the address, so callers
// dereference it only for addresses they linked themselves.
AccountCard* cardOf(ContasPage& page, const QString& email) {
    for (AccountCard* c : page.cards())
        if (c->property("email").toString() == email) return c;
    return nullptr;
}

}  // namespace

// QtTest runs a slot once per row of the slot with the same name plus "_data". Tests that need a
// backend build their own MailAccountsEnv, so requests and failures set in one don't reach the
// next. The environment is declared before the Ctl and the pages, so C++ destroys it after them.
// As the Q_OBJECT class lives in a .cpp file, the .moc include at the end is needed to link.
class MailLinkedAccountsTest : public QObject {
    Q_OBJECT
private slots:
    void addButtonByCount_data() {
        QTest::addColumn<int>("count");   // -1: the list could not be loaded
        QTest::addColumn<bool>("enabled");
        // The rows lie on both sides of the limit: 4 still allows an add, 5 is the first count
        // that doesn't, and 6 covers a list already over it. With no list there is nothing to
        // count, and the button stays on.
        QTest::newRow("no list counts as none") << -1 << true;
        QTest::newRow("4") << 4 << true;
        QTest::newRow("5") << 5 << false;
        QTest::newRow("6") << 6 << false;
    }
    void addButtonByCount() {
        QFETCH(int, count);
        QFETCH(bool, enabled);
        MailAccountsEnv env;
        // The -1 row still starts one mailbox, so the retry at the end of the test has exactly one
        // card to bring back.
        env.startLinked(linkedEmails(count < 0 ? 1 : count));
        // Set before the page is built, so the page's own first load meets the failure. That load
        // uses up the 1, which is why the later load succeeds without a reset here.
        if (count < 0) env.backend.failAccounts = 1;
        Ctl ctl;
        ContasPage page(&ctl);
        QVERIFY(linkedLoaded(page));
        QCOMPARE(page.addButton()->isEnabled(), enabled);
        // At the limit the reason is appended straight to the usual label; neither the test nor
        // the page puts a separator between the two texts.
        const QString label = L::t(QStringLiteral("acc_add")) + (enabled ? QString() : L::t(QStringLiteral("acc_limit5")));
        QCOMPARE(page.addButton()->text(), label);
        // After a failed load no card may show, although the backend holds one mailbox.
        QCOMPARE(page.cards().size(), count < 0 ? 0 : count);
        if (count < 0) {
            QVERIFY(page.findChild<QWidget*>(QStringLiteral("lettra-linked-error")));
            // Retry replaces the error block with the cards.
            runTask(page.load());
            QCOMPARE(page.cards().size(), 1);
        }
    }

    void cardVariants_data() {
        QTest::addColumn<QJsonObject>("account");
        QTest::addColumn<bool>("busy");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<bool>("use");
        QTest::addColumn<bool>("remove");
        QTest::addColumn<bool>("pill");
        // A local date turned into milliseconds, then formatted by the same longDate the expected
        // text uses. The row therefore gives the same text in whatever time zone the tests run.
        const qint64 at = QDateTime(QDate(2026, 12, 1), QTime(9, 30)).toMSecsSinceEpoch();
        const QString when = L::t(QStringLiteral("acc_last_access")) + longDate(QDateTime::fromMSecsSinceEpoch(at));
        QTest::newRow("active primary with name, access and IP")
            << QJsonObject{{"email", "ana@x.test"}, {"displayName", "Ana"}, {"active", true}, {"primary", true}, {"lastLogin", at}, {"lastIp", "10.0.0.1"}}
            << false << "Ana" << when + " · IP 10.0.0.1" << false << false << true;
        QTest::newRow("access without IP ends after the date")
            << QJsonObject{{"email", "b@x.test"}, {"removable", true}, {"lastLogin", at}} << false << "b@x.test" << when << true << true << false;
        // Without a last login the detail line falls back to the IMAP host, so an access date
        // takes the place of the server rather than joining it.
        QTest::newRow("server when never used") << QJsonObject{{"email", "c@x.test"}, {"imapHost", "imap.c.test"}, {"removable", true}}
                                                << false << "c@x.test" << L::t(QStringLiteral("acc_server")) + "imap.c.test" << true << true << false;
        // An empty displayName counts as no name, so the title is the address. With neither an
        // access date nor a host the detail is empty.
        QTest::newRow("no third line, not removable") << QJsonObject{{"email", "d@x.test"}, {"displayName", ""}} << false << "d@x.test" << ""
                                                      << true << false << false;
        // This account is inactive and removable, so the card is handed both callbacks; busy alone
        // must hide the two buttons.
        QTest::newRow("busy: ring only") << QJsonObject{{"email", "e@x.test"}, {"removable", true}} << true << "e@x.test" << "" << false << false << false;
    }
    void cardVariants() {
        QFETCH(QJsonObject, account);
        QFETCH(bool, busy);
        QFETCH(QString, title);
        QFETCH(QString, detail);
        QFETCH(bool, use);
        QFETCH(bool, remove);
        QFETCH(bool, pill);
        const MailAccount a = MailAccount::fromJson(account);
        // The card decides on its buttons by whether a callback is set: an empty std::function
        // means no button. The bodies do nothing because only their presence counts. The active
        // row gets no onUse, and rows without "removable" get no onRemove.
        std::function<void()> onUse, onRemove;
        if (!a.active) onUse = [] {};
        if (a.removable) onRemove = [] {};
        AccountCard card(a, busy, onUse, onRemove);
        QCOMPARE(card.title(), title);
        QCOMPARE(card.detail(), detail);
        QCOMPARE(card.useButton() != nullptr, use);
        QCOMPARE(card.removeButton() != nullptr, remove);
        QCOMPARE(card.primaryPill(), pill);
        QCOMPARE(card.busy(), busy);
        QCOMPARE(card.findChild<QWidget*>(QStringLiteral("lettra-acc-busy")) != nullptr, busy);
        // An empty detail must leave no label widget behind at all, not merely a blank one.
        QCOMPARE(card.findChild<QWidget*>(QStringLiteral("lettra-acc-detail")) != nullptr, !detail.isEmpty());
    }

    void switchSendsThenRereads() {
        MailAccountsEnv env;
        env.startLinked(linkedEmails(3));
        Ctl ctl;
        env.loadCtl(ctl);
        ContasPage page(&ctl);
        QVERIFY(linkedLoaded(page));
        // Drops the requests of start-up and first load, so the exact list compared below holds
        // only what the click causes.
        env.clearRequests();
        const int rev = env.state().rev();
        QVERIFY(cardOf(page, QStringLiteral("box2@x.test"))->useButton());
        cardOf(page, QStringLiteral("box2@x.test"))->useButton()->click();
        // Both conditions matter: the busy set empties when the switch and its reloads are over,
        // and the toast is read further down.
        QVERIFY(waitUntil([&] { return page.busy().isEmpty() && !env.toastText().isEmpty(); }, 5000));
        // The comparison is exact in order and number. The switch must be answered before the
        // three reads, because they are to describe the newly active mailbox.
        QCOMPARE(env.sentLines(), (QStringList{"POST accounts/switch", "GET me", "GET settings", "GET accounts"}));
        QCOMPARE(env.mailCalls(QStringLiteral("accounts/switch")).first().body, QByteArray("{\"email\":\"box2@x.test\"}"));
        // One switch counts as one change of state: rev rises by exactly 1 although three things
        // are read again.
        QCOMPARE(env.state().rev(), rev + 1);
        QCOMPARE(env.state().me()->activeAccount, QStringLiteral("box2@x.test"));
        QCOMPARE(env.toastText(), L::t(QStringLiteral("acc_switched")) + QStringLiteral("box2@x.test"));
        // The list follows: the new active card has no use button, the old one has.
        QVERIFY(!cardOf(page, QStringLiteral("box2@x.test"))->useButton());
        QVERIFY(cardOf(page, QStringLiteral("ana@x.test"))->useButton());
    }

    void removalAsksFirst() {
        MailAccountsEnv env;
        env.startLinked(linkedEmails(3));
        Ctl ctl;
        ContasPage page(&ctl);
        page.show();
        QVERIFY(linkedLoaded(page));
        // The first mailbox offers no removal, so the rest of the test works on box1.
        QVERIFY(!cardOf(page, QStringLiteral("ana@x.test"))->removeButton());
        env.clearRequests();
        cardOf(page, QStringLiteral("box1@x.test"))->removeButton()->click();
        QVERIFY(MailAccountsEnv::answer(false));
        QVERIFY(page.busy().isEmpty());  // answered at once; a removal is marked busy before it sends
        QCOMPARE(env.sentLines(), QStringList{});
        cardOf(page, QStringLiteral("box1@x.test"))->removeButton()->click();
        QVERIFY(MailAccountsEnv::answer(true));
        // Three linked mailboxes less box1 leave two cards. Waiting for the idle page as well
        // makes sure the reloads are out before the requests are compared.
        QVERIFY(waitUntil([&] { return page.cards().size() == 2 && page.busy().isEmpty(); }, 5000));
        // Unlike a switch, a removal of an inactive mailbox doesn't read the settings again.
        QCOMPARE(env.sentLines(), (QStringList{"POST accounts/remove", "GET me", "GET accounts"}));
        QCOMPARE(env.toastText(), L::t(QStringLiteral("acc_unlinked")));
        // The remaining addresses keep their order, with box1 simply gone from the middle.
        QCOMPARE(env.state().me()->accounts, (QStringList{"ana@x.test", "box2@x.test"}));
    }

    void addSendsAndSwitches() {
        MailAccountsEnv env;
        env.startLinked(linkedEmails(2));
        Ctl ctl;
        env.loadCtl(ctl);
        PageStack stack;
        stack.resize(800, 700);
        // Built on the heap because it is handed to the stack, and kept as a pointer to check
        // later that the stack has come back to this same page.
        auto* page = new ContasPage(&ctl);
        stack.push(page);
        stack.show();
        QVERIFY(linkedLoaded(*page));
        page->addButton()->click();
        // The press pushes the add page onto the same stack. The cast gives null for a page of
        // another kind, and the check after it stops the test before the pointer is used.
        auto* add = qobject_cast<AddAccountPage*>(stack.top());
        QVERIFY(add);
        env.clearRequests();
        // Both fields are needed; nothing is sent without them.
        add->address()->setText(QStringLiteral("  New@X.test "));
        add->button()->click();
        // The check comes before anything is sent.
        QCOMPARE(env.toastText(), L::t(QStringLiteral("app_acc_need_both")));
        QCOMPARE(env.sentLines(), QStringList{});
        // A refused password keeps the page and its inputs.
        add->password()->setText(QStringLiteral("nope"));
        add->toggleAdvanced();
        // A host of blanks trims down to nothing and is left out, while the SMTP host goes out
        // without its outer blanks. The body compared at the end has smtpHost but no imapHost for
        // this reason.
        add->imapHost()->setText(QStringLiteral("   "));
        add->smtpHost()->setText(QStringLiteral(" smtp.x.test "));
        add->toggleAdvanced();   // hidden hosts are still sent
        add->button()->click();
        QVERIFY(waitUntil([&] { return !add->busy() && env.toastIsError(); }, 5000));
        QCOMPARE(env.toastText(), L::t(QStringLiteral("free_err_imap_failed")));
        // The refused add must not close the page or empty the password, so the user can correct
        // it and press again.
        QCOMPARE(stack.top(), add);
        QCOMPARE(add->password()->text(), QStringLiteral("nope"));
        // Clears the refused attempt, so the request list and the first accounts/add body below
        // belong to the accepted one.
        env.clearRequests();
        add->password()->setText(QStringLiteral("quilta-demo"));
        // An add causes two reads of the list: one after the add, one after the switch that
        // follows. The wait below asks for more than two requests, since after "POST accounts/add"
        // and "GET accounts" the list already ends with "GET accounts" while the switch is still
        // to come.
        add->button()->click();
        // The server stores the address in small letters; the page still switches to it.
        QVERIFY(waitUntil([&] { return env.state().me() && env.state().me()->activeAccount == QLatin1String("new@x.test") && page->busy().isEmpty()
                                       && env.sentLines().endsWith(QStringLiteral("GET accounts")) && env.sentLines().size() > 2; }, 5000));
        QCOMPARE(stack.top(), page);
        QCOMPARE(env.sentLines(), (QStringList{"POST accounts/add", "GET accounts", "POST accounts/switch", "GET me", "GET settings", "GET accounts"}));
        // The address is trimmed but sent with its capitals, although the active account above is
        // compared in small letters. The page therefore can't find the new mailbox by an exact
        // match with what was typed.
        QCOMPARE(env.mailCalls(QStringLiteral("accounts/add")).first().body,
                 QByteArray("{\"email\":\"New@X.test\",\"password\":\"quilta-demo\",\"smtpHost\":\"smtp.x.test\"}"));
    }

    void overlappingSwitchesKeepTheirCards() {
        MailAccountsEnv env;
        env.startLinked(linkedEmails(3));
        // The mailbox pressed first answers last: box1 takes 900 ms and box2 50 ms, so the two
        // replies come back in the reverse order of the presses.
        env.backend.switchDelayMs.insert(QStringLiteral("box1@x.test"), 900);
        env.backend.switchDelayMs.insert(QStringLiteral("box2@x.test"), 50);
        Ctl ctl;
        ContasPage page(&ctl);
        QVERIFY(linkedLoaded(page));
        cardOf(page, QStringLiteral("box1@x.test"))->useButton()->click();
        cardOf(page, QStringLiteral("box2@x.test"))->useButton()->click();
        // Checked with no wait after the clicks, so an address must enter the busy set within the
        // click itself. The second press must add to the set, not replace what is in it.
        QCOMPARE(page.busy(), (QSet<QString>{"box1@x.test", "box2@x.test"}));
        QVERIFY(waitUntil([&] { return !page.busy().contains(QStringLiteral("box2@x.test")); }, 5000));
        // The switch that ends first may take out only its own address. One shared busy flag would
        // be cleared by box2 here, while box1 still has most of its 900 ms to wait.
        QVERIFY(page.busy().contains(QStringLiteral("box1@x.test")));
        // The cards are looked up again and must agree with the page's set, even if the reload
        // after box2 has built new ones.
        QVERIFY(cardOf(page, QStringLiteral("box1@x.test"))->busy());
        QVERIFY(!cardOf(page, QStringLiteral("box2@x.test"))->busy());
        QVERIFY(waitUntil([&] { return page.busy().isEmpty(); }, 5000));
        QVERIFY(!cardOf(page, QStringLiteral("box1@x.test"))->busy());
    }

    void tabRowsByKind_data() {
        QTest::addColumn<bool>("free");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QString>("linkedSub");
        // The free kind puts the free account's own row first and has no guide row; its linked row
        // states the limit of 3, while the hosted kind's row uses the up-to-five text.
        QTest::newRow("free") << true << QStringList{L::t("free_tab"), L::t("set_tab_contas")}
                              << L::t(QStringLiteral("free_mb_hint"), {{QStringLiteral("n"), QStringLiteral("3")}});
        QTest::newRow("hosted") << false << QStringList{L::t("set_tab_contas"), L::t("set_tab_imap")} << L::t(QStringLiteral("set_acc_upto5"));
    }
    void tabRowsByKind() {
        QFETCH(bool, free);
        QFETCH(QStringList, titles);
        QFETCH(QString, linkedSub);
        MailAccountsEnv env;
        // Both rows start the same linked account: which rows the tab shows follows from the flag
        // given to its constructor.
        env.startLinked(linkedEmails(1));
        Ctl ctl;
        env.loadCtl(ctl);
        AccountsTab tab(&ctl, free);
        QStringList shown;
        QString sub;
        for (NavRow* r : tab.rows()) {
            shown << r->title();
            // Picked by title because the linked row's place differs: second for the free kind,
            // first for the hosted one.
            if (r->title() == L::t(QStringLiteral("set_tab_contas"))) sub = r->subtitle();
        }
        QCOMPARE(shown, titles);
        QCOMPARE(sub, linkedSub);
        QCOMPARE(tab.findChild<NavRow*>(QStringLiteral("free_account")) != nullptr, free);
    }

    void hubUsesTheTab() {
        MailAccountsEnv env;
        env.startLinked(linkedEmails(1));
        // Installs the page factories that SettingsPages hands out, so it must run before the two
        // calls below ask for them.
        installLinkedAccountPages();
        Ctl ctl;
        env.loadCtl(ctl);
        // The test owns the widgets the factories return. They are declared after the Ctl they
        // were given, so they are destroyed before it.
        std::unique_ptr<QWidget> tab(SettingsPages::accountsTab()(&ctl, false));
        QVERIFY(qobject_cast<AccountsTab*>(tab.get()));
        std::unique_ptr<QWidget> del(SettingsPages::deleteAccountPage()(&ctl));
        QCOMPARE(del->objectName(), QStringLiteral("lettra-delete-account"));
    }

    void guideServerName_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("host");
        QTest::newRow("capitals in both parts") << "Ana.Lima@Harbour.EXAMPLE" << "mail.harbour.example";
        // Without an @ the domain is empty, so just the "mail." prefix is left; the word itself is
        // not taken for a domain.
        QTest::newRow("no @") << "ana" << "mail.";
        QTest::newRow("two @") << "a@b@Sub.Example" << "mail.sub.example";
        // host() doesn't trim. The blank in front belongs to the part before the @ and is dropped
        // with it, while the one at the end stays in the server name.
        QTest::newRow("blanks are kept") << " ana@x.test " << "mail.x.test ";
    }
    void guideServerName() {
        QFETCH(QString, address);
        QFETCH(QString, host);
        QCOMPARE(ImapPage::host(address), host);
    }

    void guideCopiesOnlyTheValue() {
        MailAccountsEnv env;
        env.startLinked(linkedEmails(1));
        ImapPage page(QStringLiteral("Ana@Harbour.Example"));
        page.show();
        const QList<CopyRow*> rows = page.copyRows();
        // The fixed count guards the positions used below: row 0 is a server and row 3 a user
        // name.
        QCOMPARE(rows.size(), 12);
        CopyRow* tls = nullptr;
        // Found by its label, not by position, so the port row may move within the guide.
        for (CopyRow* r : rows)
            if (r->label() == L::t(QStringLiteral("imap_port_tls"))) tls = r;
        QVERIFY(tls);
        tls->copyButton()->click();
        // The bare value, without label or blanks, so it can be pasted straight into a port field.
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("587"));
        QCOMPARE(env.toastText(), L::t(QStringLiteral("imap_copied")) + QStringLiteral(" 587"));
        // The user rows keep the address's capitals; the server rows use the lowered domain.
        QCOMPARE(rows.first()->value(), QStringLiteral("mail.harbour.example"));
        QCOMPARE(rows.at(3)->value(), QStringLiteral("Ana@Harbour.Example"));
        const QList<GuideSection*> guides = page.guides();
        QCOMPARE(guides.size(), 3);
        // All three sections start closed, and opening the middle one must leave its neighbours as
        // they are.
        for (GuideSection* g : guides) QVERIFY(!g->isOpen());
        guides.at(1)->header()->click();
        QVERIFY(guides.at(1)->isOpen());
        QVERIFY(!guides.at(0)->isOpen() && !guides.at(2)->isOpen());
        // The step texts are filled with the server name worked out from the address, here in the
        // third step.
        QVERIFY(guides.at(1)->steps().at(2).contains(QStringLiteral("mail.harbour.example")));
    }

    // Every text the account pages show, written in each of the seven languages.
    void textsInEveryLanguage_data() {
        QTest::addColumn<QString>("code");
        // The language code doubles as the row name, so a failure names the language.
        for (const char* c : {"ja", "pt", "en", "fil", "zh", "vi", "es"}) QTest::newRow(c) << QString::fromLatin1(c);
    }
    void textsInEveryLanguage() {
        QFETCH(QString, code);
        // A text added to the account pages needs its key here too, or a missing translation of it
        // won't be noticed by this test.
        const QStringList keys{
            "free_tab", "free_tab_sub", "set_tab_contas", "free_mb_hint", "set_acc_upto5", "set_tab_imap", "imap_head", "set_acc_label",
            "set_acc_hint", "acc_add", "acc_limit5", "acc_profile", "acc_last_access", "acc_server", "acc_use_this", "acc_remove_here",
            "acc_email_ph", "acc_pass_ph", "acc_hint", "acc_advanced", "acc_default_vareno", "app_acc_checking", "add", "acc_switched",
            "acc_rm_t", "acc_rm_m0", "acc_rm_m1", "acc_unlinked", "app_acc_need_both", "acc_added", "imap_hint_a", "imap_hint_b",
            "imap_in_sub", "imap_server_in", "imap_port", "imap_security", "imap_user", "imap_recommended", "imap_pw_note", "imap_pop_sub",
            "imap_out_sub", "imap_server_out", "imap_port_ssl", "imap_port_tls", "imap_hint2_a", "imap_hint2_b", "app_imap_steps",
            "imap_and", "imap_and_1", "imap_and_5", "imap_out_app", "app_imap_ol_2", "app_imap_ol_3", "app_imap_ol_5", "imap_generic",
            "app_imap_gen_1", "app_imap_gen_2", "copy", "imap_copied", "free_acc_hint", "free_prof", "free_prof_sub", "free_mb_title",
            "free_mb_main", "free_mb_remove", "free_mb_add", "app_delete_account", "free_del_sub", "free_mb_remove_q", "free_mb_added",
            "free_su_email", "free_su_manual", "free_su_detected", "free_su_apppw", "free_su_password", "free_su_adv", "free_su_in",
            "free_su_out", "free_su_next", "free_su_host", "free_su_port", "free_su_sec", "free_err_imap_failed", "free_err_tls",
            "free_err_rate", "free_del_warn", "app_delete_account_warn", "app_delete_account_sub", "free_del_ok", "app_delete_account_ok",
            "app_delete_account_word", "app_delete_account_reason", "app_delete_account_type", "app_delete_account_public",
            "app_open_in_browser", "app_delete_account_confirm", "app_port_range"};
        for (const QString& key : keys) {
            const QString text = L::textIn(code, key);
            // A text equal to its key counts as missing, as does an empty one. The message carries
            // language and key, because one row goes through the whole list.
            QVERIFY2(text != key && !text.isEmpty(), qPrintable(code + QLatin1Char(' ') + key));
        }
        // The port refusal is its own text in each language.
        if (code != QLatin1String("en"))
            QVERIFY(L::textIn(code, QStringLiteral("app_port_range")) != L::textIn(QStringLiteral("en"), QStringLiteral("app_port_range")));
    }
};

QUILTA_TEST(MailLinkedAccountsTest)
#include "test_mail_accounts.moc"
