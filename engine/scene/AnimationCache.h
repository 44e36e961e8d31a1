#pragma once
// The process-wide registry of named animations. Animations enter it one by one or from
// animation lists: property lists that name the sprite sheets they draw from and describe
// each animation frame by frame (list format 1: frame names and a delay; format 2: frame
// dictionaries with delay units and notifications, loops and the restore flag).
//
// Lists are outside input: an animation entry of the wrong type is skipped with one log line.
// Frames the sprite-frame cache lacks are skipped without one.
//
// Main thread only.

#include <string>

#include "engine/core/Map.h"
#include "engine/core/Ref.h"
#include "engine/core/Value.h"
#include "engine/scene/Animation.h"

namespace engine {

class AnimationCache : public Ref {
  public:
    // The shared cache, made (empty) on the first call.
    static AnimationCache* getInstance();
    // Releases the shared cache; the next getInstance makes a new one.
    static void destroyInstance();

    // Stores the animation (retained) under the name, replacing what was there.
    void addAnimation(Animation* animation, const std::string& name);
    // The animation of that name, or null.
    Animation* getAnimation(const std::string& name) const;

    // Reads the list file and adds its animations (sheets named relative to the list).
    void addAnimationsWithFile(const std::string& plist);
    void addAnimationsWithDictionary(const ValueMap& dictionary, const std::string& plist);

  protected:
    AnimationCache() = default;
    ~AnimationCache() override = default;

  private:
    void parseVersion1(const ValueMap& animations);
    void parseVersion2(const ValueMap& animations);

    Map<std::string, Animation*> _animations;
};

}  // namespace engine
