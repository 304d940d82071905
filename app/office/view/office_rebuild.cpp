// The live rebuild: when the server announces a new map or art revision, the office fetches the
// new documents, waits until nothing is selected, builds a new world, simulation and live layer,
// bakes new pictures, feeds them the current data again and says in the feed what changed. The
// office stays on screen throughout.
//
// New revisions, floors, products and the art document are recorded only once the new world is in
// and baked: a failed live call, build or bake leaves the old revisions in place, so a later v3
// poll tries again (the documents themselves are fetched at most once a minute per revision).
#include "office/view/ai_office_view.h"

#include "core/base/clock.h"
#include "office/live/office_v3.h"
#include "office/sim/office_char_req.h"
#include "office/sim/office_sim.h"
#include "office/world/office_world.h"
#include "office/world/world_builder.h"

#include <QtCore/QLoggingCategory>
#include <QtCore/QPointer>

#include <coroutine>

Q_LOGGING_CATEGORY(lcOfficeRebuild, "quilta-office")

namespace quilta::office {

namespace {

// Texts for the coroutine body (no QStringLiteral there).
QString rbs(const char* s) { return QString::fromUtf8(s); }

class OfficeRebuildError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

QString rebuildRevText(const QJsonValue& v) {
    if (v.isString()) return v.toString();
    if (v.isDouble()) {
        const double d = v.toDouble();
        return d == std::floor(d) && std::abs(d) < 1e15 ? QString::number(qint64(d)) : QString::number(d, 'g', 15);
    }
    if (v.isBool()) return v.toBool() ? rbs("true") : rbs("false");
    return QString();
}

}  // namespace

// Resumes the awaiting coroutine after `ms` on the view's clock; never resumes when the view is
// gone first.
struct OfficeClockDelay {
    AiOfficeV2View* view;
    qint64 ms;
    bool await_ready() const noexcept { return ms <= 0; }
    void await_suspend(std::coroutine_handle<> h) {
        QPointer<AiOfficeV2View> self(view);
        view->rebuildTimer_ = view->clock_->startTimer(ms, [self, h] {
            if (!self) return;
            QMetaObject::invokeMethod(self.data(), [h] { h.resume(); }, Qt::QueuedConnection);
        });
    }
    void await_resume() const noexcept {}
};

QCoro::Task<void> AiOfficeV2View::_v3Rebuild(QJsonObject manifest) {
    QPointer<AiOfficeV2View> self(this);
    const std::optional<QJsonObject> oldArt = officeArtDoc();
    bool artInstalled = false;
    try {
        // 1. Room keys of the upper floors in use.
        QSet<QString> oldKeys;
        if (_world)
            for (const OUpper& u : _world->uppers)
                for (const ORoom* r : u.rooms)
                    if (r) oldKeys.insert(r->key);
        // 2, 3. The documents of the announced revisions.
        const QString mapRev = rebuildRevText(manifest.value(QLatin1String("map_rev")));
        const QString artRev = rebuildRevText(manifest.value(QLatin1String("art_rev")));
        std::optional<QJsonObject> map, art;
        if (!mapRev.isEmpty() && mapRev != _v3.mapRev) {
            const QString name = QString::fromLatin1("mapa");
            map = co_await _v3Doc(name, mapRev);
            if (!self || disposed_) co_return;
        }
        if (!artRev.isEmpty() && artRev != _v3.artRev) {
            const QString name = QString::fromLatin1("arte");
            art = co_await _v3Doc(name, artRev);
            if (!self || disposed_) co_return;
        }
        // 4. Nothing to build from: the next poll tries again.
        if (!map && !art) {
            _v3.rebuilding = false;
            co_return;
        }
        // 5. Not under the user's eyes: wait while something is selected.
        while (!disposed_ && (_v3.selActor || _v3.selRoom)) {
            OfficeClockDelay delay{this, 2000};
            co_await delay;
            if (!self) co_return;
        }
        // 6.
        if (disposed_ || !_layout) {
            _v3.rebuilding = false;
            co_return;
        }
        // 7. The new plan (recorded once the new world is in).
        std::optional<QJsonArray> floors = _v3.floors, products = _v3.products;
        if (map) {
            const QJsonValue f = map->value(QLatin1String("floors")), p = map->value(QLatin1String("products"));
            if ((!f.isUndefined() && !f.isNull() && !f.isArray()) || (!p.isUndefined() && !p.isNull() && !p.isArray()))
                throw OfficeRebuildError("map document: floors or products is not a list");
            floors = f.isArray() ? std::optional<QJsonArray>(f.toArray()) : std::nullopt;
            products = p.isArray() ? std::optional<QJsonArray>(p.toArray()) : std::nullopt;
        }
        // 8. The new looks are read by the character requests of the bake below.
        if (art) {
            setOfficeArtDoc(*art);
            artInstalled = true;
        }
        // 9.
        QJsonObject layout = *_layout;
        layout.insert(rbs("upper"), floors ? *floors : QJsonArray());
        if (products) layout.insert(rbs("saasProducts"), *products);
        // 10.
        const QString liveCall = QString::fromLatin1("live");
        const QString lang = _lang();
        const QMap<QString, QString> noQuery;
        const QJsonObject live = co_await source_->get(liveCall, lang, noQuery);
        if (!self || disposed_) co_return;
        // 11–13. World, simulation and live layer, wired as at start-up.
        std::unique_ptr<OWorld> world = buildWorld(layout);
        auto sim = std::make_unique<OSim>(*world, OSimRng(quint64(QDateTime::currentMSecsSinceEpoch())),
                                          [this] { return options_.now ? options_.now() : QDateTime::currentDateTime(); });
        sim->onFeed = [this](const OFeedItem& item) { _onFeed(item); };
        _v3ElevSetup(*sim, *world);
        _target.reset();
        _layer.reset();
        _sim.reset();
        _layout = layout;
        _world = std::move(world);
        _sim = std::move(sim);
        _statics = _staticDepth(*_world);
        _v3.selRoom = nullptr;
        _v3.selActor.reset();
        _layer = makeLayer();
        // 14. Pictures of the old world go.
        _v3.dispose();
        // 15. The bake for the new plan (a bake already running is followed by one for it).
        const int bakesBefore = bakesDone;
        co_await _rebake(live);
        if (!self || disposed_) co_return;
        if (bakesDone == bakesBefore) throw OfficeRebuildError("the rebuild's bake was not installed");
        // 16.
        _sim->applyData(live);
        if (!_v3.worldDoc.isEmpty()) _sim->applyWorld(_v3.worldDoc);
        // Recorded only now: a failure above leaves the old revisions, so a later poll retries.
        if (map) {
            _v3.floors = floors;
            _v3.products = products;
            _v3.mapRev = rebuildRevText(map->value(QLatin1String("rev")));
        }
        if (art) _v3.artRev = rebuildRevText(art->value(QLatin1String("rev")));
        // 17.
        co_await _pollV3();
        if (!self || disposed_) co_return;
        // 18.
        QString text = this->tr(rbs("ov3_map_changed"));
        if (map) {
            QStringList names;
            for (const QJsonValue& f : floors.value_or(QJsonArray())) {
                if (!f.isObject()) throw OfficeRebuildError("map document: a floor is not a map");
                for (const QJsonValue& r : f.toObject().value(QLatin1String("rooms")).toArray()) {
                    const QJsonObject room = r.toObject();
                    if (!oldKeys.contains(rebuildRevText(room.value(QLatin1String("key")))))
                        names << rebuildRevText(room.value(QLatin1String("name")));
                }
            }
            if (!names.isEmpty())
                text = this->tr(rbs("ov3_map_new_rooms"), {{rbs("n"), names.mid(0, 3).join(rbs(", "))}});
        }
        _v3Feed(text, rbs("#8fd6ff"));
        // 19. The floor framed again for the new plan, without saving.
        if (_v3.cam == u"floor") _v3Floor(_v3.floor, 0, false);
        ++rebuildsDone;
    } catch (const std::exception& e) {
        if (!self) co_return;
        qCWarning(lcOfficeRebuild).noquote() << rbs("[office v3] rebuild: ") + QString::fromUtf8(e.what());
        if (artInstalled && rebuildRevText(officeArtDoc().value_or(QJsonObject()).value(QLatin1String("rev"))) != _v3.artRev)
            setOfficeArtDoc(oldArt);
    } catch (...) {
        if (!self) co_return;
        qCWarning(lcOfficeRebuild).noquote() << rbs("[office v3] rebuild: failed");
        if (artInstalled) setOfficeArtDoc(oldArt);
    }
    if (self) _v3.rebuilding = false;
}

}  // namespace quilta::office
