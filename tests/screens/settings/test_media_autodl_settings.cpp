// The Storage and data page and the conversation's row against the media auto-download service
// and the fake chat server: summaries and the "now" pill, the kinds dialog (Cancel sends
// nothing, OK always sends), the reset with its toast and its rollback, and the conversation's
// mode (the same mode sends nothing).
#include "core/media/media_auto_download.h"
#include "screens/settings/settings_test_env.h"
#include "support/test_registry.h"
#include "widgets/settings/media_auto_download_settings.h"
#include "widgets/settings/settings_rows.h"

#include <QtTest/QtTest>
#include <QtWidgets/QLabel>

using namespace quilta;
using namespace quilta::test;

// Drives the auto-download settings through their widgets and checks three things together: the
// text on the page, the form fields that reach the fake chat server and the state in
// MediaAutoDownload. Before each test a new environment signs a user in, gives the save action a
// success reply and shows the page. The tests click widgets by object name, wait for a request by
// its running number and then read the newest one. Request counts therefore begin at zero in each
// test, and a save added in the middle shifts the numbers after it.
class MediaAutoDownloadSettingsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<SettingsTestEnv> env_;

    QString summary(const QString& network) {
        auto* label = env_->find<QLabel>(QStringLiteral("autodl-") + network + QStringLiteral("-summary"));
        return label ? label->text() : QStringLiteral("<none>");
    }
    // Clicks the middle of the named widget and lets the page settle, so that a dialog it opens
    // can be searched for next. QVERIFY2 leaves this helper alone on a missing widget: the failure
    // is recorded, but the calling test runs on.
    void click(const QString& key) {
        QWidget* w = env_->find(key);
        QVERIFY2(w, qPrintable(key));
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(w->width() / 2, w->height() / 2));
        env_->settle();
    }
    int saves() { return env_->chat().requestCount(Route::chatAction("media_autodl_prefs_set")); }

private slots:
    void init() {
        env_ = std::make_unique<SettingsTestEnv>();
        env_->world.signIn(7);
        // A test that needs a refusal puts its own reply over this one.
        env_->chat().on(Route::chatAction("media_autodl_prefs_set"), Reply::json(QJsonObject{{"ok", true}}));
        env_->show(new MediaAutoDownloadSettings);
    }
    // The environment's destructor closes the window and resets the shared services, so nothing
    // set by one test reaches the next.
    void cleanup() { env_.reset(); }

    void summariesAndTheCurrentNetwork() {
        QCOMPARE(summary("mobile"), QString("Photos"));
        QCOMPARE(summary("wifi"), QString("All media"));
        QCOMPARE(summary("roaming"), QString("No media"));
        // A wired connection or none counts as Wi-Fi; roaming never gets the pill.
        QVERIFY(env_->find<SettingsRow>("autodl-wifi")->pill());
        QVERIFY(!env_->find<SettingsRow>("autodl-mobile")->pill());
        QVERIFY(!env_->find<SettingsRow>("autodl-roaming")->pill());
    }

    void kindsDialog() {
        click("autodl-mobile");
        QVERIFY(env_->find("autodl-dialog"));
        QCOMPARE(env_->find<QAbstractButton>("autodl-kind-photo")->isChecked(), true);
        click("autodl-kind-video");
        click("autodl-cancel");
        // The dialog may go away a little later than the click, so its absence is waited for.
        QTRY_VERIFY(!env_->find("autodl-dialog"));
        QCOMPARE(saves(), 0);
        QCOMPARE(summary("mobile"), QString("Photos"));

        // Video before photo in the choosing: the summary and the request keep the kinds' order.
        click("autodl-mobile");
        // Photo starts out checked, so these three clicks turn it off, turn video on and turn
        // photo on again. The order of choosing is video, photo, while the request below must say
        // "photo,video".
        click("autodl-kind-photo");
        click("autodl-kind-video");
        click("autodl-kind-photo");
        click("autodl-ok");
        QVERIFY(env_->chat().waitForRequests(Route::chatAction("media_autodl_prefs_set"), 1));
        RecordedRequest sent = env_->sent("media_autodl_prefs_set").last();
        QCOMPARE(sent.formValue("scope"), QString("global"));
        QCOMPARE(sent.formValue("mobile"), QString("photo,video"));
        QTRY_COMPARE(summary("mobile"), QString("Photos, Videos"));

        // OK without a change still sends; an empty set is a choice.
        click("autodl-roaming");
        click("autodl-ok");
        // The number counts from the start of the test: the mobile save was the first request and
        // this is the second. Waiting for 1 would return at once with the old request still the
        // newest.
        QVERIFY(env_->chat().waitForRequests(Route::chatAction("media_autodl_prefs_set"), 2));
        sent = env_->sent("media_autodl_prefs_set").last();
        QCOMPARE(sent.formValue("roaming"), QString(""));
    }

    void resetToDefaults() {
        // Saved through the service and not by a click, so the next line also shows that the open
        // page follows changes made elsewhere. It is request 1, which makes the reset request 2.
        runTask(MediaAutoDownload::I().saveNetwork(QStringLiteral("mobile"), {}));
        QCOMPARE(summary("mobile"), QString("No media"));
        click("autodl-reset");
        QVERIFY(env_->chat().waitForRequests(Route::chatAction("media_autodl_prefs_set"), 2));
        const RecordedRequest sent = env_->sent("media_autodl_prefs_set").last();
        QCOMPARE(sent.formValue("mobile"), QString("photo"));
        QCOMPARE(sent.formValue("wifi"), QString("photo,audio,video,document"));
        QCOMPARE(sent.formValue("roaming"), QString(""));
        QTRY_COMPARE(SettingsTestEnv::toastText(), QString("Back to defaults."));
        QCOMPARE(summary("mobile"), QString("Photos"));

        // Refused: the former rules come back and the server's message shows.
        runTask(MediaAutoDownload::I().saveNetwork(QStringLiteral("wifi"), {QStringLiteral("photo")}));
        // Set after the save above, which still needs the success reply.
        env_->chat().on(Route::chatAction("media_autodl_prefs_set"), Reply::error(500, "save_failed", "Storage rules are locked"));
        click("autodl-reset");
        QTRY_COMPARE(SettingsTestEnv::toastText(), QString("Storage rules are locked"));
        // Read once the error toast is up: "Photos" is the rule saved just before, and "All media"
        // would mean that the defaults had stayed.
        QCOMPARE(summary("wifi"), QString("Photos"));
    }

    void conversationLabels_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("label");
        QTest::newRow("on") << "on" << "Yes (always download)";
        QTest::newRow("off") << "off" << "No (never download)";
        QTest::newRow("default") << "default" << "Default (general settings)";
        // A mode that is not known reads as the default, so an unexpected value still gets a
        // sensible label.
        QTest::newRow("anything else") << "maybe" << "Default (general settings)";
    }
    void conversationLabels() {
        QFETCH(QString, mode);
        QFETCH(QString, label);
        QCOMPARE(conversationAutoDownloadLabel(mode), label);
    }

    void conversationTile() {
        auto* tile = env_->show(new ConversationAutoDownloadTile(42));
        QCOMPARE(env_->find<QLabel>("conv-autodl-value")->text(), QString("Default (general settings)"));
        // The current mode again: nothing is sent.
        click("conv-autodl");
        click("conv-autodl-default");
        // The dialog closes on a choice even when there is nothing to send.
        QTRY_VERIFY(!env_->find("conv-autodl-dialog"));
        QCOMPARE(saves(), 0);

        click("conv-autodl");
        click("conv-autodl-on");
        QVERIFY(env_->chat().waitForRequests(Route::chatAction("media_autodl_prefs_set"), 1));
        const RecordedRequest sent = env_->sent("media_autodl_prefs_set").last();
        // The scope separates this save from the "global" one of the page, and the conversation's
        // id goes with it.
        QCOMPARE(sent.formValue("scope"), QString("conversation"));
        QCOMPARE(sent.formValue("conversation_id"), QString("42"));
        QCOMPARE(sent.formValue("mode"), QString("on"));
        QCOMPARE(tile->valueText(), QString("Yes (always download)"));

        // "Default" removes the override.
        click("conv-autodl");
        click("conv-autodl-default");
        QVERIFY(env_->chat().waitForRequests(Route::chatAction("media_autodl_prefs_set"), 2));
        QCOMPARE(MediaAutoDownload::I().conversationMode(42), QString("default"));
        // conversationMode answers "default" for a conversation without an entry as well, so the
        // map itself is checked to see that the entry is gone and not stored as "default".
        QVERIFY(!MediaAutoDownload::I().conversationModes().contains(42));
    }
};

QUILTA_TEST(MediaAutoDownloadSettingsTest)
#include "test_media_autodl_settings.moc"
