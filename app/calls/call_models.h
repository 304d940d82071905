#pragma once
// The records of a call as the call screens see them: the call ringing for this user, the call in
// progress, the running media engine, the media connection and the marker of a call's end.
#include "app_export.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <memory>
#include <optional>

namespace quilta {

// A call ringing for this user.
struct QUILTA_APP_EXPORT IncomingCall {
    qint64 sessionId = 0;       // > 0
    qint64 conversationId = 0;  // ≤ 0: unknown
    QString name;
    QString avatarUrl;
    bool video = false;
    qint64 avatarSeed = 0;      // picks the avatar's colour, as in the chat lists; 0: the name does
    bool operator==(const IncomingCall&) const = default;
};

// The call in progress.
struct QUILTA_APP_EXPORT ActiveCallSession {
    qint64 conversationId = 0;
    QString name;
    QString avatarUrl;
    bool isGroup = false;
    QString callType;     // "video" or "voice"
    QDateTime startedAt;  // when the record was first made; copies keep it
    bool answered = false;
    bool delivered = false;
    qint64 avatarSeed = 0;  // picks the avatar's colour, as in the chat lists; 0: the name does
    bool operator==(const ActiveCallSession&) const = default;

    bool isVideo() const { return callType == QLatin1String("video"); }
    ActiveCallSession withAnswered(bool value) const {
        ActiveCallSession copy = *this;
        copy.answered = value;
        return copy;
    }
    ActiveCallSession withDelivered(bool value) const {
        ActiveCallSession copy = *this;
        copy.delivered = value;
        return copy;
    }
};

// The running media engine.
struct QUILTA_APP_EXPORT CallEngineState {
    bool video = false;
    bool localVideo = false;
    bool remoteVideo = false;
    bool frontCamera = true;
    QString connection;  // the last peer-connection state reported; empty at start
    // What feeds the own tracks: "device", "test" (generated, asked for by a developer) or
    // "none" (no such device: nothing of it is sent); empty when unknown or not in the call.
    QString audioSource;
    QString videoSource;
    // A missing microphone or camera has appeared since and can be switched to.
    bool microphoneFound = false;
    bool cameraFound = false;
    bool operator==(const CallEngineState&) const = default;

    bool noMicrophone() const { return audioSource == QLatin1String("none"); }
    bool noCamera() const { return videoSource == QLatin1String("none"); }
    bool testSources() const { return audioSource == QLatin1String("test") || videoSource == QLatin1String("test"); }
    // Takes the kinds from the engine's "start" reply or "local_sources" event.
    CallEngineState withSources(const QVariantMap& sources) const;
};

// The media connection of the call.
struct QUILTA_APP_EXPORT CallMediaState {
    std::optional<QDateTime> connectedAt;  // the first moment the media connected in this call
    bool reconnecting = false;             // lost after connecting and not back yet
    bool operator==(const CallMediaState&) const = default;
    static CallMediaState idle() { return {}; }
};

// Published afresh each time a call in progress ends; listeners compare identities.
struct QUILTA_APP_EXPORT CallOutcome {};
using CallOutcomeRef = std::shared_ptr<const CallOutcome>;

}  // namespace quilta
