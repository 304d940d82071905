#pragma once
// A sign-in world: the fake servers with the business server's sign-in and the chat server's
// sign-up answered by FakeBusinessAuth, one account, and a fresh deep-link receiver and
// provider cache.
#include "core/net/api_test_env.h"
#include "core/text/app_lang.h"
#include "core/text/i18n.h"
#include "desktop/deep_links.h"
#include "kits/login/login_providers.h"
#include "support/fake_business_auth.h"
#include "support/wait_until.h"

namespace quilta::test {

inline const QString kEmail = QStringLiteral("ana@quilta.test");
inline const QString kPassword = QStringLiteral("correct horse");

struct SignInEnv : ApiTestEnv {
    FakeBusinessAuth auth{servers};

    SignInEnv() {
        AppLang::code().set(QStringLiteral("en"));
        DeepLinks::resetForTest();
        VarenoLoginProviders::resetForTest();
        auth.addAccount(kEmail, kPassword,
                        QJsonObject{{QStringLiteral("id"), 42}, {QStringLiteral("name"), QStringLiteral("Ana")},
                                    {QStringLiteral("email"), kEmail}});
        auth.setSocialAccount(kEmail);
    }
    ~SignInEnv() {
        DeepLinks::resetForTest();
        VarenoLoginProviders::resetForTest();
    }

    // Replaces the keychain with one that refuses to store the token.
    void breakKeychain() { SecureStore::resetForTest(std::make_unique<RefusingKeychain>()); }

    class RefusingKeychain : public SecureStoreBackend {
    public:
        QCoro::Task<SecureStoreResult> read(QString key) override { return inner.read(key); }
        QCoro::Task<SecureStoreResult> write(QString key, QString value) override {
            if (key == QLatin1String("auth_token")) return refused();
            return inner.write(key, value);
        }
        QCoro::Task<SecureStoreResult> remove(QString key) override { return inner.remove(key); }
        MemorySecureStoreBackend inner;

    private:
        static QCoro::Task<SecureStoreResult> refused() {
            co_return SecureStoreResult::failure(SecureStoreResult::Status::Denied, QStringLiteral("locked"));
        }
    };
};

// Runs the event loop until `done` holds (false after 5 s).
inline bool spinUntil(const std::function<bool()>& done, int timeoutMs = 5000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < scaledWaitMs(timeoutMs)) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

}  // namespace quilta::test
