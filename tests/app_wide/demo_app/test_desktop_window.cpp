/*
 * Checks how the desktop window is placed, titled, badged, hidden and closed, and how start at
 * login is set up on a first run. The placement and label functions are called directly with plain
 * values; the other tests build a DesktopTestEnv, hand an ordinary QWidget to DesktopWindow::init
 * and read the outcome from the widget, from Prefs and from what the env recorded. Saving waits on
 * env.clock, so it happens when a test advances it. For start at login, a Messenger with a local
 * handler plays the native side of the "quilta/desktop" channel.
 */
#include "core/base/app_info.h"
#include "core/net/app_messenger.h"
#include "desktop_test_env.h"
#include "platform/app_profile.h"
#include "support/test_registry.h"

#include <quilta/method_channel.h>

#include <QtCore/QScopeGuard>

using namespace quilta;
using namespace quilta::test;

namespace {
using Rects = QList<QRect>;
}

// Preferences have to be written before init runs, since init decides from them where the window
// goes and whether it shows.
class DesktopWindowTest : public QObject {
    Q_OBJECT
private slots:
    // Without usable saved bounds, the window is centred at 1200x800, or at 92% of the area
    // rounded down where that is smaller. For 1280x800 that gives 1177x736, placed at x = (1280 -
    // 1177) / 2 = 51.5, rounded to 52, and y = 32. Saved text is "x,y,width,height".
    void bounds_data() {
        QTest::addColumn<Rects>("areas");
        QTest::addColumn<QString>("saved");
        QTest::addColumn<bool>("savedMax");
        QTest::addColumn<QRect>("bounds");
        QTest::addColumn<bool>("maximized");
        const Rects big{QRect(0, 0, 1440, 900)};
        QTest::newRow("first run 1440x900") << big << QString() << false << QRect(120, 50, 1200, 800) << false;
        QTest::newRow("first run 1280x800") << Rects{QRect(0, 0, 1280, 800)} << QString() << false << QRect(52, 32, 1177, 736) << false;
        // This small area also starts maximised although nothing was saved; 1280x800 does not.
        QTest::newRow("first run 1024x768 maximised") << Rects{QRect(0, 0, 1024, 768)} << QString() << false << QRect(41, 31, 942, 706) << true;
        // Bounds larger than the area shrink to fill it, and the saved maximised flag is kept.
        QTest::newRow("too big for the area") << big << QStringLiteral("100,100,1500,1000") << true << QRect(0, 0, 1440, 900) << true;
        // From here to the "not finite" row, the saved text is unusable as a whole, so none of its
        // numbers are kept and the first-run placement applies.
        QTest::newRow("display gone") << big << QStringLiteral("3000,100,800,600") << false << QRect(120, 50, 1200, 800) << false;
        QTest::newRow("not a number") << big << QStringLiteral("a,100,800,600") << false << QRect(120, 50, 1200, 800) << false;
        QTest::newRow("too narrow") << big << QStringLiteral("10,10,150,600") << false << QRect(120, 50, 1200, 800) << false;
        QTest::newRow("three numbers") << big << QStringLiteral("10,10,800") << false << QRect(120, 50, 1200, 800) << false;
        QTest::newRow("five numbers") << big << QStringLiteral("10,10,800,600,5") << false << QRect(120, 50, 1200, 800) << false;
        QTest::newRow("not finite") << big << QStringLiteral("nan,10,800,600") << false << QRect(120, 50, 1200, 800) << false;
        QTest::newRow("kept as saved") << big << QStringLiteral(" 200 , 150 ,900,700") << false << QRect(200, 150, 900, 700) << false;
        QTest::newRow("second display") << Rects{QRect(0, 0, 1440, 900), QRect(1440, 0, 1920, 1080)} << QStringLiteral("1500,100,1000,700")
                                        << false << QRect(1500, 100, 1000, 700) << false;
        // The right edge would be at 900 + 800 = 1700, beyond 1440, so x moves to 1440 - 800 = 640
        // and the size stays.
        QTest::newRow("pulled inside the display") << big << QStringLiteral("900,10,800,600") << false << QRect(640, 10, 800, 600) << false;
        // With the top edge at -50 the title bar could not be grabbed, so these bounds are given
        // up instead of being moved.
        QTest::newRow("title strip above the display") << big << QStringLiteral("900,-50,800,600") << false << QRect(120, 50, 1200, 800) << false;
        // Centring adds the area's own origin: 100 + 120 = 220 and 50 + 50 = 100. The maximised
        // flag counts even without saved bounds.
        QTest::newRow("offset primary") << Rects{QRect(100, 50, 1440, 900)} << QString() << true << QRect(220, 100, 1200, 800) << true;
    }
    void bounds() {
        QFETCH(Rects, areas);
        QFETCH(QString, saved);
        QFETCH(bool, savedMax);
        QFETCH(QRect, bounds);
        QFETCH(bool, maximized);
        const auto placed = DesktopWindow::windowBoundsFor(areas, saved, savedMax);
        QCOMPARE(placed.bounds, bounds);
        QCOMPARE(placed.maximized, maximized);
    }

    // Repeated areas and ones too narrow to use, here 90 wide, are removed and the order of the
    // rest is kept. With no area at all, a 1280x720 one is assumed, so placement has something to
    // work with.
    void workAreas() {
        const Rects cleaned = DesktopWindow::cleanWorkAreas({QRect(0, 0, 1440, 900), QRect(0, 0, 1440, 900), QRect(0, 0, 90, 900),
                                                             QRect(1440, 0, 800, 600)});
        QCOMPARE(cleaned, (Rects{QRect(0, 0, 1440, 900), QRect(1440, 0, 800, 600)}));
        QCOMPARE(DesktopWindow::cleanWorkAreas({}), (Rects{QRect(0, 0, 1280, 720)}));
    }

    // Zero and negative counts give no label, and counts above 99 are cut to "99+".
    void badgeLabels_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("label");
        QTest::newRow("0") << 0 << QString();
        QTest::newRow("negative") << -4 << QString();
        QTest::newRow("7") << 7 << QStringLiteral("7");
        QTest::newRow("99") << 99 << QStringLiteral("99");
        QTest::newRow("100") << 100 << QStringLiteral("99+");
        QTest::newRow("250") << 250 << QStringLiteral("99+");
    }
    void badgeLabels() {
        QFETCH(int, count);
        QFETCH(QString, label);
        QCOMPARE(DesktopWindow::badgeLabel(count), label);
    }

    void unreadBadgeAndTitle() {
        DesktopTestEnv env;
        appVersionText = QStringLiteral("1.4.0");
        appBuildNumber = QStringLiteral("88");
        DesktopWindow::I().setUnread(3);  // before the window exists: nothing
        QVERIFY(env.badges.isEmpty());
        QWidget window;
        runTask(DesktopWindow::I().init(&window, {}));
        // The 3 set before init was not remembered either, or the title would start with "(3)".
        QCOMPARE(window.windowTitle(), QStringLiteral("QUILTA 1.4.0 (88)"));
        DesktopWindow::I().setUnread(7);
        DesktopWindow::I().setUnread(7);
        DesktopWindow::I().setUnread(-2);
        DesktopWindow::I().setUnread(120);
        // Four calls give three badges: the repeated 7 is skipped, -2 is taken as 0 with an empty
        // label, and 120 keeps its real count beside the shortened label.
        QCOMPARE(env.badges, (QList<QPair<int, QString>>{{7, "7"}, {0, ""}, {120, "99+"}}));
        QCOMPARE(window.windowTitle(), QStringLiteral("(99+) QUILTA 1.4.0 (88)"));
        // Version "0" stands for no known version, so the title drops both the version and the
        // build number.
        appVersionText = QStringLiteral("0");
        QCOMPARE(DesktopWindow::windowTitle(), QStringLiteral("QUILTA"));
        // Both texts are globals, so the built values are put back for whatever runs next.
        appVersionText = builtVersionText();
        appBuildNumber = builtBuildNumber();
    }

    void placesAndSavesBounds() {
        DesktopTestEnv env;
        QWidget window;
        runTask(DesktopWindow::I().init(&window, {}));
        pumpEvents();
        QCOMPARE(window.geometry(), QRect(120, 50, 1200, 800));
        QVERIFY(window.isVisible());
        QCOMPARE(window.minimumSize(), QSize(420, 560));
        // Lets the save caused by the first placement go through. The check further down, which
        // expects "120,50,1200,800" while the new bounds still wait, relies on it.
        env.clock->advance(DesktopWindow::kSaveDelayMs);

        // A burst of changes saves once, 600 ms after the last.
        window.setGeometry(200, 100, 1000, 700);
        pumpEvents();
        env.clock->advance(300);
        // This second change comes 300 ms after the first and restarts the wait. At 599 ms more,
        // 899 ms have passed since the first change and still nothing new is stored.
        window.setGeometry(220, 110, 1010, 710);
        pumpEvents();
        env.clock->advance(599);
        QCOMPARE(Prefs::I().getString(DesktopWindow::kBoundsKey), QStringLiteral("120,50,1200,800"));
        env.clock->advance(1);
        QCOMPARE(Prefs::I().getString(DesktopWindow::kBoundsKey), QStringLiteral("220,110,1010,710"));
        // The fallback passed here is true, so getting false proves that the flag was really
        // written.
        QCOMPARE(Prefs::I().getBool(DesktopWindow::kMaximizedKey, true), false);

        // Maximised: the flag is saved, the normal bounds stay.
        window.setWindowState(Qt::WindowMaximized);
        pumpEvents();
        env.clock->advance(DesktopWindow::kSaveDelayMs);
        QCOMPARE(Prefs::I().getBool(DesktopWindow::kMaximizedKey), true);
        // Saving the maximised geometry here would lose the size to return to when the user
        // restores the window.
        QCOMPARE(Prefs::I().getString(DesktopWindow::kBoundsKey), QStringLiteral("220,110,1010,710"));

        // The next start puts the window back there.
        const auto again = DesktopWindow::windowBoundsFor({QRect(0, 0, 1440, 900)}, Prefs::I().getString(DesktopWindow::kBoundsKey), true);
        QCOMPARE(again.bounds, QRect(220, 110, 1010, 710));
        QVERIFY(again.maximized);
    }

    // Starting hidden takes both the --autostart argument and the preference; either one alone
    // shows the window.
    void startHidden_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("startMinimized");
        QTest::addColumn<bool>("hidden");
        QTest::newRow("autostart, minimised") << QStringList{"quilta", "--autostart"} << true << true;
        QTest::newRow("autostart, not minimised") << QStringList{"quilta", "--autostart"} << false << false;
        QTest::newRow("normal launch") << QStringList{"quilta"} << true << false;
    }
    void startHidden() {
        QFETCH(QStringList, arguments);
        QFETCH(bool, startMinimized);
        QFETCH(bool, hidden);
        DesktopTestEnv env;
        Prefs::I().setBool(DesktopStartup::kStartMinimizedKey, startMinimized);
        QWidget window;
        runTask(DesktopWindow::I().init(&window, arguments));
        QCOMPARE(window.isVisible(), !hidden);
        QCOMPARE(DesktopWindow::I().hidden().value(), hidden);
        // A window that was not shown cannot have the focus, so the focused value must not start
        // as true.
        if (hidden) QCOMPARE(DesktopWindow::I().focused().value(), false);
        // A second launch hands over to this one, which shows itself.
        DesktopWindow::I().showAndFocus();
        QVERIFY(window.isVisible());
        QCOMPARE(DesktopWindow::I().hidden().value(), false);
    }

    // Start at login is switched on once, for a fresh installation. Any sign of earlier use, such
    // as saved bounds or a close choice, means the user may have decided already, so it is left
    // alone.
    void loginItemAtFirstRun_data() {
        QTest::addColumn<QString>("existingKey");
        QTest::addColumn<bool>("ownProfile");
        QTest::addColumn<bool>("asked");
        QTest::newRow("fresh installation") << QString() << false << true;
        QTest::newRow("window used before") << QString::fromLatin1(DesktopWindow::kBoundsKey) << false << false;
        QTest::newRow("close choice made before") << QString::fromLatin1(DesktopWindow::kCloseToTrayKey) << false << false;
        // The demo's profile is not an installation: its first run leaves start at login off.
        QTest::newRow("fresh profile of its own") << QString() << true << false;
    }
    void loginItemAtFirstRun() {
        QFETCH(QString, existingKey);
        QFETCH(bool, ownProfile);
        QFETCH(bool, asked);
        QTemporaryDir profileDir;
        const QByteArray previousProfile = qgetenv(AppProfile::kEnvVar);
        // The variable is set before the env and DesktopStartup are used, so that they run with
        // the profile in place.
        if (ownProfile) qputenv(AppProfile::kEnvVar, profileDir.path().toUtf8());
        // A failing check returns from the function early, so a guard restores the variable on
        // every way out. An empty previous value is treated as unset. The guard is declared after
        // profileDir and so runs before the directory is removed.
        const auto restoreProfile = qScopeGuard([&previousProfile] {
            if (previousProfile.isEmpty()) qunsetenv(AppProfile::kEnvVar);
            else qputenv(AppProfile::kEnvVar, previousProfile);
        });
        DesktopTestEnv env;
        // The presence of the key is what counts; "true" would not even parse as bounds.
        if (!existingKey.isEmpty()) Prefs::I().setString(existingKey, QStringLiteral("true"));
        bridge::Messenger messenger;
        QStringList calls;
        bool enabled = false;
        // The handler remembers what was set and reports it back, because setting the state is
        // followed by reading it again. Each call is logged as method=argument, for example
        // setStartupEnabled=true.
        messenger.setHandler(QStringLiteral("quilta/desktop"), [&](const bridge::MethodCall& call, const bridge::MethodResult& result) {
            calls << call.method + QLatin1Char('=') + call.arguments.toString();
            if (call.method == QLatin1String("setStartupEnabled")) {
                enabled = call.arguments.toBool();
                result.success();
            } else if (call.method == QLatin1String("startupEnabled")) {
                result.success(enabled);
            } else {
                result.success(false);
            }
        });
        setAppMessenger(&messenger);
        runTask(DesktopStartup::I().init());
        QCOMPARE(calls.contains(QStringLiteral("setStartupEnabled=true")), asked);
        QCOMPARE(DesktopStartup::I().enabled(), asked);
        // The first run is marked as done even when nothing was asked, so the decision is not
        // taken again at the next start.
        QVERIFY(Prefs::I().getBool(DesktopStartup::kInitializedKey));
        QVERIFY(DesktopStartup::I().error().isEmpty());
        // The messenger is a local, so the global pointer to it is cleared before it goes.
        setAppMessenger(nullptr);
    }

    // Two kinds of failure are told apart: the native side refuses with a message, or it accepts
    // and the state read back does not match.
    void loginItemFailures() {
        DesktopTestEnv env;
        bridge::Messenger messenger;
        messenger.setHandler(QStringLiteral("quilta/desktop"), [](const bridge::MethodCall& call, const bridge::MethodResult& result) {
            if (call.method == QLatin1String("setStartupEnabled")) result.error(QStringLiteral("login_item_error"), QStringLiteral("refused"));
            else result.success(false);
        });
        setAppMessenger(&messenger);
        runTask(DesktopStartup::I().init());
        // The first-run step failed: it is tried again next time.
        QCOMPARE(DesktopStartup::I().error(), QStringLiteral("refused"));
        QVERIFY(!Prefs::I().getBool(DesktopStartup::kInitializedKey));

        // setHandler on the same channel replaces the refusing handler. Now setting succeeds, but
        // reading back yields false where true was asked, which becomes the state error below.
        messenger.setHandler(QStringLiteral("quilta/desktop"), [](const bridge::MethodCall&, const bridge::MethodResult& result) {
            result.success(false);  // accepts, but the state never changes
        });
        runTask(DesktopStartup::I().setEnabled(true));
        QCOMPARE(DesktopStartup::I().error(), QStringLiteral("Bad state: startup_state_not_applied"));
        // The busy mark has to be released after a failure too, or the setting would stay locked.
        QVERIFY(!DesktopStartup::I().busy());
        setAppMessenger(nullptr);
    }

    // The stored choice decides first: without close to tray, closing asks to quit. With it, the
    // window hides if there is a tray; otherwise it is minimised, so it can still be reached from
    // the taskbar.
    void closeButton_data() {
        QTest::addColumn<bool>("closeToTray");
        QTest::addColumn<bool>("tray");
        QTest::addColumn<int>("quits");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<bool>("minimized");
        QTest::newRow("quit") << false << false << 1 << true << false;
        QTest::newRow("hide into the tray") << true << true << 0 << false << false;
        QTest::newRow("no tray: minimise") << true << false << 0 << true << true;
    }
    void closeButton() {
        QFETCH(bool, closeToTray);
        QFETCH(bool, tray);
        QFETCH(int, quits);
        QFETCH(bool, visible);
        QFETCH(bool, minimized);
        DesktopTestEnv env;
        // The tray has to be chosen before init, where DesktopWindow finds out whether it has one.
        env.tray = tray;
        Prefs::I().setBool(DesktopWindow::kCloseToTrayKey, closeToTray);
        QWidget window;
        runTask(DesktopWindow::I().init(&window, {}));
        QCOMPARE(DesktopWindow::I().hasTray(), tray);
        window.close();
        pumpEvents();
        QCOMPARE(env.quits, quits);
        QCOMPARE(window.isVisible(), visible);
        QCOMPARE(window.isMinimized(), minimized);
        // This covers the minimised row as well: there the widget still reports visible, but
        // DesktopWindow counts itself as hidden.
        if (closeToTray) QVERIFY(DesktopWindow::I().hidden().value());
        // The window can always be brought back.
        DesktopWindow::I().showAndFocus();
        pumpEvents();
        QVERIFY(window.isVisible());
        QVERIFY(!window.isMinimized());
        QVERIFY(!DesktopWindow::I().hidden().value());
    }

    void closeToTrayIsStored() {
        DesktopTestEnv env;
        DesktopWindow::I().setCloseToTray(false);
        QCOMPARE(DesktopWindow::I().closeToTray().value(), false);
        // The fallback is the opposite of the expected value, so an unwritten key would fail here.
        QCOMPARE(Prefs::I().getBool(DesktopWindow::kCloseToTrayKey, true), false);
        DesktopWindow::I().quit();
        QVERIFY(DesktopWindow::I().quitting());
        // Close to tray is off, so this close would normally ask to quit and raise the count to 2.
        DesktopWindow::I().onWindowClose();  // ignored once quitting
        QCOMPARE(env.quits, 1);
    }
};

QUILTA_TEST(DesktopWindowTest)
#include "test_desktop_window.moc"
