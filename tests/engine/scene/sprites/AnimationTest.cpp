/*
 * Covers sprite frame animation: an Animation holds frames with delay units, and an Animate plays
 * them on a sprite. The Animate's duration is total units × delay per unit × loops. AnimationCache
 * loads animation lists of several format versions from plist fixtures. The fixture loads a sheet
 * of four named frames and a sprite showing "white". shown() maps the sprite's current frame back
 * to a name by pointer identity with the cache. Tests drive Animate either by update with
 * normalised time or by step with frame deltas. They compare shown frames, frame indexes, stop
 * behaviour, frame events and cache contents.
 */
#include "engine/scene/Animation.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/EventCustom.h"
#include "engine/scene/AnimationCache.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/SceneServices.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/actions/Animate.h"
#include "tests/engine/scene/sprites/SpriteFixture.h"
#include "tests/support/StandardOutputCapture.h"

namespace {

using engine::Animate;
using engine::Animation;
using engine::AnimationCache;
using engine::AnimationFrame;
using engine::Sprite;
using engine::SpriteFrame;
using engine::SpriteFrameCache;

class AnimationTest : public spritetest::SpriteTest {
  protected:
    void SetUp() override {
        // The base setup runs first. The sheet must be cached before the sprite is created by
        // frame name and before any frame() lookup.
        SpriteTest::SetUp();
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile(fixture("format1.plist"));
        _sprite = Sprite::createWithSpriteFrameName("white");
        ASSERT_NE(_sprite, nullptr);
    }

    static SpriteFrame* frame(const char* name) {
        // Animations and shown() use these same cached pointers, which is what lets shown() match
        // by identity.
        return SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    }

    // An animation of the four quadrant frames, one delay unit each.
    static Animation* quadrants(float delayPerUnit, unsigned int loops) {
        // Four frames of one unit each give a loop of 4 × delayPerUnit.
        Animation* animation = Animation::create();
        for (const char* name : kFrames) animation->addSpriteFrame(frame(name));
        animation->setDelayPerUnit(delayPerUnit);
        animation->setLoops(loops);
        return animation;
    }

    // The name of the frame the sprite shows.
    std::string shown() const {
        // "?" means the sprite's frame is none of the four cached ones.
        for (const char* name : {"red", "green", "blue", "white"}) {
            if (_sprite->getSpriteFrame() == frame(name)) return name;
        }
        return "?";
    }

    // The frame order of quadrants(). The 60 Hz test also uses it to name the expected frame at
    // each index.
    static constexpr const char* kFrames[] = {"red", "green", "blue", "white"};
    Sprite* _sprite = nullptr;
};

TEST_F(AnimationTest, DurationAndFrameSequenceOfOneLoop) {
    Animation* animation = quadrants(0.1f, 1);
    // 4 units × 0.1 s = 0.4 s, the same for the Animation and its Animate.
    EXPECT_FLOAT_EQ(animation->getDuration(), 0.4f);
    Animate* animate = Animate::create(animation);
    EXPECT_FLOAT_EQ(animate->getDuration(), 0.4f);
    animate->startWithTarget(_sprite);

    struct Step {
        float t;
        const char* frame;
        int index;
    };
    // Each frame covers a quarter of t. 0.2 lies in red's [0, 0.25), and 0.5 and 0.74 in blue's
    // [0.5, 0.75). t = 1 ends on white, index 3.
    for (const Step& s : {Step{0.0f, "red", 0}, Step{0.2f, "red", 0}, Step{0.5f, "blue", 2},
                          Step{0.74f, "blue", 2}, Step{1.0f, "white", 3}}) {
        animate->update(s.t);
        EXPECT_EQ(shown(), s.frame) << "t = " << s.t;
        EXPECT_EQ(animate->getCurrentFrameIndex(), s.index) << "t = " << s.t;
    }
}

TEST_F(AnimationTest, LoopsRestartTheFramesAndLongerFramesLastLonger) {
    Animate* animate = Animate::create(quadrants(0.1f, 3));
    // Three loops of 0.4 s give 1.2 s. In t each loop is a third: 0.3 is 0.9 of loop one, in
    // white's quarter.
    EXPECT_FLOAT_EQ(animate->getDuration(), 1.2f);
    animate->startWithTarget(_sprite);
    animate->update(0.3f);  // 0.9 of the first loop
    EXPECT_EQ(shown(), "white");
    animate->update(0.5f);  // 1.5 loops: the second loop up to its third frame
    EXPECT_EQ(shown(), "blue");

    engine::Vector<AnimationFrame*> frames;
    frames.pushBack(AnimationFrame::create(frame("red"), 1, engine::ValueMap()));
    frames.pushBack(AnimationFrame::create(frame("green"), 2, engine::ValueMap()));
    frames.pushBack(AnimationFrame::create(frame("blue"), 1, engine::ValueMap()));
    // Units 1, 2 and 1 make 4 in total. Red spans t 0 to 0.25, green 0.25 to 0.75 and blue from
    // 0.75, so 0.7 shows green and exactly 0.75 shows blue.
    Animate* uneven = Animate::create(Animation::create(frames, 0.1f, 1));
    uneven->startWithTarget(_sprite);
    uneven->update(0.0f);
    uneven->update(0.7f);  // green lasts from 0.25 to 0.75
    EXPECT_EQ(shown(), "green");
    uneven->update(0.75f);
    EXPECT_EQ(shown(), "blue");
}

// Frame times are sums of float deltas, which miss whole values by rounding: at 60 Hz six
// frames of 1/60 s fall just short of 0.1 s. Each animation frame and each loop still starts in
// the frame that reaches its time, at the 60 Hz deltas a program and a headless run see.
TEST_F(AnimationTest, EachFrameShowsInTheFrameThatReachesItsStartAt60Hz) {
    // 4 frames × 0.1 s × 3 loops = 1.2 s, which is 72 frames at 1/60.
    constexpr float kDelay = 0.1f;
    constexpr unsigned int kLoops = 3;
    for (const float dt : {1.0f / 60.0f, 0.016666666f}) {
        SCOPED_TRACE(dt);
        Animate* animate = Animate::create(quadrants(kDelay, kLoops));
        animate->startWithTarget(_sprite);
        // The zero first step is the first tick; red is recorded as frame 0.
        animate->step(0.0f);
        std::vector<std::string> changes{"0 " + shown()};
        const long lastFrame = std::lround(4 * kDelay * kLoops / dt);
        for (long f = 1; f <= lastFrame; ++f) {
            const std::string before = shown();
            animate->step(dt);
            // Only changes of the shown frame are logged, each with the frame number in which it
            // appears.
            if (shown() != before) changes.push_back(std::to_string(f) + " " + shown());
        }
        EXPECT_TRUE(animate->isDone());
        std::vector<std::string> expected{"0 red"};
        for (unsigned int loop = 0; loop < kLoops; ++loop) {
            for (int i = 0; i < 4; ++i) {
                // Red of loop one is the starting entry. Every other frame is expected in the
                // frame nearest its start: green of loop two at (4 + 1) × 0.1 s × 60 = frame 30.
                if (loop == 0 && i == 0) continue;
                const long at = std::lround((loop * 4 + i) * kDelay / dt);
                expected.push_back(std::to_string(at) + " " + kFrames[i]);
            }
        }
        EXPECT_EQ(changes, expected);
    }
}

// Two frames are added after the Animate is created. At t = 1 it still ends on white at index 3,
// so the added frames are never reached.
TEST_F(AnimationTest, FramesAddedAfterTheActionWasMadeAreNotReached) {
    Animation* animation = quadrants(0.1f, 1);
    Animate* animate = Animate::create(animation);
    animation->addSpriteFrame(frame("red"));
    animation->addSpriteFrame(frame("green"));
    animate->startWithTarget(_sprite);
    animate->update(1.0f);
    EXPECT_EQ(shown(), "white");
    EXPECT_EQ(animate->getCurrentFrameIndex(), 3);
}

// With the restore flag set, stopping after blue puts back white, the frame shown before the
// start.
TEST_F(AnimationTest, RestoreFlagPutsTheEarlierFrameBackOnStop) {
    Animation* animation = quadrants(0.1f, 1);
    animation->setRestoreOriginalFrame(true);
    Animate* animate = Animate::create(animation);
    animate->startWithTarget(_sprite);
    animate->update(0.5f);
    EXPECT_EQ(shown(), "blue");
    animate->stop();
    EXPECT_EQ(shown(), "white");
}

TEST_F(AnimationTest, FramesWithUserInfoAreAnnouncedInOrder) {
    // Enables the dispatcher, then listens for the frame-displayed event. The listener checks that
    // the target is the sprite and collects the "name" entry of each announced frame's user info.
    engine::EventDispatcher* dispatcher = engine::SceneServices::get()->getEventDispatcher();
    dispatcher->setEnabled(true);
    std::vector<std::string> heard;
    dispatcher->addCustomEventListener(
        Animate::kFrameDisplayedEventName, [&](engine::EventCustom* event) {
            auto* info = static_cast<AnimationFrame::DisplayedEventInfo*>(event->getUserData());
            EXPECT_EQ(info->target, _sprite);
            heard.push_back(info->userInfo->at("name").asString());
        });

    engine::Vector<AnimationFrame*> frames;
    engine::ValueMap first{{"name", engine::Value("first")}};
    engine::ValueMap third{{"name", engine::Value("third")}};
    frames.pushBack(AnimationFrame::create(frame("red"), 1, first));
    frames.pushBack(AnimationFrame::create(frame("green"), 1, engine::ValueMap()));
    frames.pushBack(AnimationFrame::create(frame("blue"), 1, third));
    Animate* animate = Animate::create(Animation::create(frames, 0.1f, 1));
    animate->startWithTarget(_sprite);
    // At t = 0 red is announced with "first". The jump to t = 1 adds only "third"; green, with an
    // empty map, contributes nothing.
    animate->update(0.0f);
    EXPECT_EQ(heard, (std::vector<std::string>{"first"}));
    animate->update(1.0f);
    EXPECT_EQ(heard, (std::vector<std::string>{"first", "third"}));
}

TEST_F(AnimationTest, ReverseAndEmptyAnimations) {
    // The reverse starts on the last frame, checked here by pixel rectangle rather than by frame
    // pointer.
    Animate* reversed = Animate::create(quadrants(0.1f, 1))->reverse();
    ASSERT_NE(reversed, nullptr);
    reversed->startWithTarget(_sprite);
    reversed->update(0.0f);
    EXPECT_EQ(_sprite->getSpriteFrame()->getRectInPixels(), frame("white")->getRectInPixels());

    SpriteFrame* before = _sprite->getSpriteFrame();
    // An empty animation has duration FLT_EPSILON, and updating it leaves the sprite's frame
    // unchanged.
    Animate* empty = Animate::create(Animation::create());
    EXPECT_FLOAT_EQ(empty->getDuration(), FLT_EPSILON);
    empty->startWithTarget(_sprite);
    empty->update(1.0f);
    EXPECT_EQ(_sprite->getSpriteFrame(), before);

    Animation* added = Animation::create();
    for (int i = 0; i < 3; ++i) added->addSpriteFrame(frame("red"));
    // Three frames added one by one at 0.2 s per unit give 0.6 s.
    added->setDelayPerUnit(0.2f);
    EXPECT_FLOAT_EQ(added->getDuration(), 0.6f);
}

TEST_F(AnimationTest, AnimationListsOfBothVersions) {
    AnimationCache* cache = AnimationCache::getInstance();
    // In the version 1 list, "walk" keeps three frames because the frame named "missing" is
    // skipped. "none" and "malformed" give null.
    cache->addAnimationsWithFile(fixture("animations_v1.plist"));
    Animation* walk = cache->getAnimation("walk");
    ASSERT_NE(walk, nullptr);
    ASSERT_EQ(walk->getFrames().size(), 3);  // "missing" skipped
    EXPECT_EQ(walk->getFrames().at(2)->getSpriteFrame(), frame("blue"));
    EXPECT_FLOAT_EQ(walk->getDelayPerUnit(), 0.1f);
    EXPECT_EQ(cache->getAnimation("none"), nullptr);
    EXPECT_EQ(cache->getAnimation("malformed"), nullptr);

    // Version 2 also carries loops, the restore flag, and per-frame units and user info. A frame
    // may have 0 units.
    cache->addAnimationsWithFile(fixture("animations_v2.plist"));
    Animation* blink = cache->getAnimation("blink");
    ASSERT_NE(blink, nullptr);
    ASSERT_EQ(blink->getFrames().size(), 3);
    EXPECT_FLOAT_EQ(blink->getDelayPerUnit(), 0.25f);
    EXPECT_EQ(blink->getLoops(), 3u);
    EXPECT_TRUE(blink->getRestoreOriginalFrame());
    EXPECT_FLOAT_EQ(blink->getFrames().at(1)->getDelayUnits(), 2);
    EXPECT_EQ(blink->getFrames().at(1)->getUserInfo().at("sound").asString(), "tick");
    EXPECT_FLOAT_EQ(blink->getFrames().at(2)->getDelayUnits(), 0);
    // Version 2 keeps an animation none of whose frames exist.
    ASSERT_NE(cache->getAnimation("empty"), nullptr);
    EXPECT_TRUE(cache->getAnimation("empty")->getFrames().empty());
    EXPECT_EQ(cache->getAnimation("malformed"), nullptr);
    EXPECT_EQ(cache->getAnimation("notadict"), nullptr);

    // A sprite shows a frame of a cached animation by index; out of range is ignored.
    test_support::StandardOutputCapture capture;
    // Index 1 of blink shows green. Indexes 3 and -1 are outside its 3 frames and leave green
    // shown, and index 3 is reported on the captured standard output.
    _sprite->setDisplayFrameWithAnimationName("blink", 1);
    EXPECT_EQ(shown(), "green");
    _sprite->setDisplayFrameWithAnimationName("blink", 3);
    _sprite->setDisplayFrameWithAnimationName("blink", -1);
    EXPECT_EQ(shown(), "green");
    EXPECT_NE(capture.text().find("animation 'blink' has no frame 3"), std::string::npos);

    // Adding the list again replaces the object; a holder keeps the old one.
    blink->retain();
    cache->addAnimationsWithFile(fixture("animations_v2.plist"));
    EXPECT_NE(cache->getAnimation("blink"), blink);
    EXPECT_EQ(blink->getFrames().size(), 3);
    blink->release();
}

TEST_F(AnimationTest, Format3ListLoadsItsSheetsAndNoAnimation) {
    AnimationCache* cache = AnimationCache::getInstance();
    // A format 3 list adds its sprite sheets, so frame "turned" exists, but it adds no "walk"
    // animation. A missing list file adds none either.
    cache->addAnimationsWithFile(fixture("animations_v3.plist"));
    EXPECT_EQ(cache->getAnimation("walk"), nullptr);
    EXPECT_NE(frame("turned"), nullptr);
    cache->addAnimationsWithFile(fixture("no_such_list.plist"));
    EXPECT_EQ(cache->getAnimation("walk"), nullptr);
}

}  // namespace
