// `ddz --table regional --self-play`'s table against the local regional room and its computer
// players: it plays a whole hand by the table's buttons (a call of 3, the open hand, the
// raised report, no fight, hint then play), logs every step and asks for the pictures of the
// deal, the base cards, the open hand, the middle of play and the end, which are written
// under the test's output directory for a person to look at. The TableChecker finds the
// room's transcript clean.
//
// Room and client run on one virtual time (LockstepServers), so the hand takes the same
// frames on any machine; the test waits for the hand's end, bounded by virtual time.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/SelfPlayRegionalTable.h"
#include "engine/scene/Scene.h"
#include "servers/AccountBook.h"
#include "servers/RoomServer.h"
#include "tests/game/Table/RegionalSceneFixture.h"
#include "tests/game/Table/WholeGameRoom.h"
#include "tests/support/LockstepServers.h"
#include "tests/support/TableChecker.h"

namespace {

using test_support::RegionalSceneTest;

// The player is the banker holding seven of a kind.
constexpr std::uint32_t kSeed = 253;
constexpr int kOwnChair = 1;
// Virtual time for the hand (the room's delays and the table's press delays pass in it).
constexpr double kHandSeconds = 240.0;
// A dropped player's turn is played by the room after this; the player is never dropped.
constexpr std::chrono::milliseconds kAwayDelay{20};

bool logged(const std::vector<std::string>& log, const std::string& start) {
    return std::any_of(log.begin(), log.end(),
                       [&](const std::string& line) { return line.rfind(start, 0) == 0; });
}

class SelfPlayRegionalTableTest : public RegionalSceneTest {
  protected:
    void SetUp() override {
        RegionalSceneTest::SetUp();
        if (HasFatalFailure()) return;
        KRAVO_GameScene::setTableMaker([this]() -> RegionalTableView* {
            selfPlay = SelfPlayRegionalTable::create();
            selfPlay->setCaptureRequest([this](const std::string& step) {
                pictures.push_back(step);
                pending.push_back(step);
            });
            return selfPlay;
        });
        ASSERT_TRUE(test_support::addWholeGamePlayer(accounts, kOwnId, kPassword));
        room = test_support::startWholeGameRoom(settings, accounts, lockstep.clock(),
                                                servers::RuleSet::Regional, kSeed, kOwnChair,
                                                kAwayDelay);
        ASSERT_TRUE(room);
        lockstep.addRoom(*room);
    }

    void TearDown() override {
        if (room) room->stop();
        RegionalSceneTest::TearDown();
    }

    // The room's last packets, for a failure's message.
    std::string lastPackets(std::size_t count = 16) const {
        const std::vector<servers::TranscriptEntry> transcript = room->transcript();
        std::string text;
        const std::size_t from = transcript.size() > count ? transcript.size() - count : 0;
        for (std::size_t i = from; i < transcript.size(); ++i)
            text += "\n  " + transcript[i].line();
        return text;
    }

    test_support::LockstepServers lockstep{[this] { return now(); }, [this] { advanceFrames(1); },
                                           kFrameSeconds};
    servers::AccountBook accounts;
    std::unique_ptr<servers::RoomServer> room;  // on lockstep's clock
    SelfPlayRegionalTable* selfPlay = nullptr;
    std::vector<std::string> pictures;
    std::vector<std::string> pending;
};

TEST_F(SelfPlayRegionalTableTest, PlaysAWholeHandLogsItsStepsAndAsksForItsPictures) {
    ASSERT_FALSE(HasFatalFailure());
    start({RegionalSceneTest::room(room->port())});
    // The table is drawn only for its pictures (each the frame after its step, as the program
    // writes it), so that the hand takes little time in the sanitizers' builds.
    game->setVisible(false);
    auto writePictures = [&] {
        if (pending.empty()) return;
        game->setVisible(true);
        for (const std::string& step : pending) writeFrame("regional-" + step);
        pending.clear();
        game->setVisible(false);
    };
    const bool ended = lockstep.stepUntil([&] { return selfPlay && selfPlay->isGameOver(); },
                                          kHandSeconds, "the hand's end", writePictures);
    ASSERT_TRUE(ended) << "the room's last packets:" << lastPackets();
    const std::vector<std::string> expected = {"deal", "basecards", "openhand", "midplay", "end"};
    EXPECT_EQ(expected, pictures);
    const std::vector<std::string>& log = selfPlay->getLog();
    for (const char* step :
         {"deal to chair 1: ", "call chair 1: 3", "banker chair 1 with a call of 3",
          "open hand chair 1: ", "report chair 1: 1 group(s)", "play chair 1: ", "hand end: "})
        EXPECT_TRUE(logged(log, step)) << step;

    const int tableNumber = static_cast<int>(game->getOwnTable());
    room->stop();
    const test_support::TableChecker::Report report =
        test_support::TableChecker::regional(room->transcript(), tableNumber);
    EXPECT_TRUE(report.clean()) << report.text();
    EXPECT_EQ(1, report.finished);
}

}  // namespace
