#pragma once
// What one frame of the painter reads.
#include "office/bake/office_atlas.h"
#include "office/overlay/office_labels.h"
#include "office/view/office_env.h"
#include "office/view/painter_frame_images.h"
#include "office/view/painter_statics.h"

#include <QtCore/QHash>
#include <QtCore/QSizeF>
#include <QtCore/QString>
#include <QtGui/QPixmap>

#include <functional>
#include <optional>
#include <vector>

namespace quilta::office {

class OWorld;
class OSim;
class OLiveLayer;
struct OActor;
struct ORoom;

// What one frame reads.
struct OfficePaintInput {
    OWorld* world = nullptr;
    OSim* sim = nullptr;
    OLiveLayer* layer = nullptr;
    const QHash<QString, OFrame>* frames = nullptr;
    const std::vector<QPixmap>* atlas = nullptr;
    const QPixmap* bg = nullptr;
    const QPixmap* skyNight = nullptr;
    const QPixmap* skyDay = nullptr;
    int skyW = 0;
    const std::vector<OStatic>* statics = nullptr;
    double camX = 0, camY = 0, zoom = 1;
    QSizeF size;
    double t = 0;
    OfficeEnv env;
    OfficeFrameImages* images = nullptr;
    // The colour the device holds under the office (the view fills it first), if known.
    std::optional<quint32> backdrop;
    // Over the picture: the selection marker (world space), then room plates, name tags and
    // balloons (screen space) through the overlay painter when one is given.
    const OActor* selected = nullptr;
    OfficeOverlayPainter* overlay = nullptr;
    double dpr = 1;
    std::function<QString(const ORoom&)> roomName;
};

}  // namespace quilta::office
