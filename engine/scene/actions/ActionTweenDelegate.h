#pragma once
// What a node-independent tween drives: an object that takes a named float each step. A class
// that can be tweened this way derives from it and applies the value however it likes (the
// extension scroll view zooms).

#include <string>

namespace engine {

class ActionTweenDelegate {
  public:
    virtual ~ActionTweenDelegate() = default;
    virtual void updateTweenAction(float value, const std::string& key) = 0;
};

}  // namespace engine
