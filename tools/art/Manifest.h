#pragma once
// Reading tools/art/manifest.json: the pictures, sprite sheets and character maps to draw,
// each with its name, size, painter and painter keys. (The sounds in the same file are made
// by make_sounds.py.)

#include <string>
#include <vector>

#include "tools/art/Painters.h"

namespace art {

struct Drawing {
    std::string name;  // a file path for pictures and character maps, a frame name in sheets
    int width = 0, height = 0;
    std::string painter;
    Params params;
};

struct SheetEntry {
    std::string plist;    // e.g. "ui/card.plist"
    std::string texture;  // e.g. "ui/card.png" or "ui/loading.pvr.ecz"
    std::vector<Drawing> frames;
};

struct CharMapEntry {
    std::string file;
    int cellWidth = 0, cellHeight = 0;
    char first = '0';
    int count = 0;
    std::string painter;
    Params params;
};

struct Manifest {
    std::vector<Drawing> images;
    std::vector<SheetEntry> sheets;
    std::vector<CharMapEntry> charmaps;
};

// False with a message when the file cannot be read or does not have the expected shape.
bool readManifest(const std::string& path, Manifest* out, std::string* error);

}  // namespace art
