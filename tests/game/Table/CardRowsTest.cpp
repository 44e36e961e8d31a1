// Rows of cards in the regional table's areas: played cards by seat (CardSprite at 0.6 scale)
// and the small-card row of the banker's open hand, sorted, with each marked id marking one
// card.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "game/Table/CardRows.h"
#include "game/Table/CardSprite.h"
#include "game/Table/KRAVO_SmallCardSprite.h"
#include "tests/support/TableHarness.h"

namespace {

using engine::Vec2;

class CardRowsTest : public test_support::RegionalTableHarness {
  protected:
    void SetUp() override {
        RegionalTableHarness::SetUp();
        area = engine::Node::create();
        scene->addChild(area);
    }

    template <class Card>
    Card* at(std::ptrdiff_t index) const {
        return static_cast<Card*>(area->getChildren().at(index));
    }

    engine::Node* area = nullptr;
};

std::vector<int> cardsFrom(int first, int count) {
    std::vector<int> cards;
    for (int i = 0; i < count; ++i) cards.push_back((first + i) % 54);
    return cards;
}

TEST_F(CardRowsTest, PlayedCardsLieBySeatSeventeenToALineOnTheSidesAndTheTopRowClosesUp) {
    struct Place {
        int seat, count, index;
        Vec2 at;
    };
    // 68.4 is a card at 0.6 scale; 14 points between cards.
    const Place places[] = {
        {0, 5, 0, {417, 200}},    // (960 - 68.4 - 56) / 2 = 417.8
        {0, 5, 4, {473, 200}},    //
        {1, 5, 0, {683, 314}},    // 822 - 14 × 5 - 68.4 = 683.6, right-aligned
        {1, 5, 4, {739, 314}},    //
        {1, 20, 0, {515, 314}},   // 822 - 14 × 17 - 68.4 = 515.6
        {1, 20, 16, {739, 314}},  //
        {1, 20, 17, {515, 274}},  // the second line, 40 points lower
        {2, 20, 0, {296, 424}},   //
        {2, 20, 19, {562, 424}},  // one line however long
        {2, 27, 26, {660, 424}},  // 660 + 68.4 ends before the box bar's edge at 730
        {2, 28, 27, {647, 424}},  // closed up: (730 - 68.4 - 296) / 27 = 13.5
        {2, 33, 1, {307, 424}},   // (730 - 68.4 - 296) / 32 = 11.4
        {2, 33, 32, {648, 424}},  //
        {3, 20, 16, {374, 314}},  //
        {3, 20, 17, {150, 274}},  //
        {7, 20, 17, {150, 314}},  // an unknown seat lies as the left one, on one level
    };
    for (const Place& place : places) {
        SCOPED_TRACE("seat " + std::to_string(place.seat) + ", card " +
                     std::to_string(place.index) + " of " + std::to_string(place.count));
        area->removeAllChildren();
        layoutCardRow(area, cardsFrom(3, place.count), place.seat);
        ASSERT_EQ(area->getChildrenCount(), place.count);
        auto* card = at<CardSprite>(place.index);
        EXPECT_EQ(card->getPosition(), place.at);
        EXPECT_FLOAT_EQ(card->getScale(), 0.6f);
        EXPECT_EQ(card->getAnchorPoint(), Vec2::ANCHOR_BOTTOM_LEFT);
        EXPECT_EQ(card->getCardId(), (3 + place.index) % 54) << "in the given order";
    }
    area->removeAllChildren();
    layoutCardRow(area, {}, 0);
    EXPECT_EQ(area->getChildrenCount(), 0);
}

TEST_F(CardRowsTest, ASmallCardRowIsSortedAndEachMarkedIdMarksOneCard) {
    layoutSmallCardRow(area, {51, 13, 51}, {51});
    ASSERT_EQ(area->getChildrenCount(), 3);
    struct Shown {
        int id;
        bool marked;
        float x;
    };
    const Shown shown[] = {{51, true, 332}, {51, false, 344}, {13, false, 356}};
    for (std::ptrdiff_t i = 0; i < 3; ++i) {
        auto* card = at<KRAVO_SmallCardSprite>(i);
        EXPECT_EQ(card->getCardId(), shown[i].id) << "card " << i;
        EXPECT_EQ(card->isMarked(), shown[i].marked) << "card " << i;
        EXPECT_EQ(card->getMark()->isVisible(), shown[i].marked) << "card " << i;
        EXPECT_TRUE(card->isCompact());
        EXPECT_EQ(card->getPosition(), Vec2(shown[i].x, 530)) << "card " << i;
        EXPECT_EQ(card->getAnchorPoint(), Vec2::ANCHOR_BOTTOM_LEFT);
    }

    // The banker's whole hand after the base cards: 33 cards end at x 716.
    area->removeAllChildren();
    layoutSmallCardRow(area, cardsFrom(10, 33), {});
    ASSERT_EQ(area->getChildrenCount(), 33);
    EXPECT_EQ(at<KRAVO_SmallCardSprite>(32)->getPosition(), Vec2(716, 530));
    int previousValue = 99;
    for (engine::Node* node : area->getChildren()) {
        const int id = static_cast<KRAVO_SmallCardSprite*>(node)->getCardId();
        const int value = id >= 52 ? id - 39 : id % 13;
        EXPECT_LE(value, previousValue) << "higher values first";
        previousValue = value;
    }

    area->removeAllChildren();
    layoutSmallCardRow(area, {}, {51});
    EXPECT_EQ(area->getChildrenCount(), 0);
}

}  // namespace
