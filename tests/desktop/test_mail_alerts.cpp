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

    void noServiceNoAlert() {
        DesktopNotify::resetForTest();
        QVERIFY(!showMailAlert(lettra::MailAlert{QStringLiteral("ana@x.test"), QStringLiteral("INBOX"), 1, QStringLiteral("A"), QStringLiteral("S")}));
    }
};

QUILTA_TEST(MailAlertsTest)
#include "test_mail_alerts.moc"
