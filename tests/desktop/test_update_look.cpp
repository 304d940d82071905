// The update offer as the user meets it at 1280×800: the banner above the home lists and the
// QUILTA menu's "Check for updates". Pictures go to the temporary folder
// (quilta-home-shots/update-*.png) for a look by eye.
#include "desktop/desktop_updater.h"
#include "screens/home/home_shots.h"
#include "screens/home/shell_world.h"
#include "screens/home/lists/home_banners.h"
#include "assembly/screen_factories.h"
#include "shell/desktop_shell.h"
#include "shell/routes.h"
#include "support/test_registry.h"
#include "support/wait_until.h"

#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>

using namespace quilta;
using namespace quilta::test;

namespace {

// Both tests publish this one offer: the banner test reads its subtitle and click target from
// here, and the menu test its page address. The version is also spelled out in the banner title
// that bannerOffersTheNewVersion expects, so the two change together.
const QJsonObject kOffer{{"state", "download"},
                         {"version", "0.2.0"},
                         {"notes", "Notifications for new messages, with Reply and Mark as read."},
                         {"url", "http://127.0.0.1:8085/releases/0.2.0.html"}};

// Keeps the window alive for the length of a test. shell is a plain pointer that this struct never
// deletes, so use it only while frame exists.
struct Framed {
    HomeShell* shell = nullptr;
    std::unique_ptr<DesktopShell> frame;
};

// Shows a 1280×800 window around a new HomeShell and hands it over with its first events already
// processed. Both tests call it after creating their ShellWorld, and the banner test also installs
// its banner builder first, so that the shell finds it when it is built.
Framed framedShell() {
    Framed f;
    f.shell = new HomeShell(HomeContext{7, QStringLiteral("en"), QStringLiteral("home-7-en")}, false);
    f.frame = std::make_unique<DesktopShell>(f.shell);
    f.frame->resize(1280, 800);
    f.frame->show();
    // A window that is not exposed in time gives only a warning here; the checks in the test still
    // decide the result.
    if (!QTest::qWaitForWindowExposed(f.frame.get())) qWarning("the window was not exposed");
    pumpEvents();
    return f;
}

// Matches the whole text exactly and gives nullptr when nothing fits. The menu test triggers the
// result directly, which holds because it has compared the complete list of texts before the first
// lookup.
QAction* menuItem(QMenu* menu, const QString& text) {
    for (QAction* a : menu->actions())
        if (a->text() == text) return a;
    return nullptr;
}

}  // namespace

class UpdateLookTest : public QObject {
    Q_OBJECT
private slots:
    // The updater is one object for the whole process, so an offer left by one test would already
    // be showing when the next begins.
    void init() { DesktopUpdater::resetForTest(); }
    void cleanup() { DesktopUpdater::resetForTest(); }

    void bannerOffersTheNewVersion() {
        ShellWorld world;
        HomeShell::plugins().banners = [] { return buildHomeBanners(); };
        QList<QUrl> opened;
        // Records the address and reports success, so the click can be checked without a browser
        // starting.
        Routes::setUrlOpener([&opened](const QUrl& url) {
            opened << url;
            return true;
        });
        Framed f = framedShell();
        auto* banners = f.shell->findChild<HomeBanners*>();
        QVERIFY(banners);
        // With no offer published the banner widget already exists but stays hidden.
        QVERIFY(!banners->isVisible());

        // Publishing the state directly leaves the network out of this test; the pumped events
        // give the banner time to follow.
        DesktopUpdater::I().state().set(kOffer);
        pumpEvents();
        QVERIFY(banners->isVisible());
        QCOMPARE(banners->shown().size(), 1);
        QCOMPARE(banners->shown().first().title, QStringLiteral("New version 0.2.0 available — download"));
        QCOMPARE(banners->shown().first().subtitle, kOffer.value("notes").toString());
        saveShot(f.frame.get(), QStringLiteral("update-banner-1280x800"));

        auto* band = banners->findChild<HomeBanner*>();
        QVERIFY(band);
        QTest::mouseClick(band, Qt::LeftButton, {}, band->rect().center());
        QVERIFY(waitUntil([&] { return !opened.isEmpty(); }, 2000));
        QCOMPARE(opened, QList<QUrl>{QUrl(kOffer.value("url").toString())});

        // A later check that finds nothing newer takes the banner away.
        DesktopUpdater::I().state().set(std::nullopt);
        pumpEvents();
        QVERIFY(!banners->isVisible());
    }

    void quiltaMenuChecksForUpdates() {
        ShellWorld world;
        QList<QUrl> opened;
        Routes::setUrlOpener([&opened](const QUrl& url) {
            opened << url;
            return true;
        });
        // Version 0.0.1 with no platforms is the answer that leads to the "uptodate" state checked
        // below.
        world.desktop.api.servers.updates().on(
            Route::get("latest.json"),
            Reply::json(QJsonObject{{"version", "0.0.1"}, {"platforms", QJsonObject{}}}));
        Framed f = framedShell();
        // The outcome bar is looked up through messengerKey(), so it needs this window as its host
        // before the check is triggered.
        messengerKey().attach(f.frame.get());
        auto* app = f.frame->menuBar()->findChild<QMenu*>(QStringLiteral("menu-app"));
        QVERIFY(app);
        QStringList texts;
        // Separators have no text of their own here, so each becomes a dash and one comparison
        // covers wording, order and grouping.
        for (QAction* a : app->actions()) texts << (a->isSeparator() ? QStringLiteral("—") : a->text());
        QCOMPARE(texts, (QStringList{"Settings…", "Check for updates", "What's new", "—", "Quit QUILTA"}));

        app->popup(f.frame->mapToGlobal(QPoint(8, f.frame->menuBar()->height())));
        pumpEvents();
        saveShot(app, QStringLiteral("update-menu"));
        app->hide();

        // Nothing newer: the check runs now and its outcome shows as a message bar.
        menuItem(app, QStringLiteral("Check for updates"))->trigger();
        // The state holds no value until the check has an outcome, so its arrival marks the end of
        // the request.
        QVERIFY(waitUntil([] { return DesktopUpdater::I().state().value().has_value(); }, 5000));
        QCOMPARE(DesktopUpdater::I().state().value()->value("state").toString(), QStringLiteral("uptodate"));
        QVERIFY(messengerKey().currentBar());
        pumpEvents();
        saveShot(f.frame.get(), QStringLiteral("update-menu-outcome-1280x800"));
        // Exactly one request so far. The same count after the second trigger proves that a known
        // offer sends no further one.
        QCOMPARE(world.desktop.api.servers.updates().requestCount(Route::get("latest.json")), 1);

        // An offer already found: the item opens its page instead of checking again.
        DesktopUpdater::I().state().set(kOffer);
        menuItem(app, QStringLiteral("Check for updates"))->trigger();
        QCOMPARE(opened, QList<QUrl>{QUrl(kOffer.value("url").toString())});
        QCOMPARE(world.desktop.api.servers.updates().requestCount(Route::get("latest.json")), 1);
        // The frame is local to this test, so the shared key must let go of it before it is
        // destroyed.
        messengerKey().attach(nullptr);
    }
};
QUILTA_TEST(UpdateLookTest)

#include "test_update_look.moc"
