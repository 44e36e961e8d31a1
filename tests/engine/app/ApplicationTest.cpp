/*
 * Tests the Linux application through a subclass whose launch result each test picks. Every test
 * points the shared frame driver at its own virtual-time run loop and saves the current platform
 * profile. Teardown destroys the driver, marks the application inactive and puts the saved profile
 * back, so a profile a test installs does not reach the next test. The checks cover when the
 * display link starts, how an animation interval becomes a count of refreshes, the language and
 * platform read from the profile, which URLs open, the version, and the text input given to the
 * launch's GL view.
 */
#include "engine/app/Application.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/app/Director.h"
#include "engine/core/AutoreleasePool.h"
#include "engine/core/NotificationCenter.h"
#include "engine/core/PoolManager.h"
#include "engine/platform/linux/ApplicationState.h"
#include "engine/platform/linux/DirectorCaller.h"
#include "engine/platform/linux/GLViewImpl.h"
#include "engine/platform/linux/PlatformProfile.h"
#include "engine/platform/linux/RunLoop.h"
#include "engine/platform/linux/TextInputLinux.h"
#include "engine/ui/TextFieldOverlay.h"
#include "engine/ui/TextInputHost.h"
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
    // Counts each launch, so a test can see that run() launched once, and returns the result the
    // test chose.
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
        // Runs before any test calls run(), so the display link a successful launch adds is
        // counted on _loop.
        useTestLoop();
        _profile = PlatformProfile::current();
    }
    void TearDown() override {
        // Drops the shared driver, so the next test's SetUp wires a fresh one to that test's loop.
        DirectorCaller::destroy();
        engine::ApplicationState::setActive(false);
        PlatformProfile::setCurrent(_profile);
        EngineTest::TearDown();
    }

    // The shared driver fires on the test's loop.
    void useTestLoop() { DirectorCaller::sharedDirectorCaller()->setRunLoop(&_loop); }

    RunLoop _loop{RunLoop::TimeMode::Virtual};
    PlatformProfile _profile;
};

TEST_F(ApplicationTest, RunStartsTheFrameDriverOnlyWhenTheStartUpSucceeds) {
    // One pass per launch result. Both passes reuse the same fixture loop, so the link count at
    // the end of a pass covers only that pass.
    for (const bool startUp : {false, true}) {
        ScriptedApplication application(startUp);
        // Building the application makes it the instance. After each pass's application is
        // destroyed the instance is null again, as the last check shows.
        EXPECT_EQ(Application::getInstance(), &application);
        // A failed launch still returns 0; only the display link shows the difference.
        EXPECT_EQ(application.run(), 0);
        EXPECT_EQ(application.launches, 1);
        EXPECT_EQ(DirectorCaller::sharedDirectorCaller()->hasDisplayLink(), startUp) << startUp;
        EXPECT_EQ(_loop.getDisplayLinkCount(), startUp ? 1u : 0u) << startUp;
        DirectorCaller::destroy();
        // The driver made after destroy() is not on the test's loop until this call rewires it.
        useTestLoop();
    }
    EXPECT_EQ(Application::getInstance(), nullptr);
}

TEST_F(ApplicationTest, AnimationIntervalReachesTheDisplayLink) {
    ScriptedApplication application(true);
    application.run();
    application.setAnimationInterval(1.0f / 30.0f);
    // With a 60 Hz refresh, 1/30 s is (1/30)/(1/60) = 2 refreshes. Below, 1/20 s gives 3.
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
    // A default profile counts as a phone; only the "tablet" idiom gives TABLET.
    EXPECT_EQ(application.getTargetPlatform(), engine::ApplicationProtocol::Platform::PHONE);
    profile.apply("idiom", "tablet");
    PlatformProfile::setCurrent(profile);
    EXPECT_EQ(application.getTargetPlatform(), engine::ApplicationProtocol::Platform::TABLET);
}

TEST_F(ApplicationTest, OnlyWebUrlsOpen) {
    ScriptedApplication application(false);
    // Neither file nor javascript URLs open, and neither does a bare word that starts with a dash.
    EXPECT_FALSE(application.openURL("file:///etc/passwd"));
    EXPECT_FALSE(application.openURL("javascript:alert(1)"));
    EXPECT_FALSE(application.openURL("-h"));
}

TEST_F(ApplicationTest, VersionIsEmptyUntilTheProgramGivesOne) {
    ScriptedApplication application(false);
    EXPECT_EQ(application.getVersion(), "");
    // The version is static and shared, so the test puts back the empty version for the tests
    // after it.
    Application::setVersion("1.2.0");
    EXPECT_EQ(application.getVersion(), "1.2.0");
    Application::setVersion("");
}

// The start-up's GL view gets its keyboard and text input: a keyboard of the profile's
// height that the game's own request for the keyboard brings up, the view as the edit boxes'
// host, and a steady caret headless. A desktop profile (height 0) has no keyboard to show.
TEST_F(ApplicationTest, TheStartUpsViewGetsKeyboardAndTextInputFromTheProfile) {
    // 216 is a phone-like keyboard height. 0 is the desktop case, where a request for the keyboard
    // shows nothing.
    for (const float height : {216.0f, 0.0f}) {
        PlatformProfile profile;
        ASSERT_TRUE(profile.apply("keyboard_height", std::to_string(height)));
        PlatformProfile::setCurrent(profile);
        struct ViewApplication : ScriptedApplication {
            ViewApplication() : ScriptedApplication(true) {}
            bool applicationDidFinishLaunching() override {
                // A headless 480x320 view. The launch succeeds only if the view was made, so run()
                // starts the driver only with a view.
                view = engine::GLViewImpl::createWithRect("app", engine::Rect(0, 0, 480, 320), 1.0f,
                                                          engine::EAGLView::SurfaceKind::Headless);
                engine::Director::getInstance()->setOpenGLView(view);
                return view != nullptr;
            }
            engine::GLViewImpl* view = nullptr;
        } application;
        application.run();
        ASSERT_NE(application.view, nullptr);
        engine::TextInputLinux* input = application.view->getTextInput();
        ASSERT_NE(input, nullptr);
        EXPECT_EQ(engine::ui::getTextInputHost(), input);
        EXPECT_FLOAT_EQ(input->keyboardHeight(), height);
        // Headless, the caret does not blink.
        EXPECT_FALSE(engine::ui::TextFieldOverlay::getInstance()->isCaretBlinking());

        // The game's request for the keyboard makes the GL view the text responder, even when no
        // keyboard can be shown.
        application.view->setIMEKeyboardState(true);
        EXPECT_EQ(engine::ui::TextResponder::holder(), engine::ui::TextResponder::Holder::GL_VIEW);
        EXPECT_EQ(input->isKeyboardShown(), height > 0) << height;
        application.view->setIMEKeyboardState(false);
        EXPECT_FALSE(input->isKeyboardShown());

        Application::installTextInput(application.view);  // a second call changes nothing
        EXPECT_EQ(application.view->getTextInput(), input);
        // Detaching the view and clearing the autorelease pool lets the view go. The host check
        // then shows that the text input was released along with it.
        engine::Director::getInstance()->setOpenGLView(nullptr);
        engine::PoolManager::getInstance()->getCurrentPool()->clear();
        EXPECT_EQ(engine::ui::getTextInputHost(), nullptr) << "the input went with its view";
        DirectorCaller::destroy();
    }
}

}  // namespace
