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
#include "engine/core/Log.h"
#include "engine/core/ZipUtils.h"
#include "engine/renderer/PixelFormatConversion.h"
#include "engine/renderer/TGAReader.h"

namespace engine {
namespace {

std::atomic<bool> g_pvrHavePremultipliedAlpha{false};

std::mutex g_supportMutex;
Image::TextureSupport g_support;  // guarded by g_supportMutex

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
    if (width <= 0 || height <= 0 || width > maxSide || height > maxSide) {
        return 0;
    }
    return static_cast<size_t>(width * height * bytesPerPixel);
}

bool hasPrefix(const unsigned char* data, size_t length, size_t offset, const char* text) {
    const size_t n = std::strlen(text);
    return length >= offset + n && std::memcmp(data + offset, text, n) == 0;
}

constexpr unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
constexpr unsigned char kTiffLittleEndian[4] = {0x49, 0x49, 0x2A, 0x00};
constexpr unsigned char kTiffBigEndian[4] = {0x4D, 0x4D, 0x00, 0x2A};
constexpr unsigned char kPvr3Magic[4] = {'P', 'V', 'R', 3};

bool isPng(const unsigned char* data, size_t length) {
    return length > sizeof(kPngSignature) &&
           std::memcmp(data, kPngSignature, sizeof(kPngSignature)) == 0;
}

bool isJpg(const unsigned char* data, size_t length) {
    return length > 4 && data[0] == 0xFF && data[1] == 0xD8;
}

bool isTiff(const unsigned char* data, size_t length) {
    return length > 4 && (std::memcmp(data, kTiffLittleEndian, 4) == 0 ||
                          std::memcmp(data, kTiffBigEndian, 4) == 0);
}

bool isWebp(const unsigned char* data, size_t length) {
    return length > 12 && hasPrefix(data, length, 0, "RIFF") && hasPrefix(data, length, 8, "WEBP");
}

bool isPvr(const unsigned char* data, size_t length) {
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
    const unsigned char* data;
    size_t size;
    size_t offset;
};

struct PngResult {
    unsigned char* pixels = nullptr;  // malloc'd
    png_bytep* rows = nullptr;        // malloc'd
    size_t length = 0;
    int width = 0;
    int height = 0;
    PixelFormat format = PixelFormat::NONE;
};

void pngRead(png_structp png, png_bytep out, png_size_t count) {
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    if (count > source->size - source->offset) {
        png_error(png, "pngReaderCallback failed");
    }
    std::memcpy(out, source->data + source->offset, count);
    source->offset += count;
}

[[noreturn]] void pngFail(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void pngIgnoreWarning(png_structp, png_const_charp) {}

bool decodePng(const unsigned char* data, size_t length, PngResult* result) {
    png_structp png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngFail, pngIgnoreWarning);
    if (!png) {
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    PngSource source{data, length, 0};
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::free(result->rows);
        std::free(result->pixels);
        *result = PngResult{};
        return false;
    }
    png_set_read_fn(png, &source, pngRead);
    png_read_info(png, info);

    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    if (imageBytes(width, height, 4) == 0) {
        png_error(png, "image too large");
    }
    const int bitDepth = png_get_bit_depth(png, info);
    const int colourType = png_get_color_type(png, info);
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
    png_set_interlace_handling(png);
    png_read_update_info(png, info);

    int channels = 0;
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
    if (rowBytes != static_cast<size_t>(width) * static_cast<size_t>(channels)) {
        png_error(png, "unexpected row size");
    }
    result->width = static_cast<int>(width);
    result->height = static_cast<int>(height);
    result->length = rowBytes * height;
    result->pixels = static_cast<unsigned char*>(std::malloc(result->length));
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
        png_read_image(png, result->rows);
        if (premultiply) {
            Image::premultiplyAlpha(result->pixels, static_cast<size_t>(width) * height);
        }
    }
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    std::free(result->rows);
    result->rows = nullptr;
    return true;
}

// ---- JPEG ------------------------------------------------------------------------------

struct JpegErrors {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    bool cutShort;
};

[[noreturn]] void jpegFail(j_common_ptr info) {
    std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->jump, 1);
}

// Warnings stay quiet, but data that ends early fails the image instead of decoding as grey.
void jpegMessage(j_common_ptr info, int level) {
    if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF) {
        reinterpret_cast<JpegErrors*>(info->err)->cutShort = true;
    }
}

struct JpegResult {
    unsigned char* pixels = nullptr;  // malloc'd
    size_t length = 0;
    int width = 0;
    int height = 0;
    PixelFormat format = PixelFormat::NONE;
};

bool decodeJpeg(const unsigned char* data, size_t length, JpegResult* result) {
    jpeg_decompress_struct info;
    JpegErrors errors;
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = jpegFail;
    errors.base.emit_message = jpegMessage;
    errors.cutShort = false;
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        std::free(result->pixels);
        *result = JpegResult{};
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(length));
    jpeg_read_header(&info, TRUE);
    if (imageBytes(info.image_width, info.image_height, 3) == 0) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    if (info.jpeg_color_space == JCS_GRAYSCALE) {
        result->format = PixelFormat::I8;
    } else {
        info.out_color_space = JCS_RGB;
        result->format = PixelFormat::RGB888;
    }
    jpeg_start_decompress(&info);
    result->width = static_cast<int>(info.output_width);
    result->height = static_cast<int>(info.output_height);
    const size_t rowBytes =
        static_cast<size_t>(info.output_width) * static_cast<size_t>(info.output_components);
    result->length = rowBytes * info.output_height;
    result->pixels = static_cast<unsigned char*>(std::malloc(result->length));
    if (!result->pixels) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = result->pixels + rowBytes * info.output_scanline;
        jpeg_read_scanlines(&info, &row, 1);
        if (errors.cutShort) {
            std::longjmp(errors.jump, 1);
        }
    }
    jpeg_destroy_decompress(&info);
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
    if (count < 0 || source->offset > source->size) {
        return 0;
    }
    const toff_t left = source->size - source->offset;
    const toff_t n = std::min<toff_t>(static_cast<toff_t>(count), left);
    std::memcpy(buffer, source->data + source->offset, n);
    source->offset += n;
    return static_cast<tsize_t>(n);
}

tsize_t tiffWrite(thandle_t, tdata_t, tsize_t) { return 0; }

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
int tiffMap(thandle_t, tdata_t*, toff_t*) { return 0; }
void tiffUnmap(thandle_t, tdata_t, toff_t) {}
int tiffQuiet(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// Largest single allocation libtiff may make while decoding one of our images.
constexpr tmsize_t kTiffMaxAllocation = 256 * 1024 * 1024;

}  // namespace

Image::Image() = default;

Image::~Image() { releaseData(); }

void Image::releaseData() {
    if (_unpacked) {
        for (int i = 0; i < _mipmapCount; ++i) {
            std::free(_mipmaps[i].address);
        }
    } else {
        std::free(_data);
    }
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
    if (configuration->getMaxTextureSize() > 0) {
        support.maxTextureSize = configuration->getMaxTextureSize();
    }
    setTextureSupport(support);
}

int Image::getMaxImageSide() {
    const int limit = getTextureSupport().maxTextureSize;
    return limit > 0 && limit < kMaxImageSide ? limit : kMaxImageSide;
}

bool Image::getPVRImagesHavePremultipliedAlpha() { return g_pvrHavePremultipliedAlpha; }

Image::TextureSupport Image::getTextureSupport() {
    std::lock_guard<std::mutex> lock(g_supportMutex);
    return g_support;
}

bool Image::isCompressed() const {
    const PixelFormatTraits* traits = pixelFormatTraits(_renderFormat);
    return traits && traits->compressed;
}

Image::Format Image::detectFormat(const unsigned char* data, ssize_t dataLength) {
    if (!data || dataLength <= 0) {
        return Format::UNKNOWN;
    }
    const auto length = static_cast<size_t>(dataLength);
    if (isPng(data, length)) return Format::PNG;
    if (isJpg(data, length)) return Format::JPG;
    if (isTiff(data, length)) return Format::TIFF;
    if (isWebp(data, length)) return Format::WEBP;
    if (isPvr(data, length)) return Format::PVR;
    if (isPkm(data, length)) return Format::ETC;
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
        const uint32_t scale = (word >> 24) + 1;
        const uint32_t redBlue = (((word & 0x00FF00FFu) * scale) >> 8) & 0x00FF00FFu;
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
    _filePath = files->fullPathForFilename(path);
    return initWithFileBytes(files->getDataFromFile(_filePath));
}

bool Image::initWithImageFileThreadSafe(const std::string& fullPath) {
    _filePath = fullPath;
    FileUtils* files = FileUtils::getInstance();
    return files && initWithFileBytes(files->getDataFromFile(fullPath));
}

bool Image::initWithFileBytes(const Data& bytes) {
    if (bytes.isNull()) {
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
        inflatedLength = ZipUtils::inflateECZBuffer(copy.data(), dataLength, &inflated);
    } else if (ZipUtils::isGZipBuffer(data, dataLength)) {
        inflatedLength = ZipUtils::inflateMemory(data, dataLength, &inflated);
    } else {
        return decode(data, static_cast<size_t>(dataLength));
    }
    bool ok = false;
    if (inflated && inflatedLength > 0) {
        ok = decode(inflated, static_cast<size_t>(inflatedLength));
    } else {
        log("Image: compressed image data does not inflate (%lld bytes)",
            static_cast<long long>(dataLength));
    }
    std::free(inflated);
    return ok;
}

bool Image::initWithPngOrJpegData(const unsigned char* data, ssize_t dataLength) {
    const Format format = detectFormat(data, dataLength);
    if (format != Format::PNG && format != Format::JPG) {
        log("Image: refused image data that is neither PNG nor JPEG (%lld bytes)",
            static_cast<long long>(dataLength));
        return false;
    }
    return decode(data, static_cast<size_t>(dataLength));
}

bool Image::decode(const unsigned char* data, size_t length) {
    _fileType = detectFormat(data, static_cast<ssize_t>(length));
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
        default:
            ok = initWithTGAData(data, length);
            break;
    }
    if (!ok) {
        log("Image: cannot decode %s image data (%zu bytes)", formatName(_fileType), length);
        releaseData();
    }
    return ok;
}

bool Image::initWithRawData(const unsigned char* data, ssize_t dataLength, int width, int height,
                            int /*bitsPerComponent*/, bool premultiplied) {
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
    adoptPixels(copy, bytes, width, height, PixelFormat::RGBA8888, premultiplied);
    return true;
}

void Image::adoptPixels(unsigned char* pixels, size_t length, int width, int height,
                        PixelFormat format, bool premultiplied) {
    releaseData();
    _data = pixels;
    _dataLength = static_cast<ssize_t>(length);
    _width = width;
    _height = height;
    _renderFormat = format;
    _hasPremultipliedAlpha = premultiplied;
}

bool Image::initWithPngData(const unsigned char* data, size_t length) {
    PngResult result;
    if (!isPng(data, length) || !decodePng(data, length, &result)) {
        return false;
    }
    adoptPixels(result.pixels, result.length, result.width, result.height, result.format,
                result.format == PixelFormat::RGBA8888);
    return true;
}

bool Image::initWithJpgData(const unsigned char* data, size_t length) {
    JpegResult result;
    if (!decodeJpeg(data, length, &result)) {
        return false;
    }
    adoptPixels(result.pixels, result.length, result.width, result.height, result.format, false);
    return true;
}

bool Image::initWithTiffData(const unsigned char* data, size_t length) {
    TiffSource source{data, static_cast<toff_t>(length), 0};
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (!options) {
        return false;
    }
    TIFFOpenOptionsSetErrorHandlerExtR(options, tiffQuiet, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, tiffQuiet, nullptr);
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, kTiffMaxAllocation);
    // "m": the bytes are already in memory, there is nothing to map.
    TIFF* tiff = TIFFClientOpenExt("file.tif", "rm", &source, tiffRead, tiffWrite, tiffSeek,
                                   tiffClose, tiffSize, tiffMap, tiffUnmap, options);
    TIFFOpenOptionsFree(options);
    if (!tiff) {
        return false;
    }
    uint32_t width = 0, height = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    const size_t bytes = imageBytes(width, height, 4);
    bool ok = false;
    if (bytes != 0) {
        auto* pixels = static_cast<unsigned char*>(std::malloc(bytes));
        // The RGBA interface hands back associated (premultiplied) alpha.
        if (pixels &&
            TIFFReadRGBAImageOriented(tiff, width, height, reinterpret_cast<uint32_t*>(pixels),
                                      ORIENTATION_TOPLEFT, 0)) {
            adoptPixels(pixels, bytes, static_cast<int>(width), static_cast<int>(height),
                        PixelFormat::RGBA8888, true);
            ok = true;
        } else {
            std::free(pixels);
        }
    }
    TIFFClose(tiff);
    return ok;
}

bool Image::initWithWebpData(const unsigned char* data, size_t length) {
    WebPDecoderConfig config;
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
    config.output.colorspace = alpha ? MODE_rgbA : MODE_RGB;
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = pixels;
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
    const size_t bytes = imageBytes(tga->width, tga->height, tga->pixelDepth / 8);
    if (bytes == 0) {
        return false;
    }
    adoptPixels(tga->releasePixels(), bytes, tga->width, tga->height, format, false);
    _fileType = Format::TGA;
    return true;
}

}  // namespace engine
