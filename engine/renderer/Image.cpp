/*
 * Turns encoded image bytes into a malloc'd pixel buffer owned by an Image. Entry points read a
 * file or take bytes and unwrap ECZ or gzip wrappers. decode then picks a decoder from the leading
 * bytes, and each decoder checks declared sizes against getMaxImageSide before allocating and
 * hands its buffer to adoptPixels, which frees any earlier image. PNG and JPEG decode under
 * setjmp, keeping plain malloc'd pointers that the jump target can free; the library's failure
 * message is kept in _failure and logged by decode. Texture support and the PVR premultiplied flag
 * are process-wide, and texture support is guarded by a mutex.
 */
#include "engine/renderer/Image.h"

#include <atomic>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include <jerror.h>
#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>
#include <webp/decode.h>

#include "engine/core/ByteOrder.h"
#include "engine/core/Configuration.h"
#include "engine/core/FileUtils.h"
#include "engine/core/ZipUtils.h"
#include "engine/log/Log.h"
#include "engine/renderer/PixelFormatConversion.h"
#include "engine/renderer/TGAReader.h"

namespace engine {
namespace {

// Atomic, so it can be set and read from any thread without the support mutex.
std::atomic<bool> g_pvrHavePremultipliedAlpha{false};

std::mutex g_supportMutex;
// Read by getMaxImageSide during every decode, and copied out under the lock so that a decoder
// works from one consistent snapshot.
Image::TextureSupport g_support;  // guarded by g_supportMutex

// The name of a format for log lines; ETC, S3TC and ATITC are named by their container files.
const char* formatName(Image::Format format) {
    switch (format) {
        case Image::Format::JPG:
            return "JPEG";
        case Image::Format::PNG:
            return "PNG";
        case Image::Format::TIFF:
            return "TIFF";
        case Image::Format::WEBP:
            return "WebP";
        case Image::Format::PVR:
            return "PVR";
        case Image::Format::ETC:
            return "PKM";
        case Image::Format::S3TC:
            return "DDS";
        case Image::Format::ATITC:
            return "KTX";
        case Image::Format::TGA:
            return "TGA";
        case Image::Format::UNKNOWN:
            break;
    }
    return "unrecognised";
}

// Byte size of a width x height image, or 0 when a side is out of range. In 64 bits, so a
// hostile header cannot wrap it around.
size_t imageBytes(int64_t width, int64_t height, int64_t bytesPerPixel) {
    const int64_t maxSide = Image::getMaxImageSide();
    // Non-positive sides also give 0, so callers treat 0 as a refusal. For example, with a side
    // limit of 4096, 4096 x 4096 x 4 gives 67,108,864 bytes and 4097 x 1 gives 0.
    if (width <= 0 || height <= 0 || width > maxSide || height > maxSide) {
        return 0;
    }
    return static_cast<size_t>(width * height * bytesPerPixel);
}

// True when `text`, without its terminator, sits at `offset`; the length check keeps the
// comparison inside the buffer.
bool hasPrefix(const unsigned char* data, size_t length, size_t offset, const char* text) {
    const size_t n = std::strlen(text);
    return length >= offset + n && std::memcmp(data + offset, text, n) == 0;
}

constexpr unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
constexpr unsigned char kTiffLittleEndian[4] = {0x49, 0x49, 0x2A, 0x00};
constexpr unsigned char kTiffBigEndian[4] = {0x4D, 0x4D, 0x00, 0x2A};
constexpr unsigned char kPvr3Magic[4] = {'P', 'V', 'R', 3};

bool isPng(const unsigned char* data, size_t length) {
    // Needs more than the 8 signature bytes, so a bare signature is not taken as a PNG.
    return length > sizeof(kPngSignature) &&
           std::memcmp(data, kPngSignature, sizeof(kPngSignature)) == 0;
}

bool isJpg(const unsigned char* data, size_t length) {
    // Only the start-of-image marker is checked; anything more is left to libjpeg.
    return length > 4 && data[0] == 0xFF && data[1] == 0xD8;
}

bool isTiff(const unsigned char* data, size_t length) {
    return length > 4 && (std::memcmp(data, kTiffLittleEndian, 4) == 0 ||
                          std::memcmp(data, kTiffBigEndian, 4) == 0);
}

bool isWebp(const unsigned char* data, size_t length) {
    // A RIFF container with the WEBP form type at offset 8.
    return length > 12 && hasPrefix(data, length, 0, "RIFF") && hasPrefix(data, length, 8, "WEBP");
}

bool isPvr(const unsigned char* data, size_t length) {
    // A legacy header carries its tag at offset 44 of its 52 bytes, while a version 3 header
    // starts with its magic; both cases need 52 bytes.
    constexpr size_t kPvrHeaderBytes = 52;
    return length >= kPvrHeaderBytes &&
           (hasPrefix(data, length, 44, "PVR!") || std::memcmp(data, kPvr3Magic, 4) == 0);
}

// A PKM header: "PKM 10", format 0, padded sizes at most 3 above the real ones.
bool isPkm(const unsigned char* data, size_t length) {
    constexpr size_t kPkmHeaderBytes = 16;
    if (length < kPkmHeaderBytes || !hasPrefix(data, length, 0, "PKM 10")) {
        return false;
    }
    // The header fields are 16-bit big-endian. For example, a 13 x 13 image padded to 16 x 16
    // passes (16 - 13 = 3), while padding to 20 fails.
    auto be16 = [data](size_t at) { return static_cast<int>(readBigEndian(data + at, 2)); };
    const int paddedWidth = be16(8), paddedHeight = be16(10);
    const int width = be16(12), height = be16(14);
    return be16(6) == 0 && paddedWidth >= width && paddedWidth - width < 4 &&
           paddedHeight >= height && paddedHeight - height < 4;
}

// ---- PNG -------------------------------------------------------------------------------
// libpng reports errors by long jump; nothing with a destructor may live in the frames it
// jumps over, so the decoder keeps plain pointers in a record it cleans up itself.

struct PngSource {
    // The whole input and a read position; pngRead advances `offset`, which never passes `size`.
    const unsigned char* data;
    size_t size;
    size_t offset;
};

// Room for a library's error message in a failure's log line.
constexpr size_t kMessageBytes = 200;

struct PngResult {
    unsigned char* pixels = nullptr;  // malloc'd
    png_bytep* rows = nullptr;        // malloc'd
    size_t length = 0;
    int width = 0;
    int height = 0;
    PixelFormat format = PixelFormat::NONE;
    // Filled by pngFail, and by pngChunksFit when a chunk is too long.
    char failure[kMessageBytes] = {};  // libpng's message when decoding fails
};

void pngRead(png_structp png, png_bytep out, png_size_t count) {
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    // Written as a subtraction so it cannot overflow. Asking for more than is left fails through
    // png_error, which long jumps back to decodePng.
    if (count > source->size - source->offset) {
        png_error(png, "pngReaderCallback failed");
    }
    std::memcpy(out, source->data + source->offset, count);
    source->offset += count;
}

[[noreturn]] void pngFail(png_structp png, png_const_charp message) {
    // The error pointer is the PngResult passed to png_create_read_struct.
    auto* result = static_cast<PngResult*>(png_get_error_ptr(png));
    std::snprintf(result->failure, sizeof(result->failure), "%s", message);
    // Returns to the setjmp in decodePng, which frees whatever was allocated.
    png_longjmp(png, 1);
}
// Warnings change nothing and are not kept.
void pngIgnoreWarning(png_structp, png_const_charp) {}

constexpr size_t kPngChunkHeaderBytes = 8;  // length and type
constexpr size_t kPngChunkCrcBytes = 4;

// Every chunk up to IEND must fit in the bytes that follow its header. One that declares
// more cannot be there; libpng only warns about a length above its allocation limit and
// would allocate what a text chunk declares, up to 2 GB, before finding the bytes missing.
bool pngChunksFit(const unsigned char* data, size_t length, char* failure, size_t failureSize) {
    // The walk starts after the signature, and each step moves to the next chunk header.
    size_t at = sizeof(kPngSignature);
    // Stops when fewer than 8 bytes remain, so trailing bytes after the last whole chunk are
    // accepted.
    while (length - at >= kPngChunkHeaderBytes) {
        const uint64_t declared = readBigEndian(data + at, 4);
        const unsigned char* type = data + at + 4;
        const size_t left = length - at - kPngChunkHeaderBytes;
        // The sum is 64-bit, so a declared length near 2^32 cannot wrap. For example, with 100
        // bytes left after a header, a chunk declaring 97 needs 101 and fails, and one declaring
        // 96 needs exactly 100 and passes.
        if (declared + kPngChunkCrcBytes > left) {
            std::snprintf(failure, failureSize, "chunk %.4s declares %llu bytes, %zu left",
                          reinterpret_cast<const char*>(type),
                          static_cast<unsigned long long>(declared), left);
            return false;
        }
        // Chunks after IEND are not checked.
        if (std::memcmp(type, "IEND", 4) == 0) {
            break;
        }
        at += kPngChunkHeaderBytes + declared + kPngChunkCrcBytes;
    }
    return true;
}

bool decodePng(const unsigned char* data, size_t length, PngResult* result) {
    // Runs before libpng sees the bytes, so the refusal costs no allocation.
    if (!pngChunksFit(data, length, result->failure, sizeof(result->failure))) {
        return false;
    }
    // `result` is the error pointer, so pngFail can write its message there.
    png_structp png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, result, pngFail, pngIgnoreWarning);
    if (!png) {
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    PngSource source{data, length, 0};
    // Every png_error after this point lands here. The read structs are destroyed and any rows and
    // pixels are freed, which is harmless while they are still null.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::free(result->rows);
        std::free(result->pixels);
        result->rows = nullptr;
        result->pixels = nullptr;
        return false;
    }
    png_set_read_fn(png, &source, pngRead);
    // Only the pixels are wanted: every ancillary chunk but tRNS is skipped unread, so text
    // and profiles that inflate to many times their size cost nothing.
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    const auto maxSide = static_cast<png_uint_32>(Image::getMaxImageSide());
    // libpng refuses an IHDR with a side above this, before any rows are read.
    png_set_user_limits(png, maxSide, maxSide);
    png_read_info(png, info);

    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    // 4 bytes per pixel is the widest output the transforms below produce, so this check bounds
    // the pixel buffer.
    if (imageBytes(width, height, 4) == 0) {
        png_error(png, "image too large");
    }
    const int bitDepth = png_get_bit_depth(png, info);
    const int colourType = png_get_color_type(png, info);
    // The transforms bring every image to 8 bits per channel: grey under 8 bits is expanded, a
    // palette becomes RGB, tRNS becomes an alpha channel and 16 bits are stripped to 8.
    if (colourType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) {
        png_set_expand_gray_1_2_4_to_8(png);
    }
    if (colourType == PNG_COLOR_TYPE_PALETTE) {
        png_set_palette_to_rgb(png);
    }
    if (png_get_valid(png, info, PNG_INFO_tRNS)) {
        png_set_tRNS_to_alpha(png);
    }
    if (bitDepth == 16) {
        png_set_strip_16(png);
    }
    if (bitDepth < 8) {
        png_set_packing(png);
    }
    // Lets libpng combine the interlace passes, so reads yield whole rows.
    png_set_interlace_handling(png);
    // Applies the transforms to info, so the colour type and row size read below describe the
    // output.
    png_read_update_info(png, info);

    int channels = 0;
    // After the transforms, a palette image reads as RGB or RGB with alpha, and grey with tRNS
    // reads as grey with alpha.
    switch (png_get_color_type(png, info)) {
        case PNG_COLOR_TYPE_GRAY:
            result->format = PixelFormat::I8, channels = 1;
            break;
        case PNG_COLOR_TYPE_GRAY_ALPHA:
            result->format = PixelFormat::AI88, channels = 2;
            break;
        case PNG_COLOR_TYPE_RGB:
            result->format = PixelFormat::RGB888, channels = 3;
            break;
        case PNG_COLOR_TYPE_RGB_ALPHA:
            result->format = PixelFormat::RGBA8888, channels = 4;
            break;
        default:
            png_error(png, "unexpected colour type");
    }
    const size_t rowBytes = png_get_rowbytes(png, info);
    // Confirms one byte per channel; for example, a 100-pixel RGB row must be 300 bytes.
    if (rowBytes != static_cast<size_t>(width) * static_cast<size_t>(channels)) {
        png_error(png, "unexpected row size");
    }
    result->width = static_cast<int>(width);
    result->height = static_cast<int>(height);
    result->length = rowBytes * height;
    result->pixels = static_cast<unsigned char*>(std::malloc(result->length));
    // Row pointers into the single pixel block, needed by png_read_image and freed before
    // returning; only `pixels` is kept.
    result->rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * height));
    if (!result->pixels || !result->rows) {
        png_error(png, "out of memory");
    }
    for (png_uint_32 y = 0; y < height; ++y) {
        result->rows[y] = result->pixels + y * rowBytes;
    }
    // Alpha images are premultiplied row by row while each row is still in the cache;
    // interlaced ones only arrive whole.
    const bool premultiply = result->format == PixelFormat::RGBA8888;
    if (png_get_interlace_type(png, info) == PNG_INTERLACE_NONE) {
        for (png_uint_32 y = 0; y < height; ++y) {
            png_read_row(png, result->rows[y], nullptr);
            if (premultiply) {
                Image::premultiplyAlpha(result->rows[y], width);
            }
        }
    } else {
        // With interlacing a row is final only after every pass, so premultiplication waits for
        // the whole image, counted in pixels.
        png_read_image(png, result->rows);
        if (premultiply) {
            Image::premultiplyAlpha(result->pixels, static_cast<size_t>(width) * height);
        }
    }
    // Reads on to IEND, so an error after the image data still fails the decode.
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    std::free(result->rows);
    result->rows = nullptr;
    return true;
}

// ---- JPEG ------------------------------------------------------------------------------

// libjpeg's own working memory: the coefficients of a progressive or multi-scan image, kept
// whole until the last scan. Above this the library fails at the start of decompression
// instead of building a buffer of gigabytes for a header of a few hundred bytes. Enough for
// a progressive 4096 x 4096 colour image.
constexpr long kJpegMaxWorkingMemory = 128L * 1024 * 1024;

// `base` comes first, so libjpeg's err pointer can be cast back to the whole record.
struct JpegErrors {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    // Set by the first early-end warning, and checked after jpeg_start_decompress and after each
    // scanline.
    bool cutShort;
    char* failure;  // kMessageBytes; the message of the error or warning that failed the image
};

void jpegKeepMessage(j_common_ptr info) {
    auto* errors = reinterpret_cast<JpegErrors*>(info->err);
    // Running past the memory limit is reported as a message naming the limit, in place of
    // libjpeg's own text.
    if (errors->base.msg_code == JERR_NO_BACKING_STORE) {
        std::snprintf(errors->failure, kMessageBytes, "needs more than %ld MB of working memory",
                      kJpegMaxWorkingMemory / (1024 * 1024));
        return;
    }
    char message[JMSG_LENGTH_MAX];
    errors->base.format_message(info, message);
    std::snprintf(errors->failure, kMessageBytes, "%s", message);
}

// Jumps to whichever setjmp owns this record: the one in decodeJpeg or the one in readJpegSize.
[[noreturn]] void jpegFail(j_common_ptr info) {
    jpegKeepMessage(info);
    std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->jump, 1);
}

// Warnings stay quiet, but data that ends early, in the file or in a scan, fails the image
// instead of decoding the missing part as grey.
void jpegMessage(j_common_ptr info, int level) {
    auto* errors = reinterpret_cast<JpegErrors*>(info->err);
    const int code = errors->base.msg_code;
    // Negative levels are warnings. Only the first early-end warning is kept, so its message names
    // the first place the data ran out.
    if (level < 0 && (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER) && !errors->cutShort) {
        errors->cutShort = true;
        jpegKeepMessage(info);
    }
}

// Must run before jpeg_create_decompress, since errors raised there already use these handlers.
void initJpegErrors(jpeg_decompress_struct* info, JpegErrors* errors, char* failure) {
    info->err = jpeg_std_error(&errors->base);
    errors->base.error_exit = jpegFail;
    errors->base.emit_message = jpegMessage;
    errors->cutShort = false;
    errors->failure = failure;
}

struct JpegResult {
    unsigned char* pixels = nullptr;  // malloc'd
    unsigned char* inkRow = nullptr;  // malloc'd; one CMYK row before its conversion
    size_t length = 0;
    int width = 0;
    int height = 0;
    PixelFormat format = PixelFormat::NONE;
    char failure[kMessageBytes] = {};
};

// libjpeg hands over CMYK as stored (and converts YCCK to it). Adobe's files store the inks
// inverted, 0 for full ink, so red is C * K / 255; files without Adobe's marker store plain
// amounts of ink.
void inksToRgb(const unsigned char* cmyk, unsigned char* rgb, size_t pixelCount, bool inverted) {
    // The rounded product of two 0..255 values, scaled back to 0..255; for example, 128 and 255
    // give (32640 + 127) / 255 = 128.
    auto product = [](unsigned a, unsigned b) {
        return static_cast<unsigned char>((a * b + 127) / 255);
    };
    for (size_t i = 0; i < pixelCount; ++i, cmyk += 4, rgb += 3) {
        // XOR with 255 turns a plain ink amount into its inverse, so both layouts reach the Adobe
        // form. For example, a plain file with no ink (C 0, K 0) gives 255 * 255 / 255 = 255 red.
        const unsigned flip = inverted ? 0 : 255;
        const unsigned k = cmyk[3] ^ flip;
        for (int c = 0; c < 3; ++c) {
            rgb[c] = product(cmyk[c] ^ flip, k);
        }
    }
}

bool decodeJpeg(const unsigned char* data, size_t length, JpegResult* result) {
    jpeg_decompress_struct info;
    JpegErrors errors;
    initJpegErrors(&info, &errors, result->failure);
    // The setjmp is set before any allocation; every later longjmp, whether from jpegFail or from
    // below, frees the pixels and the ink row here.
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        std::free(result->pixels);
        std::free(result->inkRow);
        result->pixels = nullptr;
        result->inkRow = nullptr;
        return false;
    }
    jpeg_create_decompress(&info);
    // Set right after creation, before the header is read and before any large request.
    info.mem->max_memory_to_use = kJpegMaxWorkingMemory;
    jpeg_mem_src(&info, data, static_cast<unsigned long>(length));
    jpeg_read_header(&info, TRUE);
    // 3 bytes per pixel is the widest output row, because ink images are converted to RGB.
    if (imageBytes(info.image_width, info.image_height, 3) == 0) {
        std::snprintf(result->failure, sizeof(result->failure), "%u x %u is too large",
                      info.image_width, info.image_height);
        jpeg_destroy_decompress(&info);
        return false;
    }
    const bool inks = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    int expectedComponents = 3;
    if (info.jpeg_color_space == JCS_GRAYSCALE) {
        result->format = PixelFormat::I8;
        expectedComponents = 1;
    } else {
        // YCCK is requested as CMYK, leaving inksToRgb with one conversion to do; every other
        // colour space goes to RGB.
        info.out_color_space = inks ? JCS_CMYK : JCS_RGB;
        result->format = PixelFormat::RGB888;
        expectedComponents = inks ? 4 : 3;
    }
    jpeg_start_decompress(&info);
    // Progressive and multi-scan files are read whole by now: one cut short fails here,
    // before its pixels are allocated.
    if (errors.cutShort) {
        std::longjmp(errors.jump, 1);
    }
    // Guards the row size below, whose arithmetic assumes this component count.
    if (info.output_components != expectedComponents) {
        std::snprintf(result->failure, sizeof(result->failure), "%d components where %d expected",
                      info.output_components, expectedComponents);
        std::longjmp(errors.jump, 1);
    }
    result->width = static_cast<int>(info.output_width);
    result->height = static_cast<int>(info.output_height);
    const size_t width = info.output_width;
    // Ink rows are decoded into a 4-byte-per-pixel row and written out as 3 bytes per pixel; for
    // example, width 100 gives a 400-byte ink row and a 300-byte output row.
    const size_t rowBytes = width * static_cast<size_t>(inks ? 3 : expectedComponents);
    result->length = rowBytes * info.output_height;
    result->pixels = static_cast<unsigned char*>(std::malloc(result->length));
    if (inks) {
        result->inkRow = static_cast<unsigned char*>(std::malloc(width * 4));
    }
    if (!result->pixels || (inks && !result->inkRow)) {
        std::snprintf(result->failure, sizeof(result->failure), "out of memory");
        std::longjmp(errors.jump, 1);
    }
    // jpeg_read_scanlines advances output_scanline, which also places each output row.
    while (info.output_scanline < info.output_height) {
        unsigned char* out = result->pixels + rowBytes * info.output_scanline;
        JSAMPROW row = inks ? result->inkRow : out;
        jpeg_read_scanlines(&info, &row, 1);
        // Data that ends inside this row fails the image, rather than leaving grey rows in it.
        if (errors.cutShort) {
            std::longjmp(errors.jump, 1);
        }
        if (inks) {
            // saw_Adobe_marker selects the inverted layout.
            inksToRgb(result->inkRow, out, width, info.saw_Adobe_marker);
        }
    }
    jpeg_destroy_decompress(&info);
    std::free(result->inkRow);
    result->inkRow = nullptr;
    return true;
}

// What PNG or JPEG bytes declare about their size, read without decoding them.
struct DeclaredSize {
    unsigned width = 0;
    unsigned height = 0;
    bool progressive = false;
};

// Reads only the header, without starting decompression, so nothing is allocated for pixels.
bool readJpegSize(const unsigned char* data, size_t length, DeclaredSize* size) {
    jpeg_decompress_struct info;
    JpegErrors errors;
    // The message is thrown away; the buffer only gives the handlers somewhere to write.
    char failure[kMessageBytes];
    initJpegErrors(&info, &errors, failure);
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(length));
    jpeg_read_header(&info, TRUE);
    size->width = info.image_width;
    size->height = info.image_height;
    size->progressive = info.progressive_mode != 0;
    jpeg_destroy_decompress(&info);
    return true;
}

// A PNG's first chunk must be its header.
bool readPngSize(const unsigned char* data, size_t length, DeclaredSize* size) {
    // After the 8-byte signature and the 4-byte chunk length comes the IHDR type, then width and
    // height as big-endian 32-bit values, so 24 bytes are needed.
    constexpr size_t kTypeAt = 12, kWidthAt = 16, kHeightAt = 20;
    if (length < kHeightAt + 4 || std::memcmp(data + kTypeAt, "IHDR", 4) != 0) {
        return false;
    }
    size->width = static_cast<unsigned>(readBigEndian(data + kWidthAt, 4));
    size->height = static_cast<unsigned>(readBigEndian(data + kHeightAt, 4));
    return true;
}

// ---- TIFF ------------------------------------------------------------------------------

struct TiffSource {
    const unsigned char* data;
    toff_t size;
    toff_t offset;
};

tsize_t tiffRead(thandle_t handle, tdata_t buffer, tsize_t count) {
    auto* source = static_cast<TiffSource*>(handle);
    // A negative count, or a position past the end, reads nothing.
    if (count < 0 || source->offset > source->size) {
        return 0;
    }
    const toff_t left = source->size - source->offset;
    // Clamps to what is left, so a short read reports fewer bytes instead of running past the
    // buffer.
    const toff_t n = std::min<toff_t>(static_cast<toff_t>(count), left);
    std::memcpy(buffer, source->data + source->offset, n);
    source->offset += n;
    return static_cast<tsize_t>(n);
}

// Writes are refused, because the stream is read-only.
tsize_t tiffWrite(thandle_t, tdata_t, tsize_t) { return 0; }

// SEEK_SET uses `offset` as the target. A target past the end is refused with -1 and leaves the
// position unchanged.
toff_t tiffSeek(thandle_t handle, toff_t offset, int whence) {
    auto* source = static_cast<TiffSource*>(handle);
    toff_t target = offset;
    if (whence == SEEK_CUR) {
        target = source->offset + offset;
    } else if (whence == SEEK_END) {
        target = source->size + offset;
    }
    if (target > source->size) {
        return static_cast<toff_t>(-1);
    }
    source->offset = target;
    return target;
}

int tiffClose(thandle_t) { return 0; }
toff_t tiffSize(thandle_t handle) { return static_cast<TiffSource*>(handle)->size; }
// Returning 0 tells libtiff that nothing is mapped, so it reads through tiffRead.
int tiffMap(thandle_t, tdata_t*, toff_t*) { return 0; }
void tiffUnmap(thandle_t, tdata_t, toff_t) {}
// Error and warning messages are swallowed.
int tiffQuiet(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// Largest single allocation libtiff may make while decoding one of our images.
constexpr tmsize_t kTiffMaxAllocation = 256 * 1024 * 1024;

}  // namespace

Image::Image() = default;

Image::~Image() { releaseData(); }

void Image::releaseData() {
    // An unpacked image owns one block per mipmap level; otherwise _data is the one owned block.
    if (_unpacked) {
        for (int i = 0; i < _mipmapCount; ++i) {
            std::free(_mipmaps[i].address);
        }
    } else {
        std::free(_data);
    }
    // Everything is reset, so a second call frees nothing and the image reads as empty.
    _data = nullptr;
    _dataLength = 0;
    _unpacked = false;
    _mipmapCount = 0;
    for (MipmapInfo& level : _mipmaps) {
        level = MipmapInfo{};
    }
}

void Image::setPVRImagesHavePremultipliedAlpha(bool haveAlphaPremultiplied) {
    g_pvrHavePremultipliedAlpha = haveAlphaPremultiplied;
}

void Image::setTextureSupport(const TextureSupport& support) {
    std::lock_guard<std::mutex> lock(g_supportMutex);
    g_support = support;
}

void Image::setTextureSupportFromConfiguration() {
    const Configuration* configuration = Configuration::getInstance();
    TextureSupport support;
    support.pvrtc = configuration->supportsPVRTC();
    support.etc = configuration->supportsETC();
    support.s3tc = configuration->supportsS3TC();
    support.atitc = configuration->supportsATITC();
    support.npot = configuration->supportsNPOT();
    support.bgra8888 = configuration->supportsBGRA8888();
    // A zero or negative size from the configuration keeps the default held in TextureSupport.
    if (configuration->getMaxTextureSize() > 0) {
        support.maxTextureSize = configuration->getMaxTextureSize();
    }
    setTextureSupport(support);
}

int Image::getMaxImageSide() {
    const int limit = getTextureSupport().maxTextureSize;
    // The smaller of the configured texture size and kMaxImageSide; a non-positive configured size
    // falls back to kMaxImageSide. For example, a configured 4096 gives 4096 when kMaxImageSide is
    // larger.
    return limit > 0 && limit < kMaxImageSide ? limit : kMaxImageSide;
}

bool Image::getPVRImagesHavePremultipliedAlpha() { return g_pvrHavePremultipliedAlpha; }

Image::TextureSupport Image::getTextureSupport() {
    std::lock_guard<std::mutex> lock(g_supportMutex);
    return g_support;
}

bool Image::isCompressed() const {
    const PixelFormatTraits* traits = pixelFormatTraits(_renderFormat);
    // A format without traits counts as uncompressed.
    return traits && traits->compressed;
}

Image::Format Image::detectFormat(const unsigned char* data, ssize_t dataLength) {
    if (!data || dataLength <= 0) {
        return Format::UNKNOWN;
    }
    // The checks run in order, and the first match wins.
    const auto length = static_cast<size_t>(dataLength);
    if (isPng(data, length)) return Format::PNG;
    if (isJpg(data, length)) return Format::JPG;
    if (isTiff(data, length)) return Format::TIFF;
    if (isWebp(data, length)) return Format::WEBP;
    if (isPvr(data, length)) return Format::PVR;
    if (isPkm(data, length)) return Format::ETC;
    // DDS files start with their tag, while KTX's identifier puts its name after one leading byte.
    if (hasPrefix(data, length, 0, "DDS")) return Format::S3TC;
    if (hasPrefix(data, length, 1, "KTX")) return Format::ATITC;
    return Format::UNKNOWN;
}

void Image::premultiplyAlpha(unsigned char* pixels, size_t pixelCount) {
    // One little-endian word per pixel, red and blue multiplied together in its two 16-bit
    // halves (c * (a + 1) never exceeds 16 bits), so the loop vectorises.
    for (size_t i = 0; i < pixelCount; ++i) {
        uint32_t word;
        std::memcpy(&word, pixels + i * 4, 4);
        // For example, alpha 128 gives scale 129, and red 200 becomes 200 * 129 >> 8 = 100; alpha
        // 255 gives scale 256 and leaves every channel as it was.
        const uint32_t scale = (word >> 24) + 1;
        const uint32_t redBlue = (((word & 0x00FF00FFu) * scale) >> 8) & 0x00FF00FFu;
        // Green sits between the two halves, so it is scaled on its own and put back in place.
        const uint32_t green = ((((word >> 8) & 0xFFu) * scale) >> 8) << 8;
        word = redBlue | green | (word & 0xFF000000u);
        std::memcpy(pixels + i * 4, &word, 4);
    }
}

bool Image::initWithImageFile(const std::string& path) {
    FileUtils* files = FileUtils::getInstance();
    if (!files) {
        return false;
    }
    // The resolved path is kept for log messages.
    _filePath = files->fullPathForFilename(path);
    return initWithFileBytes(files->getDataFromFile(_filePath));
}

bool Image::initWithImageFileThreadSafe(const std::string& fullPath) {
    // Takes the path as given, without resolving it.
    _filePath = fullPath;
    FileUtils* files = FileUtils::getInstance();
    return files && initWithFileBytes(files->getDataFromFile(fullPath));
}

bool Image::initWithFileBytes(const Data& bytes) {
    if (bytes.isNull()) {
        // A file that cannot be read is logged with its path.
        log("Image: cannot read \"%s\"", _filePath.c_str());
        return false;
    }
    return initWithImageData(bytes.getBytes(), bytes.getSize());
}

bool Image::initWithImageData(const unsigned char* data, ssize_t dataLength) {
    if (!data || dataLength < 1) {
        return false;
    }
    unsigned char* inflated = nullptr;
    ssize_t inflatedLength = 0;
    if (ZipUtils::isECZBuffer(data, dataLength)) {
        // The scrambled form is descrambled in place; the caller's bytes stay untouched.
        std::vector<unsigned char> copy(data, data + dataLength);
        // The copy is freed at the end of this block, while the inflated bytes live in `inflated`.
        inflatedLength = ZipUtils::inflateECZBuffer(copy.data(), dataLength, &inflated);
    } else if (ZipUtils::isGZipBuffer(data, dataLength)) {
        // gzip data is inflated straight from the caller's bytes.
        inflatedLength = ZipUtils::inflateMemory(data, dataLength, &inflated);
    } else {
        // Uncompressed data is decoded without a copy.
        return decode(data, static_cast<size_t>(dataLength));
    }
    bool ok = false;
    if (inflated && inflatedLength > 0) {
        ok = decode(inflated, static_cast<size_t>(inflatedLength));
    } else {
        log("Image: compressed image data does not inflate (%lld bytes)",
            static_cast<long long>(dataLength));
    }
    // The inflated buffer is freed whether or not decoding succeeded.
    std::free(inflated);
    return ok;
}

bool Image::initWithPngOrJpegData(const unsigned char* data, ssize_t dataLength) {
    // Only PNG and JPEG are accepted here, and their declared size is checked before any decoder
    // runs.
    const Format format = detectFormat(data, dataLength);
    if (format != Format::PNG && format != Format::JPG) {
        log("Image: refused image data that is neither PNG nor JPEG (%lld bytes)",
            static_cast<long long>(dataLength));
        return false;
    }
    const auto length = static_cast<size_t>(dataLength);
    DeclaredSize size;
    // Both size readers look at the header alone, so a JPEG header that fails to parse, or a PNG
    // without IHDR first, refuses the data.
    const bool sized = format == Format::PNG ? readPngSize(data, length, &size)
                                             : readJpegSize(data, length, &size);
    if (!sized) {
        log("Image: refused %s data from the network whose size cannot be read (%zu bytes)",
            formatName(format), length);
        return false;
    }
    const auto limit = static_cast<unsigned>(kMaxNetworkImageSide);
    if (size.width > limit || size.height > limit) {
        log("Image: refused a %u x %u %s image from the network (sides above %d)", size.width,
            size.height, formatName(format), kMaxNetworkImageSide);
        return false;
    }
    const auto progressiveLimit = static_cast<unsigned>(kMaxNetworkProgressiveSide);
    // Progressive JPEGs get the lower limit; a PNG's size never sets `progressive`.
    if (size.progressive && (size.width > progressiveLimit || size.height > progressiveLimit)) {
        log("Image: refused a %u x %u progressive JPEG from the network (sides above %d)",
            size.width, size.height, kMaxNetworkProgressiveSide);
        return false;
    }
    return decode(data, length);
}

bool Image::decode(const unsigned char* data, size_t length) {
    // The decoder is chosen again from the bytes actually decoded, which may be the inflated ones,
    // not from the caller's wrapper.
    _fileType = detectFormat(data, static_cast<ssize_t>(length));
    // Cleared so that the log below reports only this decode's message.
    _failure.clear();
    bool ok = false;
    switch (_fileType) {
        case Format::PNG:
            ok = initWithPngData(data, length);
            break;
        case Format::JPG:
            ok = initWithJpgData(data, length);
            break;
        case Format::TIFF:
            ok = initWithTiffData(data, length);
            break;
        case Format::WEBP:
            ok = initWithWebpData(data, length);
            break;
        case Format::PVR:
            ok = initWithPVRData(data, length);
            break;
        case Format::ETC:
            ok = initWithETCData(data, length);
            break;
        case Format::S3TC:
            ok = initWithS3TCData(data, length);
            break;
        case Format::ATITC:
            ok = initWithATITCData(data, length);
            break;
        // TGA has no signature, so anything unrecognised is tried as TGA last.
        default:
            ok = initWithTGAData(data, length);
            break;
    }
    if (!ok) {
        log("Image: cannot decode %s image data (%zu bytes)%s%s", formatName(_fileType), length,
            _failure.empty() ? "" : ": ", _failure.c_str());
        // A failed decode frees any pixels the image held, even ones from an earlier successful
        // call.
        releaseData();
    }
    return ok;
}

bool Image::initWithRawData(const unsigned char* data, ssize_t dataLength, int width, int height,
                            int /*bitsPerComponent*/, bool premultiplied) {
    // Needs width x height x 4 bytes: more data is allowed and ignored, less is refused.
    const size_t bytes = imageBytes(width, height, 4);
    if (!data || bytes == 0 || dataLength < 0 || static_cast<size_t>(dataLength) < bytes) {
        log("Image: raw data of %lld bytes does not hold %d x %d RGBA pixels",
            static_cast<long long>(dataLength), width, height);
        return false;
    }
    auto* copy = static_cast<unsigned char*>(std::malloc(bytes));
    if (!copy) {
        return false;
    }
    std::memcpy(copy, data, bytes);
    // The image owns the copy, not the caller's buffer.
    adoptPixels(copy, bytes, width, height, PixelFormat::RGBA8888, premultiplied);
    return true;
}

void Image::adoptPixels(unsigned char* pixels, size_t length, int width, int height,
                        PixelFormat format, bool premultiplied) {
    // Frees the previous pixels; the image then owns `pixels` and later frees it with free().
    releaseData();
    _data = pixels;
    _dataLength = static_cast<ssize_t>(length);
    _width = width;
    _height = height;
    _renderFormat = format;
    _hasPremultipliedAlpha = premultiplied;
}

bool Image::initWithPngData(const unsigned char* data, size_t length) {
    if (!isPng(data, length)) {
        return false;
    }
    PngResult result;
    if (!decodePng(data, length, &result)) {
        // The result's buffers were already freed by decodePng on the failure path, so only the
        // message is taken.
        _failure = result.failure;
        return false;
    }
    // Flagged premultiplied exactly when decodePng premultiplied, which is RGBA only; grey with
    // alpha stays straight.
    adoptPixels(result.pixels, result.length, result.width, result.height, result.format,
                result.format == PixelFormat::RGBA8888);
    return true;
}

bool Image::initWithJpgData(const unsigned char* data, size_t length) {
    JpegResult result;
    if (!decodeJpeg(data, length, &result)) {
        _failure = result.failure;
        return false;
    }
    // JPEG output has no alpha, so nothing is premultiplied.
    adoptPixels(result.pixels, result.length, result.width, result.height, result.format, false);
    return true;
}

bool Image::initWithTiffData(const unsigned char* data, size_t length) {
    // The position starts at 0, and libtiff reads the header through tiffRead and tiffSeek.
    TiffSource source{data, static_cast<toff_t>(length), 0};
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (!options) {
        return false;
    }
    TIFFOpenOptionsSetErrorHandlerExtR(options, tiffQuiet, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, tiffQuiet, nullptr);
    // libtiff refuses any single allocation above kTiffMaxAllocation.
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, kTiffMaxAllocation);
    // "m": the bytes are already in memory, there is nothing to map.
    TIFF* tiff = TIFFClientOpenExt("file.tif", "rm", &source, tiffRead, tiffWrite, tiffSeek,
                                   tiffClose, tiffSize, tiffMap, tiffUnmap, options);
    // The options are needed only while opening.
    TIFFOpenOptionsFree(options);
    if (!tiff) {
        return false;
    }
    uint32_t width = 0, height = 0;
    // If a tag is missing, its side stays 0 and imageBytes refuses the image.
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    const size_t bytes = imageBytes(width, height, 4);
    bool ok = false;
    if (bytes != 0) {
        // 4 bytes per pixel, because the RGBA reader writes one 32-bit word per pixel, with rows
        // from top to bottom for ORIENTATION_TOPLEFT.
        auto* pixels = static_cast<unsigned char*>(std::malloc(bytes));
        // The RGBA interface hands back associated (premultiplied) alpha.
        if (pixels &&
            TIFFReadRGBAImageOriented(tiff, width, height, reinterpret_cast<uint32_t*>(pixels),
                                      ORIENTATION_TOPLEFT, 0)) {
            adoptPixels(pixels, bytes, static_cast<int>(width), static_cast<int>(height),
                        PixelFormat::RGBA8888, true);
            ok = true;
        } else {
            // Also reached when malloc failed, where free(nullptr) does nothing.
            std::free(pixels);
        }
    }
    // The handle is closed on every path after a successful open.
    TIFFClose(tiff);
    return ok;
}

bool Image::initWithWebpData(const unsigned char* data, size_t length) {
    WebPDecoderConfig config;
    // WebPGetFeatures reads only the header: the size and whether there is alpha.
    if (!WebPInitDecoderConfig(&config) ||
        WebPGetFeatures(data, length, &config.input) != VP8_STATUS_OK) {
        return false;
    }
    const bool alpha = config.input.has_alpha;
    const int bytesPerPixel = alpha ? 4 : 3;
    const size_t bytes = imageBytes(config.input.width, config.input.height, bytesPerPixel);
    if (bytes == 0) {
        return false;
    }
    auto* pixels = static_cast<unsigned char*>(std::malloc(bytes));
    if (!pixels) {
        return false;
    }
    // MODE_rgbA gives premultiplied RGBA, which is why the result is flagged premultiplied when
    // there is alpha.
    config.output.colorspace = alpha ? MODE_rgbA : MODE_RGB;
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = pixels;
    // Rows are packed; for example, 10 pixels wide with alpha gives a 40-byte stride and, for 10
    // rows, 400 bytes.
    config.output.u.RGBA.stride = config.input.width * bytesPerPixel;
    config.output.u.RGBA.size = bytes;
    if (WebPDecode(data, length, &config) != VP8_STATUS_OK) {
        std::free(pixels);
        return false;
    }
    adoptPixels(pixels, bytes, config.input.width, config.input.height,
                alpha ? PixelFormat::RGBA8888 : PixelFormat::RGB888, alpha);
    return true;
}

bool Image::initWithTGAData(const unsigned char* data, size_t length) {
    std::unique_ptr<TgaRecord> tga = readTgaBuffer(data, length);
    if (!tga || tga->status != TgaRecord::OK) {
        return false;
    }
    PixelFormat format = PixelFormat::NONE;
    // TGA types 2 and 10 are uncompressed and run-length true colour, and type 3 is uncompressed
    // grey; every other type and depth is refused.
    if (tga->type == 2 || tga->type == 10) {
        switch (tga->pixelDepth) {
            case 32:
                format = PixelFormat::RGBA8888;
                break;
            case 24:
                format = PixelFormat::RGB888;
                break;
            case 16:
                format = PixelFormat::RGB5A1;
                break;
            default:
                return false;
        }
    } else if (tga->type == 3 && tga->pixelDepth == 8) {
        format = PixelFormat::I8;
    } else {
        return false;
    }
    // Bytes per pixel come from the depth; for example, 16-bit pixels take 2 bytes each.
    const size_t bytes = imageBytes(tga->width, tga->height, tga->pixelDepth / 8);
    if (bytes == 0) {
        return false;
    }
    // The buffer from releasePixels is adopted and later freed with free(), and the record itself
    // goes with the unique_ptr.
    adoptPixels(tga->releasePixels(), bytes, tga->width, tga->height, format, false);
    // detectFormat reported UNKNOWN for these bytes, so the type is set here.
    _fileType = Format::TGA;
    return true;
}

}  // namespace engine
