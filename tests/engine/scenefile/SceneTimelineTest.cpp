// Timelines in virtual time: tracks with their tween, easing, instant changes, base values,
// completion and chaining, callback and sound channels, the timeline actions, and a document
// whose root dies while its timeline runs.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/AutoreleasePool.h"
#include "engine/core/PoolManager.h"
#include "engine/core/RefPtr.h"
#include "engine/renderer/Texture2D.h"
#include "engine/scene/ActionManager.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/actions/ActionEase.h"
#include "engine/scene/actions/MoveActions.h"
#include "engine/scene/actions/Sequence.h"
#include "engine/scenefile/SceneActions.h"
#include "engine/scenefile/SceneAnimationManager.h"
#include "engine/scenefile/SceneKeyframe.h"
#include "engine/scenefile/SceneSelectorResolver.h"
#include "engine/scenefile/SceneSequence.h"
#include "engine/scenefile/SceneSequenceProperty.h"
#include "tests/engine/scenefile/SceneFileTestSupport.h"
#include "tests/support/GLEngineTest.h"
#include "tests/support/StandardOutputCapture.h"
#include "tests/support/VirtualFrameLoop.h"

namespace scenefile {
namespace {

using engine::RefPtr;
using engine::Value;

// Builds an autoreleased keyframe, so it lives until the pool drains unless something keeps it.
// Easing 1 is the linear case, and `object` carries the sprite frame for displayFrame tracks.
SceneKeyframe* keyframe(float time, const Value& value, int easing = 1, float option = 0.0f,
                        engine::Ref* object = nullptr) {
    auto* frame = new SceneKeyframe();
    frame->autorelease();
    frame->setTime(time);
    frame->setValue(value);
    frame->setEasingType(easing);
    frame->setEasingOpt(option);
    frame->setObject(object);
    return frame;
}

// Keyframes keep the order given; the tests pass them already sorted by time.
SceneSequenceProperty* track(const char* name, std::vector<SceneKeyframe*> keyframes) {
    auto* property = new SceneSequenceProperty();
    property->autorelease();
    property->setName(name);
    for (SceneKeyframe* frame : keyframes) property->getKeyframes().pushBack(frame);
    return property;
}

// A position value is a two-element vector of x then y.
Value point(float x, float y) { return Value(engine::ValueVector{Value(x), Value(y)}); }
// Opacity tracks carry their values as unsigned chars, so byte values are built in that form.
Value byteValue(int v) { return Value(static_cast<unsigned char>(v)); }

// Records completions and what was running when each was heard.
struct RecordingDelegate : SceneAnimationManagerDelegate {
    // `manager` must be set before a sequence completes, because the running sequence is read from
    // it at that moment; the running name, or an empty string when none, shows whether a chained
    // sequence started before the delegate heard.
    void onSequenceCompleted(const char* name) override {
        heard.push_back(name);
        SceneSequence* running = manager->getRunningSequence();
        runningWhenHeard.push_back(running ? running->getName() : "");
    }
    SceneAnimationManager* manager = nullptr;
    std::vector<std::string> heard;
    std::vector<std::string> runningWhenHeard;
};

// A callback target that resolves "onShow" and counts its calls.
class CallbackOwner : public engine::Ref, public SceneSelectorResolver {
  public:
    MenuHandler onResolveSceneMenuItemSelector(engine::Ref*, const char*) override {
        return nullptr;
    }
    ControlHandler onResolveSceneControlSelector(engine::Ref*, const char*) override {
        return nullptr;
    }
    // Only "onShow" resolves; any other name gives no handler, which is how the unknown-name
    // keyframe is skipped.
    CallFuncHandler onResolveSceneCallFuncSelector(engine::Ref*, const char* name) override {
        if (std::string(name) != "onShow") return nullptr;
        return static_cast<CallFuncHandler>(&CallbackOwner::onShow);
    }
    void onShow(engine::Node* node) { calls.push_back(node); }
    void onComplete() { ++completions; }

    std::vector<engine::Node*> calls;
    int completions = 0;
};

class SceneTimelineTest : public test_support::GLEngineTest {
  protected:
    // The manager is stored as the root's user object, the same link the document test reads back
    // from a loaded root; the root then enters before any timeline plays.
    void SetUp() override {
        GLEngineTest::SetUp();
        root = engine::Node::create();
        child = engine::Sprite::create();
        root->addChild(child.get());
        manager = RefPtr<SceneAnimationManager>::adopt(new SceneAnimationManager());
        manager->setRootNode(root.get());
        manager->setRootContainerSize(engine::Size(480, 320));
        root->setUserObject(manager.get());
        root->onEnter();
    }

    void TearDown() override {
        // The sound test installs a player that captures its locals by reference, so the player is
        // removed before those locals are gone.
        SceneSoundEffect::setPlayer(nullptr);
        // A node leaving the scene for good drops its actions, pending timelines included.
        if (root) {
            root->onExit();
            root->cleanup();
        }
        // References are dropped child first, then root, then manager, after the root has exited
        // and cleaned up.
        child = nullptr;
        root = nullptr;
        manager = nullptr;
        GLEngineTest::TearDown();
    }

    // Sequences are autoreleased and kept in the manager's list; `chained` defaults to -1, which
    // the document test also uses for a sequence with no chain.
    SceneSequence* addSequence(int id, float duration, const char* name, int chained = -1) {
        auto* sequence = new SceneSequence();
        sequence->autorelease();
        sequence->setSequenceId(id);
        sequence->setDuration(duration);
        sequence->setName(name);
        sequence->setChainedSequenceId(chained);
        manager->getSequences().pushBack(sequence);
        return sequence;
    }

    void animate(engine::Node* node, int sequenceId, SceneSequenceProperty* property) {
        SceneNodeTimelines timelines;
        // Starts from the node's existing timelines, so a second track on the same node and
        // sequence is added beside the first rather than replacing it, as the visible and
        // displayFrame tracks are.
        if (const SceneNodeTimelines* old = manager->getNodeTimelines(node)) timelines = *old;
        timelines[sequenceId].insert(property->getName(), property);
        manager->addNode(node, timelines);
    }

    // Starts a timeline and takes the frame that only starts the actions.
    void play(int sequenceId, float tween = 0.0f) {
        ASSERT_TRUE(manager->runAnimationsForSequenceIdTweenDuration(sequenceId, tween));
        // The zero-length update is the frame that starts the actions, after which virtual time
        // counts from 0.
        root->getActionManager()->update(0.0f);
        now = 0.0f;
    }

    // Advances virtual time to `until` seconds after the start, in small frames.
    void advanceTo(float until) {
        // The 1e-4 margin keeps float drift from adding an extra, tiny frame; advanceTo(1.45f)
        // from 0 takes 145 frames of 0.01 s.
        while (now + 1e-4f < until) {
            // The last step is cut short so time lands on `until` exactly.
            const float dt = std::min(kFrame, until - now);
            root->getActionManager()->update(dt);
            now += dt;
        }
    }

    ssize_t running(engine::Node* node) {
        return root->getActionManager()->getNumberOfRunningActionsInTarget(node);
    }

    // 100 frames a second, fine enough for the tolerances the tests use.
    static constexpr float kFrame = 1.0f / 100.0f;
    RefPtr<engine::Node> root;
    RefPtr<engine::Sprite> child;
    RefPtr<SceneAnimationManager> manager;
    float now = 0.0f;
};

TEST_F(SceneTimelineTest, TrackWaitsForItsFirstKeyframePlusTheTween) {
    // The base value is a three-element vector: x, y, then an integer.
    manager->setBaseValue(Value(engine::ValueVector{Value(0.0f), Value(0.0f), Value(0)}),
                          child.get(), "position");
    addSequence(0, 3.0f, "slide");
    animate(child.get(), 0,
            track("position", {keyframe(1.0f, point(0, 0)), keyframe(2.0f, point(100, 0))}));

    // The slide starts at 1 s (the first keyframe) plus the 0.5 s tween and takes 1 s: still 0 at
    // 1.45 s, about 50 at 2.0 s, 100 by 2.6 s.
    play(0, 0.5f);
    advanceTo(1.45f);
    EXPECT_NEAR(child->getPositionX(), 0.0f, 0.01f);
    advanceTo(2.0f);
    EXPECT_NEAR(child->getPositionX(), 50.0f, 1.5f);
    advanceTo(2.6f);
    EXPECT_NEAR(child->getPositionX(), 100.0f, 0.01f);
}

TEST_F(SceneTimelineTest, SingleKeyframeAppliesAtOnceAndRunsNothing) {
    addSequence(0, 1.0f, "still");
    animate(child.get(), 0, track("opacity", {keyframe(0.5f, byteValue(80))}));
    // A track with one keyframe sets opacity during the run call itself, even though the keyframe
    // is at 0.5 s, and leaves no action behind.
    ASSERT_TRUE(manager->runAnimationsForSequenceIdTweenDuration(0, 0.0f));
    EXPECT_EQ(child->getOpacity(), 80);
    EXPECT_EQ(running(child.get()), 0);
}

TEST_F(SceneTimelineTest, VisibleAndFrameSwitchAtTheEndOfTheirSegment) {
    // Two frames of different rectangles, told apart only by identity; neither has a texture.
    auto* first = engine::SpriteFrame::createWithTexture(nullptr, engine::Rect(0, 0, 4, 4));
    auto* second = engine::SpriteFrame::createWithTexture(nullptr, engine::Rect(0, 0, 8, 8));
    addSequence(0, 2.0f, "flip");
    // Easing 2 on the first keyframe must not bend an instant change.
    animate(child.get(), 0,
            track("visible", {keyframe(0.0f, Value(true), 2, 3.0f), keyframe(1.0f, Value(false))}));
    animate(child.get(), 0,
            track("displayFrame", {keyframe(0.0f, Value(), 1, 0.0f, first),
                                   keyframe(1.0f, Value(), 1, 0.0f, second)}));
    play(0);
    // The first frame is applied as soon as the timeline starts.
    EXPECT_EQ(child->getSpriteFrame(), first);
    advanceTo(0.95f);
    EXPECT_TRUE(child->isVisible());
    EXPECT_EQ(child->getSpriteFrame(), first);
    // Both tracks switch at the 1 s keyframe, not partway through the segment.
    advanceTo(1.05f);
    EXPECT_FALSE(child->isVisible());
    EXPECT_EQ(child->getSpriteFrame(), second);
}

TEST_F(SceneTimelineTest, EasingTypesWrapTheSegmentAction) {
    using Check = std::function<bool(engine::ActionInterval*)>;
    // Turns a typed null pointer into a check for that type; only the pointer's type is used,
    // through decltype.
    auto is = [](auto* typed) {
        return Check([](engine::ActionInterval* a) {
            return dynamic_cast<std::remove_pointer_t<decltype(typed)>*>(a) != nullptr;
        });
    };
    struct Case {
        int type;
        Check check;
    };
    // Type 0 wraps in the instant ease, type 1 returns the move unwrapped, 2 to 13 wrap in the
    // named eases, and 14 is outside the known range.
    const std::vector<Case> cases = {
        {0, is(static_cast<SceneEaseInstant*>(nullptr))},
        {1, is(static_cast<engine::MoveTo*>(nullptr))},
        {2, is(static_cast<engine::EaseIn*>(nullptr))},
        {3, is(static_cast<engine::EaseOut*>(nullptr))},
        {4, is(static_cast<engine::EaseInOut*>(nullptr))},
        {5, is(static_cast<engine::EaseElasticIn*>(nullptr))},
        {6, is(static_cast<engine::EaseElasticOut*>(nullptr))},
        {7, is(static_cast<engine::EaseElasticInOut*>(nullptr))},
        {8, is(static_cast<engine::EaseBounceIn*>(nullptr))},
        {9, is(static_cast<engine::EaseBounceOut*>(nullptr))},
        {10, is(static_cast<engine::EaseBounceInOut*>(nullptr))},
        {11, is(static_cast<engine::EaseBackIn*>(nullptr))},
        {12, is(static_cast<engine::EaseBackOut*>(nullptr))},
        {13, is(static_cast<engine::EaseBackInOut*>(nullptr))},
        {14, is(static_cast<engine::MoveTo*>(nullptr))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        auto* move = engine::MoveTo::create(1.0f, engine::Vec2(10, 10));
        test_support::StandardOutputCapture capture;
        engine::ActionInterval* eased = manager->getEaseAction(move, c.type, 2.0f);
        const std::string log = capture.text();
        ASSERT_NE(eased, nullptr);
        EXPECT_TRUE(c.check(eased));
        // For 2 to 13 the result is a new wrapper around the move, never the move itself.
        if (c.type >= 2 && c.type <= 13) {
            EXPECT_NE(eased, move);
        }
        // An unknown type hands back the plain action and logs the type number.
        if (c.type == 14) {
            EXPECT_EQ(eased, move);
            EXPECT_NE(log.find("SceneReader: Unknown easing type 14"), std::string::npos);
        } else {
            EXPECT_EQ(log, "");
        }
    }
    // The easing option, 2 here, becomes the rate of EaseOut.
    auto* ease = dynamic_cast<engine::EaseOut*>(
        manager->getEaseAction(engine::MoveTo::create(1.0f, engine::Vec2()), 3, 2.0f));
    ASSERT_NE(ease, nullptr);
    EXPECT_FLOAT_EQ(ease->getRate(), 2.0f);

    auto* sequence = engine::Sequence::createWithTwoActions(engine::DelayTime::create(1.0f),
                                                            engine::Show::create());
    // A Sequence comes back unchanged even with an easing type.
    EXPECT_EQ(manager->getEaseAction(sequence, 3, 2.0f), sequence);
}

TEST_F(SceneTimelineTest, PropertiesLeftAloneReturnToTheirBaseOverTheTween) {
    manager->setBaseValue(byteValue(255), child.get(), "opacity");
    addSequence(0, 1.0f, "plain");
    addSequence(1, 1.0f, "dim");
    // Only sequence 1 has an opacity track; sequence 0 leaves opacity alone.
    animate(child.get(), 1, track("opacity", {keyframe(0.0f, byteValue(0))}));

    play(1);
    EXPECT_EQ(child->getOpacity(), 0);
    // Switching to sequence 0 with a 1 s tween eases opacity from 0 back to its 255 base, about
    // 127 at the halfway point.
    play(0, 1.0f);
    advanceTo(0.5f);
    EXPECT_NEAR(child->getOpacity(), 127, 3);
    advanceTo(1.05f);
    EXPECT_EQ(child->getOpacity(), 255);

    play(1);
    // With no tween the base is restored during the run call.
    ASSERT_TRUE(manager->runAnimationsForSequenceIdTweenDuration(0, 0.0f));
    EXPECT_EQ(child->getOpacity(), 255);
}

TEST_F(SceneTimelineTest, UnknownSequenceChangesNothing) {
    addSequence(0, 1.0f, "only");
    // A running 5 s delay shows whether an unknown sequence id disturbs the node's actions.
    child->runAction(engine::DelayTime::create(5.0f));
    // Id 7 was never added, so the call reports failure, the delay keeps running and no sequence
    // is marked as running.
    EXPECT_FALSE(manager->runAnimationsForSequenceIdTweenDuration(7, 0.0f));
    EXPECT_EQ(running(child.get()), 1);
    EXPECT_EQ(manager->getRunningSequence(), nullptr);
}

TEST_F(SceneTimelineTest, CompletionComesAfterDurationPlusTween) {
    auto owner = RefPtr<CallbackOwner>::adopt(new CallbackOwner());
    RecordingDelegate delegate;
    delegate.manager = manager.get();
    manager->setDelegate(&delegate);
    manager->setAnimationCompletedCallback(
        owner.get(), static_cast<AnimationCompleteHandler>(&CallbackOwner::onComplete));
    addSequence(0, 2.0f, "intro");

    // Completion is due at duration plus tween: 2 + 0.5 = 2.5 s, so not by 2.45 s and done by 2.55
    // s.
    play(0, 0.5f);
    EXPECT_EQ(manager->getRunningSequence(), manager->getSequence(0));
    advanceTo(2.45f);
    EXPECT_TRUE(delegate.heard.empty());
    advanceTo(2.55f);
    // The delegate and the owner's completion callback each fire exactly once.
    ASSERT_EQ(delegate.heard, std::vector<std::string>{"intro"});
    EXPECT_EQ(owner->completions, 1);
    EXPECT_EQ(manager->getLastCompletedSequenceName(), "intro");
    EXPECT_EQ(manager->getRunningSequence(), nullptr);
    manager->setDelegate(nullptr);
}

TEST_F(SceneTimelineTest, ChainedTimelineStartsBeforeTheDelegateHears) {
    RecordingDelegate delegate;
    delegate.manager = manager.get();
    manager->setDelegate(&delegate);
    // intro chains to loop, and loop chains to itself.
    addSequence(0, 1.0f, "intro", 1);
    addSequence(1, 1.0f, "loop", 1);
    animate(child.get(), 1,
            track("rotation", {keyframe(0.0f, Value(0.0f)), keyframe(1.0f, Value(90.0f))}));

    play(0);
    advanceTo(1.05f);
    ASSERT_EQ(delegate.heard, std::vector<std::string>{"intro"});
    // When intro's completion is heard, loop is already the running sequence.
    EXPECT_EQ(delegate.runningWhenHeard, std::vector<std::string>{"loop"});
    advanceTo(1.55f);
    // Loop started at 1 s, so 0.55 s in the 90° turn is near 49.5°, inside 5° of 45.
    EXPECT_NEAR(child->getRotation(), 45.0f, 5.0f);
    advanceTo(2.15f);
    // By 2.15 s loop has completed once and, chaining to itself, starts again.
    EXPECT_EQ(delegate.heard, (std::vector<std::string>{"intro", "loop"}));
    manager->setDelegate(nullptr);
}

TEST_F(SceneTimelineTest, CallbackKeyframesResolveThroughTheirTarget) {
    auto owner = RefPtr<CallbackOwner>::adopt(new CallbackOwner());
    RefPtr<engine::Node> plainOwner(engine::Node::create());
    SceneSequence* sequence = addSequence(0, 2.0f, "calls");
    auto callback = [](float time, const char* name, int target) {
        // A callback keyframe's value is the handler name followed by the target kind; these tests
        // use kind 2, which resolves through the manager's owner.
        return keyframe(time, Value(engine::ValueVector{Value(name), Value(target)}));
    };
    sequence->setCallbackChannel(
        track("", {callback(0.5f, "onShow", 2), callback(0.6f, "unknownName", 2),
                   callback(1.0f, "onShow", 2)}));

    manager->setOwner(owner.get());
    play(0);
    advanceTo(0.45f);
    EXPECT_TRUE(owner->calls.empty());
    advanceTo(0.55f);
    ASSERT_EQ(owner->calls.size(), 1u);
    // The handler is called with the root node.
    EXPECT_EQ(owner->calls[0], root.get());
    advanceTo(1.05f);
    // The unknownName keyframe at 0.6 s resolves to no handler, so only the 1.0 s keyframe adds a
    // call.
    EXPECT_EQ(owner->calls.size(), 2u);

    // An owner that resolves nothing gives no call and no message.
    manager->setOwner(plainOwner.get());
    test_support::StandardOutputCapture capture;
    play(0);
    advanceTo(1.5f);
    EXPECT_EQ(owner->calls.size(), 2u);
    EXPECT_EQ(capture.text(), "");
    manager->setOwner(nullptr);
}

// Played through the director's own frames at 60 a second in virtual time: the frame that
// starts the timeline's actions is frame 1 and its time does not count, so a keyframe at t
// is due in frame 60 t + 1. Callback keyframes fire and the timeline completes in the frame
// that reaches their time, also after a long timeline (a 25 s turn).
TEST_F(SceneTimelineTest, KeyframesAndCompletionComeInTheFrameThatReachesThemAt60Hz) {
    // Kept sorted ascending, so the `break` below drops every time at or past the duration: 10 s
    // is dropped for the 2 s run and kept for the 25 s one.
    const std::vector<float> callbacks = {0.25f, 1.0f, 1.5f, 10.0f};
    for (const float duration : {2.0f, 25.0f}) {
        SCOPED_TRACE(duration);
        // Each pass replaces sequence 0, so it is the only sequence.
        manager->getSequences().clear();
        auto owner = RefPtr<CallbackOwner>::adopt(new CallbackOwner());
        manager->setOwner(owner.get());
        manager->setAnimationCompletedCallback(
            owner.get(), static_cast<AnimationCompleteHandler>(&CallbackOwner::onComplete));
        SceneSequence* sequence = addSequence(0, duration, "turn");
        std::vector<SceneKeyframe*> keyframes;
        std::vector<long> due;
        for (const float time : callbacks) {
            if (time >= duration) break;
            keyframes.push_back(
                keyframe(time, Value(engine::ValueVector{Value("onShow"), Value(2)})));
            // The frame numbers for the 2 s run are 0.25 × 60 + 1 = 16, 61 and 91; the 25 s run
            // adds 601.
            due.push_back(std::lround(time * 60.0f) + 1);
        }
        sequence->setCallbackChannel(track("", keyframes));

        test_support::VirtualFrameLoop frames;
        ASSERT_TRUE(manager->runAnimationsForSequenceIdTweenDuration(0, 0.0f));
        std::vector<long> called;
        long completedIn = 0;
        // Completion is due in frame 2 × 60 + 1 = 121, or 1501 for 25 s.
        const long end = std::lround(duration * 60.0f) + 1;
        // One frame past the end, so a late completion would show instead of going unseen.
        for (long frame = 1; frame <= end + 1; ++frame) {
            const size_t calls = owner->calls.size();
            frames.advanceFrames(1);
            // A frame is recorded when the number of calls changed during it.
            if (owner->calls.size() != calls) called.push_back(frame);
            if (owner->completions == 1 && completedIn == 0) completedIn = frame;
        }
        EXPECT_EQ(called, due);
        EXPECT_EQ(completedIn, end);
        // The completion callback and the owner are cleared before this pass's owner goes out of
        // scope.
        manager->setAnimationCompletedCallback(nullptr, nullptr);
        manager->setOwner(nullptr);
    }
}

TEST_F(SceneTimelineTest, SoundKeyframesPlayPlainThroughTheFacade) {
    struct Played {
        std::string file;
        bool loop;
        float pitch, pan, gain;
        float at;
    };
    std::vector<Played> played;
    // The player records the arguments it was given and the virtual time of the call.
    SceneSoundEffect::setPlayer(
        [&](const std::string& file, bool loop, float pitch, float pan, float gain) {
            played.push_back({file, loop, pitch, pan, gain, now});
        });
    SceneSequence* sequence = addSequence(0, 1.0f, "click");
    // The sound keyframe carries file, pitch, pan and gain: click.wav, 2, -1 and 0.5.
    sequence->setSoundChannel(
        track("", {keyframe(0.2f, Value(engine::ValueVector{Value("click.wav"), Value(2.0f),
                                                            Value(-1.0f), Value(0.5f)}))}));
    play(0);
    advanceTo(0.15f);
    EXPECT_TRUE(played.empty());
    advanceTo(0.3f);
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(played[0].file, "click.wav");
    // The player gets loop off, pitch 1, pan 0 and gain 1, not the keyframe's values.
    EXPECT_FALSE(played[0].loop);
    EXPECT_EQ(played[0].pitch, 1.0f);
    EXPECT_EQ(played[0].pan, 0.0f);
    EXPECT_EQ(played[0].gain, 1.0f);

    // The action object itself keeps the values it was built with, and a clone copies all four.
    RefPtr<SceneSoundEffect> copy(SceneSoundEffect::create("a.wav", 2.0f, -1.0f, 0.5f)->clone());
    EXPECT_EQ(copy->getSoundFile(), "a.wav");
    EXPECT_EQ(copy->getPitch(), 2.0f);
    EXPECT_EQ(copy->getPan(), -1.0f);
    EXPECT_EQ(copy->getGain(), 0.5f);
}

TEST_F(SceneTimelineTest, RotationsGoStraightFromTheCurrentAngle) {
    struct Case {
        const char* name;
        std::function<engine::ActionInterval*(float, float)> make;
        std::function<void(engine::Node*, float)> set;
        std::function<float(engine::Node*)> get;
    };
    const std::vector<Case> cases = {
        {"rotation", [](float d, float a) { return SceneRotateTo::create(d, a); },
         [](engine::Node* n, float a) { n->setRotation(a); },
         [](engine::Node* n) { return n->getRotation(); }},
        {"rotationX", [](float d, float a) { return SceneRotateXTo::create(d, a); },
         [](engine::Node* n, float a) { n->setRotationSkewX(a); },
         [](engine::Node* n) { return n->getRotationSkewX(); }},
        {"rotationY", [](float d, float a) { return SceneRotateYTo::create(d, a); },
         [](engine::Node* n, float a) { n->setRotationSkewY(a); },
         [](engine::Node* n) { return n->getRotationSkewY(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each action turns to 90 over 1 s; from 30 the halfway angle is 60, and from 450 it is
        // 450 + (90 - 450) / 2 = 270, with no wrap to a nearer angle.
        for (auto [from, halfway] : {std::pair{30.0f, 60.0f}, std::pair{450.0f, 270.0f}}) {
            auto node = RefPtr<engine::Node>(engine::Node::create());
            c.set(node.get(), from);
            engine::ActionInterval* action = c.make(1.0f, 90.0f);
            action->startWithTarget(node.get());
            action->update(0.5f);
            EXPECT_FLOAT_EQ(c.get(node.get()), halfway);
            action->update(1.0f);
            EXPECT_FLOAT_EQ(c.get(node.get()), 90.0f);
            // These rotations have no reverse, and a clone keeps the 1 s duration.
            EXPECT_EQ(action->reverse(), nullptr);
            RefPtr<engine::ActionInterval> copy(action->clone());
            EXPECT_FLOAT_EQ(copy->getDuration(), 1.0f);
        }
    }
}

TEST_F(SceneTimelineTest, InstantEaseJumpsToTheEndAndKeepsItsDuration) {
    child->setPosition(0, 0);
    auto* ease = SceneEaseInstant::create(engine::MoveTo::create(2.0f, engine::Vec2(40, 20)));
    child->runAction(ease);
    // The start frame alone puts the node at the move's end point.
    root->getActionManager()->update(0.0f);
    EXPECT_FLOAT_EQ(child->getPositionX(), 40.0f);
    advanceTo(1.9f);
    // The action still runs for its full 2 s and ends only after that.
    EXPECT_EQ(running(child.get()), 1);
    EXPECT_FLOAT_EQ(child->getPositionY(), 20.0f);
    advanceTo(2.1f);
    EXPECT_EQ(running(child.get()), 0);
    // The wrapper keeps the inner action's own duration.
    EXPECT_EQ(
        SceneEaseInstant::create(engine::DelayTime::create(1.0f))->getInnerAction()->getDuration(),
        1.0f);
}

TEST_F(SceneTimelineTest, FrameTrackOnANodeThatIsNotASpriteIsIgnoredWithALogLine) {
    auto plain = RefPtr<engine::Node>(engine::Node::create());
    root->addChild(plain.get());
    auto* frame = engine::SpriteFrame::createWithTexture(nullptr, engine::Rect(0, 0, 4, 4));
    test_support::StandardOutputCapture capture;
    // Both the direct set and the SceneSetSpriteFrame action are tried on the plain node; the test
    // only asks that the log mentions the sprite requirement.
    manager->setAnimatedProperty("displayFrame", plain.get(), Value(), frame, 0.0f);
    plain->runAction(SceneSetSpriteFrame::create(frame));
    root->getActionManager()->update(0.0f);
    const std::string log = capture.text();
    EXPECT_NE(log.find("displayFrame needs a sprite"), std::string::npos);
    // A property name the manager does not know is logged by name.
    manager->setAnimatedProperty("wobble", plain.get(), Value(1), nullptr, 0.0f);
    EXPECT_NE(capture.text().find("unsupported property name is wobble"), std::string::npos);
}

// A document read from our writer: auto-play puts the first frames in place before the read
// returns, and dropping the root mid-timeline leaves nothing behind.
class SceneTimelineDocumentTest : public testing_support::SceneFileTest {};

TEST_F(SceneTimelineDocumentTest, AutoPlayAndDyingRootAreClean) {
    using scenetool::Item;
    using scenetool::PropertyType;
    // One 3 s sequence, "intro", set to play on load, with no chain.
    scenetool::Document document = documentWithRoot("Node");
    document.sequences.push_back({3.0, "intro", 0, -1, {}, {}});
    document.autoPlay = 0;
    scenetool::NodeRecord layer;
    layer.className = "LayerColor";
    // The layer's written opacity is 255; the track runs from 40 at 0.5 s to 240 at 1.5 s, linear.
    layer.properties.push_back(
        {static_cast<int>(PropertyType::Byte), "opacity", 0, {Item::byte(255)}});
    scenetool::Track fade{"opacity", static_cast<int>(PropertyType::Byte), {}};
    fade.keyframes.push_back({0.5, 1, 0.0, {Item::byte(40)}});
    fade.keyframes.push_back({1.5, 1, 0.0, {Item::byte(240)}});
    layer.timelines.push_back({0, {fade}});
    document.root.children.push_back(layer);

    RefPtr<engine::Node> root(read(document));
    ASSERT_TRUE(root);
    ASSERT_EQ(root->getChildrenCount(), 1);
    engine::Node* animated = root->getChildren().at(0);
    // Auto-play has already put the first keyframe's 40 in place when the read returns.
    EXPECT_EQ(animated->getOpacity(), 40);
    // The read stores the manager as the root's user object.
    auto* manager = dynamic_cast<SceneAnimationManager*>(root->getUserObject());
    ASSERT_NE(manager, nullptr);
    EXPECT_STREQ(manager->getRunningSequence()->getName(), "intro");

    root->onEnter();
    root->getActionManager()->update(0.0f);
    for (int i = 0; i < 100; ++i) root->getActionManager()->update(0.01f);
    // After the start frame and 100 frames of 0.01 s, time is 1.0 s, halfway between the
    // keyframes: (40 + 240) / 2 = 140.
    EXPECT_NEAR(animated->getOpacity(), 140, 4);
    // The root exits and is cleaned up while the timeline is still running at 1 s of 3 s.
    root->onExit();
    root->cleanup();
    reader = nullptr;
    root = nullptr;
    // Draining the autorelease pool releases whatever of the document it was still holding.
    engine::PoolManager::getInstance()->getCurrentPool()->clear();
    // Nothing of the document is left to step.
    auto probe = RefPtr<engine::Node>(engine::Node::create());
    // Steps the action manager a fresh node reports, after the document's objects are gone.
    probe->getActionManager()->update(0.5f);
}

}  // namespace
}  // namespace scenefile
