// The account pages over the demo mailbox the demo server serves: switching between its three
// linked mailboxes, unlinking one, linking another (a wrong password first); then, in the
// free-account mode, adding an external mailbox through discovery, removing it and deleting
// the account, after which the module is signed out.
#include "demo_mail.h"
#include "mail/l10n/l.h"
#include "mail/screens/accounts/delete_account_screen.h"
#include "mail/screens/accounts/free_account_screen.h"
#include "mail/screens/accounts/linked_accounts_page.h"
#include "mail/mail_accounts_env.h"
#include "support/test_registry.h"
#include "support/wait_until.h"

#include <QtCore/QFile>
#include <QtTest/QtTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

using namespace lettra;
using namespace quilta::test;

namespace {

// Puts the backend into one of the two demo modes and starts it. The document must be shaped and
// loaded before start(), so that the module's first requests already see it. Returns void because
// QVERIFY leaves a function with a plain return.
void loadDemo(MailAccountsEnv& env, bool free) {
    QFile file(QStringLiteral(QUILTA_DEMO_MAIL_JSON));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QJsonObject doc = QJsonDocument::fromJson(file.readAll()).object();
    // Changes the document in place; the one demo file serves both modes, and the flag picks
    // between them.
    quilta::devserver::shapeDemoAccounts(doc, free);
    env.backend.load(doc);
    env.start();
}

// Null when no card has the address; callers ask only for mailboxes the page shows at that moment.
AccountCard* demoCard(ContasPage& page, const QString& email) {
    for (AccountCard* c : page.cards())
        if (c->property("email").toString() == email) return c;
    return nullptr;
}

}  // namespace

// Within each test the steps build on one another and can't be reordered: the linked cards go from
// 3 to 2 and back to 3, the free mailboxes from 1 to 2 and back to 1.
class MailAccountsDemoTest : public QObject {
    Q_OBJECT
private slots:
    void linkedMailboxes() {
        MailAccountsEnv env;
        loadDemo(env, false);
        QCOMPARE(env.state().me()->accounts, (QStringList{"demo@quilta.test", "support@quilta.test", "sales@quilta.test"}));
        Ctl ctl;
        env.loadCtl(ctl);
        PageStack stack;
        auto* page = new ContasPage(&ctl);
        stack.push(page);
        stack.show();
        QVERIFY(waitUntil([&] { return page->cards().size() == 3; }, 5000));
        QVERIFY(!demoCard(*page, QStringLiteral("demo@quilta.test"))->detail().isEmpty());
        demoCard(*page, QStringLiteral("sales@quilta.test"))->useButton()->click();
        // The page must be idle before the next press. Otherwise the reload that ends the switch
        // could still be running when the removal starts.
        QVERIFY(waitUntil([&] { return env.state().me()->activeAccount == QLatin1String("sales@quilta.test") && page->busy().isEmpty(); }, 5000));
        demoCard(*page, QStringLiteral("support@quilta.test"))->removeButton()->click();
        QVERIFY(MailAccountsEnv::answer(true));
        QVERIFY(waitUntil([&] { return page->cards().size() == 2 && page->busy().isEmpty(); }, 5000));
        page->addButton()->click();
        auto* add = qobject_cast<AddAccountPage*>(stack.top());
        QVERIFY(add);
        add->address()->setText(QStringLiteral("team@partner.example"));
        add->password()->setText(QStringLiteral("wrong"));
        add->button()->click();
        QVERIFY(waitUntil([&] { return !add->busy() && MailAccountsEnv::toastIsError(); }, 5000));
        QCOMPARE(MailAccountsEnv::toastText(), L::t(QStringLiteral("free_err_imap_failed")));
        add->password()->setText(QStringLiteral("quilta-demo"));
        add->button()->click();
        // Linking also switches: the new mailbox becomes the active one without a press on its
        // card.
        QVERIFY(waitUntil([&] { return env.state().me()->activeAccount == QLatin1String("team@partner.example") && page->busy().isEmpty(); }, 5000));
        QCOMPARE(page->cards().size(), 3);
    }

    void freeAccount() {
        MailAccountsEnv env;
        loadDemo(env, true);
        QVERIFY(env.state().me()->free);
        PageStack stack;
        // A plain widget at the bottom of the stack. With the account page and the deletion page
        // above it the depth is 3, so a depth of 1 at the end shows that both were closed.
        stack.push(new QWidget);
        auto* page = new FreeAccountScreen;
        stack.push(page);
        stack.show();
        QVERIFY(waitUntil([&] { return page->bodyState() == QLatin1String("list"); }, 5000));
        QCOMPARE(page->account()->mailboxes.size(), 1);
        page->addButton()->click();
        auto* add = qobject_cast<AddFreeMailboxScreen*>(stack.top());
        QVERIFY(add);
        add->address()->setText(QStringLiteral("demo@shop.example"));
        add->button()->click();
        // One button does two jobs: the first press looks up the servers, the second links the
        // mailbox. The password is typed only after discovery has ended.
        QVERIFY(waitUntil([&] { return add->discovery().has_value() && !add->busy(); }, 5000));
        add->password()->setText(QStringLiteral("quilta-demo"));
        add->button()->click();
        QVERIFY(waitUntil([&] { return page->account()->mailboxes.size() == 2; }, 5000));
        // A successful add closes its page, so the account page is on top again and can take the
        // removal press.
        QCOMPARE(stack.top(), page);
        QVERIFY(env.state().me()->accounts.contains(QStringLiteral("demo@shop.example")));
        page->removeButtons().value(QStringLiteral("demo@shop.example"))->click();
        QVERIFY(MailAccountsEnv::answer(true));
        QVERIFY(waitUntil([&] { return page->account()->mailboxes.size() == 1; }, 5000));
        page->openDelete();
        auto* del = qobject_cast<DeleteAccountScreen*>(stack.top());
        QVERIFY(del);
        QCOMPARE(del->warningText(), L::t(QStringLiteral("free_del_warn")));
        // Small letters on purpose: the word is accepted without regard to case.
        del->confirmation()->setText(DeleteAccountScreen::word().toLower());
        del->button()->click();
        QVERIFY(MailAccountsEnv::answer(true));
        // Waits for both effects of the deletion, the module stopped and the stack back at its
        // bottom widget. Neither page pointer is used after this, because the stack has dropped
        // both pages.
        QVERIFY(waitUntil([&] { return !env.state().isRunning() && stack.depth() == 1; }, 5000));
        // Asks the backend itself, since signing out alone would also stop the module.
        QVERIFY(env.backend.accountDeleted());
        QCOMPARE(MailAccountsEnv::toastText(), L::t(QStringLiteral("free_del_ok")));
    }
};

QUILTA_TEST(MailAccountsDemoTest)
#include "test_mail_accounts_demo.moc"
