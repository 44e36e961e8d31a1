#pragma once
// One keyframe of a timeline track: a time, a value or an object (a sprite frame for
// "displayFrame"), and the easing of the segment that starts here. Filled by the reader,
// read by the animation manager; not changed after the document is read. Main thread only.

#include "engine/core/Ref.h"
#include "engine/core/RefPtr.h"
#include "engine/core/Value.h"

namespace scenefile {

class SceneKeyframe : public engine::Ref {
  public:
    enum class EasingType {
        Instant = 0,
        Linear = 1,
        EaseIn = 2,
        EaseOut = 3,
        EaseInOut = 4,
        ElasticIn = 5,
        ElasticOut = 6,
        ElasticInOut = 7,
        BounceIn = 8,
        BounceOut = 9,
        BounceInOut = 10,
        BackIn = 11,
        BackOut = 12,
        BackInOut = 13,
    };

    SceneKeyframe() = default;

    const engine::Value& getValue() const { return _value; }
    void setValue(const engine::Value& value) { _value = value; }

    engine::Ref* getObject() const { return _object.get(); }
    // Retains the new object before releasing the old one, so setting the same one is safe.
    void setObject(engine::Ref* object) { _object = object; }

    float getTime() const { return _time; }
    void setTime(float time) { _time = time; }

    int getEasingType() const { return _easingType; }
    void setEasingType(int easingType) { _easingType = easingType; }

    float getEasingOpt() const { return _easingOpt; }
    void setEasingOpt(float easingOpt) { _easingOpt = easingOpt; }

  private:
    engine::Value _value;
    engine::RefPtr<engine::Ref> _object;  // retained
    float _time = 0.0f;
    int _easingType = 0;
    float _easingOpt = 0.0f;
};

}  // namespace scenefile
