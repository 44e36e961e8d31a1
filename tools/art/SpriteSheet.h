#pragma once
// Packing named pictures into one texture and describing them as a sprite sheet: the
// property list the engine's sprite-frame cache reads (layout 2: a frame rectangle, no
// trimming, no rotation, the untrimmed size; metadata with the texture's file name).

#include <string>
#include <vector>

#include "tools/art/Canvas.h"

namespace art {

struct PackedFrame {
    std::string name;
    int x = 0, y = 0, width = 0, height = 0;  // place in the texture, y down
};

struct PackedSheet {
    Canvas texture;
    std::vector<PackedFrame> frames;  // in name order
};

// Packs the pictures in shelves (tallest first, then by name) into the narrowest power-of-two
// width that keeps the texture no taller than wide, with `padding` clear pixels around each.
PackedSheet packSheet(const std::vector<std::pair<std::string, Canvas>>& pictures, int padding = 2);

// The property list of a packed sheet whose texture is stored as `textureFileName` (a name
// relative to the list's own directory).
std::string sheetPlist(const PackedSheet& sheet, const std::string& textureFileName);

}  // namespace art
