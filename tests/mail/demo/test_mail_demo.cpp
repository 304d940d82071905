// The mail module against the demo mailbox the demo server serves: ticket, exchange, profile,
// the first inbox page and the event stream; then, with the server gone, the offline copy.
#include "mail/core/api_stream.h"
#include "mail/core/mail_api.h"
#include "mail/mail_test_env.h"
#include "support/test_registry.h"

#include <QtCore/QFile>
#include <QtTest/QtTest>

using namespace lettra;
using namespace quilta::test;

// Walks one mailbox session from sign-in to loss of the server, in a single test whose steps build
// on each other. The pages and folders fetched while the backend answers are what the last part
// expects to read back once it is offline. In between, a mail pushed by the backend has to reach
// the notification handler through the open stream.
class MailDemoTest : public QObject {
    Q_OBJECT
private slots:
    void signsInAndReadsOffline() {
        MailTestEnv env;
        QFile file(QStringLiteral(QUILTA_DEMO_MAIL_JSON));
        QVERIFY(file.open(QIODevice::ReadOnly));
        env.backend.load(QJsonDocument::fromJson(file.readAll()).object());

        runTask(env.state().startEmbedded(&env.host));
        QVERIFY(env.state().isRunning());
        QCOMPARE(env.state().me()->accounts.size(), 2);
        QCOMPARE(env.state().me()->activeAccount, QStringLiteral("demo@quilta.test"));

        MailApi api(env.state());
        const MessagesPage first = runTask(api.messages(QStringLiteral("INBOX"), 1, false, QStringLiteral("primary")));
        QCOMPARE(first.rows.size(), 50);
        QVERIFY(first.total > 50);
        QVERIFY(!first.stale);
        // The page is requested as "primary", but its count is filed under "principal".
        QVERIFY(first.counts.value(QStringLiteral("principal")) > 0);
        const FoldersResult folders = runTask(api.folders());
        QVERIFY(folders.tags.size() >= 4);
        // The size check above keeps index 1 in range.
        QCOMPARE(folders.tags.at(1).parent, QStringLiteral("INBOX.Clients"));
        const MailMessage message = runTask(api.message(first.rows.first().uid));
        QVERIFY(!message.html.isEmpty());

        Notifications& n = Notifications::instance();
        QList<qint64> fresh;
        // The handler is set before the stream opens, so no event can arrive without it. It holds
        // a reference to the local list, which is why it is cleared after the stream stops.
        n.onNew = [&fresh](const QList<MailRow>& rows, std::optional<qint64>) {
            for (const MailRow& r : rows) fresh.append(r.uid);
        };
        runTask(n.startStream());
        QVERIFY(n.isOpen());
        env.backend.pushNew({FakeMailBackend::makeRow(9001, QStringLiteral("New order"), QStringLiteral("Kenji Sato"),
                                                      QStringLiteral("kenji.sato@sakura-trading.example"),
                                                      QStringLiteral("2026-12-16T10:00:00Z"), true)});
        // The event arrives asynchronously, hence the wait of up to 3000 ms. Comparing whole lists
        // also rejects a second delivery of 9001.
        QVERIFY(waitUntil([&] { return fresh == QList<qint64>{9001}; }, 3000));
        runTask(n.stopStream());
        n.onNew = nullptr;

        // The server goes away: the inbox still reads, from the offline copy.
        env.mailOffline();
        // The arguments repeat those of the first request, so the same page is expected, now
        // marked stale.
        const MessagesPage offline = runTask(api.messages(QStringLiteral("INBOX"), 1, false, QStringLiteral("primary")));
        QVERIFY(offline.stale);
        QCOMPARE(offline.rows.size(), 50);
        QCOMPARE(offline.rows.first().uid, first.rows.first().uid);
        QCOMPARE(runTask(api.folders()).tags.size(), folders.tags.size());
    }
};

QUILTA_TEST(MailDemoTest)
#include "test_mail_demo.moc"
