#pragma once
// One OpenGL ES 2D texture and what the engine needs to draw with it.
//
// A texture is made from a decoded Image, from raw pixels (font atlases) or from a text drawn
// by the platform with a system font. It knows its pixel format, its size in pixels and in
// points, whether its colours carry premultiplied alpha, whether it has mipmaps, its filtering
// (linear unless aliased), the program that draws it by default, the image path it came from
// and, for nine-patch images, the cap insets of the image or of sprite frames cut from it.
// Every successful upload replaces the GL texture (a new name each time).
//
// This class also owns the upload table of pixel formats (getPixelFormatInfoMap): the 13
// formats a texture can be uploaded in on this platform. Failures are false results; the one
// log line is the GL error after setting the texture parameters.
//
// Main thread only: every operation touches the GL context or the GL state cache.

#include <sys/types.h>

#include <map>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "engine/core/RefPtr.h"
#include "engine/gl/GLDispatch.h"
#include "engine/renderer/FontDefinition.h"
#include "engine/renderer/GLHandle.h"
#include "engine/renderer/Image.h"
#include "engine/renderer/PixelFormat.h"

namespace engine {

class GLProgram;
class SpriteFrame;

class Texture2D : public Ref {
  public:
    using PixelFormat = engine::PixelFormat;

    // One row of the upload table.
    struct PixelFormatInfo {
        GLenum internalFormat;
        GLenum format;  // -1 for compressed formats (unused by their uploads)
        GLenum type;    // -1 for compressed formats
        int bpp;
        bool compressed;
        bool alpha;
    };
    using PixelFormatInfoMap = std::map<PixelFormat, const PixelFormatInfo>;

    // Cap insets of the whole texture and of sprite frames cut from it.
    struct NinePatchInfo {
        Rect capInsetSize;
        std::unordered_map<SpriteFrame*, Rect> capInsetMap;  // frames not retained
    };

    // The format text and images without a format of their own are uploaded in (AUTO: keep
    // the image's own). The director sets it from the configuration.
    static void setDefaultAlphaPixelFormat(PixelFormat format);
    static PixelFormat getDefaultAlphaPixelFormat();
    static const PixelFormatInfoMap& getPixelFormatInfoMap();

    // Converts uncompressed pixels between formats (sources I8, AI88, RGB888, RGBA8888).
    // Returns the format produced. When nothing is converted *outData is `data` itself;
    // otherwise a buffer from malloc that the caller frees.
    static PixelFormat convertDataToFormat(const unsigned char* data, ssize_t dataLen,
                                           PixelFormat originFormat, PixelFormat format,
                                           unsigned char** outData, ssize_t* outDataLen);

    Texture2D();
    ~Texture2D() override;

    // Uploads `mipmapsNum` levels, the first of pixelsWide × pixelsHigh pixels, each next one
    // half the size. False for no level, a format without an upload path, a compressed format
    // the context cannot sample, a level shorter than its pixels need, or a GL error.
    bool initWithMipmaps(const Image::MipmapInfo* mipmaps, int mipmapsNum, PixelFormat format,
                         int pixelsWide, int pixelsHigh);
    // One level; the content size becomes the pixel size (`contentSize` is not used).
    bool initWithData(const void* data, ssize_t dataLen, PixelFormat pixelFormat, int pixelsWide,
                      int pixelsHigh, const Size& contentSize);
    // Uploads a decoded image in the default alpha pixel format.
    bool initWithImage(Image* image);
    // Uploads a decoded image converted to `format` (NONE or AUTO: the image's own). Keeps
    // the image's path even when the upload fails. False when the image is missing, larger
    // than the context's largest texture, or the upload fails.
    bool initWithImage(Image* image, PixelFormat format);
    // Draws `text` with the definition's system font through the platform and uploads it.
    bool initWithString(const char* text, const FontDefinition& textDefinition);

    // Replaces a rectangle of level 0 with pixels already in the texture's format. False
    // without a GL texture.
    bool updateWithData(const void* data, int offsetX, int offsetY, int width, int height);

    // Linear filtering (the default); applied at once when a GL texture exists.
    void setAntiAliasTexParameters();
    // Nearest filtering; applied at once when a GL texture exists.
    void setAliasTexParameters();

    PixelFormat getPixelFormat() const { return _pixelFormat; }
    int getPixelsWide() const { return _pixelsWide; }
    int getPixelsHigh() const { return _pixelsHigh; }
    GLuint getName() const { return _name.get(); }
    GLfloat getMaxS() const { return _maxS; }
    GLfloat getMaxT() const { return _maxT; }
    const Size& getContentSizeInPixels() const { return _contentSize; }
    // The content size in points (pixels divided by the content scale factor).
    Size getContentSize() const;
    bool hasPremultipliedAlpha() const { return _hasPremultipliedAlpha; }
    bool hasMipmaps() const { return _hasMipmaps; }
    bool isAntiAliased() const { return _antialiasEnabled; }
    const std::string& getPath() const { return _filePath; }

    GLProgram* getGLProgram() const { return _glProgram.get(); }
    void setGLProgram(GLProgram* program);

    // Bits per pixel of the texture's format; 0 for NONE and AUTO.
    unsigned int getBitsPerPixelForFormat() const;
    static unsigned int getBitsPerPixelForFormat(PixelFormat format);

    // Records cap insets: of the whole texture for a null frame, else of that frame.
    void addSpriteFrameCapInset(SpriteFrame* spriteFrame, const Rect& capInsets);
    bool hasNinePatchInfo() const { return _ninePatchInfo != nullptr; }
    // The frame's insets, or the whole texture's when the frame is null or unknown. Ask only
    // after hasNinePatchInfo answered true.
    Rect getSpriteFrameCapInset(SpriteFrame* spriteFrame) const;

    // "<Texture2D | Name = n | Dimensions = w x h | Coordinates = (s, t)>"
    std::string getDescription() const;

  private:
    void applyFilter(bool withMipmaps);

    PixelFormat _pixelFormat = PixelFormat::AUTO;
    int _pixelsWide = 0;
    int _pixelsHigh = 0;
    GLTextureHandle _name;
    GLfloat _maxS = 0;
    GLfloat _maxT = 0;
    Size _contentSize;
    bool _hasPremultipliedAlpha = false;
    bool _hasMipmaps = false;
    RefPtr<GLProgram> _glProgram;  // released before the texture name is deleted
    bool _antialiasEnabled = true;
    std::unique_ptr<NinePatchInfo> _ninePatchInfo;
    std::string _filePath;
};

}  // namespace engine
