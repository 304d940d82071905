#pragma once
// Which social sign-in providers a product offers on a platform: asked from the business
// server's public list, cached for 300 s per product and platform, with built-in defaults when
// the list cannot be had.
#include "app_export.h"

#include <QCoro/QCoroTask>
#include <QtCore/QJsonValue>
#include <QtCore/QMap>
#include <QtCore/QString>

#include <array>

namespace quilta {

// In the order of the chips and of parsing.
enum class VarenoLoginProvider { dorvex = 0, google = 1, apple = 2, facebook = 3 };

inline constexpr std::array<VarenoLoginProvider, 4> kLoginProviders{
    VarenoLoginProvider::dorvex, VarenoLoginProvider::google, VarenoLoginProvider::apple, VarenoLoginProvider::facebook};

// "dorvex", "google", "apple", "facebook".
QUILTA_APP_EXPORT QString providerName(VarenoLoginProvider provider);

struct VarenoProviderState {
    bool enabled = false;
    bool soon = false;
    bool operator==(const VarenoProviderState&) const = default;
};

class QUILTA_APP_EXPORT VarenoLoginProviders {
public:
    static constexpr int kCacheMs = 300000;
    static constexpr int kTimeoutMs = 4000;
    static constexpr const char* kPath = "api/public/login_providers.php";

    VarenoLoginProviders() = default;
    explicit VarenoLoginProviders(QMap<VarenoLoginProvider, VarenoProviderState> states) : states_(std::move(states)) {}

    // The entry, or neither enabled nor soon when there is none.
    VarenoProviderState operator[](VarenoLoginProvider provider) const { return states_.value(provider); }
    bool operator==(const VarenoLoginProviders&) const = default;

    // Never fails: a failure, a refusal or an unreadable answer gives the defaults and caches
    // nothing, so the next call asks again.
    static QCoro::Task<VarenoLoginProviders> load(QString product = QStringLiteral("quilta"),
                                                  QString platform = QStringLiteral("web"));
    static VarenoLoginProviders defaults(const QString& platform = QStringLiteral("web"));
    // From a decoded reply: its "providers" object, or the "web" defaults when it has none.
    static VarenoLoginProviders fromJson(const QJsonValue& reply);

    // Tests: forget every cached entry.
    static void resetForTest();

private:
    QMap<VarenoLoginProvider, VarenoProviderState> states_;
};

}  // namespace quilta
