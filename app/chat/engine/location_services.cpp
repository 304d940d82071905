/*
 * Holds three process-wide objects, each built by the first call of its I() and kept in a
 * file-level pointer until resetForTest drops it. Their calls only switch a flag or raise a
 * counter, which callers read back.
 */
#include "chat/engine/location_services.h"

#include "core/base/json.h"

#include <memory>

namespace quilta {

namespace {
std::unique_ptr<ConnectionLocation> g_connection;
std::unique_ptr<LiveShareService> g_live;
std::unique_ptr<LocationStore> g_store;
}  // namespace

ConnectionLocation& ConnectionLocation::I() {
    if (!g_connection) g_connection = std::make_unique<ConnectionLocation>();
    return *g_connection;
}

// A reference taken from I() before this call dangles afterwards.
void ConnectionLocation::resetForTest() {
    g_connection.reset();
}

void ConnectionLocation::start() {
    running_ = true;
}

void ConnectionLocation::stop() {
    running_ = false;
}

LiveShareService& LiveShareService::I() {
    if (!g_live) g_live = std::make_unique<LiveShareService>();
    return *g_live;
}

void LiveShareService::resetForTest() {
    g_live.reset();
}

QCoro::Task<void> LiveShareService::resume() {
    ++resumeCount_;
    co_return;
}

QCoro::Task<void> LiveShareService::stopAll() {
    ++stopAllCount_;
    co_return;
}

LocationStore& LocationStore::I() {
    if (!g_store) g_store = std::make_unique<LocationStore>();
    return *g_store;
}

void LocationStore::resetForTest() {
    g_store.reset();
}

void LocationStore::apply(const QJsonObject& share) {
    // Nothing is remembered per share, so applying share 7 twice counts 2.
    if (asInt(share.value(QStringLiteral("share_id"))) <= 0) return;
    ++appliedCount_;
}

}  // namespace quilta
