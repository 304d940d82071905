#pragma once
// Who is signed in: the bearer token, the user record and the business (DORVEX) server's session
// cookie. Secrets live in the keychain (SecureStore), the user record and a few per-installation
// values in the preferences (Prefs). `changed()` tells listeners of every sign-in, user update and
// sign-out; the root view rebuilds on it.
//
// SessionExpiryBus broadcasts that a call made with the current token was refused with HTTP 401.
#include "app_export.h"
#include "core/models/chat_user.h"

#include <QCoro/QCoroTask>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <functional>
#include <optional>
#include <stdexcept>

namespace quilta {

// A sign-in whose token could not be stored on this device. `code()` is "device_storage"; the
// session is left as it was before the sign-in.
class QUILTA_APP_EXPORT SessionError : public std::runtime_error {
public:
    SessionError(QString code, const QString& detail)
        : std::runtime_error(detail.toStdString()), code_(std::move(code)) {}
    const QString& code() const { return code_; }

private:
    QString code_;
};

class QUILTA_APP_EXPORT Session : public QObject {
    Q_OBJECT
public:
    // Keychain entries.
    static constexpr const char* kTokenEntry = "auth_token";
    static constexpr const char* kCookieEntry = "dorvex_session_cookie";
    static constexpr const char* kIosAccessEntry = "ios_verified_access";
    // Preference keys.
    static constexpr const char* kCurrentUserKey = "current_user";
    static constexpr const char* kLastSyncKey = "last_successful_sync_at";
    static constexpr const char* kLegacyMigratedKey = "legacy_migrated";
    static constexpr const char* kMutedKey = "muted_conversation_ids";
    static constexpr const char* kPinnedKey = "pinned_conversation_ids";
    // The native channel of the one-time legacy import.
    static constexpr const char* kLegacyChannel = "quilta/legacy";

    using SignOutHook = std::function<QCoro::Task<void>()>;

    static Session& I();
    // A fresh, signed-out session with no hooks (the keychain and preferences are not touched).
    static void resetForTest();

    // Restores the session from the keychain and the preferences; once at start-up, before the
    // root view is shown. Does not notify.
    QCoro::Task<void> load();
    // Signs in. Throws SessionError("device_storage") when the token cannot be stored; the
    // previous token, user and cookie are then back in place.
    QCoro::Task<void> login(QString token, ChatUser user);
    QCoro::Task<void> setUser(ChatUser user);
    // Runs the sign-out hooks, then removes the credentials. Never fails.
    QCoro::Task<void> logout();
    // The business session cookie; an empty value clears it. Keychain failures are ignored.
    QCoro::Task<void> setDorvexCookie(QString value);

    // The bearer token; empty when signed out.
    const QString& token() const { return token_; }
    bool isLoggedIn() const { return !token_.isEmpty(); }
    const std::optional<ChatUser>& user() const { return user_; }
    // The signed-in user's id, 0 without a user record.
    qint64 userId() const { return user_ ? user_->id() : 0; }
    // The business server's "VARENOSESSID" value; empty when none.
    const QString& dorvexCookie() const { return dorvexCookie_; }

    qint64 lastSuccessfulSyncAt() const;
    void setLastSuccessfulSyncAt(qint64 msSinceEpoch);
    QSet<qint64> mutedConversationIds() const;
    // The muted ids in the order they were muted (the stored order, repeats dropped); the engine
    // writes the muted set only through the ordered list.
    QList<qint64> mutedConversationIdList() const;
    void setMutedConversationIdList(const QList<qint64>& ids);
    QSet<qint64> pinnedConversationIds() const;
    void setPinnedConversationIds(const QSet<qint64>& ids);

    // Sign-out operations, run in the order added. Registered once at start-up: the push
    // service's first, then the mail module's (see installStandardSignOutHooks).
    void addSignOutHook(const QString& name, SignOutHook hook);
    QStringList signOutHookNames() const;

    // Points the offline snapshots at this session's token and user id (done on creation; again
    // after OfflineSnapshots::resetForTest).
    static void bindOfflineSnapshots();

    // Reads muted/pinned preference lists: decimal texts, others dropped.
    static QSet<qint64> parseIdList(const QStringList& texts);
    // The same in the listed order, each id once.
    static QList<qint64> parseOrderedIdList(const QStringList& texts);

signals:
    void changed();

private:
    Session();
    QCoro::Task<void> migrateLegacy();
    void storeUser();

    QString token_;
    std::optional<ChatUser> user_;
    QString dorvexCookie_;
    QList<QPair<QString, SignOutHook>> signOutHooks_;
};

// The mail module's sign-out waits at most this long.
inline constexpr int kMailSignOutLimitMs = 6000;

// Registers the standard sign-out hooks in their order: the push service's unregistration, then
// the mail module's sign-out, cut off after `mailLimitMs`. An empty operation stands for a service
// that does nothing on this build (completes at once).
QUILTA_APP_EXPORT void installStandardSignOutHooks(Session::SignOutHook pushUnregister = {},
                                                   Session::SignOutHook mailSignOut = {},
                                                   int mailLimitMs = kMailSignOutLimitMs);
// Runs `hook` but returns after `limitMs` at the latest (the hook then goes on by itself and
// its failure is ignored). Failures within the limit are passed on.
QUILTA_APP_EXPORT QCoro::Task<void> runWithLimit(Session::SignOutHook hook, int limitMs);

class QUILTA_APP_EXPORT SessionExpiryBus : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kQuietMs = 3000;

    static SessionExpiryBus& I();
    // A call made with `token` got HTTP 401. Fires `expired()` (after this call has returned)
    // when the token is the current one and nothing fired in the last 3 s.
    static void reportUnauthorized(const QString& token);

    // Tests: a fresh, quiet state. Time comes from Clock::I().
    static void resetForTest();

signals:
    void expired();

private:
    SessionExpiryBus() = default;
};

}  // namespace quilta
