/*
 * Turns each request for notification preferences into a JSON object or a thrown ApiError. The
 * push backend forwards to the shared SaasApi, whose call builds the request, waits for the reply
 * and judges it. The token sits in memory and call does not load it, so load has to finish first
 * for a request to carry it. The plan lookup goes through the session's API client and uses none
 * of this state.
 */
#include "mail/core/saas.h"

#include "core/base/reply_wait.h"
#include "core/net/api_client.h"
#include "core/net/app_config.h"
#include "mail/core/api.h"
#include "mail/core/app_state.h"
#include "mail/core/config.h"
#include "mail/core/models.h"
#include "mail/l10n/lang.h"
#include "platform/secure_store.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QUrlQuery>
#include <QtNetwork/QNetworkReply>

namespace lettra {

namespace {
std::unique_ptr<SaasApi>& mailSaasSlot() {
    static std::unique_ptr<SaasApi> slot;
    return slot;
}
}  // namespace

// Built on first use, with no token until load runs. resetForTest destroys the object, so a
// reference kept across it dangles.
SaasApi& SaasApi::instance() {
    auto& slot = mailSaasSlot();
    if (!slot) slot = std::make_unique<SaasApi>();
    return *slot;
}

void SaasApi::resetForTest() { mailSaasSlot().reset(); }

SaasApi::SaasApi() : client_(std::make_unique<quilta::ApiClient>()) { client_->setTimeouts({15000, 60000, 60000}); }

// Defined here because the header only forward-declares ApiClient, and the unique_ptr needs the
// complete type to delete it.
SaasApi::~SaasApi() = default;

QCoro::Task<void> SaasApi::load() {
    const quilta::SecureStoreResult r = co_await AppState::instance().secure().read(QLatin1String(kTokenKey));
    token_ = (r.ok() && !r.value.isEmpty()) ? std::optional<QString>(r.value) : std::nullopt;
}

QString SaasApi::lang() { return KLang::saasCode(AppState::instance().effectiveLanguage()); }

QCoro::Task<void> SaasApi::forgetToken() {
    // Memory goes first, so a call that starts while the store removal is pending already leaves
    // the token out.
    token_.reset();
    co_await AppState::instance().secure().remove(QLatin1String(kTokenKey));
}

QCoro::Task<QJsonObject> SaasApi::call(std::optional<QJsonObject> json, bool post) {
    QUrl url = quilta::AppConfig::dorvexUrl(QLatin1String(kPath));
    QUrlQuery q;
    q.addQueryItem(QStringLiteral("action"), QStringLiteral("notify_prefs"));
    if (!post) q.addQueryItem(QStringLiteral("lang"), lang());
    url.setQuery(q);
    QNetworkRequest request(url);
    request.setRawHeader("Accept", "application/json");
    request.setRawHeader("X-Lettra-Platform", "android");
    request.setRawHeader("X-Lettra-Dist", AppConfig::kDistHeader);
    request.setRawHeader("X-Lettra-Lang", lang().toUtf8());
    if (token_) request.setRawHeader("Authorization", "Bearer " + token_->toUtf8());
    QNetworkReply* raw = nullptr;
    if (post) {
        QJsonObject body = json.value_or(QJsonObject{});
        // Overwrites a "lang" the caller put in; a post without json still sends an object holding
        // just "lang".
        body.insert(QStringLiteral("lang"), lang());
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        raw = client_->post(request, QJsonDocument(body).toJson(QJsonDocument::Compact));
    } else {
        raw = client_->get(request);
    }
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(raw, [](QNetworkReply* r) { r->deleteLater(); });
    co_await quilta::replyFinished(reply.get());
    const QVariant statusAttr = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Only a failure without an HTTP status ends here. A 404 or 500 also sets error(), but its
    // body may name the reason, so it is read below.
    if (reply->error() != QNetworkReply::NoError && !statusAttr.isValid())
        throw ApiError(0, QStringLiteral("network"), reply->errorString());
    const int status = statusAttr.toInt();
    const QJsonDocument doc = QJsonDocument::fromJson(reply->readAll());
    const QJsonObject map = doc.isObject() ? doc.object() : QJsonObject{};
    reply.reset();
    if (status == 401) co_await forgetToken();
    const QJsonValue ok = map.value(QStringLiteral("ok"));
    // A missing or non-boolean "ok" counts as success: 200 with {} returns an empty object, while
    // 200 with {"ok":false,"error":"rate"} throws with status 200 and the word "rate".
    if (status >= 200 && status <= 299 && !(ok.isBool() && !ok.toBool())) co_return map;
    QString word = rd::text(map.value(QStringLiteral("error")));
    if (word.isEmpty()) word = QStringLiteral("http_%1").arg(status);
    throw ApiError(status, word, rd::text(map.value(QStringLiteral("message"))), map);
}

QCoro::Task<QJsonObject> SaasApi::saveNotifyPrefs(QJsonObject changes) {
    const std::optional<QJsonObject> body = QJsonObject{{QStringLiteral("changes"), changes}};
    co_return co_await call(body, true);
}

QCoro::Task<QJsonObject> LettraSaasPushBackend::prefs() { co_return co_await SaasApi::instance().call(); }

QCoro::Task<QJsonObject> LettraSaasPushBackend::savePrefs(QJsonObject changes, QString lang) {
    Q_UNUSED(lang);
    co_return co_await SaasApi::instance().saveNotifyPrefs(changes);
}

QCoro::Task<QJsonObject> saasMailboxInfo() { co_return co_await AppState::instance().api().get(QStringLiteral("saas/me")); }

}  // namespace lettra
