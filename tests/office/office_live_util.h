#pragma once
// A simulation of the demo office with its live work layer: an echoing text look-up, recorded
// feed lines, confetti and sales, and a wall clock that follows the scene.
#include "office/live/live_layer.h"
#include "office/office_sim_util.h"

#include <QtCore/QStringList>

namespace quilta::test::office {

// "key" alone, or "key|name=value|…" with the parameters in name order.
inline QString echoTr(const QString& key, const OTrParams& params) {
    QString out = key;
    for (auto it = params.begin(); it != params.end(); ++it) out += u'|' + it.key() + u'=' + it.value();
    return out;
}

struct LiveScene : SimScene {
    std::unique_ptr<OLiveLayer> layer;
    QStringList feedLines;           // "text @colour"
    QList<std::tuple<double, double, int>> confettiThrown;
    QStringList sales;               // "room product amount"
    double wallOffset = 0;           // seconds added to the scene's wall clock

    explicit LiveScene(quint64 seed = 7, const QJsonObject& layout = demoLayout(), const std::function<void(OWorld&)>& edit = {})
        : SimScene(seed, layout) {
        if (edit) edit(*world);
        layer = std::make_unique<OLiveLayer>(
            *sim, echoTr, [this](double x, double y, int n) { confettiThrown.append({x, y, n}); },
            [this](const QString& text, const QString& color) { feedLines << text + QStringLiteral(" @") + color; },
            [this] { return double(now.toSecsSinceEpoch()) + wallOffset; });
        layer->onSale = [this](ORoom& room, const QString& product, std::optional<double> amount) {
            sales << room.key + u' ' + product + u' ' + (amount ? QString::number(*amount) : QStringLiteral("none"));
        };
    }
    OActorP fig(const QString& key) const { return layer->figureOf(key); }
    OLiveFigure& record(const QString& key) const { return *layer->figureData(*layer->figureOf(key)); }
    // Runs until `done` holds or the scene time runs out; true when it held.
    bool runUntil(const std::function<bool()>& done, double seconds, double dt = 0.05) {
        const int n = int(seconds / dt + 0.5);
        for (int i = 0; i < n; ++i) {
            if (done()) return true;
            run(dt, dt);
        }
        return done();
    }
};

// The work-queue fixtures.
inline QJsonObject v3First() { return simDoc("office_v3_first.json"); }
inline QJsonObject v3Next() { return simDoc("office_v3_next.json"); }

}  // namespace quilta::test::office
