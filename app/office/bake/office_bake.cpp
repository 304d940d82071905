#include "office/bake/office_bake.h"

#include "office/art/char_art.h"
#include "office/art/factory_art.h"
#include "office/art/floor_tiles.h"
#include "office/art/furniture_art.h"
#include "office/art/office_color.h"
#include "office/art/office_errors.h"
#include "office/art/prop_sprites.h"
#include "office/world/office_json.h"
#include "office/world/world_builder.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QCryptographicHash>
#include <QtCore/QJsonDocument>

#include <exception>

namespace quilta::office {

namespace {

QString bakeKeyPart(const std::optional<int>& v) { return v ? QString::number(*v) : QStringLiteral("null"); }
QString bakeKeyPart(const std::optional<QString>& v) { return v ? *v : QStringLiteral("null"); }

// The "color" of a station's process in text form; null when there is none.
QString stationColour(const OFabStation& s) {
    if (!s.process) return QString();
    const QJsonValue v = s.process->value(QLatin1StringView("color"));
    return oIsNone(v) ? QString() : oText(v);
}

}  // namespace

QByteArray bakeLayoutSig(const QJsonObject& layout) {
    return QCryptographicHash::hash(QJsonDocument(layout).toJson(QJsonDocument::Compact), QCryptographicHash::Sha1);
}

void _registerProps(OfficeAtlas& atlas, const OWorld& w) {
    Px white(64, 64);
    std::fill(white.data.begin(), white.data.end(), 0xffffffffu);
    atlas.add(QStringLiteral("white"), std::move(white));
    atlas.add(QStringLiteral("glow"), glowPx());
    Px shadow(10, 4);
    shadow.ellipse(5, 2, 5, 2, 0xffffffffu);
    atlas.add(QStringLiteral("shadow"), std::move(shadow));

    QStringList chairs = fixedChairColours();
    for (const OObj& o : w.objs)
        if (o.kind == QLatin1String("chair") && o.color && !chairs.contains(*o.color)) chairs << *o.color;
    for (auto& s : propSprites(chairs)) atlas.add(s.first, std::move(s.second));

    for (const OObj& o : w.objs) {
        const QString& k = o.kind;
        const int wd = o.w.value_or(32);
        const QString colour = o.color ? *o.color : QString();
        if (k == QLatin1String("sofa")) {
            const QString key = QStringLiteral("sofa:") + bakeKeyPart(o.color) + QLatin1Char(':') + bakeKeyPart(o.w);
            if (!atlas.has(key)) atlas.add(key, sofa(colour, wd));
        } else if (k == QLatin1String("counter")) {
            const QString key = QStringLiteral("counter:") + bakeKeyPart(o.w);
            if (!atlas.has(key)) atlas.add(key, counter(wd));
        } else if (k == QLatin1String("conveyor")) {
            const QString key = QStringLiteral("conv:") + bakeKeyPart(o.w);
            if (!atlas.has(key)) atlas.add(key, conveyor(wd));
        } else if (k == QLatin1String("meetingTable")) {
            const QString key = QStringLiteral("mt:") + bakeKeyPart(o.w) + QLatin1Char(':') + bakeKeyPart(o.h);
            if (!atlas.has(key)) atlas.add(key, meetingTable(wd, o.h.value_or(26)));
        } else if (k == QLatin1String("longTable")) {
            const QString key = QStringLiteral("lt:") + bakeKeyPart(o.w);
            if (!atlas.has(key)) atlas.add(key, longTable(wd));
        } else if (k == QLatin1String("bench")) {
            const QString key = QStringLiteral("bn:") + bakeKeyPart(o.w);
            if (!atlas.has(key)) atlas.add(key, bench(wd));
        } else if (k == QLatin1String("arcade")) {
            const QString key = QStringLiteral("arcade:") + bakeKeyPart(o.color);
            if (!atlas.has(key + QStringLiteral(":0"))) {
                atlas.add(key + QStringLiteral(":0"), arcade(colour, false));
                atlas.add(key + QStringLiteral(":1"), arcade(colour, true));
            }
        }
    }
    for (const OFabStation& s : w.fab.stations) {
        QString colour = stationColour(s);
        if (colour.isNull()) colour = QLatin1String(kWipDefaultColour);
        const QString key = QStringLiteral("wip:") + colour;
        if (!atlas.has(key)) atlas.add(key, wipBox(colour));
    }
    const QString wipDefault = QStringLiteral("wip:") + QLatin1String(kWipDefaultColour);
    if (!atlas.has(wipDefault)) atlas.add(wipDefault, wipBox(QLatin1String(kWipDefaultColour)));
    for (const OWallDecor& d : w.decor) {
        if (d.kind != QLatin1String("sign")) continue;
        const QString key = QStringLiteral("sign:") + bakeKeyPart(d.ww) + QLatin1Char(':') + bakeKeyPart(d.color);
        if (!atlas.has(key)) atlas.add(key, sign(d.ww.value_or(30), d.color ? *d.color : QString()));
    }
}

std::vector<std::pair<QString, Px>> _charStrip(const OCharReq& r) {
    const CharSpec who = charSpec(r.seed, r.kind, r.color, r.accent, r.visitor, r.look, r.uniform, r.uniformColor);
    std::vector<std::pair<QString, Px>> out;
    out.reserve(kCharFrames);
    const QString prefix = QStringLiteral("ch:") + r.id + QLatin1Char(':');
    for (int n = 0; n < kCharFrames; ++n) out.emplace_back(prefix + QString::number(n), drawCharFrame(who, n));
    return out;
}

namespace {

void addStrips(OfficeAtlas& atlas, const std::vector<OCharReq>& requests, OBaked& out) {
    for (const OCharReq& r : requests) {
        if (atlas.has(QStringLiteral("ch:") + r.id + QStringLiteral(":0"))) continue;
        atlas.addGroup(_charStrip(r));
        atlas.flushInto(out.atlas, out.atlasH);
    }
}

// What a bake leaves in the thread it ran on: the tile and colour caches. They pay off within
// one bake; kept, every thread of the pool that ever ran a bake would hold its own copy for good,
// so the process grew with each rebuild that landed on a thread not used before.
void dropThreadCaches() {
    dropFloorTiles();
    dropColorCache();
}

// The background and the skylines: drawn beside the atlas, they share nothing with it.
struct BakedGround {
    std::exception_ptr error;
    int bgW = 0, bgH = 0;
    QByteArray bg;
    int skyW = 0;
    QByteArray skyNight, skyDay;
};

BakedGround bakeGround(const OWorld& world) {
    BakedGround g;
    try {
        {
            const Px bg = _bakeBackground(world);
            g.bgW = bg.w;
            g.bgH = bg.h;
            g.bg = _rgba(bg);
        }
        auto [skyW, night, day] = _skyline(world);
        g.skyW = skyW;
        g.skyNight = _rgba(night);
        g.skyDay = _rgba(day);
    } catch (...) {
        g.error = std::current_exception();
    }
    dropThreadCaches();
    return g;
}

}  // namespace

OBaked bakeOffice(const QJsonObject& layout, const std::vector<OCharReq>& requests) {
    const auto world = buildWorld(layout);
    const OWorld& shared = *world;
    // A waiting caller runs the ground itself when the pool had no thread for it.
    QFuture<BakedGround> ground = QtConcurrent::run([&shared] { return bakeGround(shared); });
    OBaked out;
    OfficeAtlas atlas;
    try {
        _registerProps(atlas, *world);
        atlas.flushInto(out.atlas, out.atlasH);
        addStrips(atlas, requests, out);
    } catch (...) {
        ground.waitForFinished();  // it reads the world: never leave it running
        throw;
    }
    BakedGround g = ground.result();
    if (g.error) std::rethrow_exception(g.error);
    out.bgW = g.bgW;
    out.bgH = g.bgH;
    out.bg = std::move(g.bg);
    out.frames = std::move(atlas.frames);
    out.cursor = atlas.cursor;
    out.skyW = g.skyW;
    out.skyNight = std::move(g.skyNight);
    out.skyDay = std::move(g.skyDay);
    out.layoutSig = bakeLayoutSig(layout);
    return out;
}

OBaked bakeCharacters(OBaked previous, const std::vector<OCharReq>& requests) {
    OfficeAtlas atlas(std::move(previous.frames), previous.cursor);
    addStrips(atlas, requests, previous);
    previous.frames = std::move(atlas.frames);
    previous.cursor = atlas.cursor;
    return previous;
}

OBakeResult bakeOfficeResult(const QJsonObject& layout, const std::vector<OCharReq>& requests, const OBaked* previous) {
    OBakeResult r;
    try {
        if (previous && previous->layoutSig == bakeLayoutSig(layout)) r.result = bakeCharacters(*previous, requests);
        else r.result = bakeOffice(layout, requests);
        r.ok = true;
    } catch (const std::exception& e) {
        r.error = QString::fromUtf8(e.what());
    } catch (...) {
        r.error = QStringLiteral("office bake failed");
    }
    dropThreadCaches();
    return r;
}

QFuture<OBakeResult> bakeOfficeAsync(QJsonObject layout, std::vector<OCharReq> requests, std::optional<OBaked> previous) {
    return QtConcurrent::run([layout = std::move(layout), requests = std::move(requests), previous = std::move(previous)] {
        return bakeOfficeResult(layout, requests, previous ? &*previous : nullptr);
    });
}

}  // namespace quilta::office
