#include "engine/renderer/PVRTCDecoder.h"

#include <algorithm>
#include <vector>

#include "engine/core/ByteOrder.h"

namespace engine {
namespace {

constexpr int kBlockHeight = 4;
constexpr size_t kBlockBytes = 8;
constexpr int kFullWeight = 8;        // modulation weights are eighths of colour B
constexpr uint8_t kPunchFlag = 0x80;  // set on a pixel's weight: the pixel is transparent

// A block colour at working precision: 5-bit channels, 4-bit alpha.
struct Colour {
    int r, g, b, a;
};

struct Block {
    uint32_t modulation;
    uint32_t colours;
};

struct Grid {
    int blockWidth;  // 4 or 8 pixels
    int blocksAcross;
    int blocksDown;
    int pixelsAcross() const { return blocksAcross * blockWidth; }
    int pixelsDown() const { return blocksDown * kBlockHeight; }
};

Grid gridFor(int width, int height, bool twoBitMode) {
    const int blockWidth = twoBitMode ? 8 : 4;
    return {blockWidth, std::max(width / blockWidth, 2), std::max(height / kBlockHeight, 2)};
}

int repeatTopBit4(int v) { return v << 1 | v >> 3; }

// Colour A: bits 1-15 (bit 15 set: opaque R5 G5 B4; clear: A3 R4 G4 B3).
Colour colourA(uint32_t word) {
    if (word & 0x8000) {
        return {static_cast<int>((word >> 10) & 31), static_cast<int>((word >> 5) & 31),
                repeatTopBit4((word >> 1) & 15), 15};
    }
    const int b3 = (word >> 1) & 7;
    return {repeatTopBit4((word >> 8) & 15), repeatTopBit4((word >> 4) & 15), b3 << 2 | b3 >> 1,
            static_cast<int>((word >> 12) & 7) << 1};
}

// Colour B: bits 16-31 (bit 31 set: opaque R5 G5 B5; clear: A3 R4 G4 B4).
Colour colourB(uint32_t word) {
    if (word & 0x80000000u) {
        return {static_cast<int>((word >> 26) & 31), static_cast<int>((word >> 21) & 31),
                static_cast<int>((word >> 16) & 31), 15};
    }
    return {repeatTopBit4((word >> 24) & 15), repeatTopBit4((word >> 20) & 15),
            repeatTopBit4((word >> 16) & 15), static_cast<int>((word >> 28) & 7) << 1};
}

uint32_t read32(const uint8_t* p) { return static_cast<uint32_t>(readLittleEndian(p, 4)); }

// Position of block (bx, by) in the file: the low bits of row and column interleaved (row on
// the even bits) as far as the smaller dimension reaches, the larger one's rest above.
size_t twiddledIndex(const Grid& grid, int bx, int by) {
    const int smaller = std::min(grid.blocksAcross, grid.blocksDown);
    int bits = 0;
    while ((1 << bits) < smaller) {
        ++bits;
    }
    size_t index = 0;
    for (int i = 0; i < bits; ++i) {
        index |= static_cast<size_t>((by >> i) & 1) << (2 * i);
        index |= static_cast<size_t>((bx >> i) & 1) << (2 * i + 1);
    }
    const int rest = grid.blocksAcross > grid.blocksDown ? bx >> bits : by >> bits;
    return index | static_cast<size_t>(rest) << (2 * bits);
}

int wrap(int v, int n) { return ((v % n) + n) % n; }

// Weights of the 2-bit modulation codes in the standard mode.
constexpr uint8_t kStandardWeights[4] = {0, 3, 5, 8};

// How a 2-bit-mode block fills the pixels it stores no value for.
enum class Fill { None, Both, Horizontal, Vertical };

// Per-pixel modulation weights over the whole block grid (punch flag in the top bit), and
// for 2-bit mode the fill rule of each pixel left without a stored value.
struct Modulation {
    std::vector<uint8_t> weight;
    std::vector<Fill> fill;
};

void storeFourBit(const Block& block, int x0, int y0, int stride, Modulation& m) {
    const bool punchThrough = block.colours & 1;
    uint32_t bits = block.modulation;
    for (int y = 0; y < kBlockHeight; ++y) {
        for (int x = 0; x < 4; ++x, bits >>= 2) {
            const uint32_t code = bits & 3;
            uint8_t w = kStandardWeights[code];
            if (punchThrough) {
                w = code == 0 ? 0 : code == 3 ? kFullWeight : 4;
                if (code == 2) {
                    w |= kPunchFlag;
                }
            }
            m.weight[static_cast<size_t>((y0 + y) * stride + x0 + x)] = w;
        }
    }
}

void storeTwoBit(const Block& block, int x0, int y0, int stride, Modulation& m) {
    uint32_t bits = block.modulation;
    if (!(block.colours & 1)) {
        // One bit per pixel: colour A or colour B.
        for (int y = 0; y < kBlockHeight; ++y) {
            for (int x = 0; x < 8; ++x, bits >>= 1) {
                m.weight[static_cast<size_t>((y0 + y) * stride + x0 + x)] =
                    (bits & 1) ? kFullWeight : 0;
            }
        }
        return;
    }
    // Two bits for every other pixel in a checkerboard. Bit 0 (the first stored pixel's low
    // bit) chooses between filling from all four neighbours and a one-direction fill, whose
    // direction the centre pixel's low bit (bit 20) gives; both borrowed bits then repeat
    // their pixel's high bit.
    Fill fill = Fill::Both;
    if (bits & 1) {
        fill = (bits & (1u << 20)) ? Fill::Vertical : Fill::Horizontal;
        bits = (bits & ~(1u << 20)) | ((bits >> 1) & (1u << 20));
    }
    bits = (bits & ~1u) | ((bits >> 1) & 1u);
    for (int y = 0; y < kBlockHeight; ++y) {
        for (int x = 0; x < 8; ++x) {
            const size_t at = static_cast<size_t>((y0 + y) * stride + x0 + x);
            if (((x ^ y) & 1) == 0) {
                m.weight[at] = kStandardWeights[bits & 3];
                bits >>= 2;
            } else {
                m.fill[at] = fill;
            }
        }
    }
}

// Pixels without a stored value take the rounded mean of their neighbours' weights.
void fillTwoBit(const Grid& grid, Modulation& m) {
    const int w = grid.pixelsAcross();
    const int h = grid.pixelsDown();
    auto at = [&](int x, int y) {
        return static_cast<int>(m.weight[static_cast<size_t>(wrap(y, h) * w + wrap(x, w))] &
                                ~kPunchFlag);
    };
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const size_t i = static_cast<size_t>(y * w + x);
            const int horizontal = at(x - 1, y) + at(x + 1, y);
            const int vertical = at(x, y - 1) + at(x, y + 1);
            switch (m.fill[i]) {
                case Fill::None:
                    break;
                case Fill::Both:
                    m.weight[i] = static_cast<uint8_t>((horizontal + vertical + 2) / 4);
                    break;
                case Fill::Horizontal:
                    m.weight[i] = static_cast<uint8_t>((horizontal + 1) / 2);
                    break;
                case Fill::Vertical:
                    m.weight[i] = static_cast<uint8_t>((vertical + 1) / 2);
                    break;
            }
        }
    }
}

uint8_t toByte(int value, int maximum, int scale) {
    const int denominator = maximum * scale;
    return static_cast<uint8_t>((value * 255 + denominator / 2) / denominator);
}

}  // namespace

size_t pvrtcDataLength(int width, int height, bool twoBitMode) {
    if (width <= 0 || height <= 0) {
        return 0;
    }
    const Grid grid = gridFor(width, height, twoBitMode);
    return static_cast<size_t>(grid.blocksAcross) * static_cast<size_t>(grid.blocksDown) *
           kBlockBytes;
}

bool pvrtcDecode(const uint8_t* input, size_t inputLength, int width, int height, uint8_t* output,
                 bool twoBitMode) {
    if (!input || !output || width <= 0 || height <= 0 ||
        inputLength < pvrtcDataLength(width, height, twoBitMode)) {
        return false;
    }
    const Grid grid = gridFor(width, height, twoBitMode);
    const size_t blockCount =
        static_cast<size_t>(grid.blocksAcross) * static_cast<size_t>(grid.blocksDown);

    // Blocks in grid order. With sizes that are not powers of two the twiddled index can point
    // past the data; such blocks count as all zero.
    std::vector<Block> blocks(blockCount);
    for (int by = 0; by < grid.blocksDown; ++by) {
        for (int bx = 0; bx < grid.blocksAcross; ++bx) {
            const size_t index = twiddledIndex(grid, bx, by);
            if (index < blockCount) {
                const uint8_t* p = input + index * kBlockBytes;
                blocks[static_cast<size_t>(by * grid.blocksAcross + bx)] = {read32(p),
                                                                            read32(p + 4)};
            }
        }
    }

    const int gridWidth = grid.pixelsAcross();
    const size_t gridPixels =
        static_cast<size_t>(gridWidth) * static_cast<size_t>(grid.pixelsDown());
    Modulation modulation{std::vector<uint8_t>(gridPixels, 0),
                          std::vector<Fill>(twoBitMode ? gridPixels : 0, Fill::None)};
    for (int by = 0; by < grid.blocksDown; ++by) {
        for (int bx = 0; bx < grid.blocksAcross; ++bx) {
            const Block& block = blocks[static_cast<size_t>(by * grid.blocksAcross + bx)];
            if (twoBitMode) {
                storeTwoBit(block, bx * grid.blockWidth, by * kBlockHeight, gridWidth, modulation);
            } else {
                storeFourBit(block, bx * grid.blockWidth, by * kBlockHeight, gridWidth, modulation);
            }
        }
    }
    if (twoBitMode) {
        fillTwoBit(grid, modulation);
    }

    // Colours A and B are bilinear between the centres of the four nearest blocks; the
    // interpolated values stay scaled by the block area until the final division.
    const int bw = grid.blockWidth;
    const int area = bw * kBlockHeight;
    const int scale = area * kFullWeight;
    const int right = std::min(width, gridWidth);
    const int bottom = std::min(height, grid.pixelsDown());
    auto blockAt = [&](int bx, int by) -> const Block& {
        return blocks[static_cast<size_t>(wrap(by, grid.blocksDown) * grid.blocksAcross +
                                          wrap(bx, grid.blocksAcross))];
    };
    for (int y = 0; y < bottom; ++y) {
        const int fy = y - kBlockHeight / 2;
        const int by = fy >= 0 ? fy / kBlockHeight : -1;
        const int dy = fy - by * kBlockHeight;
        for (int x = 0; x < right; ++x) {
            const int fx = x - bw / 2;
            const int bx = fx >= 0 ? fx / bw : -1;
            const int dx = fx - bx * bw;
            const Block* corners[4] = {&blockAt(bx, by), &blockAt(bx + 1, by), &blockAt(bx, by + 1),
                                       &blockAt(bx + 1, by + 1)};
            const int weights[4] = {(bw - dx) * (kBlockHeight - dy), dx * (kBlockHeight - dy),
                                    (bw - dx) * dy, dx * dy};
            Colour a{0, 0, 0, 0};
            Colour b{0, 0, 0, 0};
            for (int c = 0; c < 4; ++c) {
                const Colour ca = colourA(corners[c]->colours);
                const Colour cb = colourB(corners[c]->colours);
                a = {a.r + ca.r * weights[c], a.g + ca.g * weights[c], a.b + ca.b * weights[c],
                     a.a + ca.a * weights[c]};
                b = {b.r + cb.r * weights[c], b.g + cb.g * weights[c], b.b + cb.b * weights[c],
                     b.a + cb.a * weights[c]};
            }
            const uint8_t packed = modulation.weight[static_cast<size_t>(y * gridWidth + x)];
            const int m = packed & ~kPunchFlag;
            auto mix = [m](int from, int to) { return from * (kFullWeight - m) + to * m; };
            uint8_t* out =
                output +
                (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
            out[0] = toByte(mix(a.r, b.r), 31, scale);
            out[1] = toByte(mix(a.g, b.g), 31, scale);
            out[2] = toByte(mix(a.b, b.b), 31, scale);
            out[3] = (packed & kPunchFlag) ? 0 : toByte(mix(a.a, b.a), 15, scale);
        }
    }
    return true;
}

}  // namespace engine
