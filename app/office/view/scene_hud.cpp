// What the controls over the office show, as records built from the scene at each UI tick: the
// heads-up bar, the card of the selection and the event feed.
#include "office/view/office_scene.h"

#include "office/art/char_art.h"
#include "office/live/live_layer.h"
#include "office/overlay/office_texts.h"
#include "office/sim/office_char_req.h"
#include "office/sim/office_sim.h"
#include "office/world/office_world.h"

#include <QtCore/QJsonArray>
#include <QtCore/QSet>

#include <cmath>

namespace quilta::office {

namespace {

// cardOf indexes this list with a hash masked to 0..7, so it must keep at least eight entries;
// with fewer, `at()` would run out of range. Reordering the entries recolours the tasks.
const QStringList& hudTaskPalette() {
    static const QStringList p{QStringLiteral("#ff9f43"), QStringLiteral("#57b8ff"), QStringLiteral("#5af27a"),
                               QStringLiteral("#c47dff"), QStringLiteral("#ff6b9a"), QStringLiteral("#ffd166"),
                               QStringLiteral("#4ecdc4"), QStringLiteral("#f78c6b")};
    return p;
}

}  // namespace

// Builds the whole model afresh at each call. The server and build chips need the live layer and
// the upper floors need the world, so these are left out without them; the working and on-site
// chips are pushed regardless and read 0 without a simulation.
OfficeHudModel OfficeScene::hud() const {
    OfficeHudModel m;
    m.back = bool(host_.onBack);
    // Comparing with QJsonValue(true) demands the boolean itself: a missing key, the text "true"
    // or the number 1 leaves the chip out.
    if (layer_ && layer_->vps.value(QLatin1String("available")) == QJsonValue(true)) {
        const auto c = layer_->vpsCounts();
        const QJsonObject& v = layer_->vps;
        // A missing "freio" or "quota" becomes an empty object whose values are undefined, so
        // absent data raises no warning.
        const bool warn = v.value(QLatin1String("stale")) == QJsonValue(true) ||
                          v.value(QLatin1String("freio")).toObject().value(QLatin1String("paused")) == QJsonValue(true) ||
                          v.value(QLatin1String("quota")).toObject().value(QLatin1String("exhausted")) == QJsonValue(true);
        // With u = 3, t = 8 and q = 2 the chip reads "3/8" and its label is the queue word
        // followed by 2; with q below 1 the label is plain "VPS".
        m.chips.push_back({QStringLiteral("dns"), QString::number(c.u) + u'/' + QString::number(c.t),
                           c.q < 1 ? QStringLiteral("VPS") : this->tr(QStringLiteral("hud_queue")) + u' ' + QString::number(c.q),
                           QColor(0xFF, 0x9F, 0x43), warn});
    }
    if (layer_ && layer_->builds.value(QLatin1String("available")) == QJsonValue(true)) {
        // Going through a hash makes an absent total read as 0. If both "m" and "mt" are absent
        // the test is 0 < 0 and the chip does not warn; m = 1 with mt = 2 does.
        QHash<QString, int> t;
        for (const auto& [k, v] : layer_->buildTotals()) t.insert(k, v);
        m.chips.push_back({QStringLiteral("construction"), QString::number(t.value(QStringLiteral("u"))) + u'/' +
                                                              QString::number(t.value(QStringLiteral("t"))),
                           this->tr(QStringLiteral("ov3_build_chip")), QColor(0xFF, 0xB3, 0x47),
                           t.value(QStringLiteral("m")) < t.value(QStringLiteral("mt"))});
    }
    int working = 0, onsite = 0;
    if (sim_) {
        // A set, because one agent may have several entries in "working" and must count once. Ids
        // are compared in text form, so the number 7 and the text "7" are the same agent; entries
        // with no id are not counted.
        QSet<QString> uids;
        for (const QJsonValue& w : sim_->live.value(QLatin1String("working")).toArray()) {
            const QJsonValue u = w.toObject().value(QLatin1String("agent_uid"));
            if (!u.isUndefined() && !u.isNull()) uids.insert(u.toVariant().toString());
        }
        working = int(uids.size());
        // Only an exact true in "offClock" takes a person off the count; a person without the
        // field counts as on site.
        for (const OActorP& a : sim_->actors)
            if (a->kind == u"person" && a->data.value(QLatin1String("offClock")) != QJsonValue(true)) ++onsite;
    }
    m.chips.push_back({QStringLiteral("local_fire_department"), QString::number(working), this->tr(QStringLiteral("hud_working")),
                       QColor(0xFF, 0x9F, 0x43), false});
    m.chips.push_back({QStringLiteral("groups"), QString::number(onsite), this->tr(QStringLiteral("hud_onsite")),
                       QColor(0xF2, 0xC1, 0x4E), false});
    if (showFps_)
        m.chips.push_back({QStringLiteral("speed"), QString::number(std::round(frames_.fps)),
                           QStringLiteral("FPS · ") + QString::number(frames_.uiP90, 'f', 1) + u'/' +
                               QString::number(frames_.rasterP90, 'f', 1) + QStringLiteral(" ms"),
                           QColor(0x5A, 0xF2, 0x7A), false});
    // Below a width of 900 the camera buttons get an empty label and show by icon alone.
    const bool wide = size_.width() >= 900;
    const std::pair<const char*, const char*> cams[3] = {{"free", "pan_tool"}, {"floor", "apartment"}, {"room", "meeting_room"}};
    for (const auto& [mode, icon] : cams) {
        const QString md = QString::fromLatin1(mode);
        // The active camera button follows camPref_, while the floor buttons further down test
        // cam_. They are separate fields, so check which one is meant before changing either.
        m.cams.push_back({md, wide ? this->tr(QStringLiteral("ov3_cam_") + md) : QString(), QString::fromLatin1(icon),
                          camPref_ == md});
    }
    m.camTip = this->tr(QStringLiteral("ov3_cam_t"));
    const QString& f = floor_;
    // The key "all" and any key not listed here both end at the last glyph. With the arrow added
    // below, floor "3" gives "3▲" and "yard" gives "P▼".
    const QString glyph = (f == u"1" || f == u"2" || f == u"3" || f == u"4") ? f
                          : f == u"fab"                                    ? QStringLiteral("工")
                          : f == u"yard"                                   ? QStringLiteral("P")
                                                                           : QStringLiteral("▣");
    m.indicator = glyph + ((f == u"2" || f == u"3" || f == u"4" || f == u"fab") ? QStringLiteral("▲") : QStringLiteral("▼"));
    // The order here is the order of the buttons: the two fixed floors, the world's upper floors,
    // then factory, yard and whole map. Each key must match the text floor_ takes, or its button
    // would not light up.
    std::vector<std::pair<QString, QString>> floors{{QStringLiteral("1"), QStringLiteral("1F")}, {QStringLiteral("2"), QStringLiteral("2F")}};
    if (world_)
        for (const OUpper& u : world_->uppers) floors.emplace_back(QString::number(u.level), QString::number(u.level) + u'F');
    floors.emplace_back(QStringLiteral("fab"), QStringLiteral("工"));
    floors.emplace_back(QStringLiteral("yard"), QStringLiteral("P"));
    floors.emplace_back(QStringLiteral("all"), QStringLiteral("▣"));
    // A floor is marked active only while the camera is in "floor" mode; in the other modes none
    // is, even though floor_ still holds a value.
    for (const auto& [key, label] : floors) m.floors.push_back({key, label, QString(), cam_ == u"floor" && f == key});
    m.clock = officeFeedTime(now());
    m.bell = bool(source_);
    m.bellTip = this->tr(QStringLiteral("ov3_bell"));
    // The conditional binds last, so the whole `&&` expression is its test: green needs online_
    // and a layer that is not offline. Having no layer at all does not count as offline.
    m.dot = online_ && !(layer_ && layer_->offline) ? QColor(0x5A, 0xF2, 0x7A) : QColor(0xF5, 0x9E, 0x0B);
    return m;
}

// An actor takes precedence: the room is passed on only when no actor is selected.
OfficeCardModel OfficeScene::card() const { return cardOf(selActor_.get(), selActor_ ? nullptr : selRoom_); }

// With neither an actor nor a room the model goes back as constructed, before `shown` is set. If
// both are given, the actor branch wins and the room is ignored.
OfficeCardModel OfficeScene::cardOf(const OActor* a, const ORoom* r) const {
    OfficeCardModel c;
    if (!a && !r) return c;
    c.shown = true;
    if (a) {
        c.title = a->name;
        const auto t = [this](const QString& key) { return this->tr(key); };
        c.status = officeStatusOf(*a, layer_.get(), t);
        c.accent = officeHex(a->tagColor);
        c.border = officeHex(a->tagColor);
        if (a->kind == u"task") {
            const OLiveFigure* rec = layer_ ? layer_->figureData(*a) : nullptr;
            // The colour hangs on the live record's key, or on the actor's id when there is no
            // record, so it does not depend on list position. The mask keeps the low three bits: a
            // hash of 29 gives 5, the sixth colour.
            const QString key = rec ? rec->key : QString::number(a->id);
            c.fill = officeHex(hudTaskPalette().at(int(liveFnv(key) & 7)));
        } else if (a->kind == u"agent") {
            const QJsonValue col = a->data.value(QLatin1String("color"));
            c.fill = officeHex(col.isString() ? col.toString() : QStringLiteral("#3a4152"));
        } else {
            const QJsonValue d = a->data.value(QLatin1String("department_id"));
            // A department id that is missing or not a number is looked up as 0.
            c.fill = officeHex(oDeptColor(d.isDouble() ? qint64(d.toDouble()) : 0));
        }
        c.initial = initialOf(a->name);
        c.photo = officePhotoOf(a, worldDoc_, host_.baseUrl, layer_.get());
        // The photo must be set before this test: a task gets a baked face in any case, other
        // kinds only when no photo was found. Without a charId, agent 5 is looked up as "a5" and
        // other kinds as "p" plus the id. The key is stored only if the baked set has that frame,
        // so faceKey never names a missing one.
        if (baked_ && !atlas_.empty() && (a->kind == u"task" || !c.photo)) {
            const QString id = a->charId ? *a->charId : (a->kind == u"agent" ? QStringLiteral("a") : QStringLiteral("p")) + QString::number(a->id);
            const QString key = QStringLiteral("ch:") + id + u':' + QString::number(charPoseIndex(u"down", u"stand", 0, 0));
            if (baked_->frames.contains(key)) c.faceKey = key;
        }
    } else {
        c.room = true;
        c.title = roomName(*r);
        c.status = layer_ ? layer_->roomSuffix(r->key) : QString();
        c.accent = QColor(0xFF, 0xD0, 0x8A);
        c.badge = officeLogoOf(r->key, host_.baseUrl);
        c.initial = QStringLiteral("▣");
        c.fill = QColor(0x3A, 0x31, 0x50);
        c.border = QColor(0x6B, 0x5E, 0x86);
    }
    return c;
}

std::vector<OfficeFeedRow> OfficeScene::feedRows() const {
    std::vector<OfficeFeedRow> rows;
    // Takes at most the first three entries, in the order feed_ holds them.
    for (size_t i = 0; i < feed_.size() && i < 3; ++i)
        rows.push_back({officeFeedTime(feed_[i].time) + QStringLiteral("  ") + feed_[i].text, officeHex(feed_[i].color)});
    return rows;
}

// The name is trimmed first, so "  ana" gives "A", and an empty or blank name gives "?".
QString OfficeScene::initialOf(const QString& name) {
    const QString t = name.trimmed();
    if (t.isEmpty()) return QStringLiteral("?");
    // Decoding to UCS-4 takes a whole code point; the first QChar alone would be half a surrogate
    // pair for a character beyond the basic plane, such as an emoji.
    const char32_t first = t.toUcs4().value(0);
    return QString::fromUcs4(&first, 1).toUpper();
}

}  // namespace quilta::office
