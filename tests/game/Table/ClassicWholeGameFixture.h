#pragma once
// Whole classic games: the player's scene with its own table layer against the local classic
// room (servers::RoomServer, its own behaviour) and two computer players, played by touches
// on the table's buttons as a person plays. The room's transcript goes through the
// TableChecker, which knows the rules apart from both the client and the server.
//
// Room and client run on one virtual time (LockstepServers): each step moves the room's
// clock on by a frame, lets the room handle what it was sent and run what is due, then runs
// the client's frame. Waits are for the table's or the transcript's state, bounded by
// virtual time.
//
// Header only: the whole-game tests of the sanitizer builds and the short game of the
// ThreadSanitizer build are separate test programs.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "engine/ui/Button.h"
#include "game/Table/DDZ_GameLayer.h"
#include "servers/AccountBook.h"
#include "servers/RoomServer.h"
#include "tests/game/Table/ClassicSceneFixture.h"
#include "tests/game/Table/WholeGameRoom.h"
#include "tests/support/LockstepServers.h"
#include "tests/support/TableChecker.h"

namespace test_support {

class ClassicWholeGameFixture : public ClassicSceneTest {
  protected:
    static constexpr int kOwnChair = 1;
    // Virtual time for a hand or two: the hands themselves take seconds, the automatic
    // readiness between two hands ten.
    static constexpr double kHandsSeconds = 240.0;
    // Virtual time for the way to the hall or back to the table.
    static constexpr double kSceneSeconds = 60.0;

    void SetUp() override {
        ClassicSceneTest::SetUp();
        if (HasFatalFailure()) return;
        DDZ_GameScene::setTableMaker(nullptr);
        ASSERT_TRUE(addWholeGamePlayer(accounts, kOwnId, kPassword));
    }

    // The room, with how long a dropped player's turn waits before it is played for.
    void startRoom(std::chrono::milliseconds awayDelay = std::chrono::milliseconds(20)) {
        room = startWholeGameRoom(settings, accounts, lockstep.clock(), servers::RuleSet::Classic,
                                  7, kOwnChair, awayDelay);
        ASSERT_TRUE(room);
        lockstep.addRoom(*room);
    }

    void TearDown() override {
        if (room) room->stop();
        ClassicSceneTest::TearDown();
    }

    DDZ_GameLayer* layer() const {
        return game ? dynamic_cast<DDZ_GameLayer*>(game->getGameLayer()) : nullptr;
    }

    // Touches the button's centre (the table's buttons act on touch-ended).
    void tapButton(engine::ui::Button* button) {
        const engine::Vec2 at = button->getParent()->convertToWorldSpace(button->getPosition());
        const engine::Size size = button->getContentSize();
        const engine::Vec2 anchor = button->getAnchorPoint();
        tap(at.x + size.width * (0.5f - anchor.x), at.y + size.height * (0.5f - anchor.y));
    }

    // One step of a person at the table: whatever the table offers is answered by its
    // buttons (the lowest bid, no doubling, hint then play, or the pass the hint makes).
    void playStep() {
        DDZ_GameLayer* onTable = layer();
        if (!onTable) return;
        if (isShown(onTable->getCallPanel())) {
            for (int score = 1; score <= 3; ++score) {
                if (isShown(onTable->getCallButton(score))) {
                    tapButton(onTable->getCallButton(score));
                    ++buttonsPressed;
                    return;
                }
            }
        }
        for (engine::ui::Button* no : {onTable->getNoDaoButton(), onTable->getNoFanDaoButton()}) {
            if (isShown(no)) {
                tapButton(no);
                ++buttonsPressed;
                return;
            }
        }
        if (onTable->isOwnTurnOpen()) {
            tapButton(onTable->getHintButton());
            if (onTable->isOwnTurnOpen()) tapButton(onTable->getOutButton());
            ++buttonsPressed;
        }
    }

    // Plays on, a step and the player's answer at a time, until `done` or `seconds` of
    // virtual time (a failure naming `what`). The frame where `done` first holds is not
    // answered: a play pressed there would be on its way to the room (its cards gone from the
    // hand view, still in the room's hand) while the test compares the two.
    bool playUntil(const std::function<bool()>& done, const std::string& what,
                   double seconds = kHandsSeconds) {
        return lockstep.stepUntil(done, seconds, what, [&] {
            if (!done()) playStep();
        });
    }

    // Steps without playing, as playUntil: the computer players go on meanwhile, up to the
    // player's own turn.
    bool watchUntil(const std::function<bool()>& done, const std::string& what,
                    double seconds = kSceneSeconds) {
        return lockstep.stepUntil(done, seconds, what);
    }

    // The ends of hands the table has shown so far, counted as they come.
    int endsSeen() {
        DDZ_GameLayer* onTable = layer();
        const bool inGame = onTable && onTable->isInGame();
        if (wasInGame && !inGame) ++ends;
        wasInGame = inGame;
        return ends;
    }

    // The table's number and the room's transcript through the checker, the room stopped.
    TableChecker::Report stopAndCheck() {
        const int tableNumber = static_cast<int>(game->getOwnTable());
        room->stop();
        return TableChecker::classic(room->transcript(), tableNumber);
    }

    LockstepServers lockstep{[this] { return now(); }, [this] { advanceFrames(1); }, kFrameSeconds};
    servers::AccountBook accounts;
    std::unique_ptr<servers::RoomServer> room;  // on lockstep's clock
    int buttonsPressed = 0;
    int ends = 0;
    bool wasInGame = false;
};

}  // namespace test_support
