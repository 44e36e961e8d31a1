// One card of the hand: the face built from the card id when the card enters the scene, face
// down and up again, the grey mark, the raise of a selected card over its base, and the hit
// test on a strip of the card.

#include <gtest/gtest.h>

#include <string>

#include "engine/core/RefPtr.h"
#include "engine/core/Touch.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "game/Table/CardSprite.h"
#include "tests/support/TableHarness.h"

namespace {

using engine::Vec2;
using test_support::TableHarness;

class CardSpriteTest : public TableHarness {
  protected:
    // Adding the card to the scene is what builds its face and takes its base position, so every
    // field the tests read is set before `addChild`. The default place (100, 4) is the base the
    // first test expects.
    CardSprite* enter(int id, Vec2 at = Vec2(100, 4)) {
        CardSprite* card = CardSprite::create();
        card->setCardId(id);
        card->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
        card->setPosition(at);
        scene->addChild(card);
        return card;
    }
};

// One expected face per card id. The table's ids follow value = id % 13 and suit = 4 − id / 13;
// for example, id 36 gives value 10 and suit 2. Ids 52 and 53 are the jokers, and 54 and −1 both
// fall back to the back.
struct Face {
    int id;
    int value, suit, colour;
    const char* bigImage;  // frame name without ".png"
    const char* smallSuit;
    const char* valueFrame;
    Vec2 bigImageAt;
    Vec2 valueAt;
};

// The front is 114 × 142: a suit picture sits off centre at (69, 47), court cards, jokers and
// backs in the centre (57, 71).
const Face kFaces[] = {
    {0, 0, 4, CardSprite::kRed, "b04", "b04s", "r0.png", {69, 47}, {4, 124}},
    {8, 8, 4, CardSprite::kRed, "blackjack", "b04s", "r8.png", {57, 71}, {4, 124}},
    {22, 9, 3, CardSprite::kBlack, "blackqueen", "b03s", "b9.png", {57, 71}, {4, 124}},
    {36, 10, 2, CardSprite::kRed, "blackking", "b02s", "r10.png", {57, 71}, {4, 124}},
    {51, 12, 1, CardSprite::kBlack, "b01", "b01s", "b12.png", {69, 47}, {4, 124}},
    {52, CardSprite::kSmallJokerValue, 0, 0, "blackjoker", "", "bjoker.png", {57, 71}, {4, 124}},
    {53, CardSprite::kBigJokerValue, 0, 0, "redjoker", "", "rjoker.png", {57, 71}, {4, 124}},
    {54, CardSprite::kBackValue, 0, 0, "smallCardBack", "", "card_bg.png", {57, 71}, {0, 124}},
    {-1, CardSprite::kBackValue, 0, 0, "smallCardBack", "", "card_bg.png", {57, 71}, {0, 124}},
};

// Each case enters a fresh card, checks it, and removes it, so the scene holds only one card at a
// time. Values 8–10 and the jokers and backs put the big image at the centre, while plain values
// put it off centre.
TEST_F(CardSpriteTest, TheFaceIsBuiltFromTheCardIdOnEntering) {
    for (const Face& face : kFaces) {
        SCOPED_TRACE("card " + std::to_string(face.id));
        CardSprite* card = enter(face.id);
        EXPECT_EQ(card->getValue(), face.value);
        EXPECT_EQ(card->getSuit(), face.suit);
        EXPECT_EQ(card->getColour(), face.colour);
        EXPECT_EQ(card->getBigImageName(), face.bigImage);
        EXPECT_EQ(card->getSmallSuitName(), face.smallSuit);
        EXPECT_EQ(card->getContentSize().width, CardSprite::kCardWidth);
        EXPECT_EQ(card->getContentSize().height, CardSprite::kCardHeight);
        EXPECT_TRUE(TableHarness::showsFrame(card->getFront(), "cardfront.png"));
        EXPECT_TRUE(
            TableHarness::showsFrame(card->getBigImage(), std::string(face.bigImage) + ".png"));
        EXPECT_EQ(card->getBigImage()->getPosition(), face.bigImageAt);
        EXPECT_TRUE(TableHarness::showsFrame(card->getValueSprite(), face.valueFrame));
        EXPECT_EQ(card->getValueSprite()->getAnchorPoint(), Vec2::ANCHOR_TOP_LEFT);
        EXPECT_EQ(card->getValueSprite()->getPosition(), face.valueAt);
        // Jokers and backs have an empty small-suit name, so their small-suit sprite is not
        // checked.
        if (*face.smallSuit != '\0') {
            EXPECT_TRUE(TableHarness::showsFrame(card->getSmallSuit(),
                                                 std::string(face.smallSuit) + ".png"));
            EXPECT_EQ(card->getSmallSuit()->getPosition(), Vec2(16, 70));
        }
        EXPECT_TRUE(TableHarness::showsFrame(card->getMark(), "graybg.png"));
        EXPECT_FALSE(card->isMarked());
        EXPECT_FALSE(card->isSelected());
        EXPECT_EQ(card->getBasePosition(), Vec2(100, 4));
        card->removeFromParent();
    }
}

// `setBack` only swaps the front's frame and toggles the three face parts. The face built on
// entering is kept, so turning the card up again needs no rebuild.
TEST_F(CardSpriteTest, AFaceDownCardHidesItsFaceAndShowsItAgainFaceUp) {
    CardSprite* card = enter(13);
    card->setBack(true);
    EXPECT_TRUE(TableHarness::showsFrame(card->getFront(), "card_bg.png"));
    EXPECT_FALSE(card->getBigImage()->isVisible());
    EXPECT_FALSE(card->getSmallSuit()->isVisible());
    EXPECT_FALSE(card->getValueSprite()->isVisible());

    card->setBack(false);
    EXPECT_TRUE(TableHarness::showsFrame(card->getFront(), "cardfront.png"));
    EXPECT_TRUE(card->getBigImage()->isVisible());
    EXPECT_TRUE(card->getSmallSuit()->isVisible());
    EXPECT_TRUE(card->getValueSprite()->isVisible());
}

// The raise is measured from the base, not from the current position. (300, 4) goes to (300, 44),
// and a second `select` stays there. `showMark` before `unselect` shows that unselecting also
// clears the mark.
TEST_F(CardSpriteTest, SelectionRaisesTheCardFortyPointsOverItsBaseAndTakesTheMarkAway) {
    CardSprite* card = enter(5, Vec2(300, 4));
    card->showMark();
    EXPECT_TRUE(card->isMarked());
    card->select();
    EXPECT_TRUE(card->isSelected());
    EXPECT_FALSE(card->isMarked());
    EXPECT_EQ(card->getPosition(), Vec2(300, 44));
    card->select();  // selecting again does not climb further
    EXPECT_EQ(card->getPosition(), Vec2(300, 44));

    // Moved sideways while selected, the card keeps its base height.
    card->setPositionX(320);
    card->showMark();
    card->unselect();
    EXPECT_FALSE(card->isSelected());
    EXPECT_FALSE(card->isMarked());
    EXPECT_EQ(card->getPosition(), Vec2(320, 4));

    // Entering again unselects and takes the new place as the base.
    card->select();
    // The retain keeps the card alive while it has no parent. After re-adding it, the release
    // leaves the scene's reference as the only one.
    card->retain();
    card->removeFromParentAndCleanup(false);
    card->setPosition(500, 20);
    scene->addChild(card);
    card->release();
    EXPECT_FALSE(card->isSelected());
    EXPECT_EQ(card->getBasePosition(), Vec2(500, 20));
}

// The parent sits 70 points up, so the card's bottom-left is at (200, 74) in the window. The strip
// spans x 200 to 200 + width and y 4 to 146 in the parent. For example, (210, 215) maps to y 145,
// which is inside, while (210, 217) maps to y 147, which is past the top.
TEST_F(CardSpriteTest, TheHitTestTakesTheGivenStripInTheParentsSpace) {
    auto* parent = engine::Node::create();
    parent->setPosition(0, 70);
    scene->addChild(parent);
    CardSprite* card = CardSprite::create();
    card->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    card->setPosition(200, 4);
    parent->addChild(card);

    EXPECT_EQ(card->cardRect(30).origin, Vec2(200, 4));
    EXPECT_EQ(card->cardRect(30).size.width, 30);
    EXPECT_EQ(card->cardRect(30).size.height, 142);

    struct Case {
        Vec2 at;  // in the window
        int width;
        bool hits;
    };
    const Case cases[] = {
        {{210, 80}, 30, true},   {{229, 80}, 30, true},    {{231, 80}, 30, false},
        {{231, 80}, 114, true},  {{210, 73}, 30, false},   {{210, 215}, 30, true},
        {{210, 217}, 30, false}, {{199, 100}, 114, false},
    };
    const auto touchAt = [](Vec2 at) {
        auto touch = engine::RefPtr<engine::Touch>::adopt(new engine::Touch());
        // Touches are stored in view coordinates: y from the top of the 640-point window.
        touch->setTouchInfo(0, at.x, static_cast<float>(kHeight) - at.y);
        return touch;
    };
    for (const Case& c : cases) {
        EXPECT_EQ(card->hitTest(touchAt(c.at).get(), c.width), c.hits)
            << "(" << c.at.x << ", " << c.at.y << ") width " << c.width;
    }

    // The card is retained so it outlives `removeFromParent`, and the hit test is then tried with
    // no parent to convert into.
    card->retain();
    card->removeFromParent();
    EXPECT_FALSE(card->hitTest(touchAt(Vec2(210, 80)).get(), 30))
        << "a card without a parent is never hit";
    card->release();
}

}  // namespace
