/*
 * Carries call operations as a method name with an argument map, and turns the replies back into
 * typed values. The typed methods build the map and go through invokeMethod(), which checks the
 * platform and hands over to desktopDispatch(); that one picks the DesktopCalls operation by name
 * or answers with a fixed value. Argument keys must match on both sides, since a missing key is
 * read as empty or false, not reported. Events bypass this path and come straight from the
 * engine's bus.
 */
#include "calls/media/quilta_calls.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

namespace quilta {

namespace {

// Strict on purpose of type: the number 1 or the text "true" counts as false, as does a missing
// value.
bool isTrueFlag(const QVariant& v) { return v.typeId() == QMetaType::Bool && v.toBool(); }

// Null and missing values both become an empty text; a number becomes its digits.
QString textFormOf(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return {};
    return v.toString();
}

// A fixed answer; the system isn't asked for anything here.
QVariantMap grantedPermissions() { return {{QStringLiteral("audio"), true}, {QStringLiteral("camera"), true}}; }

}  // namespace

// Tolerant of odd input: an unusable entry is skipped and the rest kept. {"id": "system", "name":
// " System "} without a type gives id "system", type "system" and name "System".
CallAudioRoutes CallAudioRoutes::fromMap(const QVariantMap& map) {
    CallAudioRoutes out;
    const QVariant routes = map.value(QStringLiteral("routes"));
    if (routes.typeId() == QMetaType::QVariantList) {
        for (const QVariant& item : routes.toList()) {
            if (item.typeId() != QMetaType::QVariantMap) continue;
            const QVariantMap m = item.toMap();
            CallAudioRoute r;
            r.id = textFormOf(m.value(QStringLiteral("id")));
            if (r.id.isEmpty()) continue;
            const QVariant type = m.value(QStringLiteral("type"));
            // Only a missing or null type falls back to the id; an empty text stays empty.
            r.type = (!type.isValid() || type.isNull()) ? r.id : type.toString();
            r.name = textFormOf(m.value(QStringLiteral("name"))).trimmed();
            out.routes << r;
        }
    }
    const QVariant current = map.value(QStringLiteral("current"));
    // Otherwise `current` stays unset, which differs from an empty text.
    if (current.typeId() == QMetaType::QString) out.current = current.toString();
    return out;
}

// Keeps a reference without owning it, so the engine must outlive this object and its running
// tasks.
QuiltaCalls::QuiltaCalls(DesktopCalls& desktop) : desktop_(desktop) {}

QuiltaCalls& QuiltaCalls::I() {
    static DesktopCalls* bound = nullptr;
    static std::unique_ptr<QuiltaCalls> facade;
    // DesktopCalls::resetForTest makes a new engine; the facade follows it.
    if (!facade || bound != &DesktopCalls::I()) {
        // Replacing the facade destroys the old one, so a reference from an earlier I() must not
        // be kept across an engine change.
        bound = &DesktopCalls::I();
        facade = std::make_unique<QuiltaCalls>(*bound);
    }
    return *facade;
}

bool QuiltaCalls::desktopPlatform() {
#if defined(Q_OS_LINUX) || defined(Q_OS_MACOS) || defined(Q_OS_WIN)
    return true;
#else
    return false;
#endif
}

// The name and arguments are taken by value because the coroutine may still need them after a
// suspension, when the caller's temporaries are gone. `desktop` is only referenced and must live
// until the task ends.
QCoro::Task<QVariant> QuiltaCalls::desktopDispatch(DesktopCalls& desktop, QString name, QVariant arguments) {
    // Arguments that aren't a map are treated as an empty one.
    const QVariantMap args = arguments.typeId() == QMetaType::QVariantMap ? arguments.toMap() : QVariantMap();
    if (name == QLatin1String("requestPermissions") || name == QLatin1String("hasPermissions")) co_return grantedPermissions();
    if (name == QLatin1String("start")) co_return co_await desktop.start(args);
    if (name == QLatin1String("createOffer")) {
        co_await desktop.createOffer();
        co_return QVariant();
    }
    if (name == QLatin1String("onRemoteOffer")) {
        co_await desktop.remoteOffer(textFormOf(args.value(QStringLiteral("sdp"))));
        co_return QVariant();
    }
    if (name == QLatin1String("onRemoteAnswer")) {
        co_await desktop.remoteAnswer(textFormOf(args.value(QStringLiteral("sdp"))));
        co_return QVariant();
    }
    if (name == QLatin1String("onRemoteIce")) {
        // Passed on as it came, without the text conversion used for "sdp"; onRemoteIce() has
        // already made it a text.
        co_await desktop.remoteIce(args.value(QStringLiteral("candidate")));
        co_return QVariant();
    }
    if (name == QLatin1String("toggleMute")) {
        // A missing or non-boolean "muted" means unmute; likewise, a missing "enabled" below turns
        // the camera off.
        desktop.mute(isTrueFlag(args.value(QStringLiteral("muted"))));
        co_return QVariant();
    }
    if (name == QLatin1String("toggleCamera")) {
        desktop.camera(isTrueFlag(args.value(QStringLiteral("enabled"))));
        co_return QVariant();
    }
    if (name == QLatin1String("callTone")) {
        co_await desktop.tone(textFormOf(args.value(QStringLiteral("kind"))));
        co_return QVariant();
    }
    if (name == QLatin1String("dispose")) {
        desktop.dispose();
        co_return QVariant();
    }
    if (name == QLatin1String("audioRoutes")) {
        const QVariantMap system{{QStringLiteral("id"), QStringLiteral("system")},
                                 {QStringLiteral("type"), QStringLiteral("speaker")},
                                 {QStringLiteral("name"), QStringLiteral("System")}};
        co_return QVariantMap{{QStringLiteral("routes"), QVariantList{system}}, {QStringLiteral("current"), QStringLiteral("system")}};
    }
    // Changes nothing: it only tells whether the wanted route is the single one that "audioRoutes"
    // lists.
    if (name == QLatin1String("setAudioRoute")) co_return args.value(QStringLiteral("id")) == QStringLiteral("system");
    if (name == QLatin1String("switchCamera") || name == QLatin1String("requestBluetoothPermission")) co_return true;
    // "video" passes true; any other kind, even a missing one, passes false and so means audio.
    if (name == QLatin1String("useDevice")) co_return desktop.useDevice(textFormOf(args.value(QStringLiteral("kind"))) == QLatin1String("video"));
    if (name == QLatin1String("toggleSpeaker")) co_return QVariant();
    // Thrown inside a coroutine, so the caller meets it when awaiting the task, not at the call
    // itself.
    throw CallEngineError(QStringLiteral("Desktop call method: ") + name);
}

QCoro::Task<QVariant> QuiltaCalls::invokeMethod(QString name, QVariantMap arguments) {
    if (!desktopPlatform()) {
        throw CallEngineError(QStringLiteral("No implementation found for method ") + name +
                              QStringLiteral(" on channel quilta_calls"));
    }
    co_return co_await desktopDispatch(desktop_, name, QVariantMap(arguments));
}

// Three outcomes: no reply stays an invalid QVariant, a map passes through, and anything else,
// such as true, becomes an empty map. Callers can therefore use toMap() on the result without
// checking it.
QCoro::Task<QVariant> QuiltaCalls::invokeMapMethod(QString name, QVariantMap arguments) {
    const QVariant reply = co_await invokeMethod(name, std::move(arguments));
    if (!reply.isValid() || reply.isNull()) co_return QVariant();
    co_return reply.typeId() == QMetaType::QVariantMap ? reply : QVariant(QVariantMap());
}

QCoro::Task<CallPermissions> QuiltaCalls::requestPermissions(bool video) {
    const QVariantMap args{{QStringLiteral("video"), video}};
    const QVariant reply = co_await invokeMapMethod(QStringLiteral("requestPermissions"), args);
    // Only the audio answer is kept; a reply without it counts as refused.
    co_return CallPermissions{isTrueFlag(reply.toMap().value(QStringLiteral("audio")))};
}

QCoro::Task<QVariantMap> QuiltaCalls::start(bool callkit, QVariantList iceServers, bool isVideo) {
    const QVariantMap args{{QStringLiteral("iceServers"), iceServers},
                           {QStringLiteral("isVideo"), isVideo},
                           {QStringLiteral("callkit"), callkit},
                           {QStringLiteral("forceRelay"), false}};
    const QVariant reply = co_await invokeMapMethod(QStringLiteral("start"), args);
    co_return reply.toMap();
}

QCoro::Task<void> QuiltaCalls::createOffer() { co_await invokeMethod(QStringLiteral("createOffer")); }

QCoro::Task<void> QuiltaCalls::onRemoteOffer(QString sdp) {
    const QVariantMap args{{QStringLiteral("sdp"), sdp}};
    co_await invokeMethod(QStringLiteral("onRemoteOffer"), args);
}

QCoro::Task<void> QuiltaCalls::onRemoteAnswer(QString sdp) {
    const QVariantMap args{{QStringLiteral("sdp"), sdp}};
    co_await invokeMethod(QStringLiteral("onRemoteAnswer"), args);
}

// The argument must be one text, so a map such as {"sdpMLineIndex": 0} is sent as the compact JSON
// {"sdpMLineIndex":0}. Anything else goes as its plain text, and null as an empty one.
QCoro::Task<void> QuiltaCalls::onRemoteIce(QVariant candidate) {
    QString text;
    if (candidate.typeId() == QMetaType::QVariantMap) {
        text = QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(candidate.toMap())).toJson(QJsonDocument::Compact));
    } else {
        text = textFormOf(candidate);
    }
    const QVariantMap args{{QStringLiteral("candidate"), text}};
    co_await invokeMethod(QStringLiteral("onRemoteIce"), args);
}

// Despite the name, the argument is the wanted state, not a request to flip it.
QCoro::Task<void> QuiltaCalls::toggleMute(bool muted) {
    const QVariantMap args{{QStringLiteral("muted"), muted}};
    co_await invokeMethod(QStringLiteral("toggleMute"), args);
}

QCoro::Task<void> QuiltaCalls::toggleCamera(bool enabled) {
    const QVariantMap args{{QStringLiteral("enabled"), enabled}};
    co_await invokeMethod(QStringLiteral("toggleCamera"), args);
}

QCoro::Task<bool> QuiltaCalls::switchCamera() {
    const QVariant reply = co_await invokeMethod(QStringLiteral("switchCamera"));
    // No reply counts as success; only a reply that converts to false reports a failure.
    if (!reply.isValid() || reply.isNull()) co_return true;
    co_return reply.toBool();
}

QCoro::Task<bool> QuiltaCalls::useDevice(QString kind) {
    const QVariantMap args{{QStringLiteral("kind"), kind}};
    const QVariant reply = co_await invokeMethod(QStringLiteral("useDevice"), args);
    co_return reply.toBool();
}

QCoro::Task<void> QuiltaCalls::callTone(QString kind) {
    const QVariantMap args{{QStringLiteral("kind"), kind}};
    co_await invokeMethod(QStringLiteral("callTone"), args);
}

QCoro::Task<CallAudioRoutes> QuiltaCalls::audioRoutes() {
    const QVariant reply = co_await invokeMapMethod(QStringLiteral("audioRoutes"));
    // With no reply the map is empty, which gives no routes and an unset `current`.
    co_return CallAudioRoutes::fromMap(reply.toMap());
}

QCoro::Task<bool> QuiltaCalls::setAudioRoute(QString id) {
    const QVariantMap args{{QStringLiteral("id"), id}};
    const QVariant reply = co_await invokeMethod(QStringLiteral("setAudioRoute"), args);
    // Stricter than switchCamera(): no reply, or one that isn't a boolean, counts as failure.
    co_return isTrueFlag(reply);
}

// desktopDispatch() has no entry for this name or for "callkitSetMuted", so on a desktop both end
// in its CallEngineError.
QCoro::Task<void> QuiltaCalls::callkitAnswer(QString uuid) {
    const QVariantMap args{{QStringLiteral("uuid"), uuid}};
    co_await invokeMethod(QStringLiteral("callkitAnswer"), args);
}

QCoro::Task<void> QuiltaCalls::callkitSetMuted(QString uuid, bool muted) {
    const QVariantMap args{{QStringLiteral("uuid"), uuid}, {QStringLiteral("muted"), muted}};
    co_await invokeMethod(QStringLiteral("callkitSetMuted"), args);
}

QCoro::Task<void> QuiltaCalls::dispose() { co_await invokeMethod(QStringLiteral("dispose")); }

// Needs no platform check, as it doesn't go through invokeMethod().
CallEventBus& QuiltaCalls::events() { return desktop_.events(); }

}  // namespace quilta
