#include "engine/renderer/PixelFormatConversion.h"

#include <cstdlib>

namespace engine {
namespace {

using Byte = unsigned char;

// Integer luma of an RGB triple, rounded to nearest.
Byte gray(unsigned r, unsigned g, unsigned b) {
    return static_cast<Byte>((r * 299 + g * 587 + b * 114 + 500) / 1000);
}

uint16_t pack565(unsigned r, unsigned g, unsigned b) {
    return static_cast<uint16_t>((r >> 3) << 11 | (g >> 2) << 5 | b >> 3);
}

uint16_t pack4444(unsigned r, unsigned g, unsigned b, unsigned a) {
    return static_cast<uint16_t>((r >> 4) << 12 | (g >> 4) << 8 | (b >> 4) << 4 | a >> 4);
}

uint16_t pack5551(unsigned r, unsigned g, unsigned b, unsigned a) {
    return static_cast<uint16_t>((r >> 3) << 11 | (g >> 3) << 6 | (b >> 3) << 1 | a >> 7);
}

void put16(Byte* out, uint16_t word) {
    out[0] = static_cast<Byte>(word & 0xFF);
    out[1] = static_cast<Byte>(word >> 8);
}

// Every source pixel is first read as (R, G, B, A, grey) and then written in the target's
// layout; grey-only sources (I8, AI88) read as R = G = B = I. `mask` is what the A8 target
// takes: the alpha, except from RGB888, which has none and gives its grey instead.
struct Pixel {
    unsigned r, g, b, a, i, mask;
};

Pixel readPixel(const Byte* p, PixelFormat source) {
    switch (source) {
        case PixelFormat::I8:
            return {p[0], p[0], p[0], 255, p[0], 255};
        case PixelFormat::AI88:
            return {p[0], p[0], p[0], p[1], p[0], p[1]};
        case PixelFormat::RGB888: {
            const Byte i = gray(p[0], p[1], p[2]);
            return {p[0], p[1], p[2], 255, i, i};
        }
        default:
            return {p[0], p[1], p[2], p[3], gray(p[0], p[1], p[2]), p[3]};
    }
}

void writePixel(Byte* out, const Pixel& px, PixelFormat target) {
    switch (target) {
        case PixelFormat::RGBA8888:
            out[0] = static_cast<Byte>(px.r);
            out[1] = static_cast<Byte>(px.g);
            out[2] = static_cast<Byte>(px.b);
            out[3] = static_cast<Byte>(px.a);
            break;
        case PixelFormat::RGB888:
            out[0] = static_cast<Byte>(px.r);
            out[1] = static_cast<Byte>(px.g);
            out[2] = static_cast<Byte>(px.b);
            break;
        case PixelFormat::RGB565:
            put16(out, pack565(px.r, px.g, px.b));
            break;
        case PixelFormat::RGBA4444:
            put16(out, pack4444(px.r, px.g, px.b, px.a));
            break;
        case PixelFormat::RGB5A1:
            put16(out, pack5551(px.r, px.g, px.b, px.a));
            break;
        case PixelFormat::A8:
            out[0] = static_cast<Byte>(px.mask);
            break;
        case PixelFormat::I8:
            out[0] = static_cast<Byte>(px.i);
            break;
        case PixelFormat::AI88:
            out[0] = static_cast<Byte>(px.i);
            out[1] = static_cast<Byte>(px.a);
            break;
        default:
            break;
    }
}

// The conversions that exist. Notable gaps: I8 has no A8 target (an intensity image has no
// alpha to keep), and RGB888 -> A8 yields the grey value.
bool isSupported(PixelFormat source, PixelFormat target) {
    using F = PixelFormat;
    switch (source) {
        case F::I8:
            return target == F::RGBA8888 || target == F::RGB888 || target == F::RGB565 ||
                   target == F::AI88 || target == F::RGBA4444 || target == F::RGB5A1;
        case F::AI88:
            return target == F::RGBA8888 || target == F::RGB888 || target == F::RGB565 ||
                   target == F::A8 || target == F::I8 || target == F::RGBA4444 ||
                   target == F::RGB5A1;
        case F::RGB888:
            return target == F::RGBA8888 || target == F::RGB565 || target == F::A8 ||
                   target == F::I8 || target == F::AI88 || target == F::RGBA4444 ||
                   target == F::RGB5A1;
        case F::RGBA8888:
            return target == F::RGB888 || target == F::RGB565 || target == F::A8 ||
                   target == F::I8 || target == F::AI88 || target == F::RGBA4444 ||
                   target == F::RGB5A1;
        default:
            return false;
    }
}

}  // namespace

int bytesPerPixel(PixelFormat format) {
    switch (format) {
        case PixelFormat::BGRA8888:
        case PixelFormat::RGBA8888:
            return 4;
        case PixelFormat::RGB888:
            return 3;
        case PixelFormat::RGB565:
        case PixelFormat::AI88:
        case PixelFormat::RGBA4444:
        case PixelFormat::RGB5A1:
            return 2;
        case PixelFormat::A8:
        case PixelFormat::I8:
            return 1;
        default:
            return 0;
    }
}

PixelFormat convertDataToFormat(const unsigned char* data, size_t dataLength, PixelFormat source,
                                PixelFormat target, unsigned char** outData, size_t* outLength) {
    *outData = const_cast<unsigned char*>(data);
    *outLength = dataLength;
    if (target == source || target == PixelFormat::AUTO || !isSupported(source, target)) {
        return source;
    }
    const size_t inStep = static_cast<size_t>(bytesPerPixel(source));
    const size_t outStep = static_cast<size_t>(bytesPerPixel(target));
    const size_t pixels = data ? dataLength / inStep : 0;
    // malloc(0) may answer null; one spare byte keeps an empty image a successful conversion.
    auto* out = static_cast<Byte*>(std::malloc(pixels * outStep + 1));
    if (!out) {
        return source;
    }
    for (size_t n = 0; n < pixels; ++n) {
        writePixel(out + n * outStep, readPixel(data + n * inStep, source), target);
    }
    *outData = out;
    *outLength = pixels * outStep;
    return target;
}

}  // namespace engine
