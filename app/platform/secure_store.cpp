/*
 * Keeps secrets behind an asynchronous read, write and remove interface with two backends, the
 * system keychain and a table in memory. SecureStore forwards each call to its backend. The
 * keychain backend creates one job per call, and runJob drives it and turns its outcome into a
 * SecureStoreResult, so callers see statuses, not keychain errors. The process-wide store is built
 * on first use from a backend left by resetForTest, or else from the keychain.
 */
#include "secure_store.h"

#include "app_profile.h"

#include <QCoro/QCoroSignal>
#include <QtCore/QLoggingCategory>
#include <QtCore/QPointer>
#include <QtCore/QTimer>

#include <qt6keychain/keychain.h>

namespace quilta {

namespace {

Q_LOGGING_CATEGORY(lcKeychain, "quilta-keychain")

enum class Op { Read, Write, Remove };

const char* opName(Op op) {
    switch (op) {
    case Op::Read: return "read";
    case Op::Write: return "write";
    case Op::Remove: return "delete";
    }
    return "?";
}

// Leaves the deletion to the event loop, so a job is not destroyed while it may still be
// delivering its finished signal.
struct DeleteLater {
    void operator()(QObject* o) const { o->deleteLater(); }
};

SecureStoreResult resultOf(const QKeychain::Job& job, Op op) {
    using S = SecureStoreResult::Status;
    const QString detail = job.errorString();
    switch (job.error()) {
    case QKeychain::NoError:
        // The cast holds because Op::Read is paired with a ReadPasswordJob in
        // KeychainBackend::read; a new caller has to keep that pairing.
        if (op == Op::Read) return SecureStoreResult::success(static_cast<const QKeychain::ReadPasswordJob&>(job).textData());
        return SecureStoreResult::success();
    case QKeychain::EntryNotFound:
        // A removal wants the entry gone, so a missing entry counts as success; for the other
        // operations it is NotFound.
        if (op == Op::Remove) return SecureStoreResult::success();
        return SecureStoreResult::failure(S::NotFound, QStringLiteral("No keychain entry"));
    case QKeychain::AccessDeniedByUser:
    case QKeychain::AccessDenied:
        return SecureStoreResult::failure(S::Denied, QStringLiteral("The keychain refused access: %1").arg(detail));
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
        return SecureStoreResult::failure(S::Unavailable, QStringLiteral("No keychain service is available: %1").arg(detail));
    // These leave the switch for the general failure below, as does an error code not listed here.
    case QKeychain::CouldNotDeleteEntry:
    case QKeychain::OtherError:
        break;
    }
    return SecureStoreResult::failure(S::Failed, QStringLiteral("The keychain failed: %1").arg(detail));
}

// Runs one keychain job to its end. The job is started from the event loop, after this coroutine
// waits for its finished signal, so an immediate failure is not missed.
QCoro::Task<SecureStoreResult> runJob(QKeychain::Job* rawJob, QString key, Op op) {
    // Takes ownership of the raw job. Automatic deletion is turned off next, because the result is
    // read from the job after it has finished and a second deletion would follow otherwise.
    std::unique_ptr<QKeychain::Job, DeleteLater> job(rawJob);
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    job->setKey(key);
    QKeychain::Job* started = job.get();
    // The job is the timer's context object, so the start is dropped if the job is gone by then.
    QTimer::singleShot(0, started, [started] { started->start(); });
    co_await qCoro(started, &QKeychain::Job::finished);
    SecureStoreResult result = resultOf(*job, op);
    // A missing entry is an ordinary answer, for example on a first run, and is not logged. The
    // warning names the key and the error, not the value.
    if (!result.ok() && result.status != SecureStoreResult::Status::NotFound)
        qCWarning(lcKeychain).noquote() << opName(op) << key << "failed:" << result.error;
    co_return result;
}

// These methods are not coroutines themselves: they build the job and hand it over, so service_ is
// read before they return and a running job does not depend on this object.
class KeychainBackend final : public SecureStoreBackend {
public:
    explicit KeychainBackend(QString service) : service_(std::move(service)) {}

    QCoro::Task<SecureStoreResult> read(QString key) override {
        return runJob(new QKeychain::ReadPasswordJob(service_), std::move(key), Op::Read);
    }
    QCoro::Task<SecureStoreResult> write(QString key, QString value) override {
        auto* job = new QKeychain::WritePasswordJob(service_);
        // Set before runJob, which schedules the start.
        job->setTextData(value);
        return runJob(job, std::move(key), Op::Write);
    }
    QCoro::Task<SecureStoreResult> remove(QString key) override {
        return runJob(new QKeychain::DeletePasswordJob(service_), std::move(key), Op::Remove);
    }

private:
    QString service_;
};

std::unique_ptr<SecureStore>& storeInstance() {
    static std::unique_ptr<SecureStore> store;
    return store;
}

// Holds a backend between resetForTest() and the next I(); null at other times, which selects the
// keychain.
std::unique_ptr<SecureStoreBackend>& backendForNextInstance() {
    static std::unique_ptr<SecureStoreBackend> backend;
    return backend;
}

// The same status a real backend gives when no keychain service exists, so tests exercise the same
// branch in callers.
SecureStoreResult unavailable() {
    return SecureStoreResult::failure(SecureStoreResult::Status::Unavailable, QStringLiteral("No keychain service is available"));
}

}  // namespace

std::unique_ptr<SecureStoreBackend> makeKeychainBackend(const QString& service) {
    return std::make_unique<KeychainBackend>(service);
}

QCoro::Task<SecureStoreResult> MemorySecureStoreBackend::read(QString key) {
    if (unavailable_) co_return unavailable();
    const auto it = entries_.constFind(key);
    if (it == entries_.cend()) co_return SecureStoreResult::failure(SecureStoreResult::Status::NotFound, QStringLiteral("No keychain entry"));
    co_return SecureStoreResult::success(*it);
}

QCoro::Task<SecureStoreResult> MemorySecureStoreBackend::write(QString key, QString value) {
    if (unavailable_) co_return unavailable();
    entries_.insert(key, value);
    co_return SecureStoreResult::success();
}

QCoro::Task<SecureStoreResult> MemorySecureStoreBackend::remove(QString key) {
    if (unavailable_) co_return unavailable();
    // Removing an absent key does nothing and still succeeds, as the interface promises.
    entries_.remove(key);
    co_return SecureStoreResult::success();
}

SecureStore& SecureStore::I() {
    auto& store = storeInstance();
    if (!store) {
        // Moving out leaves the slot null, so a test's backend serves one store and the keychain
        // is the choice again after the next reset.
        auto backend = std::move(backendForNextInstance());
        if (!backend) backend = makeKeychainBackend(serviceName());
        store = std::make_unique<SecureStore>(std::move(backend));
    }
    return *store;
}

// A profile "work" gives "quilta-profile-work", which keeps its entries apart from those of the
// plain service name. I() reads this only when it creates the store, so the profile has to be
// settled before the first use.
QString SecureStore::serviceName() {
    const QString profile = AppProfile::id();
    if (profile.isEmpty()) return QString::fromLatin1(kService);
    return QStringLiteral("%1-profile-%2").arg(QLatin1String(kService), profile);
}

// Destroys the current store, so a reference obtained from I() earlier must not be used
// afterwards.
void SecureStore::resetForTest(std::unique_ptr<SecureStoreBackend> backend) {
    storeInstance().reset();
    backendForNextInstance() = std::move(backend);
}

// The backend must not be null; the calls below use it without a check.
SecureStore::SecureStore(std::unique_ptr<SecureStoreBackend> backend) : backend_(std::move(backend)) {}

// The backend takes the key by value, so the caller's string need not outlive the call even though
// the task may finish later.
QCoro::Task<SecureStoreResult> SecureStore::read(const QString& key) { return backend_->read(key); }

QCoro::Task<SecureStoreResult> SecureStore::write(const QString& key, const QString& value) {
    return backend_->write(key, value);
}

QCoro::Task<SecureStoreResult> SecureStore::remove(const QString& key) { return backend_->remove(key); }

}  // namespace quilta
