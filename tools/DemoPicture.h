#pragma once
// The demos' pictures: a frame read back from the view, written as a PNG with one line on
// standard error when it cannot be.

#include <string>

#include "engine/platform/linux/FrameReadback.h"

namespace tools {

// engine::writeFramePng, and on failure one line "<program>: cannot write <path>: <reason>" on
// standard error.
bool savePng(const char* program, const engine::FrameImage& frame, const std::string& path);

}  // namespace tools
