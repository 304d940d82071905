/*
 * Holds the mail module's session: token, profile, brand, language and theme, with the secret
 * store and offline cache behind them. A start reads the stored token, checks that it belongs to
 * the host's user, and then either loads the profile or trades a host ticket for a new token.
 * Concurrent callers share one start and one sign-in through MailFlight objects, whose finished
 * signal wakes them. Coroutines hold a QPointer to the state and look at it again after a wait,
 * because the object may be gone by then. Changes are announced with notify().
 */
#include "mail/core/app_state.h"

#include "core/base/clock.h"
#include "core/base/fire_and_forget.h"
#include "mail/core/api.h"
#include "mail/core/cache.h"
#include "mail/core/config.h"
#include "mail/core/mail_file_dirs.h"
#include "mail/core/mail_outbox.h"
#include "mail/l10n/lang.h"
#include "platform/prefs.h"
#include "platform/secure_store.h"

#include <QCoro/QCoroSignal>
#include <QtCore/QJsonDocument>
#include <QtCore/QRandomGenerator>

namespace lettra {

namespace {

// The single instance lives here: instance() fills the slot on first use and resetForTest() swaps
// its content.
std::unique_ptr<AppState>& appStateSlot() {
    static std::unique_ptr<AppState> slot;
    return slot;
}

// Secrets are never awaited from inside a catch block; failures count as missing values.
QCoro::Task<QString> mailReadSecret(quilta::SecureStore& store, QString key) {
    const quilta::SecureStoreResult r = co_await store.read(key);
    co_return r.ok() ? r.value : QString();
}

}  // namespace

AppState& AppState::instance() {
    auto& slot = appStateSlot();
    if (!slot) slot = std::make_unique<AppState>(nullptr, QString());
    return *slot;
}

void AppState::resetForTest(std::unique_ptr<quilta::SecureStoreBackend> backend, const QString& cacheRoot) {
    auto& slot = appStateSlot();
    if (slot) slot.release()->deleteLater();  // coroutines still running finish against it
    slot = std::make_unique<AppState>(std::move(backend), cacheRoot);
}

// A null backend selects the platform keychain under the module's own service name, which is what
// instance() relies on.
AppState::AppState(std::unique_ptr<quilta::SecureStoreBackend> backend, const QString& cacheRoot)
    : secure_(std::make_unique<quilta::SecureStore>(backend ? std::move(backend) : quilta::makeKeychainBackend(keychainService()))),
      cache_(std::make_unique<JsonCache>(cacheRoot)) {}

AppState::~AppState() = default;

Api& AppState::api() {
    if (!api_) api_ = std::make_unique<Api>(*this);
    return *api_;
}

JsonCache& AppState::cache() { return *cache_; }
quilta::SecureStore& AppState::secure() { return *secure_; }

// k() and prefKey() are separate layers: secrets use k() alone, the language and theme prefKey()
// alone, and the stored brand both.
QString AppState::k(const QString& name) { return QLatin1String(kKeyPrefix) + name; }
QString AppState::keychainService() { return quilta::SecureStore::serviceName() + QStringLiteral("-lettra"); }
QString AppState::prefKey(const QString& name) { return QLatin1String(kPrefsGroup) + QLatin1Char('/') + name; }

QString AppState::hostVersion() const { return host_ ? host_->hostVersion() : QString(); }

// Until a profile is loaded the account part is empty and the scope ends with the bar, so it
// changes once refreshMe() succeeds.
QString AppState::cacheScope() const {
    return AppConfig::host() + QLatin1Char('|') + (me_ ? me_->activeAccount : QString());
}

QString AppState::effectiveLanguage() const { return language_ ? *language_ : KLang::device(); }

void AppState::bump() {
    ++rev_;
    notify();
}

// The finished flight stays in startFlight_, so later calls return at once and their host is not
// used; wipeEmbedded() clears it to permit a new start.
QCoro::Task<void> AppState::startEmbedded(LettraHost* host) {
    QPointer<MailFlight> flight = startFlight_;
    if (!flight) {
        flight = new MailFlight(this);
        startFlight_ = flight;
        quilta::fireAndForget(runStart(host, flight));
    }
    // runStart() may already have finished inside the call above. Waiting for a signal that was
    // already emitted would never end, hence the look at done.
    if (flight && !flight->done) co_await qCoro(flight.data(), &MailFlight::finished);
}

QCoro::Task<void> AppState::runStart(LettraHost* host, QPointer<MailFlight> flight) {
    QPointer<AppState> self(this);
    try {
        co_await doStart(host);
    } catch (...) {
        // The failure is kept in embedError_ instead of thrown: startEmbedded() returns normally
        // and listeners learn of it through notify().
        if (self) {
            embedError_ = std::current_exception();
            notify();
        }
    }
    // The flight is a child of the state and goes with it, so it needs its own null check here.
    if (flight) {
        flight->done = true;
        emit flight->finished();
    }
}

QCoro::Task<void> AppState::doStart(LettraHost* host) {
    QPointer<AppState> self(this);
    host_ = host;
    // The stored brand, then the embedded accent.
    const QString stored = quilta::Prefs::I().getString(prefKey(k(QStringLiteral("brand"))));
    if (!stored.isEmpty()) {
        const QJsonDocument doc = QJsonDocument::fromJson(stored.toUtf8());
        if (doc.isObject()) {
            // A stored brand that cannot be read is passed over, and the start goes on with the
            // brand already held.
            try {
                brand_ = Brand::fromJson(doc.object());
            } catch (...) {
            }
        }
    }
    // Set before refreshMeta() runs, since that lays accent_ over the server's brand again.
    accent_ = kEmbedAccent;
    brand_ = brand_.withAccent(kEmbedAccent);

    const QString token = co_await mailReadSecret(*secure_, k(QStringLiteral("token")));
    if (!self) co_return;
    const QString owner = co_await mailReadSecret(*secure_, k(QStringLiteral("owner")));
    if (!self) co_return;
    token_ = token;
    // A token of another user (or of nobody known) goes, with that user's offline copies.
    if (!token_.isEmpty() && owner != host->owner()) {
        token_.clear();
        co_await wipeStore();
        if (!self) co_return;
    }
    // Not awaited: the brand needs no token, and a slow or failed answer must not hold up the
    // sign-in.
    quilta::fireAndForget(refreshMeta());
    if (token_.isEmpty()) {
        co_await embedSignIn();
        co_return;
    }
    const std::optional<Me> me = co_await refreshMe();
    if (!self || me) co_return;
    // No profile came. If the token was emptied meanwhile, as onUnauthorized() does, a sign-in is
    // needed, and embedSignIn() joins one already running. If the token is still held, it is kept
    // and the failure is shown as code 0, "network".
    if (token_.isEmpty()) {
        co_await embedSignIn();
    } else {
        embedError_ = std::make_exception_ptr(ApiError(0, QStringLiteral("network")));
        notify();
    }
}

// Parallel callers get the result of one exchange. The first creates the flight and runs
// doEmbedSignIn(); the others wait on the flight and read its result.
QCoro::Task<bool> AppState::embedSignIn() {
    if (signFlight_) {
        QPointer<MailFlight> f = signFlight_;
        if (!f->done) co_await qCoro(f.data(), &MailFlight::finished);
        co_return f ? f->result : false;
    }
    QPointer<MailFlight> f = new MailFlight(this);
    signFlight_ = f;
    QPointer<AppState> self(this);
    bool ok = false;
    try {
        ok = co_await doEmbedSignIn();
    } catch (...) {
        ok = false;
    }
    if (f) {
        f->done = true;
        f->result = ok;
        // Released before the signal, so a waiter that calls embedSignIn() again on waking starts
        // a new attempt instead of joining the finished one.
        if (self && signFlight_ == f) signFlight_ = nullptr;
        emit f->finished();
        // Deleted through the event loop, because waiters still read result after the signal.
        f->deleteLater();
    }
    co_return ok;
}

QCoro::Task<bool> AppState::doEmbedSignIn() {
    if (!host_) co_return false;
    QPointer<AppState> self(this);
    // The raw pointer is used again after several waits, so the host must outlive a running
    // sign-in.
    LettraHost* host = host_;
    std::exception_ptr failure;
    try {
        const QString ticket = co_await host->mintTicket();
        if (!self) co_return false;
        const QString device = co_await deviceId();
        if (!self) co_return false;
        PostOptions options;
        // The ticket stands in for the session here; no token is sent with the exchange.
        options.auth = false;
        options.json = quilta::OrderedJsonObject{
            {QStringLiteral("ott"), ticket},
            {QStringLiteral("deviceId"), device},
            {QStringLiteral("deviceName"), host->deviceName()},
            {QStringLiteral("platform"), QLatin1String(AppConfig::kPlatform)},
            {QStringLiteral("appVersion"), host->hostVersion()},
        };
        const QJsonObject reply = co_await api().post(QStringLiteral("auth/sso/exchange"), options);
        if (!self) co_return false;
        const QString token = rd::text(reply.value(QStringLiteral("token")));
        // A reply without a token joins the other failures: the catch below records it in
        // embedError_ and the result is false.
        if (token.isEmpty()) throw ApiError(401, QStringLiteral("invalid_code"));
        embedError_ = nullptr;
        // The owner goes in ahead of the token. If the work stops in between, the next start finds
        // no new token beside the new owner, rather than a new token beside an old owner, which
        // doStart() would wipe.
        co_await secure_->write(k(QStringLiteral("owner")), host->owner());
        if (!self) co_return false;
        co_await setToken(token);
        if (!self) co_return false;
        // A token alone is not enough: on a first sign-in, a refreshMe() that fails leaves me_
        // empty and this gives false.
        co_return me_.has_value();
    } catch (...) {
        failure = std::current_exception();
    }
    if (self) {
        embedError_ = failure;
        notify();
    }
    co_return false;
}

// The token is put in memory before the slower store write, so requests made meanwhile can already
// use it. Listeners are told once before the profile is loaded and again by refreshMe() when it
// arrives.
QCoro::Task<void> AppState::setToken(QString token) {
    QPointer<AppState> self(this);
    token_ = token;
    signedOut_ = false;
    co_await secure_->write(k(QStringLiteral("token")), token);
    if (!self) co_return;
    notify();
    co_await refreshMe();
}

QCoro::Task<std::optional<Me>> AppState::refreshMe() {
    QPointer<AppState> self(this);
    QJsonObject reply;
    try {
        reply = co_await api().get(QStringLiteral("me"));
    } catch (const ApiError&) {
        co_return std::nullopt;
    }
    if (!self) co_return std::nullopt;
    me_ = Me::fromJson(reply);
    notify();
    // A copy: QCoro moves from an lvalue handed to co_return.
    co_return std::optional<Me>(me_);
}

QCoro::Task<void> AppState::refreshMeta() {
    QPointer<AppState> self(this);
    try {
        GetOptions options;
        options.auth = false;
        const QJsonObject reply = co_await api().get(QStringLiteral("meta"), options);
        if (!self) co_return;
        const QJsonValue b = reply.value(QStringLiteral("brand"));
        // Without a brand object the whole reply is passed over, so pushEnabled_ keeps its value
        // as well.
        if (!b.isObject()) co_return;
        const Brand server = Brand::fromJson(b.toObject());
        brand_ = accent_ ? server.withAccent(*accent_) : server;
        pushEnabled_ = reply.value(QStringLiteral("pushEnabled")).isBool() && reply.value(QStringLiteral("pushEnabled")).toBool();
        // The server's brand is stored without the accent, so the saved copy never carries a local
        // colour.
        quilta::Prefs::I().setString(prefKey(k(QStringLiteral("brand"))), QString::fromUtf8(server.toJsonText()));
        notify();
    } catch (...) {
        // The brand stays as it was.
    }
}

QCoro::Task<QString> AppState::deviceId() {
    if (deviceIdCache_) co_return QString(*deviceIdCache_);
    QPointer<AppState> self(this);
    const QString stored = co_await mailReadSecret(*secure_, k(QStringLiteral("device_id")));
    if (!self) co_return stored;
    // Another caller may have set the id during the read; taking its value keeps two first calls
    // from producing two ids.
    if (deviceIdCache_) co_return QString(*deviceIdCache_);
    if (!stored.isEmpty()) {
        deviceIdCache_ = stored;
        co_return stored;
    }
    quint32 words[2];
    QRandomGenerator::system()->fillRange(words, 2);
    // Two 32-bit words make 8 bytes, so the id ends in 16 hex digits.
    QByteArray raw(reinterpret_cast<const char*>(words), 8);
    const QString id = QStringLiteral("quilta-") + QLatin1String(AppConfig::kPlatform) + QLatin1Char('-') + QString::fromLatin1(raw.toHex());
    // Cached before the write, so callers arriving during it get this id. wipeStore() leaves the
    // stored id alone, so it outlasts a change of user.
    deviceIdCache_ = id;
    co_await secure_->write(k(QStringLiteral("device_id")), id);
    co_return id;
}

void AppState::onUnauthorized() {
    // When several requests are refused together, the first empties the token and the rest stop
    // here until a new one is set.
    if (token_.isEmpty()) return;
    token_.clear();
    quilta::fireAndForget(secure_->remove(k(QStringLiteral("token"))));
    quilta::fireAndForget(embedSignIn());
}

QCoro::Task<void> AppState::signOut(bool callServer) {
    QPointer<AppState> self(this);
    // The server is told first, while token_ is still there to authorise the call. A failure is
    // ignored, so the local session ends regardless.
    if (callServer && !token_.isEmpty()) {
        try {
            co_await api().post(QStringLiteral("auth/logout"));
        } catch (...) {
        }
        if (!self) co_return;
    }
    // The user's mail files go with the session (previews, downloads, copies of mails, mails kept
    // for sending).
    MailFileDirs::removeUser();
    MailOutbox::I().removeUser();
    token_.clear();
    me_.reset();
    signedOut_ = true;
    co_await secure_->remove(k(QStringLiteral("token")));
    if (!self) co_return;
    cache_->clear();
    notify();
}

// Clears what is stored, not the members: callers reset token_ and me_ themselves. Unlike
// signOut(), it also removes the owner and the files of all users.
QCoro::Task<void> AppState::wipeStore() {
    QPointer<AppState> self(this);
    co_await secure_->remove(k(QStringLiteral("token")));
    if (!self) co_return;
    co_await secure_->remove(k(QStringLiteral("owner")));
    if (!self) co_return;
    cache_->clear();
    MailFileDirs::removeAll();
    MailOutbox::I().removeAll();
}

QCoro::Task<void> AppState::wipeEmbedded() {
    QPointer<AppState> self(this);
    co_await wipeStore();
    if (!self) co_return;
    // Lets the next startEmbedded() run a full start instead of returning on the old finished
    // flight.
    startFlight_ = nullptr;
    token_.clear();
    me_.reset();
    embedError_ = nullptr;
    signedOut_ = false;
    notify();
}

QCoro::Task<void> AppState::embedRetry() {
    QPointer<AppState> self(this);
    embedError_ = nullptr;
    signedOut_ = false;
    notify();
    // A token still held is tried first, which spares a new ticket when only the connection had
    // failed; sign-in follows if no profile comes.
    if (!token_.isEmpty()) {
        const std::optional<Me> me = co_await refreshMe();
        if (!self || me) co_return;
    }
    co_await embedSignIn();
}

namespace {

// Runs the server sign-out and reports through `flight`, so that a clock limit can stop waiting.
QCoro::Task<void> mailRunSignOut(QPointer<AppState> state, QPointer<MailFlight> flight) {
    try {
        if (state) co_await state->signOut(true);
    } catch (...) {
    }
    // The time limit may have ended the flight already; done keeps the signal to one emission.
    if (flight && !flight->done) {
        flight->done = true;
        emit flight->finished();
    }
}

}  // namespace

// Waits for the server sign-out or for limitMs, whichever comes first, then wipes locally. With a
// limit of 3000 and no answer, the wipe begins after about three seconds while the sign-out
// coroutine keeps running by itself. Without a host or a token, only the wipe is done.
QCoro::Task<void> AppState::hostSignOut(int limitMs) {
    QPointer<AppState> self(this);
    if (host_ && !token_.isEmpty()) {
        QPointer<MailFlight> flight = new MailFlight(this);
        auto timer = quilta::Clock::I().startTimer(limitMs, [flight] {
            if (flight && !flight->done) {
                flight->done = true;
                emit flight->finished();
            }
        });
        quilta::fireAndForget(mailRunSignOut(self, flight));
        if (flight && !flight->done) co_await qCoro(flight.data(), &MailFlight::finished);
        if (flight) flight->deleteLater();
        if (!self) co_return;
    }
    co_await wipeEmbedded();
}

void AppState::setLanguage(const std::optional<QString>& code) {
    // A code that normalises to none acts like no choice: the stored entry is removed and
    // effectiveLanguage() falls back to the device's.
    language_ = code ? KLang::normalize(*code) : std::nullopt;
    if (language_) quilta::Prefs::I().setString(prefKey(QStringLiteral("lang")), *language_);
    else quilta::Prefs::I().remove(prefKey(QStringLiteral("lang")));
    notify();
}

void AppState::setTheme(const std::optional<QString>& value) {
    theme_ = value;
    if (theme_) quilta::Prefs::I().setString(prefKey(QStringLiteral("theme")), *theme_);
    else quilta::Prefs::I().remove(prefKey(QStringLiteral("theme")));
    notify();
}

QCoro::Task<void> AppState::setAccent(std::optional<quint32> colour) {
    accent_ = colour;
    if (!colour) {
        quilta::Prefs::I().remove(prefKey(QStringLiteral("accent")));
        // With accent_ now empty, refreshMeta() installs the server's plain brand; if that request
        // fails, the former colours stay.
        co_await refreshMeta();
        co_return;
    }
    quilta::Prefs::I().setInt(prefKey(QStringLiteral("accent")), qint64(*colour));
    brand_ = brand_.withAccent(*colour);
    notify();
}

}  // namespace lettra
