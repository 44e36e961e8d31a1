#pragma once
// Pictures for a person to look at: every card as the table composes it, and mock-ups of the
// classic and regional tables, the sign-in screen and the panel between games, built from
// the drawn frames at the positions, anchors and scales the game uses (960 x 640, y up).

#include <map>
#include <string>

#include "tools/art/Canvas.h"
#include "tools/art/Manifest.h"
#include "tools/art/Painters.h"

namespace art {

// `drawn` holds the pictures by file name, `frames` the sheet frames by frame name.
bool writePreviews(const Studio& studio, const Manifest& manifest,
                   const std::map<std::string, Canvas>& drawn,
                   const std::map<std::string, Canvas>& frames, const std::string& directory,
                   std::string* error);

}  // namespace art
