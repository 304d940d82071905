#pragma once
// The sign-in side of the business server and the account sign-up of the chat server, with
// state: accounts, the provider list, the browser start page of a social sign-in, one-time social
// codes bound to their PKCE challenge, and sign-ups waiting for their e-mailed code. Installs its
// routes on a FakeServers set (later routes of a test still win over these).
#include "support/fake_servers.h"

#include <QtCore/QHash>
#include <QtCore/QJsonObject>
#include <QtCore/QSet>

#include <functional>
#include <optional>

namespace quilta::test {

class FakeBusinessAuth : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kLoginPath = "system/api/mobile/login.php";
    static constexpr const char* kExchangePath = "system/api/mobile/social_exchange.php";
    static constexpr const char* kProvidersPath = "api/public/login_providers.php";
    static constexpr const char* kStartPath = "api/mobile/social_start.php";
    static constexpr const char* kSignupPath = "api/public/quilta_account.php";

    explicit FakeBusinessAuth(FakeServers& servers, QObject* parent = nullptr);

    // An account that can sign in with its password (and through a provider, see below).
    void addAccount(const QString& email, const QString& password, const QJsonObject& user);
    bool hasAccount(const QString& email) const;
    // Another source of accounts: the user record for matching credentials, none otherwise.
    std::function<std::optional<QJsonObject>(const QString& email, const QString& password)> extraCheck;
    // Tokens handed out begin with this (default "tok-").
    void setTokenPrefix(const QByteArray& prefix) { tokenPrefix_ = prefix; }
    // Told of every bearer token handed out.
    std::function<void(const QByteArray& token)> onTokenIssued;
    // The same with the signed-in user's record.
    std::function<void(const QByteArray& token, const QJsonObject& user)> onTokenIssuedFor;

    // The "providers" object of the provider list (default: dorvex and google enabled, apple and
    // facebook soon).
    void setProviders(const QJsonObject& providers) { providers_ = providers; }
    // The account that the provider's browser flow signs in; empty: the flow ends "not_linked".
    void setSocialAccount(const QString& email) { socialAccount_ = email; }

    // A one-time social code for `email`, bound to a PKCE challenge (what the server keeps after
    // the provider's flow).
    QString issueSocialCode(const QString& challenge, const QString& email);
    // The address the start page sends the browser back to, for a recorded start request.
    QUrl callbackFor(const RecordedRequest& start);

    // Whether start replies carry the e-mailed code as "qa_code" (no mail is sent here).
    void setShowSignupCode(bool on) { showSignupCode_ = on; }
    // The user id of the next account signed up (then counting up).
    void setNextUserId(qint64 id) { nextUserId_ = id; }
    QString lastSignupCode() const { return lastSignupCode_; }
    QList<QByteArray> issuedTokens() const { return issued_; }

    // The accounts and the next user id as a document to keep (passwords only as salted hashes),
    // and the same taken back: accounts already known stay as they are.
    QJsonObject stateJson() const;
    void restoreState(const QJsonObject& state);

private:
    struct Account {
        QByteArray salt;
        QByteArray passwordHash;  // SHA-256 of salt and password
        QJsonObject user;
        bool matches(const QString& password) const;
    };
    struct SocialCode {
        QString challenge;
        QString email;
        bool used = false;
    };
    struct PendingSignup {
        QString email;
        QString password;
        QJsonObject user;
        QString code;
    };

    Reply login(const RecordedRequest& r);
    Reply providers(const RecordedRequest& r) const;
    Reply start(const RecordedRequest& r);
    Reply exchange(const RecordedRequest& r);
    Reply signup(const RecordedRequest& r);
    Reply signIn(const QJsonObject& user);

    FakeServers& servers_;
    QHash<QString, Account> accounts_;  // by lower-case e-mail
    QJsonObject providers_;
    QString socialAccount_;
    QHash<QString, SocialCode> codes_;
    QHash<QString, PendingSignup> signups_;  // by reference
    bool showSignupCode_ = true;
    QString lastSignupCode_;
    QList<QByteArray> issued_;
    qint64 nextUserId_ = 5001;
    QByteArray tokenPrefix_ = "tok-";
};

}  // namespace quilta::test
