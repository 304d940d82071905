// The Notifications, Account & privacy and About tabs: the notification-types requests, the
// account notices page on this desktop, sign-out (also offline), the deletion table, the update
// row by state, the version line; and renders of the three tabs.
#include "core/base/fire_and_forget.h"
#include "core/net/session.h"
#include "desktop/desktop_updater.h"
#include "desktop/help_wiki.h"
#include "kits/push/vareno_notification_settings_screen.h"
#include "kits/push/vareno_notification_types_screen.h"
#include "kits/release_notes/vareno_whats_new.h"
#include "kits/wiki/vareno_wiki.h"
#include "screens/settings/settings_more_tabs.h"
#include "screens/settings/settings_screen.h"
#include "screens/settings/settings_wiki_entry.h"
#include "shell/closing_sequence.h"
#include "shell/quilta_whats_new.h"
#include "screens/settings/settings_test_env.h"
#include "support/fake_business_account.h"
#include "support/fake_business_notify.h"
#include "support/test_registry.h"
#include "widgets/settings/settings_rows.h"
#include "widgets/text_block.h"

#include <QtTest/QtTest>

using namespace quilta;
using namespace quilta::test;

namespace {

// The field answer is set by a test before it starts an action; the two lists grow with each
// dialog, so their sizes also show how many dialogs came up and which kind.
struct MoreTabsDialogs {
    bool answer = true;
    QStringList confirms;  // title | message
    QStringList notices;   // title | message
};
// The replacement dialogs are free functions and reach the running test's record through this
// pointer. It is set only between init() and cleanup(); a dialog called outside that span would
// dereference null.
MoreTabsDialogs* gDialogs = nullptr;

// Records the question and answers without waiting for a click, so an action that asks can be run
// to its end in one call.
QCoro::Task<bool> moreTabsConfirm(QWidget*, QString title, QString message, QString) {
    gDialogs->confirms.append(title + QStringLiteral(" | ") + message);
    co_return gDialogs->answer;
}

QCoro::Task<void> moreTabsNotice(QWidget*, QString title, QString message) {
    gDialogs->notices.append(title + QStringLiteral(" | ") + message);
    co_return;
}

// Runs the deletion to its end, then sets the flag (shared: the run may outlive a failed test).
QCoro::Task<void> deleteAndMark(QPointer<SettingsScreen> screen, std::shared_ptr<bool> done) {
    // The flag is set only if the deletion ends normally; an exception would skip it and the
    // waiting test would time out. The QPointer turns null if the screen is destroyed meanwhile.
    co_await settingsDeleteAccount(screen);
    *done = true;
}

ChatUser moreTabsUser(const QString& email) {
    return ChatUser::fromJson(QJsonObject{{"id", 7}, {"name", "Mia Sato"}, {"email", email}});
}

}  // namespace

// One environment with three fakes on the business server carries each test: init() installs them
// and signs a user in, openTab() shows the screen, and a test then either clicks a row or runs the
// row's function directly. Results are read from the recorded requests, the toast, the dialog
// record and the session, where an empty token means signed out.
class SettingsMoreTabsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<SettingsTestEnv> env_;
    FakeAccountDeletion deletion_;
    FakeNotifyPrefs notices_;
    FakeNotificationTypes types_;
    MoreTabsDialogs dialogs_;

    // Tabs are looked up by id because select() takes a position, so reordering the table does not
    // break the tests. An unknown id selects nothing and leaves the tab the screen opened with.
    SettingsScreen* openTab(const QString& id, QSize size = QSize(1280, 800)) {
        auto* screen = env_->show(new SettingsScreen(env_->engine()), size);
        const QList<SettingsTabSpec> table = SettingsScreen::tabTable();
        for (int i = 0; i < table.size(); ++i)
            if (table.at(i).id == id) screen->tabs()->select(i);
        env_->settle();
        return screen;
    }

private slots:
    void init() {
        env_ = std::make_unique<SettingsTestEnv>();
        // Qt Test runs all functions and data rows on one object, so the members keep their
        // values. Without this assignment a refusal or failure set by one row would still apply in
        // the next.
        deletion_ = FakeAccountDeletion();
        deletion_.install(env_->dorvex());
        notices_.document = FakeNotifyPrefs::sampleDocument();
        notices_.install(env_->dorvex());
        types_.document = FakeNotificationTypes::sampleDocument();
        types_.install(env_->dorvex());
        dialogs_ = MoreTabsDialogs();
        // The pointer must be set before a dialog can open, so it comes before the replacement
        // functions are put in place.
        gDialogs = &dialogs_;
        settingsAccountDialogs() = SettingsAccountDialogs{&moreTabsConfirm, &moreTabsNotice};
        // Any non-empty token will do: the tests later tell "still signed in" from "signed out" by
        // whether it is empty.
        runTask(Session::I().login(QStringLiteral("tok"), moreTabsUser(QStringLiteral("mia@example.test"))));
        // The two kits ask for the device language separately from the app, so both are fixed to
        // English; otherwise their texts would depend on the machine running the tests.
        VarenoWiki::setDeviceLanguageSource([] { return QStringLiteral("en"); });
        whatsnew::VarenoWhatsNew::setDeviceLanguageSource([] { return QStringLiteral("en"); });
    }
    void cleanup() {
        // The replacement dialogs are taken out before their pointer is cleared, so none of them
        // can run with a null record.
        resetSettingsAccountDialogs();
        gDialogs = nullptr;
        // The update state is process-wide; left in place, the state of one updateRowByState row
        // would show up in the About tab of later tests.
        DesktopUpdater::resetForTest();
        QuiltaHelpWiki::resetForTest();
        VarenoWiki::setDeviceLanguageSource({});
        whatsnew::VarenoWhatsNew::setDeviceLanguageSource({});
        env_.reset();
    }

    void typesRequests() {
        const QJsonObject loaded = runTask(settingsTypesLoad(QStringLiteral("ja")));
        QCOMPARE(loaded.value(QStringLiteral("general")), QJsonValue(true));
        RecordedRequest get = env_->dorvex().lastRequest();
        QCOMPARE(get.method, QByteArray("GET"));
        QCOMPARE(get.queryValue(QStringLiteral("product")), QStringLiteral("quilta"));
        QCOMPARE(get.queryValue(QStringLiteral("ui_lang")), QStringLiteral("ja"));

        // The whole body is compared, so extra keys fail as well: an empty set of changes must
        // leave "changes" out entirely. The call after it checks the reverse, where nullopt leaves
        // out "general".
        runTask(settingsTypesSave(false, QJsonObject(), QStringLiteral("pt")));
        QCOMPARE(env_->dorvex().lastRequest().json.toObject(),
                 (QJsonObject{{"product", "quilta"}, {"lang", "pt"}, {"general", false}}));
        const QJsonObject saved = runTask(settingsTypesSave(std::nullopt, QJsonObject{{"mentions", false}}, QStringLiteral("en")));
        QCOMPARE(env_->dorvex().lastRequest().json.toObject(),
                 (QJsonObject{{"product", "quilta"}, {"lang", "en"}, {"changes", QJsonObject{{"mentions", false}}}}));
        // The second save did not mention the general switch, so the false from the first save
        // must still be in the reply.
        QCOMPARE(saved.value(QStringLiteral("general")), QJsonValue(false));
    }

    void notificationRowsOpenTheKitPages() {
        openTab(QStringLiteral("notifications"));
        auto* types = env_->find<SettingsRow>(QStringLiteral("settings-notif-types"));
        QVERIFY(types);
        QTest::mouseClick(types, Qt::LeftButton);
        env_->settle();
        auto* typesPage = qobject_cast<VarenoNotificationTypesScreen*>(env_->nav->top());
        QVERIFY(typesPage);
        QCOMPARE(typesPage->lang(), QStringLiteral("en"));
        // The page opens before its document has arrived, so its presence on the stack is not
        // enough to prove that it loaded.
        QVERIFY(waitUntil([&] { return typesPage->document().has_value(); }, 3000));
        // Back to the tab, because the next click needs the settings row on the visible page
        // again.
        env_->nav->pop();
        env_->settle();

        QTest::mouseClick(env_->find<SettingsRow>(QStringLiteral("settings-account-notices")), Qt::LeftButton);
        env_->settle();
        auto* notices = qobject_cast<VarenoNotificationSettingsScreen*>(env_->nav->top());
        QVERIFY(notices);
        // The device's push status and the server's document are separate facts, and the text
        // checked below needs the first while the switch needs the second.
        QVERIFY(waitUntil([&] { return notices->statusKnown() && notices->document().has_value(); }, 3000));
        env_->settle();
        auto* device = notices->findChild<TextBlock*>(QStringLiteral("vareno-push-device-text"));
        QVERIFY(device);
        QCOMPARE(device->text(), QStringLiteral("Push is not available on this device right now. Email notices continue."));
        // With no push on this device there must be no button offering to turn it on, only the
        // explanation.
        QVERIFY(!notices->findChild<QWidget*>(QStringLiteral("vareno-push-enable")));
        QVERIFY(notices->grab().save(settingsShot(QStringLiteral("settings-account-notices"))));
        // A switch saves over the business server with the page's language.
        QTest::mouseClick(notices->findChild<SettingsRow*>(QStringLiteral("vareno-push-messages-email")), Qt::LeftButton);
        // The wait is for the POST route, so the request that loaded the page does not satisfy it.
        QVERIFY(env_->dorvex().waitForRequests(Route::post(QString::fromLatin1(FakeNotifyPrefs::kPath)), 1, 3000));
        // Only the switched value is sent, nested under its group, not the whole document. A page
        // sending all of its settings would overwrite changes made elsewhere.
        QCOMPARE(env_->dorvex().lastRequest().json.toObject(),
                 (QJsonObject{{"changes", QJsonObject{{"messages", QJsonObject{{"email", true}}}}}, {"lang", "en"}}));
    }

    void soundRowsToastOnLinux() {
        openTab(QStringLiteral("notifications"));
        // A desktop has no phone ringtone: the row says where the sound is chosen.
        QCOMPARE(env_->find<SettingsRow>(QStringLiteral("settings-sound-messages"))->subtitle(),
                 QStringLiteral("Choose the sound in the system's notification settings"));
        // The row opens nothing on Linux; a toast names the place in the desktop's settings
        // instead.
        QTest::mouseClick(env_->find<SettingsRow>(QStringLiteral("settings-sound-all")), Qt::LeftButton);
        QCOMPARE(SettingsTestEnv::toastText(), QStringLiteral("Open your desktop's Settings › Notifications › QUILTA."));
    }

    void signOutRowShowsTheEmail_data() {
        QTest::addColumn<QString>("email");
        QTest::newRow("with e-mail") << "mia@example.test";
        QTest::newRow("without") << "";
    }
    void signOutRowShowsTheEmail() {
        QFETCH(QString, email);
        // Replaces the user signed in by init(). It has to come before openTab(), so that the row
        // is built with the e-mail under test.
        runTask(Session::I().login(QStringLiteral("tok"), moreTabsUser(email)));
        openTab(QStringLiteral("account"));
        auto* row = env_->find<SettingsRow>(QStringLiteral("settings-logout"));
        QVERIFY(row);
        // Without an e-mail the subtitle is empty; no substitute text appears.
        QCOMPARE(row->subtitle(), email);
    }

    void signOut_data() {
        QTest::addColumn<bool>("offline");
        QTest::addColumn<bool>("confirm");
        QTest::newRow("online") << false << true;
        // Signing out must work with no server reachable: the expected results are the same as for
        // the online row.
        QTest::newRow("offline") << true << true;
        QTest::newRow("cancelled") << false << false;
    }
    void signOut() {
        QFETCH(bool, offline);
        QFETCH(bool, confirm);
        dialogs_.answer = confirm;
        bool menuCleared = false;
        // The closing steps are global, so a copy is kept. The new step holds a reference to a
        // local variable and must not remain installed after this function returns.
        const ClosingSteps saved = closingSteps();
        closingSteps().clearMenu = [&menuCleared] { menuCleared = true; };
        SettingsScreen* screen = openTab(QStringLiteral("account"));
        // A page on top makes the depth 2, so the test can tell whether signing out also returns
        // to the first page.
        env_->nav->push(new QWidget, QStringLiteral("above"));
        env_->settle();
        if (offline) {
            // Closed only after the screen is up, so that just the sign-out itself runs offline.
            env_->chat().close();
            env_->dorvex().close();
        }
        runTask(settingsLogout(QPointer<SettingsScreen>(screen)));
        env_->settle();
        // Restored before the first comparison on purpose: a failing QCOMPARE returns from the
        // function at once, and the step pointing at menuCleared would stay behind.
        closingSteps() = saved;
        QCOMPARE(dialogs_.confirms.size(), 1);
        QCOMPARE(dialogs_.confirms.first(), QStringLiteral("Sign out | Sign out of your account on this device?"));
        QCOMPARE(Session::I().token().isEmpty(), confirm);
        QCOMPARE(menuCleared, confirm);
        // With consent the pushed page is gone and the depth is 1; after a cancel it is still 2.
        QCOMPARE(env_->nav->depth(), confirm ? 1 : 2);
        // Cancelling has to release the busy state as well, or the tab would stay locked although
        // nothing happened.
        if (!confirm) QVERIFY(!screen->busy());
    }

    void deletion_data() {
        QTest::addColumn<QJsonValue>("canDelete");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<int>("failDelete");
        QTest::addColumn<QString>("deletedMessage");
        QTest::addColumn<bool>("signedOut");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<int>("notices");
        // The empty deletedMessage means the server sends no text of its own, so the app's default
        // sentence is expected. The next row has "Bye!" from the server, which wins.
        QTest::newRow("allowed, default text") << QJsonValue(true) << true << 0 << "" << true << "Your account has been deleted." << 0;
        QTest::newRow("allowed, server's text") << QJsonValue(true) << true << 0 << "Bye!" << true << "Bye!" << 0;
        // Permission must be the JSON boolean true. A string "true" or the number 1 is treated
        // like false: a notice appears, nothing is deleted and the user stays signed in.
        QTest::newRow("\"true\" is no permission") << QJsonValue("true") << true << 0 << "" << false << "" << 1;
        QTest::newRow("1 is no permission") << QJsonValue(1) << true << 0 << "" << false << "" << 1;
        QTest::newRow("false") << QJsonValue(false) << true << 0 << "" << false << "" << 1;
        // Permitted but declined by the user: neither a notice nor a request follows, which
        // separates this row from a refusal.
        QTest::newRow("cancelled") << QJsonValue(true) << false << 0 << "" << false << "" << 0;
        // The request is sent and fails, so the user must stay signed in and see a toast; signing
        // out before the reply would break this row.
        QTest::newRow("deletion fails") << QJsonValue(true) << true << 500 << "" << false << "Deletion failed" << 0;
    }
    void deletion() {
        QFETCH(QJsonValue, canDelete);
        QFETCH(bool, confirm);
        QFETCH(int, failDelete);
        QFETCH(QString, deletedMessage);
        QFETCH(bool, signedOut);
        QFETCH(QString, toast);
        QFETCH(int, notices);
        deletion_.canDelete = canDelete;
        deletion_.refusal = QStringLiteral("Transfer the company first.");
        deletion_.deletedMessage = deletedMessage;
        // A value of 0 leaves the deletion working; the one failing row passes 500.
        deletion_.failDeleteWith = failDelete;
        dialogs_.answer = confirm;
        SettingsScreen* screen = openTab(QStringLiteral("account"));
        runTask(settingsDeleteAccount(QPointer<SettingsScreen>(screen)));
        env_->settle();
        QCOMPARE(Session::I().token().isEmpty(), signedOut);
        QCOMPARE(dialogs_.notices.size(), notices);
        // A refusal shows the server's own reason under the title of the action.
        if (notices) QCOMPARE(dialogs_.notices.first(), QStringLiteral("Delete account | Transfer the company first."));
        // An empty toast in the table means "not checked", not "no toast expected".
        if (!toast.isEmpty()) QCOMPARE(SettingsTestEnv::toastText(), toast);
        const QList<RecordedRequest> posts = env_->dorvex().requests(Route::post(QString::fromLatin1(FakeAccountDeletion::kPath)));
        // Derived from the inputs and not from signedOut, because the two differ in the failing
        // row: permission and consent are given, so one POST is expected although the user remains
        // signed in.
        const bool posted = canDelete == QJsonValue(true) && confirm;
        QCOMPARE(posts.size(), posted ? 1 : 0);
        if (posted) {
            QCOMPARE(posts.first().json.toObject(), (QJsonObject{{"action", "delete"}, {"confirm", "DELETE"}, {"platform", "macos"}}));
            QCOMPARE(posts.first().queryValue(QStringLiteral("ui_lang")), QStringLiteral("en"));
        }
        // Refused, cancelled or failed, the screen must be usable again. After a successful
        // deletion this is not checked.
        if (!signedOut) QVERIFY(!screen->busy());
    }

    // The refusal is the account notice itself (not the location one): the information glyph and
    // a button in the app's language.
    void refusalNoticeInTheAppLanguage_data() {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("title");
        QTest::newRow("en") << "en" << "OK" << "Delete account";
        QTest::newRow("pt") << "pt" << "Entendi" << "Excluir conta";
        QTest::newRow("ja") << "ja" << "OK" << "アカウントの削除";
        QTest::newRow("es") << "es" << "Aceptar" << "Eliminar cuenta";
    }
    // The one test of the account refusal with its real dialog: the notice is found in the window
    // by object name and closed by a click. Language and refusal are set before the tab opens, so
    // the widgets are built with them.
    void refusalNoticeInTheAppLanguage() {
        QFETCH(QString, lang);
        QFETCH(QString, button);
        QFETCH(QString, title);
        AppLang::set(lang);
        // init() put recording functions in place that never show a widget; the built-in dialogs
        // are needed here to have a button, a glyph and a title to look at.
        resetSettingsAccountDialogs();
        deletion_.canDelete = QJsonValue(false);
        deletion_.refusal = QStringLiteral("Transfer the company first.");
        SettingsScreen* screen = openTab(QStringLiteral("account"));
        const auto done = std::make_shared<bool>(false);
        // Started without waiting, since the notice stays open until its button is clicked.
        // Running it to its end here would block before the test could click.
        fireAndForget(deleteAndMark(QPointer<SettingsScreen>(screen), done));
        QAbstractButton* ok = nullptr;
        // The lambda both looks for the button and keeps it, so ok is valid once the wait has
        // succeeded.
        QVERIFY(waitUntil([&] { return (ok = env_->window->findChild<QAbstractButton*>(QStringLiteral("loc-notice-ok"))) != nullptr; }, 3000));
        QCOMPARE(ok->text(), button);
        QWidget* glyph = env_->window->findChild<QWidget*>(QStringLiteral("loc-notice-icon"));
        QVERIFY(glyph);
        QCOMPARE(glyph->property("glyph").toString(), QStringLiteral("info_outline"));
        // At least two text blocks are needed, for the title and for the server's reason.
        QVERIFY(env_->window->findChild<QWidget*>(QStringLiteral("loc-notice"))->findChildren<TextBlock*>().size() >= 2);
        bool titled = false;
        // The translated title is compared as a whole text, over all blocks of the window; one
        // match is enough.
        for (TextBlock* t : env_->window->findChildren<TextBlock*>()) titled |= t->text() == title;
        QVERIFY(titled);
        ok->click();
        // The click only closes the notice; the deletion still has to run on to its end, and
        // waiting for that keeps it from outliving the environment.
        QVERIFY(waitUntil([&] { return *done; }, 3000));
        // Being refused must not sign the user out.
        QVERIFY(!Session::I().token().isEmpty());
    }

    void deletionCheckFails() {
        // This fails the question whether deletion is allowed, which comes before any dialog.
        // Hence the toast differs from that of a failed deletion, and no confirmation may have
        // been asked.
        deletion_.failCheckWith = 503;
        SettingsScreen* screen = openTab(QStringLiteral("account"));
        runTask(settingsDeleteAccount(QPointer<SettingsScreen>(screen)));
        QCOMPARE(SettingsTestEnv::toastText(), QStringLiteral("Check failed"));
        QVERIFY(dialogs_.confirms.isEmpty());
        QVERIFY(!Session::I().token().isEmpty());
    }

    void updateRowByState_data() {
        QTest::addColumn<QJsonValue>("state");
        QTest::addColumn<QString>("subtitle");
        QTest::newRow("none") << QJsonValue() << "QUILTA updates itself in the background.";
        QTest::newRow("uptodate") << QJsonValue(QJsonObject{{"state", "uptodate"}, {"version", "0.1.0"}}) << "You are on the latest version.";
        // The updater's own message, here "x", is not shown; the user gets a general sentence.
        QTest::newRow("error") << QJsonValue(QJsonObject{{"state", "error"}, {"message", "x"}}) << "Could not check right now.";
        // The version goes into the text: 3.5.0 in the state gives "New version 3.5.0 available —
        // download".
        QTest::newRow("download") << QJsonValue(QJsonObject{{"state", "download"}, {"version", "3.5.0"}, {"url", "https://example.test/r"}})
                                  << "New version 3.5.0 available — download";
    }
    void updateRowByState() {
        QFETCH(QJsonValue, state);
        QFETCH(QString, subtitle);
        // A null cell becomes nullopt, the state before any check for updates has been made.
        const std::optional<QJsonObject> s = state.isObject() ? std::optional<QJsonObject>(state.toObject()) : std::nullopt;
        DesktopUpdater::I().state().set(s);
        // The text is checked twice: from the function alone here, and on the row below, which
        // would also catch a row that does not read the updater's state.
        QCOMPARE(settingsUpdateSubtitle(s), subtitle);
        openTab(QStringLiteral("about"));
        auto* row = env_->find<SettingsRow>(QStringLiteral("settings-update"));
        QVERIFY(row);
        QCOMPARE(row->subtitle(), subtitle);
    }

    void downloadTapOpensTheAddress() {
        QList<QUrl> opened;
        // The opener is replaced so that no browser starts; returning true reports the address as
        // opened.
        Routes::setUrlOpener([&opened](const QUrl& url) {
            opened.append(url);
            return true;
        });
        DesktopUpdater::I().state().set(QJsonObject{{"state", "download"}, {"version", "3.5.0"}, {"url", "https://example.test/r"}});
        runTask(settingsUpdateTap());
        // Comparing the whole list also rules out a second opening from one tap.
        QCOMPARE(opened, (QList<QUrl>{QUrl(QStringLiteral("https://example.test/r"))}));
    }

    void aboutRows() {
        // The build number goes in brackets after the version: "3.4.1" and "512" give "Version
        // 3.4.1 (512) · Linux".
        QCOMPARE(settingsVersionLine(QStringLiteral("3.4.1"), QStringLiteral("512")), QStringLiteral("Version 3.4.1 (512) · Linux"));
        QList<QUrl> opened;
        Routes::setUrlOpener([&opened](const QUrl& url) {
            opened.append(url);
            return true;
        });
        openTab(QStringLiteral("about"));
        auto* wiki = env_->find<SettingsRow>(QStringLiteral("settings-wiki"));
        QVERIFY(wiki);
        QCOMPARE(wiki->title(), QStringLiteral("Wiki / Guide"));
        QCOMPARE(wiki->subtitle(), QStringLiteral("How to use, FAQ and fixes"));
        QVERIFY(env_->find<SettingsRow>(QStringLiteral("settings-release-notes")));
        QTest::mouseClick(env_->find<SettingsRow>(QStringLiteral("settings-credits")), Qt::LeftButton);
        QCOMPARE(opened.size(), 1);
        QVERIFY(opened.first().toString().endsWith(QLatin1String("/assets/chat-media/credits.html")));
        // The credits page must come from the chat server in use, not from a fixed address; only
        // the host and the end of the path are compared.
        QCOMPARE(opened.first().host(), env_->chat().baseUrl().host());
    }

    // The wiki and the release notes take the app's language as it resolved it: following a
    // device whose language is none of the seven ("C"), the app and both kits are in English
    // (the kits alone would fall back to Japanese); a choice reaches them at once.
    void kitsSpeakTheAppLanguage_data() {
        QTest::addColumn<QString>("device");
        QTest::addColumn<QString>("chosen");  // empty: follow the device
        QTest::addColumn<QString>("expected");
        QTest::newRow("C locale, following") << "C" << "" << "en";
        // German is a real language but not one the app offers, so it ends in English just like
        // "C".
        QTest::newRow("German device, following") << "de" << "" << "en";
        QTest::newRow("Portuguese device, following") << "pt" << "" << "pt";
        QTest::newRow("C locale, Japanese chosen") << "C" << "ja" << "ja";
        QTest::newRow("C locale, Vietnamese chosen") << "C" << "vi" << "vi";
    }
    void kitsSpeakTheAppLanguage() {
        QFETCH(QString, device);
        QFETCH(QString, chosen);
        QFETCH(QString, expected);
        AppLang::resetForTest();
        // The source has to be replaced before deviceDefault() is asked on the next line. For "C"
        // with "ja" chosen, the default gives "en" first and the choice then turns it into "ja".
        AppLang::setDeviceLanguageSource([device] { return device; });
        AppLang::code().set(AppLang::deviceDefault());
        if (!chosen.isEmpty()) AppLang::set(chosen);
        // The kits get the raw device value, "C" or "de", and not the resolved one. They can only
        // reach the expected language by taking it from the app.
        VarenoWiki::setDeviceLanguageSource([device] { return device; });
        whatsnew::VarenoWhatsNew::setDeviceLanguageSource([device] { return device; });
        // Both shared objects are reset after the sources have changed, so that nothing set up
        // under the previous row's language is used.
        QuiltaHelpWiki::resetForTest();
        QuiltaWhatsNew::resetForTest();
        QCOMPARE(AppLang::current(), expected);
        QCOMPARE(QuiltaHelpWiki::I().resolveLanguage(), expected);
        QCOMPARE(QuiltaWhatsNew::I().resolveLanguage(), expected);
        // The help settings carry the language as an optional; an unset one becomes an empty
        // string and fails the comparison.
        QCOMPARE(HelpWiki::settings().language.value_or(QString()), expected);
        QuiltaWhatsNew::resetForTest();
        AppLang::resetForTest();
        // Puts back English as device language and as current language, since the tests that
        // follow compare English texts.
        AppLang::setDeviceLanguageSource([] { return QStringLiteral("en"); });
        AppLang::code().set(QStringLiteral("en"));
    }

    void renders() {
        // One wide and one small window for each of the three tabs give six images, named by tab
        // and width, such as settings-account-800.
        for (const QSize size : {QSize(1280, 800), QSize(800, 600)}) {
            for (const QString& tab : {QStringLiteral("notifications"), QStringLiteral("account"), QStringLiteral("about")}) {
                openTab(tab, size);
                // Only the saving is verified; the look of a tab is judged by eye from the files.
                QVERIFY(env_->window->grab().save(
                    settingsShot(QStringLiteral("settings-") + tab + QLatin1Char('-') + QString::number(size.width()))));
            }
        }
    }
};

// Registers the class with the shared test program. The include below brings in the meta-object
// code that Q_OBJECT needs for a class defined in a .cpp.
QUILTA_TEST(SettingsMoreTabsTest)

#include "test_settings_more_tabs.moc"
