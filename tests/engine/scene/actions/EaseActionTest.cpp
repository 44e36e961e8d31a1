// Tween functions and ease actions: the curves' values, their ends, the elastic periods, and
// how eases drive what they wrap.

#include "ActionProbe.h"

#include "engine/scene/actions/ActionEase.h"
#include "engine/scene/actions/MoveActions.h"
#include "engine/scene/actions/Sequence.h"
#include "engine/scene/actions/TweenFunction.h"

#include <cmath>
#include <functional>

namespace engine {
namespace testing_actions {
namespace {

// Absolute tolerance between the float a curve returns and the double expectation written beside
// it.
constexpr float kTweenTolerance = 2e-6f;

using EaseActions = ActionTest;

TEST(TweenFunctions, Values) {
    using namespace tweenfunc;
    // One row per probe point: the curve as a callable, so the curves with a period or rate can be
    // fixed by a lambda, plus the input and the expected value.
    struct Case {
        const char* name;
        std::function<float(float)> f;
        float t;
        double expected;
    };
    // Worked rows: bounceTime(0.2) is in the first arc, 7.5625 (2.75²) × 0.04 = 0.3025;
    // backEaseIn(0.5) = 0.25 × (2.70158 × 0.5 − 1.70158) = −0.0876975; elasticEaseIn(0.5, 0.3) =
    // −2^−5 × sin(π/6) = −0.015625; quintEaseOut(0.5) = (−0.5)^5 + 1 = 0.96875.
    const Case cases[] = {
        // Bounce: four parabolas of the span 2.75.
        {"bounceTime", bounceTime, 0.2f, 0.3025},
        {"bounceTime", bounceTime, 0.5f, 0.765625},
        {"bounceTime", bounceTime, 0.8f, 0.94},
        {"bounceTime", bounceTime, 0.95f, 0.98453125},
        {"bounceEaseIn", bounceEaseIn, 0.5f, 0.234375},
        {"bounceEaseOut", bounceEaseOut, 0.5f, 0.765625},
        {"bounceEaseInOut", bounceEaseInOut, 0.25f, 0.1171875},
        {"bounceEaseInOut", bounceEaseInOut, 0.75f, 0.8828125},
        // Back: overshoot 1.70158, and 1.70158 × 1.525 for the in-out form.
        {"backEaseIn", backEaseIn, 0.5f, -0.0876975},
        {"backEaseOut", backEaseOut, 0.5f, 1.0876975},
        {"backEaseInOut", backEaseInOut, 0.25f, -0.09968184},
        {"backEaseInOut", backEaseInOut, 0.75f, 1.09968184},
        // Elastic: -2^(10(t-1)) sin(2π((t-1) - p/4) / p) and its mirror images.
        {"elasticEaseIn", [](float t) { return elasticEaseIn(t, 0.3f); }, 0.5f, -0.015625},
        {"elasticEaseIn", [](float t) { return elasticEaseIn(t, 0.3f); }, 0.8f, -0.125},
        {"elasticEaseIn", [](float t) { return elasticEaseIn(t, 0.6f); }, 0.5f, 0.015625},
        {"elasticEaseOut", [](float t) { return elasticEaseOut(t, 0.3f); }, 0.1f, 1.25},
        {"elasticEaseOut", [](float t) { return elasticEaseOut(t, 0.6f); }, 0.2f, 1.125},
        {"elasticEaseInOut", [](float t) { return elasticEaseInOut(t, 0.45f); }, 0.25f,
         0.0119694444},
        {"elasticEaseInOut", [](float t) { return elasticEaseInOut(t, 0.45f); }, 0.6f,
         1.1174615776},
        // Rates and the quintic.
        {"easeIn", [](float t) { return easeIn(t, 2.0f); }, 0.5f, 0.25},
        {"easeOut", [](float t) { return easeOut(t, 2.0f); }, 0.25f, 0.5},
        {"easeInOut", [](float t) { return easeInOut(t, 2.0f); }, 0.25f, 0.125},
        {"easeInOut", [](float t) { return easeInOut(t, 2.0f); }, 0.75f, 0.875},
        {"quintEaseOut", quintEaseOut, 0.5f, 0.96875},
    };
    for (const Case& c : cases) {
        // The name and input are streamed into the failure message, because several rows share a
        // name.
        EXPECT_NEAR(c.f(c.t), c.expected, kTweenTolerance) << c.name << "(" << c.t << ")";
    }
}

TEST(TweenFunctions, StartsAtZero) {
    using namespace tweenfunc;
    EXPECT_EQ(bounceEaseIn(0.0f), 0.0f);
    EXPECT_EQ(bounceTime(0.0f), 0.0f);
    EXPECT_EQ(bounceEaseInOut(0.0f), 0.0f);
    EXPECT_EQ(backEaseIn(0.0f), 0.0f);
    // EXPECT_EQ counts −0.0 equal to 0.0, so signbit is what checks that backEaseIn(0) gives
    // negative zero.
    EXPECT_TRUE(std::signbit(backEaseIn(0.0f)));
    EXPECT_EQ(elasticEaseIn(0.0f, 0.3f), 0.0f);
    EXPECT_EQ(easeIn(0.0f, 2.0f), 0.0f);
    // powf(0, 0) is 1 under the C library rules, so a rate of 0 gives 1 even at t = 0.
    EXPECT_EQ(easeIn(0.0f, 0.0f), 1.0f);  // powf(0, 0)
    // backEaseIn is below zero while (s + 1)t < s, which with s = 1.70158 means t below 1.70158 /
    // 2.70158 ≈ 0.63.
    EXPECT_LT(backEaseIn(0.6f), 0.0f);    // backwards until about 0.63
    EXPECT_GT(backEaseIn(0.65f), 0.0f);
}

// Elastic curves divide by their period: a period of 0 or below, which a scene file can
// hold, used to give NaN positions.
TEST(TweenFunctions, ElasticPeriodsThatCannotBeUsedTakeTheDefault) {
    using namespace tweenfunc;
    // NaN fails every comparison, so it must be rejected separately from zero and negative
    // periods.
    for (float period : {0.0f, -1.0f, std::nanf("")}) {
        SCOPED_TRACE(period);
        for (float t : {0.1f, 0.5f, 0.9f}) {
            // Exact equality: an unusable period must give the same float as the default, not
            // merely something close.
            EXPECT_EQ(elasticEaseIn(t, period), elasticEaseIn(t, kDefaultElasticPeriod));
            EXPECT_EQ(elasticEaseOut(t, period), elasticEaseOut(t, kDefaultElasticPeriod));
            // The in-out form falls back to its own default, not the plain elastic one.
            EXPECT_EQ(elasticEaseInOut(t, period), elasticEaseInOut(t, kDefaultElasticInOutPeriod));
            EXPECT_TRUE(std::isfinite(elasticEaseIn(t, period)));
        }
    }
    EXPECT_EQ(kDefaultElasticInOutPeriod, 0.3f * 1.5f);
}

// Each ease wraps a 0.5 s probe and is then stepped past its end. The wrapped action must be sent
// exactly 1 before it stops, whatever the curve does along the way.
TEST_F(EaseActions, EveryEasePassesExactlyOneAtTheEnd) {
    using Make = std::function<ActionEase*(ActionInterval*)>;
    const std::pair<const char*, Make> eases[] = {
        {"EaseIn 2", [](ActionInterval* a) { return EaseIn::create(a, 2.0f); }},
        {"EaseIn 0.3", [](ActionInterval* a) { return EaseIn::create(a, 0.3f); }},
        {"EaseOut 2", [](ActionInterval* a) { return EaseOut::create(a, 2.0f); }},
        {"EaseOut 3", [](ActionInterval* a) { return EaseOut::create(a, 3.0f); }},
        {"EaseInOut 2", [](ActionInterval* a) { return EaseInOut::create(a, 2.0f); }},
        {"EaseInOut 0.5", [](ActionInterval* a) { return EaseInOut::create(a, 0.5f); }},
        {"EaseElasticIn", [](ActionInterval* a) { return EaseElasticIn::create(a, 0.3f); }},
        {"EaseElasticIn 0", [](ActionInterval* a) { return EaseElasticIn::create(a, 0.0f); }},
        {"EaseElasticOut", [](ActionInterval* a) { return EaseElasticOut::create(a, 0.3f); }},
        {"EaseElasticOut 0", [](ActionInterval* a) { return EaseElasticOut::create(a, 0.0f); }},
        {"EaseElasticInOut", [](ActionInterval* a) { return EaseElasticInOut::create(a, 0.3f); }},
        {"EaseElasticInOut 0", [](ActionInterval* a) { return EaseElasticInOut::create(a, 0.0f); }},
        {"EaseBounceIn", [](ActionInterval* a) { return EaseBounceIn::create(a); }},
        {"EaseBounceOut", [](ActionInterval* a) { return EaseBounceOut::create(a); }},
        {"EaseBounceInOut", [](ActionInterval* a) { return EaseBounceInOut::create(a); }},
        {"EaseBackIn", [](ActionInterval* a) { return EaseBackIn::create(a); }},
        {"EaseBackOut", [](ActionInterval* a) { return EaseBackOut::create(a); }},
        {"EaseBackInOut", [](ActionInterval* a) { return EaseBackInOut::create(a); }},
    };
    for (const auto& ease : eases) {
        SCOPED_TRACE(ease.first);
        journal.clear();
        // ProbeAction has both clone and reverse, so the null checks at the end of the loop test
        // only the ease itself.
        ActionEase* action = ease.second(ProbeAction::create("a", 0.5f, &journal));
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->getDuration(), 0.5f);
        start(action, keptNode());
        // After start's zero-time step, seven steps of 0.1 add up to 0.7 s, which passes the 0.5 s
        // duration.
        for (int frame = 0; frame < 7; ++frame) {
            action->step(0.1f);
            EXPECT_TRUE(std::isfinite(action->getElapsed()));
        }
        EXPECT_TRUE(action->isDone());
        action->stop();
        ASSERT_GE(journal.size(), 2u);
        // progressEntry prints with %.9g, so only an exact 1 gives "a update 1"; 0.99999994 would
        // print differently.
        EXPECT_EQ(journal[journal.size() - 2], "a update 1");
        EXPECT_EQ(journal.back(), "a stop");
        EXPECT_NE(action->clone(), nullptr);
        EXPECT_NE(action->reverse(), nullptr);
    }
}

TEST_F(EaseActions, AnElasticMoveWithPeriodZeroStaysFinite) {
    Node* node = keptNode();
    // A period of 0 must act like the default 0.3, which is why the expected x is computed with
    // 0.3.
    auto* move = EaseElasticOut::create(MoveBy::create(1.0f, Vec2(100.0f, 0.0f)), 0.0f);
    start(move, node);
    move->step(0.37f);
    EXPECT_TRUE(std::isfinite(node->getPositionX()));
    // MoveBy adds 100 × eased progress to the node's starting x, which the test takes to be 0.
    // Comparing exactly ties the move to the tween function itself.
    EXPECT_EQ(node->getPositionX(), 100.0f * tweenfunc::elasticEaseOut(0.37f, 0.3f));
}

TEST_F(EaseActions, ReversingARateEaseInvertsTheRate) {
    auto* ease = EaseIn::create(ProbeAction::create("a", 1.0f, &journal), 2.0f);
    auto* reversed = dynamic_cast<EaseIn*>(ease->reverse());
    ASSERT_NE(reversed, nullptr);
    // Reversing EaseIn with rate 2 gives a rate of 1 / 2.
    EXPECT_EQ(reversed->getRate(), 0.5f);
    start(reversed, keptNode());
    reversed->step(0.25f);
    // 0.25 s of a 1 s action is progress 0.25, and 0.25^0.5 = 0.5 reaches the reversed probe named
    // "a'".
    EXPECT_EQ(journal.back(), progressEntry("a'", std::pow(0.25f, 0.5f)));

    // Elastic-in and back-in reverse to their out forms, and bounce-out reverses to bounce-in.
    EXPECT_NE(dynamic_cast<EaseElasticOut*>(
                  EaseElasticIn::create(DelayTime::create(1.0f), 0.3f)->reverse()),
              nullptr);
    EXPECT_NE(
        dynamic_cast<EaseBounceIn*>(EaseBounceOut::create(DelayTime::create(1.0f))->reverse()),
        nullptr);
    EXPECT_NE(dynamic_cast<EaseBackOut*>(EaseBackIn::create(DelayTime::create(1.0f))->reverse()),
              nullptr);
    // An inner action without a reverse gives none.
    EXPECT_EQ(EaseIn::create(MoveTo::create(1.0f, Vec2()), 2.0f)->reverse(), nullptr);
    // An ease with no inner action is not created at all.
    EXPECT_EQ(EaseIn::create(nullptr, 2.0f), nullptr);
}

TEST_F(EaseActions, AnEasedSequenceSplitsEasedTime) {
    // The sequence runs 2 s in all and gives each 1 s probe half of its progress.
    auto* ease = EaseIn::create(Sequence::create(ProbeAction::create("a", 1.0f, &journal),
                                                 ProbeAction::create("b", 1.0f, &journal), nullptr),
                                2.0f);
    start(ease, keptNode());
    ease->step(1.0f);  // ease progress 0.5, sequence progress 0.25: half of the first step
    EXPECT_EQ(journal.back(), "a update 0.5");
    ease->step(0.5f);  // 0.75 → 0.5625: the second step has begun
    // b's share is (0.5625 − 0.5) / 0.5 = 0.125.
    EXPECT_EQ(journal.back(), "b update 0.125");
}

}  // namespace
}  // namespace testing_actions
}  // namespace engine
