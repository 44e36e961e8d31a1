/*
 * Builds encoded image files in memory for image-loading tests. PNG, JPEG, TIFF and lossless WebP
 * go through their libraries, while the texture containers, gzip and ECZ-wrapped data are
 * assembled by hand. Each function takes raw pixels or payload bytes and returns the whole file as
 * Bytes. The hand-built headers fill only the fields the function sets and leave the rest zero, so
 * callers pass payloads that match those fields. patternPixels supplies deterministic pixels to
 * feed the encoders.
 */
#include "tests/support/ImageEncoders.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>
#include <unistd.h>
#include <webp/encode.h>
#include <zlib.h>

namespace test_support {
namespace {

// libpng write callback that appends each chunk to the Bytes vector given as the io pointer, so
// the file is built in memory.
void pngWrite(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Nothing is buffered, so flushing has nothing to do.
void pngFlush(png_structp) {}

// Bits per pixel for the row size. Palette and grey use one sample, and any colour type not listed
// counts as four samples.
int bitsPerPixel(int colourType, int bitDepth) {
    switch (colourType) {
        case PNG_COLOR_TYPE_GRAY:
        case PNG_COLOR_TYPE_PALETTE:
            return bitDepth;
        case PNG_COLOR_TYPE_GRAY_ALPHA:
            return bitDepth * 2;
        case PNG_COLOR_TYPE_RGB:
            return bitDepth * 3;
        default:
            return bitDepth * 4;
    }
}

}  // namespace

Bytes encodePng(int width, int height, int colourType, int bitDepth, const Bytes& pixels,
                const PngPalette* palette, bool interlaced) {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by longjmp back to here. out may be partly written, so an empty result
    // is returned instead.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, pngWrite, pngFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height),
                 bitDepth, colourType, interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (palette) {
        // The palette is read as RGB triples, and a trailing partial triple is dropped. A
        // non-empty alpha gives per-entry transparency through tRNS.
        std::vector<png_color> entries(palette->rgb.size() / 3);
        for (size_t i = 0; i < entries.size(); ++i) {
            entries[i] = {palette->rgb[i * 3], palette->rgb[i * 3 + 1], palette->rgb[i * 3 + 2]};
        }
        png_set_PLTE(png, info, entries.data(), static_cast<int>(entries.size()));
        if (!palette->alpha.empty()) {
            png_set_tRNS(png, info, palette->alpha.data(), static_cast<int>(palette->alpha.size()),
                         nullptr);
        }
    }
    png_write_info(png, info);
    // Row size rounds bits up to whole bytes. For example, width 5 at 1-bit grey gives (5+7)/8 = 1
    // byte, and width 3 RGB at 8 bits gives 9 bytes. Rows are read packed back to back.
    const size_t rowBytes =
        (static_cast<size_t>(width) * bitsPerPixel(colourType, bitDepth) + 7) / 8;
    // With Adam7, libpng wants every row written once per pass and picks each pass's pixels
    // itself; without interlacing it returns 1.
    const int passes = png_set_interlace_handling(png);
    for (int pass = 0; pass < passes; ++pass) {
        for (int y = 0; y < height; ++y) {
            png_write_row(png, const_cast<png_bytep>(pixels.data() + rowBytes * y));
        }
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// Compresses into a buffer allocated through jpeg_mem_dest. Pixels are rows of width*components
// bytes; one component is grey, four is CMYK, and any other count is RGB.
Bytes encodeJpeg(int width, int height, int components, const Bytes& pixels,
                 const JpegOptions& options) {
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    // With the standard error manager, a libjpeg error ends the program instead of returning here.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = components;
    info.in_color_space = components == 1 ? JCS_GRAYSCALE : components == 4 ? JCS_CMYK : JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, options.quality, TRUE);
    // ycck stores the four-component input as YCCK. adobeMarker false stops libjpeg from writing
    // the Adobe marker it would otherwise add.
    if (options.ycck) {
        jpeg_set_colorspace(&info, JCS_YCCK);
    }
    if (!options.adobeMarker) {
        info.write_Adobe_marker = FALSE;
    }
    if (options.progressive) {
        jpeg_simple_progression(&info);
    }
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(
            pixels.data() + static_cast<size_t>(info.next_scanline) * width * components);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // jpeg_mem_dest allocated the buffer, so it is copied out and then freed here.
    Bytes out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

// Writes all rows as one strip with 8 bits per sample and RGB photometric. A fourth channel is
// tagged as unassociated alpha, and bigEndian picks the "wb" or "wl" byte order.
Bytes encodeTiff(int width, int height, int channels, const Bytes& pixels, bool bigEndian) {
    // libtiff writes through a file: a private one in the temporary directory ($TMPDIR).
    std::error_code error;
    std::string pattern =
        (std::filesystem::temp_directory_path(error) / "ddz_tiff_XXXXXX").string();
    if (error) {
        return {};
    }
    char* path = pattern.data();
    // mkstemp fills in the XXXXXX with a unique name and creates the file. The descriptor is
    // closed at once because TIFFOpen reopens the file by path.
    const int fd = mkstemp(path);
    if (fd < 0) {
        return {};
    }
    close(fd);
    TIFF* tiff = TIFFOpen(path, bigEndian ? "wb" : "wl");
    if (!tiff) {
        unlink(path);
        return {};
    }
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(width));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(height));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, channels);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, static_cast<uint32_t>(height));
    if (channels == 4) {
        const uint16_t extra = EXTRASAMPLE_UNASSALPHA;
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, &extra);
    }
    for (int y = 0; y < height; ++y) {
        TIFFWriteScanline(
            tiff,
            const_cast<unsigned char*>(pixels.data() + static_cast<size_t>(y) * width * channels),
            static_cast<uint32_t>(y), 0);
    }
    TIFFClose(tiff);
    // The finished file is read back whole and then deleted.
    std::ifstream file(path, std::ios::binary);
    Bytes out((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    unlink(path);
    return out;
}

Bytes encodeWebp(int width, int height, int channels, const Bytes& pixels) {
    uint8_t* output = nullptr;
    // Encodes packed RGB or RGBA rows; a size of 0 from the encoder gives an empty result.
    const size_t size =
        channels == 4 ? WebPEncodeLosslessRGBA(pixels.data(), width, height, width * 4, &output)
                      : WebPEncodeLosslessRGB(pixels.data(), width, height, width * 3, &output);
    Bytes out(output, output + size);
    WebPFree(output);
    return out;
}

namespace {

// Stores a 32-bit value little-endian at byte offset at. For example, 52 becomes 34 00 00 00 in
// hex.
void put32(Bytes& out, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        out[at + i] = static_cast<unsigned char>(value >> (8 * i));
    }
}

// Stores a 16-bit value big-endian, the byte order makePkm writes.
void put16BigEndian(Bytes& out, size_t at, uint16_t value) {
    out[at] = static_cast<unsigned char>(value >> 8);
    out[at + 1] = static_cast<unsigned char>(value & 0xFF);
}

// head is taken by value and extended, so joins can be chained.
Bytes joined(Bytes head, const Bytes& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

}  // namespace

Bytes makePvr2(uint32_t width, uint32_t height, uint32_t formatCode, uint32_t dataLength,
               const Bytes& levels) {
    // The 52-byte header starts with its own size. Height, width, formatCode and dataLength go at
    // offsets 4, 8, 16 and 20, the tag at 44, and 1 at 48; levels follow unchanged.
    Bytes header(52, 0);
    put32(header, 0, 52);
    put32(header, 4, height);
    put32(header, 8, width);
    put32(header, 16, formatCode);
    put32(header, 20, dataLength);
    std::memcpy(header.data() + 44, "PVR!", 4);
    put32(header, 48, 1);
    return joined(header, levels);
}

Bytes makePvr3(uint32_t flags, uint64_t pixelFormat, uint32_t width, uint32_t height,
               uint32_t mipmapCount, const Bytes& metadata, const Bytes& levels) {
    // The 52-byte header starts with a fixed magic value. The 64-bit pixel format is split low
    // word first at 8 and 12, and the fields at 32, 36 and 40 are set to 1.
    Bytes header(52, 0);
    put32(header, 0, 0x03525650);
    put32(header, 4, flags);
    put32(header, 8, static_cast<uint32_t>(pixelFormat));
    put32(header, 12, static_cast<uint32_t>(pixelFormat >> 32));
    put32(header, 24, height);
    put32(header, 28, width);
    put32(header, 32, 1);
    put32(header, 36, 1);
    put32(header, 40, 1);
    put32(header, 44, mipmapCount);
    put32(header, 48, static_cast<uint32_t>(metadata.size()));
    // The metadata length goes at offset 48, and the metadata sits between the header and the
    // levels.
    return joined(joined(header, metadata), levels);
}

Bytes makePkm(uint16_t paddedWidth, uint16_t paddedHeight, uint16_t width, uint16_t height,
              const Bytes& blocks) {
    // The 16-byte header holds the 6-byte tag, two zero bytes, then the padded and real sizes as
    // big-endian 16-bit values.
    Bytes header(16, 0);
    std::memcpy(header.data(), "PKM 10", 6);
    put16BigEndian(header, 8, paddedWidth);
    put16BigEndian(header, 10, paddedHeight);
    put16BigEndian(header, 12, width);
    put16BigEndian(header, 14, height);
    return joined(header, blocks);
}

// fourCC must point to at least 4 bytes; they are copied without a terminator into a 128-byte
// header.
Bytes makeDds(uint32_t width, uint32_t height, uint32_t mipmapCount, const char* fourCC,
              const Bytes& levels) {
    Bytes header(128, 0);
    std::memcpy(header.data(), "DDS ", 4);
    put32(header, 4, 124);
    put32(header, 12, height);
    put32(header, 16, width);
    put32(header, 28, mipmapCount);
    put32(header, 76, 32);
    put32(header, 80, 4);  // four-character code present
    std::memcpy(header.data() + 84, fourCC, 4);
    return joined(header, levels);
}

Bytes makeKtx(uint32_t internalFormat, uint32_t width, uint32_t height,
              const std::vector<Bytes>& levels, const Bytes& keyValues) {
    static const unsigned char kIdentifier[12] = {0xAB, 'K',  'T',  'X',  ' ',  '1',
                                                  '1',  0xBB, '\r', '\n', 0x1A, '\n'};
    // The 64-byte header holds the 12-byte identifier, a fixed value at 12, the format, the size,
    // the level count and the key/value length. The key/value bytes follow the header.
    Bytes out(64, 0);
    std::memcpy(out.data(), kIdentifier, sizeof(kIdentifier));
    put32(out, 12, 0x04030201);
    put32(out, 28, internalFormat);
    put32(out, 36, width);
    put32(out, 40, height);
    put32(out, 52, 1);
    put32(out, 56, static_cast<uint32_t>(levels.size()));
    put32(out, 60, static_cast<uint32_t>(keyValues.size()));
    out = joined(out, keyValues);
    for (const Bytes& level : levels) {
        // Each level is preceded by its byte size, little-endian, so a 16-byte level adds 20
        // bytes.
        Bytes size(4, 0);
        put32(size, 0, static_cast<uint32_t>(level.size()));
        out = joined(joined(out, size), level);
    }
    return out;
}

Bytes makeTga(uint8_t type, uint16_t width, uint16_t height, uint8_t depth, uint8_t descriptor,
              const Bytes& body, uint8_t idLength) {
    // The 18-byte header stores width and height little-endian. body must already start with the
    // image ID whose length idLength announces.
    Bytes header(18, 0);
    header[0] = idLength;
    header[2] = type;
    header[12] = width & 0xFF, header[13] = width >> 8;
    header[14] = height & 0xFF, header[15] = height >> 8;
    header[16] = depth;
    header[17] = descriptor;
    return joined(header, body);
}

Bytes gzip(const Bytes& data) {
    z_stream stream{};
    // windowBits 15 + 16 asks zlib for a gzip wrapper. A single Z_FINISH call is enough because
    // out is sized by deflateBound plus 32 spare bytes.
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    Bytes out(deflateBound(&stream, data.size()) + 32);
    stream.next_in = const_cast<Bytef*>(data.data());
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// The payload is zlib-compressed behind a 16-byte header: the tag, 2 at byte 7, and the
// uncompressed length big-endian in bytes 12 to 15. For example, 300 gives 00 00 01 2C in hex.
Bytes eczContainer(const Bytes& data) {
    uLongf deflatedLength = compressBound(data.size());
    Bytes deflated(deflatedLength);
    compress(deflated.data(), &deflatedLength, data.data(), data.size());
    deflated.resize(deflatedLength);
    Bytes header(16, 0);
    std::memcpy(header.data(), "ECZ!", 4);
    header[7] = 2;  // version; compression type 0 (zlib) at 4
    const auto length = static_cast<uint32_t>(data.size());
    for (int i = 0; i < 4; ++i) {
        header[12 + i] = static_cast<unsigned char>(length >> (24 - 8 * i));
    }
    return joined(header, deflated);
}

// Each byte is (40x + 17y + 90c) mod 256, so values differ by column, row and channel. For
// example, x=1, y=2, c=1 gives 40+34+90 = 164.
Bytes patternPixels(int width, int height, int channels) {
    Bytes out(static_cast<size_t>(width) * height * channels);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            for (int c = 0; c < channels; ++c) {
                out[(static_cast<size_t>(y) * width + x) * channels + c] =
                    static_cast<unsigned char>((x * 40 + y * 17 + c * 90) & 0xFF);
            }
        }
    }
    return out;
}

}  // namespace test_support
