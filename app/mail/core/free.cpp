/*
 * Reads account, mailbox and server-discovery replies into value types, sends the mailbox
 * requests, and adapts the same API to the shared profile client. Requests go through the
 * AppState's api(). FreeApi lets an ApiError reach its caller, while the JSON and upload calls of
 * FreeProfileTransport convert it to the VarenoProfileException the profile side works with.
 */
#include "mail/core/free.h"

#include "mail/core/app_state.h"
#include "mail/core/config.h"
#include "mail/core/models.h"

namespace lettra {

namespace {

// Also reads maxMailboxes. Only text that does not parse takes the fallback; there is no range
// check, so 0 stays 0.
int mailPortOf(const QJsonValue& v, int fallback) {
    bool ok = false;
    const int n = rd::text(v).trimmed().toInt(&ok);
    return ok ? n : fallback;
}

VarenoProfileException mailProfileError(const ApiError& e) {
    // With code 0 the message is left out and only the error key is passed on.
    return VarenoProfileException(e.error(), e.code() == 0 ? std::nullopt : std::optional<QString>(e.message()));
}

}  // namespace

FreeServer FreeServer::fromJson(const QJsonValue& value, bool imap) {
    // A value that is no object reads as an empty one, so a missing server becomes an empty host
    // with "ssl" and the default port.
    const QJsonObject j = value.isObject() ? value.toObject() : QJsonObject{};
    FreeServer s;
    s.host = rd::text(j.value(QStringLiteral("host")));
    // Anything but "starttls" becomes "ssl", so the field holds one of two values.
    s.security = rd::text(j.value(QStringLiteral("security"))) == QLatin1String("starttls") ? QStringLiteral("starttls")
                                                                                             : QStringLiteral("ssl");
    const bool tls = s.security == QLatin1String("starttls");
    // The fallback depends on the security read above, so that must come first: 143 or 993 for
    // IMAP, 587 or 465 for SMTP, with the STARTTLS port first.
    s.port = mailPortOf(j.value(QStringLiteral("port")), imap ? (tls ? 143 : 993) : (tls ? 587 : 465));
    return s;
}

QJsonObject FreeServer::toJson() const {
    return {{QStringLiteral("host"), host.trimmed()}, {QStringLiteral("port"), port}, {QStringLiteral("security"), security}};
}

FreeMailbox FreeMailbox::fromJson(const QJsonObject& j) {
    FreeMailbox m;
    m.email = rd::text(j.value(QStringLiteral("email")));
    m.primary = rd::boolean(j.value(QStringLiteral("primary")));
    m.imap = FreeServer::fromJson(j.value(QStringLiteral("imap")), true);
    m.smtp = FreeServer::fromJson(j.value(QStringLiteral("smtp")), false);
    return m;
}

FreeAccount FreeAccount::fromJson(const QJsonObject& j) {
    FreeAccount a;
    a.email = rd::text(j.value(QStringLiteral("email")));
    a.maxMailboxes = mailPortOf(j.value(QStringLiteral("maxMailboxes")), 3);
    const QJsonValue list = j.value(QStringLiteral("mailboxes"));
    if (list.isArray())
        for (const QJsonValue& e : list.toArray())
            if (e.isObject()) a.mailboxes.append(FreeMailbox::fromJson(e.toObject()));
    return a;
}

FreeDiscovery FreeDiscovery::fromJson(const QJsonObject& j) {
    FreeDiscovery d;
    d.email = rd::text(j.value(QStringLiteral("email")));
    const QJsonValue source = j.value(QStringLiteral("source"));
    // A missing or null source becomes "none", while an empty text stays empty.
    d.source = (source.isUndefined() || source.isNull()) ? QStringLiteral("none") : rd::text(source);
    const QJsonValue provider = j.value(QStringLiteral("provider"));
    d.providerName = provider.isObject() ? rd::text(provider.toObject().value(QStringLiteral("name"))) : QString();
    d.imap = FreeServer::fromJson(j.value(QStringLiteral("imap")), true);
    d.smtp = FreeServer::fromJson(j.value(QStringLiteral("smtp")), false);
    d.username = rd::text(j.value(QStringLiteral("username")));
    d.appPassword = rd::boolean(j.value(QStringLiteral("appPassword")));
    return d;
}

// Maps an app language to one of the four codes sent to the server. The match is exact, so "pt-BR"
// gives "en".
QString FreeApi::langOf(const QString& code) {
    if (code == QLatin1String("fil")) return QStringLiteral("tl");
    if (code == QLatin1String("ja") || code == QLatin1String("pt") || code == QLatin1String("en")) return code;
    return QStringLiteral("en");
}

QCoro::Task<FreeAccount> FreeApi::me() {
    const QJsonObject r = co_await state_.api().get(QStringLiteral("free/me"));
    co_return FreeAccount::fromJson(rd::nested(r.value(QStringLiteral("account"))));
}

QCoro::Task<FreeDiscovery> FreeApi::discover(QString email, QString lang) {
    PostOptions o;
    // Discovery is sent with auth off; the other requests here leave it at its default.
    o.auth = false;
    o.json = quilta::OrderedJsonObject{{QStringLiteral("email"), email.trimmed()}, {QStringLiteral("lang"), lang}};
    const QJsonObject r = co_await state_.api().post(QStringLiteral("free/discover"), o);
    co_return FreeDiscovery::fromJson(r);
}

// The parameters are taken by value so that the coroutine keeps its own copies while the request
// is awaited; references could outlive the caller's temporaries.
QCoro::Task<QJsonObject> FreeApi::addMailbox(QString email, FreeServer imap, QString lang, QString password, FreeServer smtp,
                                             QString username) {
    PostOptions o;
    // Adding a mailbox sets its own limit of 90 seconds.
    o.timeoutMs = 90000;
    // Address and user name are trimmed here and the hosts in toJson(), but the password goes out
    // unchanged because spaces may belong to it.
    o.json = quilta::OrderedJsonObject{{QStringLiteral("email"), email.trimmed()}, {QStringLiteral("password"), password},
                                       {QStringLiteral("imap"), imap.toJson()},     {QStringLiteral("smtp"), smtp.toJson()},
                                       {QStringLiteral("username"), username.trimmed()}, {QStringLiteral("lang"), lang}};
    co_return co_await state_.api().post(QStringLiteral("accounts/add"), o);
}

QCoro::Task<QJsonObject> FreeApi::removeMailbox(QString email) {
    PostOptions o;
    // The address is sent exactly as given, without the trimming addMailbox() does.
    o.json = quilta::OrderedJsonObject{{QStringLiteral("email"), email}};
    co_return co_await state_.api().post(QStringLiteral("accounts/remove"), o);
}

QCoro::Task<QJsonObject> FreeProfileTransport::getJson(QString path, quilta::ProfileTextMap query) {
    GetOptions o;
    for (const auto& [key, value] : query) o.query.append({key, QVariant(value)});
    std::optional<ApiError> failure;
    try {
        co_return co_await state_.api().get(path, o);
    } catch (const ApiError& e) {
        failure = e;
    }
    // Reached only after the handler has stored an error, since success has already returned, so
    // failure holds a value here. Exceptions other than ApiError pass through unconverted.
    throw mailProfileError(*failure);
}

QCoro::Task<QJsonObject> FreeProfileTransport::postJson(QString path, QJsonObject body) {
    PostOptions o;
    // QJsonObject does not keep insertion order, so the order in which the caller added the keys
    // is not carried over.
    o.json = quilta::OrderedJsonObject::fromJsonObject(body);
    std::optional<ApiError> failure;
    try {
        co_return co_await state_.api().post(path, o);
    } catch (const ApiError& e) {
        failure = e;
    }
    throw mailProfileError(*failure);
}

QCoro::Task<QJsonObject> FreeProfileTransport::postFile(QString path, quilta::ProfileTextMap fields, QString filePath) {
    quilta::MultipartForm form;
    for (const auto& [k, v] : fields) form.addField(k, v);
    // The name "photo.jpg" is passed for every upload, whatever the file at filePath is called.
    form.addFile(QStringLiteral("file"), filePath, QStringLiteral("photo.jpg"));
    PostOptions o;
    o.form = form;
    std::optional<ApiError> failure;
    try {
        co_return co_await state_.api().post(path, o);
    } catch (const ApiError& e) {
        failure = e;
    }
    throw mailProfileError(*failure);
}

QCoro::Task<QByteArray> FreeProfileTransport::getBytes(QString path) {
    // An address of the mail server itself is fetched by its path under the REST interface.
    const QUrl address(path);
    // Relative paths and addresses of other origins are handed on as they are, and so is an
    // address of the mail server outside the REST root.
    if (!address.scheme().isEmpty() && AppConfig::isMailOrigin(address)) {
        const QString root = AppConfig::apiUrl(QString()).path();
        if (address.path().startsWith(root)) {
            // Leaves the part after the root: "/api/mobile/v1/free/photo?s=2" becomes
            // "free/photo?s=2".
            path = address.path().mid(root.size());
            // The query stays percent-encoded, so an escaped "&" inside a value is not taken for a
            // separator.
            if (address.hasQuery()) path += QLatin1Char('?') + address.query(QUrl::FullyEncoded);
        }
    }
    // Errors are not converted here, so the caller sees the ApiError itself.
    co_return co_await state_.api().bytes(path);
}

bool FreeProfileTransport::isOwnAddress(const QString& address) const {
    const QUrl url(address);
    // The origin alone is not enough: the path must also lie under the REST root, the same
    // condition under which getBytes() shortens an address. A relative path has no scheme and
    // gives false.
    return url.isValid() && !url.scheme().isEmpty() && AppConfig::isMailOrigin(url) &&
           url.path().startsWith(AppConfig::apiUrl(QString()).path());
}

std::shared_ptr<quilta::VarenoProfileClient> freeProfileClient(AppState& state) {
    // The client receives the transport as a shared_ptr and no other reference to it is kept here.
    return std::make_shared<quilta::VarenoProfileClient>(std::make_shared<FreeProfileTransport>(state),
                                                         QString::fromLatin1(FreeProfileTransport::kBasePath));
}

}  // namespace lettra
