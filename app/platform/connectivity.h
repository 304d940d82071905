#pragma once
// The machine's network connectivity as a list of connection kinds, from the platform's network
// information service. `Net` reads it; tests give `Net` a source of their own.
#include "app_export.h"

#include <QtCore/QList>
#include <QtCore/QObject>

#include <memory>
#include <optional>

namespace quilta {

enum class ConnectionKind {
    None,  // no connection at all
    WiFi,
    Ethernet,
    Cellular,
    Bluetooth,
    Vpn,
    Other,  // connected, kind unknown
};

using ConnectionKinds = QList<ConnectionKind>;

QUILTA_APP_EXPORT const char* connectionKindName(ConnectionKind kind);

class QUILTA_APP_EXPORT ConnectivitySource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // The current connection kinds, or none when the platform cannot tell.
    virtual std::optional<ConnectionKinds> query() = 0;

signals:
    // The full current list, each time the platform reports a change.
    void kindsChanged(const quilta::ConnectionKinds& kinds);
};

// QNetworkInformation when one of its backends loads; otherwise a source that never answers, so
// the application stays online.
QUILTA_APP_EXPORT std::unique_ptr<ConnectivitySource> makePlatformConnectivitySource();

}  // namespace quilta
