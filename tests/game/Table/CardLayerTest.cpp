// The hand: the deal and the relayout on a 960-point window, the selection operations, and the
// tap and swipe selection through real touches (the hand stands at (0, 70), raised off the
// window's bottom as on the classic table, so its cards' bottoms are at y 74 in the window).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/EventListenerTouchOneByOne.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "game/Table/CardLayer.h"
#include "game/Table/CardLayerDelegate.h"
#include "tests/support/TableHarness.h"

namespace {

using engine::Vec2;

class SelectionLog : public CardLayerDelegate {
  public:
    virtual ~SelectionLog() = default;
    void onCardSelectChanged() override { ++changes; }
    int changes = 0;
};

std::vector<int> ids(int first, int count) {
    std::vector<int> result;
    for (int i = 0; i < count; ++i) result.push_back(first + i);
    return result;
}

class CardLayerTest : public test_support::TableHarness {
  protected:
    static constexpr float kHandY = 70.0f;
    // A height in the window that every card of the hand covers, raised or not.
    static constexpr float kTouchY = 130.0f;

    void SetUp() override {
        TableHarness::SetUp();
        hand = CardLayer::create();
        ASSERT_NE(hand, nullptr);
        hand->setPosition(0, kHandY);
        hand->setDelegate(&log);
        scene->addChild(hand);
    }

    // A hand laid out at once (17 cards: spacing 30 from x 225).
    void layOut(const std::vector<int>& cards) {
        hand->setCards(cards);
        hand->relayout();
        log.changes = 0;
    }

    CardSprite* card(std::ptrdiff_t index) const { return hand->getCards().at(index); }

    // The middle of the visible strip of card `index` after layOut of 17 cards.
    static float stripX(int index) { return 225.0f + 30.0f * static_cast<float>(index) + 15.0f; }

    std::vector<int> selectedIndexes() const {
        std::vector<int> result;
        for (std::ptrdiff_t i = 0; i < hand->getCards().size(); ++i) {
            if (card(i)->isSelected()) result.push_back(static_cast<int>(i));
        }
        return result;
    }

    std::vector<int> markedIndexes() const {
        std::vector<int> result;
        for (std::ptrdiff_t i = 0; i < hand->getCards().size(); ++i) {
            if (card(i)->isMarked()) result.push_back(static_cast<int>(i));
        }
        return result;
    }

    CardLayer* hand = nullptr;
    SelectionLog log;
};

TEST_F(CardLayerTest, ADealSlidesTheCardsInFromTheRightOneAfterAnother) {
    struct Deal {
        int cards, spacing, firstX;
    };
    const Deal deals[] = {{17, 30, 183}, {20, 30, 138}, {25, 30, 63}, {33, 26, 7}, {1, 30, 423}};
    for (const Deal& deal : deals) {
        SCOPED_TRACE(std::to_string(deal.cards) + " cards");
        hand->removeAllChildren();
        hand->setCards(ids(0, deal.cards));
        ASSERT_EQ(hand->getCards().size(), deal.cards);
        EXPECT_EQ(hand->getSpacing(), deal.spacing);
        for (CardSprite* dealt : hand->getCards()) {
            EXPECT_EQ(dealt->getPosition(), Vec2(960, 4)) << "each card starts off the right edge";
            EXPECT_EQ(dealt->getParent(), hand);
        }
        // An action's first frame only starts it: the first card, with no time to travel,
        // is there the frame after.
        advanceFrames(2);
        EXPECT_EQ(card(0)->getPosition(), Vec2(static_cast<float>(deal.firstX), 4))
            << "the first card arrives at once";
        advance(deal.cards * 0.1);
        for (std::ptrdiff_t i = 0; i < deal.cards; ++i) {
            EXPECT_EQ(card(i)->getPosition(),
                      Vec2(static_cast<float>(deal.firstX + deal.spacing * i), 4));
        }
        EXPECT_EQ(card(0)->getCardId(), 0) << "a deal keeps the given order";
    }

    hand->removeAllChildren();
    hand->setCards(ids(0, 17));
    advance(0.5);
    const float x10 = card(10)->getPositionX();
    EXPECT_GT(x10, 183.0f + 300.0f) << "card 10 takes a second to arrive";
    EXPECT_LT(x10, 960.0f);
}

TEST_F(CardLayerTest, ARelayoutSortsTheHandAndCentresOrPacksIt) {
    struct Layout {
        int cards, spacing, firstX;
    };
    // Up to 25 cards keep a whole card free at the right, more keep half a card; a row that
    // would then run past the right edge (27 and 33 cards) is spaced and centred as a deal.
    const Layout layouts[] = {{17, 30, 225}, {27, 30, 33}, {33, 26, 7}, {26, 30, 90},
                              {25, 30, 105}, {2, 30, 450}, {1, 30, 423}};
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(std::to_string(layout.cards) + " cards");
        hand->removeAllChildren();
        hand->setCards(ids(0, layout.cards));
        hand->relayout();
        EXPECT_EQ(hand->getSpacing(), layout.spacing);
        for (std::ptrdiff_t i = 0; i < layout.cards; ++i) {
            EXPECT_EQ(card(i)->getPosition(),
                      Vec2(static_cast<float>(layout.firstX + layout.spacing * i), 4));
            EXPECT_EQ(card(i)->getBasePosition(), card(i)->getPosition());
        }
        advance(4.0);
        EXPECT_EQ(card(layout.cards - 1)->getPositionY(), 4.0f) << "the deal's moves stopped";
    }
    // Whatever the size of the hand, its last card stands whole on the window.
    for (int cards = 1; cards <= 33; ++cards) {
        hand->removeAllChildren();
        hand->setCards(ids(0, cards));
        hand->relayout();
        EXPECT_GE(card(0)->getPositionX(), 4.0f) << cards << " cards";
        EXPECT_LE(card(cards - 1)->getPositionX() + 114.0f, 956.0f) << cards << " cards";
    }

    hand->removeAllChildren();
    hand->setCards({0, 52, 12, 13, 53, 25});
    hand->relayout();
    std::vector<int> order;
    for (CardSprite* sorted : hand->getCards()) order.push_back(sorted->getCardId());
    EXPECT_EQ(order, (std::vector<int>{53, 52, 25, 12, 13, 0}))
        << "higher value first, then higher id";
    for (std::ptrdiff_t i = 1; i < hand->getCards().size(); ++i) {
        EXPECT_GT(card(i)->getOrderOfArrival(), card(i - 1)->getOrderOfArrival())
            << "later cards draw over earlier ones";
    }
}

TEST_F(CardLayerTest, ATapSelectsTheCardWhoseStripIsUnderTheFingerAndASecondTapLowersIt) {
    layOut(ids(0, 17));
    // x 330 lies on card 2's front too, but only card 3's strip shows there.
    tap(stripX(3), kTouchY);
    EXPECT_EQ(selectedIndexes(), (std::vector<int>{3}));
    EXPECT_EQ(card(3)->getPositionY(), 44.0f);
    EXPECT_EQ(log.changes, 1);
    EXPECT_TRUE(markedIndexes().empty());

    tap(stripX(3), kTouchY);
    EXPECT_TRUE(selectedIndexes().empty());
    EXPECT_EQ(card(3)->getPositionY(), 4.0f);
    EXPECT_EQ(log.changes, 2);

    // The last card is hit over its whole width.
    tap(225.0f + 30.0f * 16.0f + 100.0f, kTouchY);
    EXPECT_EQ(selectedIndexes(), (std::vector<int>{16}));

    // Touches on no card change nothing.
    tap(100, kTouchY);
    tap(stripX(5), 300);
    EXPECT_EQ(selectedIndexes(), (std::vector<int>{16}));
    EXPECT_EQ(log.changes, 3);
}

TEST_F(CardLayerTest, ASwipeMarksOnTheWayOutUnmarksOnTheWayBackAndTogglesTheRest) {
    layOut(ids(0, 17));
    card(3)->select();  // a raised card toggles down

    touchDown(stripX(2), kTouchY);
    EXPECT_EQ(markedIndexes(), (std::vector<int>{2}));
    for (int i = 3; i <= 6; ++i) touchMove(stripX(i), kTouchY);
    EXPECT_EQ(markedIndexes(), (std::vector<int>{2, 3, 4, 5, 6}));

    touchMove(stripX(6) - 5.0f, kTouchY);  // back, still over card 6
    touchMove(stripX(5), kTouchY);
    EXPECT_EQ(markedIndexes(), (std::vector<int>{2, 3, 4}));
    EXPECT_TRUE(selectedIndexes() == std::vector<int>{3}) << "nothing toggles before the lift";

    touchUp(stripX(5), kTouchY);
    EXPECT_EQ(selectedIndexes(), (std::vector<int>{2, 4}));
    EXPECT_TRUE(markedIndexes().empty());
    EXPECT_EQ(log.changes, 3) << "one change per toggled card";

    // The next gesture starts afresh: its first direction may be the other way.
    touchDown(stripX(10), kTouchY);
    touchMove(stripX(9), kTouchY);
    touchMove(stripX(8), kTouchY);
    touchUp(stripX(8), kTouchY);
    EXPECT_EQ(selectedIndexes(), (std::vector<int>{2, 4, 8, 9, 10}));
}

TEST_F(CardLayerTest, AJitterOfLessThanThreePointsIsNoMove) {
    layOut(ids(0, 17));
    // 253 is on card 0's strip [225, 255), 255.5 on card 1's.
    touchDown(253, kTouchY);
    touchMove(255.5f, kTouchY);
    EXPECT_EQ(markedIndexes(), (std::vector<int>{0}));
    touchUp(255.5f, kTouchY);
    EXPECT_EQ(selectedIndexes(), (std::vector<int>{0}));

    // Three points do count, measured from where the last counted move was.
    touchDown(stripX(5), kTouchY);
    touchMove(stripX(5) + 2.0f, kTouchY);
    touchMove(stripX(5) + 16.0f, kTouchY);
    touchUp(stripX(5) + 16.0f, kTouchY);
    EXPECT_EQ(selectedIndexes(), (std::vector<int>{0, 5, 6}));
}

TEST_F(CardLayerTest, TheHandTakesEveryTouchWithoutSwallowingIt) {
    auto* behind = engine::Layer::create();
    scene->addChild(behind, -1);
    int seenBehind = 0;
    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&seenBehind](engine::Touch*, engine::Event*) {
        ++seenBehind;
        return true;
    };
    director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, behind);
    layOut(ids(0, 17));

    tap(stripX(1), kTouchY);
    tap(50, 600);
    EXPECT_EQ(seenBehind, 2) << "the touch on a card and the one elsewhere both go on";
    EXPECT_EQ(selectedIndexes(), (std::vector<int>{1}));

    hand->getTouchListener()->setEnabled(false);
    tap(stripX(2), kTouchY);
    EXPECT_EQ(selectedIndexes(), (std::vector<int>{1})) << "a switched-off hand ignores taps";
    hand->getTouchListener()->setEnabled(true);
    tap(stripX(2), kTouchY);
    EXPECT_EQ(selectedIndexes(), (std::vector<int>{1, 2}));
}

TEST_F(CardLayerTest, ACancelledGestureOnlyTakesItsMarksAway) {
    layOut(ids(0, 17));
    touchDown(stripX(4), kTouchY);
    touchMove(stripX(6), kTouchY);
    ASSERT_EQ(markedIndexes(), (std::vector<int>{4, 6}));
    touchCancel(stripX(6), kTouchY);
    EXPECT_TRUE(markedIndexes().empty());
    EXPECT_TRUE(selectedIndexes().empty());
    EXPECT_EQ(log.changes, 0);

    tap(stripX(7), kTouchY);
    EXPECT_EQ(selectedIndexes(), (std::vector<int>{7}));
}

TEST_F(CardLayerTest, ACardPlayedDuringAGestureIsNotToggledAfterwards) {
    layOut(ids(0, 17));
    const int id = card(3)->getCardId();
    touchDown(stripX(3), kTouchY);
    touchMove(stripX(4), kTouchY);
    hand->removeCard(id);
    advanceFrames(1);  // the removed card's last reference goes with the frame's pool
    touchUp(stripX(4), kTouchY);
    ASSERT_EQ(hand->getCards().size(), 16);
    EXPECT_EQ(hand->getSelectedCards(), (std::vector<int>{card(3)->getCardId()}))
        << "only the card still in the hand toggles";
    EXPECT_EQ(log.changes, 1);
}

TEST_F(CardLayerTest, SelectionOperationsTellTheDelegate) {
    layOut(ids(0, 17));
    // Hand order of ids 0..16: 12 11 10 9 8 7 6 5 4 16 3 15 2 14 1 13 0.
    hand->selectCards({0, 13});
    EXPECT_EQ(hand->getSelectedCards(), (std::vector<int>{13, 0})) << "the pair of threes";
    EXPECT_EQ(log.changes, 17 + 1) << "each card unselected, then once";

    log.changes = 0;
    hand->selectLast();
    EXPECT_EQ(hand->getSelectedCards(), (std::vector<int>{0}));
    EXPECT_EQ(log.changes, 17 + 1);

    log.changes = 0;
    hand->unselectAll();
    EXPECT_TRUE(hand->getSelectedCards().empty());
    EXPECT_EQ(log.changes, 17);

    // Two decks: an id listed twice selects both of its cards, once only one.
    hand->removeAllChildren();
    layOut({5, 5, 6, 44});
    hand->selectCards({5, 5});
    EXPECT_EQ(hand->getSelectedCards(), (std::vector<int>{5, 5}));
    hand->selectCards({5, 7});
    EXPECT_EQ(hand->getSelectedCards(), (std::vector<int>{5}));

    hand->removeAllChildren();
    layOut({});
    hand->selectLast();
    EXPECT_EQ(log.changes, 0) << "nothing happens to an empty hand";
}

TEST_F(CardLayerTest, PlayedCardsLeaveAndTheRestComeBackUnselected) {
    layOut(ids(0, 17));
    hand->selectCards({12, 11, 16});
    std::vector<CardSprite*> played;
    for (CardSprite* c : hand->getCards()) {
        if (c->isSelected()) played.push_back(c);
    }
    hand->removeCards();
    ASSERT_EQ(hand->getCards().size(), 14);
    for (CardSprite* c : hand->getCards()) {
        EXPECT_FALSE(c->isSelected());
        EXPECT_EQ(c->getParent(), hand);
    }
    EXPECT_EQ(hand->getChildrenCount(), 14) << "the played cards left the layer";
    // 14 cards: (960 - 122) / 13 = 64, packed to 30 and centred from (960 - 420) / 2.
    EXPECT_EQ(card(0)->getPosition(), Vec2(270, 4));
    EXPECT_EQ(card(13)->getPosition(), Vec2(660, 4));

    hand->removeCard(40);  // not in the hand
    EXPECT_EQ(hand->getCards().size(), 14);
    hand->removeCard(10);
    EXPECT_EQ(hand->getCards().size(), 13);
    EXPECT_EQ(hand->getChildrenCount(), 13);

    // A base card joins unseen and shows at the next relayout, in its place.
    hand->addCards(53);
    EXPECT_EQ(hand->getCards().back()->getParent(), nullptr);
    hand->relayout();
    EXPECT_EQ(card(0)->getCardId(), 53);
    EXPECT_EQ(card(0)->getParent(), hand);
}

TEST_F(CardLayerTest, ADealtHandDrawsWithThreeCardsRaised) {
    auto* table = engine::Sprite::create("ui/bg/ddz_table.png");
    ASSERT_NE(table, nullptr);
    table->setPosition(kWidth / 2.0f, kHeight / 2.0f);
    scene->addChild(table, -1);
    hand->setCards({53, 52, 12, 25, 38, 51, 11, 24, 10, 23, 9, 22, 8, 7, 6, 5, 0});
    advance(2.0);
    const test_support::RgbaImage lowered = drawFrame();

    hand->selectCards({25, 38, 51});  // the three twos, cards 3 to 5 of the deal
    const test_support::RgbaImage raised = drawFrame();
    const std::string path = writeFrame("dealt_hand_three_raised");
    EXPECT_FALSE(path.empty());

    // 40 points above the lowered cards' tops (window y 216 to 256), on each card's strip.
    const auto sameStrip = [&](int index) {
        const int x = 183 + 30 * index + 15;
        for (int y = 220; y < 254; y += 4) {
            const test_support::Rgba a = lowered.at(x, y);
            const test_support::Rgba b = raised.at(x, y);
            if (a.r != b.r || a.g != b.g || a.b != b.b) return false;
        }
        return true;
    };
    // A raised card shows its whole front above the strips of the next three cards.
    for (int index = 0; index < 17; ++index) {
        if (index >= 6 && index <= 8) continue;
        const bool isRaised = index >= 3 && index <= 5;
        EXPECT_EQ(sameStrip(index), !isRaised) << "card " << index;
    }
}

}  // namespace
