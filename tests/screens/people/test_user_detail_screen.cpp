// The person page: the engine's record at once, the profile laid over it, errors only without a
// record, the header by kind of person (colleague, agent, the user), and "Message" that opens the
// direct conversation with one request however often it is pressed.
#include "people_test_env.h"

#include "core/base/fire_and_forget.h"
#include "core/models/chat_user.h"
#include "support/test_registry.h"
#include "support/wait_until.h"
#include "widgets/person/page_helpers.h"
#include "widgets/person/person_lines.h"
#include "widgets/pill.h"
#include "widgets/surfaces.h"

#include <QtTest/QtTest>
#include <QtWidgets/QLabel>

using namespace quilta;
using namespace quilta::test;

namespace {

// Builds an online contact in Sales. The extra fields go in last and insert() replaces a key that
// is already there, so a test can override a default as well as add to it. The default department
// is why "department" turns up in the rows of tests that never mention one.
ChatUser colleague(qint64 id, const QString& name, const QJsonObject& extra = {}) {
    QJsonObject o{{"id", id}, {"name", name}, {"presence", "online"}, {"department_name", "Sales"}};
    for (auto it = extra.begin(); it != extra.end(); ++it) o.insert(it.key(), it.value());
    return ChatUser::fromJson(o);
}

}  // namespace

// Drives the real page against fake servers. A test fills the engine's lists (what is known before
// any request) and the fake profiles (what the server will answer), opens the page, waits for
// loading to end, lets the window settle, and then reads both the page's own values and the
// widgets found by object name. Filling has to come before opening, since the page takes its
// record and sends its request from there.
class UserDetailScreenTest : public QObject {
    Q_OBJECT
    std::unique_ptr<PeopleTestEnv> env_;

    // Gives the keys of the rows in the order the widgets are found, so the comparisons below
    // check the order as well as the presence of rows. Visibility is asked relative to the window:
    // a row hidden by itself or by a parent inside the window is left out, whether or not the
    // window itself is on screen.
    QStringList infoKeys() {
        QStringList keys;
        for (InfoLine* line : env_->window->findChildren<InfoLine*>())
            if (line->isVisibleTo(env_->window.get())) keys << line->details().key;
        return keys;
    }
    // Without onOpen the page gets an empty function; messageOnce() passes one to catch the
    // conversation id.
    UserDetailScreen* openPage(qint64 id, std::function<void(qint64)> onOpen = {}) {
        auto* page = env_->show(new UserDetailScreen(env_->engine(), id, std::move(onOpen)));
        return page;
    }
    // Gives false when the page still loads after ten seconds, so callers wrap it in QVERIFY. The
    // end of loading says nothing about success: failures() relies on it for failed requests too.
    bool loaded(UserDetailScreen* page) {
        return waitUntil([page] { return !page->isLoading(); }, 10000);
    }

private slots:
    // QtTest calls this before each test function and again before each data row, so no row of
    // failures() sees the contacts or replies of the row before it.
    void init() {
        env_ = std::make_unique<PeopleTestEnv>();
        QVERIFY(env_->start());
    }
    // Destroys the window and the servers at the end of the test that used them, also when a
    // QVERIFY has left that test early.
    void cleanup() { env_.reset(); }

    void merged() {
        const QJsonObject old{{"id", 3}, {"name", "Ana"}, {"avatar_url", "a.png"}, {"presence", "away"}};
        const QJsonObject profile{{"name", "Ana Lima"}, {"email", "ana@x.test"}, {"presence", "online"}};
        // The profile wins where both have a key ("Ana" becomes "Ana Lima", "away" becomes
        // "online"), and keys found on one side alone are kept from that side.
        const QJsonObject out = UserDetailScreen::merged(old, profile);
        QCOMPARE(out.value("name").toString(), QString("Ana Lima"));
        QCOMPARE(out.value("avatar_url").toString(), QString("a.png"));  // only the old record had it
        QCOMPARE(out.value("presence").toString(), QString("online"));
        QCOMPARE(out.value("email").toString(), QString("ana@x.test"));
        // With no old record the result is the profile itself, with nothing added.
        QCOMPARE(UserDetailScreen::merged(std::nullopt, profile), profile);
    }

    // The cached record: company contacts first, then personal contacts, then agents.
    void cachedRecordOrder() {
        // All the copies share id 3 and differ by name, so the name tells which list was used. The
        // lists are filled from the lowest rank to the highest, and each new copy has to take over
        // from the one before.
        env_->engine().agents.set({colleague(3, "Agent copy", {{"is_bot", true}})});
        env_->engine().personalContacts.set({colleague(3, "Personal copy", {{"contact_scope", "personal"}})});
        QCOMPARE(UserDetailScreen::cachedRecord(env_->engine(), 3)->value("name").toString(), QString("Personal copy"));
        env_->engine().contacts.set({colleague(3, "Company copy")});
        QCOMPARE(UserDetailScreen::cachedRecord(env_->engine(), 3)->value("name").toString(), QString("Company copy"));
        // An id in none of the lists gives an empty optional, not an empty object.
        QVERIFY(!UserDetailScreen::cachedRecord(env_->engine(), 4));
    }

    // A colleague the engine knows: shown at once, then the profile laid over it.
    void cachedThenMerged() {
        env_->engine().contacts.set({colleague(3, "Ana")});
        // The profile has no name and no department on purpose: what the page shows for these
        // afterwards can come from the engine's record alone.
        env_->settings.profiles.insert(3, QJsonObject{{"id", 3}, {"email", "ana@x.test"}, {"phone", "+81 3 1234"},
                                                      {"role_labels", QJsonObject{{"en", "Manager"}}}, {"is_guest", true}});
        auto* page = openPage(3);
        // Checked before any waiting: the record has to be there as soon as the page is opened,
        // while the profile is still on its way.
        QVERIFY(page->record());
        QCOMPARE(page->displayName(), QString("Ana"));
        QVERIFY(loaded(page));
        env_->settle();
        QCOMPARE(env_->chat().requests(Route::chatAction("user_profile")).first().formValue("user_id"), QString("3"));
        // One line from two sources: "Manager" comes from the profile's role_labels, "Sales" from
        // the cached record. Had the profile replaced the record instead of being laid over it,
        // the department would be lost.
        QCOMPARE(page->roleLine(), QString("Manager · Sales"));
        QCOMPARE(env_->find<QLabel>("user-detail-role")->text(), QString("Manager · Sales"));
        QCOMPARE(env_->find<QLabel>("user-detail-name")->text(), QString("Ana"));
        QCOMPARE(env_->find<PresenceBadge>("presence-badge")->label(), QString("Available"));
        // Compares the text as drawn; personalContact() reads the pill's text field instead.
        QCOMPARE(env_->find<Pill>("user-detail-guest")->look().shownText(), QString("GUEST"));
        QVERIFY(env_->find<QuickActionTile>("user-detail-message"));
        QCOMPARE(infoKeys(), (QStringList{"department", "role", "email", "phone"}));
        QVERIFY(!env_->find<Pill>("user-detail-agent"));
    }

    // Failures: silent with a record; the error and "Try again" without one.
    void failures_data() {
        QTest::addColumn<bool>("cached");
        QTest::addColumn<int>("status");
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<QString>("shown");
        QTest::newRow("no connection, nothing cached") << false << -1 << QJsonObject() << "No connection to the server.";
        QTest::newRow("ok false, nothing cached") << false << 0 << QJsonObject{{"ok", false}, {"message", "Blocked by policy"}}
                                                  << "Blocked by policy";
        QTest::newRow("no user, nothing cached") << false << 0 << QJsonObject{{"ok", true}} << "User not found.";
        QTest::newRow("server error with a record") << true << 500 << QJsonObject() << "";
    }
    // The status column picks the kind of failure: -1 drops the connection, a positive number is
    // an HTTP status, and 0 lets the server answer with the row's own reply. A reply of {"ok":
    // true} without a user therefore counts as a failure too.
    void failures() {
        QFETCH(bool, cached);
        QFETCH(int, status);
        QFETCH(QJsonObject, reply);
        QFETCH(QString, shown);
        if (cached) env_->engine().contacts.set({colleague(5, "Bea")});
        if (status == -1) env_->chat().on(Route::chatAction("user_profile"), [](const RecordedRequest&) { return Reply::drop(); });
        else if (status > 0) env_->settings.failWith("user_profile", status);
        else env_->settings.profileReplies.insert(5, reply);
        auto* page = openPage(5);
        QVERIFY(loaded(page));
        env_->settle();
        if (cached) {
            // The server did answer 500 here, yet the error stays unset because the cached record
            // can still be shown.
            QVERIFY(!page->error());
            QCOMPARE(page->displayName(), QString("Bea"));
            // the cached record gives only the department
            QCOMPARE(infoKeys(), QStringList{"department"});
            return;
        }
        QVERIFY(!page->record());
        auto* empty = env_->find<EmptyState>("user-detail-empty");
        QVERIFY(empty);
        QCOMPARE(empty->text(), shown);
        QVERIFY(env_->find<QAbstractButton>("user-detail-retry"));

        // "Try again" loads again.
        env_->settings.profileReplies.clear();
        env_->settings.failWith("user_profile", 0);
        // From here on the route answers with a user, which also takes the place of the handler
        // that dropped the connection in the first row. Without this the retry would meet the same
        // failure again.
        env_->chat().on(Route::chatAction("user_profile"), [](const RecordedRequest&) {
            return Reply::json(QJsonObject{{"ok", true}, {"user", QJsonObject{{"id", 5}, {"name", "Bea"}}}});
        });
        env_->find<QAbstractButton>("user-detail-retry")->click();
        // Both conditions are needed: right after the click the page may not be loading yet, and a
        // record must have arrived as well.
        QVERIFY(waitUntil([page] { return page->record().has_value() && !page->isLoading(); }, 10000));
        env_->settle();
        // The same widget name now carries another message: the load worked, but a record with
        // just an id and a name has no row to show.
        QCOMPARE(env_->find<EmptyState>("user-detail-empty")->text(), QString("No additional info."));
    }

    // A profile without a name.
    void noName() {
        // Nothing is cached for 6 either, so no source has a name and the page falls back to a
        // dash.
        env_->settings.profiles.insert(6, QJsonObject{{"id", 6}});
        auto* page = openPage(6);
        QVERIFY(loaded(page));
        QCOMPARE(page->displayName(), QString("—"));
    }

    // An agent: the pill instead of the role line, its topics, no role row, "Message" still there.
    void agent() {
        env_->engine().agents.set({colleague(9, "Quilta Assistant", {{"is_bot", true}, {"role", "BOT"}})});
        env_->settings.profiles.insert(
            9, QJsonObject{{"id", 9}, {"role", "BOT"}, {"role_labels", QJsonObject{{"en", "AI agent"}}},
                           {"agent_about", QJsonObject{{"desc", QJsonObject{{"en", "Answers questions."}}},
                                                       {"domains", QJsonArray{"Onboarding", " ", "Drafts"}}}}});
        int safetyBars = 0;
        // Stands in for the widget the page would ask for, and counts the requests. Returning a
        // real widget lets the page go on as usual if it does ask, so the test fails on the count
        // below.
        UserDetailScreen::hooks().safetyBar = [&safetyBars](qint64, const QString&, bool, auto, auto) -> QWidget* {
            ++safetyBars;
            return new QWidget;
        };
        auto* page = openPage(9);
        QVERIFY(loaded(page));
        env_->settle();
        QVERIFY(page->isAgent());
        QVERIFY(env_->find<Pill>("user-detail-agent"));
        QVERIFY(!env_->find<QLabel>("user-detail-role"));
        // The profile does carry a role label, "AI agent", but an agent gets no "role" row for it.
        // The department comes from the cached record.
        QCOMPARE(infoKeys(), (QStringList{"about", "handles", "department"}));
        QVERIFY(env_->find<QuickActionTile>("user-detail-message"));
        QCOMPARE(safetyBars, 0);
    }

    // The signed-in user: no "Message", no safety bar.
    void me() {
        env_->settings.profiles.insert(7, QJsonObject{{"id", 7}, {"name", "Test User"}, {"email", "me@x.test"}});
        int safetyBars = 0;
        UserDetailScreen::hooks().safetyBar = [&safetyBars](qint64, const QString&, bool, auto, auto) -> QWidget* {
            ++safetyBars;
            return new QWidget;
        };
        auto* page = openPage(7);
        QVERIFY(loaded(page));
        env_->settle();
        // The page knows its owner by the id: 7 is the signed-in user, and the profile holds no
        // other mark of it.
        QVERIFY(page->isMe());
        QVERIFY(!env_->find<QuickActionTile>("user-detail-message"));
        QCOMPARE(safetyBars, 0);
    }

    // A personal contact: the pill with the company; the safety bar is asked for.
    void personalContact() {
        // The scope and the company exist in this record alone; the profile added below has just
        // an id. The pill can show "Acme" because the merge keeps both fields.
        env_->engine().personalContacts.set({colleague(12, "Carlos", {{"contact_scope", "personal"}, {"company_name", "Acme"}})});
        bool personalFlag = false;
        UserDetailScreen::hooks().safetyBar = [&personalFlag](qint64, const QString&, bool personal, auto, auto) -> QWidget* {
            personalFlag = personal;
            return new QWidget;
        };
        env_->settings.profiles.insert(12, QJsonObject{{"id", 12}});
        auto* page = openPage(12);
        QVERIFY(loaded(page));
        env_->settle();
        QCOMPARE(env_->find<Pill>("user-detail-personal")->look().text, QString("Personal contact · Acme"));
        // True proves two things at once: the hook was called, and its third argument said the
        // contact is personal.
        QVERIFY(personalFlag);
    }

    // "Message" twice: one request; the page then hands the conversation on.
    void messageOnce() {
        env_->engine().contacts.set({colleague(31, "Dora")});
        env_->settings.profiles.insert(31, QJsonObject{{"id", 31}});
        std::optional<qint64> opened;
        auto* page = openPage(31, [&opened](qint64 id) { opened = id; });
        QVERIFY(loaded(page));
        env_->settle();
        auto* tile = env_->find<QuickActionTile>("user-detail-message");
        QVERIFY(tile);
        tile->click();
        // The page has to be busy as soon as click() returns. If that came later, the second press
        // below could send a request of its own.
        QVERIFY(page->isBusy());
        // The tile is looked up again because the busy page may have replaced or removed it, and
        // the first pointer may no longer be good.
        if (auto* again = env_->find<QuickActionTile>("user-detail-message")) again->click();
        QVERIFY(waitUntil([&opened] { return opened.has_value(); }, 10000));
        // The id handed on is the conversation's (531), not the user's (31).
        QCOMPARE(*opened, qint64(531));
        QCOMPARE(env_->count("open_conversation"), 1);
        QVERIFY(!page->isBusy());
    }

    // Opened from another page (the contact picker): it closes with the conversation id.
    void messageClosesWithResult() {
        env_->settings.profiles.insert(32, QJsonObject{{"id", 32}, {"name", "Eli"}});
        // A plain page goes in first, so the person page is pushed on top of another one and has
        // something to return to.
        env_->show(new QWidget);
        auto* page = new UserDetailScreen(env_->engine(), 32);
        Pending<QVariant> result = env_->nav->push(page, QStringLiteral("user/32"));
        env_->settle();
        QVERIFY(loaded(page));
        // Taken before message() runs, since the page is deleted once it closes; the QPointer
        // turns null then, which the last check uses.
        QPointer<UserDetailScreen> guard(page);
        // The test does not wait for message() itself. What counts is the result of push(), which
        // is ready when the page has closed.
        fireAndForget(page->message());
        QVERIFY(waitUntil([&result] { return result.done(); }, 10000));
        QCOMPARE(result.await_resume()->toLongLong(), qint64(532));
        env_->settle();
        QVERIFY(!guard);
    }
};

QUILTA_TEST(UserDetailScreenTest)
#include "test_user_detail_screen.moc"
