// Image's readers of texture containers: PVR (versions 2 and 3), PKM (ETC1), DDS (S3TC) and
// KTX (ATITC). Data the device can sample stay as they are, level by level; the rest is
// decoded in software into RGBA8888 (RGB888 for ETC1).
//
// Every header field that places or sizes data is checked against the bytes present. A
// level whose data are cut short ends the level list there (it is never handed on with a
// length shorter than its size), and at most kMaxMipmaps levels are kept.

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/core/ByteOrder.h"
#include "engine/core/MallocBuffer.h"
#include "engine/renderer/BlockTextureDecoders.h"
#include "engine/renderer/ETC1Decoder.h"
#include "engine/renderer/Image.h"
#include "engine/renderer/PVRTCDecoder.h"

namespace engine {
namespace {

// Reads the four bytes at p as an unsigned little-endian value; every 32-bit header field of the
// PVR, DDS and KTX readers below goes through it.
uint32_t le32(const unsigned char* p) { return static_cast<uint32_t>(readLittleEndian(p, 4)); }

// Rejects 0 first, because 0 & (0 - 1) is also 0; for 8, 8 & 7 is 0 and it passes, while for 6, 6
// & 5 is 4 and it fails.
bool isPowerOfTwo(uint32_t v) { return v != 0 && (v & (v - 1)) == 0; }

// Every container's width and height must lie in 1..Image::getMaxImageSide() before any level is
// sized or any buffer is allocated.
bool sideInRange(uint32_t side) {
    return side > 0 && side <= static_cast<uint32_t>(Image::getMaxImageSide());
}

using Buffer = MallocBuffer<unsigned char>;

// Callers test the result with ! before use and fail the whole load when the allocation fails.
Buffer allocate(size_t bytes) { return mallocBytes(bytes); }

// Formats the device cannot sample are decoded: PVRTC into RGBA8888, ETC1 into RGB888.
PixelFormat deviceFormat(PixelFormat format, const Image::TextureSupport& support) {
    // Only the PVRTC and ETC formats can change, so a caller detects the decode case by comparing
    // the result with the file format. For example, PVRTC4A with support.pvrtc false becomes
    // RGBA8888.
    switch (format) {
        case PixelFormat::PVRTC2:
        case PixelFormat::PVRTC2A:
        case PixelFormat::PVRTC4:
        case PixelFormat::PVRTC4A:
            return support.pvrtc ? format : PixelFormat::RGBA8888;
        case PixelFormat::ETC:
            return support.etc ? format : PixelFormat::RGB888;
        default:
            return format;
    }
}

// ---- PVR version 2 -------------------------------------------------------------------

constexpr size_t kPvrHeaderBytes = 52;

// Format codes of the version 2 header, compared with the low byte of the word at offset 16.
enum Pvr2Code : uint32_t {
    kPvr2RGBA4444 = 0x10,
    kPvr2RGBA5551 = 0x11,
    kPvr2RGBA8888 = 0x12,
    kPvr2RGB565 = 0x13,
    kPvr2RGB888 = 0x15,
    kPvr2I8 = 0x16,
    kPvr2AI88 = 0x17,
    kPvr2PVRTC2 = 0x18,
    kPvr2PVRTC4 = 0x19,
    kPvr2BGRA8888 = 0x1A,
    kPvr2A8 = 0x1B,
};

// Both PVRTC codes map to the alpha variants, so version 2 PVRTC data are always treated as having
// alpha; a code not listed yields NONE.
PixelFormat pvr2Format(uint32_t code) {
    switch (code) {
        case kPvr2RGBA4444:
            return PixelFormat::RGBA4444;
        case kPvr2RGBA5551:
            return PixelFormat::RGB5A1;
        case kPvr2RGBA8888:
            return PixelFormat::RGBA8888;
        case kPvr2RGB565:
            return PixelFormat::RGB565;
        case kPvr2RGB888:
            return PixelFormat::RGB888;
        case kPvr2I8:
            return PixelFormat::I8;
        case kPvr2AI88:
            return PixelFormat::AI88;
        case kPvr2PVRTC2:
            return PixelFormat::PVRTC2A;
        case kPvr2PVRTC4:
            return PixelFormat::PVRTC4A;
        case kPvr2BGRA8888:
            return PixelFormat::BGRA8888;
        case kPvr2A8:
            return PixelFormat::A8;
        default:
            return PixelFormat::NONE;
    }
}

// ---- PVR version 3 -------------------------------------------------------------------

constexpr uint32_t kPvr3Version = 0x03525650;
constexpr uint32_t kPvr3PremultipliedFlag = 0x02;

// The base type is 64-bit because version 3 reads its pixel format as one 8-byte field at offset
// 8; small values name compressed formats, the large ones packed channel layouts.
enum Pvr3Code : uint64_t {
    kPvr3PVRTC2RGB = 0,
    kPvr3PVRTC2RGBA = 1,
    kPvr3PVRTC4RGB = 2,
    kPvr3PVRTC4RGBA = 3,
    kPvr3ETC1 = 6,
    // Channel names in the low four bytes, their bit counts in the high four.
    kPvr3BGRA8888 = 0x0808080861726762ULL,
    kPvr3RGBA8888 = 0x0808080861626772ULL,
    kPvr3RGBA4444 = 0x0404040461626772ULL,
    kPvr3RGBA5551 = 0x0105050561626772ULL,
    kPvr3RGB565 = 0x0005060500626772ULL,
    kPvr3RGB888 = 0x0008080800626772ULL,
    kPvr3A8 = 0x0000000800000061ULL,
    kPvr3L8 = 0x000000080000006CULL,
    kPvr3LA88 = 0x000008080000616CULL,
};

// Compressed formats other than these (the S3TC codes among them) have no reader here.
PixelFormat pvr3Format(uint64_t code) {
    switch (code) {
        case kPvr3PVRTC2RGB:
            return PixelFormat::PVRTC2;
        case kPvr3PVRTC2RGBA:
            return PixelFormat::PVRTC2A;
        case kPvr3PVRTC4RGB:
            return PixelFormat::PVRTC4;
        case kPvr3PVRTC4RGBA:
            return PixelFormat::PVRTC4A;
        case kPvr3ETC1:
            return PixelFormat::ETC;
        case kPvr3BGRA8888:
            return PixelFormat::BGRA8888;
        case kPvr3RGBA8888:
            return PixelFormat::RGBA8888;
        case kPvr3RGBA4444:
            return PixelFormat::RGBA4444;
        case kPvr3RGBA5551:
            return PixelFormat::RGB5A1;
        case kPvr3RGB565:
            return PixelFormat::RGB565;
        case kPvr3RGB888:
            return PixelFormat::RGB888;
        case kPvr3A8:
            return PixelFormat::A8;
        case kPvr3L8:
            return PixelFormat::I8;
        case kPvr3LA88:
            return PixelFormat::AI88;
        default:
            return PixelFormat::NONE;
    }
}

// How the level data of a PVR file are laid out.
enum class PvrPayload { Plain, PVRTC2, PVRTC4, ETC1 };

// Chooses how readPvrLevels sizes each level: the three compressed layouts ask their decoders'
// length functions, and everything else is sized from bits per pixel.
PvrPayload payloadOf(PixelFormat fileFormat) {
    switch (fileFormat) {
        case PixelFormat::PVRTC2:
        case PixelFormat::PVRTC2A:
            return PvrPayload::PVRTC2;
        case PixelFormat::PVRTC4:
        case PixelFormat::PVRTC4A:
            return PvrPayload::PVRTC4;
        case PixelFormat::ETC:
            return PvrPayload::ETC1;
        default:
            return PvrPayload::Plain;
    }
}

// KTX puts a 4-byte size word before each level's data; the readers below skip these words and
// size levels by block count instead.
constexpr size_t kDdsHeaderBytes = 128;
constexpr size_t kKtxHeaderBytes = 64;
constexpr size_t kKtxLevelSizeBytes = 4;
// The only glInternalFormat values initWithATITCData accepts; each one selects a block kind and a
// block size.
constexpr uint32_t kGlAtcRgb = 0x8C92;
constexpr uint32_t kGlAtcExplicitAlpha = 0x8C93;
constexpr uint32_t kGlAtcInterpolatedAlpha = 0x87EE;

}  // namespace

// A PVR file's level data and what to make of them.
struct Image::PvrLayout {
    const unsigned char* levels;  // first byte after the header (and metadata)
    size_t available;             // bytes from there to the end of the file
    // Version 2 passes the header word at offset 20 here, version 3 the same value as available.
    size_t walkLimit;             // levels start only below this offset
    uint32_t width;
    uint32_t height;
    int levelCount;  // levels the file declares, at most kMaxMipmaps are read
    PixelFormat fileFormat;
    PixelFormat renderFormat;  // after the device format rule
    bool premultiplied;
};

// Walks the levels from layout.levels, halving the sides at each step, and either points each
// level into one copy of the data or decodes it into a buffer of its own. Members are written only
// after at least one level is read, so a false return leaves the image's fields as they were.
bool Image::readPvrLevels(const PvrLayout& layout) {
    const PvrPayload payload = payloadOf(layout.fileFormat);
    const bool decode = layout.renderFormat != layout.fileFormat;
    // Plain sizing uses the render format's bit count; this matches the file format because
    // deviceFormat changes only PVRTC and ETC, which are never Plain.
    const int bitsPerPixel = pixelFormatTraits(layout.renderFormat)->bitsPerPixel;

    Buffer copy;
    if (!decode) {
        // The whole rest of the file is copied once. At least 1 byte is requested, so an empty
        // remainder still gets a buffer; the loop then reads no level and the call fails.
        copy = allocate(std::max<size_t>(layout.available, 1));
        if (!copy) {
            return false;
        }
        std::memcpy(copy.get(), layout.levels, layout.available);
    }
    std::vector<Buffer> decoded;
    MipmapInfo levels[kMaxMipmaps];
    int count = 0;
    size_t offset = 0;
    // Held as int64_t so that the Plain size w * h * bitsPerPixel is computed in 64 bits.
    int64_t w = layout.width, h = layout.height;
    // A level starts only below min(available, walkLimit), so offset never exceeds available and
    // the subtraction available - offset below cannot wrap.
    const size_t limit = std::min(layout.available, layout.walkLimit);
    for (; count < layout.levelCount && count < kMaxMipmaps && offset < limit; ++count) {
        const int wi = static_cast<int>(w), hi = static_cast<int>(h);
        size_t size = 0;
        switch (payload) {
            case PvrPayload::PVRTC2:
                size = pvrtcDataLength(wi, hi, true);
                break;
            case PvrPayload::PVRTC4:
                size = pvrtcDataLength(wi, hi, false);
                break;
            case PvrPayload::ETC1:
                size = etc1DataLength(wi, hi);
                break;
            case PvrPayload::Plain:
                // For example, a 4 x 2 RGB565 level at 16 bits per pixel is 4 * 2 * 16 / 8 = 16
                // bytes, and the next levels are 2 x 1 (4 bytes) and 1 x 1 (2 bytes).
                size = static_cast<size_t>(w * h * bitsPerPixel / 8);
                break;
        }
        // A size of 0, or a level running past the end of the data, stops the walk; the levels
        // read so far are kept.
        if (size == 0 || size > layout.available - offset) {
            break;
        }
        const unsigned char* source = layout.levels + offset;
        if (decode) {
            const bool etc = payload == PvrPayload::ETC1;
            // Decoded levels take 3 bytes per pixel for ETC1 and 4 for PVRTC, so an 8 x 8 PVRTC
            // level needs 8 * 8 * 4 = 256 bytes.
            const size_t bytes = static_cast<size_t>(w * h * (etc ? 3 : 4));
            Buffer out = allocate(bytes);
            if (!out) {
                return false;
            }
            // etc1DecodeImage signals success with 0 and is given 3 bytes per pixel and a row
            // stride of wi * 3; pvrtcDecode returns true on success, and its last argument selects
            // 2-bit mode. A failed decode fails the whole image.
            const bool ok =
                etc ? etc1DecodeImage(source, size, out.get(), wi, hi, 3, wi * 3) == 0
                    : pvrtcDecode(source, size, wi, hi, out.get(), payload == PvrPayload::PVRTC2);
            if (!ok) {
                return false;
            }
            levels[count] = {out.get(), static_cast<int>(bytes)};
            decoded.push_back(std::move(out));
        } else {
            // Without decoding, the level is a view into copy at its file offset, with its exact
            // encoded size.
            levels[count] = {copy.get() + offset, static_cast<int>(size)};
        }
        offset += size;
        // Sides halve but never drop below 1: 5 x 3 becomes 2 x 1, then 1 x 1, then stays 1 x 1.
        w = std::max<int64_t>(w / 2, 1);
        h = std::max<int64_t>(h / 2, 1);
    }
    if (count == 0) {
        return false;
    }

    _width = static_cast<int>(layout.width);
    _height = static_cast<int>(layout.height);
    _renderFormat = layout.renderFormat;
    _hasPremultipliedAlpha = layout.premultiplied;
    _mipmapCount = count;
    std::copy(levels, levels + count, _mipmaps);
    _unpacked = decode;
    if (decode) {
        // Each buffer is released from its owner so that it outlives the vector; from here it is
        // reached only through _mipmaps. _data names the first level, and _dataLength is that
        // level's byte count alone.
        for (Buffer& level : decoded) {
            level.release();
        }
        _data = _mipmaps[0].address;
        _dataLength = _mipmaps[0].len;
    } else {
        // Without decoding, _data owns the single copy and _dataLength covers all of it, including
        // any bytes after the last level read.
        _data = copy.release();
        _dataLength = static_cast<ssize_t>(layout.available);
    }
    return true;
}

bool Image::initWithPVRData(const unsigned char* data, size_t length) {
    // Version 2 is tried first and is recognised by its tag at offset 44. Anything it refuses,
    // including a tagged file with bad fields, is then tried as version 3, which checks the word
    // at offset 0.
    return initWithPVRv2Data(data, length) || initWithPVRv3Data(data, length);
}

bool Image::initWithPVRv2Data(const unsigned char* data, size_t length) {
    if (length < kPvrHeaderBytes || std::memcmp(data + 44, "PVR!", 4) != 0) {
        return false;
    }
    const TextureSupport support = getTextureSupport();
    const uint32_t height = le32(data + 4);
    const uint32_t width = le32(data + 8);
    // Only the low byte of this word selects the pixel format; the higher bits are ignored.
    const uint32_t code = le32(data + 16) & 0xFF;
    if (!sideInRange(width) || !sideInRange(height)) {
        return false;
    }
    // Power-of-two sides are required only here, for version 2, and only when the device lacks
    // non-power-of-two support.
    if (!support.npot && (!isPowerOfTwo(width) || !isPowerOfTwo(height))) {
        return false;
    }
    const PixelFormat fileFormat = pvr2Format(code);
    const PixelFormat renderFormat = deviceFormat(fileFormat, support);
    // BGRA8888 files are never decoded, so they are refused outright on devices without that
    // format.
    if (!pixelFormatTraits(renderFormat) ||
        (fileFormat == PixelFormat::BGRA8888 && !support.bgra8888)) {
        return false;
    }
    // Version 2 does not count its levels reliably; they are walked until the data end.
    return readPvrLevels({data + kPvrHeaderBytes, length - kPvrHeaderBytes, le32(data + 20), width,
                          height, kMaxMipmaps, fileFormat, renderFormat,
                          getPVRImagesHavePremultipliedAlpha()});
}

bool Image::initWithPVRv3Data(const unsigned char* data, size_t length) {
    if (length < kPvrHeaderBytes || le32(data) != kPvr3Version) {
        return false;
    }
    const TextureSupport support = getTextureSupport();
    const uint32_t flags = le32(data + 4);
    const uint64_t code = readLittleEndian(data + 8, 8);
    const uint32_t height = le32(data + 24);
    const uint32_t width = le32(data + 28);
    const uint32_t levelCount = le32(data + 44);
    const uint32_t metadataLength = le32(data + 48);
    // length is at least 52 here, so length - kPvrHeaderBytes cannot wrap; metadata longer than
    // the rest of the file is refused, which keeps start within length.
    if (!sideInRange(width) || !sideInRange(height) || metadataLength > length - kPvrHeaderBytes) {
        return false;
    }
    const PixelFormat fileFormat = pvr3Format(code);
    const PixelFormat renderFormat = deviceFormat(fileFormat, support);
    if (!pixelFormatTraits(renderFormat) ||
        (fileFormat == PixelFormat::BGRA8888 && !support.bgra8888)) {
        return false;
    }
    const size_t start = kPvrHeaderBytes + metadataLength;
    // walkLimit equals available, and the declared level count is capped at kMaxMipmaps.
    // Premultiplication comes from the header flag, not from the global setting that version 2
    // uses.
    return readPvrLevels({data + start, length - start, length - start, width, height,
                          static_cast<int>(std::min<uint32_t>(levelCount, kMaxMipmaps)), fileFormat,
                          renderFormat, (flags & kPvr3PremultipliedFlag) != 0});
}

bool Image::initWithETCData(const unsigned char* data, size_t length) {
    constexpr size_t kPkmHeaderBytes = 16;
    if (detectFormat(data, static_cast<ssize_t>(length)) != Format::ETC) {
        return false;
    }
    // ETC1 has no upload path here, so it is decoded even where the device could sample it.
    const int width = static_cast<int>(readBigEndian(data + 12, 2));
    const int height = static_cast<int>(readBigEndian(data + 14, 2));
    // PKM stores both sides as 16-bit big-endian fields at offsets 12 and 14. The length test
    // compares the bytes after the 16-byte header with what ETC1 needs for those sides.
    if (!sideInRange(width) || !sideInRange(height) || getTextureSupport().etc ||
        length - kPkmHeaderBytes < etc1DataLength(width, height)) {
        return false;
    }
    // Computed in size_t; for example, 16 x 8 pixels decode to 16 * 8 * 3 = 384 bytes of RGB888.
    const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 3;
    Buffer pixels = allocate(bytes);
    if (!pixels || etc1DecodeImage(data + kPkmHeaderBytes, length - kPkmHeaderBytes, pixels.get(),
                                   width, height, 3, width * 3) != 0) {
        return false;
    }
    // The released buffer goes to adoptPixels as an RGB888 image without premultiplied alpha.
    adoptPixels(pixels.release(), bytes, width, height, PixelFormat::RGB888, false);
    return true;
}

// The levels of a DDS or KTX file: blocks of 4 x 4 pixels decoded into one RGBA8888 buffer.
struct Image::BlockLayout {
    const unsigned char* levels;  // first level's data
    size_t available;             // bytes from there to the end of the file
    uint32_t width;
    uint32_t height;
    uint32_t levelCount;
    size_t gap;        // bytes between one level's data and the next
    size_t blockSize;  // bytes per block; 0 when the format is unknown
    bool s3tc;         // S3TC or ATITC
    BlockKind kind;
    bool knownKind;  // false: the levels stay transparent black
};

namespace {

// One level of a DDS or KTX file: where its compressed blocks start, their size, and its
// sides (at least 1).
struct BlockLevel {
    // Counted from BlockLayout::levels; the gap bytes are already included.
    size_t offset;
    size_t size;
    int width;
    int height;
};

// The levels whose blocks lie wholly inside the file, at most kMaxMipmaps: a declared count
// of 0 counts as 1, and the sides halve until both reach 0.
std::vector<BlockLevel> planBlockLevels(size_t available, uint32_t width, uint32_t height,
                                        uint32_t levelCount, size_t blockSize, size_t gap) {
    std::vector<BlockLevel> plan;
    size_t offset = 0;
    uint32_t w = width, h = height;
    for (uint32_t i = 0;
         i < std::max<uint32_t>(levelCount, 1) && i < Image::kMaxMipmaps && (w != 0 || h != 0);
         ++i, w /= 2, h /= 2) {
        // A side that has halved to 0 counts as 1, so every level has at least one block.
        const uint32_t lw = std::max<uint32_t>(w, 1), lh = std::max<uint32_t>(h, 1);
        // Partial blocks round up. A 10 x 6 level with 8-byte blocks is 3 * 2 * 8 = 48 bytes, and
        // the next levels are 5 x 3 (16), 2 x 1 (8) and 1 x 1 (8); after that both halved sides
        // are 0 and planning stops.
        const size_t size = ((lw + 3) / 4) * ((lh + 3) / 4) * blockSize;
        // The first test catches an offset pushed past the data by a gap, so the subtraction in
        // the second cannot wrap.
        if (offset > available || size > available - offset) {
            break;
        }
        plan.push_back({offset, size, static_cast<int>(lw), static_cast<int>(lh)});
        // gap is 0 for DDS, whose levels are contiguous, and 4 for KTX, for the size word before
        // the next level.
        offset += size + gap;
    }
    return plan;
}

}  // namespace

// Decodes the planned levels into one zero-filled RGBA8888 buffer, one level after another, and
// points each _mipmaps entry at its part of that buffer.
bool Image::decodeBlockLevels(const BlockLayout& layout) {
    const std::vector<BlockLevel> plan =
        planBlockLevels(layout.available, layout.width, layout.height, layout.levelCount,
                        layout.blockSize, layout.gap);
    if (plan.empty()) {
        return false;
    }
    // The sum of w * h * 4 over the plan; for 10 x 6, 5 x 3, 2 x 1 and 1 x 1 that is 240 + 60 + 8
    // + 4 = 312 bytes.
    size_t total = 0;
    for (const BlockLevel& level : plan) {
        total += static_cast<size_t>(level.width) * static_cast<size_t>(level.height) * 4;
    }
    auto* pixels = static_cast<unsigned char*>(std::calloc(total, 1));
    if (!pixels) {
        return false;
    }
    size_t decodedOffset = 0;
    for (size_t i = 0; i < plan.size(); ++i) {
        const BlockLevel& level = plan[i];
        unsigned char* out = pixels + decodedOffset;
        const unsigned char* in = layout.levels + level.offset;
        // Each decoder is handed everything from its level's start to the end of the file, not
        // just the level's planned size.
        const size_t inLength = layout.available - level.offset;
        if (layout.knownKind && layout.s3tc) {
            s3tcDecode(in, inLength, out, level.width, level.height, layout.kind);
        } else if (layout.knownKind) {
            atitcDecode(in, inLength, out, level.width, level.height, layout.kind);
        }
        const size_t bytes = static_cast<size_t>(level.width) * level.height * 4;
        _mipmaps[i] = {out, static_cast<int>(bytes)};
        decodedOffset += bytes;
    }
    // _data owns the whole buffer, and every _mipmaps entry points inside it.
    _data = pixels;
    _dataLength = static_cast<ssize_t>(total);
    _mipmapCount = static_cast<int>(plan.size());
    _width = static_cast<int>(layout.width);
    _height = static_cast<int>(layout.height);
    _renderFormat = PixelFormat::RGBA8888;
    return true;
}

bool Image::initWithS3TCData(const unsigned char* data, size_t length) {
    if (length < kDdsHeaderBytes) {
        return false;
    }
    // DDS fields, counted from the file start: height at 12, width at 16, level count at 28, and
    // the four-character code at 84.
    const uint32_t height = le32(data + 12);
    const uint32_t width = le32(data + 16);
    if (!sideInRange(width) || !sideInRange(height)) {
        return false;
    }
    // The defaults describe DXT5: 16-byte blocks with interpolated alpha and no gap between
    // levels.
    BlockLayout layout{data + kDdsHeaderBytes,
                       length - kDdsHeaderBytes,
                       width,
                       height,
                       le32(data + 28),
                       0,
                       16,
                       true,
                       BlockKind::InterpolatedAlpha,
                       true};
    if (std::memcmp(data + 84, "DXT1", 4) == 0) {
        layout.kind = BlockKind::ColourOnly;
        layout.blockSize = 8;
    } else if (std::memcmp(data + 84, "DXT3", 4) == 0) {
        layout.kind = BlockKind::ExplicitAlpha;
    } else if (std::memcmp(data + 84, "DXT5", 4) != 0) {
        layout.knownKind = false;
    }
    // S3TC has no upload path on this platform: the levels are always decoded.
    _hasPremultipliedAlpha = false;
    return decodeBlockLevels(layout);
}

bool Image::initWithATITCData(const unsigned char* data, size_t length) {
    if (length < kKtxHeaderBytes) {
        return false;
    }
    // KTX fields at these offsets: glInternalFormat, pixel width, pixel height, level count and
    // key-value data length.
    const uint32_t internalFormat = le32(data + 28);
    const uint32_t width = le32(data + 36);
    const uint32_t height = le32(data + 40);
    const uint32_t levelCount = le32(data + 56);
    const uint32_t keyValueLength = le32(data + 60);
    // The first test guarantees keyValueLength <= length - 64, so the subtraction in the second
    // cannot wrap; the second makes sure the first level's size word fits.
    if (!sideInRange(width) || !sideInRange(height) || keyValueLength > length - kKtxHeaderBytes ||
        kKtxLevelSizeBytes > length - kKtxHeaderBytes - keyValueLength) {
        return false;
    }
    // levels and available are set once the format is known; until then the layout means
    // interpolated-alpha ATC with 16-byte blocks.
    BlockLayout layout{nullptr, 0,          width,
                       height,  levelCount, kKtxLevelSizeBytes,
                       16,      false,      BlockKind::InterpolatedAlpha,
                       true};
    PixelFormat compressedFormat = PixelFormat::ATC_INTERPOLATED_ALPHA;
    switch (internalFormat) {
        case kGlAtcRgb:
            layout.kind = BlockKind::ColourOnly;
            layout.blockSize = 8;
            compressedFormat = PixelFormat::ATC_RGB;
            break;
        case kGlAtcExplicitAlpha:
            layout.kind = BlockKind::ExplicitAlpha;
            compressedFormat = PixelFormat::ATC_EXPLICIT_ALPHA;
            break;
        case kGlAtcInterpolatedAlpha:
            break;
        default:
            return false;  // no blocks to size the levels by
    }
    // start skips the header, the key-value data and the first level's size word; the later size
    // words are skipped as gap.
    const size_t start = kKtxHeaderBytes + keyValueLength + kKtxLevelSizeBytes;
    layout.levels = data + start;
    layout.available = length - start;
    // Without device ATITC support the blocks are decoded to RGBA8888, just as DDS data are.
    if (!getTextureSupport().atitc) {
        return decodeBlockLevels(layout);
    }

    // The device samples ATC itself: the levels stay compressed in one copy.
    const std::vector<BlockLevel> plan = planBlockLevels(
        layout.available, width, height, levelCount, layout.blockSize, kKtxLevelSizeBytes);
    // At least 1 byte is requested so that an empty remainder still allocates; an empty plan then
    // fails the call.
    Buffer copy = allocate(std::max<size_t>(layout.available, 1));
    if (plan.empty() || !copy) {
        return false;
    }
    std::memcpy(copy.get(), layout.levels, layout.available);
    for (size_t i = 0; i < plan.size(); ++i) {
        // Each level keeps its compressed size from the plan, while _dataLength covers the whole
        // copy.
        _mipmaps[i] = {copy.get() + plan[i].offset, static_cast<int>(plan[i].size)};
    }
    _mipmapCount = static_cast<int>(plan.size());
    _dataLength = static_cast<ssize_t>(layout.available);
    _data = copy.release();
    _width = static_cast<int>(width);
    _height = static_cast<int>(height);
    _renderFormat = compressedFormat;
    return true;
}

}  // namespace engine
