#pragma once
// A decoded image: the pixels of an image file in a format a texture can take.
//
// Image recognises the file by its first bytes after unwrapping the engine's compressed
// container (ECZ) or gzip, and decodes PNG, JPEG, TIFF and WebP through their libraries,
// PVR (versions 2 and 3), PKM (ETC1), DDS (S3TC) and KTX (ATITC) containers with its own
// readers, and anything else as TGA. Compressed texture data the device cannot sample is
// decoded in software. The result is a pixel buffer with a render format, up to 16 mipmap
// levels and a premultiplied-alpha flag.
//
// Every reader checks sizes against the bytes it has before reading, and refuses images
// whose sides exceed the largest texture before allocating. Data that ends before the image
// is complete fails; JPEGs in CMYK or YCCK come out as RGB. Failures are false results with
// one log line; a failed image is only released, never used.
//
// Threads: an image is filled once by one init call and then read, by one thread at a time.
// Init calls run on the main thread and on the texture cache's loader thread; the process-
// wide settings (PVR premultiplied flag, texture support) are set before loading starts and
// are safe to read from both.

#include <sys/types.h>
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/Data.h"
#include "engine/core/Ref.h"
#include "engine/renderer/PixelFormat.h"

namespace engine {

class Image : public Ref {
  public:
    // The detected file type.
    enum class Format {
        JPG = 0,
        PNG = 1,
        TIFF = 2,
        WEBP = 3,
        PVR = 4,
        ETC = 5,
        S3TC = 6,
        ATITC = 7,
        TGA = 8,
        UNKNOWN = 10,
    };

    // One mipmap level: where its bytes are and how many.
    struct MipmapInfo {
        unsigned char* address = nullptr;
        int len = 0;
    };

    static constexpr int kMaxMipmaps = 16;
    // Largest width or height decoded: the largest texture side of any GL this runs on.
    static constexpr int kMaxImageSide = 16384;
    // Images from the network are small (a verification code): larger declared sides are
    // refused before anything is decompressed.
    static constexpr int kMaxNetworkImageSide = 2048;
    // Progressive JPEGs keep every coefficient until their last scan: a lower bound.
    static constexpr int kMaxNetworkProgressiveSide = 1024;

    // What the device's GL can sample directly; compressed data it cannot is decoded in
    // software. A snapshot of the engine configuration, so the loader thread never reads the
    // configuration itself. The defaults are this platform's answers (Mesa, OpenGL ES 2.0).
    struct TextureSupport {
        bool pvrtc = false;
        bool etc = false;
        bool s3tc = false;
        bool atitc = false;
        bool npot = true;
        bool bgra8888 = false;
        // Images with a wider or taller side are refused before any pixel is allocated;
        // never above kMaxImageSide.
        int maxTextureSize = kMaxImageSide;
    };

    Image();
    ~Image() override;
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    // Resolves a resource name through the file service, keeps the full path, reads the
    // whole file and decodes it. Main thread.
    bool initWithImageFile(const std::string& path);

    // The same for an already resolved path, kept as given. Safe on the loader thread.
    bool initWithImageFileThreadSafe(const std::string& fullPath);

    // Decodes image bytes of any supported format (the bytes are not kept).
    bool initWithImageData(const unsigned char* data, ssize_t dataLength);

    // Decodes bytes from outside the program (a picture downloaded from a server): only PNG
    // and JPEG are accepted, and nothing is unwrapped, so other readers never see them.
    // Images declaring sides above kMaxNetworkImageSide (kMaxNetworkProgressiveSide for a
    // progressive JPEG), or whose size cannot be read, are refused before decoding.
    bool initWithPngOrJpegData(const unsigned char* data, ssize_t dataLength);

    // Adopts a copy of width * height RGBA8888 pixels. Fails when the sides are not positive
    // or exceed getMaxImageSide(), or when `dataLength` holds fewer than width * height * 4
    // bytes. `bitsPerComponent` is accepted for callers that know it and not used.
    bool initWithRawData(const unsigned char* data, ssize_t dataLength, int width, int height,
                         int bitsPerComponent, bool premultiplied = false);

    unsigned char* getData() const { return _data; }
    ssize_t getDataLen() const { return _dataLength; }
    Format getFileType() const { return _fileType; }
    PixelFormat getRenderFormat() const { return _renderFormat; }
    int getWidth() const { return _width; }
    int getHeight() const { return _height; }
    int getNumberOfMipmaps() const { return _mipmapCount; }
    const MipmapInfo* getMipmaps() const { return _mipmaps; }
    bool hasPremultipliedAlpha() const { return _hasPremultipliedAlpha; }
    const std::string& getFilePath() const { return _filePath; }
    // True when the levels were decoded in software into buffers of their own (PVR).
    bool isUnpacked() const { return _unpacked; }

    // Whether the render format is a compressed upload format (false for formats without
    // an upload path).
    bool isCompressed() const;

    // Whether PVR version 2 files carry premultiplied alpha (version 3 files say so
    // themselves). False until set.
    static void setPVRImagesHavePremultipliedAlpha(bool haveAlphaPremultiplied);
    static bool getPVRImagesHavePremultipliedAlpha();

    static void setTextureSupport(const TextureSupport& support);
    static TextureSupport getTextureSupport();
    // Takes the texture support from the engine configuration once it has gathered the GL's
    // capabilities; the director calls it at start-up, before any loading.
    static void setTextureSupportFromConfiguration();
    // The largest width or height decoded: the texture support's maximum, at most
    // kMaxImageSide.
    static int getMaxImageSide();

    // The file type of bytes by their first bytes (no unwrapping).
    static Format detectFormat(const unsigned char* data, ssize_t dataLength);

    // Multiplies R, G and B of RGBA8888 pixels by their alpha: c * (a + 1) >> 8.
    static void premultiplyAlpha(unsigned char* pixels, size_t pixelCount);

  protected:
    bool initWithFileBytes(const Data& bytes);
    bool decode(const unsigned char* data, size_t length);

    bool initWithPngData(const unsigned char* data, size_t length);
    bool initWithJpgData(const unsigned char* data, size_t length);
    bool initWithTiffData(const unsigned char* data, size_t length);
    bool initWithWebpData(const unsigned char* data, size_t length);
    bool initWithTGAData(const unsigned char* data, size_t length);
    // Texture containers (ImageContainers.cpp).
    bool initWithPVRData(const unsigned char* data, size_t length);
    bool initWithPVRv2Data(const unsigned char* data, size_t length);
    bool initWithPVRv3Data(const unsigned char* data, size_t length);
    bool initWithETCData(const unsigned char* data, size_t length);
    bool initWithS3TCData(const unsigned char* data, size_t length);
    bool initWithATITCData(const unsigned char* data, size_t length);

  private:
    struct PvrLayout;
    struct BlockLayout;
    bool readPvrLevels(const PvrLayout& layout);
    bool decodeBlockLevels(const BlockLayout& layout);
    // Takes a malloc'd buffer of pixels as the image's one level, releasing what it held.
    void adoptPixels(unsigned char* pixels, size_t length, int width, int height,
                     PixelFormat format, bool premultiplied);
    void releaseData();

    // Owned with malloc. When _unpacked, each level's buffer is owned and _data is level 0's
    // buffer; otherwise _data is one block and the levels point into it.
    unsigned char* _data = nullptr;
    ssize_t _dataLength = 0;
    int _width = 0;
    int _height = 0;
    bool _unpacked = false;
    Format _fileType = Format::UNKNOWN;
    PixelFormat _renderFormat = PixelFormat::NONE;
    MipmapInfo _mipmaps[kMaxMipmaps];
    int _mipmapCount = 0;
    bool _hasPremultipliedAlpha = true;
    std::string _filePath;
    // Why the decode in progress failed, when a reader can say; for its log line.
    std::string _failure;
};

}  // namespace engine
