#pragma once
// The presence layer: colleagues online in the company's products shown as walking figures in the
// rooms that stand for those products. People are spread over the rooms they are members of,
// weighted, capped (8 per room, 40 per floor) and rotated every 12 wall-clock seconds; the
// simulation's own actor of a person is hidden while a figure stands for that person; the per-frame
// cap hides any actors beyond the room and floor limits. It also writes the room titles' counts.
//
// Made by the live work layer and fed the occupancy section of each work-queue document.
#include "office/sim/office_sim.h"

#include <QtCore/QJsonObject>
#include <QtCore/QMap>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <vector>

namespace quilta::office {

// Named parameters of a text key.
using OTrParams = QMap<QString, QString>;
// The office view's text look-up: the words for a key with its parameters filled in.
using OTr = std::function<QString(const QString& key, const OTrParams& params)>;
// The wall clock in Unix seconds.
using OWallNow = std::function<double()>;

// 32-bit FNV-1a over the UTF-8 bytes of the text.
quint32 presenceHash(const QString& text);

// One person planned into one room.
struct OPresencePlanEntry {
    QJsonObject membership;
    QJsonObject person;
    QString room;
    int slot = 0;  // position among the people planned into that room, from 0
};

// Spreads the people over their rooms at wall-clock second `now` (see office_presence.cpp).
std::vector<OPresencePlanEntry> presencePlan(const std::vector<QJsonObject>& people, const std::vector<QJsonObject>& rooms,
                                             qint64 now);

class OPresenceLayer {
public:
    static constexpr int kRoomCap = 8;
    static constexpr int kFloorCap = 40;
    static constexpr int kStaleSeconds = 180;

    OPresenceLayer(OSim& sim, OTr tr, OWallNow now);

    // Takes a new occupancy map; returns the problems of left-out entries (empty when clean).
    QStringList apply(const QJsonObject& occupancy);
    void restore();
    void tick();
    void cap();
    QString suffix(const QString& roomKey) const;

    OSim& sim;
    OTr tr;
    OWallNow now;
    QHash<QString, QJsonObject> rooms;
    std::vector<QString> roomOrder;  // keys of `rooms` in document order
    std::vector<QJsonObject> people;
    qint64 at = 0;
    qint64 slot = -1;
    std::vector<std::pair<QString, OActorP>> figures;  // by person key, in the order made
    QHash<QString, std::vector<OSpotP>> seatCache;
    std::vector<std::pair<qint64, OActorP>> shadowed;
    QHash<QString, int> shownCount;
    std::vector<OActorP> capped;
    QHash<QString, int> overflow;

    OActorP figureOf(const QString& key) const;

private:
    const std::vector<OSpotP>& seatsOf(const QString& roomKey);
    int floorOf(const ORoom& room) const;
};

}  // namespace quilta::office
