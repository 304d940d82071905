#pragma once
// The machines of the factory's process stations: one 48 × 44 picture per machine family.
#include "office/art/px.h"

#include <QtCore/QString>

namespace quilta::office {

// Draws the family's machine ("generic", "kago", "saw", "drill", "brake", "weld", "press",
// "grind", "paint", "assy", "inspect", "ship"); an unknown family draws "generic". Outlined at 0.5.
Px fabMachine(const QString& family);

// A row of 2 × 2 warning squares every 4 px below `width`, yellow first, then dark.
void _hazard(Px& px, int x, int y, int width);
// A 4 × 3 machine foot at (x, 41) for each x.
void _feet(Px& px, std::initializer_list<int> xs);

}  // namespace quilta::office
