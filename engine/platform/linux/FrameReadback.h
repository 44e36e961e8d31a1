#pragma once
// The view's frame buffer read back as RGBA bytes and written as a PNG: the program's
// --capture and the demos' pictures.
//
// Main thread only (the view's context is made current).

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class EAGLView;

struct FrameImage {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgba;  // GL order: row 0 is the bottom row

    // The pixel at (x, y), y counted from the bottom; red first.
    const unsigned char* at(int x, int y) const {
        return &rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) +
                      static_cast<size_t>(x)) *
                     4];
    }
};

// The view's frame buffer as it stands.
FrameImage readFrame(EAGLView& view);
// Writes the frame top row first as an RGBA PNG; false when it cannot, with the reason (the
// system's, as strerror words it, or the PNG library's) in `why`.
// An empty frame is refused ("the frame is empty").
bool writeFramePng(const FrameImage& frame, const std::string& path, std::string& why);

}  // namespace engine
