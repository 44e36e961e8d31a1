/*
 * Tests the Configuration singleton before and after it gathers GPU information. It runs against
 * the real test GL surface and against a dispatch table whose extension text and integer queries a
 * fixture controls. Each test destroys the instance in SetUp and TearDown, so getInstance always
 * starts from the keys set at creation. The fake fixture swaps its table in with
 * GLDispatch::install and puts the previous one back. gatherWith recreates the instance before
 * each gather, so no result carries over from one extension text to the next.
 */
#include "engine/core/Configuration.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/EventCustom.h"
#include "engine/gl/GLDispatch.h"
#include "tests/support/gl/GLTestContext.h"

namespace {

using engine::Configuration;
using engine::Value;
namespace gles = engine::gles;

// The query name whose presence among the recorded integer queries shows that the sample limit was
// asked for.
constexpr GLenum kMaxSamplesQuery = 0x8D57;

class ConfigurationTest : public ::testing::Test {
  protected:
    void SetUp() override { Configuration::destroyInstance(); }
    void TearDown() override { Configuration::destroyInstance(); }
};

TEST_F(ConfigurationTest, BeforeGatheringOnlyTheCreationKeysAndDefaultsHold) {
    Configuration* config = Configuration::getInstance();
    // An absent key returns the given default; with no default, it reads as a null Value.
    EXPECT_EQ(config->getValue("engine.fps", Value(60)).asInt(), 60);
    EXPECT_EQ(config->getValue("engine.build_type").asString(), "RELEASE");
    EXPECT_EQ(config->getValue("engine.version").asString(), "engine-1.0.0");
    EXPECT_TRUE(config->getValue("engine.compiled_with_gl_state_cache").asBool());
    EXPECT_TRUE(config->getValue("gl.vendor").isNull());

    // Capability getters report zero or false until gatherGPUInfo runs, and each light limit
    // starts at 1.
    EXPECT_EQ(config->getMaxTextureSize(), 0);
    EXPECT_FALSE(config->supportsNPOT());
    EXPECT_FALSE(config->supportsPVRTC());
    EXPECT_FALSE(config->supportsATITC());
    EXPECT_FALSE(config->supportsBGRA8888());
    EXPECT_FALSE(config->supportsShareableVAO());
    EXPECT_EQ(config->getMaxPointLightNum(), 1);
    EXPECT_EQ(config->getMaxDirectionalLightNum(), 1);
    EXPECT_EQ(config->getMaxSpotLightNum(), 1);
}

TEST_F(ConfigurationTest, OwnsItsLoadedEventFromCreationToDestruction) {
    engine::EventCustom* event = Configuration::getInstance()->getLoadedEvent();
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->getType(), engine::Event::Type::CUSTOM);
    EXPECT_EQ(event->getEventName(), "config_file_loaded");

    // The extra reference lets the test see whether destroyInstance dropped the configuration's
    // own.
    event->retain();
    Configuration::destroyInstance();
    EXPECT_EQ(event->getReferenceCount(), 1u) << "the configuration let its event go";
    // A new instance creates its own event again.
    EXPECT_NE(Configuration::getInstance()->getLoadedEvent(), nullptr);
    event->release();
}

TEST_F(ConfigurationTest, InfoListsTheCreationKeysOneTabInside) {
    const std::string info = Configuration::getInstance()->getInfo();
    // rfind at position 0 checks that the text starts with a newline and an opening brace.
    EXPECT_EQ(info.rfind("\n{\n", 0), 0u) << info;
    EXPECT_EQ(info.substr(info.size() - 2), "}\n");
    for (const char* line :
         {"\tengine.version: engine-1.0.0\n", "\tengine.compiled_with_profiler: false\n",
          "\tengine.compiled_with_gl_state_cache: true\n", "\tengine.build_type: RELEASE\n"}) {
        EXPECT_NE(info.find(line), std::string::npos) << line;
    }
    // Seven newlines: the leading one, the brace line, four key lines and the closing brace, so no
    // other keys appear.
    EXPECT_EQ(std::count(info.begin(), info.end(), '\n'), 7);
}

TEST_F(ConfigurationTest, GatheringReadsTheRealContextAndLeavesNoErrorPending) {
    // gatherGPUInfo needs a current GL context, so the test stops if none can be made.
    ASSERT_NE(test_support::useGLTestSurface(), nullptr);
    Configuration* config = Configuration::getInstance();
    config->gatherGPUInfo();
    // Gathering must not leave a GL error pending for the next caller.
    EXPECT_EQ(gles::getError(), static_cast<GLenum>(GL_NO_ERROR));

    EXPECT_FALSE(config->getValue("gl.vendor").asString().empty());
    EXPECT_FALSE(config->getValue("gl.renderer").asString().empty());
    EXPECT_EQ(config->getValue("gl.version").asString().rfind("OpenGL ES", 0), 0u);

    GLint maxTextureSize = 0;
    gles::getIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize);
    // The cached getter, the stored key and a direct driver query must all agree.
    EXPECT_GE(config->getMaxTextureSize(), 2048);
    EXPECT_EQ(config->getMaxTextureSize(), maxTextureSize);
    EXPECT_EQ(config->getValue("gl.max_texture_size").asInt(), maxTextureSize);
    EXPECT_GE(config->getValue("gl.max_texture_units").asInt(), 8);
    // The key exists as an integer Value, however the limit was found.
    EXPECT_EQ(config->getValue("gl.max_samples_allowed").getType(), Value::Type::INTEGER);

    EXPECT_TRUE(config->supportsNPOT());
    EXPECT_TRUE(config->getValue("gl.supports_NPOT").asBool());
    // Mesa has the OES vertex-array-object extension.
    EXPECT_TRUE(config->supportsShareableVAO());
    EXPECT_FALSE(config->supportsETC());
    EXPECT_FALSE(config->supportsS3TC());

    Configuration::destroyInstance();
    EXPECT_TRUE(Configuration::getInstance()->getValue("gl.vendor").isNull())
        << "a new instance holds only the creation keys";
}

// A context whose extension text and sample-limit queries the test controls; everything else
// reaches the real driver.
struct FakeExtensions {
    // Static so that the plain function pointers in the dispatch table can reach them.
    static std::string text;
    static std::vector<GLenum> integerQueries;

    static const GLubyte* GL_APIENTRY getString(GLenum name) {
        // Only the extension string is faked; every other name goes to the native table.
        if (name == GL_EXTENSIONS) return reinterpret_cast<const GLubyte*>(text.c_str());
        return engine::GLDispatch::native().getString(name);
    }
    static void GL_APIENTRY getIntegerv(GLenum name, GLint* data) {
        // Each integer query is recorded before being passed on, so tests can tell which names
        // were asked.
        integerQueries.push_back(name);
        engine::GLDispatch::native().getIntegerv(name, data);
    }
};
std::string FakeExtensions::text;
std::vector<GLenum> FakeExtensions::integerQueries;

class FakeExtensionTest : public ConfigurationTest {
  protected:
    void SetUp() override {
        ConfigurationTest::SetUp();
        ASSERT_NE(test_support::useGLTestSurface(), nullptr);
        // Starts from a copy of the native table, so every entry not replaced still reaches the
        // driver.
        table = engine::GLDispatch::native();
        table.getString = &FakeExtensions::getString;
        table.getIntegerv = &FakeExtensions::getIntegerv;
        // install returns the table that was in use, which TearDown restores.
        previous = engine::GLDispatch::install(&table);
    }
    void TearDown() override {
        // The table is restored before the base TearDown destroys the instance.
        engine::GLDispatch::install(previous);
        ConfigurationTest::TearDown();
    }

    Configuration* gatherWith(const std::string& extensions) {
        FakeExtensions::text = extensions;
        FakeExtensions::integerQueries.clear();
        // Destroyed first so the new instance gathers from this extension text alone.
        Configuration::destroyInstance();
        Configuration* config = Configuration::getInstance();
        config->gatherGPUInfo();
        return config;
    }

    bool queriedSamples() const {
        const auto& queries = FakeExtensions::integerQueries;
        return std::find(queries.begin(), queries.end(), kMaxSamplesQuery) != queries.end();
    }

    engine::GLDispatch table{};
    const engine::GLDispatch* previous = nullptr;
};

TEST_F(FakeExtensionTest, ExtensionNamesCountAsPresentAnywhereInTheText) {
    Configuration* config = gatherWith(
        "GL_OES_vertex_array_object GL_IMG_texture_format_BGRA8888 "
        "GL_IMG_texture_compression_pvrtc GL_AMD_compressed_ATC_texture");
    EXPECT_TRUE(config->supportsShareableVAO());
    EXPECT_TRUE(config->supportsBGRA8888());
    EXPECT_TRUE(config->supportsPVRTC());
    EXPECT_TRUE(config->supportsATITC());
    // A key whose extension is absent is still stored, and it reads false.
    EXPECT_FALSE(config->getValue("gl.supports_OES_depth24").asBool());

    config = gatherWith("GL_OES_compressed_ETC1_RGB8_texture GL_EXT_texture_compression_s3tc");
    EXPECT_TRUE(config->getValue("gl.supports_ETC1").asBool());
    EXPECT_TRUE(config->getValue("gl.supports_S3TC").asBool());
    // supportsETC and supportsS3TC stay false even though the stored keys are true.
    EXPECT_FALSE(config->supportsETC());
    EXPECT_FALSE(config->supportsS3TC());
    // This text lacks the vertex-array extension, so shareable VAO support drops to false.
    EXPECT_FALSE(config->supportsShareableVAO());

    // An empty extension text still stores every support key as a false BOOLEAN.
    config = gatherWith("");
    for (const char* key : {"gl.supports_ETC1", "gl.supports_S3TC", "gl.supports_ATITC",
                            "gl.supports_PVRTC", "gl.supports_BGRA8888",
                            "gl.supports_discard_framebuffer", "gl.supports_vertex_array_object",
                            "gl.supports_OES_depth24", "gl.supports_OES_packed_depth_stencil"}) {
        ASSERT_EQ(config->getValue(key).getType(), Value::Type::BOOLEAN) << key;
        EXPECT_FALSE(config->getValue(key).asBool()) << key;
    }
    // NPOT support does not come from the extension text.
    EXPECT_TRUE(config->supportsNPOT());
}

TEST_F(FakeExtensionTest, TheSampleLimitIsAskedOnlyOfContextsWithMultisampling) {
    Configuration* config = gatherWith("GL_OES_depth24");
    // Without the multisampling extension, the sample limit is never queried and its key reads 0.
    EXPECT_FALSE(queriedSamples());
    EXPECT_EQ(config->getValue("gl.max_samples_allowed").asInt(), 0);
    EXPECT_EQ(gles::getError(), static_cast<GLenum>(GL_NO_ERROR));

    // Naming the multisampling extension is enough to trigger the query.
    gatherWith("GL_EXT_multisampled_render_to_texture");
    EXPECT_TRUE(queriedSamples());
    EXPECT_EQ(gles::getError(), static_cast<GLenum>(GL_NO_ERROR)) << "probe errors are drained";
}

}  // namespace
