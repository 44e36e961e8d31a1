#pragma once
// The actions scene-document timelines need beyond the engine's own set: rotations that go
// straight from the node's current angle to the keyframe's angle (no wrapping, no shortest
// turn: 350 to 10 turns back through 340 degrees), an instant change of a sprite's frame, an
// instant sound effect and an ease that jumps to its end. The animation manager builds them
// from keyframes. Main thread only.

#include <functional>
#include <string>

#include "engine/core/RefPtr.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/actions/ActionEase.h"
#include "engine/scene/actions/ActionInstant.h"
#include "engine/scene/actions/ActionInterval.h"

namespace scenefile {

// What the three rotations share: the angle at the start, the target and the difference.
class SceneRotateAction : public engine::ActionInterval {
  public:
    // Timeline rotations have no reverse.
    engine::ActionInterval* reverse() const override { return nullptr; }
    void startWithTarget(engine::Node* target) override;
    void update(float t) override;

  protected:
    SceneRotateAction() = default;
    bool initWithDurationAngle(float duration, float angle);

    virtual float currentAngle(engine::Node* node) const = 0;
    virtual void applyAngle(engine::Node* node, float angle) const = 0;

    float _startAngle = 0.0f;
    float _dstAngle = 0.0f;
    float _diffAngle = 0.0f;
};

// The node's rotation.
class SceneRotateTo : public SceneRotateAction {
  public:
    static SceneRotateTo* create(float duration, float angle);
    SceneRotateTo* clone() const override;

  protected:
    float currentAngle(engine::Node* node) const override;
    void applyAngle(engine::Node* node, float angle) const override;
};

// The node's rotation skew X.
class SceneRotateXTo : public SceneRotateAction {
  public:
    static SceneRotateXTo* create(float duration, float angle);
    SceneRotateXTo* clone() const override;

  protected:
    float currentAngle(engine::Node* node) const override;
    void applyAngle(engine::Node* node, float angle) const override;
};

// The node's rotation skew Y.
class SceneRotateYTo : public SceneRotateAction {
  public:
    static SceneRotateYTo* create(float duration, float angle);
    SceneRotateYTo* clone() const override;

  protected:
    float currentAngle(engine::Node* node) const override;
    void applyAngle(engine::Node* node, float angle) const override;
};

// Shows a sprite frame (null included) on its target. A target that is not a sprite is left
// alone with a log line: a document may put a frame track on any node.
class SceneSetSpriteFrame : public engine::ActionInstant {
  public:
    static SceneSetSpriteFrame* create(engine::SpriteFrame* spriteFrame);

    SceneSetSpriteFrame* clone() const override;
    SceneSetSpriteFrame* reverse() const override;
    void update(float t) override;

    engine::SpriteFrame* getSpriteFrame() const { return _spriteFrame.get(); }

  private:
    SceneSetSpriteFrame() = default;

    engine::RefPtr<engine::SpriteFrame> _spriteFrame;  // retained, may be null
};

// Plays a sound file once. The pitch, pan and gain of the keyframe travel with the action
// but the effect always plays unlooped at pitch 1, pan 0 and gain 1, as documents expect.
class SceneSoundEffect : public engine::ActionInstant {
  public:
    // What plays the effect: (file, loop, pitch, pan, gain).
    using Player =
        std::function<void(const std::string& file, bool loop, float pitch, float pan, float gain)>;

    static SceneSoundEffect* create(const std::string& soundFile, float pitch, float pan,
                                    float gain);

    SceneSoundEffect* clone() const override;
    SceneSoundEffect* reverse() const override;
    void update(float t) override;

    const std::string& getSoundFile() const { return _soundFile; }
    float getPitch() const { return _pitch; }
    float getPan() const { return _pan; }
    float getGain() const { return _gain; }

    // Replaces the player (tests record here); an empty one restores the sound facade.
    static void setPlayer(Player player);

  private:
    SceneSoundEffect() = default;

    std::string _soundFile;
    float _pitch = 1.0f;
    float _pan = 0.0f;
    float _gain = 1.0f;
};

// Puts its inner action at its end state as soon as it runs and keeps it there for the
// inner action's duration.
class SceneEaseInstant : public engine::ActionEase {
  public:
    static SceneEaseInstant* create(engine::ActionInterval* action);

    // Holds the same inner action, not a copy of it.
    SceneEaseInstant* clone() const override;
    SceneEaseInstant* reverse() const override;
    void update(float t) override;

  private:
    SceneEaseInstant() = default;
};

}  // namespace scenefile
