/*
 * Creates and updates GL textures from raw pixels, mipmap chains, images and system-font text.
 * Every creation path ends in initWithMipmaps. That method looks the pixel format up in a shared
 * upload table, sets the unpack alignment, creates and binds the texture, sets the filter and
 * clamp wrap, and uploads each level. A process-wide default pixel format picks the upload format
 * for images that ask for none and for drawn text. The filter follows the antialias flag and
 * whether the texture has mipmaps, and is reapplied to the bound texture whenever the flag
 * changes.
 */
#include "engine/renderer/Texture2D.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "engine/core/Configuration.h"
#include "engine/core/DirectorServices.h"
#include "engine/gl/GLStateCache.h"
#include "engine/log/Log.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/PixelFormatConversion.h"
#include "engine/renderer/SystemTextDrawer.h"

namespace engine {
namespace {

// Compressed rows leave format and type unused.
constexpr GLenum kNoGLEnum = static_cast<GLenum>(-1);

// Built once on first use. Compressed rows carry bits per pixel of 2 or 4 and no upload format or
// type, because they go through the compressed upload.
const Texture2D::PixelFormatInfoMap& uploadTable() {
    using F = Texture2D::PixelFormat;
    using Info = Texture2D::PixelFormatInfo;
    static const Texture2D::PixelFormatInfoMap table = {
        {F::BGRA8888, Info{GL_BGRA_EXT, GL_BGRA_EXT, GL_UNSIGNED_BYTE, 32, false, true}},
        {F::RGBA8888, Info{GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, 32, false, true}},
        {F::RGBA4444, Info{GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 16, false, true}},
        {F::RGB5A1, Info{GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1, 16, false, true}},
        {F::RGB565, Info{GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 16, false, false}},
        {F::RGB888, Info{GL_RGB, GL_RGB, GL_UNSIGNED_BYTE, 24, false, false}},
        {F::A8, Info{GL_ALPHA, GL_ALPHA, GL_UNSIGNED_BYTE, 8, false, false}},
        {F::I8, Info{GL_LUMINANCE, GL_LUMINANCE, GL_UNSIGNED_BYTE, 8, false, false}},
        {F::AI88, Info{GL_LUMINANCE_ALPHA, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, 16, false, true}},
        {F::PVRTC2, Info{GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG, kNoGLEnum, kNoGLEnum, 2, true, false}},
        {F::PVRTC2A,
         Info{GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG, kNoGLEnum, kNoGLEnum, 2, true, true}},
        {F::PVRTC4, Info{GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG, kNoGLEnum, kNoGLEnum, 4, true, false}},
        {F::PVRTC4A,
         Info{GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG, kNoGLEnum, kNoGLEnum, 4, true, true}},
    };
    return table;
}

// AUTO means uploading in the source's own format, unless a caller sets a specific default.
Texture2D::PixelFormat g_defaultAlphaPixelFormat = Texture2D::PixelFormat::AUTO;

// The largest alignment (8, 4, 2 or 1) that divides a row of one uncompressed level.
GLint unpackAlignment(int pixelsWide, int bitsPerPixel) {
    // Example: 30 pixels of RGB888 make 90 bytes, which gives an alignment of 2. 64 pixels of
    // RGBA8888 make 256 bytes, which gives 8.
    const unsigned int rowBytes = static_cast<unsigned int>(pixelsWide) * bitsPerPixel / 8;
    if (rowBytes % 8 == 0) {
        return 8;
    }
    if (rowBytes % 4 == 0) {
        return 4;
    }
    if (rowBytes % 2 == 0) {
        return 2;
    }
    return 1;
}

bool compressedTexturesSupported() {
    const Configuration* configuration = Configuration::getInstance();
    // True when the configuration reports any one of the four compressed families.
    return configuration->supportsPVRTC() || configuration->supportsETC() ||
           configuration->supportsS3TC() || configuration->supportsATITC();
}

// The platform's alignment code for the definition's alignments; false for an unknown
// vertical alignment.
bool textAlignFor(const FontDefinition& definition, SystemTextDrawer::TextAlign* align) {
    using A = SystemTextDrawer::TextAlign;
    const int horizontal = static_cast<int>(definition._alignment);
    auto pick = [horizontal](A left, A centre, A right) {
        // Any horizontal value other than 0 or 1 is treated as right-aligned.
        return horizontal == 0 ? left : horizontal == 1 ? centre : right;
    };
    switch (definition._vertAlignment) {
        case TextVAlignment::TOP:
            *align = pick(A::TOP_LEFT, A::TOP, A::TOP_RIGHT);
            return true;
        case TextVAlignment::CENTER:
            *align = pick(A::LEFT, A::CENTER, A::RIGHT);
            return true;
        case TextVAlignment::BOTTOM:
            *align = pick(A::BOTTOM_LEFT, A::BOTTOM, A::BOTTOM_RIGHT);
            return true;
    }
    return false;
}

}  // namespace

void Texture2D::setDefaultAlphaPixelFormat(PixelFormat format) {
    g_defaultAlphaPixelFormat = format;
}

Texture2D::PixelFormat Texture2D::getDefaultAlphaPixelFormat() { return g_defaultAlphaPixelFormat; }

const Texture2D::PixelFormatInfoMap& Texture2D::getPixelFormatInfoMap() { return uploadTable(); }

Texture2D::PixelFormat Texture2D::convertDataToFormat(const unsigned char* data, ssize_t dataLen,
                                                      PixelFormat originFormat, PixelFormat format,
                                                      unsigned char** outData,
                                                      ssize_t* outDataLen) {
    size_t outLength = 0;
    // A negative length reaches the conversion as 0. The output length is passed back as ssize_t.
    const PixelFormat produced =
        engine::convertDataToFormat(data, dataLen > 0 ? static_cast<size_t>(dataLen) : 0,
                                    originFormat, format, outData, &outLength);
    *outDataLen = static_cast<ssize_t>(outLength);
    return produced;
}

Texture2D::Texture2D() = default;

Texture2D::~Texture2D() = default;

bool Texture2D::initWithMipmaps(const Image::MipmapInfo* mipmaps, int mipmapsNum,
                                PixelFormat pixelFormat, int pixelsWide, int pixelsHigh) {
    // Rejects an empty chain, a null chain and non-positive sizes before any GL object is created.
    if (mipmapsNum < 1 || !mipmaps || pixelsWide < 1 || pixelsHigh < 1) {
        return false;
    }
    auto row = uploadTable().find(pixelFormat);
    if (row == uploadTable().end()) {
        return false;
    }
    const PixelFormatInfo& info = row->second;
    if (info.compressed && !compressedTexturesSupported()) {
        return false;
    }

    // Only a single uncompressed level gets a fitted alignment. Mipmap chains and compressed data
    // upload at 1, because smaller levels' rows need not divide by the larger alignment.
    const GLint alignment =
        (mipmapsNum == 1 && !info.compressed) ? unpackAlignment(pixelsWide, info.bpp) : 1;
    gles::pixelStorei(GL_UNPACK_ALIGNMENT, alignment);

    gles::genTextures(1, _name.receive());
    GL::bindTexture2D(_name.get());
    // applyFilter acts on the texture currently bound, so it must follow the bind.
    applyFilter(mipmapsNum > 1);
    gles::texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gles::texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    // A parameter error is only logged; the upload goes on.
    const GLenum parameterError = gles::getError();
    if (parameterError != GL_NO_ERROR) {
        log("OpenGL error 0x%04X in %s %s %d", parameterError, __FILE__, "initWithMipmaps",
            __LINE__);
    }

    int width = pixelsWide;
    int height = pixelsHigh;
    for (int level = 0; level < mipmapsNum; ++level) {
        const Image::MipmapInfo& mipmap = mipmaps[level];
        if (info.compressed) {
            gles::compressedTexImage2D(GL_TEXTURE_2D, level, info.internalFormat, width, height, 0,
                                       mipmap.len, mipmap.address);
        } else {
            // GL reads width × height pixels whatever the length says; a short level would
            // be read past its end.
            const long long needed = static_cast<long long>(width) * height * info.bpp / 8;
            // Example: a 64×64 RGBA8888 level needs 16384 bytes. A shorter or null level fails the
            // whole init.
            if (!mipmap.address || mipmap.len < needed) {
                return false;
            }
            gles::texImage2D(GL_TEXTURE_2D, level, static_cast<GLint>(info.internalFormat), width,
                             height, 0, info.format, info.type, mipmap.address);
        }
        if (gles::getError() != GL_NO_ERROR) {
            return false;
        }
        // Each level halves and stops at 1. Example: 100×30, then 50×15, 25×7, 12×3, 6×1, 3×1.
        width = std::max(width >> 1, 1);
        height = std::max(height >> 1, 1);
    }

    // Size and format are recorded only after every level has uploaded. Premultiplied alpha is
    // reset here, and the image and text paths set it after the call.
    _contentSize = Size(static_cast<float>(pixelsWide), static_cast<float>(pixelsHigh));
    _pixelsWide = pixelsWide;
    _pixelsHigh = pixelsHigh;
    _pixelFormat = pixelFormat;
    _maxS = 1;
    _maxT = 1;
    _hasPremultipliedAlpha = false;
    _hasMipmaps = mipmapsNum > 1;
    setGLProgram(
        GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_TEXTURE));
    return true;
}

bool Texture2D::initWithData(const void* data, ssize_t dataLen, PixelFormat pixelFormat,
                             int pixelsWide, int pixelsHigh, const Size&) {
    // Wraps the buffer as a one-level chain so it takes the same length check and upload. The
    // trailing size argument is not read.
    Image::MipmapInfo mipmap;
    mipmap.address = static_cast<unsigned char*>(const_cast<void*>(data));
    mipmap.len = static_cast<int>(dataLen);
    return initWithMipmaps(&mipmap, 1, pixelFormat, pixelsWide, pixelsHigh);
}

bool Texture2D::initWithImage(Image* image) {
    return initWithImage(image, g_defaultAlphaPixelFormat);
}

bool Texture2D::initWithImage(Image* image, PixelFormat format) {
    if (!image) {
        return false;
    }
    _filePath = image->getFilePath();
    const int maxTextureSize = Configuration::getInstance()->getMaxTextureSize();
    // Images larger than the device's texture limit are refused before any conversion or GL work.
    if (image->getWidth() > maxTextureSize || image->getHeight() > maxTextureSize) {
        return false;
    }
    const PixelFormat renderFormat = image->getRenderFormat();
    // With no format requested, the image's own render format is kept.
    if (format == PixelFormat::NONE || format == PixelFormat::AUTO) {
        format = renderFormat;
    }

    const int width = image->getWidth();
    const int height = image->getHeight();
    bool uploaded = false;
    // Mipmapped and compressed images upload in the image's own format, and the requested format
    // is ignored.
    if (image->getNumberOfMipmaps() > 1) {
        uploaded = initWithMipmaps(image->getMipmaps(), image->getNumberOfMipmaps(), renderFormat,
                                   width, height);
    } else if (image->isCompressed()) {
        uploaded = initWithData(image->getData(), image->getDataLen(), renderFormat, width, height,
                                Size::ZERO);
    } else {
        unsigned char* converted = nullptr;
        ssize_t convertedLength = 0;
        // The uploaded format is whatever the conversion produced, which may differ from the one
        // requested.
        const PixelFormat produced =
            convertDataToFormat(image->getData(), image->getDataLen(), renderFormat, format,
                                &converted, &convertedLength);
        uploaded = initWithData(converted, convertedLength, produced, width, height, Size::ZERO);
        // The conversion may hand back the image's own buffer; only a newly allocated one is freed
        // here.
        if (converted != image->getData()) {
            std::free(converted);
        }
    }
    // Set whether or not the upload succeeded.
    _hasPremultipliedAlpha = image->hasPremultipliedAlpha();
    // A failed upload leaves no usable texture: say so, so no cache keeps it.
    return uploaded;
}

bool Texture2D::initWithString(const char* text, const FontDefinition& textDefinition) {
    if (!text || !*text) {
        return false;
    }
    SystemTextDrawer::TextAlign align;
    if (!textAlignFor(textDefinition, &align)) {
        return false;
    }

    // Sizes are scaled into device pixels. Example: at scale 2, a 20-point font is drawn at 40
    // pixels and 100×50 dimensions become 200×100.
    const float scale = DirectorServices::get().getContentScaleFactor();
    FontDefinition definition = textDefinition;
    definition._fontSize = static_cast<int>(static_cast<float>(definition._fontSize) * scale);
    definition._dimensions.width *= scale;
    definition._dimensions.height *= scale;
    definition._stroke._strokeSize *= scale;
    // The system drawer is always asked for text without a shadow.
    definition._shadow._shadowEnabled = false;

    int width = 0;
    int height = 0;
    bool premultiplied = false;
    Data pixels = SystemTextDrawer::drawText(text, definition, align, width, height, premultiplied);
    const long long bytes = static_cast<long long>(width) * height * 4;
    // A drawing that came back empty, sizeless or shorter than width × height × 4 bytes is
    // refused.
    if (pixels.isNull() || width < 1 || height < 1 || pixels.getSize() < bytes) {
        return false;
    }

    PixelFormat format = g_defaultAlphaPixelFormat;
    bool uploaded = false;
    // The RGBA8888 pixels are converted only when a specific default other than RGBA8888 is set.
    // AUTO uploads them as drawn.
    if (format != PixelFormat::AUTO && format != PixelFormat::RGBA8888) {
        unsigned char* converted = nullptr;
        ssize_t convertedLength = 0;
        format = convertDataToFormat(pixels.getBytes(), bytes, PixelFormat::RGBA8888, format,
                                     &converted, &convertedLength);
        uploaded = initWithData(converted, convertedLength, format, width, height, Size::ZERO);
        if (converted != pixels.getBytes()) {
            std::free(converted);
        }
    } else {
        uploaded = initWithData(pixels.getBytes(), bytes, PixelFormat::RGBA8888, width, height,
                                Size::ZERO);
    }
    // Taken from the drawer, not from the format the text was uploaded in.
    _hasPremultipliedAlpha = premultiplied;
    return uploaded;
}

bool Texture2D::updateWithData(const void* data, int offsetX, int offsetY, int width, int height) {
    // Only textures that already exist and hold an uncompressed format can be updated. The region
    // is written with the texture's stored GL format and type.
    if (!_name) {
        return false;
    }
    auto row = uploadTable().find(_pixelFormat);
    if (row == uploadTable().end() || row->second.compressed) {
        return false;
    }
    GL::bindTexture2D(_name.get());
    gles::texSubImage2D(GL_TEXTURE_2D, 0, offsetX, offsetY, width, height, row->second.format,
                        row->second.type, data);
    // True once the sub-image upload is issued; GL errors are not checked.
    return true;
}

void Texture2D::applyFilter(bool withMipmaps) {
    GLint minFilter;
    // With mipmaps, the nearest level is picked and then sampled linearly or nearest.
    // Magnification never uses mipmaps.
    if (withMipmaps) {
        minFilter = _antialiasEnabled ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    } else {
        minFilter = _antialiasEnabled ? GL_LINEAR : GL_NEAREST;
    }
    gles::texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
    gles::texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER,
                        _antialiasEnabled ? GL_LINEAR : GL_NEAREST);
}

void Texture2D::setAntiAliasTexParameters() {
    // No GL call is made when the flag is unchanged. Before the texture exists, only the flag is
    // stored, and initWithMipmaps applies it.
    if (_antialiasEnabled) {
        return;
    }
    _antialiasEnabled = true;
    if (_name) {
        GL::bindTexture2D(_name.get());
        applyFilter(_hasMipmaps);
    }
}

void Texture2D::setAliasTexParameters() {
    if (!_antialiasEnabled) {
        return;
    }
    _antialiasEnabled = false;
    if (_name) {
        GL::bindTexture2D(_name.get());
        applyFilter(_hasMipmaps);
    }
}

Size Texture2D::getContentSize() const {
    const float scale = DirectorServices::get().getContentScaleFactor();
    // Example: 200 pixels at a scale factor of 2 report 100 points.
    return Size(_contentSize.width / scale, _contentSize.height / scale);
}

void Texture2D::setGLProgram(GLProgram* program) { _glProgram = program; }

unsigned int Texture2D::getBitsPerPixelForFormat() const {
    return getBitsPerPixelForFormat(_pixelFormat);
}

unsigned int Texture2D::getBitsPerPixelForFormat(PixelFormat format) {
    auto row = uploadTable().find(format);
    return row == uploadTable().end() ? 0 : static_cast<unsigned int>(row->second.bpp);
}

void Texture2D::addSpriteFrameCapInset(SpriteFrame* spriteFrame, const Rect& capInsets) {
    // Created on the first inset added and kept from then on.
    if (!_ninePatchInfo) {
        _ninePatchInfo = std::make_unique<NinePatchInfo>();
    }
    // A null frame sets the texture-wide inset, and a non-null frame sets that frame's own inset.
    if (spriteFrame) {
        _ninePatchInfo->capInsetMap[spriteFrame] = capInsets;
    } else {
        _ninePatchInfo->capInsetSize = capInsets;
    }
}

Rect Texture2D::getSpriteFrameCapInset(SpriteFrame* spriteFrame) const {
    if (!_ninePatchInfo) {
        // Rect::ZERO when no inset was ever added.
        return Rect::ZERO;
    }
    if (spriteFrame) {
        auto it = _ninePatchInfo->capInsetMap.find(spriteFrame);
        if (it != _ninePatchInfo->capInsetMap.end()) {
            return it->second;
        }
    }
    // Frames without an inset of their own fall back to the texture-wide one.
    return _ninePatchInfo->capInsetSize;
}

std::string Texture2D::getDescription() const {
    char text[160];
    // Text longer than the 160-byte buffer is cut short by snprintf.
    std::snprintf(text, sizeof text,
                  "<Texture2D | Name = %u | Dimensions = %ld x %ld | Coordinates = (%.2f, %.2f)>",
                  _name.get(), static_cast<long>(_pixelsWide), static_cast<long>(_pixelsHigh),
                  static_cast<double>(_maxS), static_cast<double>(_maxT));
    return text;
}

}  // namespace engine
