// The own profile page: the person shown (the session's record over the loaded profile, five
// keys the other way round), the "user_profile" request and its failures, one presence change
// at a time through the engine, and the settings button.
#include "screens/settings/profile_screen.h"
#include "screens/settings/settings_screen.h"
#include "screens/settings/settings_test_env.h"
#include "support/test_registry.h"
#include "widgets/person/person_lines.h"
#include "widgets/refresh_area.h"

#include <QtTest/QtTest>
#include <QtWidgets/QLabel>

using namespace quilta;
using namespace quilta::test;

namespace {

// The e-mail differs from the ones in the profile fixtures, so a shown value tells which source it
// came from. There is no title and no department_names here: a page showing either must have read
// it from the loaded profile. Both presence keys say "away", which fixes the chosen row and the
// badge at the start.
ChatUser sessionUser() {
    return ChatUser::fromJson(QJsonObject{{"id", 7},
                                          {"name", "Mia Sato"},
                                          {"email", "mia@session.test"},
                                          {"phone", "+81 1"},
                                          {"department_name", "Sales"},
                                          {"manual_presence", "away"},
                                          {"presence", "away"}});
}

}  // namespace

// Each test builds a fresh environment, signs in if it needs a user, and only then creates the
// page, because the page sends its first request on its own and takes the user id from the
// session. The checks read the widgets, the recorded requests and the session, so a change to an
// object name or key text breaks them.
class ProfileScreenTest : public QObject {
    Q_OBJECT

    std::unique_ptr<SettingsTestEnv> env_;

    void signInAs(const ChatUser& user) { runTask(Session::I().login(QStringLiteral("tok"), user)); }

    // Visibility is asked relative to the window, so a hidden line is dropped even though its
    // widget exists. The keys come in the order of the widget tree, which makes the order of
    // creation part of what the callers compare.
    QStringList infoKeys() {
        QStringList keys;
        for (InfoLine* line : env_->window->findChildren<InfoLine*>())
            if (line->isVisibleTo(env_->window.get())) keys << line->details().key;
        return keys;
    }
    QString infoValue(const QString& key) {
        for (InfoLine* line : env_->window->findChildren<InfoLine*>())
            if (line->details().key == key && line->isVisibleTo(env_->window.get())) return line->details().value;
        return QStringLiteral("<none>");
    }
    int profileRequests() { return env_->chat().requestCount(Route::chatAction("user_profile")); }

private slots:
    // noUserNoRequest signs nobody in, so it needs the sign-in of the test before it to be gone
    // once this has run.
    void init() { env_ = std::make_unique<SettingsTestEnv>(); }
    void cleanup() { env_.reset(); }

    void personMap_data() {
        QTest::addColumn<QJsonValue>("loaded");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("shown");
        // The e-mail and name clash with the session's record, while title and department_names
        // exist only here. One object thus covers both directions of precedence and the plain
        // merge.
        const QJsonObject profile{{"email", "mia@company.test"}, {"name", "Loaded Name"}, {"title", "Planner"},
                                  {"department_names", QJsonObject{{"en", "Field sales"}}}};
        QTest::newRow("no profile: the session's") << QJsonValue() << "email" << QJsonValue("mia@session.test");
        QTest::newRow("a loaded e-mail wins") << QJsonValue(profile) << "email" << QJsonValue("mia@company.test");
        QTest::newRow("an empty e-mail does not")
            << QJsonValue(QJsonObject{{"email", ""}}) << "email" << QJsonValue("mia@session.test");
        QTest::newRow("nor the text null") << QJsonValue(QJsonObject{{"email", "null"}}) << "email" << QJsonValue("mia@session.test");
        QTest::newRow("nor a null") << QJsonValue(QJsonObject{{"phone", QJsonValue::Null}}) << "phone" << QJsonValue("+81 1");
        // Name is not among the keys where the profile wins, so "Mia Sato" is kept although the
        // profile says "Loaded Name".
        QTest::newRow("other keys: the session's") << QJsonValue(profile) << "name" << QJsonValue("Mia Sato");
        QTest::newRow("keys only the profile has") << QJsonValue(profile) << "title" << QJsonValue("Planner");
        QTest::newRow("department names from the profile")
            << QJsonValue(profile) << "department_names" << QJsonValue(QJsonObject{{"en", "Field sales"}});
    }
    void personMap() {
        QFETCH(QJsonValue, loaded);
        QFETCH(QString, key);
        QFETCH(QJsonValue, shown);
        // A default QJsonValue is null and not an object, so the first row passes nullopt, which
        // stands for a profile that was never loaded, not for an empty one.
        const std::optional<QJsonObject> profile = loaded.isObject() ? std::optional(loaded.toObject()) : std::nullopt;
        // A key that is absent from the map reads as an undefined value, which equals neither a
        // null nor a string, so a dropped key fails here too.
        QCOMPARE(ProfileScreen::personMap(profile, sessionUser()).value(key), shown);
    }

    // The page asks once for the signed-in user; a reply with "ok" false or without a user
    // changes nothing.
    void loadsTheProfile() {
        signInAs(sessionUser());
        // The key 7 must match the session user's id, since the request is answered by id. The
        // profile has no phone, name or presence; those shown below come from the session.
        env_->settings.profiles.insert(7, QJsonObject{{"id", 7}, {"email", "mia@company.test"},
                                                      {"department_names", QJsonObject{{"en", "Field sales"}}},
                                                      {"role_labels", QJsonObject{{"en", "Planner"}, {"jp", "企画"}}}});
        auto* page = env_->show(new ProfileScreen(env_->engine()));
        // Nothing has called load() yet: the request counted here is the one the page starts
        // itself.
        QVERIFY(env_->chat().waitForRequests(Route::chatAction("user_profile"), 1));
        QCOMPARE(env_->sent("user_profile").last().formValue("user_id"), QString("7"));
        // The request reaching the server does not mean the reply was handled, so the test waits
        // for the page's own state before it reads any widget.
        QTRY_VERIFY(page->loadedProfile());
        env_->settle();
        // Phone is listed although the profile lacks it, which shows that the session's record
        // fills the gap.
        QCOMPARE(infoKeys(), (QStringList{"department", "role", "email", "phone"}));
        QCOMPARE(infoValue("email"), QString("mia@company.test"));
        QCOMPARE(infoValue("department"), QString("Field sales"));
        QCOMPARE(env_->find<QLabel>("profile-name")->text(), QString("Mia Sato"));
        // The role comes from role_labels in English and the department from department_names,
        // joined role first.
        QCOMPARE(env_->find<QLabel>("profile-role-line")->text(), QString("Planner · Field sales"));
        QVERIFY(env_->find<PresenceBadge>("presence-badge"));
        QCOMPARE(env_->find<PresenceBadge>("presence-badge")->label(), QString("Away"));

        // Pull again: the server now says no; the page keeps what it showed.
        env_->settings.profiles.clear();
        page->area()->refresh();
        // The count runs from the start of the test: the first load made one request and the pull
        // makes the second.
        QVERIFY(env_->chat().waitForRequests(Route::chatAction("user_profile"), 2));
        // The e-mail was right before the pull as well, so checking it before the refresh has
        // ended would prove nothing.
        QTRY_VERIFY(!page->area()->isRefreshing());
        env_->settle();
        QCOMPARE(infoValue("email"), QString("mia@company.test"));
        // Here the request itself fails with HTTP 500, unlike the pull above, which got an answer
        // without a user.
        env_->settings.failWith("user_profile", 500);
        runTask(page->load());
        QCOMPARE(infoValue("email"), QString("mia@company.test"));
    }

    // Nobody signed in: no request, a blank header, "Automatic" chosen.
    void noUserNoRequest() {
        auto* page = env_->show(new ProfileScreen(env_->engine()));
        // Building the page and calling load() directly must both stay silent, so the count of 0
        // covers the two ways in.
        runTask(page->load());
        env_->settle();
        QCOMPARE(profileRequests(), 0);
        QCOMPARE(page->currentChoice(), QString("auto"));
        QVERIFY(env_->find<QAbstractButton>("presence-auto")->isChecked());
        QCOMPARE(env_->find<QLabel>("profile-name")->text(), QString());
        QVERIFY(!env_->find("presence-badge"));
    }

    // One change at a time: a second choice while the first is saved does nothing.
    void onePresenceChangeAtATime() {
        signInAs(sessionUser());
        // The backend keeps its own record of the signed-in user, so it gets the same id and
        // presence as the session.
        env_->world.backend.setCurrentUser(QJsonObject{{"id", 7}, {"name", "Mia Sato"}, {"presence", "away"}});
        // The delay holds the first save open while the second row is clicked. With a quick reply
        // the second click could count as a new change and two requests would be sent.
        env_->world.backend.setPresenceDelayMs(300);
        auto* page = env_->show(new ProfileScreen(env_->engine()));
        QVERIFY(env_->find<QAbstractButton>("presence-away")->isChecked());
        env_->find<QAbstractButton>("presence-busy")->click();
        env_->settle();
        QCOMPARE(page->savingValue(), std::optional<QString>("busy"));
        // The chosen row is current at once and shows the spinner.
        QVERIFY(env_->find<QAbstractButton>("presence-busy")->isChecked());
        QVERIFY(env_->find("presence-saving"));
        // The badge under the name shows the choice at once, not the last reported state.
        QCOMPARE(env_->find<PresenceBadge>("presence-badge")->label(), QString("Busy"));
        env_->find<QAbstractButton>("presence-available")->click();
        env_->settle();
        QTRY_VERIFY(!page->savingValue());
        env_->settle();
        const QList<RecordedRequest> sent = env_->sent("presence");
        // Only "busy" was sent: the click on "available" was dropped, not queued for later.
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().formValue("manual_presence"), QString("busy"));
        // The saved choice must also reach the session, because other pages read the user from
        // there.
        QCOMPARE(Session::I().user()->manualPresence(), QString("busy"));
        QVERIFY(!env_->find("presence-saving"));
        QVERIFY(env_->find<QAbstractButton>("presence-busy")->isChecked());
        QCOMPARE(env_->find<PresenceBadge>("presence-badge")->label(), QString("Busy"));
        // Every row reacts again.
        env_->find<QAbstractButton>("presence-available")->click();
        // No settle() comes between the click and this check, so the saving value has to be set
        // within the click itself. The wait after it lets the save end before cleanup() destroys
        // the page.
        QCOMPARE(page->savingValue(), std::optional<QString>("available"));
        QTRY_VERIFY(!page->savingValue());
    }

    void settingsButtonPushesSettings() {
        signInAs(sessionUser());
        env_->show(new ProfileScreen(env_->engine()));
        env_->find<QAbstractButton>("profile-settings")->click();
        env_->settle();
        // The profile page is the first level and the settings screen the second.
        QCOMPARE(env_->nav->depth(), 2);
        QVERIFY(qobject_cast<SettingsScreen*>(env_->nav->top()));
    }

    void japaneseLabels() {
        AppLang::code().set(QStringLiteral("ja"));
        const QList<ProfileScreen::PresenceOption> options = ProfileScreen::options();
        // The value is what is sent to the server and stays the same in each language; only label
        // and hint are translated. The last option is the automatic one, as its hint says.
        QCOMPARE(options.first().value, QString("available"));
        QCOMPARE(options.first().label, QString("オンライン"));
        QCOMPARE(options.last().hint, QString("アクティビティから自動判定します。"));
    }
};

// The .moc include below is needed because a class with Q_OBJECT is defined in this .cpp; without
// it the meta-object code is not built in.
QUILTA_TEST(ProfileScreenTest)
#include "test_profile_screen.moc"
