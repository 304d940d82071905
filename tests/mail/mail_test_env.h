#pragma once
// A clean mail world for one test: the fake servers with the mail backend and the ticket route,
// a fresh mail session whose keychain lives in memory (shared across "runs" of the session) and
// whose offline copies go to a temporary directory.
#include "core/net/api_test_env.h"
#include "mail/core/app_state.h"
#include "mail/core/config.h"
#include "mail/core/mail_outbox.h"
#include "mail/core/notifications.h"
#include "mail/core/saas.h"
#include "screens/mail_host/quilta_mail_host.h"
#include "support/fake_mail_backend.h"
#include "support/wait_until.h"

#include <QtCore/QAbstractAnimation>
#include <QtNetwork/QTcpServer>

namespace quilta::test {

// Forwards to one in-memory keychain, so that a new session (a new run) finds what the last wrote.
class SharedMailSecrets : public SecureStoreBackend {
public:
    explicit SharedMailSecrets(std::shared_ptr<MemorySecureStoreBackend> store) : store_(std::move(store)) {}
    QCoro::Task<SecureStoreResult> read(QString key) override { return store_->read(key); }
    QCoro::Task<SecureStoreResult> write(QString key, QString value) override { return store_->write(key, value); }
    QCoro::Task<SecureStoreResult> remove(QString key) override { return store_->remove(key); }

private:
    std::shared_ptr<MemorySecureStoreBackend> store_;
};

// The chat application's host with a chosen owner.
class TestMailHost : public QuiltaMailHost {
public:
    QString ownerId = QStringLiteral("7");
    QString owner() const override { return ownerId; }
};

// Every animation under `root` that ends (a fade, a slide; not a spinner's endless loop) has
// ended: a picture shows where it lands. They run in the window's own time, not on the Clock.
inline bool animationsDone(const QObject& root) {
    for (const QAbstractAnimation* a : root.findChildren<QAbstractAnimation*>())
        if (a->state() == QAbstractAnimation::Running && a->loopCount() > 0) return false;
    return true;
}

struct MailTestEnv : ApiTestEnv {
    FakeMailBackend backend;
    std::shared_ptr<MemorySecureStoreBackend> mailSecrets = std::make_shared<MemorySecureStoreBackend>();
    TestMailHost host;

    MailTestEnv() {
        lettra::AppConfig::resetForTest();
        // Mails kept for sending live in this test's folder, never in another test's way.
        lettra::MailOutbox::setBaseForTest(dir.path());
        backend.install(servers.mail());
        backend.installTicketRoute(servers.dorvex());
        signIn(QStringLiteral("chat-token"), 7);
        newRun();
    }

    ~MailTestEnv() {
        lettra::Notifications::resetForTest();
        lettra::SaasApi::resetForTest();
        lettra::AppState::resetForTest(std::make_unique<MemorySecureStoreBackend>());
        lettra::AppConfig::resetForTest();
        lettra::MailOutbox::setBaseForTest({});
    }

    // A fresh session over the same keychain and cache directory, as after a restart.
    void newRun() {
        lettra::Notifications::resetForTest();
        lettra::AppState::resetForTest(std::make_unique<SharedMailSecrets>(mailSecrets), dir.filePath(QStringLiteral("mailcache")));
    }

    lettra::AppState& state() { return lettra::AppState::instance(); }

    // The mail client is pointed at a port where nothing listens (connections are refused), and
    // back. (Closing the fake server itself would leave kept-alive connections half open.)
    void mailOffline() {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        const quint16 dead = probe.serverPort();
        probe.close();
        qputenv("QUILTA_MAIL_URL", QByteArray("http://127.0.0.1:") + QByteArray::number(dead));
        lettra::AppConfig::resetForTest();
    }
    void mailOnline() {
        qputenv("QUILTA_MAIL_URL", servers.mailUrl().toString().toUtf8());
        lettra::AppConfig::resetForTest();
    }

    int mailRequests(const QString& path) const {
        int n = 0;
        for (const RecordedRequest& r : const_cast<FakeServers&>(servers).mail().requests())
            if (r.path == QStringLiteral("/api/mobile/v1/") + path) ++n;
        return n;
    }
};

}  // namespace quilta::test
