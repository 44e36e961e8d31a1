// One whole classic hand against the local room, played by touches (ClassicWholeGameFixture.h),
// for the ThreadSanitizer build: the room's thread, the clock that wakes it, the scene's
// socket and its receive thread, all in one short game.

#include <gtest/gtest.h>

#include "tests/game/Table/ClassicWholeGameFixture.h"

namespace {

using test_support::ClassicSceneTest;
using test_support::TableChecker;

class ClassicWholeHandThreadsTest : public test_support::ClassicWholeGameFixture {};

TEST_F(ClassicWholeHandThreadsTest, AHandByTouchesKeepsTheRules) {
    ASSERT_FALSE(HasFatalFailure());
    startRoom();
    ASSERT_FALSE(HasFatalFailure());
    start({ClassicSceneTest::room(room->port())});
    ASSERT_TRUE(playUntil([&] { return endsSeen() == 1; }, "the hand's end"));
    const TableChecker::Report report = stopAndCheck();
    EXPECT_TRUE(report.clean()) << report.text();
    EXPECT_EQ(report.finished, 1);
}

}  // namespace
