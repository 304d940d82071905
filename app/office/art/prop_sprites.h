#pragma once
// The office's fixed props in the order the atlas registers them: desks, monitor, the chairs of
// the given colours, plants, furniture, machines, street and factory props, the twelve factory
// machines. The per-object props (sofas, tables, signs…) and characters are added by the bake.
#include "office/art/px.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <utility>
#include <vector>

namespace quilta::office {

using OSprite = std::pair<QString, Px>;

// The chair colours every bake draws, before the colours of the world's own chairs.
const QStringList& fixedChairColours();

std::vector<OSprite> propSprites(const QStringList& chairColours);

}  // namespace quilta::office
