/*
 * Keeps the signed-in account in memory and in step with the device's storage: the token and
 * cookie in the secure store, the user record and conversation lists in the preferences. load()
 * fills the memory at start and may import a legacy session, login() replaces the account or rolls
 * back, and logout() runs the registered hooks before it clears anything. The coroutines can
 * outlive the session object, so they test a QPointer after a suspension before they touch members
 * again. SessionExpiryBus reports a refused token, at most once per quiet period.
 */
#include "core/net/session.h"

#include "core/base/clock.h"
#include "core/base/ordered_json.h"
#include "core/net/app_messenger.h"
#include "core/store/office_preferences.h"
#include "core/store/offline_snapshots.h"
#include "platform/prefs.h"
#include "platform/secure_store.h"

#include <QCoro/QCoroSignal>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QLoggingCategory>
#include <QtCore/QPointer>
#include <QtCore/QTimer>

#include <memory>

namespace quilta {

namespace {

Q_LOGGING_CATEGORY(lcSession, "quilta-session")

std::unique_ptr<Session>& sessionInstance() {
    static std::unique_ptr<Session> s;
    return s;
}

QString key(const char* k) { return QString::fromLatin1(k); }

// Arguments of coroutine calls inside co_await expressions are named values, never temporaries:
// GCC 12 destroys such temporaries twice.
const QString& tokenEntry() {
    static const QString k = key(Session::kTokenEntry);
    return k;
}
const QString& cookieEntry() {
    static const QString k = key(Session::kCookieEntry);
    return k;
}
const QString& iosAccessEntry() {
    static const QString k = key(Session::kIosAccessEntry);
    return k;
}

// The user record of the legacy import: {"id", "name", "email", "avatarUrl", "status"}; any
// value of the wrong type means no user.
std::optional<ChatUser> legacyUser(const QString& text) {
    // A missing or null field keeps its default, while a wrong type rejects the whole record:
    // {"id": 7, "name": null} gives a user with id 7, {"id": "7"} gives none.
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    const QJsonObject o = doc.object();
    ChatUser::Fields f;
    const QJsonValue id = o.value(QStringLiteral("id"));
    if (!id.isUndefined() && !id.isNull()) {
        if (!id.isDouble()) return std::nullopt;
        f.id = qint64(id.toDouble());
    }
    // The two arrays are matched by index, so their order must stay the same; "status" fills the
    // presence field.
    QString* texts[] = {&f.name, &f.email, &f.avatarUrl, &f.presence};
    const char* names[] = {"name", "email", "avatarUrl", "status"};
    for (int i = 0; i < 4; ++i) {
        const QJsonValue v = o.value(QLatin1String(names[i]));
        if (v.isUndefined() || v.isNull()) continue;
        if (!v.isString()) return std::nullopt;
        *texts[i] = v.toString();
    }
    return ChatUser(f);
}

}  // namespace

void Session::bindOfflineSnapshots() {
    // The probe looks the session up through I() at each call instead of capturing this, so it
    // follows the instance that resetForTest() puts in place.
    OfflineSnapshots::setSessionProbe([] {
        const Session& s = Session::I();
        return SnapshotSession{s.token(), s.userId()};
    });
}

Session::Session() {
    bindOfflineSnapshots();
    OfficePreferences::setUserIdSource([] { return Session::I().userId(); });
}

Session& Session::I() {
    auto& s = sessionInstance();
    if (!s) s.reset(new Session());
    return *s;
}

void Session::resetForTest() {
    sessionInstance().reset(new Session());
}

// Replaces what memory holds with what is stored, without emitting changed(). The cookie is read
// only when there is a token, and a failed read counts as no token.
QCoro::Task<void> Session::load() {
    QPointer<Session> self(this);
    bindOfflineSnapshots();
    Prefs& prefs = Prefs::I();

    const SecureStoreResult stored = co_await SecureStore::I().read(tokenEntry());
    if (!self) co_return;
    token_ = stored.ok() ? stored.value : QString();
    dorvexCookie_.clear();
    if (!token_.isEmpty()) {
        const SecureStoreResult cookie = co_await SecureStore::I().read(cookieEntry());
        if (!self) co_return;
        dorvexCookie_ = cookie.ok() ? cookie.value : QString();
    }
    // NotFound is the ordinary signed-out case and is not logged.
    if (!stored.ok() && stored.status != SecureStoreResult::Status::NotFound)
        qCInfo(lcSession).noquote() << "no stored sign-in could be read:" << stored.error;

    user_.reset();
    if (prefs.contains(key(kCurrentUserKey))) {
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(prefs.getString(key(kCurrentUserKey)).toUtf8(), &error);
        if (error.error == QJsonParseError::NoError && doc.isObject()) user_ = ChatUser::fromJson(doc.object());
        else qCInfo(lcSession) << "the stored user record is unreadable; signed in without one";
    }

    // The flag limits the import to one finished attempt, whether or not it brought a session.
    if (!isLoggedIn() && !prefs.getBool(key(kLegacyMigratedKey))) co_await migrateLegacy();
}

// Takes over the legacy token, then the user, and clears the legacy copy last, so a token that
// could not be stored leaves that copy in place. Errors derived from std::exception are logged and
// go no further.
QCoro::Task<void> Session::migrateLegacy() {
    QPointer<Session> self(this);
    const QString channel = key(kLegacyChannel);
    try {
        const QString readMethod = QStringLiteral("readLegacySession");
        const QVariant noArguments;
        const bridge::MethodResponse read = co_await invokeChannel(channel, readMethod, noArguments);
        if (!self) co_return;
        if (!read.isSuccess()) throw std::runtime_error("the legacy session could not be read");
        const QVariantMap answer = read.value.toMap();
        const QString token = answer.value(QStringLiteral("token")).toString();
        if (!token.isEmpty()) {
            token_ = token;
            const SecureStoreResult w = co_await SecureStore::I().write(tokenEntry(), token);
            if (!self) co_return;
            if (!w.ok()) throw std::runtime_error("the legacy token could not be stored");
            const QString userText = answer.value(QStringLiteral("user")).toString();
            if (!userText.isEmpty()) {
                // An unreadable user record does not stop the import; the token is kept without a
                // user.
                if (auto user = legacyUser(userText)) {
                    user_ = std::move(user);
                    storeUser();
                }
            }
        }
        const QString clearMethod = QStringLiteral("clearLegacySession");
        const bridge::MethodResponse cleared = co_await invokeChannel(channel, clearMethod, noArguments);
        if (!self) co_return;
        if (!cleared.isSuccess()) throw std::runtime_error("the legacy session could not be cleared");
        qCInfo(lcSession) << "legacy session import done";
    } catch (const std::exception& e) {
        qCInfo(lcSession) << "no legacy session imported:" << e.what();
    }
    if (!self) co_return;
    // Set after a failure too, so the import is not repeated at each start. If the session object
    // went away meanwhile, the flag stays unset and a later load() tries again.
    Prefs::I().setBool(key(kLegacyMigratedKey), true);
}

// Switches memory to the new account first and then writes the token; if that write fails, the old
// token, user and cookie come back, SessionError is thrown and changed() is not emitted. The
// previous values are copied before the first suspension.
QCoro::Task<void> Session::login(QString token, ChatUser user) {
    QPointer<Session> self(this);
    const QString previousToken = token_;
    const std::optional<ChatUser> previousUser = user_;
    const QString previousCookie = dorvexCookie_;

    // A business cookie never survives a change of account.
    const QString none;
    // This runs before token_ changes, so the new token is never held together with the old
    // account's cookie. Signing in again with the same token keeps the cookie.
    if (token != token_) co_await setDorvexCookie(none);
    if (!self) co_return;
    token_ = token;
    user_ = user;

    const SecureStoreResult written = co_await SecureStore::I().write(tokenEntry(), token);
    if (!self) co_return;
    if (!written.ok()) {
        // The sign-in did not happen: put the previous session back as it was.
        qCWarning(lcSession).noquote() << "the sign-in could not be stored on this device:" << written.error;
        token_ = previousToken;
        user_ = previousUser;
        if (dorvexCookie_ != previousCookie) co_await setDorvexCookie(previousCookie);
        throw SessionError(QStringLiteral("device_storage"), written.error);
    }
    storeUser();
    emit changed();
}

QCoro::Task<void> Session::setUser(ChatUser user) {
    user_ = std::move(user);
    storeUser();
    emit changed();
    co_return;
}

// The hooks run one after another while the token is still set, so they can still act for the
// account. One that throws is logged and does not stop the sign-out.
QCoro::Task<void> Session::logout() {
    QPointer<Session> self(this);
    // Iterates over a copy, because a hook added during a suspension could reallocate the member
    // list.
    const auto hooks = signOutHooks_;
    for (const auto& hook : hooks) {
        try {
            if (hook.second) co_await hook.second();
        } catch (const std::exception& e) {
            qCWarning(lcSession).noquote() << "sign-out step" << hook.first << "failed:" << e.what();
        } catch (...) {
            qCWarning(lcSession).noquote() << "sign-out step" << hook.first << "failed";
        }
        if (!self) co_return;
    }

    token_.clear();
    user_.reset();
    const QString none;
    co_await setDorvexCookie(none);
    if (!self) co_return;

    const SecureStoreResult removed = co_await SecureStore::I().remove(tokenEntry());
    if (!self) co_return;
    // The second entry is removed only after the token entry is gone. A failed deletion is logged,
    // and the sign-out still goes on to the end.
    if (removed.ok()) {
        co_await SecureStore::I().remove(iosAccessEntry());
        if (!self) co_return;
    } else {
        qCWarning(lcSession).noquote() << "the stored sign-in could not be deleted:" << removed.error;
    }

    // Muted and pinned conversations are not removed here, so those lists outlast the sign-out.
    Prefs::I().remove(key(kCurrentUserKey));
    Prefs::I().remove(key(kLastSyncKey));
    emit changed();
}

QCoro::Task<void> Session::setDorvexCookie(QString value) {
    // An unchanged value costs no access to the store.
    if (value == dorvexCookie_) co_return;
    dorvexCookie_ = value;  // requests built from now on carry the new value
    SecureStoreResult r;
    if (value.isEmpty()) r = co_await SecureStore::I().remove(cookieEntry());
    else r = co_await SecureStore::I().write(cookieEntry(), value);
    // A storage failure is only logged: the caller is not told, and memory keeps the new value. No
    // member is used after the suspension, so no QPointer is needed here.
    if (!r.ok()) qCInfo(lcSession).noquote() << "the business session cookie was not stored:" << r.error;
}

void Session::storeUser() {
    if (user_) Prefs::I().setString(key(kCurrentUserKey), QString::fromUtf8(user_->toJson().toJsonText()));
    else Prefs::I().remove(key(kCurrentUserKey));
}

qint64 Session::lastSuccessfulSyncAt() const { return Prefs::I().getInt(key(kLastSyncKey), 0); }

void Session::setLastSuccessfulSyncAt(qint64 msSinceEpoch) { Prefs::I().setInt(key(kLastSyncKey), msSinceEpoch); }

// Keeps the first occurrence of each id in its place and skips text that is no decimal qint64:
// "5", "x", " 7 ", "5" gives 5, 7.
QList<qint64> Session::parseOrderedIdList(const QStringList& texts) {
    QList<qint64> ids;
    QSet<qint64> seen;
    for (const QString& t : texts) {
        bool ok = false;
        const qint64 id = t.trimmed().toLongLong(&ok, 10);
        if (ok && !seen.contains(id)) {
            seen.insert(id);
            ids.append(id);
        }
    }
    return ids;
}

QSet<qint64> Session::parseIdList(const QStringList& texts) {
    QSet<qint64> ids;
    for (const QString& t : texts) {
        bool ok = false;
        const qint64 id = t.trimmed().toLongLong(&ok, 10);
        if (ok) ids.insert(id);
    }
    return ids;
}

namespace {
// A QSet has no defined order, so the texts may be stored in a different order each time.
QStringList idTexts(const QSet<qint64>& ids) {
    QStringList out;
    out.reserve(ids.size());
    for (qint64 id : ids) out.append(QString::number(id));
    return out;
}
}  // namespace

QSet<qint64> Session::mutedConversationIds() const { return parseIdList(Prefs::I().getStringList(key(kMutedKey))); }
QList<qint64> Session::mutedConversationIdList() const {
    return parseOrderedIdList(Prefs::I().getStringList(key(kMutedKey)));
}
void Session::setMutedConversationIdList(const QList<qint64>& ids) {
    QStringList texts;
    texts.reserve(ids.size());
    for (qint64 id : ids) texts.append(QString::number(id));
    Prefs::I().setStringList(key(kMutedKey), texts);
}
QSet<qint64> Session::pinnedConversationIds() const { return parseIdList(Prefs::I().getStringList(key(kPinnedKey))); }
void Session::setPinnedConversationIds(const QSet<qint64>& ids) { Prefs::I().setStringList(key(kPinnedKey), idTexts(ids)); }

// Hooks run in the order they were added, and names are not checked for duplicates. The list
// belongs to this instance, so resetForTest() starts with none.
void Session::addSignOutHook(const QString& name, SignOutHook hook) { signOutHooks_.append({name, std::move(hook)}); }

QStringList Session::signOutHookNames() const {
    QStringList names;
    for (const auto& h : signOutHooks_) names.append(h.first);
    return names;
}

// ---- sign-out hooks with a time limit ----

namespace {

// The meeting point of a hook and its time limit: whichever comes first finishes it.
class HookRace : public QObject {
    Q_OBJECT
public:
    // The first call wins: an error that the hook raises after its time limit is dropped.
    void finish(std::exception_ptr error = {}) {
        if (done_) return;
        done_ = true;
        error_ = error;
        emit finished();
    }
    bool done() const { return done_; }
    std::exception_ptr error() const { return error_; }
signals:
    void finished();

private:
    bool done_ = false;
    std::exception_ptr error_;
};

// Taking the hook by value keeps the function object, and whatever it captured, alive in this
// coroutine's frame until it ends. The race is a QPointer because runWithLimit() may have returned
// and destroyed it by then.
QCoro::Task<void> runIntoRace(Session::SignOutHook hook, QPointer<HookRace> race) {
    std::exception_ptr error;
    try {
        co_await hook();
    } catch (...) {
        error = std::current_exception();
    }
    if (race) race->finish(error);
}

QCoro::Task<void> doNothing() { co_return; }

}  // namespace

// Waits for the hook or the limit, whichever comes first. With a limit of 5000, a hook that takes
// 2 s resumes the caller after 2 s; one that takes 8 s resumes it after 5 s and finishes
// unobserved. Running out of time is no error, but an exception raised within the limit is
// rethrown.
QCoro::Task<void> runWithLimit(Session::SignOutHook hook, int limitMs) {
    if (!hook) co_return;
    auto race = std::make_unique<HookRace>();
    const QPointer<HookRace> target(race.get());
    runIntoRace(std::move(hook), target);  // goes on alone after the limit
    // The hook starts running inside the call above and may already be done. Waiting then would
    // never end: finished() has been emitted, and the timer's finish() would return without
    // emitting it again.
    if (!race->done()) {
        // The race is the timer's context object, so destroying it on return also cancels a timer
        // still pending.
        QTimer::singleShot(limitMs, race.get(), [r = race.get()] {
            qCInfo(lcSession) << "a sign-out step ran out of time; going on without it";
            r->finish();
        });
        co_await qCoro(race.get(), &HookRace::finished);
    }
    if (race->error()) std::rethrow_exception(race->error());
}

// Adds "push" before "mail", so push is awaited first and without a limit; only mail is bounded.
// An absent hook becomes one that does nothing, which keeps both names in the list. Calling this
// twice registers both steps twice.
void installStandardSignOutHooks(Session::SignOutHook pushUnregister, Session::SignOutHook mailSignOut, int mailLimitMs) {
    Session& s = Session::I();
    s.addSignOutHook(QStringLiteral("push"), pushUnregister ? std::move(pushUnregister) : Session::SignOutHook(&doNothing));
    Session::SignOutHook mail = mailSignOut ? std::move(mailSignOut) : Session::SignOutHook(&doNothing);
    s.addSignOutHook(QStringLiteral("mail"), [mail, mailLimitMs] { return runWithLimit(mail, mailLimitMs); });
}

// ---- SessionExpiryBus ----

namespace {

std::optional<qint64>& lastExpiryAt() {
    static std::optional<qint64> at;
    return at;
}

}  // namespace

SessionExpiryBus& SessionExpiryBus::I() {
    static SessionExpiryBus bus;
    return bus;
}

void SessionExpiryBus::reportUnauthorized(const QString& token) {
    // A late refusal of an earlier token says nothing about the present session and is ignored.
    if (token.isEmpty() || token != Session::I().token()) return;
    std::optional<qint64>& last = lastExpiryAt();
    const qint64 now = Clock::I().nowMs();
    // A swallowed report does not move the start of the quiet period. The test now >= *last covers
    // a clock set back: the difference would be negative, hence below kQuietMs, and reports would
    // stay silent until the clock caught up.
    if (last && now >= *last && now - *last < kQuietMs) return;
    last = now;
    qCInfo(lcSession) << "the session was refused by the server (HTTP 401)";
    // Listeners hear of it after the refused call has failed.
    QMetaObject::invokeMethod(&I(), [] { emit I().expired(); }, Qt::QueuedConnection);
}

// Forgets the last report, so the next refusal counts at once.
void SessionExpiryBus::resetForTest() { lastExpiryAt().reset(); }

}  // namespace quilta

#include "session.moc"
