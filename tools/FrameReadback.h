#pragma once
// The demos' read-back: the view's frame buffer as RGBA bytes and written as a PNG.

#include <cstdint>
#include <string>
#include <vector>

namespace engine {
class EAGLView;
}

namespace tools {

struct Frame {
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
Frame readFrame(engine::EAGLView& view);
// Writes the frame top row first as an RGBA PNG; false when it cannot, with the reason (the
// system's, as strerror words it, or the PNG library's) in `why`.
bool writePng(const Frame& frame, const std::string& path, std::string& why);
// writePng, and on failure one line "<program>: cannot write <path>: <reason>" on standard
// error.
bool savePng(const char* program, const Frame& frame, const std::string& path);

}  // namespace tools
