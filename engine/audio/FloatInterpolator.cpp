/*
 * Maps progress to a value between start and end by the chosen curve; each case scales the span
 * end − start by a factor that runs from 0 to 1.
 */
#include "engine/audio/FloatInterpolator.h"

#include <cmath>

namespace engine {

namespace {

// The exponential curve rises from 2^-10 above nothing; taking this off starts it near 0.
constexpr double kExponentialFloor = 0.001;

}  // namespace

float FloatInterpolator::interpolate(float t) const {
    if (t >= 1.0f) return _end;
    const float span = _end - _start;
    switch (_interpolationType) {
        case kLinear:
            return _start + span * t;
        case kSCurve: {
            // Smoothstep 3t² − 2t³: t 0.25 gives 0.15625 of the span, t 0.5 exactly half.
            const double factor = static_cast<double>(t) * t * (3.0 - 2.0 * t);
            return static_cast<float>(_start + factor * span);
        }
        case kExponential:
            if (_end > _start) {
                if (t == 0.0f) return _start;
                return static_cast<float>(
                    _start + (std::pow(2.0, 10.0 * (t - 1.0)) - kExponentialFloor) * span);
            }
            // Falling curves (and equal ends) ease out: t 0.5 already covers 1 − 2^-5, about 97%
            // of the span.
            return static_cast<float>(_start + span * (1.0 - std::pow(2.0, -10.0 * t)));
        default:
            return 0.0f;
    }
}

}  // namespace engine
