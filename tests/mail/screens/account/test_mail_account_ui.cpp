// The developer switch that runs the module as if on its own, the demo mailbox's account data,
// and pictures of the account pages to
// look at: the privacy tab in the hub, the password page in both views, the recovery page, the
// devices and the appearance page with the colour dialog, at 1280 × 800 and at a narrow width.
#include "mail/lettra_kit.h"
#include "mail/screens/account/account_pages.h"
#include "mail/screens/accounts/accounts_tab.h"
#include "mail/screens/account/appearance_page.h"
#include "mail/screens/account/color_dialog.h"
#include "mail/screens/account/devices_screen.h"
#include "mail/screens/account/password_page.h"
#include "mail/screens/account/privacy_tab.h"
#include "mail/screens/account/recovery_page.h"
#include "mail/screens/settings/settings_screen.h"
#include "kits/settings/vareno_settings_tabs.h"
#include "mail/whats_new.h"
#include "mail/core/theme.h"
#include "mail/mail_settings_env.h"
#include "support/test_registry.h"
#include "support/wait_until.h"

#include "core/base/fire_and_forget.h"
#include "mail/widgets/message_bar_view.h"

#include <QtCore/QFile>
#include <QtTest/QtTest>
#include <QtWidgets/QLineEdit>

using namespace lettra;
using namespace quilta::test;

namespace {

// Saves a picture of a widget as a PNG and logs its path. A QVERIFY that fails in here marks the
// test as failed but returns from this helper only, so the calling slot goes on with its next
// step.
void accountShot(QWidget& w, const QString& name) {
    // A few rounds: a page laid out anew can post more layout work (a scroll area's bar). Then
    // the fades started in it (a tab's selection) have ended.
    for (int round = 0; round < 3; ++round) QCoreApplication::processEvents();
    QVERIFY(waitUntil([&w] { return animationsDone(w); }, 5000));
    // An unset and an empty variable both read as an empty string, so both fall back to the temp
    // directory. With the name "lettra_about_wide" the file is lettra_about_wide.png in that
    // directory, and a later run overwrites it. Saving doesn't create directories, so one named in
    // the variable must already exist.
    const QString env = qEnvironmentVariable("QUILTA_GALLERY_DIR");
    const QString file = (env.isEmpty() ? QDir::tempPath() : env) + QLatin1Char('/') + name + QStringLiteral(".png");
    QVERIFY(w.grab().save(file));
    qInfo("picture: %s", qPrintable(file));
}

// Builds one device entry in the JSON form the backend's device list takes. Only the name is
// decoded as UTF-8, because a name may hold characters such as the middle dot; the other texts go
// through Latin-1 and should stay plain ASCII. The time is in milliseconds since the epoch.
QJsonObject demoDevice(const char* id, const char* name, const char* platform, const char* version, const char* ip, qint64 when) {
    return QJsonObject{{QStringLiteral("id"), QLatin1String(id)},           {QStringLiteral("deviceName"), QString::fromUtf8(name)},
                       {QStringLiteral("platform"), QLatin1String(platform)}, {QStringLiteral("appVersion"), QLatin1String(version)},
                       {QStringLiteral("lastIp"), QLatin1String(ip)},       {QStringLiteral("lastUsedAt"), when}};
}

}  // namespace

// Qt Test runs each private slot as a test, and a slot with a matching _data function once per
// row. Every run builds its own MailSettingsEnv, but the SettingsPages entries outlive it, so the
// tests that check or install them empty them again at the end.
class MailAccountPicturesTest : public QObject {
    Q_OBJECT
private slots:
    void demoMailbox() {
        MailSettingsEnv env;
        QFile file(QStringLiteral(QUILTA_DEMO_MAIL_JSON));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Text that doesn't parse gives an empty object here rather than an error, so a broken
        // demo file shows up only in the checks further down.
        env.backend.load(QJsonDocument::fromJson(file.readAll()).object());
        env.start();
        env.becomeHostless();
        // This app's own sign-in first, then the three others; ending the office PC's leaves three.
        DevicesScreen screen;
        screen.show();
        // The list arrives asynchronously, so the devices are read only once the body has switched
        // to it.
        QVERIFY(waitUntil([&] { return screen.bodyState() == QLatin1String("list"); }, 5000));
        QCOMPARE(screen.devices()->size(), 4);
        QVERIFY(screen.devices()->at(0).current);
        QCOMPARE(DeviceTile::iconFor(screen.devices()->at(1)), QStringLiteral("user"));
        QCOMPARE(DeviceTile::titleOf(screen.devices()->at(3)), QStringLiteral("Android"));
        // Revoking waits for an answer to a confirm dialog, and that answer is the click a few
        // lines down in this same function. The task is therefore started without waiting for it;
        // the drop from 4 devices to 3 shows that it finished.
        quilta::fireAndForget(screen.revoke(screen.devices()->at(2)));
        QVERIFY(waitUntil([] { return MailConfirm::current() && MailConfirm::current()->isVisible(); }, 3000));
        MailConfirm::current()->confirmButton()->click();
        QVERIFY(waitUntil([&] { return screen.devices()->size() == 3; }, 5000));
        // The recovery page opens with the demo's address; the password page takes "old-pass-1".
        Ctl ctl;
        // The settings are loaded before the page is built, since its first address field is read
        // straight after construction. Declared first, ctl also outlives the page that holds a
        // pointer to it.
        env.loadCtl(ctl);
        RecoveryPage recovery(&ctl);
        QCOMPARE(recovery.addressFields().at(0)->text(), QStringLiteral("demo.backup@gmail.example"));
        PasswordPage password;
        password.current()->setText(QStringLiteral("old-pass-1"));
        password.next()->setText(QStringLiteral("new-pass-22"));
        password.confirmation()->setText(QStringLiteral("new-pass-22"));
        runTask(password.go());
        // Comparing with the translated key rather than a fixed sentence keeps the check
        // independent of the interface language.
        QCOMPARE(password.result(), L::t("pf_pw_registered"));
    }

    void standaloneSwitch_data() {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("hostAfter");
        // A default QByteArray is null, which the test takes as "remove the variable"; an empty
        // but non-null value would set it to an empty string instead.
        QTest::newRow("unset") << QByteArray() << true;
        QTest::newRow("1") << QByteArray("1") << false;
        QTest::newRow("0") << QByteArray("0") << true;
    }
    void standaloneSwitch() {
        QFETCH(QByteArray, value);
        QFETCH(bool, hostAfter);
        MailSettingsEnv env;
        env.startWith();
        env.newRun();
        // The variable has to be in place before LettraKit::start runs, as that is the call whose
        // outcome the rows compare.
        if (value.isNull()) qunsetenv("QUILTA_MAIL_STANDALONE");
        else qputenv("QUILTA_MAIL_STANDALONE", value);
        runTask(LettraKit::start(&env.host));
        // Removed before the first check, because a failing QVERIFY leaves the slot at once and
        // would pass the switch on to later tests.
        qunsetenv("QUILTA_MAIL_STANDALONE");
        QVERIFY(env.state().isRunning());
        // The "0" row keeps its host, so the variable merely being present is not enough to drop
        // it.
        QCOMPARE(env.state().hasHost(), hostAfter);
        // The start plugs the account pages into the hub either way.
        QVERIFY(bool(SettingsPages::privacyTab()) && bool(SettingsPages::aboutTab()) && bool(SettingsPages::appearancePage()));
        // Only the "1" row gets here. Setting dark and then clearing the choice with nullopt
        // checks both directions, and leaves the theme light again.
        if (!hostAfter) {
            // Theme choices now repaint the module.
            env.state().setTheme(QStringLiteral("dark"));
            QVERIFY(lettraTheme().tokens.dark);
            env.state().setTheme(std::nullopt);
            QVERIFY(!lettraTheme().tokens.dark);
        }
        SettingsPages::privacyTab() = {};
        SettingsPages::aboutTab() = {};
        SettingsPages::appearancePage() = {};
    }

    void pictures_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("wide") << 1280 << 800;
        QTest::newRow("narrow") << 400 << 800;
    }
    void pictures() {
        QFETCH(int, width);
        QFETCH(int, height);
        // Keeps the two rows' files apart: 1280 is above 700 and gives "wide", 400 gives "narrow".
        const QString tag = width > 700 ? QStringLiteral("wide") : QStringLiteral("narrow");
        MailSettingsEnv env;
        QJsonObject s = MailSettingsEnv::fullSettings();
        // Inserting replaces any recovery entry the full settings already hold, so the recovery
        // picture shows these values.
        s.insert(QStringLiteral("recovery"), QJsonObject{{QStringLiteral("emails"), QJsonArray{QStringLiteral("ana.backup@mail.example")}},
                                                         {QStringLiteral("phone"), QStringLiteral("090-5555-0142")}});
        // 12.5 GiB used of 15 GiB, about 83 percent. The LL suffix makes the numbers qint64
        // exactly; a plain literal of this size can be a long, which is ambiguous among
        // QJsonValue's constructors.
        env.backend.load(QJsonObject{{QStringLiteral("quota"), QJsonObject{{QStringLiteral("used"), 13421772800LL}, {QStringLiteral("limit"), 16106127360LL}}}});
        env.startWith(s);
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        // Last used one hour ago (3600000 ms), three days ago (3 × 86400000 ms) and 0. The entries
        // also cover a name with markup in it, an empty version, and a device with neither name
        // nor address, so one picture shows the awkward cases together.
        env.backend.devices = {demoDevice("d1", "Ana's iPhone", "iOS", "4.12.0", "203.0.113.24", now - 3600000),
                               demoDevice("d2", "Office PC · Thunderbird <b>", "Windows", "", "198.51.100.7", now - 86400000 * 3),
                               demoDevice("d3", "", "Android", "4.11.2", "", 0)};
        env.becomeHostless();
        installAccountPages([] { return &whatsNew(); });
        installLinkedAccountPages();  // as the module's root view does: all six tabs

        SettingsScreen screen;
        screen.resize(width, height);
        screen.show();
        QVERIFY(waitUntil([&] { return screen.bodyState() == QLatin1String("hub"); }, 10000));
        // Tabs count from 0, so with six installed the privacy tab is 4 and the about tab 5.
        // Installing fewer would shift or lose these positions.
        screen.hub()->tabs()->select(4);
        // Looks the tab up afresh on each poll, as neither it nor its quota box need exist yet;
        // the null checks stop at whichever is missing. Waiting for the answer keeps a half-loaded
        // quota out of the picture.
        QVERIFY(waitUntil([&] {
            auto* tab = screen.findChild<PrivacyTab*>();
            return tab && tab->quotaBox() && tab->quotaBox()->answered();
        }, 5000));
        accountShot(screen, QStringLiteral("lettra_privacy_") + tag);
        screen.hub()->tabs()->select(5);
        accountShot(screen, QStringLiteral("lettra_about_") + tag);

        auto* password = new PasswordPage;
        screen.stack()->push(password);
        password->current()->setText(QStringLiteral("secret"));
        password->next()->setText(QStringLiteral("new secret"));
        // The confirmation is still empty in this picture of the form. The fields are then filled
        // with a matching pair and submitted to reach the second view.
        accountShot(screen, QStringLiteral("lettra_password_form_") + tag);
        password->current()->setText(QStringLiteral("old-pass-1"));
        password->confirmation()->setText(QStringLiteral("new secret"));
        runTask(password->go());
        QVERIFY(!password->result().isEmpty());
        accountShot(screen, QStringLiteral("lettra_password_result_") + tag);
        closePage(password);

        auto* recovery = new RecoveryPage(screen.ctl());
        screen.stack()->push(recovery);
        recovery->addAddress();
        accountShot(screen, QStringLiteral("lettra_recovery_") + tag);
        closePage(recovery);

        auto* devices = new DevicesScreen;
        screen.stack()->push(devices);
        QVERIFY(waitUntil([&] { return devices->bodyState() == QLatin1String("list"); }, 5000));
        accountShot(screen, QStringLiteral("lettra_devices_") + tag);
        closePage(devices);

        auto* appearance = new AppearancePage(screen.ctl());
        screen.stack()->push(appearance);
        appearance->setAccent(0xFF9334E6u);
        accountShot(screen, QStringLiteral("lettra_appearance_") + tag);
        appearance->custom();
        // The dialog isn't assumed to exist as soon as custom() returns, so the pointer is taken
        // only after this wait.
        QVERIFY(waitUntil([] { return ColorDialog::current() != nullptr; }, 3000));
        ColorDialog* dialog = ColorDialog::current();
        dialog->setHsv(200, 0.8, 0.7);
        // The dialog is grabbed by itself, since a grab holds only the widget it is called on and
        // its children.
        accountShot(*dialog, QStringLiteral("lettra_colour_dialog_") + tag);
        dialog->reject();
        // Two more entries are emptied than in standaloneSwitch, because this test installs the
        // linked account pages too.
        SettingsPages::privacyTab() = {};
        SettingsPages::aboutTab() = {};
        SettingsPages::appearancePage() = {};
        SettingsPages::accountsTab() = {};
        SettingsPages::deleteAccountPage() = {};
    }
};

// The moc include that follows is required: a Q_OBJECT class defined in a .cpp file gets its
// meta-object code in a generated .moc, and linking fails without it.
QUILTA_TEST(MailAccountPicturesTest)
#include "test_mail_account_ui.moc"
