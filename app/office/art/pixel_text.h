#pragma once
// The office's 3 × 5 pixel font: station numbers, parking bays and the painter's small labels.
// One glyph table for all of them.
#include "office/art/px.h"

#include <QtCore/QString>

namespace quilta::office {

// The glyph of one UTF-16 unit (already upper case): 15 bits, bit j is the pixel at column
// j mod 3, row j div 3. A unit outside the 48 glyphs gets the glyph of "?".
quint16 pixelGlyph(char16_t unit);
// Whether the unit has a glyph of its own.
bool hasPixelGlyph(char16_t unit);

// Upper-cases the text and draws it one UTF-16 unit per character, 4 px apart, each inked pixel
// with `rect` in the colour (so translucent colours blend). Returns the advance: 4 px per unit.
int pixelText(Px& px, const QString& text, double x, double y, PxInk colour);

}  // namespace quilta::office
