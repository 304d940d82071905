// The whole application against the demo server, as scripts/run shows it: Settings opened as the
// rail opens it, automatic translation saved, 日本語 redrawing the app, "Large", the storage
// reset; My profile with the demo user's details and a presence change; My company. Saves
// pictures of the pages in the home shell (under $QUILTA_RENDER_DIR, else a temporary folder).
#include "chat/engine/chat_controller.h"
#include "chat/engine/translation_prefs.h"
#include "demo_server.h"
#include "desktop/deep_links.h"
#include "desktop/desktop_pane.h"
#include "app_wide/demo_app/desktop_test_env.h"
#include "kits/login/login_providers.h"
#include "kits/settings/vareno_settings_tabs.h"
#include "screens/home/home_shell.h"
#include "screens/home/lists/home_lists_hub.h"
#include "assembly/screen_factories.h"
#include "screens/settings/profile_screen.h"
#include "screens/settings/settings_screen.h"
#include "screens/settings/workspace_screen.h"
#include "shell/engine_wiring.h"
#include "screens/sign_in/login_screen.h"
#include "screens/stories/compose/story_compose_widgets.h"
#include "screens/settings/settings_test_env.h"
#include "support/demo_app_wiring.h"
#include "support/demo_server_env.h"
#include "support/test_registry.h"
#include "widgets/app_bar.h"
#include "widgets/person/person_lines.h"
#include "widgets/settings/settings_rows.h"

#include <QtCore/QFile>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

using namespace quilta;
using namespace quilta::test;

namespace {

// Returns the first visible descendant of the type, or null if there is none; the root itself is
// not considered. A plain findChild could return a page that is kept but hidden.
template <typename T>
T* visibleOne(QWidget& root) {
    for (T* w : root.findChildren<T*>())
        if (w->isVisible()) return w;
    return nullptr;
}

}  // namespace

// One long journey through a single app and server: each stage starts from what the previous one
// left, including the request counts, so stages cannot be moved or dropped on their own.
class SettingsAppTest : public QObject {
    Q_OBJECT
private slots:
    void settingsProfileAndCompany() {
        DesktopTestEnv env;
        Clock::setForTest(nullptr);  // the demo server's pace, in real time
        DemoServerEnv server;
        QVERIFY2(server.start(), qPrintable(server.error));
        server->setPeersAnswer(false);
        // Fixes the device language to English so that the texts do not depend on the machine, and
        // ties the text size to whichever user the session holds at the time of asking. The end of
        // the test clears both sources again.
        DemoAppWiring wiring([] {
            TranslationPrefs::resetForTest();
            SettingsScreen::resetTabsForTest();
            AppLang::setDeviceLanguageSource([] { return QStringLiteral("en"); });
            TextScale::setUserIdSource([] { return Session::I().userId(); });
        });
        {
            // The inner block destroys the app before the resets below take away the shared
            // objects it uses.
            QuiltaApp app;
            app.resize(1280, 800);
            app.show();
            QVERIFY(QTest::qWaitForWindowExposed(&app));
            QVERIFY(signInAsDemoUser(app));

            // Settings, as the rail's entry opens it.
            Routes::openSettings();
            SettingsScreen* settings = nullptr;
            // The assignment inside the condition is intended: the search is repeated until a
            // visible page turns up, and the pointer then stays set for the steps below.
            QTRY_VERIFY((settings = visibleOne<SettingsScreen>(app)));
            // The tabs are chosen by index further down (0, 1 and 3), so their order matters as
            // well as their number.
            QCOMPARE(settings->tabs()->tabs().size(), 6);
            auto* translate = settings->findChild<SettingsRow*>(QStringLiteral("global-auto-translate"));
            QVERIFY(translate);
            QTest::mouseClick(translate, Qt::LeftButton, {}, QPoint(20, 20));
            // The count shows that exactly one save reached the server; the next check waits for
            // the local preference to follow.
            QTRY_VERIFY(server->servers().chat().requestCount(Route::chatAction("translation_prefs_set")) == 1);
            QTRY_VERIFY(TranslationPrefs::I().globalAuto());
            suppliersLikeShot(app, "app-settings-general");

            // Notifications: the stories switch, read from the server and saved back.
            settings->tabs()->select(3);
            StoryPushSwitchCard* stories = nullptr;
            // The card may not exist right after the tab is selected, so it is looked up until
            // found, and then given time to become operable before its state is read.
            QTRY_VERIFY((stories = settings->findChild<StoryPushSwitchCard*>(QStringLiteral("settings-stories-card"))));
            QTRY_VERIFY(stories->operable());
            const bool wasOn = stories->switchOn();
            stories->toggle();
            QTRY_VERIFY(server->servers().chat().requestCount(Route::chatAction("story_prefs_save")) == 1);
            // The server counts the request before the card has dealt with the answer, so the
            // switch is read only once it can be operated again.
            QTRY_VERIFY(stories->operable());
            QCOMPARE(stories->switchOn(), !wasOn);
            // Toggles back to the state found at the start; the count of 2 shows that this was
            // saved too.
            stories->toggle();
            QTRY_VERIFY(server->servers().chat().requestCount(Route::chatAction("story_prefs_save")) == 2);
            QTRY_VERIFY(stories->operable());
            settings->tabs()->select(0);

            // 日本語 redraws the app; "Large" enlarges it.
            settings->tabs()->select(1);
            QTRY_VERIFY(settings->findChild<QWidget*>(QStringLiteral("vareno-lang-ja")));
            QTest::mouseClick(settings->findChild<QWidget*>(QStringLiteral("vareno-lang-ja")), Qt::LeftButton, {}, QPoint(20, 20));
            // Turns null if the redraw deletes the page while settle() runs, which the check after
            // it would catch.
            QPointer<SettingsScreen> first(settings);
            QCOMPARE(AppLang::current(), QString("ja"));
            SettingsTestEnv::settle();
            // The app redrew in Japanese around the same settings page, still on its tab.
            QVERIFY(first);
            QCOMPARE(visibleOne<SettingsScreen>(app), settings);
            QCOMPARE(DesktopPane::I().page().value()->key, QString("screen:settings"));
            QCOMPARE(settings->tabs()->index(), 1);
            QTRY_COMPARE(settings->bar()->title(), QString("設定"));
            QTRY_VERIFY(settings->findChild<SettingsRow*>(QStringLiteral("text-size-2")));
            QTest::mouseClick(settings->findChild<SettingsRow*>(QStringLiteral("text-size-2")), Qt::LeftButton, {}, QPoint(20, 20));
            // The third size entry, counted from 0, stands for 1.15.
            QCOMPARE(TextScale::value().value(), 1.15);
            SettingsTestEnv::settle();
            suppliersLikeShot(app, "app-settings-language-ja");
            // Undoes the language and size, so the profile and company pictures below are in
            // English at normal size.
            AppLang::set(QStringLiteral("en"));
            TextScale::set(1.0);

            // My profile: the demo user's details from "user_profile"; a presence change.
            Routes::openProfile();
            ProfileScreen* profile = nullptr;
            QTRY_VERIFY((profile = visibleOne<ProfileScreen>(app)));
            // Waits up to 10 seconds instead of the macro's usual 5, since the demo server answers
            // at its real pace.
            QTRY_VERIFY_WITH_TIMEOUT(profile->loadedProfile().has_value(), 10000);
            SettingsTestEnv::settle();
            QStringList details;
            // Only visible lines count, so a detail that the page holds but does not show cannot
            // satisfy the checks below.
            for (InfoLine* line : profile->findChildren<InfoLine*>())
                if (line->isVisible()) details << line->details().value;
            QVERIFY2(details.contains(QStringLiteral("Operations")), qPrintable(details.join(", ")));
            QVERIFY(details.contains(QStringLiteral("demo@quilta.test")));
            profile->findChild<QAbstractButton*>(QStringLiteral("presence-busy"))->click();
            // savingValue() holds a value while the change is being saved; once it is empty, the
            // session's user must already carry the new presence.
            QTRY_VERIFY_WITH_TIMEOUT(!profile->savingValue().has_value(), 10000);
            QCOMPARE(Session::I().user()->manualPresence(), QString("busy"));
            SettingsTestEnv::settle();
            suppliersLikeShot(app, "app-profile");

            // My company.
            Routes::openWorkspace();
            WorkspaceScreen* company = nullptr;
            QTRY_VERIFY((company = visibleOne<WorkspaceScreen>(app)));
            QTRY_VERIFY_WITH_TIMEOUT(company->summary().has_value(), 10000);
            SettingsTestEnv::settle();
            QCOMPARE(company->findChild<QLabel*>(QStringLiteral("ws_company"))->text(), QString("Quilta Demo Co."));
            // A lower bound: further demo members do not break the test.
            QVERIFY(company->members().size() >= 5);
            suppliersLikeShot(app, "app-workspace");
            // Stops the engine while the app and the server still exist; the closing brace then
            // destroys the app.
            runTask(ChatController::I().stop());
        }
        // These objects last for the whole process, so what this test put in them must be cleared
        // for the tests that follow.
        TranslationPrefs::resetForTest();
        DeepLinks::resetForTest();
        VarenoLoginProviders::resetForTest();
        Routes::resetForTest();
        SettingsScreen::setMenuProbe({});
        AppLang::setDeviceLanguageSource({});
        TextScale::setUserIdSource({});
    }

private:
    // The picture is only saved: nothing is compared with it, and a failed save does not fail the
    // test.
    static void suppliersLikeShot(QWidget& w, const char* name) { w.grab().save(settingsShot(QString::fromLatin1(name))); }
};

QUILTA_TEST(SettingsAppTest)
#include "test_settings_app.moc"
