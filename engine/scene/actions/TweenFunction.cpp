/*
 * Stateless easing curves that map linear progress t, normally 0 to 1, to eased progress. Each
 * in-curve has an out mirror, and an in-out form made of two halves joined at t = 0.5. The back
 * and elastic curves leave [0, 1], and the bounce curve is built from four parabolas.
 */
#include "engine/scene/actions/TweenFunction.h"

#include <cmath>

namespace engine {
namespace tweenfunc {

namespace {

constexpr float kPi = 3.1415927f;
constexpr float kHalf = 0.5f;

constexpr float kBackOvershootPlusOne = 2.70158f;
constexpr float kBackInOutOvershootPlusOne = 3.5949094f;

// The bounce curve in quarters of its span 2.75: the segment limits are compared in double
// precision, the parabolas are computed in single precision around their centres.
constexpr double kBounceFirstEnd = 1.0 / 2.75;
constexpr double kBounceSecondEnd = 2.0 / 2.75;
constexpr double kBounceThirdEnd = 2.5 / 2.75;
constexpr float kBounceSecondCentre = 0.54545456f;  // 1.5 / 2.75
constexpr float kBounceThirdCentre = 0.8181818f;    // 2.25 / 2.75
constexpr float kBounceFourthCentre = 0.95454544f;  // 2.625 / 2.75
constexpr float kBounceCurvature = 7.5625f;         // 2.75²
constexpr float kBounceSecondFloor = 0.75f;
constexpr float kBounceThirdFloor = 0.9375f;
constexpr float kBounceFourthFloor = 0.984375f;

// How fast the elastic oscillation dies down: 2^(-10 t).
constexpr float kElasticDecay = 10.0f;
constexpr float kQuarter = 0.25f;

// A zero or negative period would make the division by p below meaningless, so the default is used
// instead.
float usablePeriod(float period, float fallback) { return period > 0.0f ? period : fallback; }

}  // namespace

float quintEaseOut(float t) {
    // (t − 1)^5 + 1; t = 0.5 gives 0.96875.
    const float u = t - 1.0f;
    return u * (u * (u * (u * u))) + 1.0f;
}

float easeIn(float t, float rate) { return std::pow(t, rate); }

float easeOut(float t, float rate) { return std::pow(t, 1.0f / rate); }

// With rate 2, t = 0.25 gives 0.125 and t = 0.75 gives 0.875: the second half mirrors the first.
float easeInOut(float t, float rate) {
    const float a = t * 2.0f;
    if (a < 1.0f) return std::pow(a, rate) * kHalf;
    return std::pow(2.0f - a, rate) * -kHalf + 1.0f;
}

// t²((s + 1)t − s) with s = kBackOvershoot. It is below zero while (s + 1)t < s, which makes the
// backward dip before the start.
float backEaseIn(float t) { return t * t * (t * kBackOvershootPlusOne - kBackOvershoot); }

float backEaseOut(float t) {
    const float u = t - 1.0f;
    return u * u * (u * kBackOvershootPlusOne + kBackOvershoot) + 1.0f;
}

// Each half uses the in-out constants, is halved, and is joined to the other at t = 0.5, the
// second half lifted by 1.
float backEaseInOut(float t) {
    const float a = t * 2.0f;
    if (a < 1.0f) {
        return a * a * (a * kBackInOutOvershootPlusOne - kBackInOutOvershoot) * kHalf;
    }
    const float u = a - 2.0f;
    return u * u * (u * kBackInOutOvershootPlusOne + kBackInOutOvershoot) * kHalf + 1.0f;
}

float bounceTime(float t) {
    const double wide = t;
    // Example: t = 0.2 gives 0.3025. t = 0.6 falls in the second segment and gives 0.7725. t = 1
    // ends at 0.984375 + 0.015625 = 1.
    if (wide < kBounceFirstEnd) return t * kBounceCurvature * t;
    if (wide < kBounceSecondEnd) {
        const float u = t - kBounceSecondCentre;
        return u * (u * kBounceCurvature) + kBounceSecondFloor;
    }
    if (wide < kBounceThirdEnd) {
        const float u = t - kBounceThirdCentre;
        return u * (u * kBounceCurvature) + kBounceThirdFloor;
    }
    const float u = t - kBounceFourthCentre;
    return u * (u * kBounceCurvature) + kBounceFourthFloor;
}

// Mirrors the out curve: t = 0.8 gives 1 − bounceTime(0.2) = 0.6975.
float bounceEaseIn(float t) { return 1.0f - bounceTime(1.0f - t); }

float bounceEaseOut(float t) { return bounceTime(t); }

float bounceEaseInOut(float t) {
    if (t < kHalf) return (1.0f - bounceTime(1.0f - t * 2.0f)) * kHalf;
    return bounceTime(t * 2.0f - 1.0f) * kHalf + kHalf;
}

float elasticEaseIn(float t, float period) {
    // The ends are returned exactly, because the formula leaves a small 2^-10-sized remainder
    // there.
    if (t == 0.0f || t == 1.0f) return t;
    const float p = usablePeriod(period, kDefaultElasticPeriod);
    const float u = t - 1.0f;
    const float s = p * -kQuarter;
    // With s = −p/4 the phase is −2π(u − p/4)/p, so the result is 2^(10u)·cos(2πu/p): exactly 1 at
    // t = 1, a growing oscillation before it.
    float a = (u + s) * -kPi;
    a = a + a;
    a = a / p;
    return std::exp2(u * kElasticDecay) * std::sin(a);
}

float elasticEaseOut(float t, float period) {
    if (t == 0.0f || t == 1.0f) return t;
    const float p = usablePeriod(period, kDefaultElasticPeriod);
    const float s = p * -kQuarter;
    // Likewise this gives 1 − 2^(−10t)·cos(2πt/p).
    float a = (t + s) * kPi;
    a = a + a;
    a = a / p;
    return std::exp2(t * -kElasticDecay) * std::sin(a) + 1.0f;
}

float elasticEaseInOut(float t, float period) {
    if (t == 0.0f || t == 1.0f) return t;
    const float p = usablePeriod(period, kDefaultElasticInOutPeriod);
    const float s = p * kQuarter;
    const float u = t * 2.0f - 1.0f;
    float a = (u - s) * kPi;
    a = a + a;
    a = a / p;
    // The first half is 0.5·2^(10u)·cos(2πu/p) and the second 1 − 0.5·2^(−10u)·cos(2πu/p). Both
    // give 0.5 at u = 0, so the halves meet.
    if (u < 0.0f) return std::exp2(u * kElasticDecay) * -kHalf * std::sin(a);
    return std::exp2(u * -kElasticDecay) * std::sin(a) * kHalf + 1.0f;
}

}  // namespace tweenfunc
}  // namespace engine
