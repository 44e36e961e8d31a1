// The scroll widgets' demonstration on the test's headless context: the fling leaves an item
// exactly in the list's centre, the picture is written with the list's scroll bar visible in
// it, and the swipe turns the page view one page.

#include "tools/scroll_demo/ScrollDemo.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Scheduler.h"
#include "engine/gl/GLDispatch.h"
#include "engine/renderer/Image.h"
#include "tests/engine/ui/UITestFixture.h"
#include "tests/support/ScratchDirectory.h"
#include "tests/support/VirtualFrameLoop.h"

namespace {

constexpr int kWidth = 960;
constexpr int kHeight = 640;

// The fling is timed against the screen's density only through the takeover distance, which
// the script never reaches; the value is fixed so every run is the same.
const bool kDpiSet = [] { return setenv("DDZ_DPI", "160", 1) == 0; }();

class ScrollDemoTest : public uitest::UITest {};

int difference(const unsigned char* a, const unsigned char* b) {
    return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
}

TEST_F(ScrollDemoTest, TheFlingCentresAnItemThePictureShowsTheBarAndAPageTurns) {
    ASSERT_TRUE(kDpiSet);
    useSurface(kWidth, kHeight);
    test_support::ScratchDirectory scratch;
    const std::string png = scratch.path("/scroll_demo.png");

    // The director's frames as the program runs them headless: one a refresh of the run
    // loop, in virtual time.
    test_support::VirtualFrameLoop frames;
    scrolldemo::Host host;
    host.drawFrame = [&frames] { frames.advanceFrames(1); };
    host.readFrame = [] {
        scrolldemo::Frame frame;
        frame.width = kWidth;
        frame.height = kHeight;
        frame.rgba.resize(static_cast<size_t>(kWidth) * kHeight * 4);
        engine::gles::pixelStorei(GL_PACK_ALIGNMENT, 1);
        engine::gles::readPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE,
                                 frame.rgba.data());
        return frame;
    };
    // What each tick of the scheduler was given, and the director's delta time then.
    std::vector<std::pair<float, float>> ticks;
    int ticker = 0;
    director->getScheduler()->schedulePerFrame(
        [&](float dt) { ticks.emplace_back(dt, director->getDeltaTime()); }, &ticker, 0, false);
    const scrolldemo::Result result = scrolldemo::run(scene, host, png);
    director->getScheduler()->unscheduleUpdate(&ticker);
    std::string log;
    for (const std::string& line : result.log) log += line + "\n";

    // The list moved on from its first items and settled with one exactly in the middle.
    EXPECT_GT(result.centredItem, 2) << log;
    EXPECT_LT(result.centredItem, 19) << log;
    EXPECT_NEAR(result.centreOffset, 0.0f, 1e-3f) << log;
    EXPECT_NE(log.find("list AUTOSCROLL_ENDED"), std::string::npos) << log;

    EXPECT_EQ(result.pageBefore, 0) << log;
    EXPECT_EQ(result.pageAfter, 1) << log;
    EXPECT_NE(log.find("page turned: 0 -> 1"), std::string::npos) << log;

    // Every step of the demo was one director frame of one refresh: the scheduler moved by the
    // director's own delta time from the run loop's clock, never by a step of the demo's own.
    ASSERT_GT(ticks.size(), 60u);
    std::size_t offStep = 0;
    std::string firstOff;
    for (std::size_t i = 1; i < ticks.size(); ++i) {
        if (ticks[i].first == ticks[i].second &&
            ticks[i].first == test_support::VirtualFrameLoop::refreshSeconds())
            continue;
        if (offStep++ == 0)
            firstOff = "tick " + std::to_string(i) + ": " + std::to_string(ticks[i].first) +
                       " s, the director's " + std::to_string(ticks[i].second) + " s";
    }
    EXPECT_EQ(0u, offStep) << firstOff;

    // The picture as written: the bar's middle is darker than the light item beside it.
    ASSERT_TRUE(result.pictureWritten) << log;
    engine::Image image;
    ASSERT_TRUE(image.initWithImageFile(png));
    ASSERT_EQ(image.getWidth(), kWidth);
    ASSERT_EQ(image.getHeight(), kHeight);
    const engine::Rect bar = result.barRect;
    ASSERT_GT(bar.size.width, 1.0f);
    ASSERT_GT(bar.size.height, 20.0f);
    const int x = static_cast<int>(bar.getMidX());
    const int beside = static_cast<int>(bar.getMinX()) - 8;
    int visibleRows = 0;
    int rows = 0;
    for (int y = static_cast<int>(bar.getMinY()) + 2; y < static_cast<int>(bar.getMaxY()) - 2;
         ++y) {
        const int row = kHeight - 1 - y;  // the file's first row is the top one
        const unsigned char* onBar = image.getData() + (row * kWidth + x) * 4;
        const unsigned char* nextToIt = image.getData() + (row * kWidth + beside) * 4;
        ++rows;
        if (difference(onBar, nextToIt) > 60) ++visibleRows;
    }
    EXPECT_GT(rows, 0);
    EXPECT_EQ(visibleRows, rows) << "the bar at x " << x << " from y " << bar.getMinY();
}

}  // namespace
