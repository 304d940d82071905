#pragma once
// The mail module's one session: the mail token and the signed-in mailbox user, the brand the
// mail server announces, the start-up progress and error the embed page shows, the device
// identity, and their store in the keychain (a service of its own) and the preferences (group
// "lettra"). It signs in with a ticket that the host mints, signs in again by itself when the
// server refuses the token, and wipes everything when the chat application signs out.
// changed() fires whenever a screen should redraw.
#include "app_export.h"
#include "mail/core/brand.h"
#include "mail/core/models.h"

#include <QCoro/QCoroTask>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <exception>
#include <memory>
#include <optional>

namespace quilta {
class SecureStore;
class SecureStoreBackend;
}

namespace lettra {

class Api;
class JsonCache;

// What the module needs of its host.
class QUILTA_APP_EXPORT LettraHost {
public:
    virtual ~LettraHost() = default;
    // The host's signed-in user; a stored mail session belongs to the owner it was made for.
    virtual QString owner() const = 0;
    virtual QString hostVersion() const = 0;
    virtual QString deviceName() const = 0;
    // A fresh one-time ticket for the exchange; throws when none can be had.
    virtual QCoro::Task<QString> mintTicket() = 0;
};

// A running operation that several callers wait for together.
class QUILTA_APP_EXPORT MailFlight : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    bool done = false;
    bool result = false;
signals:
    void finished();
};

class QUILTA_APP_EXPORT AppState : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kKeyPrefix = "lettra_embed_";
    static constexpr const char* kPrefsGroup = "lettra";
    static constexpr quint32 kEmbedAccent = 0xFF0D6EFD;

    static AppState& instance();
    // Replaces the process-wide session with a fresh one over `backend` (none: the system
    // keychain) and a cache in `cacheRoot` (empty: the usual directory).
    static void resetForTest(std::unique_ptr<quilta::SecureStoreBackend> backend = {}, const QString& cacheRoot = {});

    AppState(std::unique_ptr<quilta::SecureStoreBackend> backend, const QString& cacheRoot);
    ~AppState() override;

    Api& api();
    JsonCache& cache();
    quilta::SecureStore& secure();

    // "lettra_embed_" + name.
    static QString k(const QString& name);
    // The keychain service of the module's entries, apart from the chat application's.
    static QString keychainService();
    // A preference key inside the module's group.
    static QString prefKey(const QString& name);

    const QString& token() const { return token_; }
    const std::optional<Me>& me() const { return me_; }
    const Brand& brand() const { return brand_; }
    std::optional<quint32> accent() const { return accent_; }
    bool pushEnabled() const { return pushEnabled_; }
    const std::optional<QString>& language() const { return language_; }
    const std::optional<QString>& theme() const { return theme_; }
    LettraHost* host() const { return host_; }
    bool hasHost() const { return host_ != nullptr; }
    QString hostVersion() const;
    bool isSigningIn() const { return signFlight_ != nullptr; }
    bool isStarted() const { return startFlight_ != nullptr; }
    // The last failure of the start or of a ticket sign-in.
    std::exception_ptr embedError() const { return embedError_; }
    bool hasEmbedError() const { return bool(embedError_); }
    int rev() const { return rev_; }
    bool isRunning() const { return !token_.isEmpty() && me_.has_value(); }
    // The module's sign-in was ended on this device (account deleted, signed out) and no new
    // sign-in has started since: the embed page shows its signed-out state, not a start.
    bool isSignedOut() const { return signedOut_; }

    QCoro::Task<void> startEmbedded(LettraHost* host);
    QCoro::Task<bool> embedSignIn();
    QCoro::Task<void> setToken(QString token);
    QCoro::Task<std::optional<Me>> refreshMe();
    QCoro::Task<void> refreshMeta();
    QCoro::Task<QString> deviceId();
    void onUnauthorized();
    QCoro::Task<void> signOut(bool callServer = true);
    QCoro::Task<void> wipeEmbedded();
    QCoro::Task<void> embedRetry();
    // The chat application's sign-out step: the server sign-out (bounded by `limitMs` on the
    // clock, errors ignored) when started with a host and a token, then the wipe.
    QCoro::Task<void> hostSignOut(int limitMs = 6000);

    void bump();
    // The mail host, "|", the active mailbox ("" without a user).
    QString cacheScope() const;
    QString effectiveLanguage() const;
    void setLanguage(const std::optional<QString>& code);
    void setTheme(const std::optional<QString>& value);
    QCoro::Task<void> setAccent(std::optional<quint32> colour);

    // The developer switch QUILTA_MAIL_STANDALONE: once signed in through the host, the module
    // goes on as if it ran on its own (the host-less tabs and pages show).
    void detachHost() {
        host_ = nullptr;
        notify();
    }

    // The client's re-sign-in: forget the token in memory only (no notification).
    void dropTokenInMemory() { token_.clear(); }

    // A draft was sent or scheduled: the server took it out of Drafts.
    void noteDraftGone(qint64 uid) { emit draftGone(uid); }

signals:
    void changed();
    void draftGone(qint64 uid);

private:
    QCoro::Task<void> runStart(LettraHost* host, QPointer<MailFlight> flight);
    QCoro::Task<void> doStart(LettraHost* host);
    QCoro::Task<bool> doEmbedSignIn();
    QCoro::Task<void> wipeStore();
    void notify() { emit changed(); }

    std::unique_ptr<quilta::SecureStore> secure_;
    std::unique_ptr<JsonCache> cache_;
    std::unique_ptr<Api> api_;
    QString token_;
    std::optional<Me> me_;
    Brand brand_;
    std::optional<quint32> accent_;
    bool pushEnabled_ = false;
    std::optional<QString> language_;
    std::optional<QString> theme_;
    LettraHost* host_ = nullptr;
    QPointer<MailFlight> startFlight_;
    QPointer<MailFlight> signFlight_;
    std::exception_ptr embedError_;
    int rev_ = 0;
    bool signedOut_ = false;
    std::optional<QString> deviceIdCache_;
};

}  // namespace lettra
