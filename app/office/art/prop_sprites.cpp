/*
 * Draws the fixed props and pairs each picture with a text key. propSprites calls the drawing
 * functions in a set order and moves the results into one vector, with variants told apart by the
 * parts of their key, as in "plant:tall:2". The chairs are the one group that depends on the
 * caller's list. Order matters to the atlas, which packs sprites as they arrive and keeps the
 * first of two equal keys.
 */
#include "office/art/prop_sprites.h"

#include "office/art/fab_machines.h"
#include "office/art/factory_art.h"
#include "office/art/furniture_art.h"

namespace quilta::office {

// Built on the first call and kept for the life of the program, so the reference stays valid.
const QStringList& fixedChairColours() {
    static const QStringList colours = {"#3b4a6b", "#2b2028", "#2b2f3b", "#3a7bd5",
                                        "#f2c14e", "#9aa3b0", "#b06cff", "#d64545"};
    return colours;
}

// A colour listed twice is drawn twice and gives equal keys; nothing is filtered here. Inserting a
// sprite in the middle shifts the atlas places of those after it.
std::vector<OSprite> propSprites(const QStringList& chairColours) {
    std::vector<OSprite> out;
    // An estimate to save reallocations; a longer list still works.
    out.reserve(160 + size_t(chairColours.size()) * 8);
    const auto add = [&out](const QString& key, Px px) { out.emplace_back(key, std::move(px)); };
    add(QStringLiteral("desk"), desk());
    add(QStringLiteral("deskDark"), desk(QStringLiteral("#6b4a3a")));
    add(QStringLiteral("monitor"), monitorFrame());
    for (const QString& c : chairColours) {
        // The colour text goes into the key as written, giving "chair:#3b4a6b:0" for the first
        // frame, so two spellings of one colour make two sets of frames.
        auto frames = chairFrames(c);
        for (int i = 0; i < int(frames.size()); ++i) add(QStringLiteral("chair:%1:%2").arg(c).arg(i), std::move(frames[size_t(i)]));
    }
    for (const char* kind : {"monstera", "tall", "bush"})
        for (int i = 0; i < 4; ++i) add(QStringLiteral("plant:%1:%2").arg(QLatin1String(kind)).arg(i), plant(QLatin1String(kind), i));
    add(QStringLiteral("bookshelf"), bookshelf());
    add(QStringLiteral("cabinet"), cabinet());
    add(QStringLiteral("printer"), printer());
    add(QStringLiteral("rack"), rack());
    add(QStringLiteral("roundTable"), roundTable());
    add(QStringLiteral("coffee"), coffeeMachine());
    add(QStringLiteral("fridge"), fridge());
    add(QStringLiteral("vending"), vending());
    add(QStringLiteral("cooler"), cooler());
    add(QStringLiteral("workbench"), workbench());
    Px m = machine();
    // The mirrored copy has to be made before m is moved into the list, since a moved-from buffer
    // no longer holds the picture.
    Px mf = m.flipX();
    add(QStringLiteral("machine"), std::move(m));
    add(QStringLiteral("machineF"), std::move(mf));
    add(QStringLiteral("shelfRack"), shelfRack());
    add(QStringLiteral("pallet"), pallet());
    add(QStringLiteral("gpu"), gpuBox());
    add(QStringLiteral("bigclock"), bigClock());
    add(QStringLiteral("wallclock"), wallClock());
    auto robots = robot();
    add(QStringLiteral("robot:0"), std::move(robots[0]));
    add(QStringLiteral("robot:1"), std::move(robots[1]));
    add(QStringLiteral("lamp"), streetLamp());
    add(QStringLiteral("ashtray"), ashtray());
    for (int i = 0; i < 4; ++i) add(QStringLiteral("tree:%1").arg(i), tree(i));
    add(QStringLiteral("elevator"), elevatorFrame());
    // The key holds the index, not the colour, so reordering carColours() changes which car a key
    // stands for.
    for (int i = 0; i < carColours().size(); ++i) {
        add(QStringLiteral("car:%1:1").arg(i), car(carColours()[i], 1));
        add(QStringLiteral("car:%1:-1").arg(i), car(carColours()[i], -1));
    }
    auto flags = flagFrames();
    for (int i = 0; i < 4; ++i) add(QStringLiteral("flag:%1").arg(i), std::move(flags[size_t(i)]));
    add(QStringLiteral("clientDesk"), clientDesk());
    add(QStringLiteral("booth"), booth());
    // Five steps from 0 to 1: "dockDoor:3" is drawn with 0.75. The divisor is a double because
    // integer division would give 0 for the first four.
    for (int i = 0; i <= 4; ++i) add(QStringLiteral("dockDoor:%1").arg(i), dockDoor(i / 4.0));
    add(QStringLiteral("andon"), andonPole());
    add(QStringLiteral("toolCart"), toolCart());
    add(QStringLiteral("locker"), locker());
    add(QStringLiteral("forklift:1"), forklift(1));
    add(QStringLiteral("forklift:-1"), forklift(-1));
    add(QStringLiteral("planter"), planter());
    // The same text forms the key and selects the drawing, so a name has to match what fabMachine
    // expects.
    for (const char* fam : {"generic", "kago", "saw", "drill", "brake", "weld", "press", "grind", "paint", "assy", "inspect", "ship"})
        add(QStringLiteral("fab:%1").arg(QLatin1String(fam)), fabMachine(QLatin1String(fam)));
    return out;
}

}  // namespace quilta::office
