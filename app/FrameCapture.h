#pragma once
// The last frame of a run written as a PNG: the view's frame buffer read back (the frame as
// presented, the native overlay included) and written top row first as RGBA.
//
// Main thread only.

#include <string>

namespace engine {
class EAGLView;
}

// False with the reason in `why` (the system's, as strerror words it, or the PNG library's).
bool captureFrame(engine::EAGLView& view, const std::string& path, std::string& why);
