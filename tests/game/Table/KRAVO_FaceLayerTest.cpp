// The regional player panel: the picture of each role, the badges and marks, the extras'
// side by seat, and the floating score change in virtual time.

#include <gtest/gtest.h>

#include <string>

#include "engine/app/Director.h"
#include "engine/renderer/TextureCache.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "game/Table/KRAVO_FaceLayer.h"
#include "game/Table/KRAVO_SmallCardSprite.h"
#include "tests/support/TableHarness.h"

namespace {

using engine::Vec2;
using test_support::TableHarness;

// addPanel makes a panel for the given seat and adds it to the harness scene, so that its actions
// run on the harness clock.
class FaceLayerTest : public test_support::RegionalTableHarness {
  protected:
    KRAVO_FaceLayer* addPanel(int seat) {
        KRAVO_FaceLayer* panel = KRAVO_FaceLayer::create();
        panel->setSeatIndex(seat);
        scene->addChild(panel);
        return panel;
    }

    // The texture cache hands back the loaded texture for a file (loading it on first use); a file
    // that cannot be loaded gives null and counts as not shown.
    static bool showsFile(engine::Sprite* sprite, const std::string& file) {
        engine::Texture2D* texture =
            engine::Director::getInstance()->getTextureCache()->addImage(file);
        return texture != nullptr && sprite->getTexture() == texture;
    }
};

TEST_F(FaceLayerTest, ANewPanelIsEmptyAndHidden) {
    // Seat 2 takes the default places: the ready mark at its seat-2 place is only checked after it
    // is shown.
    KRAVO_FaceLayer* panel = addPanel(2);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_TRUE(TableHarness::showsFrame(panel->getAvatar(), "blankavatar.png"));
    EXPECT_EQ(panel->getAvatar()->getPosition(), Vec2(8, 8));
    EXPECT_FLOAT_EQ(panel->getAvatar()->getScale(), 0.86f);
    EXPECT_EQ(panel->getNickname()->getPosition(), Vec2(0, 100));
    EXPECT_EQ(panel->getCoins()->getPosition(), Vec2(0, 84));
    EXPECT_EQ(panel->getCoins()->getTextColor(), engine::Color4B(255, 255, 0, 255));
    EXPECT_FALSE(panel->getCallBadge()->isVisible());
    EXPECT_FALSE(panel->getMingCard()->isVisible());
    EXPECT_EQ(panel->getMingCard()->getPosition(), Vec2(96, 50));
    EXPECT_EQ(panel->getMingCard()->getTag(), 0);
    EXPECT_FALSE(panel->getReadyMark()->isVisible());
    EXPECT_TRUE(TableHarness::showsFrame(panel->getReadyMark(), "ok.png"));
    EXPECT_FALSE(panel->getCardBack()->isVisible());
    EXPECT_FLOAT_EQ(panel->getCardBack()->getScale(), 1.1f);
    EXPECT_FALSE(panel->getCardCounter()->isVisible());
    EXPECT_FALSE(panel->getScoreChange()->isVisible());
    EXPECT_FLOAT_EQ(panel->getScoreChange()->getScale(), 1.2f);
    EXPECT_EQ(panel->getScoreBase(), Vec2::ZERO);
    // Drawing order: texts, picture, badge, face-up card, ready mark, card back, counter, score.
    const engine::Node* expected[] = {
        panel->getNickname(),  panel->getCoins(),       panel->getAvatar(),
        panel->getCallBadge(), panel->getMingCard(),    panel->getReadyMark(),
        panel->getCardBack(),  panel->getCardCounter(), panel->getScoreChange()};
    // Exactly nine children, checked one by one against the drawing order above.
    ASSERT_EQ(panel->getChildrenCount(), 9);
    for (std::ptrdiff_t i = 0; i < 9; ++i) EXPECT_EQ(panel->getChildren().at(i), expected[i]) << i;
}

TEST_F(FaceLayerTest, EachRoleShowsItsPicture) {
    KRAVO_FaceLayer* panel = addPanel(0);
    struct Case {
        int role, face;
        const char* frame;  // a sheet frame, or null for the avatar file
        const char* file;
        Vec2 at;
        float scale;
    };
    // Role 0 shows an avatar file chosen by face (12 gives head9, 3 gives head3, -4 gives head0)
    // at (5, 5), scaled 0.75; roles 1 to 3 show sheet frames scaled 0.85, at (12, 12) for role 1
    // and (10, 12) for roles 2 and 3.
    const Case cases[] = {
        {0, 12, nullptr, "avatar/head9.png", {5, 5}, 0.75f},
        {0, 3, nullptr, "avatar/head3.png", {5, 5}, 0.75f},
        {0, -4, nullptr, "avatar/head0.png", {5, 5}, 0.75f},
        {1, 4, "GameIconright01.png", nullptr, {12, 12}, 0.85f},
        {1, 5, "GameIconright11.png", nullptr, {12, 12}, 0.85f},
        {2, 7, "GameIconright10.png", nullptr, {10, 12}, 0.85f},
        {3, 0, "GameIconright00.png", nullptr, {10, 12}, 0.85f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("role " + std::to_string(c.role) + ", face " + std::to_string(c.face));
        // One panel is reused, so each case also shows that a role change replaces the picture and
        // its place.
        panel->setUserInfo(true, c.face, c.role, "玩家" + std::to_string(c.face), "1200");
        EXPECT_TRUE(panel->isVisible());
        if (c.frame) {
            EXPECT_TRUE(TableHarness::showsFrame(panel->getAvatar(), c.frame));
        } else {
            EXPECT_TRUE(showsFile(panel->getAvatar(), c.file));
        }
        EXPECT_EQ(panel->getAvatar()->getPosition(), c.at);
        EXPECT_FLOAT_EQ(panel->getAvatar()->getScale(), c.scale);
        EXPECT_EQ(panel->getNickname()->getString(), "玩家" + std::to_string(c.face));
        EXPECT_EQ(panel->getCoins()->getString(), "1200");
    }
}

TEST_F(FaceLayerTest, HidingThePanelLeavesTheReadyMarkAsItWas) {
    KRAVO_FaceLayer* panel = addPanel(0);
    panel->setUserInfo(true, 1, 0, "甲", "10");
    // Every mark is shown before hiding, to see which ones hideUser touches.
    panel->showReady(true);
    panel->showCallScore(true, 2);
    panel->showCardCount(true, 25);
    panel->showMingCard(true, 40);
    // hideUser hides the picture, both texts and the ready mark but leaves the panel visible.
    panel->hideUser();
    EXPECT_TRUE(panel->isVisible()) << "hideUser keeps the panel";
    EXPECT_FALSE(panel->getNickname()->isVisible());
    EXPECT_FALSE(panel->getAvatar()->isVisible());
    EXPECT_FALSE(panel->getCoins()->isVisible());
    EXPECT_FALSE(panel->getReadyMark()->isVisible());

    panel->showReady(true);
    // After a fresh ready mark, setUserInfo(false) hides the panel with its badge, face-up card,
    // card back and counter, while the ready mark stays as it was and the picture and texts are
    // made visible again.
    panel->setUserInfo(false, 1, 0, "", "");
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(panel->getCallBadge()->isVisible());
    EXPECT_FALSE(panel->getMingCard()->isVisible());
    EXPECT_FALSE(panel->getCardBack()->isVisible());
    EXPECT_FALSE(panel->getCardCounter()->isVisible());
    EXPECT_TRUE(panel->getReadyMark()->isVisible());
    EXPECT_TRUE(panel->getNickname()->isVisible());
    EXPECT_TRUE(panel->getAvatar()->isVisible());
    EXPECT_TRUE(panel->getCoins()->isVisible());

    // clearMarks hides the badge, the counter and the face-up card.
    panel->clearMarks();
    EXPECT_FALSE(panel->getCallBadge()->isVisible());
    EXPECT_FALSE(panel->getCardCounter()->isVisible());
    EXPECT_FALSE(panel->getMingCard()->isVisible());
}

TEST_F(FaceLayerTest, ABadgeIsPutUpNewForEachCallAndHiddenForNone) {
    KRAVO_FaceLayer* panel = addPanel(3);
    // Values 0 to 3 each replace the badge with a new sprite showing "<value>_d.png" at (110, -4)
    // on seat 3, the old one taken out of the panel.
    for (int value = 0; value <= 3; ++value) {
        engine::Sprite* old = panel->getCallBadge();
        panel->showCallScore(true, value);
        EXPECT_NE(panel->getCallBadge(), old);
        EXPECT_EQ(old->getParent(), nullptr) << "the old badge is gone";
        EXPECT_TRUE(
            TableHarness::showsFrame(panel->getCallBadge(), std::to_string(value) + "_d.png"));
        EXPECT_TRUE(panel->getCallBadge()->isVisible());
        EXPECT_EQ(panel->getCallBadge()->getPosition(), Vec2(110, -4));
    }
    // Values 255, -1 and 4 keep the badge that was shown and hide it.
    for (int value : {255, -1, 4}) {
        panel->showCallScore(true, 1);
        engine::Sprite* shown = panel->getCallBadge();
        panel->showCallScore(true, value);
        EXPECT_EQ(panel->getCallBadge(), shown) << value;
        EXPECT_FALSE(shown->isVisible()) << value;
    }
    panel->showCallScore(true, 2);
    // Hiding keeps the badge, and since each call removes the one before, only one 2_d.png sprite
    // is left.
    panel->showCallScore(false, 2);
    EXPECT_FALSE(panel->getCallBadge()->isVisible());
    EXPECT_EQ(TableHarness::findByFrame(panel, "2_d.png").size(), 1u);
}

TEST_F(FaceLayerTest, TheExtrasSitLeftOfThePictureOnlyOnTheRightSeat) {
    struct Seat {
        int seat;
        float mingCard, ready, cardBack, counter, badge, badgeY;
    };
    // Seat 1 puts every extra at negative x, left of the picture; seats 0, 2 and 3 share their x
    // and differ only in the badge's y: 24, 3 and -4.
    const Seat seats[] = {{0, 96, 180, 110, 92, 110, 24},
                          {1, -37, -80, -23, -41, -23, -4},
                          {2, 96, 180, 110, 92, 110, 3},
                          {3, 96, 180, 110, 92, 110, -4}};
    for (const Seat& s : seats) {
        SCOPED_TRACE("seat " + std::to_string(s.seat));
        KRAVO_FaceLayer* panel = addPanel(s.seat);
        panel->setUserInfo(true, 2, 2, "乙", "20");
        panel->showCallScore(true, 3);
        panel->showCardCount(true, 33);
        panel->showMingCard(true, 17);
        panel->showReady(true);
        EXPECT_EQ(panel->getMingCard()->getPosition(), Vec2(s.mingCard, 50));
        EXPECT_EQ(panel->getReadyMark()->getPosition(), Vec2(s.ready, 60));
        EXPECT_EQ(panel->getCardBack()->getPosition(), Vec2(s.cardBack, 30));
        EXPECT_EQ(panel->getCardCounter()->getPosition(), Vec2(s.counter, 20));
        EXPECT_EQ(panel->getCallBadge()->getPosition(), Vec2(s.badge, s.badgeY));
        // Each panel is removed so that the next seat's panel is looked at alone.
        panel->removeFromParent();
    }
}

TEST_F(FaceLayerTest, TheCountAndTheFaceUpCardShowWhatTheyAreGiven) {
    KRAVO_FaceLayer* panel = addPanel(2);
    panel->setUserInfo(true, 0, 0, "丙", "30");
    panel->showCardCount(true, 25);
    EXPECT_EQ(panel->getCardCounter()->getString(), "25");
    EXPECT_TRUE(panel->getCardCounter()->isVisible());
    EXPECT_TRUE(panel->getCardBack()->isVisible());
    // Hiding the count hides the counter and the card back but leaves the old text.
    panel->showCardCount(false, 7);
    EXPECT_EQ(panel->getCardCounter()->getString(), "25") << "hiding keeps the text";
    EXPECT_FALSE(panel->getCardCounter()->isVisible());
    EXPECT_FALSE(panel->getCardBack()->isVisible());

    KRAVO_SmallCardSprite* old = panel->getMingCard();
    // Card 52 makes a new full-size, unmarked card showing bjoker_small.png; the old card is taken
    // out of the panel.
    panel->showMingCard(true, 52);
    KRAVO_SmallCardSprite* card = panel->getMingCard();
    EXPECT_NE(card, old);
    EXPECT_EQ(old->getParent(), nullptr);
    EXPECT_EQ(card->getCardId(), 52);
    EXPECT_FALSE(card->isMarked());
    EXPECT_FALSE(card->isCompact());
    EXPECT_TRUE(card->isVisible());
    EXPECT_TRUE(TableHarness::showsFrame(card->getFaceSprite(), "bjoker_small.png"));
    // Hiding keeps the same card sprite.
    panel->showMingCard(false, 0);
    EXPECT_EQ(panel->getMingCard(), card);
    EXPECT_FALSE(card->isVisible());
}

TEST_F(FaceLayerTest, AScoreChangeRisesForThreeSecondsAndGoesAfterTen) {
    KRAVO_FaceLayer* panel = addPanel(1);
    // The change starts at the base plus (0, -26), so (-30, -26), and rises 72 points over 3 s to
    // y 46.
    panel->setScoreBase(Vec2(-30, 0));
    panel->showScoreChange(-150);
    engine::Label* score = panel->getScoreChange();
    EXPECT_EQ(score->getString(), "-150");
    EXPECT_TRUE(score->isVisible());
    EXPECT_EQ(score->getPosition(), Vec2(-30, -26));
    advance(1.5);
    // Halfway, at 1.5 s, it should be near -26 + 36 = 10, within 3 points.
    EXPECT_NEAR(score->getPositionY(), -26.0f + 72.0f * 0.5f, 3.0f);
    advance(1.6);
    EXPECT_EQ(score->getPosition(), Vec2(-30, 46)) << "it stops under the coins";
    // advance takes a span, so subtracting now() lands at 9.9 s of virtual time.
    advance(9.9 - now());
    EXPECT_TRUE(score->isVisible());
    // Between 9.9 s and 10.2 s the ten-second timer hides the change.
    advance(10.2 - now());
    EXPECT_FALSE(score->isVisible());
    advance(12.0);
    EXPECT_FALSE(score->isVisible()) << "hidden once, not shown again";

    // 4000000000 is above the 32-bit signed maximum, 2147483647, and is still shown in full.
    panel->showScoreChange(4000000000LL);
    EXPECT_EQ(score->getString(), "4000000000");
    EXPECT_TRUE(score->isVisible());
}

TEST_F(FaceLayerTest, ANewScoreChangeStartsItsOwnRiseAndTenSeconds) {
    KRAVO_FaceLayer* panel = addPanel(0);
    engine::Label* score = panel->getScoreChange();
    panel->showScoreChange(80);
    advance(5.0);
    // A second change at 5 s goes back to the bottom and starts its own rise and its own ten
    // seconds.
    panel->showScoreChange(-40);
    EXPECT_EQ(score->getPosition(), Vec2(0, -26)) << "the new change starts from the bottom";
    advance(1.5);
    EXPECT_NEAR(score->getPositionY(), -26.0f + 72.0f * 0.5f, 3.0f) << "only the new rise moves it";
    // At 14.9 s, past the first change's 10 s, the second change still shows; it hides before 15.2
    // s, ten seconds after it began.
    advance(14.9 - now());
    EXPECT_TRUE(score->isVisible()) << "the first change's ten seconds do not hide the second";
    EXPECT_EQ(score->getString(), "-40");
    advance(15.2 - now());
    EXPECT_FALSE(score->isVisible());
}

TEST_F(FaceLayerTest, ALiftedScoreChangeRisesWhereItWouldInThePanelAndHidesWithIt) {
    // The table lifts the change into a node of its own; on the screen nothing moves.
    engine::Node* table = engine::Node::create();
    table->setPosition(Vec2(5, 7));
    scene->addChild(table);
    KRAVO_FaceLayer* panel = addPanel(1);
    panel->removeFromParentAndCleanup(false);
    panel->setPosition(Vec2(859, 309));
    panel->setScoreBase(Vec2(-30, 0));
    // The panel sits at (859, 309) inside a table node that is itself at (5, 7) in the scene.
    table->addChild(panel, 20);
    engine::Label* score = panel->getScoreChange();
    // The change is moved into the table node at z 30 and from then on is placed in the table's
    // coordinates.
    panel->liftScoreChange(table, 30);
    EXPECT_EQ(score->getParent(), table);
    EXPECT_EQ(score->getLocalZOrder(), 30);

    panel->setUserInfo(true, 1, KRAVO_FaceLayer::kNoRole, "p", "100");
    panel->showScoreChange(-150);
    EXPECT_EQ(score->getString(), "-150");
    EXPECT_TRUE(score->isVisible());
    // In table space the start is the panel position plus base and offset: (859 - 30, 309 - 26).
    EXPECT_EQ(score->getPosition(), Vec2(859 - 30, 309 - 26));
    advance(3.1);
    EXPECT_EQ(score->getPosition(), Vec2(859 - 30, 309 + 46));
    // After the rise the lifted change lies, in world space, where it would have lain inside the
    // panel.
    EXPECT_EQ(table->convertToWorldSpace(score->getPosition()),
              panel->convertToWorldSpace(Vec2(-30, 46)));

    // A panel that hides takes its change with it, though the change is not its child.
    panel->setUserInfo(false, 0, KRAVO_FaceLayer::kNoRole, "", "");
    EXPECT_FALSE(score->isVisible());
    advance(12.0);
    EXPECT_FALSE(score->isVisible());
}

}  // namespace
