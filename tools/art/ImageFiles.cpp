/*
 * Encodes RGBA pixel buffers into image file bytes and writes them to disk. encodePng filters each
 * row, deflates the result with zlib and wraps it in IHDR, IDAT and IEND chunks, each with its
 * length and CRC; encodePvr3 writes a fixed PVR version 3 header followed by the raw pixels;
 * wrapEcz prefixes any payload with a 16-byte header and stores it zlib-compressed. Both encoders
 * read width x height x 4 bytes, row after row with no padding.
 */
#include "tools/art/ImageFiles.h"

#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace art {
namespace {

// zlib's default level: within a few per cent of the best at a third of the time.
constexpr int kCompressionLevel = 6;

void putBigEndian(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    // Most significant byte first, keeping only the low bytes: 0x0102 with 2 bytes gives 01 02.
    for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void putLittleEndian(std::vector<uint8_t>& out, uint64_t value, int bytes) {
    // Least significant byte first, the order of the PVR header.
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

std::vector<uint8_t> deflate(const std::vector<uint8_t>& data) {
    // compressBound is zlib's worst-case size, so compress2 cannot run out of output room; size
    // then holds the actual length and the vector is trimmed to it.
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::vector<uint8_t> out(size);
    if (compress2(out.data(), &size, data.data(), static_cast<uLong>(data.size()),
                  kCompressionLevel) != Z_OK)
        std::abort();  // only a lack of memory makes compress2 fail here
    out.resize(size);
    return out;
}

void putChunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& data) {
    putBigEndian(png, static_cast<uint32_t>(data.size()), 4);
    // The CRC covers the type and data but not the length, hence start is taken after the length
    // is written.
    const size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    const uLong crc = crc32(0, png.data() + start, static_cast<uInt>(png.size() - start));
    putBigEndian(png, static_cast<uint32_t>(crc), 4);
}

// Picks the neighbour closest to a + b - c, preferring a, then b, on ties; for a = 10, b = 20, c =
// 15, p = 15 and the distances 5, 5, 0 pick c.
int paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return a;
    return pb <= pc ? b : c;
}

// One row filtered with each of the five PNG filters; the one whose bytes, read as signed,
// sum smallest is kept (the usual heuristic, and deterministic).
void filterRow(const uint8_t* row, const uint8_t* above, size_t length, std::vector<uint8_t>& out) {
    constexpr int kBytesPerPixel = 4;
    std::vector<uint8_t> best, trial(length);
    long bestCost = -1;
    for (int filter = 0; filter < 5; ++filter) {
        long cost = 0;
        for (size_t i = 0; i < length; ++i) {
            // a is the same channel one pixel left (4 bytes back), b the byte above, c above-left;
            // each is 0 past the left edge or on the first row.
            const int a = i >= kBytesPerPixel ? row[i - kBytesPerPixel] : 0;
            const int b = above ? above[i] : 0;
            const int c = (above && i >= kBytesPerPixel) ? above[i - kBytesPerPixel] : 0;
            int predictor = 0;
            switch (filter) {
                case 1:
                    predictor = a;
                    break;
                case 2:
                    predictor = b;
                    break;
                case 3:
                    predictor = (a + b) / 2;
                    break;
                case 4:
                    predictor = paeth(a, b, c);
                    break;
                default:
                    break;
            }
            // The uint8_t cast wraps the difference modulo 256, which a decoder undoes by adding
            // the predictor back.
            trial[i] = static_cast<uint8_t>(row[i] - predictor);
            // Reading residuals as signed makes 255 cost 1 and 128 cost 128, so small changes
            // either way count low.
            cost += std::abs(static_cast<int8_t>(trial[i]));
        }
        // Strict < keeps the earlier filter on a tie, so equal input always yields equal bytes.
        if (bestCost < 0 || cost < bestCost) {
            bestCost = cost;
            best.assign(1, static_cast<uint8_t>(filter));
            best.insert(best.end(), trial.begin(), trial.end());
        }
    }
    // Each row adds one filter-type byte before its length bytes, which is why raw reserves stride
    // + 1 per row.
    out.insert(out.end(), best.begin(), best.end());
}

}  // namespace

std::vector<uint8_t> encodePng(const std::vector<uint8_t>& rgba, int width, int height) {
    const size_t stride = static_cast<size_t>(width) * 4;
    std::vector<uint8_t> raw;
    raw.reserve((stride + 1) * height);
    for (int y = 0; y < height; ++y)
        filterRow(rgba.data() + stride * y, y > 0 ? rgba.data() + stride * (y - 1) : nullptr,
                  stride, raw);

    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    putBigEndian(header, static_cast<uint32_t>(width), 4);
    putBigEndian(header, static_cast<uint32_t>(height), 4);
    header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, adaptive, no interlace
    putChunk(png, "IHDR", header);
    putChunk(png, "IDAT", deflate(raw));
    // IEND carries no data, only length, type and CRC.
    putChunk(png, "IEND", {});
    return png;
}

// The header is 52 bytes, height before width, followed by the pixels as given, uncompressed.
std::vector<uint8_t> encodePvr3(const std::vector<uint8_t>& rgba, int width, int height) {
    constexpr uint32_t kVersion = 0x03525650;  // "PVR" 3, read little-endian
    // Channel names 'r' 'g' 'b' 'a' in the low four bytes, 8 bits each in the high four.
    constexpr uint64_t kRGBA8888 = 0x0808080861626772ULL;
    std::vector<uint8_t> out;
    putLittleEndian(out, kVersion, 4);
    putLittleEndian(out, 0, 4);  // flags: straight alpha
    putLittleEndian(out, kRGBA8888, 8);
    putLittleEndian(out, 0, 4);  // colour space: linear
    putLittleEndian(out, 0, 4);  // channel type: unsigned bytes, normalised
    putLittleEndian(out, static_cast<uint32_t>(height), 4);
    putLittleEndian(out, static_cast<uint32_t>(width), 4);
    putLittleEndian(out, 1, 4);  // depth
    putLittleEndian(out, 1, 4);  // surfaces
    putLittleEndian(out, 1, 4);  // faces
    putLittleEndian(out, 1, 4);  // mipmap levels
    putLittleEndian(out, 0, 4);  // metadata bytes
    out.insert(out.end(), rgba.begin(), rgba.end());
    return out;
}

std::vector<uint8_t> wrapEcz(const std::vector<uint8_t>& payload) {
    // The 16-byte header holds the magic, two 16-bit fields, a reserved word and the uncompressed
    // size as 32 bits, all big-endian, followed by the deflated payload.
    std::vector<uint8_t> out = {'E', 'C', 'Z', '!'};
    putBigEndian(out, 0, 2);  // compression: zlib
    putBigEndian(out, 2, 2);  // version
    putBigEndian(out, 0, 4);  // reserved
    putBigEndian(out, static_cast<uint32_t>(payload.size()), 4);
    const std::vector<uint8_t> packed = deflate(payload);
    out.insert(out.end(), packed.begin(), packed.end());
    return out;
}

bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error) {
    std::error_code ec;
    const std::filesystem::path target(path);
    // A failure here is left in ec; the open below then fails and the stream check reports it.
    // error must be non-null for that path.
    if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), ec);
    // trunc replaces any existing file of that name.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    if (!file) {
        *error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace art
