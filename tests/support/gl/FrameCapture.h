#pragma once
// The frame a platform view has drawn, read back from its frame buffer object (which keeps the
// frame after it is presented, headless or in a window) and written as a PNG.
//
// Main thread only.

#include <string>

#include "tests/support/gl/PixelImage.h"

namespace engine {
class EAGLView;
}

namespace test_support {

// The whole surface, row 0 at the bottom; empty when the view's context cannot be made
// current. The frame-buffer binding is left as it was.
RgbaImage captureFrame(engine::EAGLView& view);

// captureFrame written to `path`; false when nothing could be read or written.
bool captureFrameToPng(engine::EAGLView& view, const std::string& path);

}  // namespace test_support
