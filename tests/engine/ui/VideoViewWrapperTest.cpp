// The video view over a scripted player: play events from the player's state changes, the
// completion that a stop does not report, resume only from pause, the frame kept across
// players, and a new video replacing the old player quietly.

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ui/VideoViewWrapper.h"
#include "tests/support/FakeVideoPlayer.h"

namespace {

using engine::ui::VideoViewWrapper;
using test_support::FakeVideoPlayer;

struct EventLog : engine::ui::VideoPlayerOwner {
    void playEvent(int event) override { events.push_back(event); }
    std::vector<int> events;
};

// Counts the players that are gone, so that a test tells a new player from the old one by
// more than its address (which the allocator may hand out again).
class CountedPlayer : public FakeVideoPlayer {
  public:
    CountedPlayer(VideoViewWrapper** reportTo, std::vector<std::string>* callLog, int* gone)
        : FakeVideoPlayer(reportTo, callLog), _gone(gone) {}
    ~CountedPlayer() override { ++*_gone; }

  private:
    int* _gone;
};

class VideoViewWrapperTest : public ::testing::Test {
  protected:
    VideoViewWrapperTest()
        : wrapper(&owner, [this] {
              auto player = std::make_unique<CountedPlayer>(&reportTo, &calls, &playersGone);
              latest = player.get();
              ++playersMade;
              return player;
          }) {
        reportTo = &wrapper;
    }

    EventLog owner;
    std::vector<std::string> calls;
    VideoViewWrapper* reportTo = nullptr;
    FakeVideoPlayer* latest = nullptr;
    int playersMade = 0;
    int playersGone = 0;
    VideoViewWrapper wrapper;
};

TEST_F(VideoViewWrapperTest, PlayEventsFollowThePlayersStates) {
    wrapper.setFrame(10, 20, 320, 180);
    wrapper.play();  // no video yet: nothing
    EXPECT_FALSE(wrapper.hasPlayer());
    wrapper.setURL(VideoViewWrapper::Source::NETWORK, "https://video.example/a.mp4");
    ASSERT_NE(latest, nullptr);
    wrapper.play();
    wrapper.resume();  // playing, not paused: no second play
    wrapper.pause();
    wrapper.resume();
    latest->finish();
    wrapper.stop();
    latest->finish();  // a stopped player's end is no completion
    EXPECT_EQ(owner.events, (std::vector<int>{0, 1, 0, 3, 2}));
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "play"), 2);
    EXPECT_EQ(calls.front(), "open network https://video.example/a.mp4");
}

TEST_F(VideoViewWrapperTest, ANewVideoReplacesThePlayerQuietlyAndKeepsFrameAndRatio) {
    wrapper.setKeepRatioEnabled(true);
    wrapper.setFrame(7, 0, 100, 100);
    wrapper.setURL(VideoViewWrapper::Source::FILE, "/videos/intro.mp4");
    ASSERT_EQ(playersMade, 1);
    wrapper.play();
    wrapper.setFullScreenEnabled(true);
    EXPECT_TRUE(wrapper.isFullScreenEnabled());
    owner.events.clear();
    calls.clear();

    wrapper.setURL(VideoViewWrapper::Source::FILE, "/videos/outro.mp4");
    EXPECT_EQ(playersMade, 2) << "a new player for the new video";
    EXPECT_EQ(playersGone, 1) << "the old player is gone";
    EXPECT_TRUE(owner.events.empty()) << "the old player is stopped without a report";
    const std::vector<std::string> expected = {"stop", "hidden", "open file /videos/outro.mp4",
                                               "aspect fit", "frame 7"};
    EXPECT_EQ(calls, expected);
    EXPECT_FALSE(wrapper.isFullScreenEnabled()) << "the new player starts windowed";

    // A video that cannot open leaves no player behind.
    wrapper.setURL(VideoViewWrapper::Source::FILE, "");
    EXPECT_FALSE(wrapper.hasPlayer());
    EXPECT_EQ(playersGone, playersMade);
    EXPECT_FALSE(wrapper.isFullScreenEnabled());
    wrapper.play();
    wrapper.seekTo(3);
}

TEST_F(VideoViewWrapperTest, AClearedOwnerHearsNothing) {
    wrapper.setURL(VideoViewWrapper::Source::FILE, "/v.mp4");
    wrapper.clearOwner();
    wrapper.play();
    latest->finish();
    EXPECT_TRUE(owner.events.empty());
}

}  // namespace
