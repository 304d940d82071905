/*
 * Plays the sign-in side of the business server: password login, social sign-in through a browser
 * redirect and one-time code, and sign-up with an e-mailed code. Accounts live in a map keyed by
 * trimmed, lower-case e-mail, with a salted hash in place of the password. Password login and the
 * social exchange both end in signIn, which issues the token and tells the listeners; a confirmed
 * sign-up only adds an account, and the client signs in afterwards. Accounts and the user id
 * counter can be saved as JSON and merged back.
 */
#include "fake_business_auth.h"

#include <algorithm>

#include <QtCore/QCryptographicHash>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QRandomGenerator>
#include <QtCore/QRegularExpression>
#include <QtCore/QUrlQuery>

namespace quilta::test {

namespace {

// system() draws from the operating system's random source and bounded(256) gives 0 to 255. The
// loop fills the whole buffer, which starts out uninitialized.
QByteArray randomBytes(int count) {
    QByteArray raw(count, Qt::Uninitialized);
    for (int i = 0; i < count; ++i) raw[i] = char(QRandomGenerator::system()->bounded(256));
    return raw;
}

QString b64url(const QByteArray& bytes) {
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// The S256 method of PKCE: the client sends this value as the challenge at the start and reveals
// the verifier only at the exchange.
QString s256(const QString& verifier) {
    return b64url(QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256));
}

// Lets a client send a field as text or as a number: terms may be "1" or 1. A boolean gives an
// empty string, so terms: true does not count as accepted. A number cannot carry leading zeros, so
// a code such as "000042" has to be sent as text.
QString text(const QJsonValue& v) {
    if (v.isString()) return v.toString();
    if (v.isDouble()) return QString::number(v.toDouble(), 'g', 17);
    return {};
}

// Only this machine's loopback callback is a valid way back: no open redirect.
bool isLoopbackCallback(const QUrl& url) {
    // QUrl gives port -1 when the address names none, so the port must be written out. The host is
    // compared as text, so the name localhost is refused.
    return url.scheme() == QLatin1String("http") && url.host() == QLatin1String("127.0.0.1") && url.port() > 0 &&
           url.path() == QLatin1String("/callback");
}

}  // namespace

// Registers the handlers at once, and they keep a pointer to this object, so it must outlive any
// request to these routes. "apple" and "facebook" have no "enabled" entry, which callbackFor
// treats as switched off.
FakeBusinessAuth::FakeBusinessAuth(FakeServers& servers, QObject* parent) : QObject(parent), servers_(servers) {
    providers_ = QJsonObject{
        {QStringLiteral("dorvex"), QJsonObject{{QStringLiteral("enabled"), true}}},
        {QStringLiteral("google"), QJsonObject{{QStringLiteral("enabled"), true}}},
        {QStringLiteral("apple"), QJsonObject{{QStringLiteral("soon"), true}}},
        {QStringLiteral("facebook"), QJsonObject{{QStringLiteral("soon"), true}}},
    };
    auto& dorvex = servers_.dorvex();
    dorvex.on(Route::post(QString::fromLatin1(kLoginPath)), [this](const RecordedRequest& r) { return login(r); });
    dorvex.on(Route::get(QString::fromLatin1(kProvidersPath)), [this](const RecordedRequest& r) { return providers(r); });
    dorvex.on(Route::get(QString::fromLatin1(kStartPath)), [this](const RecordedRequest& r) { return start(r); });
    dorvex.on(Route::post(QString::fromLatin1(kExchangePath)), [this](const RecordedRequest& r) { return exchange(r); });
    // Sign-up is served by the chat server, unlike the four routes above.
    servers_.chat().on(Route::post(QString::fromLatin1(kSignupPath)), [this](const RecordedRequest& r) { return signup(r); });
}

namespace {

// stateJson saves the result of this formula, so a change to it would make the passwords of
// restored accounts stop matching.
QByteArray fakeAuthHash(const QByteArray& salt, const QString& password) {
    return QCryptographicHash::hash(QByteArray(salt + password.toUtf8()), QCryptographicHash::Sha256);
}

}  // namespace

bool FakeBusinessAuth::Account::matches(const QString& password) const { return fakeAuthHash(salt, password) == passwordHash; }

// An existing account with the same e-mail is replaced, with a fresh salt. hasAccount and login
// normalise the e-mail the same way, so case and outer spaces make no difference.
void FakeBusinessAuth::addAccount(const QString& email, const QString& password, const QJsonObject& user) {
    const QByteArray salt = randomBytes(16);
    accounts_.insert(email.trimmed().toLower(), Account{salt, fakeAuthHash(salt, password), user});
}

bool FakeBusinessAuth::hasAccount(const QString& email) const { return accounts_.contains(email.trimmed().toLower()); }

// The listeners run before the reply is returned, so whoever has to accept the token knows it
// before the client can use it. The token is the prefix and 36 hex digits from 18 random bytes.
Reply FakeBusinessAuth::signIn(const QJsonObject& user) {
    const QByteArray token = tokenPrefix_ + randomBytes(18).toHex();
    issued_.append(token);
    if (onTokenIssued) onTokenIssued(token);
    if (onTokenIssuedFor) onTokenIssuedFor(token, user);
    return Reply::json(QJsonObject{{QStringLiteral("ok"), true},
                                   {QStringLiteral("token"), QString::fromLatin1(token)},
                                   {QStringLiteral("user"), user}})
        .withHeader("Set-Cookie", "VARENOSESSID=" + randomBytes(12).toHex() + "; Path=/; HttpOnly");
}

Reply FakeBusinessAuth::login(const RecordedRequest& r) {
    const QString email = r.formValue(QStringLiteral("email")).trimmed();
    const QString password = r.formValue(QStringLiteral("password"));
    const auto it = accounts_.constFind(email.toLower());
    if (it != accounts_.constEnd() && it->matches(password)) return signIn(it->user);
    // Asked when the account is unknown and also when its password did not match. It gets the
    // e-mail trimmed but in the case the client typed. If it gives no user, both cases end in the
    // same 401.
    if (extraCheck) {
        if (const std::optional<QJsonObject> user = extraCheck(email, password)) return signIn(*user);
    }
    return Reply::error(401, QStringLiteral("invalid_credentials"), QStringLiteral("Wrong e-mail or password"));
}

Reply FakeBusinessAuth::providers(const RecordedRequest&) const {
    return Reply::json(QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("providers"), providers_}});
}

// Binds the code to the challenge and the account's e-mail. Whether that account exists is not
// checked here but at the exchange.
QString FakeBusinessAuth::issueSocialCode(const QString& challenge, const QString& email) {
    const QString code = b64url(randomBytes(32));
    codes_.insert(code, SocialCode{challenge, email, false});
    return code;
}

// Builds the address the browser is sent back to, or an empty one when the redirect is not
// acceptable. Refusals by the provider travel in the query as social_error, not as an HTTP status,
// so the waiting app hears of them. `state` is handed back unchanged for the client to compare
// with its own.
QUrl FakeBusinessAuth::callbackFor(const RecordedRequest& r) {
    const QUrl redirect(r.queryValue(QStringLiteral("redirect")));
    if (!isLoopbackCallback(redirect)) return {};
    QUrlQuery back;
    back.addQueryItem(QStringLiteral("state"), r.queryValue(QStringLiteral("state")));
    const QString provider = r.queryValue(QStringLiteral("provider"));
    const QJsonObject entry = providers_.value(provider).toObject();
    // Only JSON true enables a provider; one that is unknown or marked "soon" ends as "disabled".
    if (entry.value(QStringLiteral("enabled")) != QJsonValue(true)) {
        back.addQueryItem(QStringLiteral("social_error"), QStringLiteral("disabled"));
    } else if (socialAccount_.isEmpty() || !hasAccount(socialAccount_)) {
        back.addQueryItem(QStringLiteral("social_error"), QStringLiteral("not_linked"));
    } else {
        back.addQueryItem(QStringLiteral("social_code"), issueSocialCode(r.queryValue(QStringLiteral("challenge")), socialAccount_));
    }
    QUrl url = redirect;
    // Replaces any query the redirect came with, so only the parameters built here go back.
    url.setQuery(back);
    return url;
}

Reply FakeBusinessAuth::start(const RecordedRequest& r) {
    const QUrl back = callbackFor(r);
    if (!back.isValid() || back.isEmpty()) return Reply::error(400, QStringLiteral("bad_redirect"));
    // Fully encoded, so a state with spaces or non-ASCII letters still makes a valid redirect
    // address.
    return Reply::redirect(back.toString(QUrl::FullyEncoded));
}

Reply FakeBusinessAuth::exchange(const RecordedRequest& r) {
    const QJsonObject body = r.json.toObject();
    const QString code = text(body.value(QStringLiteral("code")));
    const QString verifier = text(body.value(QStringLiteral("verifier")));
    if (code.isEmpty() || !codes_.contains(code)) return Reply::error(400, QStringLiteral("social_code_missing"));
    // A reference, so that setting `used` reaches the stored entry. The code is known to exist
    // here, so operator[] does not add one.
    SocialCode& entry = codes_[code];
    if (entry.used) return Reply::error(409, QStringLiteral("social_code_used"));
    // Spent before the verifier is checked: a wrong verifier gets 400 and uses up the code, and a
    // retry with the right one gets 409. The entry stays in the map, which is how a used code is
    // told from an unknown one.
    entry.used = true;
    if (s256(verifier) != entry.challenge) return Reply::error(400, QStringLiteral("social_state_mismatch"));
    const auto account = accounts_.constFind(entry.email.toLower());
    // Reached when the code was issued for an e-mail without an account. The cause is in "reason",
    // in a plain JSON body with status 403.
    if (account == accounts_.constEnd()) return Reply::json(QJsonObject{{QStringLiteral("reason"), QStringLiteral("not_linked")}}, 403);
    return signIn(account->user);
}

Reply FakeBusinessAuth::signup(const RecordedRequest& r) {
    const QJsonObject body = r.json.toObject();
    const QString action = r.queryValue(QStringLiteral("action"));
    // The first step only stores a pending sign-up under a random ref; the account does not exist
    // until signup_confirm brings the ref back with the code.
    if (action == QLatin1String("signup_start")) {
        const QString email = text(body.value(QStringLiteral("email"))).trimmed();
        const QString password = text(body.value(QStringLiteral("password")));
        const QString name = text(body.value(QStringLiteral("name"))).trimmed();
        static const QRegularExpression shape(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
        // The form is checked before the e-mail is looked up, so a 7-character password gets 422
        // even if the address is taken. The pattern wants one @, no spaces, and a dot with text on
        // both sides after the @.
        if (name.isEmpty() || !shape.match(email).hasMatch() || password.size() < 8 ||
            text(body.value(QStringLiteral("terms"))) != QLatin1String("1"))
            return Reply::error(422, QStringLiteral("invalid_form"), QStringLiteral("Check the form and try again."));
        if (hasAccount(email))
            return Reply::error(409, QStringLiteral("email_taken"), QStringLiteral("This e-mail already has an account."));
        const QString ref = QString::fromLatin1(randomBytes(8).toHex());
        // Drawn from 0 to 999999 and padded to six digits, so 42 becomes "000042".
        const QString code = QStringLiteral("%1").arg(QRandomGenerator::system()->bounded(1000000), 6, 10, QLatin1Char('0'));
        // Taken when the sign-up starts, so one that is never confirmed leaves a gap in the ids.
        const qint64 id = nextUserId_++;
        QJsonObject user{{QStringLiteral("id"), id}, {QStringLiteral("name"), name}, {QStringLiteral("email"), email}};
        const QString company = text(body.value(QStringLiteral("company_name")));
        if (!company.isEmpty()) user.insert(QStringLiteral("company_name"), company);
        signups_.insert(ref, PendingSignup{email, password, user, code});
        lastSignupCode_ = code;
        QJsonObject reply{{QStringLiteral("ok"), true},
                          {QStringLiteral("ref"), ref},
                          {QStringLiteral("message"), QStringLiteral("We sent a 6-digit code to %1.").arg(email)}};
        if (showSignupCode_) reply.insert(QStringLiteral("qa_code"), code);
        return Reply::json(reply);
    }
    if (action == QLatin1String("signup_confirm")) {
        const QString ref = text(body.value(QStringLiteral("ref")));
        const auto it = signups_.constFind(ref);
        if (it == signups_.constEnd())
            return Reply::error(404, QStringLiteral("signup_not_found"), QStringLiteral("This sign-up has expired. Start again."));
        // A wrong code leaves the pending sign-up in place, so the client can try again with the
        // same ref.
        if (text(body.value(QStringLiteral("code"))) != it->code)
            return Reply::error(422, QStringLiteral("wrong_code"), QStringLiteral("The code is not right."));
        // `it` points into signups_, so the account must be added before the entry is removed.
        // Once it is gone, a repeated confirm gets 404.
        addAccount(it->email, it->password, it->user);
        signups_.remove(ref);
        return Reply::json(QJsonObject{{QStringLiteral("ok"), true}});
    }
    return Reply::error(404, QStringLiteral("unknown_action"));
}

// Saves the accounts and the id counter only; issued tokens, social codes and pending sign-ups are
// left out. Salt and hash are raw bytes, so they are written as Base64 to fit in JSON text.
QJsonObject FakeBusinessAuth::stateJson() const {
    QJsonArray accounts;
    for (auto it = accounts_.constBegin(); it != accounts_.constEnd(); ++it)
        accounts.append(QJsonObject{{QStringLiteral("email"), it.key()},
                                    {QStringLiteral("salt"), QString::fromLatin1(it->salt.toBase64())},
                                    {QStringLiteral("password_sha256"), QString::fromLatin1(it->passwordHash.toBase64())},
                                    {QStringLiteral("user"), it->user}});
    return QJsonObject{{QStringLiteral("accounts"), accounts}, {QStringLiteral("next_user_id"), nextUserId_}};
}

void FakeBusinessAuth::restoreState(const QJsonObject& state) {
    for (const QJsonValue& v : state.value(QStringLiteral("accounts")).toArray()) {
        const QJsonObject a = v.toObject();
        const QString email = a.value(QStringLiteral("email")).toString().trimmed().toLower();
        // Accounts already present win over saved ones, so those added before the restore keep
        // their password and user record.
        if (email.isEmpty() || accounts_.contains(email)) continue;
        // Inserted directly because addAccount needs the password itself, and only its salt and
        // hash were saved.
        accounts_.insert(email, Account{QByteArray::fromBase64(a.value(QStringLiteral("salt")).toString().toLatin1()),
                                        QByteArray::fromBase64(a.value(QStringLiteral("password_sha256")).toString().toLatin1()),
                                        a.value(QStringLiteral("user")).toObject()});
    }
    // The counter never moves back, so ids already given out are not used again: at 100 with a
    // saved 57 it stays at 100. A missing value reads as 0 and changes nothing.
    nextUserId_ = std::max<qint64>(nextUserId_, state.value(QStringLiteral("next_user_id")).toInteger());
}

}  // namespace quilta::test
