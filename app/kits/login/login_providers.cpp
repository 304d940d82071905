/*
 * Finds out which sign-in providers to offer. load() answers from a process-wide cache while the
 * entry is fresh; otherwise it asks the server, checks the status and the "ok" flag, lets
 * fromJson() read the states and stores the result. Failures end in defaults(), which depends on
 * the platform. providerName() supplies the keys that fromJson() looks for, and the login texts
 * use the same names.
 */
#include "login_providers.h"

#include "core/base/clock.h"
#include "core/base/json.h"
#include "core/net/app_config.h"

#include <QCoro/QCoroNetworkReply>
#include <QtCore/QHash>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QLoggingCategory>
#include <QtCore/QPointer>
#include <QtCore/QUrlQuery>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>

Q_LOGGING_CATEGORY(lcLoginKit, "vareno-login")

namespace quilta {

namespace {

struct CacheEntry {
    qint64 fetchedAtMs = 0;
    VarenoLoginProviders providers;
};

QHash<QString, CacheEntry>& cache() {
    static QHash<QString, CacheEntry> entries;
    return entries;
}

// The kit's own client: no session headers, no cookies of the application's.
QNetworkAccessManager& kitClient() {
    // Created on first use, without a parent; QPointer turns null if the manager is destroyed, and
    // the next call then makes a new one. Qt allows its use only on the thread that created it.
    static QPointer<QNetworkAccessManager> nam;
    if (!nam) nam = new QNetworkAccessManager();
    return *nam;
}

}  // namespace

// These strings are also JSON keys and text-table keys, so changing one affects parsing and labels
// alike. A value outside the enum gives an empty string.
QString providerName(VarenoLoginProvider provider) {
    switch (provider) {
    case VarenoLoginProvider::dorvex: return QStringLiteral("dorvex");
    case VarenoLoginProvider::google: return QStringLiteral("google");
    case VarenoLoginProvider::apple: return QStringLiteral("apple");
    case VarenoLoginProvider::facebook: return QStringLiteral("facebook");
    }
    return {};
}

VarenoLoginProviders VarenoLoginProviders::defaults(const QString& platform) {
    QMap<VarenoLoginProvider, VarenoProviderState> s;
    s.insert(VarenoLoginProvider::dorvex, {true, false});
    // Each pair is {enabled, soon}. The platform is compared exactly, so only lower-case "ios"
    // turns Google off.
    s.insert(VarenoLoginProvider::google, {platform != QLatin1String("ios"), false});
    s.insert(VarenoLoginProvider::apple, {false, true});
    s.insert(VarenoLoginProvider::facebook, {false, true});
    return VarenoLoginProviders(s);
}

VarenoLoginProviders VarenoLoginProviders::fromJson(const QJsonValue& reply) {
    const QJsonValue providers = reply.toObject().value(QStringLiteral("providers"));
    if (!providers.isObject()) return defaults(QStringLiteral("web"));
    const QJsonObject map = providers.toObject();
    QMap<VarenoLoginProvider, VarenoProviderState> s;
    for (VarenoLoginProvider p : kLoginProviders) {
        const QJsonValue entry = map.value(providerName(p));
        // A provider absent from the reply gets no entry and reads as neither enabled nor soon;
        // its built-in default is not mixed in.
        if (!entry.isObject()) continue;
        const QJsonObject o = entry.toObject();
        // Only a real boolean true counts; "true" or 1 do not.
        s.insert(p, {o.value(QStringLiteral("enabled")) == QJsonValue(true), o.value(QStringLiteral("soon")) == QJsonValue(true)});
    }
    return VarenoLoginProviders(s);
}

void VarenoLoginProviders::resetForTest() { cache().clear(); }

// The parameters are taken by value because the coroutine still needs them after it has been
// suspended.
QCoro::Task<VarenoLoginProviders> VarenoLoginProviders::load(QString product, QString platform) {
    const QString key = product + QLatin1Char('/') + platform;
    const qint64 now = Clock::I().nowMs();
    const auto hit = cache().constFind(key);
    // With 300000 ms, an entry aged 299999 ms is used and one aged 300000 is not. The last test
    // rejects entries stamped in the future, which would otherwise stay fresh after the clock is
    // set back.
    if (hit != cache().constEnd() && now - hit->fetchedAtMs < kCacheMs && now >= hit->fetchedAtMs) {
        VarenoLoginProviders cached = hit->providers;
        co_return cached;
    }

    QUrl url = AppConfig::dorvexUrl(QString::fromLatin1(kPath));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("product"), product);
    query.addQueryItem(QStringLiteral("platform"), platform);
    url.setQuery(query);
    QNetworkRequest request(url);
    request.setTransferTimeout(kTimeoutMs);
    request.setRawHeader("Accept", "application/json");

    QNetworkReply* reply = kitClient().get(request);
    co_await qCoro(reply).waitForFinished();
    // Deletion waits for the event loop, and nothing below suspends, so the reply can still be
    // read here.
    reply->deleteLater();
    // Without an HTTP answer, as after a timeout, the attribute is invalid and toInt() gives 0.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Statuses up to 499 are answers; 500 and above, and no answer at all, are failures.
    if (status <= 0 || status >= 500) {
        qCInfo(lcLoginKit) << "providers unavailable, status" << status;
        co_return defaults(platform);
    }
    const QJsonDocument doc = QJsonDocument::fromJson(reply->readAll());
    if (!doc.isObject() || doc.object().value(QStringLiteral("ok")) != QJsonValue(true)) co_return defaults(platform);
    VarenoLoginProviders loaded = fromJson(doc.object());
    // The clock is read again so that the age counts from the answer, not from before the wait.
    cache().insert(key, CacheEntry{Clock::I().nowMs(), loaded});
    co_return loaded;
}

}  // namespace quilta
