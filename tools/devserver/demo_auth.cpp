// Sign-in for the demo: the password sign-in of the workspace's entries, the provider list, the
// browser sign-in (the DORVEX and Google chips sign the demo user in at once, no provider page)
// and account sign-up, whose e-mailed code is shown to the app as "qa_code" since no mail is sent.
#include "demo_server.h"

#include <QtCore/QRandomGenerator>

namespace quilta::devserver {

void DemoServer::installAuth() {
    auth_ = std::make_unique<quilta::test::FakeBusinessAuth>(servers_);
    auth_->extraCheck = [this](const QString& email, const QString& password) -> std::optional<QJsonObject> {
        if (!workspace_.checkSignIn(email, password)) return std::nullopt;
        return workspace_.me();
    };
    auth_->setTokenPrefix("demo-");
    auth_->onTokenIssued = [this](const QByteArray& token) { tokens_.insert(token); };
    const QString demoEmail = workspace_.me().value(QStringLiteral("email")).toString().toLower();
    auth_->onTokenIssuedFor = [this, demoEmail](const QByteArray& token, const QJsonObject& user) {
        sessions_.insert(token, user);
        if (user.value(QStringLiteral("email")).toString().toLower() == demoEmail) demoUserTokens_.insert(token);
        noteAccountToken(token, user);  // a signed-up account gets a workspace of its own
    };
    // The browser sign-in needs an account the provider knows: the demo user, with a password
    // nobody types (the workspace's own sign-in entry still works through extraCheck).
    const QJsonObject me = workspace_.me();
    const QString email = me.value(QStringLiteral("email")).toString();
    if (!email.isEmpty() && !auth_->hasAccount(email)) {
        auth_->addAccount(email, QString::number(QRandomGenerator::system()->generate64(), 36) + QStringLiteral("-social-only"), me);
        auth_->setSocialAccount(email);
    }
    auth_->setShowSignupCode(true);
    // New accounts get ids clear of the workspace's people, the office's colleagues and visitors.
    auth_->setNextUserId(20001);
}

void DemoServer::forgetSessions() {
    tokens_.clear();
    realtimeTokens_.clear();
    demoUserTokens_.clear();
    sessions_.clear();
    stateChanged();
}

}  // namespace quilta::devserver
