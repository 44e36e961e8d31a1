// engine::Image's texture-container readers: PVR (versions 2 and 3), PKM, DDS and KTX.
#include <vector>

#include <gtest/gtest.h>

#include "engine/renderer/Image.h"
#include "tests/support/ImageEncoders.h"
#include "tests/support/ImageHolder.h"

namespace engine {
namespace {

using test_support::Bytes;
using test_support::ImageHolder;

// Passes the byte count as the ssize_t that initWithImageData takes, so each test can hand over a
// whole Bytes buffer or a prefix of one.
bool load(ImageHolder& image, const Bytes& file) {
    return image->initWithImageData(file.data(), static_cast<ssize_t>(file.size()));
}

// Collects the byte length of each mipmap slot in level order, so one vector comparison checks
// both how many levels were kept and how large each one is.
std::vector<int> levelLengths(const Image* image) {
    std::vector<int> out;
    for (int i = 0; i < image->getNumberOfMipmaps(); ++i) {
        out.push_back(image->getMipmaps()[i].len);
    }
    return out;
}

// Restores the process-wide settings a test changes.
class ContainerTest : public ::testing::Test {
  protected:
    // Texture support and the PVR premultiplied-alpha flag are static settings on Image; resetting
    // both after each test stops one test's device setup from changing how a later test's file is
    // accepted or decoded.
    void TearDown() override {
        Image::setTextureSupport(Image::TextureSupport{});
        Image::setPVRImagesHavePremultipliedAlpha(false);
    }
};

// Format codes written into the PVR headers by the test encoders; the ones named here are the
// codes the readers are expected to recognise.
constexpr uint32_t kPvr2RGBA8888 = 0x12;
constexpr uint32_t kPvr2PVRTC4 = 0x19;
constexpr uint32_t kPvr2BGRA8888 = 0x1A;
constexpr uint64_t kPvr3RGBA8888 = 0x0808080861626772ULL;
constexpr uint64_t kPvr3PVRTC4RGBA = 3;
constexpr uint64_t kPvr3ETC1 = 6;
constexpr uint64_t kPvr3DXT1 = 7;
constexpr uint32_t kPvr3Premultiplied = 2;

// Every PVRTC block: colour A opaque black, colour B opaque white, all pixels colour B.
Bytes whitePvrtc(size_t blocks) {
    // Each pass adds one 8-byte block, so the result holds 8 * blocks bytes; for example
    // whitePvrtc(12) holds 96.
    Bytes out;
    for (size_t i = 0; i < blocks; ++i) {
        out.insert(out.end(), {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x80, 0xFF, 0xFF});
    }
    return out;
}

// Individual mode grey 0x88, every pixel +2: 138.
const Bytes kEtcGreyBlock = {0x88, 0x88, 0x88, 0x00, 0x00, 0x00, 0x00, 0x00};

TEST_F(ContainerTest, PvrVersion2PvrtcIsDecodedLevelByLevelWithoutTheExtension) {
    // 8 x 8 with levels 8x8, 4x4 and 2x2 of two by two blocks each.
    const Bytes file = test_support::makePvr2(8, 8, kPvr2PVRTC4, 96, whitePvrtc(12));
    ImageHolder image;
    ASSERT_TRUE(load(image, file));
    EXPECT_EQ(image->getRenderFormat(), PixelFormat::RGBA8888);
    EXPECT_TRUE(image->isUnpacked());
    // Decoded RGBA8888 takes four bytes per pixel: 8*8*4 = 256, 4*4*4 = 64 and 2*2*4 = 16, from 12
    // blocks (96 bytes) of compressed input.
    EXPECT_EQ(levelLengths(image.image), (std::vector<int>{256, 64, 16}));
    // The image's main data pointer and length describe level 0, not the concatenation of all
    // levels.
    EXPECT_EQ(image->getData(), image->getMipmaps()[0].address);
    EXPECT_EQ(image->getDataLen(), 256);
    EXPECT_EQ(image->getData()[0], 255);
    EXPECT_FALSE(image->hasPremultipliedAlpha());
}

TEST_F(ContainerTest, PvrTwoBitPvrtcIsDecodedInBothVersions) {
    constexpr uint32_t kPvr2PVRTC2 = 0x18;
    constexpr uint64_t kPvr3PVRTC2RGB = 0;
    // 16 x 8: two by two blocks of 8 x 4 pixels; then 8 x 4, again two by two blocks.
    const Bytes files[] = {
        test_support::makePvr2(16, 8, kPvr2PVRTC2, 64, whitePvrtc(8)),
        test_support::makePvr3(0, kPvr3PVRTC2RGB, 16, 8, 2, {}, whitePvrtc(8)),
    };
    for (const Bytes& file : files) {
        ImageHolder image;
        ASSERT_TRUE(load(image, file));
        EXPECT_EQ(image->getRenderFormat(), PixelFormat::RGBA8888);
        // Both versions share the same 64 bytes of blocks; the decoded lengths are 16*8*4 = 512
        // and 8*4*4 = 128, even though the smaller level still uses a full two by two blocks of
        // input.
        EXPECT_EQ(levelLengths(image.image), (std::vector<int>{512, 128}));
        EXPECT_EQ(Bytes(image->getData(), image->getData() + 4), (Bytes{255, 255, 255, 255}));
    }
}

TEST_F(ContainerTest, PvrVersion2PvrtcStaysCompressedWhereTheDeviceSamplesIt) {
    Image::TextureSupport support;
    support.pvrtc = true;
    Image::setTextureSupport(support);
    Image::setPVRImagesHavePremultipliedAlpha(true);
    const Bytes file = test_support::makePvr2(8, 8, kPvr2PVRTC4, 64, whitePvrtc(8));
    ImageHolder image;
    ASSERT_TRUE(load(image, file));
    EXPECT_EQ(image->getRenderFormat(), PixelFormat::PVRTC4A);
    EXPECT_TRUE(image->isCompressed());
    EXPECT_FALSE(image->isUnpacked());
    // Left compressed, the 4x4 level still takes four 8-byte blocks, so both levels are 32 bytes,
    // matching the 64 bytes written.
    EXPECT_EQ(levelLengths(image.image), (std::vector<int>{32, 32}));
    // Compressed levels are not copied apart: level 1 starts straight after level 0's 32 bytes in
    // the same buffer.
    EXPECT_EQ(image->getMipmaps()[1].address, image->getData() + 32);
    // Version 2 files carry no premultiplied flag of their own, so the value comes from the global
    // setting made above.
    EXPECT_TRUE(image->hasPremultipliedAlpha());
}

TEST_F(ContainerTest, PvrVersion2Refusals) {
    Image::TextureSupport noNpot;
    noNpot.npot = false;
    const struct {
        const char* what;
        Image::TextureSupport support;
        Bytes file;
    } cases[] = {
        {"not a power of two without NPOT support", noNpot,
         test_support::makePvr2(100, 4, kPvr2RGBA8888, 1600, Bytes(1600))},
        {"BGRA8888 without support", {}, test_support::makePvr2(1, 1, kPvr2BGRA8888, 4, Bytes(4))},
        {"unknown code", {}, test_support::makePvr2(1, 1, 0x14, 4, Bytes(4))},
        {"zero width", {}, test_support::makePvr2(0, 1, kPvr2RGBA8888, 4, Bytes(4))},
        {"huge sides", {}, test_support::makePvr2(1u << 20, 1u << 20, kPvr2RGBA8888, 4, Bytes(4))},
        {"first level cut short", {}, test_support::makePvr2(4, 4, kPvr2RGBA8888, 64, Bytes(63))},
        {"pvrtc level cut short", {}, test_support::makePvr2(8, 8, kPvr2PVRTC4, 32, whitePvrtc(3))},
    };
    // Each case installs its own support before loading, so the NPOT restriction applies only to
    // the first case and the remaining cases run with default support.
    for (const auto& c : cases) {
        Image::setTextureSupport(c.support);
        ImageHolder image;
        EXPECT_FALSE(load(image, c.file)) << c.what;
    }
    // The same BGRA8888 file that was refused above loads once the device reports BGRA8888
    // support, which shows the refusal came from the support check and not from the file itself.
    Image::TextureSupport bgra;
    bgra.bgra8888 = true;
    Image::setTextureSupport(bgra);
    ImageHolder image;
    EXPECT_TRUE(load(image, test_support::makePvr2(1, 1, kPvr2BGRA8888, 4, Bytes(4))));
}

TEST_F(ContainerTest, PvrVersion2WalksOnlyTheLevelsPresent) {
    // The header claims far more data than the file holds: 4x4, 2x2 and 1x1 are there.
    const Bytes file = test_support::makePvr2(4, 4, kPvr2RGBA8888, 100000, Bytes(64 + 16 + 4 + 3));
    ImageHolder image;
    ASSERT_TRUE(load(image, file));
    EXPECT_EQ(levelLengths(image.image), (std::vector<int>{64, 16, 4}));

    // Data for twenty 1 x 1 levels fill the sixteen level slots and no more.
    ImageHolder many;
    // 80 bytes would be twenty 4-byte levels, but only 16 slots exist, so the last four are
    // dropped without failing the load.
    ASSERT_TRUE(load(many, test_support::makePvr2(1, 1, kPvr2RGBA8888, 80, Bytes(80))));
    EXPECT_EQ(levelLengths(many.image), std::vector<int>(16, 4));
}

TEST_F(ContainerTest, PvrVersion3LevelLengths) {
    const struct {
        const char* what;
        uint32_t width, height, count;
        size_t bytes;
        std::vector<int> expected;
    } cases[] = {
        {"three whole levels", 4, 4, 3, 84, {64, 16, 4}},
        // The third level would need 4 bytes and only 1 is there: it is left out.
        {"last level cut short", 4, 4, 3, 81, {64, 16}},
        // Declared counts above 16 stop at 16 levels.
        {"a thousand levels", 1, 1, 1000, 4 * 20, std::vector<int>(16, 4)},
        {"levels beyond the declared count ignored", 4, 4, 1, 84, {64}},
    };
    for (const auto& c : cases) {
        ImageHolder image;
        ASSERT_TRUE(load(image, test_support::makePvr3(0, kPvr3RGBA8888, c.width, c.height, c.count,
                                                       {}, Bytes(c.bytes))))
            << c.what;
        EXPECT_EQ(levelLengths(image.image), c.expected) << c.what;
        EXPECT_EQ(image->getRenderFormat(), PixelFormat::RGBA8888);
    }
}

// Version 3 takes the premultiplied flag from the file header in both directions: a flagged file
// is premultiplied while the global setting is false, and an unflagged file is not while the
// global setting is true.
TEST_F(ContainerTest, PvrVersion3PremultipliedFlagComesFromTheFile) {
    Image::setPVRImagesHavePremultipliedAlpha(false);
    ImageHolder flagged, plain;
    ASSERT_TRUE(load(
        flagged, test_support::makePvr3(kPvr3Premultiplied, kPvr3RGBA8888, 1, 1, 1, {}, Bytes(4))));
    EXPECT_TRUE(flagged->hasPremultipliedAlpha());
    Image::setPVRImagesHavePremultipliedAlpha(true);
    ASSERT_TRUE(load(plain, test_support::makePvr3(0, kPvr3RGBA8888, 1, 1, 1, {}, Bytes(4))));
    EXPECT_FALSE(plain->hasPremultipliedAlpha());
}

TEST_F(ContainerTest, PvrVersion3SkipsMetadataAndDecodesPvrtcAndEtc1) {
    ImageHolder pvrtc;
    // Twelve metadata bytes sit between the header and the pixel data; the 8x8 PVRTC4 level needs
    // four blocks, which whitePvrtc(4) supplies.
    ASSERT_TRUE(load(pvrtc, test_support::makePvr3(0, kPvr3PVRTC4RGBA, 8, 8, 1, Bytes(12, 0xEE),
                                                   whitePvrtc(4))));
    EXPECT_EQ(pvrtc->getRenderFormat(), PixelFormat::RGBA8888);
    // Byte 36 is the red byte of pixel 9, which is row 1, column 1 of the 8-wide image, so the
    // check reads a pixel inside the image rather than on its edge.
    EXPECT_EQ(pvrtc->getData()[4 * 9], 255);

    ImageHolder etc;
    ASSERT_TRUE(load(etc, test_support::makePvr3(0, kPvr3ETC1, 4, 4, 1, {}, kEtcGreyBlock)));
    EXPECT_EQ(etc->getRenderFormat(), PixelFormat::RGB888);
    // ETC1 decodes to three bytes per pixel, so the single 4x4 level is 4*4*3 = 48 bytes.
    EXPECT_EQ(levelLengths(etc.image), (std::vector<int>{48}));
    EXPECT_EQ(etc->getData()[0], 138);
}

TEST_F(ContainerTest, PvrVersion3Refusals) {
    const struct {
        const char* what;
        Bytes file;
    } cases[] = {
        {"DXT1 on a device without S3TC",
         test_support::makePvr3(0, kPvr3DXT1, 4, 4, 1, {}, Bytes(8))},
        {"unknown channel layout",
         test_support::makePvr3(0, 0x0808080862626262ULL, 1, 1, 1, {}, Bytes(4))},
        {"metadata beyond the file",
         [] {
             Bytes f = test_support::makePvr3(0, kPvr3RGBA8888, 1, 1, 1, {}, Bytes(4));
             // The label says these two header bytes make the declared metadata run past the
             // 4-byte payload; the load must then fail and not read beyond the buffer.
             f[48] = 0xFF, f[49] = 0xFF;
             return f;
         }()},
        {"no levels", test_support::makePvr3(0, kPvr3RGBA8888, 1, 1, 0, {}, Bytes(4))},
        {"etc1 level cut short", test_support::makePvr3(0, kPvr3ETC1, 8, 4, 1, {}, kEtcGreyBlock)},
    };
    for (const auto& c : cases) {
        ImageHolder image;
        EXPECT_FALSE(load(image, c.file)) << c.what;
    }
}

TEST_F(ContainerTest, PkmIsDecodedToRGB888) {
    ImageHolder image;
    // The header gives a padded 4x4 size and an active 3x2 size; the output holds only the active
    // area, 3*2*3 = 18 bytes, each of them the block's value of 138.
    ASSERT_TRUE(load(image, test_support::makePkm(4, 4, 3, 2, kEtcGreyBlock)));
    EXPECT_EQ(image->getFileType(), Image::Format::ETC);
    EXPECT_EQ(image->getRenderFormat(), PixelFormat::RGB888);
    EXPECT_EQ(image->getDataLen(), 3 * 2 * 3);
    EXPECT_EQ(Bytes(image->getData(), image->getData() + image->getDataLen()), Bytes(18, 138));
}

TEST_F(ContainerTest, PkmRefusals) {
    const Bytes cases[] = {
        test_support::makePkm(8, 8, 8, 8, kEtcGreyBlock),  // four blocks needed, one present
        test_support::makePkm(0, 4, 0, 4, kEtcGreyBlock),  // zero width
        test_support::makePkm(8, 4, 4, 4, kEtcGreyBlock),  // padded 4 beyond: not a PKM at all
    };
    for (const Bytes& file : cases) {
        ImageHolder image;
        EXPECT_FALSE(load(image, file));
    }
}

// DXT1 block of pure white in every texel.
const Bytes kWhiteDxt1 = {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00};

Bytes repeated(const Bytes& block, size_t times) {
    Bytes out;
    for (size_t i = 0; i < times; ++i) {
        out.insert(out.end(), block.begin(), block.end());
    }
    return out;
}

TEST_F(ContainerTest, DdsLevelsAreDecodedIntoOneBuffer) {
    // 8 x 8 with four levels: 4 + 1 + 1 + 1 blocks.
    ImageHolder image;
    // Blocks per level are 2*2 for 8x8, then one each for 4x4, 2x2 and 1x1, since levels smaller
    // than a block still take a whole block: seven blocks, 56 bytes.
    ASSERT_TRUE(load(image, test_support::makeDds(8, 8, 4, "DXT1", repeated(kWhiteDxt1, 7))));
    EXPECT_EQ(image->getFileType(), Image::Format::S3TC);
    EXPECT_EQ(image->getRenderFormat(), PixelFormat::RGBA8888);
    EXPECT_EQ(levelLengths(image.image), (std::vector<int>{256, 64, 16, 4}));
    // All four decoded levels share one buffer: 256 + 64 + 16 + 4 = 340 bytes, which is why level
    // 1 starts at offset 256.
    EXPECT_EQ(image->getDataLen(), 340);
    EXPECT_FALSE(image->hasPremultipliedAlpha());
    EXPECT_EQ(image->getMipmaps()[1].address, image->getData() + 256);
    // Index 3 is the alpha byte of level 1's first pixel; the white block decodes as opaque.
    EXPECT_EQ(image->getMipmaps()[1].address[3], 255);
    // Levels smaller than a block stay transparent black.
    EXPECT_EQ(Bytes(image->getMipmaps()[2].address, image->getMipmaps()[2].address + 16),
              Bytes(16, 0));
}

TEST_F(ContainerTest, DdsWithAnUnknownCodeDecodesToTransparentBlack) {
    ImageHolder image;
    // An unrecognised four-character code still loads; the 4x4 output of 64 bytes is left as all
    // zeros.
    ASSERT_TRUE(load(image, test_support::makeDds(4, 4, 1, "ATI2", Bytes(16, 0xFF))));
    EXPECT_EQ(Bytes(image->getData(), image->getData() + 64), Bytes(64, 0));
}

TEST_F(ContainerTest, DdsKeepsOnlyTheLevelsPresent) {
    ImageHolder image;
    // Five blocks cover the 8x8 level (four) and the 4x4 level (one); the 2x2 level would need a
    // sixth, so only two levels are kept.
    ASSERT_TRUE(load(image, test_support::makeDds(8, 8, 4, "DXT1", repeated(kWhiteDxt1, 5))));
    EXPECT_EQ(levelLengths(image.image), (std::vector<int>{256, 64}));

    // Refused in turn: an 8x8 level with three of its four blocks, zero width, a width of 1 << 30,
    // and a 7-byte file that has the magic but no header.
    const Bytes refusals[] = {
        test_support::makeDds(8, 8, 1, "DXT1", repeated(kWhiteDxt1, 3)),
        test_support::makeDds(0, 8, 1, "DXT1", repeated(kWhiteDxt1, 4)),
        test_support::makeDds(1u << 30, 8, 1, "DXT1", repeated(kWhiteDxt1, 4)),
        Bytes{'D', 'D', 'S', ' ', 0, 0, 0},
    };
    for (const Bytes& file : refusals) {
        ImageHolder bad;
        EXPECT_FALSE(load(bad, file));
    }
}

constexpr uint32_t kGlAtcRgb = 0x8C92;
constexpr uint32_t kGlAtcInterpolatedAlpha = 0x87EE;

TEST_F(ContainerTest, KtxAtcLevelsAreDecodedSkippingLevelSizesAndKeyValues) {
    // Colour 0 red (5-5-5), every texel entry 0.
    const Bytes red = {0x00, 0x7C, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    ImageHolder image;
    // The two one-block levels are 4x4 and 2x2, and the 8 key-value bytes of 0x11 must be skipped
    // over, not decoded as pixels.
    ASSERT_TRUE(load(image, test_support::makeKtx(kGlAtcRgb, 4, 4, {red, red}, Bytes(8, 0x11))));
    EXPECT_EQ(image->getFileType(), Image::Format::ATITC);
    EXPECT_EQ(image->getRenderFormat(), PixelFormat::RGBA8888);
    EXPECT_EQ(levelLengths(image.image), (std::vector<int>{64, 16}));
    // A full 5-bit red channel (31) comes out as 248, which is 31 shifted left by three places.
    EXPECT_EQ(Bytes(image->getData(), image->getData() + 4), (Bytes{248, 0, 0, 255}));
}

TEST_F(ContainerTest, KtxRefusals) {
    const Bytes levels(16, 0);
    Bytes keyValuesBeyondTheFile = test_support::makeKtx(kGlAtcRgb, 4, 4, {Bytes(8)});
    // Byte 60 is the last KTX header field, the key-value data length, so its declared size now
    // runs past the end of the file.
    keyValuesBeyondTheFile[60] = 0xF0;
    const Bytes cases[] = {
        keyValuesBeyondTheFile,
        test_support::makeKtx(0x8058, 4, 4, {Bytes(64)}),  // GL_RGBA8: not ATC
        test_support::makeKtx(kGlAtcInterpolatedAlpha, 4, 4, {Bytes(15)}),
        test_support::makeKtx(kGlAtcRgb, 0, 4, {Bytes(8)}),
    };
    for (const Bytes& file : cases) {
        ImageHolder image;
        EXPECT_FALSE(load(image, file));
    }
}

TEST_F(ContainerTest, KtxStaysCompressedWhereTheDeviceSamplesAtc) {
    Image::TextureSupport support;
    support.atitc = true;
    Image::setTextureSupport(support);
    ImageHolder image;
    ASSERT_TRUE(load(image, test_support::makeKtx(kGlAtcRgb, 8, 8, {Bytes(32), Bytes(8)})));
    EXPECT_EQ(image->getRenderFormat(), PixelFormat::ATC_RGB);
    EXPECT_EQ(levelLengths(image.image), (std::vector<int>{32, 8}));
    // Level 0 is 32 bytes long, and the 4-byte size field in front of the next level is left in
    // the buffer, so level 1 starts at 32 + 4 = 36.
    EXPECT_EQ(image->getMipmaps()[1].address, image->getData() + 36);
}

TEST_F(ContainerTest, TruncatedContainersFailWithoutReadingPastTheirEnd) {
    const Bytes files[] = {
        test_support::makePvr2(8, 8, kPvr2PVRTC4, 96, whitePvrtc(12)),
        test_support::makePvr3(0, kPvr3RGBA8888, 4, 4, 3, Bytes(5), Bytes(84)),
        test_support::makePvr3(0, kPvr3ETC1, 8, 8, 1, {}, repeated(kEtcGreyBlock, 4)),
        test_support::makePkm(8, 8, 8, 8, repeated(kEtcGreyBlock, 4)),
        test_support::makeDds(8, 8, 4, "DXT5", Bytes(16 * 7, 0x5A)),
        test_support::makeKtx(kGlAtcInterpolatedAlpha, 8, 8, {Bytes(64, 0x5A), Bytes(16, 0x5A)}),
    };
    for (const Bytes& file : files) {
        ImageHolder whole;
        // The untruncated file has to load first, so any failure below can come only from the cut.
        ASSERT_TRUE(load(whole, file));
        for (size_t length = 1; length < file.size(); ++length) {
            ImageHolder image;
            const bool ok = load(image, Bytes(file.begin(), file.begin() + length));
            // Only prefixes shorter than half the file must fail; longer ones may load, because
            // the readers keep whatever complete leading levels remain, but no length may read
            // past the end of the buffer.
            if (length < file.size() / 2) {
                EXPECT_FALSE(ok) << "length " << length;
            }
        }
    }
}

}  // namespace
}  // namespace engine
