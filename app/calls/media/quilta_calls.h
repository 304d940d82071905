#pragma once
// QuiltaCalls: the facade the call controller and the call screens use. Every operation is one
// named method with a small argument map; on the desktop (Linux, macOS, Windows) the method runs
// in process on DesktopCalls through the dispatch table of desktopDispatch(). Other platforms
// would send the same methods to a native engine over the channel "quilta_calls" (events on
// "quilta_calls/events"); no such engine exists, so that path fails every method.
//
// | method                      | arguments                       | reply                            |
// | "requestPermissions"        | {"video"}                       | {"audio": true, "camera": true}  |
// | "start"                     | {"iceServers", "isVideo", "callkit", "forceRelay"} | {"localVideo", "front", "audio", "video", "audioFound", "videoFound"} |
// | "createOffer"               |                                 | none (event "call_offer")        |
// | "onRemoteOffer"             | {"sdp"}                         | none (event "call_answer")       |
// | "onRemoteAnswer"            | {"sdp"}                         | none                             |
// | "onRemoteIce"               | {"candidate": JSON text}        | none                             |
// | "toggleMute"                | {"muted"}                       | none                             |
// | "toggleCamera"              | {"enabled"}                     | none                             |
// | "callTone"                  | {"kind"}                        | none                             |
// | "dispose"                   |                                 | none                             |
// | "audioRoutes"               |                                 | {"routes": [system], "current": "system"} |
// | "setAudioRoute"             | {"id"}                          | true for "system"                |
// | "switchCamera"              |                                 | true (no camera switching here)  |
// | "useDevice"                 | {"kind": "audio"|"video"}       | true: the track now runs on the device that appeared |
// | "hasPermissions"            |                                 | {"audio": true, "camera": true}  |
// | "toggleSpeaker"             |                                 | none                             |
// | "requestBluetoothPermission"|                                 | true                             |
// | anything else               |                                 | fails: "Desktop call method: <name>" |
//
// Events (one broadcast, events()): {"type": "call_offer"|"call_answer", "sdp"},
// {"type": "call_ice", "candidate": {"candidate", "sdpMid", "sdpMLineIndex"}},
// {"type": "ice_state"|"connection", "state": upper-case state}, {"type": "remote_video"},
// {"type": "local_video", "front": true}, {"type": "local_sources", "audio", "video", "audioFound",
// "videoFound"} (what feeds the own tracks: "device", "test" or "none", and whether a missing
// device has appeared since).
#include "calls/media/desktop_calls.h"

#include <QCoro/QCoroTask>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <optional>

namespace quilta {

struct CallPermissions {
    bool audio = false;
    bool operator==(const CallPermissions&) const = default;
};

struct CallAudioRoute {
    QString id;
    QString type;
    QString name;
    bool operator==(const CallAudioRoute&) const = default;
};

struct CallAudioRoutes {
    QList<CallAudioRoute> routes;
    std::optional<QString> current;
    bool operator==(const CallAudioRoutes&) const = default;

    // "routes" (map elements with a non-empty "id"; "type" else the id; "name" trimmed) and
    // "current" when it is a text.
    static CallAudioRoutes fromMap(const QVariantMap& map);
};

class QuiltaCalls {
public:
    explicit QuiltaCalls(DesktopCalls& desktop);
    // The app's facade, over DesktopCalls::I().
    static QuiltaCalls& I();

    // Whether this platform runs the engine in process (Linux, macOS, Windows).
    static bool desktopPlatform();

    // One method with its arguments, as the channel would carry it. An invalid QVariant is "none".
    QCoro::Task<QVariant> invokeMethod(QString name, QVariantMap arguments = {});
    // The same with the reply taken as a map (none stays none).
    QCoro::Task<QVariant> invokeMapMethod(QString name, QVariantMap arguments = {});
    // The desktop's answer to one method (see the table above).
    static QCoro::Task<QVariant> desktopDispatch(DesktopCalls& desktop, QString name, QVariant arguments);

    QCoro::Task<CallPermissions> requestPermissions(bool video);
    QCoro::Task<QVariantMap> start(bool callkit, QVariantList iceServers, bool isVideo);
    QCoro::Task<void> createOffer();
    QCoro::Task<void> onRemoteOffer(QString sdp);
    QCoro::Task<void> onRemoteAnswer(QString sdp);
    // A map is sent as its JSON text.
    QCoro::Task<void> onRemoteIce(QVariant candidate);
    QCoro::Task<void> toggleMute(bool muted);
    QCoro::Task<void> toggleCamera(bool enabled);
    QCoro::Task<bool> switchCamera();
    // Takes up a device that appeared during the call ("audio" or "video").
    QCoro::Task<bool> useDevice(QString kind);
    QCoro::Task<void> callTone(QString kind);
    QCoro::Task<CallAudioRoutes> audioRoutes();
    QCoro::Task<bool> setAudioRoute(QString id);
    QCoro::Task<void> callkitAnswer(QString uuid);
    QCoro::Task<void> callkitSetMuted(QString uuid, bool muted);
    QCoro::Task<void> dispose();

    CallEventBus& events();
    DesktopCalls& desktop() { return desktop_; }

private:
    DesktopCalls& desktop_;
};

}  // namespace quilta
