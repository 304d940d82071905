/*
 * Translates Qt's reachability and transport medium into connection kinds. The factory picks a
 * source backed by Qt when a backend loads, else one that never answers. The Qt source computes
 * its answer afresh for each query and each change signal, so it keeps no state besides the
 * pointer to Qt's object.
 */
#include "connectivity.h"

#include <QtCore/QLoggingCategory>
#include <QtNetwork/QNetworkInformation>

namespace quilta {

namespace {

Q_LOGGING_CATEGORY(lcNet, "quilta-net")

class NetworkInformationSource final : public ConnectivitySource {
public:
    explicit NetworkInformationSource(QNetworkInformation* info) : info_(info) {
        // Both signals lead to the same report, as the answer depends on both properties. A change
        // of both can therefore emit the same list twice.
        connect(info_, &QNetworkInformation::reachabilityChanged, this, &NetworkInformationSource::report);
        connect(info_, &QNetworkInformation::transportMediumChanged, this, &NetworkInformationSource::report);
    }

    std::optional<ConnectionKinds> query() override { return current(); }

private:
    // Reachability is decided first, and the medium matters only when there is some connection.
    // Unknown reachability gives no answer, which differs from the definite `None` of a
    // disconnected machine.
    std::optional<ConnectionKinds> current() const {
        switch (info_->reachability()) {
        case QNetworkInformation::Reachability::Unknown:
            return std::nullopt;
        case QNetworkInformation::Reachability::Disconnected:
            return ConnectionKinds{ConnectionKind::None};
        // A network without internet access still counts as connected here.
        case QNetworkInformation::Reachability::Local:
        case QNetworkInformation::Reachability::Site:
        case QNetworkInformation::Reachability::Online:
            break;
        }
        switch (info_->transportMedium()) {
        case QNetworkInformation::TransportMedium::Ethernet: return ConnectionKinds{ConnectionKind::Ethernet};
        case QNetworkInformation::TransportMedium::WiFi: return ConnectionKinds{ConnectionKind::WiFi};
        case QNetworkInformation::TransportMedium::Cellular: return ConnectionKinds{ConnectionKind::Cellular};
        case QNetworkInformation::TransportMedium::Bluetooth: return ConnectionKinds{ConnectionKind::Bluetooth};
        case QNetworkInformation::TransportMedium::Unknown: break;
        }
        // Connected over an unknown medium: `Other`, so that it is not taken for being offline.
        return ConnectionKinds{ConnectionKind::Other};
    }

    void report() {
        // A backend that cannot tell says nothing; the last known state stays.
        if (const auto kinds = current()) emit kindsChanged(*kinds);
    }

    // Not owned: Qt keeps this single instance.
    QNetworkInformation* info_;
};

class SilentSource final : public ConnectivitySource {
public:
    std::optional<ConnectionKinds> query() override { return std::nullopt; }
};

}  // namespace

const char* connectionKindName(ConnectionKind kind) {
    switch (kind) {
    case ConnectionKind::None: return "none";
    case ConnectionKind::WiFi: return "wifi";
    case ConnectionKind::Ethernet: return "ethernet";
    case ConnectionKind::Cellular: return "mobile";
    case ConnectionKind::Bluetooth: return "bluetooth";
    case ConnectionKind::Vpn: return "vpn";
    case ConnectionKind::Other: return "other";
    }
    // Reached only by a value outside the enum; the switch has no default, so compilers can warn
    // when a new kind is left out.
    return "other";
}

std::unique_ptr<ConnectivitySource> makePlatformConnectivitySource() {
    // instance() stays null until a backend has been loaded, so an already loaded one is used
    // first and the pointer is fetched again after loading.
    if (QNetworkInformation::instance() || QNetworkInformation::loadDefaultBackend()) {
        if (auto* info = QNetworkInformation::instance()) {
            qCInfo(lcNet) << "connectivity from" << info->backendName();
            return std::make_unique<NetworkInformationSource>(info);
        }
    }
    qCInfo(lcNet) << "no connectivity backend; counting as online";
    return std::make_unique<SilentSource>();
}

}  // namespace quilta
