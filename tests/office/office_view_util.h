#pragma once
// The office page against the fake office endpoint: a clean client world (fake servers, fresh Api
// and preferences), the scriptable office server, a hand-driven clock for the view's timers, a
// stopwatch and a vsync source the test drives, and a fixed office instant.
#include "core/net/api_test_env.h"
#include "office/view/office_view.h"
#include "office/office_sim_util.h"
#include "screens/office/quilta_office_source.h"
#include "support/fake_office.h"
#include "support/replies_taken.h"
#include "support/wait_until.h"

#include <QtCore/QTimeZone>

namespace quilta::test::office {

// A vsync source the test fires by hand.
class FakeVsync : public VsyncSource {
public:
    struct State {
        std::function<void()> callback;
        bool running = false;
        int starts = 0;
    };
    explicit FakeVsync(std::shared_ptr<State> s) : s_(std::move(s)) {}
    void setCallback(std::function<void()> cb) override { s_->callback = std::move(cb); }
    void start() override {
        s_->running = true;
        ++s_->starts;
    }
    void stop() override { s_->running = false; }
    bool running() const override { return s_->running; }

private:
    std::shared_ptr<State> s_;
};

// A small layout that bakes fast: the ground floors without products, factory or upper floors.
inline QJsonObject smallLayout() { return QJsonObject{{"factory", QJsonObject{{"available", false}}}}; }

inline QJsonObject agentRec(int uid, const QString& name) {
    return QJsonObject{{"uid", uid}, {"name", name}, {"agent_key", name.toLower()}, {"base_department_id", 10}};
}
inline QJsonObject personRec(int id, const QString& name, bool present = true) {
    return QJsonObject{{"id", id}, {"name", name}, {"present", present}, {"department_id", 8},
                       {"attendance", QJsonObject{{"state", "working"}}}};
}
inline QJsonObject liveDoc(const QJsonArray& agents, const QJsonArray& people) {
    return QJsonObject{{"agents", agents}, {"people", people}, {"events", QJsonArray{}}, {"working", QJsonArray{}},
                       {"conversations", QJsonArray{}}, {"metrics", QJsonObject{{"load_percent", 40}}}};
}

struct OfficeViewEnv : ApiTestEnv {
    FakeOfficeServer office;
    ManualClock timers{1'700'000'000'000LL};
    qint64 micros = 0;
    std::shared_ptr<FakeVsync::State> vsync = std::make_shared<FakeVsync::State>();
    // 2024-05-01 12:00 in Japan.
    QDateTime now = QDateTime(QDate(2024, 5, 1), QTime(3, 0), QTimeZone::utc());
    // The simulation's seed (unset: the wall clock's, as in the app).
    std::optional<quint64> seed;

    explicit OfficeViewEnv(const QJsonObject& layout = smallLayout()) {
        office.install(servers.dorvex());
        office.seedMinimal(layout, liveDoc({agentRec(1, "Aoi")}, {personRec(101, "Haru")}));
    }

    OfficeView::Options options() {
        OfficeView::Options o;
        auto state = vsync;
        o.vsync = [state] { return std::make_unique<FakeVsync>(state); };
        o.micros = [this] { return micros; };
        o.clock = &timers;
        o.now = [this] { return now; };
        o.seed = seed;
        return o;
    }
    std::unique_ptr<OfficeView> makeView(const QString& lang = QStringLiteral("en"), bool active = true) {
        auto v = std::make_unique<OfficeView>(std::make_shared<QuiltaOfficeSource>(), lang, PavoHost{}, active, options());
        v->resize(1280, 800);
        return v;
    }
    // Runs the view's start-up to its end (the office shown, or an error).
    static bool booted(OfficeView& v, int ms = 60000) {
        return waitUntil([&v] { return !v.loader().booting(); }, ms);
    }
    // Fires vsync `n` times, `stepUs` apart.
    void frames(int n, qint64 stepUs = 16000) {
        for (int i = 0; i < n; ++i) {
            micros += stepUs;
            if (vsync->running && vsync->callback) vsync->callback();
        }
    }
    // Moves the view's timers on, letting the server answer between steps.
    void advance(qint64 ms, qint64 stepMs = 500) {
        for (qint64 done = 0; done < ms; done += stepMs) {
            RepliesTaken replies(servers.dorvex());
            timers.advance(std::min(stepMs, ms - done));
            replies.waitAll();
        }
    }
};

}  // namespace quilta::test::office
