#pragma once
// Writing the generator's pictures: PNG (8-bit RGBA, compressed with zlib here: the engine
// reads PNG but does not write it) and the engine's ECZ container around a PVR version 3
// texture in RGBA8888. The bytes depend only on the pixels.

#include <cstdint>
#include <string>
#include <vector>

namespace art {

// The PNG file of an RGBA8888 picture (straight alpha, rows top to bottom).
std::vector<uint8_t> encodePng(const std::vector<uint8_t>& rgba, int width, int height);

// A PVR version 3 file of one RGBA8888 surface without mipmaps or metadata.
std::vector<uint8_t> encodePvr3(const std::vector<uint8_t>& rgba, int width, int height);

// The plain ECZ container ("ECZ!", zlib, version 2) around any bytes.
std::vector<uint8_t> wrapEcz(const std::vector<uint8_t>& payload);

// Writes the bytes, making the file's directories first; false with a message on failure.
bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error);

}  // namespace art
