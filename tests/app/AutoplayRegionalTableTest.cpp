// `ddz --table regional --autoplay`'s table against the local regional room and its computer
// players: it plays a whole hand by the table's buttons (a call of 3, the open hand, the
// raised report, no fight, hint then play), logs every step and asks for the pictures of the
// deal, the base cards, the open hand, the middle of play and the end, which are written
// under the test's output directory for a person to look at. The TableChecker finds the
// room's transcript clean.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/AutoplayRegionalTable.h"
#include "engine/scene/Scene.h"
#include "servers/AccountBook.h"
#include "servers/RoomServer.h"
#include "tests/game/Table/RegionalSceneFixture.h"
#include "tests/support/TableChecker.h"

namespace {

using test_support::RegionalSceneTest;

// The player is the banker holding seven of a kind.
constexpr std::uint32_t kSeed = 253;

bool logged(const std::vector<std::string>& log, const std::string& start) {
    return std::any_of(log.begin(), log.end(),
                       [&](const std::string& line) { return line.rfind(start, 0) == 0; });
}

class AutoplayRegionalTableTest : public RegionalSceneTest {
  protected:
    void SetUp() override {
        RegionalSceneTest::SetUp();
        if (HasFatalFailure()) return;
        KRAVO_GameScene::setTableMaker([this]() -> RegionalTableView* {
            autoplay = AutoplayRegionalTable::create();
            autoplay->setCaptureRequest([this](const std::string& step) {
                pictures.push_back(step);
                pending.push_back(step);
            });
            return autoplay;
        });
        servers::Account player;
        player.account = "player";
        player.userId = kOwnId;
        player.nickname = "玩家";
        player.coins = 100000;
        ASSERT_EQ(servers::AccountBook::AddResult::Added, accounts.add(player, kPassword));
        servers::RoomServer::Options options;
        options.rules = servers::RuleSet::Regional;
        options.seed = kSeed;
        options.playerChair = 1;
        options.computerDelay = std::chrono::milliseconds(5);
        room = std::make_unique<servers::RoomServer>(settings, accounts, options);
        ASSERT_TRUE(room->start());
    }

    void TearDown() override {
        if (room) room->stop();
        RegionalSceneTest::TearDown();
    }

    servers::AccountBook accounts;
    std::unique_ptr<servers::RoomServer> room;
    AutoplayRegionalTable* autoplay = nullptr;
    std::vector<std::string> pictures;
    std::vector<std::string> pending;
};

TEST_F(AutoplayRegionalTableTest, PlaysAWholeHandLogsItsStepsAndAsksForItsPictures) {
    ASSERT_FALSE(HasFatalFailure());
    start({RegionalSceneTest::room(room->port())});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(300);
    while (!(autoplay && autoplay->isGameOver())) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the hand did not end";
        // The table is drawn only for its pictures (each the frame after its step, as the
        // program writes it), so that the hand takes little time in the sanitizers' builds.
        game->setVisible(false);
        advanceFrames(1);
        game->setVisible(true);
        for (const std::string& step : pending) writeFrame("regional-" + step);
        pending.clear();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const std::vector<std::string> expected = {"deal", "basecards", "openhand", "midplay", "end"};
    EXPECT_EQ(expected, pictures);
    const std::vector<std::string>& log = autoplay->getLog();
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
