// The pictures of a self-played classic game against a scripted room: the deal's picture is of
// a frame drawn before the banker is shown, however quickly the bidding ends, and it waits for
// the hand to slide in when the bidding leaves it the time.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/SelfPlayTable.h"
#include "engine/app/Director.h"
#include "tests/game/Table/ClassicSceneFixture.h"

namespace {

using test_support::classicDeal;
using test_support::ClassicSceneTest;
using test_support::RoomBody;

constexpr std::uint16_t kOwn = 1;
constexpr std::uint16_t kRight = 2;
// More than the hand takes to slide in.
constexpr int kSlideFrames = 150;

class TablePicturesTest : public ClassicSceneTest {
  protected:
    // A picture asked for: its step and the frame it shows (the frame being made, or for a
    // picture of the screen as it is, the one made before it).
    struct Picture {
        std::string step;
        unsigned int frame = 0;
        bool handInPlace = false;
    };

    void SetUp() override {
        ClassicSceneTest::SetUp();
        if (HasFatalFailure()) return;
        DDZ_GameScene::setTableMaker([this]() -> ClassicTableView* {
            selfPlay = SelfPlayTable::create();
            selfPlay->setCaptureRequest([this](const std::string& step) { note(step, 0); });
            selfPlay->setShownFrameCaptureRequest(
                [this](const std::string& step) { note(step, 1); });
            return selfPlay;
        });
        seat(5, kOwn);
    }

    void note(const std::string& step, unsigned int framesBack) {
        Picture picture;
        picture.step = step;
        picture.frame = engine::Director::getInstance()->getTotalFrames() - framesBack;
        picture.handInPlace = true;
        for (const CardSprite* card : selfPlay->getCardLayer()->getCards())
            picture.handInPlace =
                picture.handInPlace &&
                card->getActionManager()->getNumberOfRunningActionsInTarget(card) == 0;
        pictures.push_back(picture);
    }

    void deal() {
        serve(100, 4, classicDeal({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}));
        expectPacket(100, 4);
    }

    // The right player bids 3 and is the banker.
    void bankerKnown() {
        serve({{100, 6, RoomBody(4).u8(0, 3).u16(2, kRight)},
               {100, 7, RoomBody(8).u8(0, 50).u8(1, 51).u8(2, 52).u8(4, 1).u16(6, kRight)}});
    }

    const Picture* picture(const std::string& step) const {
        const auto found = std::find_if(pictures.begin(), pictures.end(),
                                        [&](const Picture& p) { return p.step == step; });
        return found == pictures.end() ? nullptr : &*found;
    }

    SelfPlayTable* selfPlay = nullptr;
    std::vector<Picture> pictures;
};

TEST_F(TablePicturesTest, TheDealIsPicturedBeforeAQuickBankerIsShown) {
    ASSERT_FALSE(HasFatalFailure());
    deal();
    bankerKnown();
    const Picture* dealt = picture("deal");
    const Picture* banker = picture("banker");
    ASSERT_NE(dealt, nullptr);
    ASSERT_NE(banker, nullptr);
    EXPECT_LT(dealt->frame, banker->frame) << "the same picture twice";
    EXPECT_EQ(pictures.front().step, "deal");
}

TEST_F(TablePicturesTest, TheDealIsPicturedOnceTheHandHasSlidIn) {
    ASSERT_FALSE(HasFatalFailure());
    deal();
    for (int frame = 0; frame < kSlideFrames && !picture("deal"); ++frame) advanceFrames(1);
    const Picture* dealt = picture("deal");
    ASSERT_NE(dealt, nullptr);
    EXPECT_TRUE(dealt->handInPlace);
    bankerKnown();
    ASSERT_NE(picture("banker"), nullptr);
    EXPECT_EQ(pictures.size(), 2u);
}

}  // namespace
