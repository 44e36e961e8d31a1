/*
 * Decodes ETC1 blocks into RGB888 or RGB565 pixels. etc1DecodeImage checks its arguments against
 * etc1DataLength, then walks the input one 8-byte block at a time in row-major block order. For
 * each block, decodeBlock reads two big-endian words, baseColours derives the block's two base
 * colours from the high word, and each pixel adds its half's signed modifier to that half's base
 * colour, clamped to 0..255. Blocks on the right and bottom edges write only the pixels that lie
 * inside the image.
 */
#include "engine/renderer/ETC1Decoder.h"

#include <algorithm>

#include "engine/core/ByteOrder.h"

namespace engine {
namespace {

constexpr int kBlockSide = 4;
constexpr size_t kBlockBytes = 8;

// Intensity modifiers per table codeword: the small and the large step; each pixel adds
// +small, +large, -small or -large.
constexpr int kModifiers[8][2] = {{2, 8},   {5, 17},  {9, 29},   {13, 42},
                                  {18, 60}, {24, 80}, {33, 106}, {47, 183}};

struct Rgb {
    int r, g, b;
};

// Widens a 4-bit channel to 8 bits by repeating it in both nibbles: 0xA becomes 0xAA (170), 15
// becomes 255.
int expand4(int v) { return v << 4 | v; }
// Widens a 5-bit channel to 8 bits by appending its top three bits: 31 becomes 248 | 7 = 255, 16
// becomes 128 | 4 = 132.
int expand5(int v) { return v << 3 | v >> 2; }

// Three-bit two's-complement delta of the differential mode.
int delta3(uint32_t bits) { return static_cast<int>(bits & 3) - static_cast<int>(bits & 4); }

// The two base colours of a block from its high word.
void baseColours(uint32_t high, Rgb& first, Rgb& second) {
    // Bit 1 of the high word selects the mode: set means a 5-bit first colour plus a signed delta
    // for the second, clear means two independent 4-bit colours.
    if (high & 2) {
        // The first colour's channels sit at bits 27, 19 and 11, and their deltas at bits 24, 16
        // and 8; r = 20 with delta bits 0b110 gives 2 - 4 = -2, so the second red is 18 before
        // widening.
        const int r = (high >> 27) & 31, g = (high >> 19) & 31, b = (high >> 11) & 31;
        first = {expand5(r), expand5(g), expand5(b)};
        // Out-of-range sums are invalid blocks; masking keeps them defined.
        second = {expand5((r + delta3(high >> 24)) & 31), expand5((g + delta3(high >> 16)) & 31),
                  expand5((b + delta3(high >> 8)) & 31)};
    } else {
        // Independent mode: the first colour's nibbles are at bits 28, 20 and 12, the second's at
        // 24, 16 and 8.
        first = {expand4((high >> 28) & 15), expand4((high >> 20) & 15),
                 expand4((high >> 12) & 15)};
        second = {expand4((high >> 24) & 15), expand4((high >> 16) & 15),
                  expand4((high >> 8) & 15)};
    }
}

// Decodes one block into 16 colours, row-major.
void decodeBlock(const uint8_t* block, Rgb (&out)[kBlockSide * kBlockSide]) {
    const uint32_t high = static_cast<uint32_t>(readBigEndian(block, 4));
    const uint32_t low = static_cast<uint32_t>(readBigEndian(block + 4, 4));
    Rgb base[2];
    baseColours(high, base[0], base[1]);
    // Each half's codeword (bits 7..5 for half 0, bits 4..2 for half 1) selects a row of
    // kModifiers; bit 0 chooses whether the halves are top and bottom (flip set) or left and
    // right.
    const int table[2] = {static_cast<int>((high >> 5) & 7), static_cast<int>((high >> 2) & 7)};
    const bool flip = high & 1;
    for (int x = 0; x < kBlockSide; ++x) {
        for (int y = 0; y < kBlockSide; ++y) {
            // Pixel indices run down the columns: bit x*4+y, its high bit 16 places above.
            const int bit = x * kBlockSide + y;
            // The low 16 bits give each pixel's modifier size and the next 16 its sign: pixel x =
            // 1, y = 2 reads bit 6 for large and bit 22 for negative.
            const bool large = (low >> bit) & 1;
            const bool negative = (low >> (bit + 16)) & 1;
            // Half 0 is columns 0 and 1, or rows 0 and 1 when flipped; it takes the first base
            // colour and the first codeword.
            const int half = flip ? (y >= 2) : (x >= 2);
            int step = kModifiers[table[half]][large ? 1 : 0];
            if (negative) {
                step = -step;
            }
            const Rgb& c = base[half];
            // The loops run column by column, but the output is stored row-major so that
            // etc1DecodeImage can read colours[y * 4 + x].
            out[y * kBlockSide + x] = {std::clamp(c.r + step, 0, 255),
                                       std::clamp(c.g + step, 0, 255),
                                       std::clamp(c.b + step, 0, 255)};
        }
    }
}

}  // namespace

// Each side is rounded up to whole blocks: a 5 x 3 image needs 2 x 1 blocks, which is 16 bytes.
size_t etc1DataLength(int width, int height) {
    if (width <= 0 || height <= 0) {
        return 0;
    }
    return static_cast<size_t>((width + 3) / kBlockSide) *
           static_cast<size_t>((height + 3) / kBlockSide) * kBlockBytes;
}

int etc1DecodeImage(const uint8_t* input, size_t inputLength, uint8_t* output, int width,
                    int height, int bytesPerPixel, int outputStride) {
    if ((bytesPerPixel != 2 && bytesPerPixel != 3) || !input || !output || width <= 0 ||
        height <= 0 || outputStride < width * bytesPerPixel ||
        inputLength < etc1DataLength(width, height)) {
        return -1;
    }
    const uint8_t* block = input;
    for (int by = 0; by < height; by += kBlockSide) {
        // The input holds the blocks one after another, a full row of blocks at a time, so block
        // advances 8 bytes per block and runs on into the next block row.
        for (int bx = 0; bx < width; bx += kBlockSide, block += kBlockBytes) {
            Rgb colours[kBlockSide * kBlockSide];
            decodeBlock(block, colours);
            // When a side is not a multiple of 4 the edge blocks are partial; their decoded pixels
            // outside the image are dropped.
            const int rows = std::min(kBlockSide, height - by);
            const int columns = std::min(kBlockSide, width - bx);
            for (int y = 0; y < rows; ++y) {
                uint8_t* out = output +
                               static_cast<size_t>(by + y) * static_cast<size_t>(outputStride) +
                               static_cast<size_t>(bx) * static_cast<size_t>(bytesPerPixel);
                for (int x = 0; x < columns; ++x, out += bytesPerPixel) {
                    const Rgb& c = colours[y * kBlockSide + x];
                    if (bytesPerPixel == 3) {
                        out[0] = static_cast<uint8_t>(c.r);
                        out[1] = static_cast<uint8_t>(c.g);
                        out[2] = static_cast<uint8_t>(c.b);
                    } else {
                        // RGB565 keeps the top 5, 6 and 5 bits of red, green and blue: (255, 128,
                        // 0) gives 31 << 11 | 32 << 5 = 0xFC00, stored low byte first as 0x00,
                        // 0xFC.
                        const int word = (c.r >> 3) << 11 | (c.g >> 2) << 5 | c.b >> 3;
                        out[0] = static_cast<uint8_t>(word & 0xFF);
                        out[1] = static_cast<uint8_t>(word >> 8);
                    }
                }
            }
        }
    }
    return 0;
}

}  // namespace engine
