/*
 * Plays an Animation's frames on a Sprite target. initWithAnimation sets the total duration (one
 * loop times the loop count) and each frame's start as a fraction of one loop. update splits the
 * overall progress into a loop number and a progress within that loop, then walks forward from
 * _nextFrame, setting every frame whose start is due. startWithTarget rewinds the frame and loop
 * counters and may save the sprite's current frame, which stop restores.
 */
#include "engine/scene/actions/Animate.h"

#include <algorithm>
#include <new>

#include "engine/core/DueTime.h"
#include "engine/log/Log.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/SceneServices.h"
#include "engine/scene/Sprite.h"

namespace engine {

Animate* Animate::create(Animation* animation) {
    if (animation == nullptr) {
        log("Animate: no animation to play");
        return nullptr;
    }
    Animate* action = new (std::nothrow) Animate();
    if (action == nullptr) return nullptr;
    action->initWithAnimation(animation);
    action->autorelease();
    return action;
}

Animate::~Animate() = default;

bool Animate::initWithAnimation(Animation* animation) {
    if (animation == nullptr) return false;
    const float singleDuration = animation->getDuration();
    // A loop count of 0 gives a duration of 0, stored as FLT_EPSILON.
    initWithDuration(singleDuration * static_cast<float>(animation->getLoops()));
    _nextFrame = 0;
    _animation = animation;
    _origFrame = nullptr;
    _executedLoops = 0;

    const Vector<AnimationFrame*>& frames = animation->getFrames();
    _splitTimes.clear();
    _splitTimes.reserve(static_cast<size_t>(frames.size()));
    const float totalUnits = animation->getTotalDelayUnits();
    // Example: a 0.3 s loop over frames of 1, 1 and 2 delay units gives 4 units of 0.075 s each
    // and splits 0, 0.25 and 0.5. The quotient is used only when totalUnits is above zero.
    const float newUnitOfTimeValue = singleDuration / totalUnits;
    float accumUnitsOfTime = 0.0f;
    for (AnimationFrame* frame : frames) {
        float split = 0.0f;
        // Without time or delay units every frame starts at once, instead of at 0 / 0.
        if (singleDuration > 0.0f && totalUnits > 0.0f) {
            split = (accumUnitsOfTime * newUnitOfTimeValue) / singleDuration;
        } else if (totalUnits > 0.0f) {
            // With no loop time the splits are the same fractions, taken from the units alone;
            // with no units too, every split is 0.
            split = accumUnitsOfTime / totalUnits;
        }
        _splitTimes.push_back(split);
        accumUnitsOfTime += frame->getDelayUnits();
    }
    return true;
}

Animate* Animate::clone() const { return _animation ? create(_animation->clone()) : nullptr; }

Animate* Animate::reverse() const {
    if (!_animation) return nullptr;
    const Vector<AnimationFrame*>& frames = _animation->getFrames();
    Vector<AnimationFrame*> reversed(frames.size());
    for (auto it = frames.rbegin(); it != frames.rend(); ++it) {
        AnimationFrame* copy = (*it)->clone();
        // A frame whose clone fails is left out, so the reverse can hold fewer frames.
        if (copy) reversed.pushBack(copy);
    }
    Animation* animation =
        Animation::create(reversed, _animation->getDelayPerUnit(), _animation->getLoops());
    if (animation == nullptr) return nullptr;
    animation->setRestoreOriginalFrame(_animation->getRestoreOriginalFrame());
    return create(animation);
}

Sprite* Animate::targetSprite() const { return dynamic_cast<Sprite*>(_target); }

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    Sprite* sprite = targetSprite();
    if (sprite == nullptr) log("Animate: the target is not a sprite; nothing is shown");
    // Cleared first, so a frame saved in an earlier run is never restored.
    _origFrame = nullptr;
    if (_animation->getRestoreOriginalFrame() && sprite) _origFrame = sprite->getSpriteFrame();
    _nextFrame = 0;
    _executedLoops = 0;
}

void Animate::stop() {
    Sprite* sprite = targetSprite();
    if (_animation->getRestoreOriginalFrame() && sprite && _origFrame)
        sprite->setSpriteFrame(_origFrame.get());
    ActionInterval::stop();
}

void Animate::update(float t) {
    // Times are measured in seconds of a loop against the due-time rule of every interval
    // action: a frame's start or a loop's end that the summed frame deltas miss by rounding
    // still counts as reached in the frame that reaches it.
    const double loopSeconds = _animation->getDuration();
    // At t = 1 the loop mapping is skipped: t stays 1 and every remaining frame of the last loop
    // is set.
    if (t < 1.0f) {
        const unsigned int loops = _animation->getLoops();
        // Example: 3 loops at t = 0.6 give 1.8 loops passed, loop 1, and progress 0.8 within it.
        const double loopsPassed = static_cast<double>(t) * loops;
        unsigned int loopNumber = static_cast<unsigned int>(loopsPassed);
        // A loop's end missed by rounding (1.9999999 loops passed) still moves to the next loop;
        // the loops bound never moves past the last loop.
        if (loopSeconds > 0.0 && loopNumber + 1 < loops &&
            isDueTimeReached(loopsPassed * loopSeconds, (loopNumber + 1) * loopSeconds)) {
            ++loopNumber;
        }
        // Entering a later loop restarts the frame walk at frame 0.
        if (loopNumber > _executedLoops) {
            _nextFrame = 0;
            ++_executedLoops;
        }
        // The max keeps the in-loop progress from going negative when the rounding case above
        // raised loopNumber above loopsPassed.
        t = static_cast<float>(std::max(0.0, loopsPassed - loopNumber));
    }

    Sprite* sprite = targetSprite();
    if (sprite == nullptr) return;
    const Vector<AnimationFrame*>& frames = _animation->getFrames();
    // Frames added after this action was made have no start time and are not reached.
    const int frameCount =
        static_cast<int>(std::min(static_cast<size_t>(frames.size()), _splitTimes.size()));
    // Starting at _nextFrame sets each frame at most once per loop, and the walk stops at the
    // first frame not yet due, so several frames can be set in one step when time jumps.
    for (int i = _nextFrame; i < frameCount; ++i) {
        const float split = _splitTimes[static_cast<size_t>(i)];
        const bool due =
            loopSeconds > 0.0 ? isDueTimeReached(t * loopSeconds, split * loopSeconds) : split <= t;
        if (!due) break;
        AnimationFrame* frame = frames.at(i);
        _currFrameIndex = i;
        sprite->setSpriteFrame(frame->getSpriteFrame());
        if (!frame->getUserInfo().empty()) announce(frame);
        _nextFrame = i + 1;
    }
}

void Animate::announce(AnimationFrame* frame) {
    SceneServices* services = SceneServices::get();
    EventDispatcher* dispatcher = services ? services->getEventDispatcher() : nullptr;
    if (dispatcher == nullptr) return;
    // The event is made on first use and reused for every announcement; if it cannot be made,
    // nothing is announced.
    if (!_frameDisplayedEvent) {
        _frameDisplayedEvent.reset(new (std::nothrow) EventCustom(kFrameDisplayedEventName));
        if (!_frameDisplayedEvent) return;
    }
    // The info is a member, so the pointers handed to listeners point into this action and the
    // frame's own user data.
    _frameDisplayedEventInfo.target = _target;
    _frameDisplayedEventInfo.userInfo = &frame->getUserInfo();
    _frameDisplayedEvent->setUserData(&_frameDisplayedEventInfo);
    dispatcher->dispatchEvent(_frameDisplayedEvent.get());
}

}  // namespace engine
