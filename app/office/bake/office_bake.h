#pragma once
// The office bake: from the layout and the character requests, one background picture, the
// sprite atlas pages (props, machines and every character strip) and a night and a day skyline
// strip, all as premultiplied RGBA bytes. The bake builds its own world and is pure: equal
// inputs give byte-identical results, on any thread.
#include "office/art/px.h"
#include "office/bake/office_atlas.h"
#include "office/sim/office_char_req.h"

#include <QtCore/QByteArray>
#include <QtCore/QFuture>
#include <QtCore/QHash>
#include <QtCore/QJsonObject>
#include <QtCore/QString>

#include <tuple>
#include <vector>

namespace quilta::office {

class OWorld;

inline constexpr int kSkyH = 48;

// The result of a bake: plain values, built in the worker and moved to the UI thread whole.
// Byte arrays hold 4 bytes per pixel (R, G, B premultiplied by A, then A), rows top to bottom.
struct OBaked {
    int bgW = 0, bgH = 0;
    QByteArray bg;
    int atlasW = kAtlasWidth;
    std::vector<int> atlasH;        // height of each atlas page
    std::vector<QByteArray> atlas;  // the pages
    QHash<QString, OFrame> frames;  // page and rectangle per key
    int skyW = 0;
    QByteArray skyNight, skyDay;    // skyW × 48 each
    OAtlasCursor cursor;            // where the next character strip goes
    QByteArray layoutSig;           // fingerprint of the layout the background was baked from
};

// Bakes everything for the layout and the requests (strips in request order).
OBaked bakeOffice(const QJsonObject& layout, const std::vector<OCharReq>& requests);
// Adds the strips of the requests that `previous` lacks, keeping its background, skylines, props
// and strips; nothing else is redrawn. A request whose id is already baked is skipped.
OBaked bakeCharacters(OBaked previous, const std::vector<OCharReq>& requests);
// The fingerprint stored in OBaked::layoutSig.
QByteArray bakeLayoutSig(const QJsonObject& layout);

// A finished background job: the result, or the error that ended it.
struct OBakeResult {
    bool ok = false;
    QString error;
    OBaked result;
};
// Runs the bake on the global thread pool: a full bake, or only the new strips when `previous`
// was baked from the same layout. No exception leaves the worker.
QFuture<OBakeResult> bakeOfficeAsync(QJsonObject layout, std::vector<OCharReq> requests,
                                     std::optional<OBaked> previous = std::nullopt);
// The same, synchronously (what the worker runs).
OBakeResult bakeOfficeResult(const QJsonObject& layout, const std::vector<OCharReq>& requests,
                             const OBaked* previous = nullptr);

// Steps of the bake, for tests and tools.
Px _bakeBackground(const OWorld& world);
std::tuple<int, Px, Px> _skyline(const OWorld& world);
void _dashRect(Px& px, double x, double y, double w, double h, PxInk colour);
void _strokeRect(Px& px, double x, double y, double w, double h, PxInk colour);
// Every prop sprite of the world, in registration order (white … fab machines, per-object props,
// work boxes, signs); the characters come after them.
void _registerProps(OfficeAtlas& atlas, const OWorld& world);
// The 108 frames of one request, keyed "ch:" + id + ":" + n.
std::vector<std::pair<QString, Px>> _charStrip(const OCharReq& request);

}  // namespace quilta::office
