/*
 * Checks Texture2D uploads on a GL test surface: textures are built from images, raw bytes, mipmap
 * levels or platform-drawn text, drawn over the whole surface, and the read-back pixels are
 * compared with what each pixel format keeps of the source colours. Other tests count the exact GL
 * calls an upload makes through GLRecorder, swap the GL dispatch table to fake a driver that
 * fails, or pin the static pixel-format table and the byte conversions between formats. Each
 * texture lives in a TexturePtr, and TearDown puts the static default alpha format back to AUTO.
 */
#include "engine/renderer/Texture2D.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "engine/gl/GLRecorder.h"
#include "engine/gl/GLStateCache.h"
#include "engine/platform/linux/Device.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/Image.h"
#include "tests/support/EngineContext.h"
#include "tests/support/gl/GLTestContext.h"
#include "tests/support/gl/PixelImage.h"

namespace {

using engine::GLRecorder;
using engine::Image;
using engine::Texture2D;
using PF = engine::Texture2D::PixelFormat;
using test_support::Rgba;
using test_support::RgbaImage;

constexpr int kSize = test_support::kGLTestSurfaceSize;

// unique_ptr deleter that gives up the texture through release() instead of delete.
struct TextureReleaser {
    void operator()(Texture2D* texture) const { texture->release(); }
};
using TexturePtr = std::unique_ptr<Texture2D, TextureReleaser>;

class Texture2DTest : public test_support::GLDrawTest {
  protected:
    // The default alpha pixel format is static, and one test sets it to RGBA4444, so it is reset
    // before the next test starts.
    void TearDown() override {
        Texture2D::setDefaultAlphaPixelFormat(PF::AUTO);
        GLDrawTest::TearDown();
    }

    static TexturePtr makeTexture() { return TexturePtr(new Texture2D()); }

    // An image of width × height RGBA8888 pixels, released with the test's pool.
    static Image* rgbaImage(const std::vector<Rgba>& pixels, int width, int height) {
        auto* image = new Image();
        image->autorelease();
        // The byte length is four per Rgba, one byte per channel.
        EXPECT_TRUE(image->initWithRawData(reinterpret_cast<const unsigned char*>(pixels.data()),
                                           static_cast<ssize_t>(pixels.size() * 4), width, height,
                                           8));
        return image;
    }

    // Draws the texture over the whole surface through "ShaderPositionTextureColor" with a
    // white vertex colour and blending off, and reads the surface back.
    static RgbaImage drawFullScreen(Texture2D* texture) {
        // Positions cover clip space from -1 to +1, and texture coordinate (0, 0) sits at the
        // bottom-left corner, so the first texel row fills the bottom of the surface.
        engine::GLProgram* program = engine::GLProgramCache::getInstance()->getGLProgram(
            engine::GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR);
        program->use();
        program->setUniformsForBuiltins(engine::Mat4::IDENTITY, engine::Mat4::IDENTITY);
        engine::GL::bindTexture2D(texture->getName());
        static const GLfloat positions[] = {-1, -1, 1, -1, -1, 1, 1, 1};
        static const GLfloat texCoords[] = {0, 0, 1, 0, 0, 1, 1, 1};
        // Four vertices of opaque white, one RGBA byte quad each.
        static const GLubyte colours[] = {255, 255, 255, 255, 255, 255, 255, 255,
                                          255, 255, 255, 255, 255, 255, 255, 255};
        engine::GL::enableVertexAttribs(engine::GL::VERTEX_ATTRIB_FLAG_POS_COLOR_TEX);
        engine::gles::vertexAttribPointer(engine::GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT,
                                          GL_FALSE, 0, positions);
        engine::gles::vertexAttribPointer(engine::GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT,
                                          GL_FALSE, 0, texCoords);
        engine::gles::vertexAttribPointer(engine::GLProgram::VERTEX_ATTRIB_COLOR, 4,
                                          GL_UNSIGNED_BYTE, GL_TRUE, 0, colours);
        engine::gles::drawArrays(GL_TRIANGLE_STRIP, 0, 4);
        return test_support::readPixels(0, 0, kSize, kSize);
    }
};

// What sampling a texel of `format` made from `c` gives: each channel cut to the format's
// bits and widened back as GL does.
uint8_t widen(uint8_t v, int bits) {
    // Keeps the top bits and rescales to 0–255 with rounding. For v = 200 and bits = 5: kept = 25,
    // max = 31, (25·255 + 15) / 31 = 206. With one bit, 128 gives 255 and 127 gives 0.
    const int kept = v >> (8 - bits);
    const int max = (1 << bits) - 1;
    return static_cast<uint8_t>((kept * 255 + max / 2) / max);
}

uint8_t grey(const Rgba& c) {
    // Weights 0.299, 0.587 and 0.114 in thousandths, rounded to the nearest integer. For (200,
    // 100, 50): (59800 + 58700 + 5700 + 500) / 1000 = 124.
    return static_cast<uint8_t>((c.r * 299 + c.g * 587 + c.b * 114 + 500) / 1000);
}

Rgba sampled(PF format, const Rgba& c) {
    switch (format) {
        case PF::RGBA8888:
            return c;
        case PF::RGB888:
            return {c.r, c.g, c.b, 255};
        case PF::RGB565:
            return {widen(c.r, 5), widen(c.g, 6), widen(c.b, 5), 255};
        case PF::RGBA4444:
            return {widen(c.r, 4), widen(c.g, 4), widen(c.b, 4), widen(c.a, 4)};
        case PF::RGB5A1:
            return {widen(c.r, 5), widen(c.g, 5), widen(c.b, 5), widen(c.a, 1)};
        // Alpha-only texels sample as black carrying the source alpha.
        case PF::A8:
            return {0, 0, 0, c.a};
        case PF::I8:
            return {grey(c), grey(c), grey(c), 255};
        case PF::AI88:
            return {grey(c), grey(c), grey(c), c.a};
        // Formats not listed give all channels zero.
        default:
            return {};
    }
}

const char* formatName(PF format) {
    switch (format) {
        case PF::RGBA8888:
            return "RGBA8888";
        case PF::RGB888:
            return "RGB888";
        case PF::RGB565:
            return "RGB565";
        case PF::RGBA4444:
            return "RGBA4444";
        case PF::RGB5A1:
            return "RGB5A1";
        case PF::A8:
            return "A8";
        case PF::I8:
            return "I8";
        case PF::AI88:
            return "AI88";
        default:
            return "other";
    }
}

// 3 × 2 texels, bottom row first: three pixels a row makes rows of 9 bytes (RGB888, alignment
// 1), 6 bytes (16-bit formats, alignment 2) and 12 bytes (RGBA8888, alignment 4).
const std::vector<Rgba> kTexels = {
    {255, 0, 0, 255},    {0, 255, 0, 128},   {0, 0, 255, 255},
    {200, 100, 50, 255}, {255, 255, 255, 0}, {17, 34, 68, 200},
};
constexpr int kTexelsWide = 3;
constexpr int kTexelsHigh = 2;

// The surface as nearest sampling of the 3 × 2 texture stretched over it shows it.
RgbaImage expectedSurface(PF format) {
    RgbaImage image(kSize, kSize);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            // Samples at the pixel centre, (x + 0.5) / kSize, scaled to three texels and rounded
            // down. x = 0 gives texel 0, and the last pixel gives (2·kSize − 1)·3 / (2·kSize),
            // which is 2. ty = 0 picks the first row of kTexels.
            const int tx = (2 * x + 1) * kTexelsWide / (2 * kSize);
            const int ty = (2 * y + 1) * kTexelsHigh / (2 * kSize);
            image.set(x, y, sampled(format, kTexels[ty * kTexelsWide + tx]));
        }
    }
    return image;
}

// Alias parameters give nearest sampling, so each surface pixel shows exactly one texel. The
// tolerance of 2 absorbs rounding differences in how formats widen their channels.
TEST_F(Texture2DTest, EveryUncompressedFormatUploadsAndDrawsItsPixels) {
    const PF formats[] = {PF::RGBA8888, PF::RGB888, PF::RGB565, PF::RGBA4444,
                          PF::RGB5A1,   PF::A8,     PF::I8,     PF::AI88};
    for (PF format : formats) {
        SCOPED_TRACE(formatName(format));
        TexturePtr texture = makeTexture();
        texture->setAliasTexParameters();
        ASSERT_TRUE(texture->initWithImage(rgbaImage(kTexels, kTexelsWide, kTexelsHigh), format));
        EXPECT_EQ(texture->getPixelFormat(), format);
        EXPECT_NE(texture->getName(), 0u);
        EXPECT_EQ(engine::gles::getError(), static_cast<GLenum>(GL_NO_ERROR));
        EXPECT_TRUE(
            test_support::pixelsMatch(drawFullScreen(texture.get()), expectedSurface(format), 2,
                                      std::string("Texture2D.Upload") + formatName(format)));
    }
}

TEST_F(Texture2DTest, RawRgb565WordsKeepRedInTheHighBits) {
    // Red, green, blue, white: one little-endian word each.
    const uint16_t words[] = {0xF800, 0x07E0, 0x001F, 0xFFFF};
    TexturePtr texture = makeTexture();
    texture->setAliasTexParameters();
    ASSERT_TRUE(texture->initWithData(words, sizeof words, PF::RGB565, 2, 2, engine::Size::ZERO));
    RgbaImage expected(kSize, kSize);
    expected.fill(0, 0, kSize / 2, kSize / 2, {255, 0, 0, 255});
    expected.fill(kSize / 2, 0, kSize, kSize / 2, {0, 255, 0, 255});
    expected.fill(0, kSize / 2, kSize / 2, kSize, {0, 0, 255, 255});
    expected.fill(kSize / 2, kSize / 2, kSize, kSize, {255, 255, 255, 255});
    EXPECT_TRUE(test_support::pixelsMatch(drawFullScreen(texture.get()), expected, 0,
                                          "Texture2D.RawRgb565"));
}

// The expected alignment is the largest of 8, 4, 2 or 1 that divides the row's byte length. RGB888
// three wide is 9 bytes and gets 1; two wide is 6 bytes and gets 2; RGBA8888 two wide is 8 bytes
// and gets 8; A8 five wide gets 1.
TEST_F(Texture2DTest, UnpackAlignmentFollowsTheRowLength) {
    struct Case {
        PF format;
        int width;
        int alignment;
    };
    const Case cases[] = {
        {PF::RGB888, 3, 1},   {PF::RGB888, 2, 2},   {PF::RGB888, 4, 4},   {PF::RGB888, 8, 8},
        {PF::RGBA8888, 1, 4}, {PF::RGBA8888, 2, 8}, {PF::RGBA8888, 3, 4}, {PF::A8, 5, 1},
    };
    for (const Case& c : cases) {
        // Four bytes per pixel is enough for every format in the table, so no upload reads past
        // the buffer.
        std::vector<unsigned char> pixels(static_cast<size_t>(c.width) * 4, 0x80);
        TexturePtr texture = makeTexture();
        GLRecorder recorder;
        ASSERT_TRUE(texture->initWithData(pixels.data(), static_cast<ssize_t>(pixels.size()),
                                          c.format, c.width, 1, engine::Size::ZERO));
        EXPECT_EQ(recorder.count("glPixelStorei", std::to_string(GL_UNPACK_ALIGNMENT) + ", " +
                                                      std::to_string(c.alignment)),
                  1)
            << formatName(c.format) << " " << c.width << " wide";
    }
}

// With two levels the upload uses alignment 1 and issues one glTexImage2D per level. The minifying
// filter becomes LINEAR_MIPMAP_NEAREST, while the size reported stays that of level 0.
TEST_F(Texture2DTest, TwoLevelsUseAlignmentOneAndMipmapFilters) {
    std::vector<unsigned char> level0(4 * 4 * 4, 0xFF);
    std::vector<unsigned char> level1(2 * 2 * 4, 0x40);
    const Image::MipmapInfo levels[] = {{level0.data(), static_cast<int>(level0.size())},
                                        {level1.data(), static_cast<int>(level1.size())}};
    TexturePtr texture = makeTexture();
    GLRecorder recorder;
    ASSERT_TRUE(texture->initWithMipmaps(levels, 2, PF::RGBA8888, 4, 4));
    EXPECT_TRUE(texture->hasMipmaps());
    EXPECT_EQ(recorder.count("glPixelStorei", std::to_string(GL_UNPACK_ALIGNMENT) + ", 1"), 1);
    EXPECT_EQ(recorder.count("glTexParameteri", std::to_string(GL_TEXTURE_2D) + ", " +
                                                    std::to_string(GL_TEXTURE_MIN_FILTER) + ", " +
                                                    std::to_string(GL_LINEAR_MIPMAP_NEAREST)),
              1);
    EXPECT_EQ(recorder.count("glTexImage2D"), 2);
    EXPECT_EQ(texture->getPixelsWide(), 4);
    EXPECT_EQ(texture->getMaxS(), 1.0f);
}

TEST_F(Texture2DTest, FormatsWithoutAnUploadPathFail) {
    const unsigned char block[16] = {};
    for (PF format : {PF::S3TC_DXT1, PF::ATC_RGB, PF::ETC, PF::AUTO, PF::NONE}) {
        TexturePtr texture = makeTexture();
        EXPECT_FALSE(texture->initWithData(block, sizeof block, format, 4, 4, engine::Size::ZERO));
        EXPECT_EQ(texture->getName(), 0u);
    }
    // PVRTC has a row, but the context cannot sample it.
    TexturePtr texture = makeTexture();
    EXPECT_FALSE(texture->initWithData(block, sizeof block, PF::PVRTC4, 4, 4, engine::Size::ZERO));
}

// A 2 × 2 RGBA8888 level needs 16 bytes, and only 10 are given.
TEST_F(Texture2DTest, ShortLevelIsRefusedRatherThanReadPastItsEnd) {
    const unsigned char pixels[10] = {};
    TexturePtr texture = makeTexture();
    EXPECT_FALSE(
        texture->initWithData(pixels, sizeof pixels, PF::RGBA8888, 2, 2, engine::Size::ZERO));
}

// With no GL name yet, setAliasTexParameters makes no GL call and only marks the texture. The next
// upload then sets both filters to NEAREST once. Once a name exists, switching back to
// anti-aliasing sets LINEAR at once.
TEST_F(Texture2DTest, AliasingWithoutANameOnlyChangesTheNextUpload) {
    TexturePtr texture = makeTexture();
    GLRecorder recorder;
    texture->setAliasTexParameters();
    EXPECT_TRUE(recorder.calls().empty());
    EXPECT_FALSE(texture->isAntiAliased());
    const unsigned char pixels[4] = {1, 2, 3, 4};
    ASSERT_TRUE(texture->initWithData(pixels, 4, PF::RGBA8888, 1, 1, engine::Size::ZERO));
    const std::string texture2D = std::to_string(GL_TEXTURE_2D) + ", ";
    EXPECT_EQ(recorder.count("glTexParameteri", texture2D + std::to_string(GL_TEXTURE_MIN_FILTER) +
                                                    ", " + std::to_string(GL_NEAREST)),
              1);
    EXPECT_EQ(recorder.count("glTexParameteri", texture2D + std::to_string(GL_TEXTURE_MAG_FILTER) +
                                                    ", " + std::to_string(GL_NEAREST)),
              1);
    recorder.clear();
    texture->setAntiAliasTexParameters();
    EXPECT_EQ(recorder.count("glTexParameteri", texture2D + std::to_string(GL_TEXTURE_MAG_FILTER) +
                                                    ", " + std::to_string(GL_LINEAR)),
              1);
}

TEST_F(Texture2DTest, FailedGLUploadOfAnImageIsReportedAsFailure) {
    // A driver that refuses every texture upload.
    static const engine::GLDispatch* real = nullptr;
    static bool refused = false;
    engine::GLDispatch refusing = engine::GLDispatch::active();
    real = &engine::GLDispatch::active();
    refused = false;
    refusing.texImage2D = [](GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum,
                             const void*) { refused = true; };
    refusing.getError = []() -> GLenum {
        // Reports GL_OUT_OF_MEMORY once after a refused upload, then passes later queries to the
        // real table.
        return refused ? (refused = false, GLenum(GL_OUT_OF_MEMORY)) : real->getError();
    };
    Image* image = rgbaImage(kTexels, kTexelsWide, kTexelsHigh);
    TexturePtr texture = makeTexture();
    const engine::GLDispatch* previous = engine::GLDispatch::install(&refusing);
    const bool uploaded = texture->initWithImage(image, PF::RGBA8888);
    // The previous table is put back before the assertion, so a failure still leaves the real
    // driver installed.
    engine::GLDispatch::install(previous);
    EXPECT_FALSE(uploaded);
}

TEST_F(Texture2DTest, ImageUploadKeepsPathAndPremultipliedFlag) {
    Image* image = rgbaImage(kTexels, kTexelsWide, kTexelsHigh);
    TexturePtr texture = makeTexture();
    // With no format given, an RGBA8888 image uploads as RGBA8888 and keeps the image's file path
    // and premultiplied flag. A null image fails.
    ASSERT_TRUE(texture->initWithImage(image));
    EXPECT_EQ(texture->getPixelFormat(), PF::RGBA8888);
    EXPECT_EQ(texture->hasPremultipliedAlpha(), image->hasPremultipliedAlpha());
    EXPECT_EQ(texture->getPath(), image->getFilePath());
    EXPECT_FALSE(texture->initWithImage(nullptr));
}

TEST_F(Texture2DTest, UpdateWithDataReplacesARectangle) {
    std::vector<Rgba> black(4, Rgba{0, 0, 0, 255});
    TexturePtr texture = makeTexture();
    // Updating needs an existing GL texture, so it fails before the first upload.
    EXPECT_FALSE(texture->updateWithData(black.data(), 0, 0, 1, 1)) << "no GL texture yet";
    texture->setAliasTexParameters();
    ASSERT_TRUE(texture->initWithData(black.data(), 16, PF::RGBA8888, 2, 2, engine::Size::ZERO));
    const Rgba white = {255, 255, 255, 255};
    // Texel (1, 1) is in the second row, which is the top row, so the top-right quadrant of the
    // surface turns white.
    ASSERT_TRUE(texture->updateWithData(&white, 1, 1, 1, 1));
    RgbaImage expected(kSize, kSize, {0, 0, 0, 255});
    expected.fill(kSize / 2, kSize / 2, kSize, kSize, white);
    EXPECT_TRUE(test_support::pixelsMatch(drawFullScreen(texture.get()), expected, 0,
                                          "Texture2D.UpdateWithData"));
}

TEST_F(Texture2DTest, TextAlignmentReachesThePlatformAsItsCode) {
    std::vector<int> asked;
    // Stub text drawer that records the alignment code and returns a 2 × 1 RGBA image marked
    // premultiplied.
    engine::Device::setTextDrawer([&asked](const char*, const engine::FontDefinition&,
                                           engine::Device::TextAlign align, int& width, int& height,
                                           bool& premultiplied) {
        asked.push_back(static_cast<int>(align));
        width = 2;
        height = 1;
        premultiplied = true;
        engine::Data pixels;
        const unsigned char bytes[8] = {255, 255, 255, 255, 0, 0, 0, 0};
        pixels.copy(bytes, sizeof bytes);
        return pixels;
    });
    using H = engine::TextHAlignment;
    using V = engine::TextVAlignment;
    struct Case {
        V vertical;
        H horizontal;
        int code;
    };
    // The high nibble codes the vertical alignment (1 top, 3 centre, 2 bottom) and the low nibble
    // the horizontal one (1 left, 3 centre, 2 right). An out-of-range horizontal value, 7, yields
    // the right-aligned code 0x12.
    const Case cases[] = {
        {V::TOP, H::LEFT, 0x11},      {V::TOP, H::CENTER, 0x13},
        {V::TOP, H::RIGHT, 0x12},     {V::CENTER, H::LEFT, 0x31},
        {V::CENTER, H::CENTER, 0x33}, {V::CENTER, H::RIGHT, 0x32},
        {V::BOTTOM, H::LEFT, 0x21},   {V::BOTTOM, H::CENTER, 0x23},
        {V::BOTTOM, H::RIGHT, 0x22},  {V::TOP, static_cast<H>(7), 0x12},
    };
    for (const Case& c : cases) {
        engine::FontDefinition definition;
        definition._vertAlignment = c.vertical;
        definition._alignment = c.horizontal;
        TexturePtr texture = makeTexture();
        ASSERT_TRUE(texture->initWithString("A", definition));
        ASSERT_FALSE(asked.empty());
        EXPECT_EQ(asked.back(), c.code);
        EXPECT_TRUE(texture->hasPremultipliedAlpha());
        EXPECT_EQ(texture->getPixelFormat(), PF::RGBA8888);
    }
    engine::FontDefinition unknown;
    unknown._vertAlignment = static_cast<V>(3);
    const size_t before = asked.size();
    TexturePtr texture = makeTexture();
    // An unknown vertical alignment, an empty string and a null string all fail without reaching
    // the drawer, so the recorded codes do not grow.
    EXPECT_FALSE(texture->initWithString("A", unknown));
    EXPECT_FALSE(texture->initWithString("", engine::FontDefinition()));
    EXPECT_FALSE(texture->initWithString(nullptr, engine::FontDefinition()));
    EXPECT_EQ(asked.size(), before);
}

TEST_F(Texture2DTest, TextIsConvertedToTheDefaultAlphaFormat) {
    engine::Device::setTextDrawer([](const char*, const engine::FontDefinition& definition,
                                     engine::Device::TextAlign, int& width, int& height,
                                     bool& premultiplied) {
        // Texture2D switches the shadow off before the drawer sees the definition.
        EXPECT_FALSE(definition._shadow._shadowEnabled);
        width = 1;
        height = 1;
        premultiplied = true;
        engine::Data pixels;
        const unsigned char bytes[4] = {10, 20, 30, 40};
        pixels.copy(bytes, sizeof bytes);
        return pixels;
    });
    Texture2D::setDefaultAlphaPixelFormat(PF::RGBA4444);
    engine::FontDefinition definition;
    definition._shadow._shadowEnabled = true;
    TexturePtr texture = makeTexture();
    ASSERT_TRUE(texture->initWithString("x", definition));
    // Text lands in the default alpha format, which this test set to RGBA4444.
    EXPECT_EQ(texture->getPixelFormat(), PF::RGBA4444);
}

TEST_F(Texture2DTest, TextFailsWhenThePlatformDrawsNothingOrTooLittle) {
    TexturePtr texture = makeTexture();
    // With no drawer installed the upload fails.
    EXPECT_FALSE(texture->initWithString("nothing installed", engine::FontDefinition()));
    engine::Device::setTextDrawer([](const char*, const engine::FontDefinition&,
                                     engine::Device::TextAlign, int& width, int& height, bool&) {
        // The claimed 100 × 100 size needs far more than the 4 bytes returned, so the upload must
        // fail.
        width = 100;
        height = 100;
        engine::Data pixels;
        const unsigned char bytes[4] = {};
        pixels.copy(bytes, sizeof bytes);
        return pixels;
    });
    EXPECT_FALSE(texture->initWithString("short", engine::FontDefinition()));
}

TEST_F(Texture2DTest, NinePatchInsetsByFrameFallBackToTheWholeTexture) {
    TexturePtr texture = makeTexture();
    EXPECT_FALSE(texture->hasNinePatchInfo());
    // These pointers serve only as map keys; the test never dereferences them.
    auto* frame = reinterpret_cast<engine::SpriteFrame*>(0x10);
    auto* otherFrame = reinterpret_cast<engine::SpriteFrame*>(0x20);
    texture->addSpriteFrameCapInset(frame, engine::Rect(1, 2, 3, 4));
    EXPECT_TRUE(texture->hasNinePatchInfo());
    // The nullptr key holds the fallback inset returned for any frame that has none of its own.
    // Adding a frame again replaces its inset.
    texture->addSpriteFrameCapInset(nullptr, engine::Rect(5, 6, 7, 8));
    EXPECT_EQ(texture->getSpriteFrameCapInset(frame), engine::Rect(1, 2, 3, 4));
    EXPECT_EQ(texture->getSpriteFrameCapInset(otherFrame), engine::Rect(5, 6, 7, 8));
    EXPECT_EQ(texture->getSpriteFrameCapInset(nullptr), engine::Rect(5, 6, 7, 8));
    texture->addSpriteFrameCapInset(frame, engine::Rect(9, 9, 9, 9));
    EXPECT_EQ(texture->getSpriteFrameCapInset(frame), engine::Rect(9, 9, 9, 9));
}

TEST_F(Texture2DTest, DescriptionBitsPerPixelAndUploadTable) {
    TexturePtr texture = makeTexture();
    // A texture that has not been uploaded reports format AUTO, which has 0 bits per pixel.
    EXPECT_EQ(texture->getBitsPerPixelForFormat(), 0u) << "AUTO";
    const unsigned char pixels[2 * 4 * 3] = {};
    ASSERT_TRUE(texture->initWithData(pixels, sizeof pixels, PF::RGB888, 4, 2, engine::Size::ZERO));
    EXPECT_EQ(texture->getBitsPerPixelForFormat(), 24u);
    char expected[128];
    std::snprintf(expected, sizeof expected,
                  "<Texture2D | Name = %u | Dimensions = 4 x 2 | Coordinates = (1.00, 1.00)>",
                  texture->getName());
    EXPECT_EQ(texture->getDescription(), expected);
    // The table has one row for each of the 13 formats listed in the next test. S3TC_DXT5 has no
    // row, so its bits per pixel read 0.
    EXPECT_EQ(Texture2D::getPixelFormatInfoMap().size(), 13u);
    EXPECT_EQ(Texture2D::getBitsPerPixelForFormat(PF::PVRTC2A), 2u);
    EXPECT_EQ(Texture2D::getBitsPerPixelForFormat(PF::S3TC_DXT5), 0u);
    EXPECT_FALSE(Texture2D::getPixelFormatInfoMap().at(PF::A8).alpha);
    EXPECT_TRUE(Texture2D::getPixelFormatInfoMap().at(PF::AI88).alpha);
    ASSERT_NE(texture->getGLProgram(), nullptr);
    // A texture's default program is the position-texture shader from the shared cache.
    EXPECT_EQ(texture->getGLProgram(), engine::GLProgramCache::getInstance()->getGLProgram(
                                           engine::GLProgram::SHADER_NAME_POSITION_TEXTURE));
}

TEST_F(Texture2DTest, UploadTableHoldsTheGLFormatOfEveryUploadableFormat) {
    // Marks the GL format and type fields of compressed rows, which hold no value there.
    constexpr GLenum kNone = static_cast<GLenum>(-1);
    struct Row {
        PF format;
        GLenum internalFormat, glFormat, type;
        int bpp;
        bool compressed, alpha;
    };
    const Row rows[] = {
        {PF::BGRA8888, 0x80E1, 0x80E1, GL_UNSIGNED_BYTE, 32, false, true},
        {PF::RGBA8888, GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, 32, false, true},
        {PF::RGBA4444, GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 16, false, true},
        {PF::RGB5A1, GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1, 16, false, true},
        {PF::RGB565, GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 16, false, false},
        {PF::RGB888, GL_RGB, GL_RGB, GL_UNSIGNED_BYTE, 24, false, false},
        {PF::A8, GL_ALPHA, GL_ALPHA, GL_UNSIGNED_BYTE, 8, false, false},
        {PF::I8, GL_LUMINANCE, GL_LUMINANCE, GL_UNSIGNED_BYTE, 8, false, false},
        {PF::AI88, GL_LUMINANCE_ALPHA, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, 16, false, true},
        {PF::PVRTC2, 0x8C01, kNone, kNone, 2, true, false},
        {PF::PVRTC2A, 0x8C03, kNone, kNone, 2, true, true},
        {PF::PVRTC4, 0x8C00, kNone, kNone, 4, true, false},
        {PF::PVRTC4A, 0x8C02, kNone, kNone, 4, true, true},
    };
    const Texture2D::PixelFormatInfoMap& table = Texture2D::getPixelFormatInfoMap();
    for (const Row& row : rows) {
        const int format = static_cast<int>(row.format);
        auto it = table.find(row.format);
        ASSERT_NE(it, table.end()) << format;
        const Texture2D::PixelFormatInfo& info = it->second;
        EXPECT_EQ(info.internalFormat, row.internalFormat) << format;
        EXPECT_EQ(info.format, row.glFormat) << format;
        EXPECT_EQ(info.type, row.type) << format;
        EXPECT_EQ(info.bpp, row.bpp) << format;
        EXPECT_EQ(info.compressed, row.compressed) << format;
        EXPECT_EQ(info.alpha, row.alpha) << format;
    }
    // Formats with no upload path have no row at all.
    for (PF missing : {PF::NONE, PF::AUTO, PF::ETC, PF::S3TC_DXT1, PF::S3TC_DXT3, PF::S3TC_DXT5,
                       PF::ATC_RGB, PF::ATC_EXPLICIT_ALPHA, PF::ATC_INTERPOLATED_ALPHA}) {
        EXPECT_EQ(table.count(missing), 0u) << static_cast<int>(missing);
    }
}

TEST_F(Texture2DTest, ConversionsPinnedByTheFormatLayouts) {
    struct Case {
        PF from;
        std::vector<unsigned char> in;
        PF to;
        PF produced;
        std::vector<unsigned char> out;
    };
    const Case cases[] = {
        {PF::RGB888, {255, 0, 255}, PF::RGB5A1, PF::RGB5A1, {0x3F, 0xF8}},
        {PF::RGBA8888, {0, 0, 0, 127}, PF::RGB5A1, PF::RGB5A1, {0x00, 0x00}},
        {PF::RGBA8888, {0, 0, 0, 128}, PF::RGB5A1, PF::RGB5A1, {0x01, 0x00}},
        {PF::I8, {77}, PF::A8, PF::I8, {77}},
        {PF::RGB888, {10, 20, 30}, PF::A8, PF::A8, {18}},
    };
    for (const Case& c : cases) {
        unsigned char* out = nullptr;
        ssize_t length = 0;
        const PF produced = Texture2D::convertDataToFormat(
            c.in.data(), static_cast<ssize_t>(c.in.size()), c.from, c.to, &out, &length);
        EXPECT_EQ(produced, c.produced);
        EXPECT_EQ(std::vector<unsigned char>(out, out + length), c.out);
        // Only a freshly allocated buffer is freed; when no conversion happened the output is the
        // caller's own input.
        if (out != c.in.data()) {
            std::free(out);
        }
    }
}

}  // namespace
