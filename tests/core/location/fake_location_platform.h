#pragma once
// A geolocation service for tests: the switch, the permission and its answer, streams that emit
// the fixes a test hands them, a single fix (or a failure when the time limit passes on the
// process clock), the last known fix, and counters for the settings pages opened.
#include "core/base/clock.h"
#include "platform/location_platform.h"
#include "platform/one_shot.h"

#include <QtCore/QPointer>

#include <optional>

namespace quilta::test {

class FakePositionStream : public PositionSubscription {
public:
    explicit FakePositionStream(PositionSettings settings) : settings(settings) {}
    PositionSettings settings;
    void emitFix(const PositionFix& fix) { emit position(fix); }
    void fail() { emit failed(QStringLiteral("fake failure")); }
};

class FakeLocationPlatform : public LocationPlatform {
public:
    bool serviceOn = true;
    LocationPermission permission = LocationPermission::whileInUse;
    // What the system answers when asked (none: the permission stays as it is).
    std::optional<LocationPermission> answer = LocationPermission::whileInUse;
    bool streamsOpen = true;
    // The single fix; none: the request fails when its time limit has passed.
    std::optional<PositionFix> single;
    std::optional<PositionFix> lastKnown;
    bool panelsOpen = true;
    bool throwOnCheck = false;
    bool requestHangs = false;  // the system's question is never answered
    // When set, the system answers the question only once the test settles it.
    std::optional<OneShot<bool>> requestGate;

    int permissionRequests = 0;
    int singleRequests = 0;
    int locationSettingsOpened = 0;
    int appSettingsOpened = 0;
    int streamsOpened = 0;
    QList<QPointer<FakePositionStream>> streams;

    // The streams still open.
    QList<FakePositionStream*> liveStreams() const {
        QList<FakePositionStream*> out;
        for (const auto& s : streams)
            if (s) out.append(s.data());
        return out;
    }
    void emitFix(const PositionFix& fix) {
        for (FakePositionStream* s : liveStreams()) s->emitFix(fix);
    }
    void failStreams() {
        for (FakePositionStream* s : liveStreams()) s->fail();
    }

    QCoro::Task<bool> isServiceEnabled() override { co_return serviceOn; }
    QCoro::Task<LocationPermission> checkPermission() override {
        if (throwOnCheck) throw PositionError("check failed");
        co_return permission;
    }
    QCoro::Task<LocationPermission> requestPermission() override {
        ++permissionRequests;
        if (requestHangs) co_await OneShot<bool>();
        if (requestGate) {
            OneShot<bool> gate = *requestGate;
            co_await gate;
        }
        if (answer) permission = *answer;
        co_return permission;
    }
    std::unique_ptr<PositionSubscription> positionStream(const PositionSettings& settings) override {
        if (!streamsOpen) return nullptr;
        ++streamsOpened;
        auto stream = std::make_unique<FakePositionStream>(settings);
        streams.append(stream.get());
        return stream;
    }
    QCoro::Task<PositionFix> currentPosition(PositionSettings, int timeLimitMs) override {
        ++singleRequests;
        if (single) co_return *single;
        OneShot<bool> limit;
        auto timer = Clock::I().startTimer(timeLimitMs, [limit] { limit.settle(true); });
        co_await limit;
        throw PositionError("time limit");
    }
    QCoro::Task<std::optional<PositionFix>> lastKnownPosition() override { co_return lastKnown; }
    QCoro::Task<bool> openLocationSettings() override {
        ++locationSettingsOpened;
        co_return panelsOpen;
    }
    QCoro::Task<bool> openAppSettings() override {
        ++appSettingsOpened;
        co_return panelsOpen;
    }
};

// A fix at a place, `ageMs` before now on the process clock.
inline PositionFix fixAt(double lat, double lng, double accuracyM, qint64 ageMs = 0, double heading = -1, double speed = -1) {
    PositionFix f;
    f.lat = lat;
    f.lng = lng;
    f.accuracyM = accuracyM;
    f.timeMs = Clock::I().nowMs() - ageMs;
    f.heading = heading;
    f.speed = speed;
    return f;
}

// A task started now and left running; its value (or failure) when it ends.
template <typename T>
struct Running {
    std::optional<T> value;
    bool done = false;
    bool failed = false;
};

namespace detail {
template <typename T>
QCoro::Task<void> runInto(QCoro::Task<T> task, std::shared_ptr<Running<T>> out) {
    try {
        out->value = co_await std::move(task);
    } catch (...) {
        out->failed = true;
    }
    out->done = true;
}
}  // namespace detail

template <typename T>
std::shared_ptr<Running<T>> startTask(QCoro::Task<T>&& task) {
    auto out = std::make_shared<Running<T>>();
    detail::runInto<T>(std::move(task), out);
    return out;
}

}  // namespace quilta::test
