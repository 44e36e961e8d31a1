// The native facade: the activity indicator and the alert with their state machines, drawn
// by the overlay over every scene, the alert taking touches first; opening addresses; the
// device identifier.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/Director.h"
#include "engine/core/RefPtr.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Scene.h"
#include "game/Login/Native.h"
#include "game/Login/linux/NativeOverlay.h"
#include "game/Login/linux/Native_natv.h"
#include "tests/game/Login/HallTest.h"
#include "tests/support/StandardOutputCapture.h"
#include "tests/support/gl/PixelImage.h"

namespace {

using engine::Vec2;
using hall_test::addMenu;
using hall_test::HallTest;

// Records each button index the alert reports, in order, so a test can check both that a press
// arrives and that it arrives only once.
struct Clicks : AlertViewDelegate {
    virtual ~Clicks() = default;
    std::vector<int> buttons;
    void alertButtonClicked(int index) override { buttons.push_back(index); }
};

class NativeTest : public HallTest {
  protected:
    // An empty scene runs first, so the overlay has a scene to draw over and taps have a scene to
    // reach; native is the shared instance that every Native call goes through.
    void SetUp() override {
        HallTest::SetUp();
        scene = engine::Scene::create();
        test_support::runSceneNow(scene.get());
        native = Native_natv::sharedInstance();
    }
    void TearDown() override {
        scene = nullptr;
        HallTest::TearDown();
    }
    NativeOverlay* overlay() const { return native->overlay(); }

    engine::RefPtr<engine::Scene> scene;
    Native_natv* native = nullptr;
};

// Showing is not counted: two shows followed by one hide leave no indicator. The overlay is the
// director's notification node, which is how it draws over any scene; its last child is gone only
// after the second hide.
TEST_F(NativeTest, TwoShowsLeaveOneIndicatorThatOneHideRemoves) {
    Native::showActivityIndicator();
    Native::showActivityIndicator();
    EXPECT_TRUE(native->hasActivityIndicator());
    ASSERT_NE(overlay(), nullptr);
    EXPECT_EQ(engine::Director::getInstance()->getNotificationNode(), overlay());
    EXPECT_TRUE(overlay()->isIndicatorShown());
    EXPECT_EQ(overlay()->getChildrenCount(), 1);
    Native::hideActivityIndicator();
    EXPECT_FALSE(native->hasActivityIndicator());
    EXPECT_FALSE(overlay()->isIndicatorShown());
    Native::hideActivityIndicator();
    EXPECT_EQ(overlay()->getChildrenCount(), 0);
}

// A createAlert while an alert is up is ignored, so the message stays "first". Cancelling drops
// the alert without calling its listener. Null texts give an empty title and no buttons.
// addAlertButton returns the new button's index, counting from 0, and the count starts again from
// 0 after a cancel.
TEST_F(NativeTest, AnAlertIsMadeOnlyWhenNoneIsUpAndCancelledWithoutTellingItsListener) {
    Clicks clicks;
    Native::createAlert("购买失败", "first", "OK");
    Native::showAlert(&clicks);
    Native::createAlert("other", "second", "Cancel");
    ASSERT_NE(native->alert(), nullptr);
    EXPECT_EQ(native->alert()->message, "first");
    EXPECT_TRUE(overlay()->isAlertShown());

    Native::cancelAlert();
    EXPECT_EQ(native->alert(), nullptr);
    EXPECT_FALSE(overlay()->isAlertShown());
    EXPECT_TRUE(clicks.buttons.empty());

    Native::createAlert(nullptr, nullptr, nullptr);
    ASSERT_NE(native->alert(), nullptr);
    EXPECT_EQ(native->alert()->title, "");
    EXPECT_TRUE(native->alert()->buttons.empty());
    EXPECT_FALSE(native->alert()->shown);
    EXPECT_EQ(native->addAlertButton("A"), 0);
    EXPECT_EQ(native->addAlertButton("B"), 1);
    Native::cancelAlert();
    EXPECT_EQ(native->addAlertButton("C"), 0);
}

// Runs with a listener and with a null one. The second press on index 1 comes after the alert is
// gone, so it reaches nobody and the listener's record stays at one entry, or none.
TEST_F(NativeTest, APressedButtonTellsTheListenerOnceAndTheAlertGoes) {
    for (const bool withListener : {true, false}) {
        SCOPED_TRACE(withListener);
        Clicks clicks;
        Native::createAlert("title", "message", "OK");
        native->addAlertButton("Retry");
        Native::showAlert(withListener ? &clicks : nullptr);
        native->alertViewClickedButtonAtIndex(1);
        EXPECT_EQ(native->alert(), nullptr);
        EXPECT_EQ(clicks.buttons, withListener ? std::vector<int>{1} : std::vector<int>{});
        native->alertViewClickedButtonAtIndex(1);
        EXPECT_EQ(clicks.buttons.size(), withListener ? 1u : 0u);
    }
}

// The menu item covers the whole 960x640 window, so any tap the scene received would press it. The
// tap at (20, 20) lies outside the alert box and must still be swallowed. buttonRect(1) comes from
// the overlay's own layout, so the second tap lands on the centre of the "再试一次" button.
TEST_F(NativeTest, AnAlertTakesEveryTouchFirstAndATapOnAButtonPressesIt) {
    int presses = 0;
    auto* item = engine::MenuItem::create([&presses](engine::Ref*) { ++presses; });
    item->setContentSize(engine::Size(960, 640));
    item->setPosition(Vec2(480, 320));
    addMenu(scene.get(), item);

    Clicks clicks;
    Native::createAlert("购买失败", "the store refused the payment", "OK");
    native->addAlertButton("再试一次");
    Native::showAlert(&clicks);
    const engine::Rect second = overlay()->buttonRect(1);
    ASSERT_GT(second.size.width, 0);
    tap(Vec2(20, 20));
    EXPECT_EQ(presses, 0);
    EXPECT_TRUE(clicks.buttons.empty());
    tap(Vec2(second.getMidX(), second.getMidY()));
    EXPECT_EQ(clicks.buttons, std::vector<int>{1});
    EXPECT_EQ(presses, 0);
    // Gone: the scene has its touches again.
    tap(Vec2(20, 20));
    EXPECT_EQ(presses, 1);
}

// Each check reads pixels after one mainLoop frame. (215, 320) lies inside the alert box, and its
// paper colour must match within 3 per channel. The indicator is sampled in a 100x100 square
// centred on the window's centre (480, 320), and more than 200 of its pixels must have red above
// 150. After the hide, the pixel 27 to the right of the centre must be dark.
TEST_F(NativeTest, TheIndicatorAndTheAlertAreDrawnOverTheScene) {
    Native::createAlert("提示", "message", "OK");
    Native::showAlert(nullptr);
    engine::Director* director = engine::Director::getInstance();
    director->mainLoop();
    // The box's paper colour beside its text, and the window dimmed around it.
    const test_support::Rgba paper = test_support::readPixels(215, 320, 1, 1).at(0, 0);
    EXPECT_NEAR(paper.r, 247, 3);
    EXPECT_NEAR(paper.g, 237, 3);
    EXPECT_NEAR(paper.b, 214, 3);
    Native::cancelAlert();

    Native::showActivityIndicator();
    director->mainLoop();
    const test_support::RgbaImage ring = test_support::readPixels(430, 270, 100, 100);
    int bright = 0;
    for (int y = 0; y < ring.height; ++y) {
        for (int x = 0; x < ring.width; ++x) bright += ring.at(x, y).r > 150;
    }
    EXPECT_GT(bright, 200);
    Native::hideActivityIndicator();
    director->mainLoop();
    EXPECT_LT(test_support::readPixels(480 + 27, 320, 1, 1).at(0, 0).r, 50);
}

// The launcher is replaced, so no browser starts; it records each argv it would have run. A null
// address launches nothing. The refused list covers a file path, a script, another scheme, an
// https address hiding a newline and an empty string. The log must give the reason but never the
// refused path. The accepted address, which contains shell characters, arrives whole as one
// argument after "xdg-open".
TEST_F(NativeTest, OnlyHttpAndHttpsAddressesReachTheBrowserAsOneArgument) {
    std::vector<std::vector<std::string>> launched;
    native->setLauncher([&launched](const std::vector<std::string>& argv) {
        launched.push_back(argv);
        return true;
    });
    Native::openURL(nullptr);
    EXPECT_TRUE(launched.empty());

    test_support::StandardOutputCapture capture;
    for (const char* refused : {"file:///etc/passwd", "javascript:alert(1)", "ddz://x",
                                "https://example.com/\n--flag", ""}) {
        Native::openURL(refused);
    }
    EXPECT_TRUE(launched.empty());
    const std::string log = capture.text();
    EXPECT_EQ(log.find("/etc/passwd"), std::string::npos) << log;
    EXPECT_NE(log.find("not http or https"), std::string::npos) << log;

    const std::string page = "https://example.com/download?a=1&b=2;rm -rf";
    Native::openURL(page.c_str());
    ASSERT_EQ(launched.size(), 1u);
    EXPECT_EQ(launched[0], (std::vector<std::string>{"xdg-open", page}));
}

// The machine id is written with a trailing newline. The identifier is 32 uppercase hex characters
// and is the same on a second call. The uppercase id without a newline gives the same digest, so
// letter case and the newline do not change it. The result is not the id itself, and a different
// id gives a different digest.
TEST_F(NativeTest, TheDeviceIdentifierIsAStableDigestOfTheMachineIdOrTheSetting) {
    const std::string id = "0123456789abcdef0123456789abcdef\n";
    native->setMachineIdPath(scratch.write("machine-id", id));
    const std::string first = Native::getDeviceIdentifier();
    ASSERT_EQ(first.size(), 32u);
    for (const char c : first) {
        EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')) << first;
    }
    EXPECT_EQ(Native::getDeviceIdentifier(), first);
    EXPECT_EQ(Native_natv::identifierFromMachineId("0123456789ABCDEF0123456789ABCDEF"), first);
    EXPECT_NE(first, "0123456789ABCDEF0123456789ABCDEF");
    EXPECT_NE(Native_natv::identifierFromMachineId("fedcba9876543210fedcba9876543210"), first);

    // A missing file and a blank file both give an empty identifier, and the log never holds the
    // good one.
    test_support::StandardOutputCapture capture;
    native->setMachineIdPath(scratch.path("missing"));
    EXPECT_STREQ(Native::getDeviceIdentifier(), "");
    native->setMachineIdPath(scratch.write("empty-id", "\n"));
    EXPECT_STREQ(Native::getDeviceIdentifier(), "");
    EXPECT_EQ(capture.text().find(first), std::string::npos);

    // A configured identifier is returned exactly as set, taking the place of the machine id
    // digest.
    native->setConfiguredDeviceIdentifier("00112233445566778899AABBCCDDEEFF");
    EXPECT_STREQ(Native::getDeviceIdentifier(), "00112233445566778899AABBCCDDEEFF");
}

}  // namespace
