// New mail on the desktop: the mail module's alerts go through the same notification service as
// new chat messages, titled with the sender and showing the subject, one per mailbox (a newer
// alert takes the older one's place), and a click hands the mail back to the module to open.
#include "mail/core/notifications.h"
#include "mail/l10n/l.h"
#include "desktop/notify_world.h"
#include "screens/mail_host/mail_host_screen.h"
#include "support/test_registry.h"
#include "support/wait_until.h"

using namespace quilta;
using namespace quilta::test;

class MailAlertsTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { lettra::Notifications::instance().tapped.set(std::nullopt); }

    void throughTheDesktopService() {
        int pageOpened = 0;
        const std::function<void()> keep = mailAlertPageOpener();
        mailAlertPageOpener() = [&pageOpened] { ++pageOpened; };
        NotifyWorld world;
        QVERIFY(world.start());
        const auto& shown = world.server().shown;
        lettra::MailAlert first{QStringLiteral("ana@x.test"), QStringLiteral("INBOX"), 5, QStringLiteral("Bo Lima"), QStringLiteral("Quarterly figures")};
        QVERIFY(showMailAlert(first));
        QVERIFY(world.bus.settle());
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.at(0).summary, QStringLiteral("Bo Lima"));
        QCOMPARE(shown.at(0).body, QStringLiteral("Quarterly figures"));

        // The same mailbox: the newer alert replaces the older; another mailbox stands beside it.
        lettra::MailAlert second{QStringLiteral("ana@x.test"), QStringLiteral("INBOX"), 6, QStringLiteral("Cy"), QString()};
        QVERIFY(showMailAlert(second));
        QVERIFY(world.bus.settle());
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown.at(1).replacesId, shown.at(0).id);
        QCOMPARE(shown.at(1).body, lettra::L::t(QStringLiteral("rd_no_subject")));
        lettra::MailAlert other{QStringLiteral("bo@x.test"), QStringLiteral("INBOX"), 9, QStringLiteral("Di"), QStringLiteral("Hello")};
        QVERIFY(mailAlertNotification(other).conversationId != mailAlertNotification(second).conversationId);
        QVERIFY(mailAlertNotification(other).conversationId < 0);

        // A click hands the mail to the module.
        world.server().click(shown.at(1).id);
        QVERIFY(waitUntil([] { return lettra::Notifications::instance().tapped.value().has_value(); }, 5000));
        QCOMPARE(lettra::Notifications::instance().tapped.value()->uid, qint64(6));
        QCOMPARE(lettra::Notifications::instance().tapped.value()->folder, QStringLiteral("INBOX"));
        QCOMPARE(pageOpened, 1);
        mailAlertPageOpener() = keep;
    }

    // A mail alert is its own kind: the mail category, a click that opens the mail and a "Mark
    // as read" of its own, never the chat's reply field or actions (they would not reach the mail);
    // it can be taken back, and its action reaches the mail module, not the chat server.
    void mailAlertIsItsOwnKind() {
        NotifyWorld world;
        QVERIFY(world.start({QStringLiteral("actions"), QStringLiteral("body"), QStringLiteral("inline-reply")}));
        const auto& shown = world.server().shown;
        const lettra::MailAlert alert{QStringLiteral("ana@x.test"), QStringLiteral("INBOX"), 5, QStringLiteral("Bo Lima"), QStringLiteral("Figures")};
        QVERIFY(showMailAlert(alert));
        QVERIFY(world.bus.settle());
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.at(0).hints.value(QStringLiteral("category")).toString(), QStringLiteral("email.arrived"));
        QCOMPARE(shown.at(0).hints.value(QStringLiteral("sound-name")).toString(), QStringLiteral("message-new-email"));
        QCOMPARE(shown.at(0).actions.size(), 4);
        QCOMPARE(shown.at(0).actions.at(0), QStringLiteral("default"));
        QCOMPARE(shown.at(0).actions.at(2), QLatin1String(kMailAlertRead));
        QCOMPARE(shown.at(0).actions.at(3), lettra::L::t(QStringLiteral("act_read")));
        QVERIFY(!shown.at(0).actions.contains(QStringLiteral("inline-reply")));
        QVERIFY(!shown.at(0).actions.contains(QStringLiteral("read")));
        QVERIFY(!shown.at(0).hints.contains(QStringLiteral("resident")));
        // Its action goes to the mail module (no mail session here: nothing is sent anywhere).
        world.server().invoke(shown.at(0).id, QLatin1String(kMailAlertRead));
        QVERIFY(world.bus.settle());
        QCOMPARE(world.chat().requestCount(Route::chatAction(QStringLiteral("mark_read"))), 0);
        // Taken back once the mail was read.
        closeMailAlert(alert);
        QVERIFY(world.bus.settle());
        QVERIFY(waitUntil([&] { return world.server().closed.contains(shown.at(0).id); }, 5000));
    }

    void noServiceNoAlert() {
        DesktopNotify::resetForTest();
        QVERIFY(!showMailAlert(lettra::MailAlert{QStringLiteral("ana@x.test"), QStringLiteral("INBOX"), 1, QStringLiteral("A"), QStringLiteral("S")}));
    }
};

QUILTA_TEST(MailAlertsTest)
#include "test_mail_alerts.moc"
