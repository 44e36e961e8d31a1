#include "engine/app/Application.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/app/Director.h"
#include "engine/core/NotificationCenter.h"
#include "engine/platform/linux/ApplicationState.h"
#include "engine/platform/linux/DirectorCaller.h"
#include "engine/platform/linux/PlatformProfile.h"
#include "engine/platform/linux/RunLoop.h"
#include "tests/support/EngineContext.h"

namespace {

using engine::Application;
using engine::DirectorCaller;
using engine::LanguageType;
using engine::PlatformProfile;
using engine::RunLoop;

// An application whose start-up answers what the test says and counts its calls.
class ScriptedApplication : public Application {
  public:
    explicit ScriptedApplication(bool startUp) : _startUp(startUp) {}
    bool applicationDidFinishLaunching() override {
        ++launches;
        return _startUp;
    }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}

    int launches = 0;

  private:
    bool _startUp;
};

class ApplicationTest : public test_support::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        DirectorCaller::setRunLoop(&_loop);
        _profile = PlatformProfile::current();
    }
    void TearDown() override {
        DirectorCaller::destroy();
        DirectorCaller::setRunLoop(nullptr);
        engine::ApplicationState::setActive(false);
        PlatformProfile::setCurrent(_profile);
        EngineTest::TearDown();
    }

    RunLoop _loop{RunLoop::TimeMode::Virtual};
    PlatformProfile _profile;
};

TEST_F(ApplicationTest, RunStartsTheFrameDriverOnlyWhenTheStartUpSucceeds) {
    for (const bool startUp : {false, true}) {
        ScriptedApplication application(startUp);
        EXPECT_EQ(Application::getInstance(), &application);
        EXPECT_EQ(application.run(), 0);
        EXPECT_EQ(application.launches, 1);
        EXPECT_EQ(DirectorCaller::sharedDirectorCaller()->hasDisplayLink(), startUp) << startUp;
        EXPECT_EQ(_loop.getDisplayLinkCount(), startUp ? 1u : 0u) << startUp;
        DirectorCaller::destroy();
    }
    EXPECT_EQ(Application::getInstance(), nullptr);
}

TEST_F(ApplicationTest, AnimationIntervalReachesTheDisplayLink) {
    ScriptedApplication application(true);
    application.run();
    application.setAnimationInterval(1.0f / 30.0f);
    EXPECT_EQ(DirectorCaller::sharedDirectorCaller()->interval(), 2);
    // The director's own interval goes the same way when its animation starts.
    engine::Director::getInstance()->setAnimationInterval(1.0f / 20.0f);
    engine::Director::getInstance()->startAnimation();
    EXPECT_EQ(DirectorCaller::sharedDirectorCaller()->interval(), 3);
}

TEST_F(ApplicationTest, LanguageComesFromTheFirstPreferredLanguage) {
    struct Case {
        const char* languages;
        const char* code;
        LanguageType language;
    } cases[] = {
        {"zh-Hans,en", "zh", LanguageType::CHINESE}, {"pt-BR", "pt", LanguageType::PORTUGUESE},
        {"en_GB", "en", LanguageType::ENGLISH},      {"nb", "nb", LanguageType::NORWEGIAN},
        {"bg", "bg", LanguageType::BULGARIAN},       {"sv-SE", "sv", LanguageType::ENGLISH},
        {"yue", "yu", LanguageType::ENGLISH},
    };
    ScriptedApplication application(false);
    for (const auto& c : cases) {
        PlatformProfile profile;
        ASSERT_TRUE(profile.apply("languages", c.languages));
        PlatformProfile::setCurrent(profile);
        EXPECT_STREQ(application.getCurrentLanguageCode(), c.code) << c.languages;
        EXPECT_EQ(application.getCurrentLanguage(), c.language) << c.languages;
    }
}

TEST_F(ApplicationTest, TargetPlatformFollowsTheIdiom) {
    ScriptedApplication application(false);
    PlatformProfile profile;
    PlatformProfile::setCurrent(profile);
    EXPECT_EQ(application.getTargetPlatform(), engine::ApplicationProtocol::Platform::PHONE);
    profile.apply("idiom", "tablet");
    PlatformProfile::setCurrent(profile);
    EXPECT_EQ(application.getTargetPlatform(), engine::ApplicationProtocol::Platform::TABLET);
}

TEST_F(ApplicationTest, OnlyWebUrlsOpen) {
    ScriptedApplication application(false);
    EXPECT_FALSE(application.openURL("file:///etc/passwd"));
    EXPECT_FALSE(application.openURL("javascript:alert(1)"));
    EXPECT_FALSE(application.openURL("-h"));
}

TEST_F(ApplicationTest, VersionIsEmptyUntilTheProgramGivesOne) {
    ScriptedApplication application(false);
    EXPECT_EQ(application.getVersion(), "");
    Application::setVersion("1.2.0");
    EXPECT_EQ(application.getVersion(), "1.2.0");
    Application::setVersion("");
}

}  // namespace
