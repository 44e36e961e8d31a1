// The small widgets by the seats, in virtual time: the turn clock's countdown, marks and stop,
// the bid mark, and the opponents' remaining-card counter.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "game/Table/CallFlagLayer.h"
#include "game/Table/ClockSprite.h"
#include "game/Table/LeftCardNumber.h"
#include "tests/support/TableHarness.h"

namespace {

using test_support::TableHarness;

// Fixture over TableHarness, which supplies the scene and the virtual time (advance, now) that
// every test here reads; widgets are parented to that scene before they are checked.
class TableWidgetsTest : public TableHarness {
  protected:
    // Each call creates and parents a separate clock, so a test can run two clocks side by side
    // and compare them.
    ClockSprite* addClock() {
        ClockSprite* clock = ClockSprite::create();
        scene->addChild(clock);
        return clock;
    }
};

TEST_F(TableWidgetsTest, TheClockShowsEachSecondBeforeCountingItDown) {
    ClockSprite* clock = addClock();
    EXPECT_EQ(clock->getLabel()->getString(), "29");
    EXPECT_TRUE(TableHarness::showsFrame(clock->getFace(), "clock1.png"));
    EXPECT_EQ(clock->getLabel()->getPosition(), engine::Vec2(0, -8));

    // Sampled half-way between ticks: what the label shows, the seconds left, near the end.
    clock->start(20, false, false);
    struct Sample {
        double at;
        const char* shows;
        int left;
        bool nearEnd;
    };
    // The label lags the count by one second once the first tick has passed: at 1.5 s one tick has
    // gone, so 19 are left while it still shows 20, and at 2.5 s 18 are left and it shows 19. The
    // text is two zero-padded digits ("09"), stays at "01" once zero is reached, and the near-end
    // flag is already set with 8 left.
    const Sample samples[] = {
        {0.0, "20", 20, false}, {0.5, "20", 20, false}, {1.5, "20", 19, false},
        {2.5, "19", 18, false}, {12.5, "09", 8, true},  {13.5, "08", 7, true},
        {19.5, "02", 1, true},  {20.5, "01", 0, true},  {30.0, "01", 0, true},
    };
    for (const Sample& sample : samples) {
        // Advances by the gap to the sample's time, so the samples must stay in ascending order of
        // `at`.
        advance(sample.at - now());
        SCOPED_TRACE("at " + std::to_string(sample.at) + " s");
        EXPECT_EQ(clock->getLabel()->getString(), sample.shows);
        EXPECT_EQ(clock->getSecondsLeft(), sample.left);
        EXPECT_EQ(clock->isNearEnd(), sample.nearEnd);
        EXPECT_TRUE(TableHarness::showsFrame(clock->getFace(), "clock1.png"))
            << "the face stays the same to the end";
    }
    // The 20.5 s and 30 s samples both found zero left, so by now the count has ended.
    EXPECT_FALSE(clock->isCounting()) << "the clock stops at zero";

    // A new start clears the near-end flag and counts again.
    clock->start(10, false, false);
    EXPECT_FALSE(clock->isNearEnd());
    EXPECT_TRUE(clock->isCounting());
}

TEST_F(TableWidgetsTest, AStoppedClockKeepsItsLastTextAndAHiddenOneCountsOn) {
    ClockSprite* stopped = addClock();
    ClockSprite* hidden = addClock();
    stopped->start(10, false, false);
    hidden->start(10, false, false);
    hidden->setVisible(false);
    // Three ticks at 1, 2 and 3 s leave 7 seconds, shown as "08" because of the one-second lag.
    advance(3.5);
    stopped->stop();
    EXPECT_EQ(stopped->getLabel()->getString(), "08");
    advance(3.0);
    EXPECT_EQ(stopped->getLabel()->getString(), "08");
    EXPECT_FALSE(stopped->isCounting());
    // By 6.5 s the hidden clock has ticked six times, leaving 4 and showing "05", so hiding it
    // does not pause the count.
    EXPECT_EQ(hidden->getLabel()->getString(), "05");
    stopped->stop();  // stopping twice is harmless
}

TEST_F(TableWidgetsTest, ARestartedTurnClockShowsAndCountsAfreshWithoutMarks) {
    ClockSprite* clock = addClock();
    clock->start(10, true, false);
    advance(3.5);
    // stopAndHide both hides and stops the clock in one call.
    clock->stopAndHide();
    EXPECT_FALSE(clock->isVisible());
    EXPECT_FALSE(clock->isCounting());
    // restart makes the clock visible again, resets the label to the new seconds and hides both
    // marks, even though the earlier start had set the offline flag.
    clock->restart(15);
    EXPECT_TRUE(clock->isVisible());
    EXPECT_TRUE(clock->isCounting());
    EXPECT_EQ(clock->getLabel()->getString(), "15");
    EXPECT_FALSE(clock->getOfflineMark()->isVisible());
    EXPECT_FALSE(clock->getPhoneMark()->isVisible());
    advance(2.5);
    // Restarting while the clock is still counting replaces the running count: 1.5 s later exactly
    // one tick has passed, so 15 becomes 14.
    clock->restart(15);
    advance(1.5);
    EXPECT_EQ(clock->getSecondsLeft(), 14) << "one count, not two piled up";
}

TEST_F(TableWidgetsTest, AClockStartedFromZeroStopsAtItsFirstTick) {
    ClockSprite* clock = addClock();
    // A start from zero shows "00" and ends at its first tick instead of going negative.
    clock->start(0, false, false);
    EXPECT_EQ(clock->getLabel()->getString(), "00");
    advance(1.5);
    EXPECT_FALSE(clock->isCounting());
    advance(3.0);
    EXPECT_EQ(clock->getLabel()->getString(), "00") << "no count below zero";
}

TEST_F(TableWidgetsTest, TheOfflineMarkHidesThePhoneMark) {
    ClockSprite* clock = addClock();
    EXPECT_TRUE(TableHarness::showsFrame(clock->getOfflineMark(), "off_line.png"));
    EXPECT_TRUE(TableHarness::showsFrame(clock->getPhoneMark(), "on_phone.png"));
    EXPECT_FALSE(clock->getOfflineMark()->isVisible());
    EXPECT_FALSE(clock->getPhoneMark()->isVisible());
    struct Marks {
        bool offline, phone, offlineShown, phoneShown;
    };
    // The offline mark wins: when both flags are set only offline shows, and the phone mark shows
    // only when offline is false.
    const Marks cases[] = {{true, true, true, false},
                           {false, true, false, true},
                           {true, false, true, false},
                           {false, false, false, false}};
    for (const Marks& c : cases) {
        // Each start sets both marks anew from its flags, so an earlier case leaves nothing behind
        // for the next one.
        clock->start(90, c.offline, c.phone);
        EXPECT_EQ(clock->getOfflineMark()->isVisible(), c.offlineShown)
            << c.offline << " " << c.phone;
        EXPECT_EQ(clock->getPhoneMark()->isVisible(), c.phoneShown) << c.offline << " " << c.phone;
    }
}

TEST_F(TableWidgetsTest, TheBidMarkShowsOneMarkOrNone) {
    CallFlagLayer* flags = CallFlagLayer::create();
    scene->addChild(flags);
    // -1 means no mark is shown, which is the state straight after creation.
    EXPECT_EQ(flags->shownFlag(), -1);
    const char* frames[] = {"notcall.png", "call1.png", "call2.png", "call3.png", "notout.png"};
    for (int i = 0; i < CallFlagLayer::kMarkCount; ++i) {
        EXPECT_TRUE(TableHarness::showsFrame(flags->getFlag(i), frames[i])) << i;
    }
    // Pairs of (index passed, index reported shown): indexes 0 to 4 show that mark, and any
    // out-of-range index, negative or too large, hides them all and reports -1.
    const std::vector<std::pair<int, int>> cases = {{3, 3}, {0, 0},   {4, 4}, {5, -1},
                                                    {1, 1}, {-1, -1}, {2, 2}, {9, -1}};
    for (const auto& [index, shown] : cases) {
        flags->showFlag(index);
        EXPECT_EQ(flags->shownFlag(), shown) << "showFlag(" << index << ")";
    }
    flags->showFlag(3);
    flags->showFlag(0);
    // Showing marks one after another reuses the existing sprites: exactly one sprite carries the
    // notcall frame, and only the chosen mark is visible.
    EXPECT_EQ(TableHarness::findByFrame(flags, "notcall.png").size(), 1u);
    EXPECT_TRUE(flags->getFlag(0)->isVisible());
    for (int i = 1; i < CallFlagLayer::kMarkCount; ++i)
        EXPECT_FALSE(flags->getFlag(i)->isVisible());
}

TEST_F(TableWidgetsTest, TheCounterShowsSeventeenOnEachEntryAndCountsDown) {
    LeftCardNumber* counter = LeftCardNumber::create();
    counter->setNumber(5);  // before it first enters: no crash, and the entry resets it
    scene->addChild(counter);
    EXPECT_EQ(counter->getLabel()->getString(), "17");
    EXPECT_TRUE(TableHarness::showsFrame(counter->getCardBack(), "smallCardBack.png"));
    const engine::Size back = counter->getCardBack()->getContentSize();
    // The count sits at the centre of the card back, 6 units lower.
    EXPECT_EQ(counter->getLabel()->getPosition(),
              engine::Vec2(back.width * 0.5f, back.height * 0.5f - 6.0f));

    // 17 − 4 = 13.
    counter->subtractNumber(4);
    EXPECT_EQ(counter->getLabel()->getString(), "13");
    // setNumber takes values above 17: 20 − 2 = 18, and getNumber agrees with the label.
    counter->setNumber(20);
    counter->subtractNumber(2);
    EXPECT_EQ(counter->getLabel()->getString(), "18");
    EXPECT_EQ(counter->getNumber(), 18);

    const auto children = counter->getChildrenCount();
    // The retain/release pair holds the counter across the detach; adding it to the scene again is
    // a new entry, which resets the count to 17.
    counter->retain();
    counter->removeFromParent();
    scene->addChild(counter);
    counter->release();
    EXPECT_EQ(counter->getLabel()->getString(), "17");
    EXPECT_EQ(counter->getChildrenCount(), children) << "entering again adds nothing";
    // Re-entry adds no second child under the card back either.
    EXPECT_EQ(counter->getCardBack()->getChildrenCount(), 1);
}

}  // namespace
