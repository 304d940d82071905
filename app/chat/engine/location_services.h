#pragma once
// What the chat engine uses of location sharing at the start and end of a session and when a live
// position arrives. These are the entry points only: connection-location logging and live shares
// are not built yet, so each keeps just the state its callers can observe.
#include "app_export.h"

#include <QtCore/QJsonObject>

#include <qcoro/qcorotask.h>

namespace quilta {

// Records where the user connects from while a session runs.
class QUILTA_APP_EXPORT ConnectionLocation {
public:
    static ConnectionLocation& I();
    static void resetForTest();

    // Does nothing when already running.
    void start();
    // Does nothing when not running.
    void stop();
    bool isRunning() const { return running_; }

private:
    bool running_ = false;
};

// This device's live location shares.
class QUILTA_APP_EXPORT LiveShareService {
public:
    static LiveShareService& I();
    static void resetForTest();

    // Restores this device's shares of the signed-in user; failures are ignored.
    QCoro::Task<void> resume();
    // Ends every running share of this device; failures are ignored.
    QCoro::Task<void> stopAll();

    int resumeCount() const { return resumeCount_; }
    int stopAllCount() const { return stopAllCount_; }

private:
    int resumeCount_ = 0;
    int stopAllCount_ = 0;
};

// The live shares known to this client, fed by realtime "location_update" events.
class QUILTA_APP_EXPORT LocationStore {
public:
    static LocationStore& I();
    static void resetForTest();

    // One live-share object; one without a positive "share_id" is ignored.
    void apply(const QJsonObject& share);
    int appliedCount() const { return appliedCount_; }

private:
    int appliedCount_ = 0;
};

}  // namespace quilta
