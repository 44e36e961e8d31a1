/*
 * Tests the texture cache's synchronous and asynchronous loading, keying, removal, nine-patch
 * handling and debug text, together with creating sprites from Base64 PNG data. Each test gets a
 * fresh scratch directory on the file search path and writes its PNGs there. It also gets a cache
 * bound to its own scheduler, so the test collects asynchronous results by ticking that scheduler
 * through pumpUntil while the loader thread decodes in real time. TearDown waits for the loader
 * before releasing the cache, and tests that release the cache themselves set _cache to null to
 * skip that step. Two tests instead use the director's cache, which the director's scheduler
 * collects.
 */
#include "engine/renderer/TextureCache.h"
#include "engine/scene/SpriteFromBase64.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/Director.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Scheduler.h"
#include "engine/renderer/Image.h"
#include "engine/renderer/NinePatchImageParser.h"
#include "engine/renderer/Texture2D.h"
#include "engine/scene/Sprite.h"
#include "tests/support/ScratchDirectory.h"
#include "tests/support/StateWait.h"
#include "tests/support/gl/PixelImage.h"
#include "tests/support/gl/RenderTestSupport.h"

namespace {

namespace fs = std::filesystem;
using engine::Texture2D;
using engine::TextureCache;

// A cache collected by its own scheduler, over image files written into a fresh directory
// that is on the file service's search path.
class TextureCacheTest : public test_support::RendererGLTest {
  protected:
    // Sprites and the director's own cache need the director.
    bool withDirector() const override { return true; }

    // The search path is added before any image is loaded, so relative names such as "ui/card.png"
    // resolve into the scratch directory.
    void SetUp() override {
        RendererGLTest::SetUp();
        _scratch = std::make_unique<test_support::ScratchDirectory>();
        // The directory without its closing "/", as the cache reports paths.
        _dir = fs::path(_scratch->path()).parent_path();
        // Several tests write under "ui/", so that subdirectory must exist before writeImage or
        // writeBytes runs.
        fs::create_directories(_dir / "ui");
        // Passing true puts the scratch directory at the front of the search path, so its files
        // are found before any other file with the same name.
        engine::FileUtils::getInstance()->addSearchPath(_dir.string(), true);
        // The cache is driven by this scheduler and not the director's, so only pumpUntil's ticks
        // deliver its callbacks.
        _scheduler = new engine::Scheduler();
        _cache = new TextureCache(_scheduler);
    }

    // The teardown order matters. The cache is released before its scheduler, and the scratch
    // directory is removed only after nothing can still be reading from it.
    void TearDown() override {
        if (_cache != nullptr) {
            // Ends the loader thread before the release, so no decode is still running while the
            // cache is destroyed.
            _cache->waitForQuit();
            _cache->release();
        }
        _scheduler->release();
        _scratch.reset();
        RendererGLTest::TearDown();
    }

    // Writes a width × height PNG of one colour under the test directory; returns its name.
    std::string writeImage(const std::string& name, int width, int height,
                           test_support::Rgba colour = {200, 100, 50, 255}) {
        test_support::RgbaImage image(width, height, colour);
        EXPECT_TRUE(test_support::writePng((_dir / name).string(), image));
        return name;
    }

    // Writes raw bytes with no PNG encoding, which lets tests plant files that exist but do not
    // decode.
    void writeBytes(const std::string& name, const std::string& bytes) {
        FILE* file = std::fopen((_dir / name).c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }

    // Runs scheduler ticks until `done` holds: the loader's thread works in real time.
    ::testing::AssertionResult pumpUntil(const std::function<bool()>& done) {
        // Each retry ticks the scheduler by one 60 Hz frame, which delivers any loads the thread
        // has finished. waitFor reports a named failure if `done` never holds.
        return test_support::waitFor("the texture loader", done,
                                     [this] { _scheduler->update(1.0f / 60); });
    }

    std::unique_ptr<test_support::ScratchDirectory> _scratch;
    fs::path _dir;
    engine::Scheduler* _scheduler = nullptr;
    // Null after a test has released the cache itself, which tells TearDown to skip waitForQuit
    // and release.
    TextureCache* _cache = nullptr;
};

TEST_F(TextureCacheTest, SynchronousLoadsShareOneTexturePerFile) {
    writeImage("ui/card.png", 4, 2);
    Texture2D* first = _cache->addImage("ui/card.png");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getPixelsWide(), 4);
    EXPECT_EQ(first->getPixelsHigh(), 2);
    // A second request for the same relative name hits the cache and does not load the file again.
    EXPECT_EQ(_cache->addImage("ui/card.png"), first);
    // The absolute path resolves to the same file, and therefore to the same texture as the
    // relative name.
    EXPECT_EQ(_cache->addImage((_dir / "ui/card.png").string()), first);

    EXPECT_EQ(_cache->getTextureForKey("ui/card.png"), first);
    // The cache reports the full resolved path, not the name it was asked for.
    EXPECT_EQ(_cache->getTextureFilePath(first), (_dir / "ui/card.png").string());
    EXPECT_EQ(_cache->getDescription(), "<TextureCache | Number of textures = 1>");

    _cache->removeTextureForKey("ui/card.png");
    EXPECT_EQ(_cache->getTextureForKey("ui/card.png"), nullptr);
    // Once the key is removed, the texture is no longer known to the cache, so its path lookup
    // falls back to an empty string.
    EXPECT_EQ(_cache->getTextureFilePath(first), "");
}

TEST_F(TextureCacheTest, SynchronousLoadOfAMissingOrBrokenFileIsNull) {
    // A few bytes that do not decode as an image, which exercises the decode-failure path rather
    // than the missing-file path.
    writeBytes("ui/broken.png", "\x89PNG\r\n\x1a\nnot really");
    EXPECT_EQ(_cache->addImage("ui/missing.png"), nullptr);
    EXPECT_EQ(_cache->addImage("ui/broken.png"), nullptr);
    EXPECT_EQ(_cache->addImage(""), nullptr);
    // None of the three failures leaves an entry in the cache.
    EXPECT_EQ(_cache->getDescription(), "<TextureCache | Number of textures = 0>");
}

TEST_F(TextureCacheTest, ImageHandedInUnderAKnownKeyReturnsTheCachedTexture) {
    engine::Image small;
    ASSERT_TRUE(small.initWithImageFileThreadSafe((_dir / writeImage("a.png", 2, 2)).string()));
    engine::Image large;
    ASSERT_TRUE(large.initWithImageFileThreadSafe((_dir / writeImage("b.png", 8, 8)).string()));

    // The texture is keyed by the given string, not by a file path.
    Texture2D* texture = _cache->addImage(&small, "shared");
    ASSERT_NE(texture, nullptr);
    // Under a key that is already cached, the handed-in image is ignored. The texture stays 2×2
    // instead of becoming 8×8.
    EXPECT_EQ(_cache->addImage(&large, "shared"), texture);
    EXPECT_EQ(texture->getPixelsWide(), 2);
    EXPECT_EQ(_cache->getTextureForKey("shared"), texture);
}

TEST_F(TextureCacheTest, TwoAsynchronousLoadsOfOneFileGetOneTexture) {
    writeImage("ui/card.png", 16, 16);
    Texture2D* results[2] = {nullptr, nullptr};
    int calls = 0;
    // Both callbacks write into results in the order they are called, so results[1] equal to
    // results[0] shows that the duplicate request shared the first load.
    _cache->addImageAsync("ui/card.png", [&](Texture2D* t) { results[calls++] = t; });
    _cache->addImageAsync("ui/card.png", [&](Texture2D* t) { results[calls++] = t; });
    // A file that is not yet cached is never answered inside addImageAsync. Both requests stay
    // pending until the scheduler collects them.
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(_cache->getPendingAsyncCount(), 2);

    ASSERT_TRUE(pumpUntil([&] { return calls == 2; }));
    ASSERT_NE(results[0], nullptr);
    EXPECT_EQ(results[1], results[0]);
    // After the asynchronous load, a synchronous request for the same file returns the cached
    // texture.
    EXPECT_EQ(_cache->addImage("ui/card.png"), results[0]);
    EXPECT_EQ(_cache->getPendingAsyncCount(), 0);
}

TEST_F(TextureCacheTest, CachedOrMissingFilesAreAnsweredBeforeAddImageAsyncReturns) {
    writeImage("ui/card.png", 4, 4);
    Texture2D* cached = _cache->addImage("ui/card.png");
    ASSERT_NE(cached, nullptr);

    struct Case {
        const char* path;
        Texture2D* expected;
    };
    // A cached file, a missing file and an empty path are each answered before addImageAsync
    // returns, and none of them leaves a request pending.
    const Case cases[] = {{"ui/card.png", cached}, {"ui/missing.png", nullptr}, {"", nullptr}};
    for (const Case& c : cases) {
        bool called = false;
        // A non-null sentinel, so the checks can tell a callback that passed null apart from one
        // that never ran.
        Texture2D* got = reinterpret_cast<Texture2D*>(1);
        _cache->addImageAsync(c.path, [&](Texture2D* t) {
            called = true;
            got = t;
        });
        EXPECT_TRUE(called) << c.path;
        EXPECT_EQ(got, c.expected) << c.path;
        EXPECT_EQ(_cache->getPendingAsyncCount(), 0) << c.path;
    }
    // An empty callback is fine too.
    _cache->addImageAsync("ui/card.png", nullptr);
    // A null callback must also be accepted for a missing file, which takes the immediate-answer
    // path.
    _cache->addImageAsync("ui/missing.png", nullptr);
}

TEST_F(TextureCacheTest, UnboundRequestsStillCacheTheirTextureButCallNobody) {
    writeImage("ui/a.png", 4, 4);
    writeImage("ui/b.png", 4, 4);
    writeImage("ui/c.png", 4, 4);
    std::string called;
    _cache->addImageAsync("ui/a.png", [&](Texture2D*) { called += "a"; });
    _cache->addImageAsync("ui/b.png", [&](Texture2D*) { called += "b"; });
    // The second request for a.png shares the first one's load, so unbinding that file must drop
    // both callbacks.
    _cache->addImageAsync("ui/a.png", [&](Texture2D*) { called += "A"; });
    _cache->unbindImageAsync("ui/a.png");
    ASSERT_TRUE(pumpUntil([&] { return _cache->getPendingAsyncCount() == 0; }));
    EXPECT_EQ(called, "b");
    // Unbinding drops only the callbacks. The decoded texture is still added to the cache.
    EXPECT_NE(_cache->getTextureForKey("ui/a.png"), nullptr);

    _cache->addImageAsync("ui/c.png", [&](Texture2D*) { called += "c"; });
    // unbindAllImageAsync does the same for every pending request, so c.png is cached but "c" is
    // never appended.
    _cache->unbindAllImageAsync();
    ASSERT_TRUE(pumpUntil([&] { return _cache->getPendingAsyncCount() == 0; }));
    EXPECT_EQ(called, "b");
    EXPECT_NE(_cache->getTextureForKey("ui/c.png"), nullptr);
}

TEST_F(TextureCacheTest, UndecodableFileCallsBackWithNullAfterAStep) {
    writeBytes("ui/broken.png", "not an image at all");
    bool called = false;
    Texture2D* got = reinterpret_cast<Texture2D*>(1);
    _cache->addImageAsync("ui/broken.png", [&](Texture2D* t) {
        called = true;
        got = t;
    });
    // The file exists, so the request is queued for the loader thread instead of being answered at
    // once. The failure is reported only when a later scheduler tick collects it.
    EXPECT_FALSE(called);
    ASSERT_TRUE(pumpUntil([&] { return called; }));
    EXPECT_EQ(got, nullptr);
    EXPECT_EQ(_cache->getTextureForKey("ui/broken.png"), nullptr);
}

TEST_F(TextureCacheTest, QueuedRequestsAreAnsweredInTheOrderAsked) {
    constexpr int kFiles = 12;
    constexpr int kRounds = 3;
    for (int i = 0; i < kFiles; ++i) {
        writeImage("ui/f" + std::to_string(i) + ".png", 8 + i, 8);
    }
    // Requests for files already cached are answered at once; every other request is queued
    // and must be answered after the ones queued before it.
    std::vector<int> queuedAnswers;
    // asking[request] is 1 only while its addImageAsync call is running. A callback that sees 0
    // was answered later from the queue and records itself in queuedAnswers.
    std::vector<char> asking(kFiles * kRounds, 0);
    int answered = 0;
    std::vector<Texture2D*> textures(kFiles, nullptr);
    for (int round = 0; round < kRounds; ++round) {
        for (int i = 0; i < kFiles; ++i) {
            const int request = round * kFiles + i;
            const std::string name = "ui/f" + std::to_string(i) + ".png";
            // The flag is set before the call and cleared after it, so an immediate answer for an
            // already cached file is told apart from a queued one.
            asking[request] = 1;
            _cache->addImageAsync(name, [&, i, request](Texture2D* t) {
                ++answered;
                if (!asking[request]) {
                    queuedAnswers.push_back(request);
                }
                // The first answer for file i fixes its texture, and every later answer for that
                // file must return the same one.
                if (textures[i] == nullptr) {
                    textures[i] = t;
                }
                EXPECT_EQ(t, textures[i]) << "file " << i;
            });
            asking[request] = 0;
        }
        // Collect some while the loader is still busy.
        _scheduler->update(1.0f / 60);
    }
    // Waits until every one of the 36 requests has been answered.
    ASSERT_TRUE(pumpUntil([&] { return _cache->getPendingAsyncCount() == 0; }));
    EXPECT_EQ(answered, kFiles * kRounds);
    // No file is cached during round 0, so at least those 12 requests are answered from the queue.
    EXPECT_GE(queuedAnswers.size(), static_cast<size_t>(kFiles));
    // Queued answers arrive in ascending request number, which is the order in which they were
    // asked.
    EXPECT_TRUE(std::is_sorted(queuedAnswers.begin(), queuedAnswers.end()));
    for (int i = 0; i < kFiles; ++i) {
        ASSERT_NE(textures[i], nullptr);
        // The widths 8 + i differ per file, so each texture's width shows that it came from the
        // right file.
        EXPECT_EQ(textures[i]->getPixelsWide(), 8 + i);
    }
}

TEST_F(TextureCacheTest, DestroyingTheCacheWithLoadsPendingEndsTheLoaderThread) {
    for (int i = 0; i < 8; ++i) {
        writeImage("ui/p" + std::to_string(i) + ".png", 32, 32);
        // Any callback reaching FAIL means the cache answered after being destroyed.
        _cache->addImageAsync("ui/p" + std::to_string(i) + ".png", [](Texture2D*) { FAIL(); });
    }
    // Releasing the cache with eight loads queued must stop the loader thread without running any
    // callback.
    _cache->release();
    _cache = nullptr;
    // The scheduler no longer calls into the destroyed cache.
    _scheduler->update(1.0f / 60);
}

TEST_F(TextureCacheTest, RequestsAfterWaitForQuitAreAnsweredWithNullAtOnce) {
    writeImage("ui/card.png", 4, 4);
    _cache->addImageAsync("ui/card.png", nullptr);
    ASSERT_TRUE(pumpUntil([&] { return _cache->getPendingAsyncCount() == 0; }));
    // After waitForQuit the loader thread is gone, so a later request cannot be queued.
    _cache->waitForQuit();

    writeImage("ui/other.png", 4, 4);
    bool called = false;
    // Even an existing, uncached file is answered with null inside the call, and nothing is left
    // pending.
    _cache->addImageAsync("ui/other.png", [&](Texture2D* t) {
        called = true;
        EXPECT_EQ(t, nullptr);
    });
    EXPECT_TRUE(called);
    EXPECT_EQ(_cache->getPendingAsyncCount(), 0);
}

TEST_F(TextureCacheTest, NinePatchFilesGetTheirCapInsetsEitherWay) {
    // An 8 × 8 nine-patch: black marks on the top row and left column over pixels 3 and 4.
    test_support::RgbaImage image(8, 8, {255, 255, 255, 255});
    // The whole bottom-most image row and the left-most column are first made transparent, so only
    // the fills below mark stretch ranges.
    for (int x = 0; x < 8; ++x) {
        image.set(x, 7, {0, 0, 0, 0});
    }
    for (int y = 0; y < 8; ++y) {
        image.set(0, y, {0, 0, 0, 0});
    }
    // The fills paint x 3 to 4 on row 7 and y 3 to 4 on column 0 opaque black, which marks pixels
    // 3 and 4 on each axis.
    image.fill(3, 7, 5, 8, {0, 0, 0, 255});
    image.fill(0, 3, 1, 5, {0, 0, 0, 255});
    ASSERT_TRUE(test_support::writePng((_dir / "ui/panel.9.png").string(), image));
    // A second copy under another name makes the asynchronous load decode its own file instead of
    // being answered from the cache entry that the synchronous load creates.
    ASSERT_TRUE(test_support::writePng((_dir / "ui/panel2.9.png").string(), image));

    engine::Image decoded;
    ASSERT_TRUE(decoded.initWithImageFileThreadSafe((_dir / "ui/panel.9.png").string()));
    // The parser run directly on the decoded image gives the reference insets that both cache
    // paths must reproduce. The assertion that they are non-zero makes sure the comparison means
    // something.
    const engine::NinePatchImageParser parser(&decoded, engine::Rect(0, 0, 8, 8), false);
    const engine::Rect expected = parser.parseCapInset();
    ASSERT_FALSE(expected.equals(engine::Rect::ZERO));

    Texture2D* sync = _cache->addImage("ui/panel.9.png");
    ASSERT_NE(sync, nullptr);
    EXPECT_TRUE(sync->hasNinePatchInfo());
    EXPECT_TRUE(sync->getSpriteFrameCapInset(nullptr).equals(expected));

    Texture2D* async = nullptr;
    _cache->addImageAsync("ui/panel2.9.png", [&](Texture2D* t) { async = t; });
    ASSERT_TRUE(pumpUntil([&] { return async != nullptr; }));
    EXPECT_TRUE(async->hasNinePatchInfo());
    EXPECT_TRUE(async->getSpriteFrameCapInset(nullptr).equals(expected));

    // An ordinary PNG loaded the same way carries no nine-patch information.
    EXPECT_FALSE(_cache->addImage(writeImage("ui/plain.png", 8, 8))->hasNinePatchInfo());
}

TEST_F(TextureCacheTest, DirectorsCacheIsCollectedByTheDirectorsScheduler) {
    writeImage("ui/card.png", 4, 4);
    writeImage("ui/late.png", 4, 4);
    engine::Director* director = engine::Director::getInstance();
    // The director owns its own cache, and that cache is collected only by the director's
    // scheduler, which is why the wait ticks that scheduler.
    TextureCache* cache = director->getTextureCache();
    ASSERT_NE(cache, nullptr);
    Texture2D* loaded = nullptr;
    cache->addImageAsync("ui/card.png", [&](Texture2D* t) { loaded = t; });
    EXPECT_TRUE(test_support::waitFor(
        "the director's texture loader", [&] { return loaded != nullptr; },
        [&] { director->getScheduler()->update(1.0f / 60); }));

    // Tearing the director down with a load pending ends the loader thread and calls nobody.
    cache->addImageAsync("ui/late.png", [](Texture2D*) { FAIL(); });
    // Destroying the director with the late.png load still pending must end the loader without
    // running its FAIL callback.
    engine::Director::destroyInstance();
}

TEST_F(TextureCacheTest, ACacheWithoutASchedulerRefusesAsynchronousLoadsWithoutADirector) {
    writeImage("ui/card.png", 4, 4);
    // The director is torn down first, so the cache built next has neither its own scheduler nor
    // the director's to collect results.
    engine::Director::destroyInstance();
    // The default constructor binds no scheduler.
    auto* cache = new TextureCache();
    int calls = 0;
    Texture2D* loaded = nullptr;
    cache->addImageAsync("ui/card.png", [&](Texture2D* t) {
        ++calls;
        loaded = t;
    });
    // With no scheduler to deliver a result, the request is answered with null inside
    // addImageAsync.
    EXPECT_EQ(calls, 1) << "answered at once";
    EXPECT_EQ(loaded, nullptr);
    cache->release();
}

TEST_F(TextureCacheTest, DebugInfoListsEachTextureAndTheTotal) {
    // An empty cache still prints the summary line with zero totals.
    EXPECT_EQ(_cache->dumpDebugInfo(),
              "TextureCache dumpDebugInfo: 0 textures, for 0 KB (0.00 MB)\n");
    writeImage("ui/big.png", 64, 32);
    Texture2D* texture = _cache->addImage("ui/big.png");
    ASSERT_NE(texture, nullptr);
    // A 64 × 32 texture at 32 bits per pixel is 64 × 32 × 4 = 8192 bytes, which is 8 KB. 8 / 1024
    // ≈ 0.0078 MB prints as 0.01.
    char expected[1024];
    // The texture's GL name is known only at run time, so the expected text is formatted with it.
    // rc=1 is the cache's own reference.
    std::snprintf(expected, sizeof(expected),
                  "\"%s\" rc=1 id=%u 64 x 32 @ 32 bpp => 8 KB\n"
                  "TextureCache dumpDebugInfo: 1 textures, for 8 KB (0.01 MB)\n",
                  (_dir / "ui/big.png").c_str(), texture->getName());
    EXPECT_EQ(_cache->dumpDebugInfo(), expected);
}

}  // namespace

namespace {

// Encodes bytes as standard Base64 with '=' padding so the sprite test can build its input. For
// example, the single byte "M" gives word 77 << 16. Indices 19 and 16 give "TQ", and the two
// missing bytes add "==".
std::string base64Of(const std::string& bytes) {
    static const char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Each step takes three input bytes and writes four characters. A short final group leaves its
    // missing bytes as zero in word.
    for (size_t i = 0; i < bytes.size(); i += 3) {
        uint32_t word = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) word |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size()) word |= static_cast<unsigned char>(bytes[i + 2]);
        out += kAlphabet[(word >> 18) & 63];
        out += kAlphabet[(word >> 12) & 63];
        // The third and fourth characters become '=' exactly when the second or third byte of the
        // group is past the end.
        out += i + 1 < bytes.size() ? kAlphabet[(word >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? kAlphabet[word & 63] : '=';
    }
    return out;
}

TEST_F(TextureCacheTest, SpriteFromBase64ShowsTheImageWithNearestFilteringOutsideTheCache) {
    const std::string name = writeImage("bar.png", 6, 9);
    // Reads the PNG back byte for byte, so the Base64 text encodes exactly the file's contents.
    std::ifstream file((_dir / name).string(), std::ios::binary);
    const std::string png((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(png.empty());

    engine::Sprite* sprite = engine::utils::createSpriteFromBase64(base64Of(png).c_str());
    ASSERT_NE(sprite, nullptr);
    ASSERT_NE(sprite->getTexture(), nullptr);
    EXPECT_EQ(sprite->getTexture()->getPixelsWide(), 6);
    EXPECT_EQ(sprite->getContentSize(), engine::Size(6, 9));
    // A texture that is not anti-aliased shows that the sprite's texture uses nearest filtering.
    EXPECT_FALSE(sprite->getTexture()->isAntiAliased());
    // The sprite's texture is built outside the cache, so the cache's count stays 0.
    EXPECT_EQ(_cache->getDescription(), "<TextureCache | Number of textures = 0>");
}

// Covers empty input, characters outside the alphabet, valid Base64 that does not decode as an
// image, and a null pointer. Each must give null.
TEST_F(TextureCacheTest, SpriteFromBase64OfSomethingElseIsNull) {
    for (const char* text : {"", "!!!!", "bm90IGFuIGltYWdl" /* "not an image" */}) {
        EXPECT_EQ(engine::utils::createSpriteFromBase64(text), nullptr) << text;
    }
    EXPECT_EQ(engine::utils::createSpriteFromBase64(nullptr), nullptr);
}

}  // namespace
