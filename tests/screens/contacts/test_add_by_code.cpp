// The page of a received contact link: the fixed text for a code the server does not know, the
// own link and already-a-contact lines, adding (the pending code cleared, the contacts
// refreshed, the page closed and the conversation opened), a failed add, and closing the page
// while the add runs.
#include "screens/contacts/contacts_test_env.h"
#include "core/base/fire_and_forget.h"
#include "screens/contacts/add_by_code_screen.h"
#include "support/test_registry.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLabel>

using namespace quilta;
using namespace quilta::test;

namespace {

// Drives AddByCodeScreen against the fake server in ContactsTestEnv and compares what the page
// shows with what was sent. The constructor's code goes out as contacts_resolve_code, and a test
// waits for settled(), true once the page holds a user or an error, before it reads widgets or
// starts add(). The result of add() is then read from the recorded calls, the toast and the
// pending code in DeepLinks. DeepLinks is a singleton, so a test that checks the pending code sets
// it first.
bool settled(AddByCodeScreen* page) { return page->user() || page->error(); }

// Gives an empty string for a missing label as well as for an empty one, so comparing with a
// non-empty text also proves that the label exists.
QString labelText(QWidget* page, const QString& name) {
    auto* l = page->findChild<QLabel*>(name);
    return l ? l->text() : QString();
}

}  // namespace

class AddByCodeTest : public QObject {
    Q_OBJECT
private slots:
    void resolveStates_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("relation");  // set on Kenji before opening
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("line");      // object name of the line shown, or the button
        QTest::newRow("unknown code: 404") << "NOSUCHCODE" << "" << "This contact link is no longer valid. Ask for a new one." << "";
        QTest::newRow("own link") << "MYCODE1234" << "" << "" << "addbycode-own";
        QTest::newRow("already a contact") << "KENJICODE01" << "accepted" << "" << "addbycode-already";
        // A request that is still waiting does not hide the add button; of the two relations tried
        // here it is the accepted one that does.
        QTest::newRow("request sent: add again") << "KENJICODE01" << "outgoing" << "" << "addbycode-add";
        QTest::newRow("stranger") << "KENJICODE01" << "" << "" << "addbycode-add";
    }
    void resolveStates() {
        QFETCH(QString, code);
        QFETCH(QString, relation);
        QFETCH(QString, error);
        QFETCH(QString, line);
        ContactsTestEnv env;
        if (!relation.isEmpty()) env.contacts.setRelation(8805, relation);
        auto* page = env.show(new AddByCodeScreen(code, {}), QSize(800, 600));
        QVERIFY(waitUntil([&] { return settled(page); }, 5000));
        env.settle();
        QCOMPARE(fieldValue(env.contacts.callsOf(QStringLiteral("contacts_resolve_code")).first().fields, QStringLiteral("code")), code);
        QCOMPARE(page->error().value_or(QString()), error);
        if (!error.isEmpty()) {
            QCOMPARE(labelText(page, QStringLiteral("addbycode-error")), error);
            QVERIFY(!page->findChild<QAbstractButton*>(QStringLiteral("addbycode-add")));
            return;
        }
        QVERIFY(page->findChild<QWidget*>(line));
        // For the two add rows the line looked up above is the add button itself, so its absence
        // is checked just for the own link and the existing contact.
        if (line != QLatin1String("addbycode-add")) QVERIFY(!page->findChild<QAbstractButton*>(QStringLiteral("addbycode-add")));
        if (QTest::currentDataTag() == QByteArray("stranger"))
            ContactsTestEnv::savePicture(env.window.get(), QStringLiteral("add_by_code_800"));
    }

    void otherFailuresShowTheServerMessage() {
        ContactsTestEnv env;
        // With a 500 the server's own text reaches the page, unlike the 404 in the table above,
        // which gives the fixed sentence.
        env.contacts.failWith(QStringLiteral("contacts_resolve_code"), 500, QStringLiteral("Try later."));
        auto* page = env.show(new AddByCodeScreen(QStringLiteral("KENJICODE01"), {}));
        QVERIFY(waitUntil([&] { return settled(page); }, 5000));
        QCOMPARE(page->error().value_or(QString()), QStringLiteral("Try later."));
    }

    void addingClearsTheCodeRefreshesClosesAndOpens() {
        ContactsTestEnv env;
        DeepLinks::I().setPendingCode(QStringLiteral("KENJICODE01"));
        QList<qint64> opened;
        // An empty page goes in first, so the pushed page has something to close back to and the
        // depth ends at 1.
        env.show(new QWidget());
        auto* page = new AddByCodeScreen(QStringLiteral("KENJICODE01"), [&](qint64 id) { opened << id; });
        // Closing may destroy the page, which would leave the raw pointer dangling; the QPointer
        // turns null instead and can be tested at the end.
        QPointer<AddByCodeScreen> guard(page);
        env.nav->push(page, QStringLiteral("add_by_code"));
        QVERIFY(waitUntil([&] { return settled(page); }, 5000));
        env.settle();
        page->findChild<QAbstractButton*>(QStringLiteral("addbycode-add"))->click();
        QVERIFY(waitUntil([&] { return !opened.isEmpty(); }, 5000));
        // The fake's conversation id is 700 plus the user id, so 8805 gives 9505.
        QCOMPARE(opened, (QList<qint64>{700 + 8805}));
        QVERIFY(DeepLinks::I().pendingCode().isEmpty());
        QCOMPARE(ContactsTestEnv::toastText(), QStringLiteral("Kenji Mori was added."));
        const auto adds = env.contacts.callsOf(QStringLiteral("contacts_add"));
        QCOMPARE(FakeChatContacts::names(adds.first()), (QStringList{"code", "source", "ui_lang"}));
        QCOMPARE(fieldValue(adds.first().fields, QStringLiteral("source")), QStringLiteral("qr"));
        // The engine's refresh ran before the page closed.
        QVERIFY(env.callCount(QStringLiteral("contacts_list")) >= 1);
        env.settle();
        QCOMPARE(env.nav->depth(), 1);
        QVERIFY(!guard || !guard->isVisible());
    }

    void aFailedAddKeepsTheCodeAndShowsTheMessage() {
        ContactsTestEnv env;
        DeepLinks::I().setPendingCode(QStringLiteral("KENJICODE01"));
        auto* page = env.show(new AddByCodeScreen(QStringLiteral("KENJICODE01"), {}));
        QVERIFY(waitUntil([&] { return settled(page); }, 5000));
        env.contacts.failWith(QStringLiteral("contacts_add"), 409, QStringLiteral("Already requested."));
        runTask(page->add());
        QCOMPARE(page->error().value_or(QString()), QStringLiteral("Already requested."));
        QCOMPARE(DeepLinks::I().pendingCode(), QStringLiteral("KENJICODE01"));
        QVERIFY(!page->busy());
        QCOMPARE(env.callCount(QStringLiteral("contacts_list")), 0);
    }

    void closingMidCallOpensNothing() {
        ContactsTestEnv env;
        DeepLinks::I().setPendingCode(QStringLiteral("KENJICODE01"));
        bool opened = false;
        auto* page = new AddByCodeScreen(QStringLiteral("KENJICODE01"), [&](qint64) { opened = true; });
        QVERIFY(waitUntil([&] { return settled(page); }, 5000));
        // Slowed down after the code has resolved, so just the calls from here on take 150 ms and
        // the page can be deleted while the add is in flight.
        env.contacts.replyDelayMs = 150;
        fireAndForget(page->add());
        // The request must have reached the server before the delete, or the test would not cover
        // a page closed in mid-call.
        QVERIFY(env.waitCalls(QStringLiteral("contacts_add"), 1));
        delete page;
        // The add completes all the same: the code goes and the contacts are refreshed.
        QVERIFY(waitUntil([] { return DeepLinks::I().pendingCode().isEmpty(); }, 5000));
        QVERIFY(env.waitCalls(QStringLiteral("contacts_list"), 1));
        QVERIFY(waitUntil([] { return !ContactsTestEnv::toastText().isEmpty(); }, 5000));
        // Checked after the toast has shown, so that the add has run on well past the delete.
        QVERIFY(!opened);
    }
};
QUILTA_TEST(AddByCodeTest)

#include "test_add_by_code.moc"
