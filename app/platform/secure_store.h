#pragma once
// Secrets (tokens, cookies) in the system keychain: the Secret Service on Linux, the Keychain on
// macOS, all entries under the service name "quilta" ("quilta-profile-<id>" for a run with a
// profile of its own, see AppProfile). Nothing is ever written to a plain file: when
// no keychain is reachable a write fails and the caller treats the value as not persisted.
// Secret values are never logged.
#include "app_export.h"

#include <QCoro/QCoroTask>
#include <QtCore/QHash>
#include <QtCore/QString>

#include <memory>

namespace quilta {

struct QUILTA_APP_EXPORT SecureStoreResult {
    enum class Status {
        Ok,           // done; for a read, `value` holds the secret
        NotFound,     // read: no entry under the key
        Unavailable,  // no keychain service on this machine
        Denied,       // the keychain refused (locked, the user said no)
        Failed,       // anything else; see `error`
    };
    Status status = Status::Ok;
    QString value;  // the secret of a successful read
    QString error;  // why it failed, for logs and messages; never holds the secret

    bool ok() const { return status == Status::Ok; }
    static SecureStoreResult success(QString value = {}) { return {Status::Ok, std::move(value), {}}; }
    static SecureStoreResult failure(Status status, QString error) { return {status, {}, std::move(error)}; }
};

// Where the secrets go. The application uses the system keychain; tests of features built on
// secrets may plug in MemorySecureStoreBackend.
class QUILTA_APP_EXPORT SecureStoreBackend {
public:
    virtual ~SecureStoreBackend() = default;
    virtual QCoro::Task<SecureStoreResult> read(QString key) = 0;
    virtual QCoro::Task<SecureStoreResult> write(QString key, QString value) = 0;
    // Deleting an entry that does not exist succeeds.
    virtual QCoro::Task<SecureStoreResult> remove(QString key) = 0;
};

// The system keychain through qtkeychain, with its plain-file fallback switched off.
QUILTA_APP_EXPORT std::unique_ptr<SecureStoreBackend> makeKeychainBackend(const QString& service);

// Secrets held in memory only, for tests. setUnavailable(true) makes every operation fail as if
// no keychain service existed.
class QUILTA_APP_EXPORT MemorySecureStoreBackend : public SecureStoreBackend {
public:
    QCoro::Task<SecureStoreResult> read(QString key) override;
    QCoro::Task<SecureStoreResult> write(QString key, QString value) override;
    QCoro::Task<SecureStoreResult> remove(QString key) override;

    void setUnavailable(bool unavailable) { unavailable_ = unavailable; }
    const QHash<QString, QString>& entries() const { return entries_; }

private:
    QHash<QString, QString> entries_;
    bool unavailable_ = false;
};

class QUILTA_APP_EXPORT SecureStore {
public:
    // The installed client's service name.
    static constexpr const char* kService = "quilta";
    // The service name of this run's entries: kService, or one of the run's profile.
    static QString serviceName();

    // The process-wide store over the system keychain, created on first use.
    static SecureStore& I();
    // Drops the process-wide store; the next I() uses `backend` (none: the system keychain).
    static void resetForTest(std::unique_ptr<SecureStoreBackend> backend = {});

    explicit SecureStore(std::unique_ptr<SecureStoreBackend> backend);

    QCoro::Task<SecureStoreResult> read(const QString& key);
    QCoro::Task<SecureStoreResult> write(const QString& key, const QString& value);
    QCoro::Task<SecureStoreResult> remove(const QString& key);

    SecureStoreBackend& backend() { return *backend_; }

private:
    std::unique_ptr<SecureStoreBackend> backend_;
};

}  // namespace quilta
