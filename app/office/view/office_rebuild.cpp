// The live rebuild: when the server announces a new map or art revision, the office fetches the
// new documents, waits until nothing is selected, builds a new world, simulation and live layer,
// bakes new pictures, feeds them the current data again and says in the feed what changed. The
// office stays on screen throughout.
//
// New revisions, floors, products and the art document are recorded only once the new world is in
// and baked: a failed live call, build or bake leaves the old revisions in place, so a later
// work-queue poll tries again (the documents themselves are fetched at most once a minute per revision).
#include "office/view/office_loader.h"

#include "core/base/clock.h"
#include "office/sim/office_char_req.h"
#include "office/sim/office_sim.h"
#include "office/view/office_scene.h"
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

// Resumes the awaiting coroutine after `ms` on the loader's clock; never resumes when the loader
// is gone first.
struct OfficeClockDelay {
    OfficeLoader* loader;
    qint64 ms;
    bool await_ready() const noexcept { return ms <= 0; }
    void await_suspend(std::coroutine_handle<> h) {
        QPointer<OfficeLoader> self(loader);
        loader->rebuildTimer_ = loader->timers_->startTimer(ms, [self, h] {
            if (!self) return;
            QMetaObject::invokeMethod(self.data(), [h] { h.resume(); }, Qt::QueuedConnection);
        });
    }
    void await_resume() const noexcept {}
};

QCoro::Task<void> OfficeLoader::rebuild(QJsonObject manifest) {
    QPointer<OfficeLoader> self(this);
    const std::optional<QJsonObject> oldArt = officeArtDoc();
    bool artInstalled = false;
    try {
        // 1. Room keys of the upper floors in use.
        QSet<QString> oldKeys;
        if (scene_.world())
            for (const OUpper& u : scene_.world()->uppers)
                for (const ORoom* r : u.rooms)
                    if (r) oldKeys.insert(r->key);
        // 2, 3. The documents of the announced revisions.
        const QString mapRev = rebuildRevText(manifest.value(QLatin1String("map_rev")));
        const QString artRev = rebuildRevText(manifest.value(QLatin1String("art_rev")));
        std::optional<QJsonObject> map, art;
        if (!mapRev.isEmpty() && mapRev != mapRev_) {
            const QString name = QString::fromLatin1("mapa");
            map = co_await revisionDoc(name, mapRev);
            if (!self || disposed_) co_return;
        }
        if (!artRev.isEmpty() && artRev != artRev_) {
            const QString name = QString::fromLatin1("arte");
            art = co_await revisionDoc(name, artRev);
            if (!self || disposed_) co_return;
        }
        // 4. Nothing to build from: the next poll tries again.
        if (!map && !art) {
            rebuilding_ = false;
            co_return;
        }
        // 5. Not under the user's eyes: wait while something is selected.
        while (!disposed_ && scene_.hasSelection()) {
            OfficeClockDelay delay{this, 2000};
            co_await delay;
            if (!self) co_return;
        }
        // 6.
        if (disposed_ || !layout_) {
            rebuilding_ = false;
            co_return;
        }
        // 7. The new plan (recorded once the new world is in).
        std::optional<QJsonArray> floors = floors_, products = products_;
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
        QJsonObject layout = *layout_;
        layout.insert(rbs("upper"), floors ? *floors : QJsonArray());
        if (products) layout.insert(rbs("saasProducts"), *products);
        // 10.
        const QString liveCall = QString::fromLatin1("live");
        const QString lang = scene_.docLang();
        const QMap<QString, QString> noQuery;
        const QJsonObject live = co_await source_->get(liveCall, lang, noQuery);
        if (!self || disposed_) co_return;
        // 11–14. World, simulation and live layer, wired as at start-up; the pictures of the old
        // world go.
        layout_ = layout;
        scene_.install(buildWorld(layout), seed());
        scene_.dropPictures();
        // 15. The bake for the new plan (a bake already running is followed by one for it).
        const int bakesBefore = scene_.bakesDone();
        co_await rebake(live);
        if (!self || disposed_) co_return;
        if (scene_.bakesDone() == bakesBefore) throw OfficeRebuildError("the rebuild's bake was not installed");
        // 16.
        scene_.applyLive(live);
        if (!scene_.worldDoc().isEmpty()) scene_.applyWorldDoc(scene_.worldDoc());
        // Recorded only now: a failure above leaves the old revisions, so a later poll retries.
        if (map) {
            floors_ = floors;
            products_ = products;
            mapRev_ = rebuildRevText(map->value(QLatin1String("rev")));
        }
        if (art) artRev_ = rebuildRevText(art->value(QLatin1String("rev")));
        // 17.
        co_await pollQueue();
        if (!self || disposed_) co_return;
        // 18.
        QString text = scene_.tr(rbs("ov3_map_changed"));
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
                text = scene_.tr(rbs("ov3_map_new_rooms"), {{rbs("n"), names.mid(0, 3).join(rbs(", "))}});
        }
        scene_.addFeedLine(text, rbs("#8fd6ff"));
        // 19. The floor framed again for the new plan, without saving.
        if (scene_.camMode() == u"floor") scene_.showFloor(scene_.floor(), 0, false);
        ++rebuildsDone_;
    } catch (const std::exception& e) {
        if (!self) co_return;
        qCWarning(lcOfficeRebuild).noquote() << rbs("[office v3] rebuild: ") + QString::fromUtf8(e.what());
        if (artInstalled && rebuildRevText(officeArtDoc().value_or(QJsonObject()).value(QLatin1String("rev"))) != artRev_)
            setOfficeArtDoc(oldArt);
    } catch (...) {
        if (!self) co_return;
        qCWarning(lcOfficeRebuild).noquote() << rbs("[office v3] rebuild: failed");
        if (artInstalled) setOfficeArtDoc(oldArt);
    }
    if (self) rebuilding_ = false;
}

}  // namespace quilta::office
