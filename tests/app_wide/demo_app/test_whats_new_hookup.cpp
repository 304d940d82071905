// The application's release notes: its built-in document, the QUILTA menu item that opens the
// history as a page, the gate around the home shell and the start-up priming.
#include "chat/engine/chat_controller.h"
#include "core/net/app_config.h"
#include "demo_server.h"
#include "desktop/deep_links.h"
#include "desktop_test_env.h"
#include "kits/login/login_providers.h"
#include "kits/release_notes/whats_new_controls.h"
#include "kits/release_notes/whats_new_dialog.h"
#include "kits/release_notes/whats_new_image.h"
#include "screens/home/home_shell.h"
#include "screens/home/lists/home_lists_hub.h"
#include "assembly/screen_factories.h"
#include "shell/engine_wiring.h"
#include "screens/sign_in/login_screen.h"
#include "kits/release_notes/vareno_whats_new.h"
#include "kits/release_notes/whats_new_screen.h"
#include "kits/release_notes/whats_new_ui.h"
#include "shell/app_startup.h"
#include "shell/desktop_shell.h"
#include "shell/quilta_whats_new.h"
#include "support/fake_whats_new.h"
#include "support/demo_app_wiring.h"
#include "support/demo_server_env.h"
#include "support/test_registry.h"

#include <QtCore/QFile>
#include <QtNetwork/QNetworkReply>
#include <QtGui/QImageReader>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QVBoxLayout>

using namespace quilta;
using namespace quilta::test;
using namespace quilta::whatsnew;

namespace {

// A window with just the navigator, the gated home page and the desktop shell, enough to try the
// release notes without the whole application. The hooks it touches are global, so only one such
// world may exist at a time.
struct WhatsNewHookupWorld {
    // Declared first and therefore destroyed last: the window and the widgets in it go while the
    // test environment is still in place.
    DesktopTestEnv env;
    QWidget window;
    Navigator* root = new Navigator();
    // An empty widget stands for the home; the gate only needs a child to wrap.
    QWidget* home = new QWidget();
    DesktopShell* shell = nullptr;

    // Clears what earlier tests left, installs, and only then asks for the gate. Installing sets
    // hooks such as the priming and the gate's on-top check, so clearing them afterwards would
    // undo it.
    WhatsNewHookupWorld() {
        QuiltaWhatsNew::resetForTest();
        QuiltaWhatsNew::canShow() = {};
        StartupHooks::I().primeReleaseNotes = {};
        VarenoWhatsNewUi::host() = {};
        QuiltaWhatsNew::install();
        // The home goes into the navigator wrapped in the gate, which makes the gate the
        // navigator's first page; the gate tests fetch it from there.
        QWidget* gated = QuiltaApp::factories().gate(home);
        root->setFirst(gated, QStringLiteral("/"));
        shell = new DesktopShell(root, &window);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(shell);
        window.resize(900, 600);
        // The global key must lead to this window and navigator, since code that opens a page
        // through it has no other link to the world.
        navigatorKey().attach(&window);
        navigatorKey().attachNavigator(root);
    }
    // The show hook may capture a local variable of the test, so it must not stay behind for the
    // next one.
    ~WhatsNewHookupWorld() {
        QuiltaWhatsNew::canShow() = {};
        StartupHooks::I().primeReleaseNotes = {};
        VarenoWhatsNewUi::host() = {};
        QuiltaWhatsNew::resetForTest();
    }
    // Finds the item by object name because its text depends on the language. Gives null when the
    // menu has no such item.
    QAction* menuItem() const {
        for (QAction* a : shell->menuBar()->findChildren<QAction*>())
            if (a->objectName() == QLatin1String("menu-whats-new")) return a;
        return nullptr;
    }
};

// The same search from any widget, for the tests that build the whole application and have no
// world to ask.
QAction* whatsNewMenuItem(QWidget* root) {
    for (QAction* a : root->findChildren<QAction*>())
        if (a->objectName() == QLatin1String("menu-whats-new")) return a;
    return nullptr;
}

// The name has to bring its extension, since QPixmap::save chooses the format from it.
void saveLook(QWidget& w, const QString& name) {
    const QString dir = qEnvironmentVariable("QUILTA_RENDER_DIR", QDir::tempPath() + QStringLiteral("/quilta-render"));
    QDir().mkpath(dir);
    w.grab().save(dir + QLatin1Char('/') + name);
}

}  // namespace

class WhatsNewHookupTest : public QObject {
    Q_OBJECT

private slots:
    // Reads the document straight from the resources and checks it against the installed version,
    // the languages and the pictures. A release added with a missing translation or picture is
    // caught here.
    void builtInDocument() {
        QFile file(QStringLiteral(":/assets/whats_new/whats_new.json"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const WhatsNewData doc = WhatsNewData::parse(QString::fromUtf8(file.readAll()));
        QCOMPARE(doc.app, QString("quilta"));
        QVERIFY(!doc.releases.isEmpty());
        WhatsNewHookupWorld w;
        VarenoWhatsNew& c = QuiltaWhatsNew::I();
        QCOMPARE(c.app(), QString("quilta"));
        // The feed address must follow the configured server, so it is compared with the one
        // AppConfig builds and not with a fixed text.
        QCOMPARE(c.feedUrl(), AppConfig::dorvexUrl("/api/whats_new"));
        for (const WhatsNewRelease& r : doc.releases) {
            // A result of zero or less means the release is not newer than the application. Notes
            // written ahead of the version number therefore fail, with that release's version in
            // the message.
            QVERIFY2(compareVersions(r.version, versionBase(c.currentVersion())) <= 0, qPrintable(r.version));
            QVERIFY(r.date);
            for (const WhatsNewItem& item : r.items) {
                // Every note speaks the app's seven languages, and its picture ships with it.
                for (const QString& lang : QStringList{"ja", "pt", "en", "tl", "zh", "vi", "es"}) {
                    // Asks for the exact language without the fallback of resolve(), which could
                    // hide a gap. The message names the language and the English text, so the note
                    // can be found in the document.
                    QVERIFY2(item.text.value(lang), qPrintable(lang + " " + item.text.resolve("en")));
                    // The title is optional in the type but required here; testing it first avoids
                    // reading through an empty optional.
                    QVERIFY2(item.title && item.title->value(lang), qPrintable(lang + " " + item.text.resolve("en")));
                }
                // A note may have no picture. If it names one, the file must be in a format Qt can
                // read, not merely exist.
                if (const std::optional<QString> ref = c.imageRef(item)) {
                    QImageReader reader(VarenoWhatsNew::assetFilePath(*ref));
                    QVERIFY2(reader.canRead(), qPrintable(*ref));
                }
            }
        }
    }

    // Goes through the menu item and watches the navigator: depth 1 is the home alone, depth 2 the
    // home with the history over it.
    void menuOpensHistoryOnce() {
        WhatsNewHookupWorld w;
        QAction* item = w.menuItem();
        QVERIFY(item);
        QCOMPARE(item->text(), QString("What's new"));
        item->trigger();
        QVERIFY(spin([&w] { return w.root->depth() == 2; }));
        QCOMPARE(w.root->routeNames().last(), QString("whats_new"));
        QVERIFY(w.root->top()->findChild<VarenoWhatsNewScreen*>());
        item->trigger();  // already on top: not twice
        // Gives a second push the time to happen; without it the depth check would pass even if
        // another page were still on its way.
        pumpEvents();
        QCOMPARE(w.root->depth(), 2);
        // Its back button leaves it.
        w.root->top()->findChild<VarenoWhatsNewScreen*>()->back();
        QVERIFY(spin([&w] { return w.root->depth() == 1; }));
    }

    // Tries both conditions that hold the gate back, first the on-top check by itself and then the
    // show hook, with the clock moved by hand.
    void gateWaitsForCallsAndPages() {
        WhatsNewHookupWorld w;
        auto* gate = qobject_cast<VarenoWhatsNewGate*>(w.root->first());
        QVERIFY(gate);
        QCOMPARE(gate->child(), w.home);
        // A reference to the hook inside the host, not a copy, so it holds only as long as the
        // host is not replaced.
        const auto& onTop = VarenoWhatsNewUi::host().gateOnTop;
        QVERIFY(onTop);
        w.window.show();
        QVERIFY(onTop(gate));
        w.root->push(new QWidget, QStringLiteral("page"));
        QVERIFY(!onTop(gate));
        w.root->pop();
        QVERIFY(onTop(gate));

        // A call in progress holds the dialog back; no hook: it may show.
        bool inCall = true;
        // The flag is captured by reference, so changing it below changes the next answer without
        // setting the hook again.
        QuiltaWhatsNew::canShow() = [&inCall] { return !inCall; };
        QSignalSpy triggered(gate, &VarenoWhatsNewGate::triggered);
        // Covers the first wait of 900 ms and a further 2000 ms, so the gate has been refused by
        // now. It must still be waiting rather than have used up its one chance.
        w.env.clock->advance(900 + 2000);
        QVERIFY(triggered.isEmpty());
        QVERIFY(gate->waiting());
        inCall = false;
        // One more step of 2000 ms is enough for the gate to ask again and go through.
        w.env.clock->advance(2000);
        QCOMPARE(triggered.size(), 1);
        QVERIFY(QuiltaWhatsNew::I().gateTriggered());
    }

    // A page pushed over the home (settings, a profile, the story viewer) hides the gate: it
    // keeps waiting, with the real page and the real check, and shows once the home is on top.
    void gateWaitsUnderARealPage() {
        WhatsNewHookupWorld w;
        auto* gate = qobject_cast<VarenoWhatsNewGate*>(w.root->first());
        QVERIFY(gate);
        // The hook says yes throughout, so the pushed page is the only thing that can hold the
        // gate back.
        QuiltaWhatsNew::canShow() = [] { return true; };
        w.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        QSignalSpy triggered(gate, &VarenoWhatsNewGate::triggered);
        // The window is really shown and events are pumped after the push, because this test is
        // about the gate being hidden for real.
        w.root->push(new QWidget, QStringLiteral("settings"));
        pumpEvents();
        QVERIFY(!gate->isVisible());
        // The time passes in separate steps, the first wait and then two more rounds, so a gate
        // that gives up after one or two refusals is noticed.
        w.env.clock->advance(900);
        w.env.clock->advance(2000);
        w.env.clock->advance(2000);
        QVERIFY(triggered.isEmpty());
        QVERIFY2(gate->waiting(), "the gate gave up under the page");
        w.root->pop();
        pumpEvents();
        // After the page is gone a single round suffices, and the signal must have come exactly
        // once despite the rounds spent waiting.
        w.env.clock->advance(2000);
        QCOMPARE(triggered.size(), 1);
        QVERIFY(QuiltaWhatsNew::I().gateTriggered());
    }

    // Sets both a token and a business cookie, then compares what two requests to the same server
    // carry: one from the application's client and one for the release notes.
    void feedGetsNoCredentials() {
        WhatsNewHookupWorld w;
        w.env.api.signIn(QStringLiteral("tok-1"));
        runTask(Session::I().setDorvexCookie(QStringLiteral("sess-1")));
        FakeHttpServer& dorvex = w.env.api.servers.dorvex();
        FakeWhatsNewFeed feed;
        // The smallest document that still gives a release: one version with one text, no title,
        // date or picture.
        feed.document = "{\"releases\":[{\"version\":\"0.0.1\",\"items\":[{\"text\":\"x\"}]}]}";
        feed.install(dorvex);
        // The application's own client sends the business cookie to that server …
        QNetworkRequest probe(AppConfig::dorvexUrl(QStringLiteral("api/probe")));
        QNetworkReply* reply = Api::I().client().get(probe);
        // Waits for the request to arrive at the server; the reply itself is of no interest and is
        // released right after.
        QVERIFY(dorvex.waitForRequests(Route::get(QStringLiteral("api/probe")), 1));
        reply->deleteLater();
        // This is the counter-check: it proves that the cookie is set and would be sent. Without
        // it, a feed request lacking the cookie would prove nothing.
        QCOMPARE(dorvex.requests(Route::get(QStringLiteral("api/probe"))).last().cookie("VARENOSESSID"), QByteArray("sess-1"));
        // … the release-notes feed gets neither it nor the token.
        const WhatsNewData d = QCoro::waitFor(QuiltaWhatsNew::I().load(true));
        QCOMPARE(d.releases.size() >= 1, true);
        const RecordedRequest sent = dorvex.requests(FakeWhatsNewFeed::feedRoute()).last();
        // Compares the raw query, so the order of the parameters counts as well. The version goes
        // out in its base form, not as the full current version.
        QCOMPARE(sent.rawQuery, ("app=quilta&version=" + versionBase(QuiltaWhatsNew::I().currentVersion()) + "&history=1").toUtf8());
        QVERIFY(!sent.hasHeader("Cookie"));
        QVERIFY(!sent.hasHeader("Authorization"));
    }

    // The whole application against the demo server, after an update from 0.0.13: the dialog comes
    // once, shortly after the home shell, with the demo server's pictures; the history lists
    // every installed version from the menu.
    void afterAnUpdateInTheDemo() {
        // Uses the full wiring instead of the small world above, because the gate, the home shell
        // and the server's pictures have to work together here.
        DesktopTestEnv env;
        Clock::setForTest(nullptr);  // real time: the gate waits 0.9 s
        DemoServerEnv server;
        QVERIFY2(server.start(), qPrintable(server.error));
        DemoAppWiring wiring([] {
            VarenoWhatsNewUi::host() = {};
        });
        VarenoWhatsNew& notes = QuiltaWhatsNew::I();
        AppLang::set(QStringLiteral("en"));  // picked in the settings: the notes follow it
        // The stored version differs from the installed one, which is what makes this start count
        // as an update.
        Prefs::I().setString(notes.seenKey(), QStringLiteral("0.0.13+1"));
        // Had priming replaced the stored version with the current one, the dialog awaited below
        // would have no reason to appear.
        notes.prime();  // a version is already settled: nothing changes
        QCOMPARE(Prefs::I().getString(notes.seenKey()), QString("0.0.13+1"));
        {
            RequestsOut out;
            QuiltaApp app;
            app.resize(1280, 800);
            app.show();
            QVERIFY(QTest::qWaitForWindowExposed(&app));
            auto* login = qobject_cast<LoginScreen*>(app.content());
            QVERIFY(login);
            QTest::keyClicks(login->emailField(), QStringLiteral("demo@quilta.test"));
            QTest::keyClicks(login->passwordField(), QStringLiteral("quilta-demo"));
            QTest::keyClick(login->passwordField(), Qt::Key_Return);
            // Only the beginning of the key is compared, as the demo user's id does not matter
            // here.
            QVERIFY(spin([&app] { return app.contentKey().startsWith(QStringLiteral("home-")); }));
            // The demo user's company first shows its connection-location notice; the notes wait for it.
            QVERIFY(spin([&app] { return app.findChild<QAbstractButton*>(QStringLiteral("loc-notice-ok")) != nullptr; }));
            // This notice has to be closed by hand, otherwise the wait for the dialog would run
            // out.
            app.findChild<QAbstractButton*>(QStringLiteral("loc-notice-ok"))->click();
            QVERIFY(spin([] { return VarenoWhatsNewUi::openDialog() != nullptr; }));
            WhatsNewDialog* dialog = VarenoWhatsNewUi::openDialog();
            const QString installed = versionBase(notes.currentVersion());
            QCOMPARE(dialog->titleText(), QStringLiteral("What's new in version %1").arg(installed));
            QVERIFY(dialog->pageCount() > 1);
            // The picture arrives over the network after the dialog is up, so its state is awaited
            // before the source is checked and the look is saved.
            QVERIFY(spin([dialog] { return dialog->pageImage(0)->state() == WhatsNewImage::State::Picture; }));
            // Shows that the picture comes from the local demo server and not from the files built
            // into the application.
            QVERIFY(dialog->pageImage(0)->source()->startsWith(QStringLiteral("http://127.0.0.1:")));
            saveLook(app, QStringLiteral("demo-whats-new.png"));
            // Opening the dialog does not count as having seen it: the old version stays stored
            // until the dialog is closed, so quitting in between would not lose the notes.
            QCOMPARE(Prefs::I().getString(notes.seenKey()), QString("0.0.13+1"));
            QTest::mouseClick(dialog->closeButton(), Qt::LeftButton);
            QVERIFY(spin([&notes] { return Prefs::I().getString(notes.seenKey()) == notes.currentVersion(); }));
            // Closing settles this version only; it must not switch off the notes for later ones.
            QVERIFY(!notes.optedOut());

            // The history from the menu: every version up to the installed one.
            QAction* item = whatsNewMenuItem(&app);
            QVERIFY(item);
            item->trigger();
            VarenoWhatsNewScreen* screen = nullptr;
            // Finds the page again on each pass and waits for its loading to end, since the titles
            // read below depend on the loaded list.
            QVERIFY(spin([&app, &screen] {
                screen = app.findChild<VarenoWhatsNewScreen*>();
                return screen && !screen->isLoading();
            }));
            // The list runs from the newest version down, so the installed one comes first and
            // nothing newer may appear in it.
            QCOMPARE(screen->releaseTitles().first(), QStringLiteral("Version %1").arg(installed));
            for (const WhatsNewRelease& r : screen->state().listed()) QVERIFY(compareVersions(r.version, installed) <= 0);
            QVERIFY(screen->moreShown());
            QVERIFY(out.waitNone());
            saveLook(app, QStringLiteral("demo-whats-new-history.png"));
            QCOMPARE(app.navigator()->depth(), 2);
            screen->back();
            QVERIFY(spin([&app] { return app.navigator()->depth() == 1; }));
            // Stopped inside the block, while the application and the demo server the engine talks
            // to are still there.
            runTask(ChatController::I().stop());
        }
        VarenoWhatsNewUi::host() = {};
    }

    // Runs the start-up hook on its own and checks both possible outcomes, depending on whether
    // the preferences hold anything else.
    void primedAtStartUp() {
        WhatsNewHookupWorld w;
        QVERIFY(StartupHooks::I().primeReleaseNotes);
        Prefs::I().remove(QuiltaWhatsNew::I().seenKey());
        // Must be read after the seen version is removed and before priming, which may write that
        // very key. An empty store stands for a first start.
        const bool fresh = Prefs::I().allKeys().isEmpty();
        QCoro::waitFor(StartupHooks::I().primeReleaseNotes());
        // On a first start the current version is stored as seen, so a new user gets no notes
        // about it. With other preferences present the key stays absent, and the start can still
        // be told from a new installation.
        QCOMPARE(Prefs::I().contains(QuiltaWhatsNew::I().seenKey()), fresh);
        if (fresh) QCOMPARE(Prefs::I().getString(QuiltaWhatsNew::I().seenKey()), QuiltaWhatsNew::I().currentVersion());
    }
};

QUILTA_TEST(WhatsNewHookupTest)
#include "test_whats_new_hookup.moc"
