#pragma once
// The easing curves as plain functions of the progress t: the ease actions remap their time
// through them, the scroll views' automatic scrolling and the scene-file timelines call them
// directly. All work in single precision, so every caller sees the same values; each curve
// starts at 0 (the rate curves at powf(0, rate)) and ends at exactly 1.

namespace engine {
namespace tweenfunc {

// The back curves' overshoot, and the larger one of the in-out form (1.70158 × 1.525).
constexpr float kBackOvershoot = 1.70158f;
constexpr float kBackInOutOvershoot = 2.5949094f;

// The elastic period used when a curve is given none it can use (0, negative or NaN would
// divide into NaN positions); the in-out form stretches it by half again.
constexpr float kDefaultElasticPeriod = 0.3f;
constexpr float kDefaultElasticInOutPeriod = 0.45000002f;

float quintEaseOut(float t);

// powf(t, rate), powf(t, 1 / rate), and the two halves joined at t = 0.5.
float easeIn(float t, float rate);
float easeOut(float t, float rate);
float easeInOut(float t, float rate);

// Overshooting backwards at the start, forwards at the end, or both.
float backEaseIn(float t);
float backEaseOut(float t);
float backEaseInOut(float t);

// Four falling bounces of decreasing height, landing on 1.
float bounceTime(float t);
float bounceEaseIn(float t);
float bounceEaseOut(float t);
float bounceEaseInOut(float t);

// Springs that oscillate with the period (in units of t) while they settle. A period that is
// not above 0 is taken as the default.
float elasticEaseIn(float t, float period);
float elasticEaseOut(float t, float period);
float elasticEaseInOut(float t, float period);

}  // namespace tweenfunc
}  // namespace engine
