// The table harness itself: virtual time runs actions frame by frame, touches reach the real
// dispatcher at design points (read back through the projection, so within rounding), the finders
// see what the scene holds, the effect recorder hears what the tables play, and a drawn frame reads
// back the art.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/EventListenerTouchOneByOne.h"
#include "engine/core/Touch.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/actions/ActionInstant.h"
#include "engine/scene/actions/ActionInterval.h"
#include "engine/scene/actions/MoveActions.h"
#include "engine/scene/actions/Sequence.h"
#include "game/Table/TableSound.h"
#include "tests/support/TableHarness.h"

namespace {

using engine::Vec2;
using test_support::TableHarness;

class TableHarnessTest : public TableHarness {};

TEST_F(TableHarnessTest, VirtualTimeMovesActionsByWholeFrames) {
    auto* sprite = engine::Sprite::createWithSpriteFrameName("cardfront.png");
    scene->addChild(sprite);
    sprite->runAction(engine::MoveTo::create(1.0f, Vec2(600, 0)));
    int fired = 0;
    scene->runAction(engine::Sequence::createWithTwoActions(
        engine::DelayTime::create(2.0f), engine::CallFunc::create([&fired] { ++fired; })));

    // Half a second is 30 frames of 1/60 s.
    advance(0.5);
    EXPECT_EQ(frame(), 30u);
    // An action's first frame only starts it: 29 frames of 1/60 s moved the sprite.
    EXPECT_NEAR(sprite->getPositionX(), 600.0f * 29.0f / 60.0f, 0.01f);
    advance(1.0);
    // At 1.5 s the one-second move has ended, so the sprite stands exactly at its goal.
    EXPECT_FLOAT_EQ(sprite->getPositionX(), 600.0f);
    // The two-second delay has not run out at 1.5 s, so the call has not fired.
    EXPECT_EQ(fired, 0);
    advance(0.6);
    EXPECT_EQ(fired, 1);
    // Virtual time adds whole frames: 30 + 60 + 36 frames of 1/60 s make 126 frames, 2.1 s.
    EXPECT_NEAR(now(), 2.1, 1e-9);
}

TEST_F(TableHarnessTest, FramesAreTheDirectorsWholeFrames) {
    // The director's own count, so the harness's frame can be checked against it.
    const unsigned int drawn = director->getTotalFrames();
    auto* next = engine::Scene::create();
    director->replaceScene(next);
    // replaceScene only schedules the change; until a frame runs, the old scene keeps running.
    EXPECT_EQ(director->getRunningScene(), scene);
    advanceFrames(1);
    EXPECT_EQ(director->getRunningScene(), next) << "a scene change takes effect in the frame";
    EXPECT_EQ(director->getTotalFrames(), drawn + 1);
    // Each frame hands the director exactly kFrameSeconds as its delta.
    EXPECT_FLOAT_EQ(director->getDeltaTime(), static_cast<float>(kFrameSeconds));
}

TEST_F(TableHarnessTest, TouchesArriveAtDesignPointsWithTheirPhases) {
    std::vector<std::string> seen;
    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&seen](engine::Touch* touch, engine::Event*) {
        const Vec2 at = touch->getLocation();
        // Locations come back through the projection, so they are rounded to whole points before
        // they are compared.
        seen.push_back("began " + std::to_string(std::lround(at.x)) + "," +
                       std::to_string(std::lround(at.y)));
        // Returning true claims the touch, so its moves and its end or cancel reach this listener.
        return true;
    };
    listener->onTouchMoved = [&seen](engine::Touch* touch, engine::Event*) {
        seen.push_back("moved " + std::to_string(std::lround(touch->getLocation().x)));
    };
    listener->onTouchEnded = [&seen](engine::Touch*, engine::Event*) { seen.push_back("ended"); };
    listener->onTouchCancelled = [&seen](engine::Touch*, engine::Event*) {
        seen.push_back("cancelled");
    };
    director->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);

    tap(100, 50);
    // A swipe of 3 steps from x 10 to 40 gives moves at 20, 30 and 40; the starting point is not
    // repeated as a move.
    swipe(Vec2(10, 600), Vec2(40, 600), 3);
    touchDown(500, 5);
    touchMove(520, 5);
    touchCancel(520, 5);

    EXPECT_EQ(seen, (std::vector<std::string>{"began 100,50", "ended", "began 10,600", "moved 20",
                                              "moved 30", "moved 40", "ended", "began 500,5",
                                              "moved 520", "cancelled"}));
    // The listener holds seen by reference, so it is removed before seen goes out of scope.
    director->getEventDispatcher()->removeEventListener(listener);
}

TEST_F(TableHarnessTest, FindersSeeNamesTagsAndFramesAtAnyDepth) {
    auto* outer = engine::Node::create();
    auto* inner = engine::Node::create();
    auto* back = engine::Sprite::createWithSpriteFrameName("card_bg.png");
    auto* front = engine::Sprite::createWithSpriteFrameName("cardfront.png");
    inner->setName("inner");
    back->setTag(7);
    scene->addChild(outer);
    outer->addChild(inner);
    inner->addChild(back);
    inner->addChild(front);
    // front now shows card_bg.png, so the finders must go by a sprite's current frame, not the one
    // it was made with.
    front->setSpriteFrame("card_bg.png");

    EXPECT_EQ(TableHarness::findByName(scene, "inner"), inner);
    EXPECT_EQ(TableHarness::findByTag(scene, 7), back);
    EXPECT_EQ(TableHarness::findByName(scene, "nothing"), nullptr);
    // Both matches come back in the order they were added under inner.
    EXPECT_EQ(TableHarness::findByFrame(scene, "card_bg.png"),
              (std::vector<engine::Sprite*>{back, front}));
    // No sprite shows cardfront.png any longer, so the finder gives null.
    EXPECT_EQ(TableHarness::findSpriteByFrame(scene, "cardfront.png"), nullptr);
    EXPECT_TRUE(TableHarness::isShown(back));
    // isShown looks at the ancestors too: hiding outer hides back although back itself stays
    // visible.
    outer->setVisible(false);
    EXPECT_FALSE(TableHarness::isShown(back));
}

TEST_F(TableHarnessTest, TheRecorderHearsTableEffectsInsteadOfTheFacade) {
    // Each played effect gets the next number, counting from 1 in this test.
    EXPECT_EQ(playTableEffect("sound/man/1.mp3"), 1u);
    EXPECT_EQ(playTableEffect("sound/start.wav"), 2u);
    ASSERT_EQ(effects.effects().size(), 2u);
    const TableEffect& first = effects.effects().front();
    EXPECT_EQ(first.file, "sound/man/1.mp3");
    EXPECT_FALSE(first.loop);
    EXPECT_EQ(first.pitch, 1.0f);
    EXPECT_EQ(first.pan, 0.0f);
    EXPECT_EQ(first.gain, 1.0f);
    EXPECT_EQ(effects.files(), (std::vector<std::string>{"sound/man/1.mp3", "sound/start.wav"}));

    {
        // A recorder made inside takes the effects while it lives; once it ends, the fixture's
        // recorder hears them again.
        test_support::EffectRecorder inner;
        playTableEffect("sound/inner.wav");
        EXPECT_EQ(inner.files(), (std::vector<std::string>{"sound/inner.wav"}));
    }
    playTableEffect("sound/after.wav");
    EXPECT_EQ(effects.files().back(), "sound/after.wav");
}

TEST_F(TableHarnessTest, ADrawnFrameShowsTheArtWhereItWasPut) {
    auto* card = engine::Sprite::createWithSpriteFrameName("cardfront.png");
    card->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    card->setPosition(100, 200);
    scene->addChild(card);

    const test_support::RgbaImage frame = drawFrame();
    ASSERT_EQ(frame.width, kWidth);
    ASSERT_EQ(frame.height, kHeight);
    // The card is anchored at its bottom left at (100, 200); this point is expected over the card
    // and (50, 50) in the empty space around it.
    const test_support::Rgba inside = frame.at(157, 271);
    const test_support::Rgba outside = frame.at(50, 50);
    EXPECT_GT(inside.r + inside.g + inside.b, 600) << "the card's front is light";
    EXPECT_EQ(outside.r + outside.g + outside.b, 0) << "nothing is drawn around it";

    // The drawn frame is written out under this name; a file must exist at the path it returns.
    const std::string path = writeFrame("harness_card");
    ASSERT_FALSE(path.empty());
    EXPECT_TRUE(std::filesystem::exists(path));
}

}  // namespace
