// Property actions: moves that stack with other moves, skews that take the short way round,
// scales, fades and tints interpolated from the node's values at the start.

#include "ActionProbe.h"

#include "engine/scene/actions/ActionEase.h"
#include "engine/scene/actions/ColorActions.h"
#include "engine/scene/actions/MoveActions.h"
#include "engine/scene/actions/ScaleActions.h"
#include "engine/scene/actions/Sequence.h"
#include "engine/scene/actions/SkewActions.h"

namespace engine {
namespace testing_actions {
namespace {

constexpr float kTolerance = 1e-4f;

using PropertyActions = ActionTest;

void expectPosition(const Node* node, float x, float y, float z = 0.0f) {
    const Vec3 position = node->getPosition3D();
    EXPECT_NEAR(position.x, x, kTolerance);
    EXPECT_NEAR(position.y, y, kTolerance);
    EXPECT_NEAR(position.z, z, kTolerance);
}

TEST_F(PropertyActions, MoveToKeepsAMoveMadeBySomeoneElseDuringTheAction) {
    Node* node = keptNode();
    MoveTo* move = MoveTo::create(1.0f, Vec2(100.0f, 0.0f));
    start(move, node);
    move->step(0.5f);
    expectPosition(node, 50.0f, 0.0f);

    node->setPosition(0.0f, 50.0f);  // the game moves the node
    move->step(0.1f);
    expectPosition(node, 10.0f, 50.0f);
    move->step(0.4f);
    expectPosition(node, 50.0f, 50.0f);
    EXPECT_TRUE(move->isDone());
}

TEST_F(PropertyActions, OppositeMoveBysRunningTogetherCancelOut) {
    Node* node = keptNode();
    node->setPosition(10.0f, 20.0f);
    MoveBy* right = MoveBy::create(1.0f, Vec2(100.0f, 0.0f));
    MoveBy* left = right->reverse();
    start(right, node);
    start(left, node);
    for (int frame = 0; frame < 4; ++frame) {
        right->step(0.25f);
        left->step(0.25f);
        expectPosition(node, 10.0f, 20.0f);
    }
}

TEST_F(PropertyActions, MoveToAFlatPointBringsZToZero) {
    Node* node = keptNode();
    node->setPosition3D(Vec3(0.0f, 0.0f, 5.0f));
    MoveTo* move = MoveTo::create(1.0f, Vec2(30.0f, 40.0f));
    start(move, node);
    move->step(1.0f);
    expectPosition(node, 30.0f, 40.0f, 0.0f);
}

TEST_F(PropertyActions, SkewToTakesTheShortWayRound) {
    struct Case {
        float fromX, fromY, toX, toY;
        float firstX, firstY;  // after the first step (progress 0)
        float lastX, lastY;
    };
    const Case cases[] = {
        // X repeats every 180 degrees: 200 is brought to 20, then on to 10.
        {200.0f, 0.0f, 10.0f, 0.0f, 20.0f, 0.0f, 10.0f, 0.0f},
        // Y repeats only every 360: 200 stays, and -190 is taken as +170.
        {0.0f, 200.0f, 0.0f, 10.0f, 0.0f, 200.0f, 0.0f, 370.0f},
        // Negative angles keep their sign.
        {-200.0f, 0.0f, 10.0f, 0.0f, -20.0f, 0.0f, 10.0f, 0.0f},
        // 170 to -170 turns 20 degrees forwards, not 340 backwards.
        {170.0f, 0.0f, -170.0f, 0.0f, 170.0f, 0.0f, 190.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.fromX << "," << c.fromY << " to " << c.toX << "," << c.toY);
        Node* node = keptNode();
        node->setSkewX(c.fromX);
        node->setSkewY(c.fromY);
        SkewTo* skew = SkewTo::create(1.0f, c.toX, c.toY);
        start(skew, node);
        EXPECT_FLOAT_EQ(node->getSkewX(), c.firstX);
        EXPECT_FLOAT_EQ(node->getSkewY(), c.firstY);
        skew->step(1.0f);
        EXPECT_FLOAT_EQ(node->getSkewX(), c.lastX);
        EXPECT_FLOAT_EQ(node->getSkewY(), c.lastY);
    }
}

TEST_F(PropertyActions, ScaleToOnThreeAxes) {
    Node* node = keptNode();
    node->setScaleZ(3.0f);
    ScaleTo* flat = ScaleTo::create(1.0f, 2.0f, 4.0f);
    start(flat, node);
    flat->step(0.5f);
    EXPECT_FLOAT_EQ(node->getScaleX(), 1.5f);
    EXPECT_FLOAT_EQ(node->getScaleY(), 2.5f);
    EXPECT_FLOAT_EQ(node->getScaleZ(), 2.0f);  // on its way to 1
    flat->step(0.5f);
    EXPECT_FLOAT_EQ(node->getScaleZ(), 1.0f);

    ScaleTo* uniform = ScaleTo::create(1.0f, 2.0f);
    start(uniform, node);
    uniform->step(1.0f);
    EXPECT_FLOAT_EQ(node->getScaleX(), 2.0f);
    EXPECT_FLOAT_EQ(node->getScaleY(), 2.0f);
    EXPECT_FLOAT_EQ(node->getScaleZ(), 2.0f);
}

TEST_F(PropertyActions, FadeValuesAreTruncated) {
    struct Case {
        uint8_t from, to;
        float t;
        uint8_t expected;
    };
    const Case cases[] = {
        {0, 255, 0.5f, 127},  // 127.5
        {200, 100, 0.25f, 175}, {0, 255, 1.0f, 255},
        {255, 0, 1.0f, 0},      {10, 11, 0.99f, 10},  // 10.99
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.from) << " to " << int(c.to) << " at " << c.t);
        Node* node = keptNode();
        node->setOpacity(c.from);
        FadeTo* fade = FadeTo::create(1.0f, c.to);
        fade->startWithTarget(node);
        fade->update(c.t);
        EXPECT_EQ(node->getOpacity(), c.expected);
    }
}

// An overshooting ease used to wrap the value's low byte round: a fade-in flashed opaque as it
// started backwards, and a fade-out flashed transparent.
TEST_F(PropertyActions, FadeAndTintHoldOvershootingProgressToTheByteRange) {
    Node* node = keptNode();
    node->setOpacity(0);
    FadeTo* fadeIn = FadeTo::create(1.0f, 255);
    fadeIn->startWithTarget(node);
    fadeIn->update(-0.1f);
    EXPECT_EQ(node->getOpacity(), 0);
    fadeIn->update(1.1f);
    EXPECT_EQ(node->getOpacity(), 255);

    node->setOpacity(0);
    EaseBackIn* eased = EaseBackIn::create(FadeIn::create(1.0f));
    start(eased, node);
    eased->step(0.3f);  // the back curve is below 0 here
    EXPECT_EQ(node->getOpacity(), 0);

    node->setColor(Color3B(0, 128, 255));
    TintTo* tint = TintTo::create(1.0f, 255, 128, 0);
    tint->startWithTarget(node);
    tint->update(1.2f);
    EXPECT_EQ(node->getColor(), Color3B(255, 128, 0));
    tint->update(-0.2f);
    EXPECT_EQ(node->getColor(), Color3B(0, 128, 255));
}

TEST_F(PropertyActions, TintToInterpolatesEachComponentFromTheNodesColour) {
    Node* node = keptNode();
    node->setColor(Color3B(0, 100, 200));
    TintTo* tint = TintTo::create(1.0f, 255, 0, 100);
    tint->startWithTarget(node);
    tint->update(0.5f);
    EXPECT_EQ(node->getColor(), Color3B(127, 50, 150));
}

TEST_F(PropertyActions, AReversedFadeReturnsToWhereItsSourceStarted) {
    Node* node = keptNode();
    node->setOpacity(80);
    FadeIn* fadeIn = FadeIn::create(1.0f);
    Sequence* there = Sequence::create(fadeIn, fadeIn->reverse(), nullptr);
    start(there, node);
    there->step(1.0f);
    EXPECT_EQ(node->getOpacity(), 255);
    there->step(1.0f);
    EXPECT_EQ(node->getOpacity(), 80);

    node->setOpacity(30);
    FadeOut* fadeOut = FadeOut::create(1.0f);
    Sequence* back = Sequence::create(fadeOut, fadeOut->reverse(), nullptr);
    start(back, node);
    back->step(1.0f);
    EXPECT_EQ(node->getOpacity(), 0);
    back->step(1.0f);
    EXPECT_EQ(node->getOpacity(), 30);
}

// The reverse used to point at its source without keeping it, and read freed memory when it
// started after the source was gone.
TEST_F(PropertyActions, AReversedFadeKeepsItsSourceAlive) {
    Node* node = keptNode();
    FadeTo* reversed = nullptr;
    {
        AutoreleasePool scope("fade source");
        node->setOpacity(80);
        FadeIn* source = FadeIn::create(1.0f);
        source->startWithTarget(node);
        reversed = source->reverse();
        reversed->retain();
    }  // the source's only other owner lets go here
    node->setOpacity(255);
    start(reversed, node);
    reversed->step(1.0f);
    EXPECT_EQ(node->getOpacity(), 80);

    // A clone is a plain fade-out again.
    FadeTo* unlinked = reversed->clone();
    reversed->release();
    node->setOpacity(255);
    start(unlinked, node);
    unlinked->step(1.0f);
    EXPECT_EQ(node->getOpacity(), 0);
}

TEST_F(PropertyActions, ActionsWithoutAReverseGiveNull) {
    EXPECT_EQ(MoveTo::create(1.0f, Vec2(1.0f, 1.0f))->reverse(), nullptr);
    EXPECT_EQ(SkewTo::create(1.0f, 1.0f, 1.0f)->reverse(), nullptr);
    EXPECT_EQ(ScaleTo::create(1.0f, 2.0f)->reverse(), nullptr);
    EXPECT_EQ(FadeTo::create(1.0f, 9)->reverse(), nullptr);
    EXPECT_EQ(TintTo::create(1.0f, 1, 2, 3)->reverse(), nullptr);
}

}  // namespace
}  // namespace testing_actions
}  // namespace engine
