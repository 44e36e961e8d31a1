/*
 * Writes a frame as a PNG through the engine and reports any failure as one line on standard
 * error.
 */
#include "tools/DemoPicture.h"

#include <cstdio>

namespace tools {

bool savePng(const char* program, const engine::FrameImage& frame, const std::string& path) {
    std::string why;
    if (engine::writeFramePng(frame, path, why)) return true;
    std::fprintf(stderr, "%s: cannot write %s: %s\n", program, path.c_str(), why.c_str());
    return false;
}

}  // namespace tools
