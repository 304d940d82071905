// The contacts page: loading the lists, the sections shown for eligible and not eligible
// accounts, accept opening the conversation, search (blank sends nothing), adding the found
// person, the ID switch and a new ID sent as typed, failures as red notices, replies after the
// page closed, and renders to look at.
#include "screens/contacts/contacts_test_env.h"
#include "core/base/fire_and_forget.h"
#include "screens/contacts/contacts_screen.h"
#include "support/replies_taken.h"
#include "support/test_registry.h"
#include "widgets/pill.h"
#include "widgets/qr_code.h"
#include "widgets/settings/settings_rows.h"

#include "core/text/app_lang.h"
#include "support/run_task.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>

using namespace quilta;
using namespace quilta::test;

namespace {

// Tests the contacts page in two ways: through ContactsScreen with its widgets in a window, and
// through a bare ContactsController where just the requests and state matter. The page starts
// loading by itself, and loaded() watches the state's loading flag; widget checks come after that,
// often with env.settle() in between. Actions go from a click or key to the controller, on to the
// fake server, and come back as state, a notice or a call of the open callback. Ids in object
// names, such as contacts-accept-8803, are user ids.
bool loaded(ContactsScreen* page) { return !page->controller()->state().loading; }

template <typename T = QWidget>
T* child(QWidget* page, const QString& name) {
    // Gives nullptr if there is no such child or if it is not a T; the default QWidget suits
    // checks of presence alone.
    return page->findChild<T*>(name);
}

// isVisibleTo tells whether the widget would show if the page did, so the window's own state has
// no influence. A missing widget also gives false, hence tests that need a widget to be gone
// altogether use child() instead.
bool shown(QWidget* page, const QString& name) {
    QWidget* w = child(page, name);
    return w && w->isVisibleTo(page);
}

}  // namespace

class ContactsPageTest : public QObject {
    Q_OBJECT
private slots:
    void loadsTheListsAndSections() {
        ContactsTestEnv env;
        QList<qint64> opened;
        auto* page = env.show(new ContactsScreen([&](qint64 id) { opened << id; }));
        QVERIFY(waitUntil([&] { return loaded(page); }, 5000));
        env.settle();
        const ContactsState& st = page->controller()->state();
        QCOMPARE(st.withStatus(QStringLiteral("incoming")).size(), 1);
        QCOMPARE(st.withStatus(QStringLiteral("outgoing")).size(), 1);
        QCOMPARE(st.blocked.size(), 1);
        QVERIFY(shown(page, QStringLiteral("contacts-accept-8803")));
        QVERIFY(shown(page, QStringLiteral("contacts-cancel-8804")));
        QVERIFY(shown(page, QStringLiteral("contacts-unblock-8807")));
        QVERIFY(shown(page, QStringLiteral("contacts-my-id")));
        QCOMPARE(child<QLabel>(page, QStringLiteral("contacts-my-id"))->text(), QStringLiteral("@me.test"));
        QCOMPARE(page->qrView()->payload(), env.contacts.linkUrl());
        QVERIFY(!shown(page, QStringLiteral("contacts-not-eligible")));
        QVERIFY(!shown(page, QStringLiteral("contacts-notice")));
        // The accepted contact is not listed here (the People tab shows it).
        QVERIFY(!child(page, QStringLiteral("contacts-cancel-8801")));
        ContactsTestEnv::savePicture(env.window.get(), QStringLiteral("contacts_page_1280"));
    }

    void eligibilitySections_data() {
        QTest::addColumn<QJsonObject>("me");
        QTest::addColumn<bool>("warning");
        QTest::addColumn<bool>("ownLink");
        // No data about the account gives no warning, but without a link there is no own section
        // either.
        QTest::newRow("empty me") << QJsonObject() << false << false;
        QTest::newRow("non-empty me without eligible")
            << QJsonObject{{"handle", "me.test"}, {"link_url", "https://chat.example/workspace/add.php?c=MYCODE1234"}} << true << false;
    }
    void eligibilitySections() {
        QFETCH(QJsonObject, me);
        QFETCH(bool, warning);
        QFETCH(bool, ownLink);
        ContactsTestEnv env;
        // Set before the page is built, because the page loads the lists right away.
        env.contacts.meOverride = me;
        auto* page = env.show(new ContactsScreen({}), QSize(800, 600));
        QVERIFY(waitUntil([&] { return loaded(page); }, 5000));
        env.settle();
        QCOMPARE(shown(page, QStringLiteral("contacts-not-eligible")), warning);
        QCOMPARE(shown(page, QStringLiteral("contacts-my-id")), ownLink);
        // Inviting by e-mail comes and goes with the own link: the second row has a link_url, yet
        // without eligible both stay hidden.
        QCOMPARE(shown(page, QStringLiteral("contacts-email-input")), ownLink);
        // Adding by ID and by link stay usable.
        QVERIFY(shown(page, QStringLiteral("contacts-id-input")));
        QVERIFY(shown(page, QStringLiteral("contacts-link-input")));
        if (warning) ContactsTestEnv::savePicture(env.window.get(), QStringLiteral("contacts_page_not_eligible_800"));
    }

    void acceptOpensTheConversationAndRefreshes() {
        ContactsTestEnv env;
        QList<qint64> opened;
        auto* page = env.show(new ContactsScreen([&](qint64 id) { opened << id; }));
        QVERIFY(waitUntil([&] { return loaded(page); }, 5000));
        env.settle();
        // Taken after the first load, so the + 2 below counts what the accept caused.
        const int lists = env.callCount(QStringLiteral("contacts_list"));
        child<QAbstractButton>(page, QStringLiteral("contacts-accept-8803"))->click();
        QVERIFY(waitUntil([&] { return !opened.isEmpty(); }, 5000));
        // 700 plus user 8803 gives conversation 9503, the id that the fake's accept answers with.
        QCOMPARE(opened, (QList<qint64>{700 + 8803}));
        // The page reloaded and the engine refreshed its personal contacts (without ui_lang).
        QCOMPARE(env.callCount(QStringLiteral("contacts_list")), lists + 2);
        // The last of the calls has no fields at all, which tells the engine's refresh from the
        // page's reload and shows that the refresh comes second.
        const QList<FakeChatContacts::Call> all = env.contacts.callsOf(QStringLiteral("contacts_list"));
        QCOMPARE(FakeChatContacts::names(all.last()), QStringList());
        // The open callback can run while the action is still busy, so the end of it is waited for
        // before the notice is read.
        QVERIFY(waitUntil([&] { return !page->controller()->state().busy; }, 5000));
        QCOMPARE(page->controller()->state().notice.value_or(QString()), QStringLiteral("Contact added."));
        QVERIFY(page->controller()->state().noticeOk);
        QVERIFY(waitUntil([] { return ChatController::I().personalContacts.value().size() == 3; }, 5000));
    }

    void searchBlankSendsNothingAndAtIsKept() {
        ContactsTestEnv env;
        ContactsController c;
        runTask(c.search(QStringLiteral("   ")));
        QCOMPARE(env.callCount(QStringLiteral("contacts_search")), 0);
        // The spaces around the text are cut off, the @ is not.
        runTask(c.search(QStringLiteral(" @kenji.m ")));
        QCOMPARE(fieldValue(env.contacts.callsOf(QStringLiteral("contacts_search")).first().fields, QStringLiteral("handle")),
                 QStringLiteral("@kenji.m"));
        QVERIFY(c.state().found);
        QCOMPARE(c.state().found->value(QStringLiteral("name")).toString(), QStringLiteral("Kenji Mori"));
        // A failed search clears the person and shows the message.
        runTask(c.search(QStringLiteral("nobody")));
        QVERIFY(!c.state().found);
        QCOMPARE(c.state().notice.value_or(QString()), QStringLiteral("Nobody uses this ID."));
        QVERIFY(!c.state().noticeOk);
    }

    void addingTheFoundPersonShowsWaiting() {
        ContactsTestEnv env;
        auto* page = env.show(new ContactsScreen({}));
        QVERIFY(waitUntil([&] { return loaded(page); }, 5000));
        page->idInput()->setText(QStringLiteral("kenji.m"));
        QTest::keyClick(page->idInput(), Qt::Key_Return);
        QVERIFY(waitUntil([&] { return page->controller()->state().found.has_value(); }, 5000));
        env.settle();
        QVERIFY(shown(page, QStringLiteral("contacts-add-found")));
        ContactsTestEnv::savePicture(env.window.get(), QStringLiteral("contacts_page_found_1280"));
        child<QAbstractButton>(page, QStringLiteral("contacts-add-found"))->click();
        QVERIFY(waitUntil([&] {
            return page->controller()->state().found->value(QStringLiteral("relation")).toString() == QLatin1String("outgoing");
        }, 5000));
        env.settle();
        // child() and not shown(): the button has to be gone, with the pill in its place.
        QVERIFY(!child(page, QStringLiteral("contacts-add-found")));
        QVERIFY(shown(page, QStringLiteral("contacts-found-pill")));
        QCOMPARE(child<Pill>(page, QStringLiteral("contacts-found-pill"))->look().text, QStringLiteral("Waiting"));

        // Kenji becomes a contact another way (his invite link, say): the found row follows at
        // the next reload instead of waiting for ever.
        const qint64 kenji = page->controller()->state().found->value(QStringLiteral("id")).toInteger();
        env.contacts.setRelation(kenji, QStringLiteral("accepted"));
        // The relation was changed on the fake alone, so the page learns of it through this reload
        // and not through an action of its own.
        runTask(page->controller()->reload());
        env.settle();
        QCOMPARE(child<Pill>(page, QStringLiteral("contacts-found-pill"))->look().text, QStringLiteral("Already a contact"));
    }

    // A notice comes and goes over the page without moving what is under the pointer.
    void aNoticeMovesNothing() {
        ContactsTestEnv env;
        auto* page = env.show(new ContactsScreen({}));
        QVERIFY(waitUntil([&] { return loaded(page); }, 5000));
        env.settle();
        // Measured against the page, so any shift in the layout above the field would show up as a
        // different point.
        const QPoint before = page->idInput()->mapTo(page, QPoint(0, 0));
        page->controller()->say(true, QStringLiteral("Request sent."));
        // A reload runs while the notice is up; the text compared below shows that it does not
        // clear it.
        fireAndForget(page->controller()->reload());
        QVERIFY(waitUntil([&] { return shown(page, QStringLiteral("contacts-notice")); }, 5000));
        env.settle();
        QCOMPARE(page->idInput()->mapTo(page, QPoint(0, 0)), before);
        QCOMPARE(page->notice()->text(), QStringLiteral("Request sent."));
        // The notice has to lie within its parent's height, or its lower edge would be cut off.
        QVERIFY(page->notice()->geometry().bottom() < page->notice()->parentWidget()->height());
    }

    void switchOffSendsZeroClearsTheNoticeAndReloads() {
        ContactsTestEnv env;
        ContactsController c;
        runTask(c.reload());
        c.say(false, QStringLiteral("old"));
        const int lists = env.callCount(QStringLiteral("contacts_list"));
        runTask(c.setAllowIdSearch(false));
        const auto sets = env.contacts.callsOf(QStringLiteral("contacts_set_profile"));
        QCOMPARE(fieldValue(sets.first().fields, QStringLiteral("allow_id_search")), QStringLiteral("0"));
        QVERIFY(!c.state().notice);
        // One more list call: the switch reloads the page's data without an engine refresh, unlike
        // an accept, which adds two.
        QCOMPARE(env.callCount(QStringLiteral("contacts_list")), lists + 1);
        QVERIFY(!c.state().meInfo().allowIdSearch);
    }

    void newIdIsSentAsTypedAndReloadsAfterAFailure() {
        ContactsTestEnv env;
        ContactsController c;
        // Unlike a search text, a new ID goes out with its spaces, leaving the server to judge it.
        runTask(c.changeHandle(QStringLiteral(" x ")));
        QCOMPARE(fieldValue(env.contacts.callsOf(QStringLiteral("contacts_set_profile")).first().fields, QStringLiteral("handle")),
                 QStringLiteral(" x "));
        QCOMPARE(c.state().notice.value_or(QString()), QStringLiteral("This ID is too short."));
        // No list was loaded before, so this single call is the reload after the refused ID.
        QCOMPARE(env.callCount(QStringLiteral("contacts_list")), 1);
        runTask(c.changeHandle(QStringLiteral("  new.me ")));
        QCOMPARE(c.state().notice.value_or(QString()), QStringLiteral("ID updated."));
        QCOMPARE(c.state().meInfo().handle, QStringLiteral("new.me"));
    }

    void changeIdDialogSendsTheTextOrNothing() {
        ContactsTestEnv env;
        auto* page = env.show(new ContactsScreen({}));
        QVERIFY(waitUntil([&] { return loaded(page); }, 5000));
        // The dialog waits for the user, so its task is started without waiting; running it to the
        // end here would leave nobody to press a button.
        fireAndForget(page->editHandle());
        QVERIFY(waitUntil([&] { return env.window->findChild<QLineEdit*>(QStringLiteral("contacts-handle-input")); }, 5000));
        auto* input = env.window->findChild<QLineEdit*>(QStringLiteral("contacts-handle-input"));
        // The field starts with the bare handle; the @ seen on the page belongs to its label.
        QCOMPARE(input->text(), QStringLiteral("me.test"));
        env.window->findChild<QAbstractButton*>(QStringLiteral("contacts-handle-cancel"))->click();
        // Lets the cancelled dialog go, so the next look-up finds the new input and not the old
        // one.
        env.settle();
        QCOMPARE(env.callCount(QStringLiteral("contacts_set_profile")), 0);
        fireAndForget(page->editHandle());
        QVERIFY(waitUntil([&] { return env.window->findChild<QLineEdit*>(QStringLiteral("contacts-handle-input")); }, 5000));
        env.window->findChild<QLineEdit*>(QStringLiteral("contacts-handle-input"))->setText(QStringLiteral("tanaka.k "));
        env.window->findChild<QAbstractButton*>(QStringLiteral("contacts-handle-save"))->click();
        QVERIFY(env.waitCalls(QStringLiteral("contacts_set_profile"), 1));
        QCOMPARE(fieldValue(env.contacts.callsOf(QStringLiteral("contacts_set_profile")).first().fields, QStringLiteral("handle")),
                 QStringLiteral("tanaka.k "));
    }

    void emailIsNotValidatedAndClearedOnSuccess() {
        ContactsTestEnv env;
        auto* page = env.show(new ContactsScreen({}));
        QVERIFY(waitUntil([&] { return loaded(page); }, 5000));
        env.settle();
        page->emailInput()->setText(QStringLiteral("not-an-address"));
        child<QAbstractButton>(page, QStringLiteral("contacts-email-send"))->click();
        // The request goes out although the text is no address: the check is left to the server.
        QVERIFY(env.waitCalls(QStringLiteral("contacts_invite_email"), 1));
        QVERIFY(waitUntil([&] { return !page->controller()->state().busy; }, 5000));
        // Next to the field, not at the top of the page, and the field keeps the focus.
        QVERIFY(!page->controller()->state().notice);
        QVERIFY(shown(page, QStringLiteral("contacts-email-error")));
        QCOMPARE(page->emailError()->text(), QStringLiteral("Enter a valid e-mail address."));
        // With the focus and the text kept, the user can correct the address at once.
        QCOMPARE(QApplication::focusWidget(), page->emailInput());
        QCOMPARE(page->emailInput()->text(), QStringLiteral("not-an-address"));
        page->emailInput()->setText(QStringLiteral(" friend@example.com "));
        child<QAbstractButton>(page, QStringLiteral("contacts-email-send"))->click();
        // The field is emptied after a success, not after the failure above, so this also serves
        // as the wait for the reply.
        QVERIFY(waitUntil([&] { return page->emailInput()->text().isEmpty(); }, 5000));
        // Here the spaces are cut off, in contrast to a new ID.
        QCOMPARE(env.contacts.invitations, QStringList{QStringLiteral("friend@example.com")});
        QCOMPARE(page->controller()->state().notice.value_or(QString()), QStringLiteral("Invitation sent."));
        QVERIFY(!shown(page, QStringLiteral("contacts-email-error")));
    }

    // The server says what is wrong with a code; the page says it in the app's language.
    void aBadAddressIsToldInTheAppsLanguage() {
        ContactsTestEnv env;
        AppLang::set(QStringLiteral("ja"));
        auto* page = env.show(new ContactsScreen({}));
        QVERIFY(waitUntil([&] { return loaded(page); }, 5000));
        page->emailInput()->setText(QStringLiteral("not-an-address"));
        child<QAbstractButton>(page, QStringLiteral("contacts-email-send"))->click();
        QVERIFY(waitUntil([&] { return page->controller()->state().emailError.has_value(); }, 5000));
        QCOMPARE(page->emailError()->text(), QStringLiteral("有効なメールアドレスを入力してください。"));
        // The language is shared by the whole process, so it is put back for what runs next.
        AppLang::set(QStringLiteral("en"));
    }

    void addByLinkOpensTheConversationAndClearsTheInput() {
        ContactsTestEnv env;
        QList<qint64> opened;
        auto* page = env.show(new ContactsScreen([&](qint64 id) { opened << id; }));
        QVERIFY(waitUntil([&] { return loaded(page); }, 5000));
        // Ten allowed characters make a well-formed code, so it is sent and the refusal comes from
        // the server.
        page->linkInput()->setText(QStringLiteral("https://chat.example/workspace/add.php?c=UNKNOWN123"));
        child<QAbstractButton>(page, QStringLiteral("contacts-link-add"))->click();
        QVERIFY(env.waitCalls(QStringLiteral("contacts_add"), 1));
        QVERIFY(waitUntil([&] { return !page->controller()->state().busy; }, 5000));
        QVERIFY(opened.isEmpty());
        // The text stays after a failure so it can be corrected; the success below empties it.
        QVERIFY(!page->linkInput()->text().isEmpty());
        page->linkInput()->setText(QStringLiteral("quilta://add?c=KENJICODE01"));
        child<QAbstractButton>(page, QStringLiteral("contacts-link-add"))->click();
        QVERIFY(waitUntil([&] { return !opened.isEmpty(); }, 5000));
        QCOMPARE(opened, (QList<qint64>{700 + 8805}));
        QVERIFY(page->linkInput()->text().isEmpty());
    }

    void failedListShowsTheMessageAndKeepsTheLists() {
        ContactsTestEnv env;
        env.contacts.failWith(QStringLiteral("contacts_list"), 500, QStringLiteral("Server busy"));
        ContactsController c;
        runTask(c.reload());
        // loading has to end after a failure too, or the page would seem to load for ever.
        QVERIFY(!c.state().loading);
        QCOMPARE(c.state().notice.value_or(QString()), QStringLiteral("Server busy"));
        QVERIFY(!c.state().noticeOk);
        // Nothing had been loaded before the failure, so the list is as empty as it started.
        QVERIFY(c.state().personal.isEmpty());
    }

    void repliesAfterClosingChangeNothing() {
        ContactsTestEnv env;
        RepliesTaken replies(env.chat());
        env.contacts.replyDelayMs = 150;
        bool opened = false;
        auto* page = new ContactsScreen([&](qint64) { opened = true; });
        // The controller is reached through a QPointer, which does not keep it alive once the page
        // is deleted.
        QPointer<ContactsController> c(page->controller());
        // Called on the controller rather than by a click, as the page is not shown and its lists
        // may not have arrived yet.
        fireAndForget(c->accept(8803));
        QVERIFY(env.waitCalls(QStringLiteral("contacts_accept"), 1));
        delete page;
        // The replies still on their way must be handled first, or the checks below would pass too
        // early. The single contacts_list call they expect is the page's first load; the add by
        // code page, in contrast, refreshes even after it is deleted.
        QVERIFY(replies.waitAll());
        QVERIFY(!opened);
        // No reload nor engine refresh after the page went.
        QCOMPARE(env.callCount(QStringLiteral("contacts_list")), 1);
    }
};
QUILTA_TEST(ContactsPageTest)

#include "test_contacts_page.moc"
