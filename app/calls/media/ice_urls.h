#pragma once
// ICE server addresses in the forms webrtcbin takes. It has one STUN server, written
// "stun://host:port" (the browser form "stun:host:port" is dropped with only a log line), and
// any number of TURN servers added one by one as
// "turn(s)://user:password@host:port?transport=…" with the credentials percent-encoded (the
// browser form "turn:host:port" is refused).
#include "calls/media/call_engine_types.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

namespace quilta {

struct WebrtcIceConfig {
    QString stunServer;       // empty: none
    QStringList turnServers;  // in the order given
    bool operator==(const WebrtcIceConfig&) const = default;
};

// One URL in webrtcbin's form; empty for a scheme it cannot use or a URL without a host.
// STUN keeps no credentials; TURN without a user name gets none.
QString webrtcStunUrl(const QString& url);
QString webrtcTurnUrl(const QString& url, const QString& username, const QString& credential);

// The first STUN URL of all servers, and every TURN URL.
WebrtcIceConfig webrtcIceConfig(const QList<CallIceServer>& servers);

}  // namespace quilta
