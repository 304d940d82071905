// Nothing of one user is left on screen for the next: the assembled application, another account
// signed in first (its first start), then the demo user, who searches, opens a page and has unread
// messages, signs out; on the sign-in page nothing of the demo user shows, and the other account
// signed in again sees its shell as at its first start. A session the server forgot asks that
// user for the password again, with the e-mail filled in.
#include "app_wide/tour/tour_world.h"

#include "core/base/fire_and_forget.h"
#include "desktop/desktop_pane.h"
#include "desktop/desktop_window.h"
#include "screens/home/lists/home_lists_hub.h"
#include "screens/home/menu/menu_badges.h"
#include "support/run_task.h"
#include "support/test_registry.h"

#include <QtWidgets/QLineEdit>

using namespace quilta;
using namespace quilta::test;

namespace {

const QString kOtherEmail = QStringLiteral("ren@example.test");
const QString kOtherPassword = QStringLiteral("ren-password-1");

// What a person sees of the shell that belongs to a user.
struct ShellLook {
    QString title;
    QStringList fields;  // the texts of the visible one-line fields
    QString search;
    std::optional<QString> page;
    bool side = false;
    int tab = -1;

    bool operator==(const ShellLook&) const = default;
    QString describe() const {
        return QStringLiteral("title \"%1\", fields [%2], search \"%3\", page %4, side %5, tab %6")
            .arg(title, fields.join(QStringLiteral(", ")), search, page.value_or(QStringLiteral("none")))
            .arg(side)
            .arg(tab);
    }
};

QStringList visibleFieldTexts(QWidget* root) {
    QStringList out;
    for (QLineEdit* e : root->findChildren<QLineEdit*>())
        if (e->isVisible() && !e->text().isEmpty()) out << e->objectName() + QLatin1Char('=') + e->text();
    return out;
}

}  // namespace

class SignOutShellTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TourWorld> world_;
    TourWorld& w() { return *world_; }

    ShellLook look() {
        ShellLook l;
        l.title = w().window()->windowTitle();
        l.fields = visibleFieldTexts(w().window());
        l.search = HomeListsHub::I().searchText.value();
        l.page = w().shownPage();
        l.side = DesktopPane::I().side().value() != nullptr;
        if (HomeShell* shell = w().shell()) l.tab = int(shell->tab());
        return l;
    }

    bool signOut() {
        w().resize(700, 800);
        if (!w().settle()) return false;
        HomeShell* shell = w().shell();
        auto* header = shell ? shell->findChild<HomeHeader*>() : nullptr;
        if (!header) return false;
        TourWorld::click(header->menuButton());
        if (!waitFor([shell] { return shell->isDrawerOpen(); })) return false;
        auto* button = shell->drawer()->findChild<QWidget*>(QStringLiteral("drawer-signout"));
        TourWorld::click(button);
        if (!waitFor([this] { return w().overlay() != nullptr; })) return false;
        TourWorld::click(w().overlay()->findChild<QWidget*>(QStringLiteral("confirm-ok")));
        if (!waitFor([this] { return w().loginScreen() != nullptr && w().loginScreen()->isVisible(); })) return false;
        w().resize(1280, 800);
        return true;
    }

    // The shell settled after a sign-in: the rail's counters asked for, nothing loading.
    void settleShell() {
        QVERIFY(waitFor([this] { return w().shell() && w().shell()->rail()->isVisible(); }));
        QVERIFY(waitFor([] { return !MenuBadges::I().isInFlight(); }));
        pumpEvents(10);
    }

private slots:
    void initTestCase() {
        world_ = std::make_unique<TourWorld>();
        QVERIFY(w().ok());
        QJsonObject ren{{"id", 30001}, {"name", "Ren Mori"}, {"email", kOtherEmail}, {"role", "MEMBER"}};
        w().server().auth().addAccount(kOtherEmail, kOtherPassword, ren);
        // The window as the application starts it (its title carries the unread count).
        runTask(DesktopWindow::I().init(w().window(), {}));
    }

    void cleanupTestCase() {
        DesktopWindow::resetForTest();  // lets go of the window before it goes
        world_.reset();
    }

    void nextUserSeesAFreshShell() {
        // The other account's first start.
        QVERIFY2(w().signIn(kOtherEmail, kOtherPassword, false), "the other account did not sign in");
        settleShell();
        const ShellLook first = look();
        QCOMPARE(first.search, QString());
        QVERIFY(signOut());

        // The demo user: a search in the list, a page open, unread messages in the title.
        QVERIFY(w().signIn());
        settleShell();
        HomeShell* shell = w().shell();
        QLineEdit* search = nullptr;
        for (QLineEdit* e : shell->listFor(HomeTab::chats)->findChildren<QLineEdit*>())
            if (e->isVisible()) search = e;
        QVERIFY2(search, "no search field over the chats");
        QTest::keyClicks(search, QStringLiteral("Aiko"));
        QCOMPARE(HomeListsHub::I().searchText.value(), QStringLiteral("Aiko"));
        QVERIFY2(waitFor([this] { return w().window()->windowTitle().startsWith(QLatin1Char('(')); }),
                 qPrintable(QStringLiteral("no unread count in the title: ") + w().window()->windowTitle()));
        TourWorld::click(shell->rail()->entry(QStringLiteral("rail-tasks")));
        QVERIFY(waitFor([this] { return w().shownPage().has_value(); }));

        QVERIFY(signOut());
        // The sign-in page shows nothing of the demo user.
        QVERIFY2(!w().window()->windowTitle().startsWith(QLatin1Char('(')), qPrintable(w().window()->windowTitle()));
        QCOMPARE(HomeListsHub::I().searchText.value(), QString());
        QCOMPARE(w().shownPage(), std::nullopt);
        const QStringList leftOnSignIn = visibleFieldTexts(w().window());
        QVERIFY2(!leftOnSignIn.join(QLatin1Char(' ')).contains(QLatin1String("Aiko")), qPrintable(leftOnSignIn.join(QStringLiteral(", "))));

        // The other account again: as at its first start.
        QVERIFY(w().signIn(kOtherEmail, kOtherPassword, false));
        settleShell();
        const ShellLook again = look();
        QVERIFY2(again == first, qPrintable(QStringLiteral("first start: %1\nafter the demo user: %2").arg(first.describe(), again.describe())));
    }

    // The server forgets the session: the sign-in page that asks to sign in again holds the
    // e-mail of the user whose session it was, and the password alone signs in again.
    void expiredSessionAsksOnlyThePassword() {
        QVERIFY(Session::I().isLoggedIn());
        QCOMPARE(Session::I().user()->email(), kOtherEmail);
        w().server().forgetSessions();
        fireAndForget(ChatController::I().refreshWorkspace(true));
        QVERIFY(waitFor([this] { return w().loginScreen() != nullptr && w().loginScreen()->isVisible(); }));
        LoginScreen* login = w().loginScreen();
        QCOMPARE(login->emailField()->text(), kOtherEmail);
        QVERIFY(waitFor([login] { return login->passwordField()->hasFocus(); }, 3000));
        QTest::keyClicks(login->passwordField(), kOtherPassword);
        QTest::keyClick(login->passwordField(), Qt::Key_Return);
        QVERIFY(waitFor([this] { return w().shell() && w().shell()->isVisible(); }));
        QCOMPARE(Session::I().user()->email(), kOtherEmail);

        // A sign-out of one's own is no expiry: the next page starts empty.
        QVERIFY(signOut());
        QCOMPARE(w().loginScreen()->emailField()->text(), QString());
    }
};

QUILTA_TEST(SignOutShellTest)
#include "test_sign_out_shell.moc"
