/*
 * Turns each account operation into one request through the shared Api object and shapes the JSON
 * that comes back. A public method builds its path, query and body as named locals, most of them
 * with a helper of the anonymous namespace, then awaits the call and reads the reply. Sign-in,
 * sign-up start and deletion check replies become small structs, while the workspace, preference
 * and ticket replies are handed on as raw JSON. Nothing is kept between calls, so the caller
 * carries what a later step needs, such as the reference from signupStart that signupConfirm sends
 * back.
 */
#include "api/account/account_api.h"

#include "core/base/json.h"
#include "core/net/api.h"
#include "core/text/app_lang.h"

namespace quilta {

namespace {

// Qt reads a missing key as undefined, which is not the same as JSON null, so both are tested. An
// empty string, 0 or false counts as present.
bool accountPresent(const QJsonObject& o, const QString& key) {
    const QJsonValue v = o.value(key);
    return !v.isUndefined() && !v.isNull();
}

// Requests are built outside the coroutines, so that no temporary sits in a co_await expression.
DorvexPostOptions passwordLoginOptions(const QString& email, const QString& password) {
    // A form body, never the address: the password must not reach a URL or a log.
    const ApiParams form{{QStringLiteral("email"), email},
                         {QStringLiteral("password"), password},
                         {QStringLiteral("platform"), QStringLiteral("macos")},
                         {QStringLiteral("device_label"), QStringLiteral("QUILTA")}};
    // Signing in is what yields the token, so none is attached. Designated initialisers leave the
    // other options at their defaults and must keep the order in which the struct declares its
    // fields.
    return DorvexPostOptions{.auth = false, .form = form};
}

// Sends the same platform and device label as the password login, but through the json option
// instead of form.
DorvexPostOptions socialExchangeOptions(const QString& code, const QString& verifier) {
    const ApiParams body{{QStringLiteral("code"), code},
                         {QStringLiteral("verifier"), verifier},
                         {QStringLiteral("platform"), QStringLiteral("macos")},
                         {QStringLiteral("device_label"), QStringLiteral("QUILTA")}};
    return DorvexPostOptions{.auth = false, .json = JsonBody(body)};
}

// The "terms" value is fixed and SignupRequest has no field for it, so the user's agreement has to
// be settled before signupStart is called. The company name goes in for both kinds, with whatever
// the request holds.
JsonBody signupStartBody(const SignupRequest& r) {
    const ApiParams body{{QStringLiteral("platform"), QStringLiteral("android")},
                         {QStringLiteral("ui_lang"), AppLang::apiLang()},
                         {QStringLiteral("kind"), r.kind},
                         {QStringLiteral("company_name"), r.companyName},
                         {QStringLiteral("name"), r.name},
                         {QStringLiteral("email"), r.email},
                         {QStringLiteral("password"), r.password},
                         {QStringLiteral("terms"), QStringLiteral("1")},
                         {QStringLiteral("friend_code"), r.friendCode}};
    return JsonBody(body);
}

// The reference must be the one that signupStart returned in SignupStarted::ref; the code is what
// the user enters.
JsonBody signupConfirmBody(const QString& ref, const QString& code) {
    const ApiParams body{{QStringLiteral("ref"), ref}, {QStringLiteral("code"), code}, {QStringLiteral("ui_lang"), AppLang::apiLang()}};
    return JsonBody(body);
}

// The confirmation word is a constant, so nothing here asks the user again: the question must be
// put before deleteAccount is called.
DorvexPostOptions deleteAccountOptions() {
    DorvexPostOptions options;
    options.json = JsonBody(QJsonObject{{QStringLiteral("action"), QStringLiteral("delete")},
                                        {QStringLiteral("confirm"), QStringLiteral("DELETE")},
                                        {QStringLiteral("platform"), QStringLiteral("macos")}});
    options.query = Api::langQuery();
    return options;
}

// The read names the language "ui_lang", while the save below names it "lang" in its body. The two
// keys are not interchangeable.
ApiParams notificationTypesQuery(const QString& lang) {
    return ApiParams{{QStringLiteral("product"), QStringLiteral("quilta")}, {QStringLiteral("ui_lang"), lang}};
}

// An unset general switch is left out, whereas false is sent as a real value. With general = false
// and no changes the body is {"product": "quilta", "lang": lang, "general": false}. With neither
// given, the body still has product and lang.
DorvexPostOptions notificationTypesSave(std::optional<bool> general, const QJsonObject& changes, const QString& lang) {
    QJsonObject body{{QStringLiteral("product"), QStringLiteral("quilta")}, {QStringLiteral("lang"), lang}};
    if (general) body.insert(QStringLiteral("general"), *general);
    if (!changes.isEmpty()) body.insert(QStringLiteral("changes"), changes);
    DorvexPostOptions options;
    options.json = JsonBody(body);
    return options;
}

// Unlike notificationTypesSave, this puts "changes" in the body even when it is empty.
DorvexPostOptions accountNoticesSave(const QJsonObject& changes, const QString& lang) {
    DorvexPostOptions options;
    options.json = JsonBody(QJsonObject{{QStringLiteral("changes"), changes}, {QStringLiteral("lang"), lang}});
    return options;
}

DorvexPostOptions mailTicketOptions(int timeoutMs) {
    DorvexPostOptions options;
    options.json = JsonBody(QJsonObject{{QStringLiteral("action"), QStringLiteral("webmail_ticket")}});
    options.timeoutMs = timeoutMs;
    return options;
}

// Reads only the top-level "token" and "user", with none of the fallbacks of the password login.
// No e-mail is filled in either, as the exchange is called without one.
SignInReply exchangeReply(const QJsonObject& reply) {
    SignInReply out;
    out.token = asStr(reply.value(QStringLiteral("token")));
    out.user = asMap(reply.value(QStringLiteral("user")));
    return out;
}

SignupStarted signupStarted(const QJsonObject& reply) {
    SignupStarted out;
    out.ref = asStr(reply.value(QStringLiteral("ref")));
    out.message = asStr(reply.value(QStringLiteral("message")));
    out.qaCode = asStr(reply.value(QStringLiteral("qa_code")));
    return out;
}

}  // namespace

DeletionCheck DeletionCheck::fromJson(const QJsonObject& reply) {
    DeletionCheck out;
    // The comparison covers the type as well as the value, so a missing or null "can_delete" also
    // leaves deletion refused.
    out.allowed = reply.value(QStringLiteral("can_delete")) == QJsonValue(true);
    out.message = asStr(reply.value(QStringLiteral("message")));
    return out;
}

QString AccountApi::loginReplyToken(const QJsonObject& reply) {
    // The order decides when several keys are present: {"access_token": "A", "data": {"token":
    // "B"}} gives "A". Presence ends the search, not content, so {"token": "", "access_token":
    // "A"} gives an empty token.
    for (const char* key : {"token", "access_token", "auth_token"}) {
        const QString k = QString::fromLatin1(key);
        if (accountPresent(reply, k)) return asStr(reply.value(k));
    }
    const QJsonObject data = asMap(reply.value(QStringLiteral("data")));
    if (accountPresent(data, QStringLiteral("token"))) return asStr(data.value(QStringLiteral("token")));
    return {};
}

QJsonObject AccountApi::loginReplyUser(const QJsonObject& reply, const QString& email) {
    const QJsonObject topUser = asMap(reply.value(QStringLiteral("user")));
    // An empty top-level "user" counts as none, and "data" is read instead. This choice does not
    // depend on where loginReplyToken found the token, so the two may come from different levels
    // of one reply.
    const QJsonObject source = !topUser.isEmpty() ? reply : asMap(reply.value(QStringLiteral("data")));
    QJsonObject user = asMap(source.value(QStringLiteral("user")));
    // After this step the record has an "email" entry even when the reply held no user at all.
    if (asStr(user.value(QStringLiteral("email"))).isEmpty()) user.insert(QStringLiteral("email"), email);
    return user;
}

// The parameters are taken by value because the coroutine outlives the call that starts it.
// `email` is read again after the co_await, when a reference to the caller's string could already
// dangle.
QCoro::Task<SignInReply> AccountApi::passwordLogin(QString email, QString password) {
    const DorvexPostOptions options = passwordLoginOptions(email, password);
    const QString path = QString::fromLatin1(kPasswordLoginPath);
    const QJsonObject reply = co_await Api::I().dorvexPost(path, options);
    SignInReply out;
    out.token = loginReplyToken(reply);
    out.user = loginReplyUser(reply, email);
    co_return out;
}

QCoro::Task<SignInReply> AccountApi::socialExchange(QString code, QString verifier) {
    const DorvexPostOptions options = socialExchangeOptions(code, verifier);
    const QString path = QString::fromLatin1(kSocialExchangePath);
    const QJsonObject reply = co_await Api::I().dorvexPost(path, options);
    co_return exchangeReply(reply);
}

// The sign-up paths already carry their "action" in the query part, so only the JSON body is
// passed along.
QCoro::Task<SignupStarted> AccountApi::signupStart(SignupRequest request) {
    const JsonBody json = signupStartBody(request);
    const QString path = QString::fromLatin1(kSignupStartPath);
    const QJsonObject reply = co_await Api::I().chatPublic(path, json);
    co_return signupStarted(reply);
}

// The reply is dropped: completing without an exception is the success signal. No token comes out,
// so a session needs a sign-in call of its own.
QCoro::Task<void> AccountApi::signupConfirm(QString ref, QString code) {
    const JsonBody json = signupConfirmBody(ref, code);
    const QString path = QString::fromLatin1(kSignupConfirmPath);
    co_await Api::I().chatPublic(path, json);
}

// Reads the same path that deleteAccount posts to; the GET only asks.
QCoro::Task<DeletionCheck> AccountApi::deletionCheck() {
    const QString path = QString::fromLatin1(kAccountPath);
    const ApiParams query = Api::langQuery();
    const QJsonObject reply = co_await Api::I().dorvexGet(path, query);
    co_return DeletionCheck::fromJson(reply);
}

// Does not run deletionCheck first, so a caller that wants the server's explanation beforehand
// must ask for it separately.
QCoro::Task<QString> AccountApi::deleteAccount() {
    const QString path = QString::fromLatin1(kAccountPath);
    const DorvexPostOptions options = deleteAccountOptions();
    const QJsonObject reply = co_await Api::I().dorvexPost(path, options);
    co_return asStr(reply.value(QString::fromLatin1("message")));
}

// The whole reply is returned: WorkspaceSummary::fromJson expects its "plan" object,
// workspaceMembersOf the reply itself.
QCoro::Task<QJsonObject> AccountApi::workspace() {
    const QString path = QString::fromLatin1(kWorkspacePath);
    ApiParams query;
    query.set(QString::fromLatin1("ui_lang"), AppLang::apiLang());
    co_return co_await Api::I().dorvexGet(path, query);
}

QCoro::Task<QJsonObject> AccountApi::notificationTypes(QString lang) {
    const QString path = QString::fromLatin1(kNotificationTypesPath);
    const ApiParams query = notificationTypesQuery(lang);
    co_return co_await Api::I().dorvexGet(path, query);
}

QCoro::Task<QJsonObject> AccountApi::saveNotificationTypes(std::optional<bool> general, QJsonObject changes, QString lang) {
    const QString path = QString::fromLatin1(kNotificationTypesPath);
    const DorvexPostOptions options = notificationTypesSave(general, changes, lang);
    co_return co_await Api::I().dorvexPost(path, options);
}

QCoro::Task<QJsonObject> AccountApi::accountNotices() {
    const QString path = QString::fromLatin1(kAccountNoticesPath);
    const ApiParams query = Api::langQuery();
    co_return co_await Api::I().dorvexGet(path, query);
}

QCoro::Task<QJsonObject> AccountApi::saveAccountNotices(QJsonObject changes, QString lang) {
    const QString path = QString::fromLatin1(kAccountNoticesPath);
    const DorvexPostOptions options = accountNoticesSave(changes, lang);
    co_return co_await Api::I().dorvexPost(path, options);
}

QCoro::Task<QJsonObject> AccountApi::mailTicket(int timeoutMs) {
    const QString path = QString::fromLatin1(kMailTicketPath);
    const DorvexPostOptions options = mailTicketOptions(timeoutMs);
    co_return co_await Api::I().dorvexPost(path, options);
}

}  // namespace quilta
