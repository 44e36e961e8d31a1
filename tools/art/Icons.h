#pragma once
// Small vector icons shared by the button painters: a name, a centre, a size (the icon's box
// is size x size) and an ink colour.

#include <string>

#include "tools/art/Painters.h"

namespace art {

// Draws the named icon; false when the name is unknown (nothing drawn).
bool drawIcon(Canvas& canvas, const Studio& studio, const std::string& name, float cx, float cy,
              float size, const Color& ink);

// A gold coin with a square hole, centred on (cx, cy).
void drawCoin(Canvas& canvas, float cx, float cy, float radius);

}  // namespace art
