// The fault tour: the assembled application against the demo server while its servers stop
// answering and come back. Started during an outage it shows the last menu and fills everything
// once the servers answer, with no tap; a page that failed while the servers were away, and the
// chat lists' refresh, recover by themselves when they answer again.
#include "app_wide/tour/tour_world.h"
#include "core/base/fire_and_forget.h"
#include "core/net/server_reach.h"
#include "l10n/connection_strings.h"
#include "screens/home/menu/menu_store.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>

using namespace quilta;
using namespace quilta::test;

namespace {

// What says on a page that the servers were not reached: the tour's failure texts and the
// application's own words for a missing connection.
QStringList outageSigns(QWidget* root) {
    QStringList out = TourWorld::failures(root);
    if (!root) return out;
    const QStringList words{connectionText(QStringLiteral("no_connection")), connectionText(QStringLiteral("too_slow")),
                            connectionText(QStringLiteral("office_offline")), QStringLiteral("Could not refresh"),
                            QStringLiteral("could not be opened"), QStringLiteral("No connection")};
    for (QLabel* l : root->findChildren<QLabel*>()) {
        if (!l->isVisible()) continue;
        for (const QString& word : words)
            if (l->text().contains(word, Qt::CaseInsensitive)) out << QStringLiteral("%1: %2").arg(l->objectName(), l->text().simplified());
    }
    for (QWidget* w : root->findChildren<QWidget*>())
        if (w->isVisible() && (w->objectName() == QLatin1String("banner-stale") || w->objectName() == QLatin1String("banner-server_offline")))
            out << QStringLiteral("shows %1").arg(w->objectName());
    return out;
}

bool everythingAnswers() {
    return ServerReach::I().isReachable() && !ChatController::I().syncStale.value() &&
           MenuStore::I().menu().value().has_value() && !MenuStore::I().error().value() && !MenuStore::I().loading().value();
}

}  // namespace

class FaultTourTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TourWorld> world_;
    TourWorld& w() { return *world_; }

    // Every entry of the rail opens its page or tab, and nothing on it says the servers were not
    // reached (nothing was tapped to make it so).
    // The company's connection-location notice comes once per start of the signed-in session.
    void dismissNotice() {
        if (!waitFor([this] { return w().overlay() && w().overlay()->findChild<QWidget*>(QStringLiteral("loc-notice-ok")); }, 3000))
            return;
        TourWorld::click(w().overlay()->findChild<QWidget*>(QStringLiteral("loc-notice-ok")));
        QVERIFY(waitFor([this] { return !w().overlay(); }, 3000));
    }

    void everyModuleOpens(const QString& shotPrefix) {
        HomeShell* shell = w().shell();
        QVERIFY(shell);
        dismissNotice();
        QStringList identities;
        for (NavEntry* e : shell->rail()->entries())
            if (!e->look().external && e->objectName() != QLatin1String("rail-retry")) identities << e->objectName();
        QVERIFY2(identities.size() >= 10, qPrintable(identities.join(QLatin1Char(','))));
        for (const QString& identity : identities) {
            QVERIFY2(w().settle(), qPrintable(w().openThings()));
            NavEntry* entry = shell->rail()->entry(identity);
            QVERIFY2(entry, qPrintable(identity));
            TourWorld::click(entry);
            const bool fine = waitFor([this] {
                QWidget* view = w().shownView() ? w().shownView() : w().window();
                const bool laidOut = view->isVisible() && view->width() > 100 && view->height() > 100;
                return !TourWorld::busy(view) && outageSigns(view).isEmpty() && (TourWorld::hasContent(view) || laidOut);
            }, 20000);
            QWidget* view = w().shownView() ? w().shownView() : w().window();
            if (!fine) w().shot(shotPrefix + QLatin1Char('-') + identity);
            QVERIFY2(fine, qPrintable(identity + QStringLiteral(": ") + outageSigns(view).join(QStringLiteral("; "))));
        }
        QVERIFY(w().settle());
    }

private slots:
    void initTestCase() {
        world_ = std::make_unique<TourWorld>();
        QVERIFY(w().ok());
        QVERIFY(w().signIn());
        QVERIFY(waitFor([] { return everythingAnswers(); }, 30000));
    }
    void cleanupTestCase() {
        if (world_) QVERIFY(w().serversBack());
        world_.reset();
    }

    // Started while no server answers: the rail shows the menu kept from the last run, and once
    // the servers answer the workspace, the menu and every module come without a tap.
    void startedDuringAnOutage() {
        w().serversDown();
        w().restartApp();
        HomeShell* shell = nullptr;
        QVERIFY(waitFor([this, &shell] { return (shell = w().shell()) && shell->isVisible(); }));
        QVERIFY2(waitFor([shell] { return shell->rail()->entry(QStringLiteral("rail-partners")) != nullptr; }),
                 "the rail did not show the menu kept from the last run");
        QVERIFY(waitFor([] { return !ServerReach::I().isReachable(); }, 30000));
        QVERIFY(waitFor([this] { return !outageSigns(w().window()).isEmpty(); }));
        pumpEvents(20);
        w().shot(QStringLiteral("fault-outage-start"));

        QVERIFY(w().serversBack());
        QVERIFY2(waitFor([] { return everythingAnswers(); }, 60000), "the app did not recover by itself");
        QVERIFY(waitFor([this] { return outageSigns(w().window()).isEmpty(); }, 10000));
        w().shot(QStringLiteral("fault-outage-recovered"));
        everyModuleOpens(QStringLiteral("fault-after-outage"));
    }

    // Mid-session the servers stop answering while a page reloads: its error page, and the chat
    // lists' failed refresh, go by themselves once the servers answer again.
    void serversAwayMidSession() {
        HomeShell* shell = w().shell();
        QVERIFY(shell);
        QVERIFY(w().settle());
        TourWorld::click(shell->rail()->entry(QStringLiteral("rail-partners")));
        QVERIFY(waitFor([this] { return w().shownPage() == QStringLiteral("screen:partners"); }));
        QWidget* view = w().shownView();
        QVERIFY(waitFor([view] { return !TourWorld::busy(view) && TourWorld::hasContent(view); }));

        w().serversDown();
        fireAndForget(ChatController::I().refreshWorkspace(true));
        w().pressKey(Qt::Key_F5);  // the page reloads while nobody answers
        QVERIFY(waitFor([] { return !ServerReach::I().isReachable(); }, 30000));
        QVERIFY(waitFor([] { return ChatController::I().syncStale.value().has_value(); }, 30000));
        w().shot(QStringLiteral("fault-away"));

        QVERIFY(w().serversBack());
        QVERIFY2(waitFor([] { return everythingAnswers(); }, 60000), "the workspace did not refresh by itself");
        const bool recovered = waitFor([this, view] {
            return outageSigns(w().window()).isEmpty() && !TourWorld::busy(view) && TourWorld::hasContent(view);
        }, 30000);
        w().shot(QStringLiteral("fault-back"));
        QVERIFY2(recovered, qPrintable(outageSigns(w().window()).join(QStringLiteral("; "))));
    }
};
QUILTA_TEST(FaultTourTest)

#include "test_fault_tour.moc"
