#pragma once
// Whether a time summed from frame deltas has reached a moment due at a given time.
//
// Frame deltas are floats, and their sums miss whole values by rounding: ninety deltas of
// 1/60 s add up to 1.4999999 s, not 1.5. Read strictly, a keyframe, a sequence step or a
// timer due at 1.5 s would then wait for the next frame, one frame late. A time that falls
// short of the due time by no more than kDueTimeTolerance counts as having reached it: the
// tolerance is far below any frame (a hundred and sixty-seventh of a 60 Hz one) and far above
// the rounding that minutes of frames gather when they are summed in double. A time still at
// 0 never counts early, so a first frame never completes a wait, however short.

namespace engine {

// Seconds.
constexpr double kDueTimeTolerance = 1e-4;

// time >= due, or time past 0 and short of due by the tolerance at most. False when either
// is NaN.
inline bool isDueTimeReached(double time, double due) {
    return time >= due || (time > 0.0 && due - time <= kDueTimeTolerance);
}

}  // namespace engine
