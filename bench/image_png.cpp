// Decoding a 1024 x 1024 RGBA PNG through engine::Image against libpng called directly with
// the same transforms. The difference is the engine's own work (detection, checks,
// premultiplying); it should stay under a tenth of the decode.
#include <cstdlib>
#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>
#include <png.h>

#include "engine/renderer/Image.h"

namespace {

// Side of the square test picture in pixels; the decoded RGBA output is 1024 × 1024 × 4 = 4 MiB.
constexpr int kSide = 1024;

// A picture with smooth areas, edges and some noise, so the inflater has real work.
std::vector<unsigned char> makePng() {
    std::vector<unsigned char> pixels(static_cast<size_t>(kSide) * kSide * 4);
    // Fixed seed, so every run encodes the same picture and both benchmarks decode identical
    // bytes.
    uint32_t seed = 7;
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            seed = seed * 1103515245u + 12345u;
            unsigned char* p = &pixels[(static_cast<size_t>(y) * kSide + x) * 4];
            // Takes bits 16 to 19 of the linear congruential state, giving noise from 0 to 15 per
            // pixel.
            const int noise = static_cast<int>((seed >> 16) & 15);
            // The `& 0xFF` wraps ramps that overflow a byte: at x = 1023, 255 plus noise 15 is
            // 270, stored as 14.
            p[0] = static_cast<unsigned char>((x / 4 + noise) & 0xFF);
            p[1] = static_cast<unsigned char>((y / 4 + noise) & 0xFF);
            p[2] = static_cast<unsigned char>(((x ^ y) >> 3) & 0xFF);
            // Diagonal bands: where (x + y) % 64 < 48 the pixel is opaque, otherwise alpha follows
            // x. For example, x = 50, y = 0 gives 50, which is 48 or more, so alpha is 100.
            // Translucent pixels keep premultiplying from being trivial.
            p[3] = static_cast<unsigned char>(((x + y) % 64 < 48) ? 255 : (x * 2) & 0xFF);
        }
    }
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    image.width = kSide;
    image.height = kSide;
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    std::vector<unsigned char> out;
    // The first call only measures the encoded size. If it fails, `out` stays empty and every
    // decode of it fails.
    if (png_image_write_get_memory_size(image, size, 0, pixels.data(), 0, nullptr)) {
        out.resize(size);
        png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr);
        // Trims the buffer to the byte count the write reports.
        out.resize(size);
    }
    return out;
}

const std::vector<unsigned char>& pngFile() {
    // Encoded once, on first use. Both benchmarks call this before their timed loops, so encoding
    // is never timed.
    static const std::vector<unsigned char> file = makePng();
    return file;
}

struct Source {
    const unsigned char* data;
    size_t size;
    size_t offset;
};

void readFromMemory(png_structp png, png_bytep out, png_size_t count) {
    auto* source = static_cast<Source*>(png_get_io_ptr(png));
    // `offset` never exceeds `size` because it only advances after this check, so the subtraction
    // cannot wrap. `png_error` long-jumps back to the `setjmp` in `decodeWithLibpng`.
    if (count > source->size - source->offset) {
        png_error(png, "read past the end");
    }
    std::memcpy(out, source->data + source->offset, count);
    source->offset += count;
}

// libpng alone: the same expansions and one malloc'd buffer of rows. What must survive
// libpng's long jump lives behind a pointer, not in this frame.
struct Decoded {
    unsigned char* pixels = nullptr;
    png_bytep* rows = nullptr;
};

bool decodeWithLibpng(const std::vector<unsigned char>& file, Decoded* out) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    Source source{file.data(), file.size(), 0};
    // Nonzero only when returning from `png_error`. The pointers in `out` start null, so freeing
    // them is harmless whichever allocations happened.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::free(out->rows);
        std::free(out->pixels);
        *out = Decoded{};
        return false;
    }
    png_set_read_fn(png, &source, readFromMemory);
    png_read_info(png, info);
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_interlace_handling(png);
    // Needed so `png_get_rowbytes` reflects the transforms above: 1024 × 4 = 4096 bytes per row
    // here.
    png_read_update_info(png, info);
    const size_t rowBytes = png_get_rowbytes(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    out->pixels = static_cast<unsigned char*>(std::malloc(rowBytes * height));
    out->rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * height));
    for (png_uint_32 y = 0; y < height; ++y) {
        out->rows[y] = out->pixels + y * rowBytes;
    }
    png_read_image(png, out->rows);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    // Only the row table is freed; the caller owns `pixels` and frees it after each iteration.
    std::free(out->rows);
    out->rows = nullptr;
    return true;
}

void BM_PngThroughLibpng(benchmark::State& state) {
    const auto& file = pngFile();
    for (auto _ : state) {
        Decoded decoded;
        const bool ok = decodeWithLibpng(file, &decoded);
        benchmark::DoNotOptimize(ok);
        std::free(decoded.pixels);
    }
    // Counts decoded output bytes, not the compressed file size, so both benchmarks report the
    // same figure.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kSide * kSide * 4);
}

void BM_PngThroughEngineImage(benchmark::State& state) {
    const auto& file = pngFile();
    for (auto _ : state) {
        // A fresh `Image` per iteration puts its allocation in the timing, as `malloc` and `free`
        // are on the libpng side.
        auto* image = new engine::Image();
        const bool ok = image->initWithImageData(file.data(), static_cast<ssize_t>(file.size()));
        benchmark::DoNotOptimize(ok);
        image->release();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kSide * kSide * 4);
}

}  // namespace

// The names group both runs under `image_png/` so the two figures sit side by side.
BENCHMARK(BM_PngThroughLibpng)->Name("image_png/libpng_direct")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngThroughEngineImage)->Name("image_png/engine_Image")->Unit(benchmark::kMillisecond);
