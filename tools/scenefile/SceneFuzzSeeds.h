#pragma once
// Sample documents of the writer: a rich document that uses every property type, timelines
// with every keyframe layout and both channels, and damaged variants of it. The reader's
// fuzzing seeds are made from them, and tests read them.

#include <string>
#include <vector>

#include "tools/scenefile/SceneWriter.h"

namespace scenetool {

struct NamedFile {
    std::string name;
    std::string bytes;
};

// A document with a "Layer" root, a sprite and a node child, every property type (values that
// name files point at files that do not exist), an animated node and two sequences.
Document richDocument();

// The seeds: the smallest document, the rich one, a script-controlled one, and damaged ones.
std::vector<NamedFile> fuzzSeeds();

}  // namespace scenetool
