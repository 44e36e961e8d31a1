#pragma once
// The emitter and simulator of a 2D particle effect. Every frame it emits new particles at its
// rate, ages, moves, recolours, resizes and spins the live ones and removes the dead (the last
// live particle moves into a dead one's slot, so live particles always fill slots 0 to
// count − 1). Start values vary by a fast linear congruential generator seeded from rand() once
// per emission batch, so a fixed srand seed gives a repeatable effect.
//
// Gravity mode moves particles by a velocity under gravity and radial and tangential
// accelerations; radius mode spins them around the emitter at a changing radius. This class
// does not draw: ParticleSystemQuad turns the particles into textured quads.
//
// Main thread only.

#include "engine/core/BlendFunc.h"
#include "engine/core/Color.h"
#include "engine/core/PlayableProtocol.h"
#include "engine/core/RefPtr.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureProtocol.h"
#include "engine/scene/Node.h"
#include "engine/scene/ParticleData.h"

#include <string>

namespace engine {

class ParticleSystem : public Node, public TextureProtocol, public PlayableProtocol {
  public:
    enum class Mode { GRAVITY = 0, RADIUS = 1 };
    // Where particles live once born: FREE in the world (they stay behind when the emitter
    // moves), RELATIVE to the emitter's parent, GROUPED with the emitter.
    enum class PositionType { FREE = 0, RELATIVE = 1, GROUPED = 2 };

    // The marker values below are compared exactly.
    static constexpr float DURATION_INFINITY = -1.0f;
    static constexpr float START_SIZE_EQUAL_TO_END_SIZE = -1.0f;
    static constexpr float START_RADIUS_EQUAL_TO_END_RADIUS = -1.0f;
    static constexpr int DEFAULT_TOTAL_PARTICLES = 150;

    // initWithTotalParticles(150).
    bool init() override;
    // Room for n particles; false when the memory cannot be had.
    virtual bool initWithTotalParticles(int numberOfParticles);

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    virtual void updateWithNoTime() { update(0.0f); }

    // Scale and rotation changes mark the system so free particles are re-placed.
    void setScaleX(float scaleX) override;
    void setScaleY(float scaleY) override;
    void setScale(float scale) override;
    using Node::setScale;
    void setRotation(float rotation) override;

    // Starts emitting afresh: every live particle dies at the next update.
    virtual void resetSystem();
    // Stops emitting; live particles finish their lives.
    virtual void stopSystem();
    void start() override { resetSystem(); }
    void stop() override { stopSystem(); }
    virtual bool isActive() const { return _isActive; }
    bool isFull() const { return _particleCount == _totalParticles; }

    // Emits count particles from slot particleCount on (a negative count drops the last ones).
    void addParticles(int count);

    virtual bool isAutoRemoveOnFinish() const { return _isAutoRemoveOnFinish; }
    virtual void setAutoRemoveOnFinish(bool value) { _isAutoRemoveOnFinish = value; }

    virtual int getTotalParticles() const { return _totalParticles; }
    // Only the limit here; ParticleSystemQuad also makes room.
    virtual void setTotalParticles(int totalParticles) { _totalParticles = totalParticles; }
    int getParticleCount() const { return _particleCount; }
    int getAllocatedParticles() const { return _allocatedParticles; }
    const ParticleData& getParticleData() const { return _particleData; }

    // Gravity mode.
    virtual const Vec2& getGravity() const { return _gravity; }
    virtual void setGravity(const Vec2& gravity) { _gravity = gravity; }
    virtual float getSpeed() const { return _speed; }
    virtual void setSpeed(float speed) { _speed = speed; }
    virtual float getSpeedVar() const { return _speedVar; }
    virtual void setSpeedVar(float speedVar) { _speedVar = speedVar; }
    virtual float getTangentialAccel() const { return _tangentialAccel; }
    virtual void setTangentialAccel(float t) { _tangentialAccel = t; }
    virtual float getTangentialAccelVar() const { return _tangentialAccelVar; }
    virtual void setTangentialAccelVar(float t) { _tangentialAccelVar = t; }
    virtual float getRadialAccel() const { return _radialAccel; }
    virtual void setRadialAccel(float t) { _radialAccel = t; }
    virtual float getRadialAccelVar() const { return _radialAccelVar; }
    virtual void setRadialAccelVar(float t) { _radialAccelVar = t; }
    virtual bool getRotationIsDir() const { return _rotationIsDir; }
    virtual void setRotationIsDir(bool t) { _rotationIsDir = t; }
    // Radius mode.
    virtual float getStartRadius() const { return _startRadius; }
    virtual void setStartRadius(float r) { _startRadius = r; }
    virtual float getStartRadiusVar() const { return _startRadiusVar; }
    virtual void setStartRadiusVar(float r) { _startRadiusVar = r; }
    virtual float getEndRadius() const { return _endRadius; }
    virtual void setEndRadius(float r) { _endRadius = r; }
    virtual float getEndRadiusVar() const { return _endRadiusVar; }
    virtual void setEndRadiusVar(float r) { _endRadiusVar = r; }
    virtual float getRotatePerSecond() const { return _rotatePerSecond; }
    virtual void setRotatePerSecond(float degrees) { _rotatePerSecond = degrees; }
    virtual float getRotatePerSecondVar() const { return _rotatePerSecondVar; }
    virtual void setRotatePerSecondVar(float degrees) { _rotatePerSecondVar = degrees; }

    float getDuration() const { return _duration; }
    void setDuration(float duration) { _duration = duration; }
    float getElapsed() const { return _elapsed; }
    float getEmitCounter() const { return _emitCounter; }
    const Vec2& getSourcePosition() const { return _sourcePosition; }
    void setSourcePosition(const Vec2& position) { _sourcePosition = position; }
    const Vec2& getPosVar() const { return _posVar; }
    void setPosVar(const Vec2& posVar) { _posVar = posVar; }
    float getLife() const { return _life; }
    void setLife(float life) { _life = life; }
    float getLifeVar() const { return _lifeVar; }
    void setLifeVar(float lifeVar) { _lifeVar = lifeVar; }
    float getAngle() const { return _angle; }
    void setAngle(float angle) { _angle = angle; }
    float getAngleVar() const { return _angleVar; }
    void setAngleVar(float angleVar) { _angleVar = angleVar; }
    Mode getEmitterMode() const { return _emitterMode; }
    void setEmitterMode(Mode mode) { _emitterMode = mode; }
    float getStartSize() const { return _startSize; }
    void setStartSize(float size) { _startSize = size; }
    float getStartSizeVar() const { return _startSizeVar; }
    void setStartSizeVar(float size) { _startSizeVar = size; }
    float getEndSize() const { return _endSize; }
    void setEndSize(float size) { _endSize = size; }
    float getEndSizeVar() const { return _endSizeVar; }
    void setEndSizeVar(float size) { _endSizeVar = size; }
    const Color4F& getStartColor() const { return _startColor; }
    void setStartColor(const Color4F& color) { _startColor = color; }
    const Color4F& getStartColorVar() const { return _startColorVar; }
    void setStartColorVar(const Color4F& color) { _startColorVar = color; }
    const Color4F& getEndColor() const { return _endColor; }
    void setEndColor(const Color4F& color) { _endColor = color; }
    const Color4F& getEndColorVar() const { return _endColorVar; }
    void setEndColorVar(const Color4F& color) { _endColorVar = color; }
    float getStartSpin() const { return _startSpin; }
    void setStartSpin(float spin) { _startSpin = spin; }
    float getStartSpinVar() const { return _startSpinVar; }
    void setStartSpinVar(float spin) { _startSpinVar = spin; }
    float getEndSpin() const { return _endSpin; }
    void setEndSpin(float spin) { _endSpin = spin; }
    float getEndSpinVar() const { return _endSpinVar; }
    void setEndSpinVar(float spin) { _endSpinVar = spin; }
    float getEmissionRate() const { return _emissionRate; }
    void setEmissionRate(float rate) { _emissionRate = rate; }
    PositionType getPositionType() const { return _positionType; }
    void setPositionType(PositionType type) { _positionType = type; }
    int getYCoordFlipped() const { return _yCoordFlipped; }
    void setYCoordFlipped(int flipped) { _yCoordFlipped = flipped; }

    // Texture and blending: a premultiplied texture keeps the premultiplied blend and
    // premultiplies the colours; another texture switches to the plain alpha blend.
    Texture2D* getTexture() const override { return _texture.get(); }
    void setTexture(Texture2D* texture) override;
    void setBlendFunc(const BlendFunc& blendFunc) override;
    const BlendFunc& getBlendFunc() const override { return _blendFunc; }
    virtual bool isBlendAdditive() const { return _blendFunc == BlendFunc::ADDITIVE; }
    virtual void setBlendAdditive(bool additive);
    void setOpacityModifyRGB(bool value) override { _opacityModifyRGB = value; }
    bool isOpacityModifyRGB() const override { return _opacityModifyRGB; }

  protected:
    ParticleSystem() = default;
    ~ParticleSystem() override = default;

    // Writes the live particles' quads after each step; nothing here.
    virtual void updateParticleQuads() {}
    // Hands the step's quads on (visible systems only); nothing here.
    virtual void postStep() {}
    virtual void updateBlendFunc();

    // Steps of update.
    void emit(float dt);
    // False when the system removed itself from its parent.
    bool removeDeadParticles();
    void moveGravity(float dt);
    void moveRadius(float dt);
    void recolourResizeSpin(float dt);
    // The reference point particles are born at and measured from, by position type.
    Vec2 referencePosition() const;

    bool _isAutoRemoveOnFinish = false;
    float _elapsed = 0.0f;
    Vec2 _gravity;
    float _speed = 0.0f;
    float _speedVar = 0.0f;
    float _tangentialAccel = 0.0f;
    float _tangentialAccelVar = 0.0f;
    float _radialAccel = 0.0f;
    float _radialAccelVar = 0.0f;
    bool _rotationIsDir = false;
    float _startRadius = 0.0f;
    float _startRadiusVar = 0.0f;
    float _endRadius = 0.0f;
    float _endRadiusVar = 0.0f;
    float _rotatePerSecond = 0.0f;
    float _rotatePerSecondVar = 0.0f;
    ParticleData _particleData;
    float _emitCounter = 0.0f;
    bool _transformSystemDirty = false;
    int _allocatedParticles = 0;
    bool _isActive = true;
    int _particleCount = 0;
    float _duration = 0.0f;
    Vec2 _sourcePosition;
    Vec2 _posVar;
    float _life = 0.0f;
    float _lifeVar = 0.0f;
    float _angle = 0.0f;
    float _angleVar = 0.0f;
    Mode _emitterMode = Mode::GRAVITY;
    float _startSize = 0.0f;
    float _startSizeVar = 0.0f;
    float _endSize = 0.0f;
    float _endSizeVar = 0.0f;
    Color4F _startColor{0, 0, 0, 0};
    Color4F _startColorVar{0, 0, 0, 0};
    Color4F _endColor{0, 0, 0, 0};
    Color4F _endColorVar{0, 0, 0, 0};
    float _startSpin = 0.0f;
    float _startSpinVar = 0.0f;
    float _endSpin = 0.0f;
    float _endSpinVar = 0.0f;
    float _emissionRate = 0.0f;
    int _totalParticles = 0;
    RefPtr<Texture2D> _texture;  // retained
    BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    bool _opacityModifyRGB = false;
    int _yCoordFlipped = 1;
    PositionType _positionType = PositionType::FREE;
};

}  // namespace engine
