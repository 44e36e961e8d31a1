#pragma once
// One animated track of a timeline: a node property ("position", "opacity", ...) with its
// keyframes, or a timeline's callback or sound channel (empty name, type 0). Main thread only.

#include <string>

#include "engine/core/Ref.h"
#include "engine/core/Vector.h"
#include "engine/scenefile/SceneKeyframe.h"

namespace scenefile {

class SceneSequenceProperty : public engine::Ref {
  public:
    SceneSequenceProperty() { init(); }

    virtual bool init() { return true; }

    const char* getName() const { return _name.c_str(); }
    void setName(const char* name) { _name = name ? name : ""; }

    int getType() const { return _type; }
    void setType(int type) { _type = type; }

    // The keyframes in file order, retained; callers append to it.
    engine::Vector<SceneKeyframe*>& getKeyframes() { return _keyframes; }
    const engine::Vector<SceneKeyframe*>& getKeyframes() const { return _keyframes; }

  private:
    std::string _name;
    int _type = 0;
    engine::Vector<SceneKeyframe*> _keyframes;
};

}  // namespace scenefile
