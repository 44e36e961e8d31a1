/*
 * Expands S3TC and ATITC 4 x 4 compressed blocks into R, G, B, A bytes. decodeBlocks walks the
 * blocks row by row. For each block it reads the optional alpha half through decodeAlpha and
 * builds a four-entry palette from the two colour end points with the family's palette function.
 * It then writes each texel from its 2-bit index, replacing the alpha byte when the block carries
 * its own. The two public decoders differ only in the palette function and in whether channels 0
 * and 2 are swapped on output. Blocks are read back to back, with no padding between block rows.
 */
#include "engine/renderer/BlockTextureDecoders.h"

#include <array>

#include "engine/core/ByteOrder.h"

namespace engine {
namespace {

constexpr int kBlockSide = 4;
constexpr int kTexelsPerBlock = kBlockSide * kBlockSide;

using Palette = std::array<uint32_t, 4>;
using Alphas = std::array<uint8_t, kTexelsPerBlock>;

uint32_t read16(const uint8_t* p) { return static_cast<uint32_t>(readLittleEndian(p, 2)); }

uint32_t read32(const uint8_t* p) { return static_cast<uint32_t>(readLittleEndian(p, 4)); }

// Byte `index` of a packed word; pack puts b0 in byte 0 and alpha in byte 3.
uint32_t channel(uint32_t word, int index) { return (word >> (8 * index)) & 0xFF; }

uint32_t pack(uint32_t b0, uint32_t b1, uint32_t b2, uint32_t alpha) {
    return b0 | b1 << 8 | b2 << 16 | alpha << 24;
}

// (2a + b) / 3 the way the hardware rounds it: times 21, shifted by 6.
uint32_t twoThirds(uint32_t a, uint32_t b) { return ((2 * a + b) * 21) >> 6; }

// Per channel, two thirds of c0 plus one third of c1, e.g. 255 and 0 give ((510) * 21) >> 6 = 167,
// against an exact 170.
uint32_t mixThirds(uint32_t c0, uint32_t c1, uint32_t alpha) {
    return pack(twoThirds(channel(c0, 0), channel(c1, 0)),
                twoThirds(channel(c0, 1), channel(c1, 1)),
                twoThirds(channel(c0, 2), channel(c1, 2)), alpha);
}

// Per-texel alpha of a 16-byte block's first half, or nothing for colour-only blocks (the
// palette entries then carry it).
bool decodeAlpha(const uint8_t* block, BlockKind kind, Alphas& out) {
    if (kind == BlockKind::ColourOnly) {
        return false;
    }
    uint64_t bits = readLittleEndian(block, 8);
    // Each texel's alpha is 4 bits, low bits first; times 17 spreads 0..15 over 0..255 (15 gives
    // 255, 8 gives 136).
    if (kind == BlockKind::ExplicitAlpha) {
        for (int t = 0; t < kTexelsPerBlock; ++t, bits >>= 4) {
            out[t] = static_cast<uint8_t>((bits & 0xF) * 17);
        }
        return true;
    }
    // The first two bytes are end points, then 16 texels of 3-bit indices fill the remaining 48
    // bits.
    const uint32_t a0 = bits & 0xFF;
    const uint32_t a1 = (bits >> 8) & 0xFF;
    std::array<uint32_t, 8> values{a0, a1};
    // Eight-value mode: with a0 = 255 and a1 = 0, values[2] is 1530 / 7 = 218 and values[7] is 255
    // / 7 = 36.
    if (a0 > a1) {
        for (uint32_t i = 1; i <= 6; ++i) {
            values[1 + i] = ((7 - i) * a0 + i * a1) / 7;
        }
    } else {
        // Six-value mode: four interpolated values, then index 6 is 0 and index 7 is 255.
        for (uint32_t i = 1; i <= 4; ++i) {
            values[1 + i] = ((5 - i) * a0 + i * a1) / 5;
        }
        values[6] = 0;
        values[7] = 255;
    }
    bits >>= 16;
    for (int t = 0; t < kTexelsPerBlock; ++t, bits >>= 3) {
        out[t] = static_cast<uint8_t>(values[bits & 7]);
    }
    return true;
}

// 5-6-5 colour with red in the top bits, expanded so 5-bit channels get zero low bits and
// the 6-bit channel repeats its top two.
uint32_t expand565(uint32_t c, uint32_t alpha) {
    const uint32_t g = (c >> 5) & 63;
    // Red and blue shift 31 up to 248; green 63 becomes 252 | 3 = 255.
    return pack((c >> 11) << 3, (g << 2) | (g >> 4), (c & 31) << 3, alpha);
}

Palette s3tcPalette(uint32_t c0, uint32_t c1, BlockKind kind) {
    // For blocks with an alpha half the palette alpha is 0, because decodeBlocks overwrites it
    // with each texel's own alpha.
    const uint32_t alpha = kind == BlockKind::ColourOnly ? 255 : 0;
    const uint32_t e0 = expand565(c0, alpha);
    const uint32_t e1 = expand565(c1, alpha);
    // Only colour-only blocks switch to three-colour mode; for the other kinds c0 <= c1 still
    // gives four colours.
    if (c0 <= c1 && kind == BlockKind::ColourOnly) {
        // Three-colour mode: a midpoint and a fully transparent black.
        const uint32_t mid =
            pack((channel(e0, 0) + channel(e1, 0)) >> 1, (channel(e0, 1) + channel(e1, 1)) >> 1,
                 (channel(e0, 2) + channel(e1, 2)) >> 1, alpha);
        return {e0, e1, mid, 0};
    }
    return {e0, e1, mixThirds(e0, e1, alpha), mixThirds(e1, e0, alpha)};
}

// ATC keeps blue in the low bits. The palette is built in that blue-first byte order, since
// the mode-bit entry borrows between packed channels and must see them where the format
// puts them; the texels are turned into R, G, B, A when written.
Palette atitcPalette(uint32_t c0, uint32_t c1, BlockKind kind) {
    const uint32_t alpha = kind == BlockKind::ColourOnly ? 255u : 0u;
    // Colour 0 is 5-5-5 under the mode bit; its green is taken as six bits from bit 4 up.
    const uint32_t g0 = (c0 >> 4) & 63;
    const uint32_t e0 = pack((c0 & 31) << 3, (g0 << 2) | (g0 >> 4), ((c0 >> 10) & 31) << 3, alpha);
    const uint32_t g1 = (c1 >> 5) & 63;
    const uint32_t e1 = pack((c1 & 31) << 3, (g1 << 2) | (g1 >> 4), (c1 >> 11) << 3, alpha);
    // With the mode bit set, index 0 is all zero and index 1 is e0 minus a quarter of e1 per
    // channel. Blue and red are subtracted together from p0 and p1, and green on its own, each
    // masked to its channel bytes.
    if (c0 & 0x8000) {
        const uint32_t p0 = channel(e0, 0) | channel(e0, 2) << 16;
        const uint32_t p1 = channel(e1, 0) | channel(e1, 2) << 16;
        const uint32_t q0 = channel(e0, 1) << 8;
        const uint32_t q1 = channel(e1, 1) << 8;
        const uint32_t low =
            ((p0 - (p1 >> 2)) & 0x00FF00FEu) | ((q0 - (q1 >> 2)) & 0x0000FF00u) | alpha << 24;
        return {0, low, e0, e1};
    }
    // Without the mode bit the end points sit at indices 0 and 3, and the two thirds-mixes sit
    // between them.
    return {e0, mixThirds(e0, e1, alpha), mixThirds(e1, e0, alpha), e1};
}

template <typename MakePalette>
void decodeBlocks(const uint8_t* input, size_t inputLength, uint8_t* output, int width, int height,
                  BlockKind kind, bool blueFirst, MakePalette makePalette) {
    if (!input || !output || width <= 0 || height <= 0) {
        return;
    }
    const size_t step = blockBytes(kind);
    if (step == 0) {
        return;
    }
    const bool hasAlphaHalf = kind != BlockKind::ColourOnly;
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    size_t offset = 0;
    for (int by = 0; by < height / kBlockSide; ++by) {
        for (int bx = 0; bx < width / kBlockSide; ++bx, offset += step) {
            // The first test keeps the unsigned subtraction from wrapping. Decoding stops at the
            // first block not wholly inside the input, leaving every later texel unwritten.
            if (offset > inputLength || inputLength - offset < step) {
                return;
            }
            const uint8_t* block = input + offset;
            Alphas alphas{};
            const bool ownAlpha = decodeAlpha(block, kind, alphas);
            // Colour-only blocks are just the colour half; otherwise it follows the 8 alpha bytes.
            // Its layout is c0, c1 and then 32 bits of 2-bit indices.
            const uint8_t* colour = hasAlphaHalf ? block + 8 : block;
            const Palette palette = makePalette(read16(colour), read16(colour + 2), kind);
            uint32_t indices = read32(colour + 4);
            for (int t = 0; t < kTexelsPerBlock; ++t, indices >>= 2) {
                uint32_t texel = palette[indices & 3];
                if (ownAlpha) {
                    texel = (texel & 0x00FFFFFFu) | static_cast<uint32_t>(alphas[t]) << 24;
                }
                // Texel t sits at row t / 4 and column t % 4 of its block, e.g. by = 1, bx = 2, t
                // = 5 writes row 5, column 9.
                uint8_t* out = output +
                               static_cast<size_t>(by * kBlockSide + t / kBlockSide) * rowBytes +
                               static_cast<size_t>(bx * kBlockSide + t % kBlockSide) * 4;
                // blueFirst swaps bytes 0 and 2, so ATC palettes built blue-first come out as R,
                // G, B, A.
                out[0] = static_cast<uint8_t>(channel(texel, blueFirst ? 2 : 0));
                out[1] = static_cast<uint8_t>(channel(texel, 1));
                out[2] = static_cast<uint8_t>(channel(texel, blueFirst ? 0 : 2));
                out[3] = static_cast<uint8_t>(channel(texel, 3));
            }
        }
    }
}

}  // namespace

size_t blockBytes(BlockKind kind) {
    switch (kind) {
        case BlockKind::ColourOnly:
            return 8;
        case BlockKind::ExplicitAlpha:
        case BlockKind::InterpolatedAlpha:
            return 16;
    }
    // Reached only by a BlockKind value outside the three listed; 0 makes decodeBlocks return at
    // once.
    return 0;
}

size_t blockDataLength(int width, int height, BlockKind kind) {
    if (width <= 0 || height <= 0) {
        return 0;
    }
    // Partial blocks are dropped, e.g. 10 x 6 colour-only gives 2 * 1 * 8 = 16 bytes.
    return static_cast<size_t>(width / kBlockSide) * static_cast<size_t>(height / kBlockSide) *
           blockBytes(kind);
}

void s3tcDecode(const uint8_t* input, size_t inputLength, uint8_t* output, int width, int height,
                BlockKind kind) {
    decodeBlocks(input, inputLength, output, width, height, kind, false, s3tcPalette);
}

void atitcDecode(const uint8_t* input, size_t inputLength, uint8_t* output, int width, int height,
                 BlockKind kind) {
    decodeBlocks(input, inputLength, output, width, height, kind, true, atitcPalette);
}

}  // namespace engine
