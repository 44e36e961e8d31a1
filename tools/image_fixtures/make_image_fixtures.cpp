// Writes one small image of every format the engine reads into a directory: the fixture
// files of the image tests (tests/data/images) and the seeds of the image fuzz target
// (fuzz/corpus/image_decode). Run through tools/make_image_fixtures.sh.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <png.h>

#include "tests/support/ImageEncoders.h"

using test_support::Bytes;

namespace {

// Every fixture is a kSide by kSide image, 16 by 16 pixels.
constexpr int kSide = 16;

// Deterministic filler for compressed block data.
Bytes noise(size_t length, uint32_t seed) {
    Bytes out(length);
    for (unsigned char& b : out) {
        // A linear congruential step: the same seed always yields the same bytes, so reruns
        // produce identical fixture files; each byte is bits 16 to 23 of the new state.
        seed = seed * 1103515245u + 12345u;
        b = static_cast<unsigned char>(seed >> 16);
    }
    return out;
}

// Reorders each RGBA pixel to B, G, R, A, keeping alpha; 16 by 16 pixels give 1024 bytes of pixel
// data.
Bytes tgaTrueColour(const Bytes& rgba) {
    Bytes bgra;
    for (size_t i = 0; i < rgba.size(); i += 4) {
        bgra.insert(bgra.end(), {rgba[i + 2], rgba[i + 1], rgba[i], rgba[i + 3]});
    }
    constexpr uint8_t kTopOriginEightAlphaBits = 0x28;
    return test_support::makeTga(2, kSide, kSide, 32, kTopOriginEightAlphaBits, bgra);
}

// Returns false when the file cannot be opened or the write fails, since either leaves the stream
// in a failed state.
bool write(const std::string& dir, const char* name, const Bytes& bytes) {
    std::ofstream file(dir + "/" + name, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file);
}

}  // namespace

// Exit status 2 for a wrong argument count, 1 at the first file that is empty or cannot be
// written, 0 when all files are written.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output directory>\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    // The same pattern, in four and in three channels, feeds every encoder, so the files differ
    // only in their encoding.
    const Bytes rgba = test_support::patternPixels(kSide, kSide, 4);
    const Bytes rgb = test_support::patternPixels(kSide, kSide, 3);
    const Bytes png = test_support::encodePng(kSide, kSide, PNG_COLOR_TYPE_RGBA, 8, rgba);
    constexpr uint32_t kPvr2PVRTC4 = 0x19;
    constexpr uint64_t kPvr3RGBA8888 = 0x0808080861626772ULL;
    constexpr uint32_t kGlAtcInterpolatedAlpha = 0x87EE;
    // Block payloads are filler of fixed length: 4*4*8 = 128 bytes here, 16*8 = 128 for ETC1,
    // 16*16 = 256 for DXT5 and ATC, each with its own seed so no two match.
    const Bytes pvrtc = noise(4 * 4 * 8, 1);
    test_support::JpegOptions progressive{80};
    progressive.progressive = true;
    test_support::JpegOptions ycck{80};
    ycck.ycck = true;
    const struct {
        const char* name;
        Bytes bytes;
    } files[] = {
        {"rgba.png", png},
        {"rgba.png.gz", test_support::gzip(png)},
        {"rgba.png.ecz", test_support::eczContainer(png)},
        {"rgb.jpg", test_support::encodeJpeg(kSide, kSide, 3, rgb, {80})},
        {"rgb_progressive.jpg", test_support::encodeJpeg(kSide, kSide, 3, rgb, progressive)},
        {"cmyk.jpg", test_support::encodeJpeg(kSide, kSide, 4, rgba, {80})},
        {"ycck.jpg", test_support::encodeJpeg(kSide, kSide, 4, rgba, ycck)},
        {"rgba.tif", test_support::encodeTiff(kSide, kSide, 4, rgba, false)},
        {"rgba.webp", test_support::encodeWebp(kSide, kSide, 4, rgba)},
        {"rgba.tga", tgaTrueColour(rgba)},
        {"pvrtc4.pvr", test_support::makePvr2(kSide, kSide, kPvr2PVRTC4,
                                              static_cast<uint32_t>(pvrtc.size()), pvrtc)},
        {"rgba8888_v3.pvr", test_support::makePvr3(0, kPvr3RGBA8888, kSide, kSide, 1, {}, rgba)},
        {"etc1.pkm", test_support::makePkm(kSide, kSide, kSide, kSide, noise(16 * 8, 2))},
        {"dxt5.dds", test_support::makeDds(kSide, kSide, 1, "DXT5", noise(16 * 16, 3))},
        {"atc.ktx",
         test_support::makeKtx(kGlAtcInterpolatedAlpha, kSide, kSide, {noise(16 * 16, 4)})},
    };
    // An empty result counts as a failure, so an encoder that produced nothing stops the run with
    // the file's name; files written before it stay in the directory.
    for (const auto& f : files) {
        if (f.bytes.empty() || !write(dir, f.name, f.bytes)) {
            std::fprintf(stderr, "cannot write %s\n", f.name);
            return 1;
        }
    }
    return 0;
}
