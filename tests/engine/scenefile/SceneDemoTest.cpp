// The timeline demonstration: tests/data/scenefile/demo.json (tools/scenefile/make_demo_scene.py)
// written by our writer, read from a file through the real reader, and drawn by the director
// into a 64 × 64 headless view at chosen moments of virtual time. The document slides a square
// with an ease, fades another, flips a sprite's frames, clicks, and loops by chaining its
// timeline to itself.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/app/Director.h"
#include "engine/core/RefPtr.h"
#include "engine/core/Scheduler.h"
#include "engine/scene/Scene.h"
#include "engine/scenefile/NodeLoaderLibrary.h"
#include "engine/scenefile/SceneActions.h"
#include "engine/scenefile/SceneAnimationManager.h"
#include "engine/scenefile/SceneReader.h"
#include "engine/scenefile/SceneSequence.h"
#include "tests/support/GLEngineTest.h"
#include "tests/support/ScratchDirectory.h"
#include "tests/support/StandardOutputCapture.h"
#include "tests/support/gl/GLTestContext.h"
#include "tests/support/gl/PixelImage.h"
#include "tools/scenefile/SceneJson.h"
#include "tools/scenefile/SceneWriter.h"

namespace scenefile {
namespace {

using test_support::Rgba;
using test_support::RgbaImage;

constexpr int kSize = test_support::kGLTestSurfaceSize;
constexpr float kFrame = 1.0f / 100.0f;
// Where the document puts its pieces (see the generator).
constexpr int kSliderRow = 52;
constexpr float kSlideDistance = 48.0f;
constexpr int kFaderX = 12, kFaderY = 12;
constexpr int kFlipperX = 44, kFlipperY = 16;

constexpr Rgba kRed{255, 0, 0, 255};
constexpr Rgba kGreen{0, 255, 0, 255};
constexpr Rgba kBlue{0, 0, 255, 255};

struct PlayedSound {
    std::string file;
    bool loop;
    float pitch, pan, gain;
};

bool near(Rgba actual, Rgba expected, int tolerance) {
    return std::abs(actual.r - expected.r) <= tolerance &&
           std::abs(actual.g - expected.g) <= tolerance &&
           std::abs(actual.b - expected.b) <= tolerance;
}

// The first column of the slider's row that shows its yellow, or -1.
int sliderLeftEdge(const RgbaImage& image) {
    for (int x = 0; x < image.width; ++x)
        if (near(image.at(x, kSliderRow), Rgba{255, 255, 0, 255}, 40)) return x;
    return -1;
}

// The first pixel column a square whose left side is at `left` covers.
int firstCoveredColumn(float left) { return static_cast<int>(std::ceil(left - 0.5f)); }

// The slider's left side `t` seconds into its eased-out slide (rate 2).
float easedSlide(float t) { return kSlideDistance * std::sqrt(std::clamp(t, 0.0f, 1.0f)); }

class SceneDemoTest : public test_support::DirectorViewTest {
  protected:
    void SetUp() override {
        DirectorViewTest::SetUp();
        if (HasFatalFailure()) return;
        director->setProjection(engine::Director::Projection::_2D);
        SceneSoundEffect::setPlayer(
            [this](const std::string& file, bool loop, float pitch, float pan, float gain) {
                sounds.push_back({file, loop, pitch, pan, gain});
            });
        const char* data = std::getenv("DDZ_TEST_DATA");
        ASSERT_NE(data, nullptr);
        dataRoot = std::string(data) + "/";
    }

    void TearDown() override {
        SceneSoundEffect::setPlayer(nullptr);
        // The document leaves while its timeline runs, as a screen does when it is replaced.
        if (root) root->removeFromParentAndCleanup(true);
        root = nullptr;
        reader = nullptr;
        DirectorViewTest::TearDown();
    }

    // Writes the demonstration with our writer and reads the file back through the reader.
    void readDemo() {
        std::ifstream in(dataRoot + "scenefile/demo.json");
        ASSERT_TRUE(in);
        const std::string json((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
        scenetool::Document document;
        std::string error;
        ASSERT_TRUE(scenetool::documentFromJson(json, document, error)) << error;
        const std::string file = scratch.write("demo.scnb", scenetool::encode(document));

        reader = engine::RefPtr<SceneReader>::adopt(new SceneReader(
            NodeLoaderLibrary::newDefaultNodeLoaderLibrary(), nullptr, nullptr, nullptr));
        reader->setSceneRootPath(dataRoot);
        test_support::StandardOutputCapture capture;
        root = reader->readNodeGraphFromFile(file.c_str(), nullptr, engine::Size(kSize, kSize));
        const std::string log = capture.text();
        ASSERT_NE(root, nullptr) << log;
        EXPECT_EQ(log, "");
        manager = dynamic_cast<SceneAnimationManager*>(root->getUserObject());
        ASSERT_NE(manager, nullptr);

        // The director draws when asked and leaves time to the test.
        engine::Scene* scene = engine::Scene::create();
        scene->addChild(root.get());
        test_support::runSceneNow(scene);
        director->pause();
        // The frame that only starts the actions.
        director->getScheduler()->update(0.0f);
    }

    void advanceTo(float until) {
        while (now + 1e-4f < until) {
            const float dt = std::min(kFrame, until - now);
            director->getScheduler()->update(dt);
            now += dt;
        }
    }

    // The frame at `time` seconds after the document was read; written out when a check of
    // the moment fails.
    RgbaImage frameAt(float time) {
        advanceTo(time);
        director->drawScene();
        return test_support::readPixels(0, 0, kSize, kSize);
    }

    void keepOnFailure(const RgbaImage& image, const std::string& moment) {
        if (!HasFailure() || written) return;
        written = true;
        const std::string path =
            test_support::pixelFailureDirectory() + "/scene_demo_" + moment + ".actual.png";
        test_support::writePng(path, image);
        ADD_FAILURE() << "frame at " << moment << " written to " << path;
    }

    test_support::ScratchDirectory scratch;
    std::string dataRoot;
    engine::RefPtr<SceneReader> reader;
    engine::RefPtr<engine::Node> root;
    SceneAnimationManager* manager = nullptr;
    std::vector<PlayedSound> sounds;
    float now = 0.0f;
    bool written = false;
};

TEST_F(SceneDemoTest, TheDemonstrationPlaysItsLoopInVirtualTime) {
    ASSERT_NO_FATAL_FAILURE(readDemo());

    // Auto-play put the first frames in place before the read returned.
    RgbaImage image = frameAt(0.0f);
    EXPECT_EQ(sliderLeftEdge(image), 0);
    EXPECT_TRUE(near(image.at(kFaderX, kFaderY), Rgba{255, 255, 255, 255}, 4));
    EXPECT_TRUE(near(image.at(kFlipperX, kFlipperY), kRed, 8));
    EXPECT_TRUE(sounds.empty());
    keepOnFailure(image, "0.00");

    image = frameAt(0.4f);
    EXPECT_TRUE(near(image.at(kFlipperX, kFlipperY), kRed, 8));
    ASSERT_EQ(sounds.size(), 1u);
    keepOnFailure(image, "0.40");

    // Mid-slide the ease-out is well ahead of a straight slide (which would be at 24), and
    // mid-fade the white square is half way to black.
    image = frameAt(0.5f);
    EXPECT_NEAR(sliderLeftEdge(image), firstCoveredColumn(easedSlide(0.5f)), 1);
    const Rgba faded = image.at(kFaderX, kFaderY);
    EXPECT_NEAR(faded.r, 128, 6);
    EXPECT_NEAR(faded.g, 128, 6);
    EXPECT_NEAR(faded.b, 128, 6);
    keepOnFailure(image, "0.50");

    // Frames flip at the end of their segments, not gradually.
    image = frameAt(0.75f);
    EXPECT_TRUE(near(image.at(kFlipperX, kFlipperY), kGreen, 8));
    EXPECT_NEAR(sliderLeftEdge(image), firstCoveredColumn(easedSlide(0.75f)), 1);
    keepOnFailure(image, "0.75");

    image = frameAt(1.25f);
    EXPECT_TRUE(near(image.at(kFlipperX, kFlipperY), kBlue, 8));
    EXPECT_EQ(sliderLeftEdge(image), static_cast<int>(kSlideDistance));
    EXPECT_TRUE(near(image.at(kFaderX, kFaderY), Rgba{0, 0, 0, 255}, 4));
    EXPECT_EQ(manager->getLastCompletedSequenceName(), "");
    keepOnFailure(image, "1.25");

    // At 1.5 s the timeline completes and starts itself again: everything is back at its
    // first frame and moving again. The restarted actions take their first step one frame
    // after the completion, hence the tolerance of the slide.
    image = frameAt(1.7f);
    EXPECT_EQ(manager->getLastCompletedSequenceName(), "loop");
    ASSERT_NE(manager->getRunningSequence(), nullptr);
    EXPECT_EQ(std::string(manager->getRunningSequence()->getName()), "loop");
    EXPECT_TRUE(near(image.at(kFlipperX, kFlipperY), kRed, 8));
    EXPECT_NEAR(sliderLeftEdge(image), firstCoveredColumn(easedSlide(0.2f)), 1);
    EXPECT_NEAR(image.at(kFaderX, kFaderY).r, 255 * 0.8, 8);
    EXPECT_EQ(sounds.size(), 1u);
    keepOnFailure(image, "1.70");

    image = frameAt(2.1f);
    EXPECT_TRUE(near(image.at(kFlipperX, kFlipperY), kGreen, 8));
    keepOnFailure(image, "2.10");

    // One click per pass, played plain whatever the keyframe asked for.
    ASSERT_EQ(sounds.size(), 2u);
    for (const PlayedSound& sound : sounds) {
        EXPECT_EQ(sound.file, "scenefile/click.wav");
        EXPECT_FALSE(sound.loop);
        EXPECT_EQ(sound.pitch, 1.0f);
        EXPECT_EQ(sound.pan, 0.0f);
        EXPECT_EQ(sound.gain, 1.0f);
    }
    EXPECT_TRUE(std::filesystem::exists(dataRoot + sounds[0].file));
}

}  // namespace
}  // namespace scenefile
