#include "engine/renderer/TGAReader.h"

#include "engine/core/ByteOrder.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace engine {
namespace {

constexpr size_t kHeaderBytes = 18;
// Largest side accepted; no texture of this platform is wider.
constexpr uint16_t kMaxSide = 16384;

enum ImageType : uint8_t {
    kColourMapped = 1,
    kTrueColour = 2,
    kGrey = 3,
    kRunLengthTrueColour = 10,
};

constexpr uint8_t kTopOriginBit = 0x20;
constexpr uint8_t kAlphaBitsMask = 0x0F;

uint16_t read16(const unsigned char* p) { return static_cast<uint16_t>(readLittleEndian(p, 2)); }

// A run-length packet covers at most this many pixels.
constexpr size_t kMaxPacketPixels = 128;

// Whether `inLength` bytes of run-length packets can cover `pixelCount` pixels at all: each
// packet is a count byte and at least one pixel value. Refusing before allocating keeps a
// few bytes of header from costing the memory and time of a full-size image.
bool runLengthCanCover(size_t inLength, size_t pixelCount, size_t pixelBytes) {
    const size_t packets = inLength / (1 + pixelBytes);
    return pixelCount <= packets * kMaxPacketPixels;
}

// Run-length packets: a count byte (bit 7: one value repeated; clear: literal values), never
// writing past `pixelCount` pixels or reading past the input. False when the data ends
// before every pixel is written.
bool unpackRunLength(const unsigned char* in, size_t inLength, unsigned char* out,
                     size_t pixelCount, size_t pixelBytes) {
    size_t read = 0;
    size_t written = 0;
    while (written < pixelCount && read < inLength) {
        const unsigned packet = in[read++];
        const size_t count = std::min<size_t>((packet & 0x7F) + 1, pixelCount - written);
        if (packet & 0x80) {
            if (inLength - read < pixelBytes) {
                return false;
            }
            for (size_t i = 0; i < count; ++i, ++written) {
                std::memcpy(out + written * pixelBytes, in + read, pixelBytes);
            }
            read += pixelBytes;
        } else {
            const size_t available = std::min(count, (inLength - read) / pixelBytes);
            std::memcpy(out + written * pixelBytes, in + read, available * pixelBytes);
            written += available;
            read += available * pixelBytes;
            if (available < count) {
                return false;
            }
        }
    }
    return written == pixelCount;
}

// The file's 16-bit pixels are A1 R5 G5 B5; the engine's RGB5A1 keeps alpha in bit 0. A file
// that declares no alpha bits is opaque.
void convertSixteenBit(unsigned char* pixels, size_t pixelCount, bool hasAlpha) {
    for (size_t i = 0; i < pixelCount; ++i) {
        unsigned char* p = pixels + i * 2;
        const unsigned word = read16(p);
        const unsigned alpha = hasAlpha ? word >> 15 : 1;
        const unsigned out = (word & 0x7FFF) << 1 | alpha;
        p[0] = static_cast<unsigned char>(out & 0xFF);
        p[1] = static_cast<unsigned char>(out >> 8);
    }
}

void swapRedBlue(unsigned char* pixels, size_t pixelCount, size_t pixelBytes) {
    for (size_t i = 0; i < pixelCount; ++i) {
        std::swap(pixels[i * pixelBytes], pixels[i * pixelBytes + 2]);
    }
}

bool reverseRows(unsigned char* pixels, size_t rowBytes, size_t rows) {
    std::vector<unsigned char> temp;
    try {
        temp.resize(rowBytes);
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (size_t i = 0; i < rows / 2; ++i) {
        unsigned char* top = pixels + i * rowBytes;
        unsigned char* bottom = pixels + (rows - 1 - i) * rowBytes;
        std::memcpy(temp.data(), top, rowBytes);
        std::memcpy(top, bottom, rowBytes);
        std::memcpy(bottom, temp.data(), rowBytes);
    }
    return true;
}

}  // namespace

std::unique_ptr<TgaRecord> readTgaBuffer(const unsigned char* bytes, size_t length) {
    if (!bytes) {
        return nullptr;
    }
    auto record = std::make_unique<TgaRecord>();
    if (length < kHeaderBytes) {
        record->status = TgaRecord::ERROR_MEMORY;
        return record;
    }
    const size_t idLength = bytes[0];
    const bool hasColourMap = bytes[1] != 0;
    const size_t colourMapEntries = read16(bytes + 5);
    const size_t colourMapEntryBits = bytes[7];
    record->type = bytes[2];
    record->width = read16(bytes + 12);
    record->height = read16(bytes + 14);
    record->pixelDepth = bytes[16];
    const uint8_t descriptor = bytes[17];

    if (record->type == kColourMapped) {
        record->status = TgaRecord::ERROR_INDEXED;
        return record;
    }
    if (record->type != kTrueColour && record->type != kGrey &&
        record->type != kRunLengthTrueColour) {
        record->status = TgaRecord::ERROR_UNSUPPORTED;
        return record;
    }
    const size_t pixelBytes = record->pixelDepth / 8;
    if (record->pixelDepth % 8 != 0 || pixelBytes == 0 || pixelBytes > 4) {
        record->status = TgaRecord::ERROR_UNSUPPORTED;
        return record;
    }
    if (record->width == 0 || record->height == 0 || record->width > kMaxSide ||
        record->height > kMaxSide) {
        record->status = TgaRecord::ERROR_READING;
        return record;
    }

    // Pixels follow the image ID and any colour map, which true-colour files may carry too.
    const size_t pixelOffset =
        kHeaderBytes + idLength +
        (hasColourMap ? colourMapEntries * ((colourMapEntryBits + 7) / 8) : 0);
    const size_t pixelCount = static_cast<size_t>(record->width) * record->height;
    const size_t imageBytes = pixelCount * pixelBytes;
    const size_t available = length > pixelOffset ? length - pixelOffset : 0;
    const bool runLength = record->type == kRunLengthTrueColour;
    if (runLength ? !runLengthCanCover(available, pixelCount, pixelBytes)
                  : available < imageBytes) {
        record->status = TgaRecord::ERROR_READING;
        return record;
    }
    record->pixels = mallocBytes(imageBytes);
    if (!record->pixels) {
        record->status = TgaRecord::ERROR_MEMORY;
        return record;
    }
    if (!runLength) {
        std::memcpy(record->pixels.get(), bytes + pixelOffset, imageBytes);
    } else if (!unpackRunLength(bytes + pixelOffset, available, record->pixels.get(), pixelCount,
                                pixelBytes)) {
        record->pixels.reset();
        record->status = TgaRecord::ERROR_READING;
        return record;
    }

    if (pixelBytes >= 3) {
        swapRedBlue(record->pixels.get(), pixelCount, pixelBytes);
    } else if (pixelBytes == 2 && record->type != kGrey) {
        convertSixteenBit(record->pixels.get(), pixelCount, (descriptor & kAlphaBitsMask) != 0);
    }

    record->status = TgaRecord::OK;
    // Rows are stored bottom first unless the descriptor puts the origin at the top.
    if (!(descriptor & kTopOriginBit)) {
        record->flipped = true;
        if (!reverseRows(record->pixels.get(), static_cast<size_t>(record->width) * pixelBytes,
                         record->height)) {
            record->status = TgaRecord::ERROR_MEMORY;
        }
    }
    return record;
}

}  // namespace engine
