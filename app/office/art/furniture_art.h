#pragma once
// The office's furniture and interior props, each drawn by code into a new pixel buffer. Every
// generator is a pure function of its arguments: random-looking details come from `arng` seeded
// by `ahash` of a fixed text or one built from the width or seed. A null colour text takes the
// generator's default.
#include "office/art/px.h"

#include <QtCore/QString>

#include <vector>

namespace quilta::office {

// A colour text from a document made safe to draw with: a null text gives `fallback`, a text
// `pxColor` cannot read gives grey "#999999" (one bad server colour must not fail a whole bake).
QString artColour(const QString& text, const QString& fallback = QString());

Px desk(const QString& top = QString());       // 32 × 22, default top "#c9955e"
std::vector<Px> chairFrames(const QString& colour);  // 8 facings, 16 × 20 each
Px monitorFrame();                             // 16 × 14, transparent screen
Px plant(const QString& kind, int frame);      // 16 × 26; "monstera", "tall", else bush
Px bookshelf();                                // 32 × 34
Px cabinet();                                  // 16 × 24
Px printer();                                  // 24 × 24
Px rack();                                     // 16 × 36
Px gpuBox();                                   // 24 × 30
Px roundTable();                               // 20 × 18
Px coffeeMachine();                            // 16 × 22
Px fridge();                                   // 16 × 32
Px vending();                                  // 18 × 32
Px cooler();                                   // 12 × 26
Px sofa(const QString& colour, int width);     // width × 20, default "#6b5b95"
Px longTable(int width);                       // width × 22
Px meetingTable(int width, int depth);         // width × (depth + 6)
Px bench(int width);                           // width × 10
Px counter(int width);                         // width × 24
Px clientDesk();                               // 32 × 22
Px arcade(const QString& colour, bool lit);    // 24 × 36
Px sign(int width, const QString& colour);     // width × 12
Px wallClock();                                // 12 × 12
Px bigClock();                                 // 28 × 28
Px whiteboard(int width);                      // width × 18
Px poster(const QString& seed);                // 12 × 14
Px wallScreen(int width, int height);          // transparent screen window
Px timeClock();                                // 18 × 20
Px rug(int width, int height, const QString& colour);  // default "#a84a4a"

}  // namespace quilta::office
