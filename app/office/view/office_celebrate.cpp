// Celebrations in the painted office: feed lines, the sale flash (a fountain of bits and cheering
// in the room that sold), confetti over a finished job and fireworks over a game room. All are
// particles of the simulation, so they need no timers of their own.
#include "office/view/ai_office_view.h"

#include "office/overlay/office_texts.h"
#include "office/sim/office_sim.h"
#include "office/world/office_world.h"

#include <cmath>
#include <numbers>
#include <random>

namespace quilta::office {

namespace {

// Both palettes are indexed with a fixed modulo, 8 here and 6 for the fireworks, so an array and
// its modulo must change together.
const char* const kPartyColours[8] = {"#ff9f43", "#57b8ff", "#5af27a", "#c47dff", "#ff6b9a", "#ffd166", "#4ecdc4", "#f78c6b"};
const char* const kFireworkColours[6] = {"#ff5e8e", "#ffcf5a", "#5ad1e6", "#8bd450", "#c47dff", "#ff9f43"};

// A fresh generator per celebration: the effects differ every time.
struct CelebrateRandom {
    std::mt19937 gen{std::random_device{}()};
    std::uniform_real_distribution<double> dist{0.0, 1.0};
    double operator()() { return dist(gen); }
};

// The callers pass a negative vy and a positive gravity, so the launch speed and the pull have
// opposite signs and a bit rises before it drops.
OParticle celebrateBit(double x, double y, double vx, double vy, double gravity, double life, double fade, const char* colour) {
    OParticle p;
    p.kind = QStringLiteral("bit");
    p.x = x;
    p.y = y;
    p.vx = vx;
    p.vy = vy;
    p.gravity = gravity;
    p.life = life;
    p.fade = fade;
    p.alpha = 1;
    p.wobble = 0;
    p.color = QString::fromLatin1(colour);
    return p;
}

}  // namespace

// Compares the room by address, so the argument must be the world's own room and not a copy. The 4
// px taken off y put an actor on a tile edge into the tile above: y = 160 gives floor(156 / 16) =
// 9. Floor, unlike a cast, turns x = -3 into tile -1, which the range test rejects.
bool AiOfficeV2View::_standsIn(const OActor& a, const ORoom& room) const {
    if (!_world) return false;
    const int tx = int(std::floor(a.x / 16)), ty = int(std::floor((a.y - 4) / 16));
    if (tx < 0 || tx >= _world->W || ty < 0 || ty >= 72) return false;
    return _world->roomAt(tx, ty) == &room;
}

void AiOfficeV2View::_v3Feed(const QString& text, const QString& colour) {
    const QDateTime now = options_.now ? options_.now() : QDateTime::currentDateTimeUtc();
    _feed.insert(_feed.begin(), OfficeFeedLine{now, text, colour});
    // Each call adds one line, so dropping one is enough to hold the feed at five.
    if (_feed.size() > 5) _feed.pop_back();
    _uiTick();
}

void AiOfficeV2View::_v3Flash(const ORoom& room, const QString& product, std::optional<double> amount) {
    if (!_sim) return;
    CelebrateRandom r;
    // Tiles become pixels at 16 per tile: a room at x = 10 with w = 6 has its centre at (10 + 3) *
    // 16 = 208. The bits start within 5 px per tile of width either side of it, here 178 to 238.
    const double cx = (room.x + room.w / 2.0) * 16, cy = (room.y + room.h / 2.0) * 16;
    for (int i = 0; i < 90; ++i) {
        const double x = cx + (r() - 0.5) * room.w * 10;
        const double vx = (r() - 0.5) * 90, vy = -50 - r() * 70;
        const double life = 1.8 + r();
        _sim->emitParticle(celebrateBit(x, cy - 10, vx, vy, 120, life, 0.6, kPartyColours[i % 8]));
    }
    for (const OActorP& a : _sim->actors) {
        if (!a->visible || !_standsIn(*a, room)) continue;
        a->bubble = QStringLiteral("🎉");
        a->bubbleKind = QStringLiteral("ok");
        // The times are in simulation seconds, and the bubble outlasts the cheering by 0.6.
        a->bubbleUntil = _sim->t + 3;
        a->cheerUntil = _sim->t + 2.4;
    }
    // A sale without an amount still gets its line, with an empty text for the amount.
    _v3Feed(this->tr(QStringLiteral("ov3_feed_sale"),
                     {{QStringLiteral("p"), product}, {QStringLiteral("a"), amount ? _v3Yen(*amount) : QString()}}),
            QStringLiteral("#ffd166"));
}

void AiOfficeV2View::_confetti(double x, double y, int count) {
    if (!_sim) return;
    CelebrateRandom r;
    for (int i = 0; i < count; ++i) {
        const double px = x + (r() - 0.5) * 8;
        const double vx = (r() - 0.5) * 70, vy = -40 - r() * 60;
        const double life = 1.6 + r();
        _sim->emitParticle(celebrateBit(px, y, vx, vy, 120, life, 0.6, kPartyColours[i % 8]));
    }
}

void AiOfficeV2View::_v3Fireworks(const ORoom* room) {
    if (!room || !_sim || !_world) return;
    CelebrateRandom r;
    const double cx = (room->x + room->w / 2.0) * 16;
    // Three bursts of 36 bits, 10 degrees apart, stand at 40 px left of the centre, on it and 40
    // px right, at y = 22, 14 and 6. Adding b to the colour index shifts the colours from burst to
    // burst.
    for (int b = 0; b < 3; ++b) {
        for (int j = 0; j < 36; ++j) {
            const double a = j / 36.0 * 2 * std::numbers::pi;
            const double s = 40 + r() * 50;
            const double life = 1.4 + r() * 0.6;
            _sim->emitParticle(celebrateBit(cx + (b - 1) * 40, 22 - 8 * b, std::cos(a) * s, std::sin(a) * s - 20, 60, life, 0.5,
                                            kFireworkColours[(b + j) % 6]));
        }
    }
    // Walking actors and those whose spot is a desk keep their pose.
    for (const OActorP& a : _sim->actors) {
        if (!a->visible || a->state == u"walking" || (a->spot && a->spot->kind == u"desk") || !_standsIn(*a, *room)) continue;
        a->pose = QStringLiteral("cheer");
        a->pendingPose = QStringLiteral("cheer");
        a->pendingAt = _t() + 2.6;
        // An action that was already pending is kept and merely gets the new time; otherwise an
        // empty one fills the slot.
        if (!a->pendingAction) a->pendingAction = [](const OActorP&) {};
    }
}

}  // namespace quilta::office
