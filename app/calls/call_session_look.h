#pragma once
// What the in-call screen shows, worked out from the call, the media engine and the media
// connection without any pixels: the phase and its status text, which pictures are shown, the
// colour set, and the texts and icons of the audio outputs.
#include "app_export.h"
#include "calls/call_models.h"
#include "calls/media/quilta_calls.h"

#include <QtCore/QString>

#include <optional>

namespace quilta {

enum class CallPhase { calling, ringing, connecting, active, reconnecting };

struct QUILTA_APP_EXPORT CallSessionLook {
    bool video = false;          // a video call
    bool remotePicture = false;  // the other side's picture fills the page
    bool localPreview = false;   // the own camera picture is shown somewhere
    bool localFull = false;      // … filling the page (no remote picture)
    bool inset = false;          // … as the small inset over the remote picture
    CallPhase phase = CallPhase::calling;
    bool lightPalette = false;   // a connected call without a picture
    bool overVideo = false;      // the status line sits over a picture
    QString statusText;
    bool operator==(const CallSessionLook&) const = default;
};

QUILTA_APP_EXPORT CallSessionLook callSessionLook(const ActiveCallSession& call, const std::optional<CallEngineState>& engine,
                                                  const CallMediaState& media, bool cameraEnabled, qint64 nowMs);

// Whole seconds as "MM:SS" below an hour, else "H:MM:SS".
QUILTA_APP_EXPORT QString callDuration(qint64 seconds);

// The texts of an audio output, by its type.
QUILTA_APP_EXPORT QString audioRouteLabel(const CallAudioRoute& route);
QUILTA_APP_EXPORT QString audioRouteSubtitle(const CallAudioRoute& route);
// The icon of a route type or id: ear, loudspeaker, Bluetooth mark or headphones.
QUILTA_APP_EXPORT QString audioRouteIcon(const QString& kind);

// The audio output button: the current route's id (else the first route's), whether it is
// highlighted, its icon and the name announced for it.
struct QUILTA_APP_EXPORT CallAudioButtonLook {
    std::optional<QString> current;
    bool highlighted = false;
    QString icon;
    QString semanticLabel;
    bool operator==(const CallAudioButtonLook&) const = default;
};
QUILTA_APP_EXPORT CallAudioButtonLook callAudioButtonLook(const std::optional<CallAudioRoutes>& routes);

// The microphone and camera buttons. Without the device the button is shown off and says so;
// it can be pressed again once the device has appeared (pressing it switches to the device).
struct QUILTA_APP_EXPORT CallDeviceButtonLook {
    QString icon;
    QString label;
    bool highlighted = false;  // shown off
    bool enabled = true;
    bool takesDevice = false;  // pressing it switches the call to the device that appeared
    bool operator==(const CallDeviceButtonLook&) const = default;
};
QUILTA_APP_EXPORT CallDeviceButtonLook callMicButtonLook(const std::optional<CallEngineState>& engine, bool muted);
QUILTA_APP_EXPORT CallDeviceButtonLook callCameraButtonLook(const std::optional<CallEngineState>& engine, bool cameraEnabled);
// The line that says test sources are sent instead of the devices; empty when they are not.
QUILTA_APP_EXPORT QString callTestSourcesNotice(const std::optional<CallEngineState>& engine);

}  // namespace quilta
