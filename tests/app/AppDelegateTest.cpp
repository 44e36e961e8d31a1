// The application shell in the test process: the start-up's settings and volumes, going to
// the background and back, the URLs that open the application, the view controller.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "app/AppController.h"
#include "app/AppDelegate.h"
#include "app/RootViewController.h"
#include "engine/app/Director.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "engine/core/FileUtils.h"
#include "engine/core/NotificationCenter.h"
#include "engine/core/UserDefault.h"
#include "engine/network/HttpClient.h"
#include "engine/renderer/TextureCache.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SpriteFrameCache.h"
#include "game/Login/IndexScene.h"
#include "game/Login/LoginLayer.h"
#include "game/Login/linux/CrashReporter.h"
#include "game/Login/linux/Native_natv.h"
#include "game/Login/linux/WXApi.h"
#include "tests/support/EngineContext.h"
#include "tests/support/FakeGLView.h"
#include "tests/support/ScratchDirectory.h"
#include "tests/support/gl/GLTestContext.h"

namespace {

// These are the sizes of the GL test surface and the fake view. The start-up is expected to set
// the same 960x640 design resolution.
constexpr float kWidth = 960.0f;
constexpr float kHeight = 640.0f;

// One launch of the game in a fresh engine: the settings directory and resources of a scratch
// directory, a fake view on the shared context, the start-up run, the hall's scene entered.
class Launch {
  public:
    // _context is built first, from contextOptions, so the directories and environment are in
    // place before the engine context exists. The GL surface and the fake view follow, at the same
    // size.
    explicit Launch(const test_support::ScratchDirectory& scratch)
        : _context(contextOptions(scratch)) {
        test_support::useGLTestSurface(static_cast<int>(kWidth), static_cast<int>(kHeight));
        view = test_support::FakeGLView::install(kWidth, kHeight, true);
    }
    // Destroys the singletons that the start-up creates, so the next Launch begins fresh. The
    // members, _context included, are destroyed after this body runs.
    ~Launch() {
        Native_natv::destroyInstance();
        engine::network::HttpClient::destroyInstance();
        sound::SimpleAudioEngine::end();
        engine::UserDefault::destroyInstance();
    }

    // After a successful start-up, setNextScene makes the queued scene the running one. Callers
    // can then read getRunningScene without running a frame; a failed start-up returns false
    // before that.
    bool start() {
        if (!AppController::appDelegate().application().applicationDidFinishLaunching()) {
            return false;
        }
        engine::Director::getInstance()->setNextScene();
        return true;
    }

    // Set by the constructor. Tests read its design size, resolution policy and swap count.
    test_support::FakeGLView* view = nullptr;

  private:
    // Static because it runs in the member initializer, before the object exists. DDZ_RESOURCES is
    // overwritten. ALSOFT_DRIVERS selects OpenAL Soft's null output only if the environment has
    // not already chosen one.
    static test_support::EngineContext::Options contextOptions(
        const test_support::ScratchDirectory& scratch) {
        scratch.useForEngineDirectories();
        std::filesystem::create_directories(scratch.path("cache"));
        setenv("DDZ_RESOURCES", DDZ_APP_RESOURCES, 1);
        setenv("ALSOFT_DRIVERS", "null", 0);
        test_support::EngineContext::Options options;
        options.gl = true;
        return options;
    }

    test_support::EngineContext _context;
};

// Returns the first child of the first IndexScene child that has children, cast to LoginLayer. It
// returns nullptr when there is no running scene, no such child, or that child is not a
// LoginLayer.
LoginLayer* runningHall() {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (scene == nullptr) return nullptr;
    for (engine::Node* child : scene->getChildren()) {
        if (dynamic_cast<IndexScene*>(child) && child->getChildrenCount() > 0) {
            return dynamic_cast<LoginLayer*>(child->getChildren().at(0));
        }
    }
    return nullptr;
}

// An empty optional leaves the key unset. In "sound off, music 0.4" the absent effects volume is
// written back as 1.0, and both engine volumes are 0 because sound is off. In "sound on, effects
// 0.3" the engine plays at 1.0, not at the stored 0.3.
TEST(AppDelegate, TheStartUpWritesTheStoredVolumesBackAndSoundOnDecidesTheEngines) {
    const struct {
        const char* name;
        std::optional<bool> soundOn;
        std::optional<float> music;
        std::optional<float> effects;
        float storedMusic, storedEffects, engineMusic, engineEffects;
    } rows[] = {
        {"fresh", {}, {}, {}, 1.0f, 1.0f, 1.0f, 1.0f},
        {"sound off, music 0.4", false, 0.4f, {}, 0.4f, 1.0f, 0.0f, 0.0f},
        {"sound on, effects 0.3", true, {}, 0.3f, 1.0f, 0.3f, 1.0f, 1.0f},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        test_support::ScratchDirectory scratch;
        Launch launch(scratch);
        engine::UserDefault* defaults = engine::UserDefault::getInstance();
        if (row.soundOn) defaults->setBoolForKey("soundon", *row.soundOn);
        if (row.music) defaults->setFloatForKey("bgSoundVolume", *row.music);
        if (row.effects) defaults->setFloatForKey("effectSoundVolume", *row.effects);
        // Flushing and then destroying the instance makes the start-up read these values from the
        // file, not from a live instance.
        defaults->flush();
        engine::UserDefault::destroyInstance();

        ASSERT_TRUE(launch.start());
        // Read back from the file, as the next run reads it.
        engine::UserDefault::destroyInstance();
        defaults = engine::UserDefault::getInstance();
        EXPECT_FLOAT_EQ(defaults->getFloatForKey("bgSoundVolume", -1.0f), row.storedMusic);
        EXPECT_FLOAT_EQ(defaults->getFloatForKey("effectSoundVolume", -1.0f), row.storedEffects);
        sound::SimpleAudioEngine* audio = sound::SimpleAudioEngine::getInstance();
        EXPECT_FLOAT_EQ(audio->getBackgroundMusicVolume(), row.engineMusic);
        EXPECT_FLOAT_EQ(audio->getEffectsVolume(), row.engineEffects);
    }
}

// Resetting the reporter and setting its id before the start-up lets the test check one start and
// the id it was given.
TEST(AppDelegate, TheStartUpSetsTheEngineUpForTheHall) {
    CrashReporter::reset();
    AppDelegate::setReporterId("reporter-7");
    test_support::ScratchDirectory scratch;
    Launch launch(scratch);
    ASSERT_TRUE(launch.start());

    engine::Director* director = engine::Director::getInstance();
    EXPECT_FALSE(director->isDisplayStats());
    // This is 60 frames per second.
    EXPECT_FLOAT_EQ(director->getAnimationInterval(), 1.0f / 60.0f);
    EXPECT_EQ(launch.view->getDesignResolutionSize(), engine::Size(kWidth, kHeight));
    EXPECT_EQ(launch.view->getResolutionPolicy(), engine::ResolutionPolicy::EXACT_FIT);
    // The search path "ui" finds the hall's scene file by its bare name.
    EXPECT_EQ(engine::FileUtils::getInstance()->fullPathForFilename("login.scnb"),
              std::string(DDZ_APP_RESOURCES) + "/ui/login.scnb");

    EXPECT_EQ(CrashReporter::startCount(), 1);
    EXPECT_EQ(CrashReporter::reporterId(), "reporter-7");
    EXPECT_FALSE(CrashReporter::debugMode());

    engine::TextureCache* textures = director->getTextureCache();
    // Textures are keyed by full path, so each key is looked up through fullPathForFilename.
    for (const char* file : {"ui/card.png", "ui/clock.png", "ui/loading.pvr.ecz", "ui/light.png"}) {
        EXPECT_NE(
            textures->getTextureForKey(engine::FileUtils::getInstance()->fullPathForFilename(file)),
            nullptr)
            << file;
    }
    engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
    for (const char* frame : {"cardfront.png", "clock1.png", "loading0010.png", "b0001.png"}) {
        EXPECT_NE(frames->getSpriteFrameByName(frame), nullptr) << frame;
    }
    EXPECT_EQ(engine::network::HttpClient::getInstance()->getCookieFilename(),
              engine::FileUtils::getInstance()->getWritablePath() + "cookieFile.txt");

    LoginLayer* hall = runningHall();
    ASSERT_NE(hall, nullptr);
    // A fresh scratch directory has no stored settings, so the hall sees its first start.
    EXPECT_TRUE(hall->isFirstStart());
    // Clears the static id so later start-ups do not inherit it.
    AppDelegate::setReporterId("");
}

TEST(AppDelegate, GoingToTheBackgroundAndBackKeepsTheScene) {
    test_support::ScratchDirectory scratch;
    Launch launch(scratch);
    AppController controller;
    // The controller must observe before the notifications are posted, or the director would not
    // react to them.
    controller.observeLifecycle();
    ASSERT_TRUE(launch.start());
    auto* director = dynamic_cast<engine::DisplayLinkDirector*>(engine::Director::getInstance());
    ASSERT_NE(director, nullptr);
    engine::Scene* scene = director->getRunningScene();
    LoginLayer* hall = runningHall();
    ASSERT_NE(hall, nullptr);
    // One frame sets the baseline swap count.
    director->mainLoop();
    const int swaps = launch.view->swaps;

    // In the background the director is invalid, and a main-loop pass draws nothing: the swap
    // count stays the same.
    engine::NotificationCenter::getInstance().post(AppController::kDidEnterBackground);
    EXPECT_TRUE(director->isInvalid());
    director->mainLoop();
    EXPECT_EQ(launch.view->swaps, swaps);

    // In the foreground one pass swaps once, and the scene and hall are the same objects as
    // before.
    engine::NotificationCenter::getInstance().post(AppController::kWillEnterForeground);
    EXPECT_FALSE(director->isInvalid());
    director->mainLoop();
    EXPECT_EQ(launch.view->swaps, swaps + 1);
    EXPECT_EQ(director->getRunningScene(), scene);
    EXPECT_EQ(runningHall(), hall);
}

// Every URL is passed to WXApi whatever its scheme. With no app registered here, openURL reports
// neither as handled.
TEST(AppController, EveryOpeningUrlGoesToTheMessagingSdkAlone) {
    WXApi::clearHandledURLs();
    AppController controller;
    EXPECT_FALSE(controller.openURL("wx1234://pay/?returnKey=&ret=0"));
    EXPECT_FALSE(controller.openURL("https://example.com/"));
    EXPECT_EQ(WXApi::handledURLs(),
              (std::vector<std::string>{"wx1234://pay/?returnKey=&ret=0", "https://example.com/"}));
    WXApi::clearHandledURLs();
}

TEST(AppController, APaymentAnswerThatOpensTheApplicationReachesThePaymentBridge) {
    test_support::ScratchDirectory scratch;
    Launch launch(scratch);
    WXApi::reset();
    WXApi::setConfirmWithAlert(false);
    // Registering "wx1234" makes URLs with that scheme handled.
    ASSERT_TRUE(WXApi::registerApp("wx1234", "kravo"));
    AppController controller;
    // The messaging application's answer: the payment bridge shows its outcome.
    EXPECT_TRUE(controller.openURL("wx1234://pay/?returnKey=&ret=-2&errStr=%E5%8F%96%E6%B6%88"));
    const Native_natv::Alert* alert = Native_natv::sharedInstance()->alert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title, "支付结果");
    EXPECT_EQ(alert->message, "支付结果：失败！retcode = -2, retstr = 取消");
    // Another application's URL is not the SDK's to handle.
    EXPECT_FALSE(controller.openURL("wx9999://pay/?ret=0"));
    // Clears the registration and the recorded state for other tests.
    WXApi::reset();
}

TEST(RootViewController, AllowsTheLandscapeOrientationsAndHidesTheStatusBar) {
    RootViewController controller;
    const struct {
        int orientation;
        bool allowed;
    } rows[] = {{RootViewController::kPortrait, false},
                {RootViewController::kPortraitUpsideDown, false},
                {RootViewController::kLandscapeRight, true},
                {RootViewController::kLandscapeLeft, true},
                {0, false}};
    // 0 is no listed orientation and is refused, like both portrait orientations.
    for (const auto& row : rows) {
        EXPECT_EQ(controller.shouldAutorotateToInterfaceOrientation(row.orientation), row.allowed)
            << row.orientation;
    }
    EXPECT_EQ(controller.supportedInterfaceOrientations(), 26u);
    EXPECT_TRUE(controller.shouldAutorotate());
    EXPECT_TRUE(controller.prefersStatusBarHidden());
}

}  // namespace
