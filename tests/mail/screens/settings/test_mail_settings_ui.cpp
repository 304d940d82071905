// The mail settings on screen, offscreen: the hub's tabs with and without a host, its two layouts
// around 720 px, the side list under a larger text size, the first load offline, the tab kept
// across a save, the way in from the mailbox; the signature editor's templates, tools, refusals,
// preview timing and save; and pictures of the hub and the pages to look at.
#include "core/base/clock.h"
#include "core/net/app_config.h"
#include "core/text/text_scale.h"
#include "kits/settings/vareno_settings_tabs.h"
#include "mail/screens/account/account_pages.h"
#include "mail/screens/accounts/accounts_tab.h"
#include "mail/screens/home_screen.h"
#include "mail/screens/settings/settings_agenda_page.h"
#include "mail/screens/settings/settings_ai_page.h"
#include "mail/screens/settings/settings_general_tab.h"
#include "mail/screens/settings/settings_profile_page.h"
#include "mail/screens/settings/settings_screen.h"
#include "mail/screens/settings/signature_screen.h"
#include "mail/screens/settings/settings_blocks.h"
#include "mail/widgets/common.h"
#include "mail/widgets/mail_style.h"
#include "mail/widgets/mail_body_view.h"
#include "mail/widgets/message_bar_view.h"
#include "mail/mail_settings_env.h"
#include "support/test_registry.h"
#include "support/wait_until.h"

#include <QtCore/QScopeGuard>
#include <QtTest/QtTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <cmath>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>

// Puts Settings into Qt's meta-type system so that the data table of templates() can carry a whole
// profile as a column and QFETCH can read it back. The macro has to stand at global scope, outside
// the unnamed namespace below.
Q_DECLARE_METATYPE(lettra::Settings)

using namespace lettra;
using namespace quilta::test;

namespace {

// An unset variable and an empty one both read as an empty string here, so both fall back to the
// temporary directory. The directory has to exist already: QPixmap::save does not create one, and
// settingsShot then fails.
QString settingsGalleryDir() {
    const QString env = qEnvironmentVariable("QUILTA_GALLERY_DIR");
    return env.isEmpty() ? QDir::tempPath() : env;
}

// Fills the hub's entries as the module's start-up does, and empties them again when it goes.
struct HubPages {
    // The entries are static slots shared by the screens of the whole process, so a test creates
    // this object before the SettingsScreen that should see them.
    HubPages() {
        installLinkedAccountPages();
        installAccountPages();
    }
    // Puts the shared slots back to empty so that a later test starts from a hub without these
    // pages. Tests declare this object before their screen, so the screen is destroyed first.
    ~HubPages() {
        SettingsPages::accountsTab() = {};
        SettingsPages::deleteAccountPage() = {};
        SettingsPages::privacyTab() = {};
        SettingsPages::aboutTab() = {};
        SettingsPages::appearancePage() = {};
    }
};

// Returns false when ten seconds pass without the hub, for instance because the screen stays in
// its "loading" or "error" state. Callers wrap it in QVERIFY so that a timeout stops the test.
bool hubShown(SettingsScreen& s) {
    return waitUntil([&s] { return s.bodyState() == QLatin1String("hub"); }, 10000);
}

// Keeps the order of the tabs, so comparing the result checks the order on screen as well as which
// tabs are present.
QStringList hubIds(SettingsScreen& s) {
    QStringList out;
    for (const quilta::VarenoSettingsTab& t : s.hub()->tabs()->tabs()) out << t.id;
    return out;
}

// Pending events are handled first so that layout and style changes still in the queue reach the
// picture. The QVERIFY returns from this helper alone: a failed save marks the test as failed, but
// the calling test goes on.
void settingsShot(QWidget& w, const QString& name) {
    QCoreApplication::processEvents();
    const QString file = settingsGalleryDir() + QLatin1Char('/') + name + QStringLiteral(".png");
    QVERIFY(w.grab().save(file));
    qInfo("picture: %s", qPrintable(file));
}

// Sets just the five fields the signature templates are tested with and leaves the rest at their
// defaults. An empty string stands for a detail the user has not filled in.
Settings sigProfile(const QString& name, const QString& email, const QString& phone, const QString& company, const QString& job) {
    Settings s;
    s.displayName = name;
    s.email = email;
    s.phone = phone;
    s.company = company;
    s.jobTitle = job;
    return s;
}

}  // namespace

// Each test builds its own MailSettingsEnv before its screens, so the environment outlives them.
// The text scale, the web opener, the message bar, the theme and the hub's entries are
// process-wide, so a test that changes one has to put it back or reset it before relying on it.
class MailSettingsHubTest : public QObject {
    Q_OBJECT
private slots:
    void tabsByHost() {
        MailSettingsEnv env;
        env.startWith();
        {
            // A tab whose page no part of the module provides is left out.
            SettingsScreen bare;
            QVERIFY(hubShown(bare));
            QCOMPARE(hubIds(bare), QStringList{QStringLiteral("general")});
        }
        // Installed after the bare screen has been checked and destroyed, because these entries
        // are what adds the "accounts" tab to the list compared below.
        HubPages pages;
        {
            SettingsScreen screen;
            screen.resize(1280, 800);
            screen.show();
            QVERIFY(hubShown(screen));
            QCOMPARE(hubIds(screen), (QStringList{QStringLiteral("general"), QStringLiteral("accounts")}));
            QCOMPARE(screen.hub()->tabs()->index(), 0);
            // The tab's body is built once the hub has laid it out.
            QTRY_VERIFY(screen.findChild<GeneralTab*>());
            auto* general = screen.findChild<GeneralTab*>();
            QCOMPARE(general->rowTitles().size(), 6);
            // The "eye" row is what sets the two cases apart: with a host there are six rows
            // without it, and without a host there are seven with it.
            QVERIFY(!general->row(QStringLiteral("eye")));
        }
        // The switch happens after the first screen is gone and before the second is built, so
        // each tab list comes from a screen that saw one state from start to end.
        env.becomeHostless();
        QVERIFY(!env.state().hasHost());
        SettingsScreen screen;
        screen.resize(1280, 800);
        screen.show();
        QVERIFY(hubShown(screen));
        QCOMPARE(hubIds(screen), (QStringList{QStringLiteral("general"), QStringLiteral("accounts"), QStringLiteral("language"),
                                              QStringLiteral("notifications"), QStringLiteral("account"), QStringLiteral("about")}));
        QTRY_VERIFY(screen.findChild<GeneralTab*>());
        auto* general = screen.findChild<GeneralTab*>();
        QCOMPARE(general->rowTitles().size(), 7);
        QVERIFY(general->row(QStringLiteral("eye")));
    }

    void layoutAtWidth_data() {
        // The two widths sit on either side of the limit: 720 is the first width with the side
        // list, and 719, one pixel less, still has the other layout.
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("side");
        QTest::newRow("719") << 719 << false;
        QTest::newRow("720") << 720 << true;
    }
    void layoutAtWidth() {
        QFETCH(int, width);
        QFETCH(bool, side);
        MailSettingsEnv env;
        env.startWith();
        SettingsScreen screen;
        screen.resize(width, 700);
        screen.show();
        QVERIFY(hubShown(screen));
        // The mode is None until the tabs have been laid out. Without this wait the 719 row could
        // pass for the wrong reason, since None also differs from Side.
        QVERIFY(waitUntil([&] { return screen.hub()->tabs()->layoutMode() != quilta::VarenoSettingsTabs::Layout::None; }, 5000));
        // Makes sure the tabs get the full width of the screen. If a margin took some of it, the
        // rows would test a different width from the one they name.
        QCOMPARE(screen.hub()->tabs()->width(), width);
        QCOMPARE(screen.hub()->tabs()->layoutMode() == quilta::VarenoSettingsTabs::Layout::Side, side);
    }

    void sideWidthFollowsTextScale() {
        MailSettingsEnv env;
        env.startWith();
        // Set before the screen is built, so the hub takes its options from the larger scale. The
        // side list grows from 232 to 232 × 1.5 = 348, while the content limit stays at 760.
        quilta::TextScale::value().set(1.5);
        {
            SettingsScreen screen;
            QVERIFY(hubShown(screen));
            QCOMPARE(screen.hub()->tabs()->options().sideWidth, 348.0);
            QCOMPARE(screen.hub()->tabs()->options().maxContentWidth, 760.0);
        }
        // The scale is shared by the whole process, so it goes back to 1.0 for the tests that
        // follow. The next check also confirms the unscaled base of 232.
        quilta::TextScale::value().set(1.0);
        QCOMPARE(Hub::sideWidth(), 232.0);
    }

    void offlineFirstLoad() {
        MailSettingsEnv env;
        env.startWith();
        env.mailOffline();
        SettingsScreen screen;
        QVERIFY(waitUntil([&] { return screen.bodyState() == QLatin1String("error"); }, 10000));
        auto* error = screen.findChild<KError*>();
        QVERIFY(error);
        // Compares the start of the text alone, so the error may carry further detail after the
        // offline sentence. The full text is printed if the check fails.
        QVERIFY2(error->text().startsWith(L::t(QStringLiteral("app_offline"))), qPrintable(error->text()));
        // The connection has to be back before the click, or the retry would run into the same
        // error.
        env.mailOnline();
        QPushButton* retry = error->findChild<QPushButton*>();
        QVERIFY(retry);
        retry->click();
        // Read straight after the click, with no wait in between: the screen must change to
        // "loading" within the click itself, not at some later turn of the event loop.
        QCOMPARE(screen.bodyState(), QStringLiteral("loading"));
        QVERIFY(hubShown(screen));
        // With a stored copy an offline start shows the hub and no notice.
        env.mailOffline();
        SettingsScreen again;
        QVERIFY(hubShown(again));
        // The name comes from the copy stored by the first screen's successful load, since the
        // server cannot be reached while this second screen starts.
        QCOMPARE(again.ctl()->settings()->displayName, QStringLiteral("Ana Lima"));
        env.mailOnline();
    }

    void tabKeptAcrossSave() {
        MailSettingsEnv env;
        env.startWith();
        HubPages pages;
        SettingsScreen screen;
        screen.resize(1280, 800);
        screen.show();
        QVERIFY(hubShown(screen));
        Hub* hub = screen.hub();
        // Index 1 is the "accounts" tab, which is there because HubPages was created above. Index
        // 0 would prove nothing, as a rebuilt hub starts there too.
        hub->tabs()->select(1);
        QCOMPARE(hub->tabs()->index(), 1);
        QVERIFY(runTask(screen.ctl()->save(quilta::OrderedJsonObject{{QStringLiteral("displayName"), QStringLiteral("Ana R")}}, true)).ok());
        // Compares pointers: the save must update the existing hub rather than build a new one,
        // because a new hub would lose the chosen tab.
        QCOMPARE(screen.hub(), hub);
        QCOMPARE(hub->tabs()->index(), 1);
        QVERIFY(screen.findChild<AccountsTab*>());
    }

    void openedFromTheMailbox() {
        MailSettingsEnv env;
        env.startWith();
        HomeScreen home;
        home.resize(1100, 760);
        home.show();
        QVERIFY(waitUntil([&] { return !home.state().loading(); }, 10000));
        home.findChild<QAbstractButton*>(QStringLiteral("lettra-settings"))->click();
        // The cast gives null if the button opened some other page, and the QVERIFY then stops the
        // test before the pointer is used.
        auto* screen = qobject_cast<SettingsScreen*>(home.topPage());
        QVERIFY(screen);
        QVERIFY(hubShown(*screen));
        QVERIFY(waitUntil([&] { return screen->findChild<GeneralTab*>() != nullptr; }, 5000));
        // The signature row opens its page; closing it re-reads the document.
        screen->findChild<GeneralTab*>()->row(QStringLiteral("edit"))->click();
        auto* sig = qobject_cast<SignatureScreen*>(screen->stack()->top());
        QVERIFY(sig);
        // Forgets the requests made so far, so the count of exactly one "settings" call below can
        // come only from closing the signature page.
        env.clearRequests();
        sig->findChild<QAbstractButton*>(QStringLiteral("lettra-page-back"))->click();
        QVERIFY(waitUntil([&] { return env.mailCalls(QStringLiteral("settings")).size() == 1; }, 5000));
        QCOMPARE(screen->stack()->depth(), 1);
        // The synchronisation row opens the contact synchronisation page.
        screen->findChild<GeneralTab*>()->row(QStringLiteral("refresh"))->click();
        QVERIFY(screen->stack()->top()->objectName() == QLatin1String("lettra-settings-sync"));
        screen->stack()->top()->findChild<QAbstractButton*>(QStringLiteral("lettra-page-back"))->click();
        QCOMPARE(screen->stack()->depth(), 1);
        // Deletes right away whatever is waiting in deleteLater, which otherwise happens on a
        // return to the event loop. The sub-pages name their back button "lettra-page-back" just
        // as the screen does, so the search below could otherwise find the button of a page
        // already closed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The screen's own back arrow returns to the list.
        screen->findChild<QAbstractButton*>(QStringLiteral("lettra-page-back"))->click();
        QVERIFY(waitUntil([&] { return home.pageDepth() == 1; }, 3000));
    }

    void agendaRows_data() {
        QTest::addColumn<bool>("connected");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<QString>("button");
        // With an address the subtitle is the status, a middle dot and the address. The next row
        // has an empty address and expects the status alone, with no separator left hanging.
        QTest::newRow("connected with address") << true << "ana@gmail.test" << L::t(QStringLiteral("app_connected")) + QStringLiteral(" · ana@gmail.test")
                                                << L::t(QStringLiteral("app_reconnect"));
        QTest::newRow("connected, no address") << true << "" << L::t(QStringLiteral("app_connected")) << L::t(QStringLiteral("app_reconnect"));
        QTest::newRow("not connected") << false << "" << L::t(QStringLiteral("app_google_web_hint")) << L::t(QStringLiteral("app_connect"));
    }
    void agendaRows() {
        QFETCH(bool, connected);
        QFETCH(QString, address);
        QFETCH(QString, subtitle);
        QFETCH(QString, button);
        MailSettingsEnv env;
        QJsonObject s = MailSettingsEnv::fullSettings();
        // Replaces just the "google" object in the full settings, so the other providers are the
        // same in each row of the table.
        s.insert(QStringLiteral("google"), QJsonObject{{QStringLiteral("connected"), connected}, {QStringLiteral("email"), address}});
        env.startWith(s);
        Ctl ctl;
        env.loadCtl(ctl);
        AgendaPage page(&ctl);
        const QList<ProviderRow*> rows = page.rows();
        QCOMPARE(rows.size(), 4);
        QCOMPARE(rows.at(0)->subtitle(), subtitle);
        QCOMPARE(rows.at(0)->action()->text(), button);
        // Of the four provider rows only the first has a button, and action() is null for the
        // other three. Code that walks the rows has to check it before use.
        for (int i = 1; i < 4; ++i) QVERIFY(!rows.at(i)->action());
        QList<QUrl> opened;
        setWebOpener([&opened](const QUrl& u) {
            opened << u;
            // Reports that the address could not be opened. One click thus tests two things: the
            // address handed over and the generic error that has to follow a failure.
            return false;
        });
        // The message bar is a single shared object, so a message left by an earlier test could
        // pass for the one this click should raise.
        MailMessageBar::I().resetForTest();
        rows.at(0)->action()->click();
        // Taken out before the comparisons, because a failing QCOMPARE returns at once and would
        // leave behind a function that refers to the local list.
        setWebOpener({});
        QCOMPARE(opened, QList<QUrl>{QUrl(AppConfig::baseUrl() + QStringLiteral("/#config"))});
        QCOMPARE(MailMessageBar::I().current()->text, L::t(QStringLiteral("app_err_generic")));
    }

    void profileGoogleLinks() {
        MailSettingsEnv env;
        env.startWith();
        Ctl ctl;
        env.loadCtl(ctl);
        ContaPage page(&ctl);
        QList<QUrl> opened;
        setWebOpener([&opened](const QUrl& u) {
            opened << u;
            return true;
        });
        page.googleButton()->click();
        page.manageButton()->click();
        setWebOpener({});
        QCOMPARE(opened.size(), 2);
        QCOMPARE(opened.at(0).path(), QStringLiteral("/auth/google/start.php"));
        QCOMPARE(opened.at(0).query(), QStringLiteral("flow=link_user&return_to=mail"));
        QCOMPARE(opened.at(1).path(), QStringLiteral("/modules/profile/index.php"));
        QCOMPARE(opened.at(1).query(), QStringLiteral("tab=credentials"));
        // The host is compared with the configured base instead of a fixed name, so the test holds
        // for whichever server the build points to.
        QCOMPARE(opened.at(0).host(), QUrl(quilta::AppConfig::dorvexBase()).host());
    }

    void blocks() {
        MailSettingsEnv env;
        env.startWith();
        NavRow plain(QStringLiteral("user"), QStringLiteral("Title"), QString(), {});
        // An empty subtitle creates no label at all, rather than an empty one that would still
        // take up space.
        QVERIFY(!plain.findChild<QLabel*>(QStringLiteral("lettra-nav-subtitle")));
        NavRow sub(QStringLiteral("user"), QStringLiteral("Title"), QStringLiteral("<b>Sub</b>"), {});
        // The label is set to plain text, so tags in a subtitle appear as typed and are not
        // rendered as formatting.
        QCOMPARE(sub.findChild<QLabel*>(QStringLiteral("lettra-nav-subtitle"))->textFormat(), Qt::PlainText);
        const Pill pill(QStringLiteral("x"), QColor(Qt::red));
        QCOMPARE(pill.border(), QColor(Qt::red));
        int saves = 0;
        SubPage page(QStringLiteral("T"), [&saves] { ++saves; });
        page.setBusy(true);
        // Tried both by click() and by a real mouse press, since a busy page must ignore either.
        // While busy the button also drops its text. Once setBusy(false) has run, a single click
        // saves exactly once.
        page.saveButton()->click();
        QTest::mouseClick(page.saveButton(), Qt::LeftButton);
        QCOMPARE(saves, 0);
        QVERIFY(page.saveButton()->text().isEmpty());
        page.setBusy(false);
        page.saveButton()->click();
        QCOMPARE(saves, 1);
        QList<bool> changes;
        SwitchRow sw(true, QStringLiteral("T"), QStringLiteral("<i>s</i>"), [&changes](bool v) { changes << v; });
        sw.resize(300, 60);
        // The row is given a size first so that the point (20, 30) lies inside it. This click
        // lands on the row itself, the next one on its knob.
        QTest::mouseClick(&sw, Qt::LeftButton, {}, QPoint(20, 30));
        sw.knob()->click();
        // Both clicks report false although the second follows the first. The row asks for the
        // opposite of its current value, true, and does not flip by itself; its owner has to set
        // the new value.
        QCOMPARE(changes, (QList<bool>{false, false}));
        // Unlike NavRow above, which keeps the tags and shows them as text, this row removes them:
        // "<i>s</i>" becomes "s".
        QCOMPARE(sw.subtitle(), QStringLiteral("s"));
        QCOMPARE(hostNote(), L::t(QStringLiteral("email")) + QStringLiteral(": ana@x.test"));
    }

    void pictures() {
        MailSettingsEnv env;
        QJsonObject s = MailSettingsEnv::fullSettings();
        s.insert(QStringLiteral("ai"), QJsonObject{{QStringLiteral("provider"), QStringLiteral("apikey")},
                                                   {QStringLiteral("apiProvider"), QStringLiteral("anthropic")},
                                                   {QStringLiteral("autoTranslate"), true}});
        env.startWith(s);
        env.backend.aiKey = QStringLiteral("sk-stored");
        // One size for each layout: 1280 is above the 720 limit and shows the side list, 700 is
        // below it. The width goes into the file name, so the pictures do not overwrite each
        // other.
        for (const QSize size : {QSize(1280, 800), QSize(700, 800)}) {
            SettingsScreen screen;
            screen.resize(size);
            screen.show();
            QVERIFY(hubShown(screen));
            settingsShot(screen, QStringLiteral("lettra_settings_%1").arg(size.width()));
        }
        SettingsScreen screen;
        screen.resize(760, 980);
        screen.show();
        QVERIFY(hubShown(screen));
        QVERIFY(waitUntil([&] { return screen.findChild<GeneralTab*>() != nullptr; }, 5000));
        settingsShot(screen, QStringLiteral("lettra_settings_760"));
        // The pages opened below share one pattern: build on the screen's controller, open from
        // the general tab, take the picture, close. Closing before the next one opens keeps each
        // picture to a single page over the hub.
        auto* profile = new ContaPage(screen.ctl());
        openPage(screen.findChild<GeneralTab*>(), profile);
        settingsShot(screen, QStringLiteral("lettra_settings_profile"));
        closePage(profile);
        auto* ai = new IaPage(screen.ctl());
        openPage(screen.findChild<GeneralTab*>(), ai);
        settingsShot(screen, QStringLiteral("lettra_settings_ai"));
        closePage(ai);
        auto* agenda = new AgendaPage(screen.ctl());
        openPage(screen.findChild<GeneralTab*>(), agenda);
        settingsShot(screen, QStringLiteral("lettra_settings_agenda"));
        closePage(agenda);
    }

    // A settings page built in one theme and shown after a switch to the other: its rows stand on
    // the module's surface (not the application's background) and its title reads on its bar.
    void subPageFollowsTheTheme_data() {
        // The column holds the theme after the switch. The page is built with its opposite, so
        // true means built light and then turned dark.
        QTest::addColumn<bool>("dark");
        QTest::newRow("light, then dark") << true;
        QTest::newRow("dark, then light") << false;
    }
    void subPageFollowsTheTheme() {
        QFETCH(bool, dark);
        lettraThemeState().set(buildLettraTheme(embeddedBrand(), !dark));
        // The theme is shared by the whole process. The guard brings the light one back even when
        // a check below fails and returns early.
        const auto back = qScopeGuard([] { lettraThemeState().set(buildLettraTheme(embeddedBrand(), false)); });
        QWidget page;
        applyLettraStyle(&page);
        auto* lay = new QVBoxLayout(&page);
        lay->setContentsMargins(0, 0, 0, 0);
        auto* sub = new SubPage(QStringLiteral("Appearance"), {}, &page);
        sub->addRow(new QLabel(QStringLiteral("Theme")));
        lay->addWidget(sub);
        page.resize(800, 600);
        page.show();
        // The page is on screen in the first theme before the switch, so the checks below look at
        // a live page being restyled and not at its first styling.
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        lettraThemeState().set(buildLettraTheme(embeddedBrand(), dark));
        const KTokens& t = lettraTheme().tokens;
        auto* body = sub->findChild<QWidget*>(QStringLiteral("lettra-subpage-body"));
        QVERIFY(body);
        const QImage rows = body->grab().toImage();
        // Samples close to the bottom right corner, away from the short text of the single row, so
        // the pixel shows the plain ground of the body.
        QCOMPARE(QColor(rows.pixel(rows.width() - 4, rows.height() - 4)), mailColor(t.surface));
        auto* title = sub->findChild<QLabel*>(QStringLiteral("lettra-page-title"));
        QVERIFY(title);
        // Grabs the title's rectangle out of the whole page, so the picture includes the bar
        // painted behind the label. RGB32 gives opaque pixels that can be compared directly.
        const QImage head = page.grab(QRect(title->mapTo(&page, QPoint(0, 0)), title->size())).toImage().convertToFormat(QImage::Format_RGB32);
        // Relative luminance as WCAG defines it: each sRGB channel is made linear, then weighted
        // by how bright the eye finds it. Black gives 0 and white gives 1.
        const auto luminance = [](const QColor& c) {
            const auto ch = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
            return 0.2126 * ch(c.redF()) + 0.7152 * ch(c.greenF()) + 0.0722 * ch(c.blueF());
        };
        // Taken two pixels in from the top right corner of the title, where no letter is expected,
        // and used as the background for the contrast below.
        const QColor ground(head.pixel(head.width() - 2, 2));
        double far = 1;
        for (int y = 0; y < head.height(); ++y)
            for (int x = 0; x < head.width(); ++x) {
                const double a = luminance(ground), z = luminance(QColor(head.pixel(x, y)));
                // Keeps the best contrast of the whole title, because the smoothed edges of
                // letters blend into the ground and would score too low. Putting the lighter value
                // on top makes it work for dark on light and light on dark. It ranges from 1 to
                // 21: white on black is 1.05 / 0.05 = 21.
                far = std::max(far, (std::max(a, z) + 0.05) / (std::min(a, z) + 0.05));
            }
        // 4.5 is the WCAG minimum for text of normal size.
        QVERIFY2(far >= 4.5, qPrintable(QStringLiteral("title on %1: %2 at best").arg(ground.name()).arg(far)));
    }
};

class MailSignatureTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this before each test function and each data row. With the web preview off the
    // tests need no web engine, and the preview's text can be read from a plain label.
    void init() { SignatureScreen::webPreview() = false; }
    void cleanup() {
        // Runs after a failed test too, so neither the switched-off preview nor a scripted address
        // prompt reaches the next test.
        SignatureScreen::webPreview() = true;
        SignatureScreen::urlPrompt() = {};
    }

    void templates_data() {
        QTest::addColumn<Settings>("profile");
        QTest::addColumn<QString>("meEmail");
        QTest::addColumn<QStringList>("html");
        // The closing words are a translated text and pass through the same escaping as the
        // profile's values, so the expected HTML has to be escaped as well.
        const QString regards = escapeHtml(L::t(QStringLiteral("app_sig_regards")));
        QTest::newRow("full profile")
            << sigProfile(QStringLiteral("Ana <Lima>"), QStringLiteral("ana@x.test"), QStringLiteral("+55 11 5555"), QStringLiteral("A&B"),
                          QStringLiteral("Buyer"))
            << QString()
            << QStringList{
                   QStringLiteral("<div style=\"font-family:Arial,sans-serif;font-size:13px;color:#202124\"><b>Ana &lt;Lima&gt;</b><br>ana@x.test</div>"),
                   QStringLiteral("<table style=\"font-family:Arial,sans-serif;font-size:13px;color:#202124\"><tr><td style=\"border-left:3px solid "
                                  "#0d6efd;padding-left:12px\"><b style=\"font-size:15px\">Ana &lt;Lima&gt;</b><br>Buyer · A&amp;B<br><a "
                                  "href=\"mailto:ana@x.test\" style=\"color:#0b5ed7;text-decoration:none\">ana@x.test</a><br>+55 11 5555</td></tr></table>"),
                   QStringLiteral("<div style=\"font-family:Arial,sans-serif;font-size:13px;color:#202124\"><b>Ana &lt;Lima&gt;</b> — Buyer<br>A&amp;B<br>"
                                  "ana@x.test · +55 11 5555</div>"),
                   QStringLiteral("<div style=\"font-family:Arial,sans-serif;font-size:13px\"><span style=\"display:inline-block;background:#0d6efd;"
                                  "color:#fff;padding:2px 10px;border-radius:12px;font-weight:600\">Ana &lt;Lima&gt;</span><div style=\"margin-top:6px;"
                                  "color:#5f6368\">Buyer<br>ana@x.test · +55 11 5555</div></div>"),
                   QStringLiteral("<div style=\"font-family:Georgia,serif;font-size:13px;color:#202124\">") + regards +
                       QStringLiteral("<br><b>Ana &lt;Lima&gt;</b><br>A&amp;B<br>ana@x.test</div>")};
        QTest::newRow("no name, no address, company only")
            << sigProfile(QString(), QString(), QString(), QStringLiteral("Co"), QString()) << QStringLiteral("bo@y.test")
            << QStringList{
                   QStringLiteral("<div style=\"font-family:Arial,sans-serif;font-size:13px;color:#202124\"><b>bo</b><br>bo@y.test</div>"),
                   QStringLiteral("<table style=\"font-family:Arial,sans-serif;font-size:13px;color:#202124\"><tr><td style=\"border-left:3px solid "
                                  "#0d6efd;padding-left:12px\"><b style=\"font-size:15px\">bo</b><br><a href=\"mailto:bo@y.test\" "
                                  "style=\"color:#0b5ed7;text-decoration:none\">bo@y.test</a></td></tr></table>"),
                   QStringLiteral("<div style=\"font-family:Arial,sans-serif;font-size:13px;color:#202124\"><b>bo</b><br>Co<br>bo@y.test</div>"),
                   QStringLiteral("<div style=\"font-family:Arial,sans-serif;font-size:13px\"><span style=\"display:inline-block;background:#0d6efd;"
                                  "color:#fff;padding:2px 10px;border-radius:12px;font-weight:600\">bo</span><div style=\"margin-top:6px;"
                                  "color:#5f6368\">bo@y.test</div></div>"),
                   QStringLiteral("<div style=\"font-family:Georgia,serif;font-size:13px;color:#202124\">") + regards +
                       QStringLiteral("<br><b>bo</b><br>Co<br>bo@y.test</div>")};
    }
    void templates() {
        QFETCH(Settings, profile);
        QFETCH(QString, meEmail);
        QFETCH(QStringList, html);
        Brand brand;
        // Colours are ARGB numbers. The templates drop the alpha byte and write the rest in lower
        // case: 0xFF0D6EFD becomes #0d6efd for the bar and the badge, and the ink colour becomes
        // #0b5ed7 for the link.
        brand.accent = 0xFF0D6EFD;
        brand.accentInk = 0xFF0B5ED7;
        // Stays empty when the row gives no address, so the full profile also shows that the
        // templates work without a signed-in user.
        std::optional<Me> me;
        if (!meEmail.isEmpty()) {
            me = Me{};
            me->email = meEmail;
        }
        const QList<SignatureTemplate> all = SignatureScreen::templatesFor(profile, me, brand);
        QCOMPARE(all.size(), 5);
        for (int i = 0; i < 5; ++i) QCOMPARE(all.at(i).html, html.at(i));
        QCOMPARE(all.at(0).name, L::t(QStringLiteral("app_sig_tpl_min")));
    }

    void tools_data() {
        QTest::addColumn<QString>("start");
        QTest::addColumn<int>("from");  // -1: the caret as opened (the end)
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("answer");  // the address prompt's answer
        QTest::addColumn<QString>("result");
        QTest::addColumn<int>("caret");
        QTest::addColumn<bool>("refused");
        // Without a selection the caret ends between the new tags, ready for typing: 2 characters
        // of "ab" plus 3 of the opening tag give 5. With a selection it stops after the wrapped
        // text and before the closing tag, so "b" in "abc" gives 1 + 3 + 1 = 5.
        QTest::newRow("bold at the caret") << "ab" << -1 << -1 << "bold" << "" << "ab<b></b>" << 5 << false;
        QTest::newRow("bold on a selection") << "abc" << 1 << 2 << "bold" << "" << "a<b>b</b>c" << 5 << false;
        QTest::newRow("italic in the middle") << "abc" << 1 << 1 << "italic" << "" << "a<i></i>bc" << 4 << false;
        // The spaces around the address are cut off and & is written as &amp; inside the
        // attribute. The caret ends after the "b" and before the closing tag: 1 + 9 + 27 + 2 + 1 =
        // 40.
        QTest::newRow("link on a selection") << "abc" << 1 << 2 << "link" << " https://x.test/?a=1&b=2 " << "a<a href=\"https://x.test/?a=1&amp;b=2\">b</a>c"
                                             << 40 << false;
        // With nothing selected the address serves as the link's text too. The caret then goes
        // behind the closing tag, at position 47, which is the end of the result.
        QTest::newRow("link at the caret") << "ab" << -1 << -1 << "link" << "mailto:c@d.test" << "ab<a href=\"mailto:c@d.test\">mailto:c@d.test</a>"
                                           << 47 << false;
        QTest::newRow("image") << "" << -1 << -1 << "image" << "https://x.test/i.png"
                               << "<img src=\"https://x.test/i.png\" style=\"max-width:200px;height:auto\">" << 68 << false;
        // Without a selection the tool works on the whole source. It removes the bold tags but
        // keeps the line break, so the lines do not run together.
        QTest::newRow("clear all") << "<b>Ana</b><br>Lima" << -1 << -1 << "clear" << "" << "Ana<br>Lima" << 11 << false;
        QTest::newRow("clear a selection") << "<b>A</b>x" << 0 << 8 << "clear" << "" << "Ax" << 1 << false;
        QTest::newRow("script link refused") << "ab" << -1 << -1 << "link" << "javascript:alert(1)" << "ab" << 2 << true;
        QTest::newRow("data image refused") << "ab" << -1 << -1 << "image" << "data:image/png;base64,AAAA" << "ab" << 2 << true;
        // The accepted schemes depend on the tool: a mailto address is fine for a link, as a row
        // above shows, but is refused for an image. A refusal leaves both text and caret
        // untouched.
        QTest::newRow("mail image refused") << "ab" << -1 << -1 << "image" << "mailto:c@d.test" << "ab" << 2 << true;
        QTest::newRow("file link refused") << "ab" << -1 << -1 << "link" << "file:///etc/passwd" << "ab" << 2 << true;
        // An address with nothing after its scheme is dropped without a message, unlike the
        // refused ones above.
        QTest::newRow("bare https inserts nothing") << "ab" << -1 << -1 << "link" << "https://" << "ab" << 2 << false;
    }
    void tools() {
        QFETCH(QString, start);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, tool);
        QFETCH(QString, answer);
        QFETCH(QString, result);
        QFETCH(int, caret);
        QFETCH(bool, refused);
        MailSettingsEnv env;
        env.startWith();
        Settings s;
        s.signature = start;
        SignatureScreen page(s);
        // A negative start leaves the caret where the page put it, at the end. Otherwise the first
        // call sets the anchor and the second moves the caret; equal values, as in the italic row,
        // give a caret without a selection.
        if (from >= 0) {
            QTextCursor c = page.editor()->textCursor();
            c.setPosition(from);
            c.setPosition(to, QTextCursor::KeepAnchor);
            page.editor()->setTextCursor(c);
        }
        // Stands in for the address dialog and returns the row's answer at once, so no window has
        // to be operated. cleanup() takes it out again.
        SignatureScreen::urlPrompt() = [answer](QWidget*, const QString&, const QString&) { return std::optional<QString>(answer); };
        MailMessageBar::I().resetForTest();
        page.findChild<QAbstractButton*>(QStringLiteral("lettra-sig-") + (tool == QLatin1String("clear") ? QStringLiteral("clear") : tool))->click();
        QCOMPARE(page.source(), result);
        QCOMPARE(page.editor()->textCursor().position(), caret);
        QCOMPARE(bool(MailMessageBar::I().current()), refused);
        if (refused) QCOMPARE(MailMessageBar::I().current()->text, L::t(QStringLiteral("app_sig_url_refused")));
    }

    void templateAsksOnlyOverText() {
        MailSettingsEnv env;
        env.startWith();
        Settings s;
        s.email = QStringLiteral("ana@x.test");
        // A signature of nothing but spaces and line breaks counts as empty, so the template goes
        // in below without a question.
        s.signature = QStringLiteral("  \n ");
        SignatureScreen page(s);
        page.show();
        page.useTemplate(2);
        QVERIFY(!MailConfirm::current());
        QCOMPARE(page.picked(), 2);
        QCOMPARE(page.source(), page.templates().at(2).html);
        // Over text it asks; declining keeps text and card.
        page.useTemplate(0);
        QVERIFY(waitUntil([] { return MailConfirm::current() != nullptr; }, 3000));
        MailConfirm::current()->cancelButton()->click();
        // The dialog may still exist for a moment after it is declined, so hidden counts as gone.
        // The wait further down asks for a visible one for the same reason, or it could pick up
        // the declined dialog.
        QVERIFY(waitUntil([] { return !MailConfirm::current() || !MailConfirm::current()->isVisible(); }, 3000));
        QCOMPARE(page.picked(), 2);
        QCOMPARE(page.source(), page.templates().at(2).html);
        page.useTemplate(0);
        QVERIFY(waitUntil([] { return MailConfirm::current() && MailConfirm::current()->isVisible(); }, 3000));
        MailConfirm::current()->confirmButton()->click();
        QVERIFY(waitUntil([&] { return page.picked() == 0; }, 3000));
        QCOMPARE(page.source(), page.templates().at(0).html);
    }

    void previewWaitsForAPause() {
        MailSettingsEnv env;
        env.startWith();
        quilta::ManualClock clock;
        // From here time moves only when the test calls advance(), so the limits below are exact
        // and do not depend on the speed of the machine.
        quilta::Clock::setForTest(&clock);
        {
            Settings s;
            SignatureScreen page(s);
            // Painting done while the page was built is not the subject here, so the checks count
            // from this value.
            const int first = page.paints();
            QTest::keyClicks(page.editor(), QStringLiteral("<b>x"));
            clock.advance(419);
            QCOMPARE(page.paints(), first);
            QTest::keyClicks(page.editor(), QStringLiteral("</b>"));
            // The second burst of typing restarts the wait. By now 838 ms have passed since the
            // first burst but only 419 since the last, so nothing has been painted. One more
            // millisecond completes the 420 and brings exactly one paint for both bursts.
            clock.advance(419);
            QCOMPARE(page.paints(), first);
            clock.advance(1);
            QCOMPARE(page.paints(), first + 1);
            QCOMPARE(page.findChild<QLabel*>(QStringLiteral("lettra-sig-plain"))->text(), QStringLiteral("x"));
        }
        // The inner block has already destroyed the page, so nothing of it carries over to the
        // real clock. The pointer is cleared before the local clock goes out of scope.
        quilta::Clock::setForTest(nullptr);
    }

    void saveSendsTheSourceAsTyped() {
        MailSettingsEnv env;
        env.startWith();
        PageStack stack;
        auto* root = new QWidget;
        stack.push(root);
        Settings s;
        s.signature = QStringLiteral("old");
        auto* page = new SignatureScreen(s);
        QVariant result;
        bool closed = false;
        openPage(root, page, [&](const QVariant& v) {
            result = v;
            closed = true;
        });
        // Blanks at both ends and a line break are there on purpose: the request, the page's
        // result and the stored user must all hold them unchanged, which rules out trimming on the
        // way.
        page->setSource(QStringLiteral("  <b>Ana</b>\n "));
        env.clearRequests();
        const int rev = env.state().rev();
        QPointer<SignatureScreen> guard(page);
        page->findChild<QAbstractButton*>(QStringLiteral("lettra-sig-save"))->click();
        QVERIFY(waitUntil([&] { return closed; }, 5000));
        // Compared byte by byte, so the body holds the signature and no other setting. The line
        // break travels as the JSON escape \n.
        QCOMPARE(env.lastSettingsBody(), QByteArray("{\"signature\":\"  <b>Ana</b>\\n \"}"));
        QStringList paths;
        // Cuts the common API prefix by its length, so the list below holds just the short names
        // in the order they were sent.
        for (const RecordedRequest& r : env.sent()) paths << r.path.mid(QStringLiteral("/api/mobile/v1/").size());
        // Saving writes the settings first and then reads the user again. That second step is how
        // the state's own copy of the signature, checked below, gets the new text.
        QCOMPARE(paths, (QStringList{QStringLiteral("settings"), QStringLiteral("me")}));
        // The revision goes up by exactly one, so whoever watches it is told of the save once.
        QCOMPARE(env.state().rev(), rev + 1);
        QCOMPARE(result.toString(), QStringLiteral("  <b>Ana</b>\n "));
        QCOMPARE(env.state().me()->signature, QStringLiteral("  <b>Ana</b>\n "));
        QCOMPARE(stack.depth(), 1);
    }

    void pictures() {
        // init() has just switched the web preview off. It has to be on before the page is built,
        // as this test needs the real one.
        SignatureScreen::webPreview() = true;
        MailSettingsEnv env;
        env.startWith();
        Ctl ctl;
        env.loadCtl(ctl);
        Settings s = *ctl.settings();
        s.signature = SignatureScreen::templatesFor(s, env.state().me(), env.state().brand()).at(1).html;
        SignatureScreen page(s);
        page.resize(760, 1000);
        page.show();
        QVERIFY(waitUntil([&] { return page.preview()->isReady(); }, 15000));
        // A picture for the eye: the web engine paints its frame on its own time, and no event
        // says when it is on screen.
        QTest::qWait(300);
        settingsShot(page, QStringLiteral("lettra_signature_rich"));
        page.setHtmlMode(true);
        settingsShot(page, QStringLiteral("lettra_signature_html"));
        QVERIFY(page.paintedDocument().startsWith(QStringLiteral("<!doctype html><html><head>\n<meta name=\"viewport\"")));
        // The template in use writes a mailto link when there is an address, yet the document
        // loaded into the preview holds no href, so a click there leads nowhere.
        QVERIFY(!page.preview()->loadedDocument().contains(QStringLiteral(" href=")));
    }
};

// Both classes are declared in this source file, so the .moc file included at the end is needed to
// supply their meta-object code.
QUILTA_TEST(MailSettingsHubTest)
QUILTA_TEST(MailSignatureTest)
#include "test_mail_settings_ui.moc"
