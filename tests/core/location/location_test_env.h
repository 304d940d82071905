#pragma once
// A clean world for one location test: the fake servers with the location actions, a signed-in
// user (7), the process on a hand-driven clock, a fake geolocation service and prompts that
// record what they were asked and answer from a script.
#include "core/net/api_test_env.h"
#include "core/location/connection_location.h"
#include "core/location/live_shares.h"
#include "core/location/location_prompts.h"
#include "core/location/fake_location_platform.h"
#include "support/fake_chat_location.h"
#include "support/wait_until.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QStringList>

namespace quilta::test {

class FakeLocationPrompts : public LocationPrompts {
public:
    bool shown = true;
    bool windowReady = true;
    QList<bool> answers;       // answers to the next questions, in order (then "no")
    QStringList asked;         // titles of the questions
    QStringList icons;
    QStringList toasts;
    int notices = 0;
    OneShot<bool> noticeAck;   // settled by the test: the user pressed "Got it"
    int noticeInterval = 0;
    int noticeRetention = 0;

    bool isShown(QObject*) override { return shown; }
    QCoro::Task<bool> ask(QObject*, QString title, QString, QString, QString icon) override {
        asked.append(title);
        icons.append(icon);
        co_return answers.isEmpty() ? false : answers.takeFirst();
    }
    void toast(const QString& text) override { toasts.append(text); }
    bool canShowNotice() override { return windowReady; }
    QCoro::Task<void> showConnectionNotice(int intervalMin, int retentionDays) override {
        ++notices;
        noticeInterval = intervalMin;
        noticeRetention = retentionDays;
        co_await noticeAck;
    }
};

inline void resetLocationServices() {
    ConnectionLocation::resetForTest();
    LiveShareService::resetForTest();
    LocationStore::resetForTest();
}

struct LocationTestEnv {
    static constexpr qint64 kStartMs = 1'790'000'000'000LL;  // 2026-09-21

    ApiTestEnv api;
    ManualClock& clock;
    std::shared_ptr<FakeLocationPlatform> platform = std::make_shared<FakeLocationPlatform>();
    std::shared_ptr<FakeLocationPrompts> prompts = std::make_shared<FakeLocationPrompts>();
    FakeChatLocation location;

    LocationTestEnv() : clock(api.useManualClock(kStartMs)) {
        LocationPlatform::install(platform);
        LocationPrompts::install(prompts);
        location.nowMs = [this] { return clock.nowMs(); };
        location.announce = [this](const QJsonObject& event) { api.servers.pushRealtimeEvent(event); };
        location.install(api.servers.chat());
        api.signIn(QStringLiteral("tok-7"), 7);
        resetLocationServices();
    }
    ~LocationTestEnv() {
        resetLocationServices();
        LocationPrompts::resetForTest();
        LocationPlatform::resetForTest();
    }

    FakeHttpServer& chat() { return api.servers.chat(); }
    int requests(const QString& action) { return chat().requestCount(Route::chatAction(action)); }
    bool waitRequests(const QString& action, int n) { return chat().waitForRequests(Route::chatAction(action), n, 5000); }
    // Lets queued resumptions and replies run.
    void settle(int rounds = 5) {
        for (int i = 0; i < rounds; ++i) QCoreApplication::processEvents();
    }
    void advance(qint64 ms) {
        clock.advance(ms);
        settle();
    }
};

}  // namespace quilta::test
