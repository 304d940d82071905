#pragma once
// Simulations of the demo office for the office tests: a fixed clock, a fixed seed and the
// documents under tests/office/data.
#include "office/sim/office_sim.h"
#include "office/office_test_util.h"

#include <QtCore/QTimeZone>

namespace quilta::test::office {

// 2024-05-01 10:00:00 in Japan.
inline QDateTime simNow() { return QDateTime(QDate(2024, 5, 1), QTime(10, 0), QTimeZone(9 * 3600)); }

inline QJsonObject simDoc(const char* name) {
    QFile file(QStringLiteral(QUILTA_SOURCE_DIR "/tests/office/data/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly)) qFatal("office document %s missing", name);
    return QJsonDocument::fromJson(file.readAll()).object();
}

struct SimScene {
    std::unique_ptr<OWorld> world;
    std::unique_ptr<OSim> sim;
    QDateTime now = simNow();
    double t = 0;

    SimScene(const SimScene&) = delete;
    SimScene& operator=(const SimScene&) = delete;
    explicit SimScene(quint64 seed = 7, const QJsonObject& layout = demoLayout()) {
        world = built(layout);
        sim = std::make_unique<OSim>(*world, OSimRng(seed), [this] { return now; });
    }
    // Frames of dt seconds; the wall clock follows the scene.
    void run(double seconds, double dt = 0.05) {
        const int n = int(seconds / dt + 0.5);
        for (int i = 0; i < n; ++i) {
            t += dt;
            sim->update(dt, t, 0);
        }
        now = now.addMSecs(qint64(seconds * 1000));
    }
    OActorP agent(qint64 id) const { return sim->agents.count(id) ? sim->agents.at(id) : nullptr; }
    OActorP person(qint64 id) const { return sim->people.count(id) ? sim->people.at(id) : nullptr; }
};

// A text of the clock `secondsAgo` before simNow(), as the server writes it (Japan time).
inline QString serverTime(int secondsAgo) {
    return simNow().addSecs(-secondsAgo).toOffsetFromUtc(9 * 3600).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

}  // namespace quilta::test::office
