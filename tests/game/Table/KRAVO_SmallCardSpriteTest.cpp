// The regional table's small face-up card: the face of each kind of card id in both layouts,
// the mark, and a face that is built only when the card enters the scene.

#include <gtest/gtest.h>

#include <string>

#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "game/Table/KRAVO_SmallCardSprite.h"
#include "tests/support/TableHarness.h"

namespace {

using engine::Vec2;
using test_support::TableHarness;

// Fixture whose helper builds a card and puts it into the harness's scene in one step.
class SmallCardTest : public test_support::RegionalTableHarness {
  protected:
    // setCard runs before addChild on purpose: the last test shows the face is built only when the
    // sprite enters the scene, so this order makes the assertions see the face of `id`.
    KRAVO_SmallCardSprite* enter(int id, bool compact, bool marked) {
        KRAVO_SmallCardSprite* card = KRAVO_SmallCardSprite::create();
        card->setCard(id, compact, marked);
        scene->addChild(card);
        return card;
    }
};

// One expected look per card id; an empty `suit` means no suit sprite is shown, and `joker` picks
// the face position.
struct Face {
    int id;
    const char* suit;  // frame name of the suit, "" for none
    const char* face;
    int colour;
    bool joker;
};

// Ids 52 and 53 expect joker faces with colour 0, and id 54 expects the card_bg02 face with no
// suit and colour 0.
const Face kFaces[] = {
    {0, "b04s.png", "r0.png", KRAVO_SmallCardSprite::kRed, false},
    {13, "b03s.png", "b0.png", KRAVO_SmallCardSprite::kBlack, false},
    {38, "b02s.png", "r12.png", KRAVO_SmallCardSprite::kRed, false},
    {51, "b01s.png", "b12.png", KRAVO_SmallCardSprite::kBlack, false},
    {52, "", "bjoker_small.png", 0, true},
    {53, "", "rjoker_small.png", 0, true},
    {54, "", "card_bg02.png", 0, false},
};

// Each entry of kFaces is checked in both layouts, so fourteen cards are entered and removed one
// after another.
TEST_F(SmallCardTest, EachCardIdShowsItsSuitAndFaceInBothLayouts) {
    for (const Face& expected : kFaces) {
        for (const bool compact : {false, true}) {
            SCOPED_TRACE("card " + std::to_string(expected.id) + (compact ? " compact" : ""));
            KRAVO_SmallCardSprite* card = enter(expected.id, compact, false);
            EXPECT_TRUE(TableHarness::showsFrame(card->getBackground(), "small_card.png"));
            EXPECT_FLOAT_EQ(card->getBackground()->getScale(), 1.1f);
            EXPECT_EQ(card->getContentSize(), card->getBackground()->getContentSize());
            EXPECT_EQ(card->getColour(), expected.colour);
            EXPECT_TRUE(TableHarness::showsFrame(card->getFaceSprite(), expected.face));
            EXPECT_FLOAT_EQ(card->getFaceSprite()->getScale(), 0.5f);
            EXPECT_EQ(card->getFaceSprite()->getAnchorPoint(), Vec2::ANCHOR_BOTTOM_LEFT);
            // Jokers sit lower than other faces; for example id 52 in the compact layout expects
            // (2, 4), while id 0 there expects (2, 18).
            const Vec2 faceAt = expected.joker ? (compact ? Vec2(2, 4) : Vec2(4, 4))
                                               : (compact ? Vec2(2, 18) : Vec2(8, 18));
            EXPECT_EQ(card->getFaceSprite()->getPosition(), faceAt);
            if (*expected.suit != '\0') {
                // The suit name carries no extension, so ".png" is appended before comparing with
                // the frame name.
                EXPECT_EQ(card->getSuitName() + ".png", expected.suit);
                EXPECT_TRUE(card->getSuitSprite()->isVisible());
                EXPECT_TRUE(TableHarness::showsFrame(card->getSuitSprite(), expected.suit));
                EXPECT_FLOAT_EQ(card->getSuitSprite()->getScale(), compact ? 0.5f : 0.6f);
                EXPECT_EQ(card->getSuitSprite()->getPosition(),
                          compact ? Vec2(8, 10) : Vec2(14, 10));
            } else {
                EXPECT_TRUE(card->getSuitName().empty());
                EXPECT_FALSE(card->getSuitSprite()->isVisible());
            }
            EXPECT_FALSE(card->getMark()->isVisible());
            // Removing the card keeps the scene down to one card per iteration.
            card->removeFromParent();
        }
    }
}

TEST_F(SmallCardTest, TheMarkShowsExactlyWhenTheCardIsMarked) {
    // Both cards share id and layout, so the mark flag is the only difference between them.
    KRAVO_SmallCardSprite* marked = enter(7, true, true);
    KRAVO_SmallCardSprite* plain = enter(7, true, false);
    EXPECT_TRUE(TableHarness::showsFrame(marked->getMark(), "td_icon.png"));
    EXPECT_TRUE(marked->getMark()->isVisible());
    EXPECT_FALSE(plain->getMark()->isVisible());
}

TEST_F(SmallCardTest, ANewCardShowsOnlyWhenTheSpriteEntersAgain) {
    KRAVO_SmallCardSprite* card = enter(0, false, false);
    // While the card is already in the scene, setCard changes nothing shown: the old face r0.png,
    // its suit and the hidden mark stay.
    card->setCard(53, false, true);
    EXPECT_TRUE(TableHarness::showsFrame(card->getFaceSprite(), "r0.png"));
    EXPECT_TRUE(card->getSuitSprite()->isVisible());
    EXPECT_FALSE(card->getMark()->isVisible());

    // The retain/release pair brackets the removal so the same sprite is still there to be added
    // back, which re-runs the entry that builds the face.
    card->retain();
    card->removeFromParent();
    scene->addChild(card);
    card->release();
    EXPECT_TRUE(TableHarness::showsFrame(card->getFaceSprite(), "rjoker_small.png"));
    EXPECT_FALSE(card->getSuitSprite()->isVisible()) << "a joker keeps no suit of the old card";
    EXPECT_TRUE(card->getMark()->isVisible());
}

}  // namespace
