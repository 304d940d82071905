#pragma once
// What a call engine is made with and how it fails: where its sound and picture come from, which
// local addresses it offers, the ICE servers of one call, and the one error type of the engine.
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariantList>

#include <stdexcept>

namespace quilta {

struct CallEngineOptions {
    // Where the local sound and picture come from:
    // - Devices: the microphone and camera. A device that is missing or fails is simply not
    //   used: its track stays in the call (so the other side's sound and picture still arrive,
    //   and the device can be taken up once it appears) but carries silence for the sound and
    //   nothing at all for the picture.
    // - Test: generated test sources (a tone and a test picture), asked for by developers.
    // - DevicesElseTest: the devices, each replaced by its test source when it cannot be opened
    //   (the demo and the tests ask for this).
    enum class Sources { Devices, Test, DevicesElseTest };
    Sources sources = Sources::Devices;
    // The devices, as GStreamer source descriptions (gst-launch syntax).
    QString audioDevice = QStringLiteral("autoaudiosrc");
    QString videoDevice = QStringLiteral("v4l2src");
    // A device that has given no media this long after the start counts as failed (a device
    // that neither streams nor reports an error).
    int deviceStartMs = 4000;
    // With Devices: how often a missing device is looked for again during a call.
    int deviceWatchMs = 3000;
    // Addresses to offer as host candidates instead of the machine's interfaces. The ICE library
    // skips loopback (and "veth*") interfaces, so two peers on one machine without another
    // network need "127.0.0.1" here.
    QStringList localAddresses;
    // Port mapping through the router (off: it only delays the end of gathering).
    bool upnp = false;
    // Only relayed (TURN) candidates, as a browser's "iceTransportPolicy": "relay".
    bool relayOnly = false;
    // Play the other side's sound (false: decode it into a sink that discards it).
    bool audioOutput = true;
    // No media from the other side for this long while connected counts as a lost connection.
    int mediaTimeoutMs = 3000;
    // The test sources: tone frequency and picture.
    double testToneHz = 440;
    QString testPattern = QStringLiteral("smpte");
    // The picture sent (and shown as the local preview).
    int videoWidth = 640;
    int videoHeight = 480;
    int videoFps = 30;

    // The options of the app's engine: devices, with these environment overrides:
    //   QUILTA_CALL_TEST_SOURCES  "1" test sources; "auto" devices, else test sources; anything
    //                             else (unset, empty, "0") the devices only
    //   QUILTA_CALL_LOCAL_ADDRESSES  comma-separated addresses (e.g. "127.0.0.1")
    //   QUILTA_CALL_AUDIO_OUTPUT  "0" discards the other side's sound
    static CallEngineOptions fromEnvironment();
};

// One ICE server of a call as the calls server hands it out.
struct CallIceServer {
    QStringList urls;
    QString username;
    QString credential;
    bool operator==(const CallIceServer&) const = default;

    // From the list the controller passes: maps with "urls" (list or text), "username",
    // "credential"; other elements and entries without a URL are skipped.
    static QList<CallIceServer> listFrom(const QVariantList& list);
};

// A failure of the call media. what() is a short English text fit to show after "Could not
// start call media: "; it never holds session descriptions, candidates or credentials.
class CallEngineError : public std::runtime_error {
public:
    explicit CallEngineError(const QString& message);
    QString message() const { return QString::fromUtf8(what()); }
};

}  // namespace quilta
