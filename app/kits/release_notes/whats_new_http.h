#pragma once
// The kit's HTTP GET: its own network access manager that keeps no cookies and sends no
// credentials (the feed and the pictures are public, and the application's own client would add
// the business session cookie on that host), every step bounded by a time-out of the kit's clock.
#include "app_export.h"

#include <QCoro/QCoroTask>
#include <QtCore/QByteArray>
#include <QtCore/QUrl>

#include <optional>

class QNetworkAccessManager;
class QObject;

namespace quilta::whatsnew {

struct WhatsNewGetLimits {
    int stepMs = 4000;  // until the request is sent, then until the response headers arrive
    int bodyMs = 4000;  // for the whole body once the headers are in
};

// A network access manager with a cookie jar that keeps nothing.
QUILTA_APP_EXPORT QNetworkAccessManager* makeWhatsNewNetwork(QObject* parent);

// The body of a status-200 answer, or none on any other status, failure or time-out. The
// connection is closed in every case.
QUILTA_APP_EXPORT QCoro::Task<std::optional<QByteArray>> whatsNewGet(QNetworkAccessManager* network, QUrl url,
                                                                     WhatsNewGetLimits limits);

}  // namespace quilta::whatsnew
