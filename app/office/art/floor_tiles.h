#pragma once
// Floor tiles: one 16 × 16 tile per floor kind, pattern (0–7) and colour, drawn by code with its
// details seeded by the three, and a per-thread cache so a floor costs at most eight drawings per
// kind and colour.
#include "office/art/px.h"

#include <QtCore/QString>

namespace quilta::office {

// Draws a new tile. Kinds: "wood", "carpet", "tile", "tech", "concrete", "epoxy", "marble",
// "deck", "pavement", "asphalt", "grass"; any other kind is flat "#999". A null colour takes the
// kind's own; an unparsable colour throws OFormatError.
Px floorTile(const QString& kind, int pattern, const QString& colour = QString());

// The cached tile for (kind, n & 7, colour), drawn on first use in this thread. The reference
// stays valid until the thread ends or calls dropFloorTiles; callers only read it.
const Px& floorPx(const QString& kind, int n, const QString& colour = QString());
// Empties this thread's tile cache and gives its memory back (a worker thread at the end of a
// bake), and the number of tiles it holds (for tests).
void dropFloorTiles();
int floorTilesKept();

}  // namespace quilta::office
