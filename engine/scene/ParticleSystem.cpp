/*
 * Emits and simulates the particles of one 2D effect over a ParticleData structure of arrays.
 * update runs one frame in a fixed order: emit new particles, age every live one by dt, compact
 * out the dead, move the rest in gravity or radius mode, update colour, size and spin, then let a
 * subclass write and upload quads through updateParticleQuads and postStep. addParticles fills
 * slots from _particleCount upward and removeDeadParticles keeps the live ones packed from slot 0,
 * which every per-frame loop relies on. The texture and blend setters keep _blendFunc and
 * _opacityModifyRGB in step with the texture.
 */
#include "engine/scene/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace engine {

namespace {

constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kRadiansToDegrees = 57.29578f;
// Below this length a particle counts as sitting on the emitter: no radial direction.
constexpr float kTinyRadius = 2e-37f;

// The start values' random numbers: a multiply-add generator whose low 15 bits become the top
// of a float mantissa in [2, 4), shifted to [-1, 1). One library call per emission batch.
class ParticleRandom {
  public:
    explicit ParticleRandom(uint32_t seed) : _seed(seed) {}
    float next() {
        // Each call advances the seed once; only its low 15 bits reach the float.
        _seed = _seed * 134775813u + 1u;
        const uint32_t bits = 0x40000000u | ((_seed & 0x7FFFu) << 8);
        float value;
        std::memcpy(&value, &bits, sizeof value);
        // The bits give a float in [2, 4); subtracting 3 yields [-1, 1), so low bits of zero give
        // 2.0 and then -1.0.
        return value - 3.0f;
    }
    // base with variance.
    float vary(float base, float variance) { return base + variance * next(); }

  private:
    uint32_t _seed;
};

// Colours are clamped to [0, 1] only at birth; recolourResizeSpin lets them drift past it.
float clamp01(float value) { return std::min(1.0f, std::max(0.0f, value)); }

}  // namespace

bool ParticleSystem::init() { return initWithTotalParticles(DEFAULT_TOTAL_PARTICLES); }

bool ParticleSystem::initWithTotalParticles(int numberOfParticles) {
    // A negative count is rejected before anything changes, so the old particles survive it.
    if (numberOfParticles < 0) return false;
    _totalParticles = numberOfParticles;
    // A second initialisation starts from an empty system: the old slots are gone, also when
    // the new ones cannot be had.
    _particleData.release();
    _particleCount = 0;
    _allocatedParticles = 0;
    if (!_particleData.init(static_cast<uint32_t>(numberOfParticles))) return false;
    // _allocatedParticles is set only after init succeeds, so a failed call leaves addParticles no
    // room at all.
    _allocatedParticles = numberOfParticles;
    _isActive = true;
    _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    _positionType = PositionType::FREE;
    _emitterMode = Mode::GRAVITY;
    _isAutoRemoveOnFinish = false;
    _transformSystemDirty = false;
    return true;
}

void ParticleSystem::onEnter() {
    Node::onEnter();
    scheduleUpdateWithPriority(1);
}

void ParticleSystem::onExit() {
    unscheduleUpdate();
    Node::onExit();
}

void ParticleSystem::setScaleX(float scaleX) {
    _transformSystemDirty = true;
    Node::setScaleX(scaleX);
}

void ParticleSystem::setScaleY(float scaleY) {
    _transformSystemDirty = true;
    Node::setScaleY(scaleY);
}

void ParticleSystem::setScale(float scale) {
    _transformSystemDirty = true;
    Node::setScale(scale);
}

void ParticleSystem::setRotation(float rotation) {
    _transformSystemDirty = true;
    Node::setRotation(rotation);
}

void ParticleSystem::resetSystem() {
    _isActive = true;
    _elapsed = 0.0f;
    float* ttl = _particleData.timeToLive.get();
    // A time to live of zero makes every live particle fail the ttl > 0 test in the next
    // removeDeadParticles, since update subtracts dt first.
    for (int i = 0; i < _particleCount; ++i) ttl[i] = 0.0f;
}

void ParticleSystem::stopSystem() {
    _isActive = false;
    _elapsed = _duration;
    _emitCounter = 0.0f;
}

void ParticleSystem::setTexture(Texture2D* texture) {
    if (_texture.get() == texture) return;
    _texture = texture;
    updateBlendFunc();
}

void ParticleSystem::setBlendFunc(const BlendFunc& blendFunc) {
    if (_blendFunc == blendFunc) return;
    _blendFunc = blendFunc;
    updateBlendFunc();
}

void ParticleSystem::updateBlendFunc() {
    // Without a texture the blend and _opacityModifyRGB stay as they are. Only the premultiplied
    // blend is adjusted: it stays, with colours premultiplied, for a premultiplied texture, and
    // otherwise becomes the plain alpha blend; any other blend is kept with _opacityModifyRGB
    // false.
    if (!_texture) return;
    _opacityModifyRGB = false;
    if (_blendFunc == BlendFunc::ALPHA_PREMULTIPLIED) {
        if (_texture->hasPremultipliedAlpha())
            _opacityModifyRGB = true;
        else
            _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
    }
}

// Unlike setBlendFunc this does not call updateBlendFunc, so _opacityModifyRGB keeps its last
// value.
void ParticleSystem::setBlendAdditive(bool additive) {
    if (additive)
        _blendFunc = BlendFunc::ADDITIVE;
    else if (_texture && !_texture->hasPremultipliedAlpha())
        _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
    else
        _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
}

Vec2 ParticleSystem::referencePosition() const {
    // FREE gives the node's origin in world coordinates, RELATIVE its position in its parent,
    // GROUPED the origin; updateParticleQuads compares this with each particle's recorded start
    // point.
    switch (_positionType) {
        case PositionType::FREE:
            return convertToWorldSpace(Vec2::ZERO);
        case PositionType::RELATIVE:
            return _position;
        case PositionType::GROUPED:
            break;
    }
    return Vec2::ZERO;
}

void ParticleSystem::addParticles(int count) {
    if (count < 0) {
        // The total was lowered below the live count: the last ones go.
        _particleCount = std::max(0, _particleCount + count);
        return;
    }
    // Never past the arrays, whatever the total says (the base class's setTotalParticles only
    // moves the limit).
    count = std::min(count, _allocatedParticles - _particleCount);
    if (count <= 0) return;

    // One rand() call seeds the batch; every start value below draws from this generator in loop
    // order, so the draw sequence depends on the property order as written.
    ParticleRandom random(static_cast<uint32_t>(std::rand()));
    ParticleData& p = _particleData;
    const int start = _particleCount;
    const int end = start + count;
    _particleCount = end;

    float* ttl = p.timeToLive.get();
    // vary spreads base by up to plus or minus variance: a life of 2 with variance 0.5 gives [1.5,
    // 2.5); negative lives are raised to zero.
    for (int i = start; i < end; ++i) ttl[i] = std::max(0.0f, random.vary(_life, _lifeVar));
    for (int i = start; i < end; ++i) p.posx.get()[i] = random.vary(_sourcePosition.x, _posVar.x);
    for (int i = start; i < end; ++i) p.posy.get()[i] = random.vary(_sourcePosition.y, _posVar.y);

    struct Channel {
        float* value;
        float* delta;
        float start, startVar, end, endVar;
    };
    const Channel channels[] = {
        {p.colorR.get(), p.deltaColorR.get(), _startColor.r, _startColorVar.r, _endColor.r,
         _endColorVar.r},
        {p.colorG.get(), p.deltaColorG.get(), _startColor.g, _startColorVar.g, _endColor.g,
         _endColorVar.g},
        {p.colorB.get(), p.deltaColorB.get(), _startColor.b, _startColorVar.b, _endColor.b,
         _endColorVar.b},
        {p.colorA.get(), p.deltaColorA.get(), _startColor.a, _startColorVar.a, _endColor.a,
         _endColorVar.a},
    };
    for (const Channel& c : channels) {
        for (int i = start; i < end; ++i) c.value[i] = clamp01(random.vary(c.start, c.startVar));
    }
    // The end colours wait in the delta arrays until every channel has one.
    for (const Channel& c : channels) {
        for (int i = start; i < end; ++i) c.delta[i] = clamp01(random.vary(c.end, c.endVar));
    }
    for (const Channel& c : channels) {
        // Each delta becomes a rate per second: a start alpha of 1, end 0 and life 2 give -0.5, so
        // the colour reaches its end value as ttl reaches zero.
        for (int i = start; i < end; ++i) c.delta[i] = (c.delta[i] - c.value[i]) / ttl[i];
    }

    float* size = p.size.get();
    float* deltaSize = p.deltaSize.get();
    for (int i = start; i < end; ++i)
        size[i] = std::max(0.0f, random.vary(_startSize, _startSizeVar));
    // The marker is compared exactly; it keeps the size fixed for the whole life.
    if (_endSize == START_SIZE_EQUAL_TO_END_SIZE) {
        for (int i = start; i < end; ++i) deltaSize[i] = 0.0f;
    } else {
        for (int i = start; i < end; ++i) {
            const float endSize = std::max(0.0f, random.vary(_endSize, _endSizeVar));
            deltaSize[i] = (endSize - size[i]) / ttl[i];
        }
    }

    float* rotation = p.rotation.get();
    float* deltaRotation = p.deltaRotation.get();
    for (int i = start; i < end; ++i) rotation[i] = random.vary(_startSpin, _startSpinVar);
    for (int i = start; i < end; ++i)
        deltaRotation[i] = (random.vary(_endSpin, _endSpinVar) - rotation[i]) / ttl[i];

    // Every particle in the batch records the same reference point, the emitter's at birth.
    const Vec2 reference = referencePosition();
    for (int i = start; i < end; ++i) p.startPosX.get()[i] = reference.x;
    for (int i = start; i < end; ++i) p.startPosY.get()[i] = reference.y;

    if (_emitterMode == Mode::GRAVITY) {
        for (int i = start; i < end; ++i)
            p.radialAccel.get()[i] = random.vary(_radialAccel, _radialAccelVar);
        for (int i = start; i < end; ++i)
            p.tangentialAccel.get()[i] = random.vary(_tangentialAccel, _tangentialAccelVar);
        for (int i = start; i < end; ++i) {
            // The angle is drawn in degrees and turned into radians; dir then holds a velocity of
            // speed v in that direction.
            const float a = random.vary(_angle, _angleVar) * kDegreesToRadians;
            const float v = random.vary(_speed, _speedVar);
            const float dirX = std::cos(a) * v;
            const float dirY = std::sin(a) * v;
            p.dirX.get()[i] = dirX;
            p.dirY.get()[i] = dirY;
            // With rotationIsDir the start rotation is replaced by the heading, negated: a
            // velocity straight up (angle 90) gives rotation -90.
            if (_rotationIsDir) rotation[i] = -std::atan2(dirY, dirX) * kRadiansToDegrees;
        }
    } else {
        float* radius = p.radius.get();
        for (int i = start; i < end; ++i) radius[i] = random.vary(_startRadius, _startRadiusVar);
        for (int i = start; i < end; ++i)
            p.angle.get()[i] = random.vary(_angle, _angleVar) * kDegreesToRadians;
        for (int i = start; i < end; ++i)
            p.degreesPerSecond.get()[i] =
                random.vary(_rotatePerSecond, _rotatePerSecondVar) * kDegreesToRadians;
        float* deltaRadius = p.deltaRadius.get();
        if (_endRadius == START_RADIUS_EQUAL_TO_END_RADIUS) {
            for (int i = start; i < end; ++i) deltaRadius[i] = 0.0f;
        } else {
            for (int i = start; i < end; ++i)
                deltaRadius[i] = (random.vary(_endRadius, _endRadiusVar) - radius[i]) / ttl[i];
        }
    }
}

// The step order matters: particles emitted this frame are aged by dt at once, and the moves and
// quads run only on the compacted live range.
void ParticleSystem::update(float dt) {
    emit(dt);
    float* ttl = _particleData.timeToLive.get();
    for (int i = 0; i < _particleCount; ++i) ttl[i] -= dt;
    // After a self-removal nothing more of this frame runs, so no quads are written or uploaded.
    if (!removeDeadParticles()) return;
    if (_emitterMode == Mode::GRAVITY)
        moveGravity(dt);
    else
        moveRadius(dt);
    recolourResizeSpin(dt);
    updateParticleQuads();
    _transformSystemDirty = false;
    if (_visible) postStep();
}

void ParticleSystem::emit(float dt) {
    if (!_isActive || _emissionRate == 0.0f) return;
    const float rate = 1.0f / _emissionRate;
    // The counter grows only while there is room, so a full system does not save up a burst for
    // later.
    if (_particleCount < _totalParticles) {
        _emitCounter += dt;
        if (_emitCounter < 0.0f) _emitCounter = 0.0f;
    }
    const int room = _totalParticles - _particleCount;
    const float wanted = _emitCounter / rate;
    // A negative room (the total was lowered) cuts the live count; NaN (a zero interval over an
    // empty counter) and anything past the room fill it; a negative wish (a negative rate from
    // a damaged file) emits nothing.
    int count = room;
    if (room > 0 && wanted < static_cast<float>(room))
        count = wanted > 0.0f ? static_cast<int>(wanted) : 0;
    addParticles(count);
    // rate is seconds per particle; the emitted share of time is taken off and the rest carries
    // over: counter 0.05 at rate 0.02 wants 2.5, emits 2 and keeps 0.01.
    _emitCounter -= rate * static_cast<float>(count);
    _elapsed = std::max(0.0f, _elapsed + dt);
    // The infinity marker is compared exactly; a finite duration stops emission once exceeded, and
    // stopSystem then pins _elapsed to it.
    if (_duration != DURATION_INFINITY && _duration < _elapsed) stopSystem();
}

bool ParticleSystem::removeDeadParticles() {
    const float* ttl = _particleData.timeToLive.get();
    for (int i = 0; i < _particleCount; ++i) {
        if (ttl[i] > 0.0f) continue;
        // Dead particles at the end go first, so the one moved into slot i is alive.
        int last = _particleCount - 1;
        // Example: ttl [0.5, -0.1, 0.3, -0.2] finds slot 1 dead, drops slot 3 from the tail,
        // copies slot 2 into slot 1 and leaves 2 live particles.
        while (last > i && ttl[last] <= 0.0f) {
            --_particleCount;
            --last;
        }
        if (last > i)
            _particleData.copyParticle(static_cast<uint32_t>(i), static_cast<uint32_t>(last));
        --_particleCount;
        // Auto-removal fires when the last particle dies and unschedules first so no further
        // update arrives.
        if (_particleCount == 0 && _isAutoRemoveOnFinish) {
            unscheduleUpdate();
            // A system that was never added (or was already taken out) has nothing to leave.
            if (_parent) {
                // The parent may hold the last reference; the system outlives this update.
                retain();
                autorelease();
                _parent->removeChild(this, true);
            }
            return false;
        }
    }
    return true;
}

void ParticleSystem::moveGravity(float dt) {
    ParticleData& p = _particleData;
    float* posx = p.posx.get();
    float* posy = p.posy.get();
    float* dirX = p.dirX.get();
    float* dirY = p.dirY.get();
    const float* radialAccel = p.radialAccel.get();
    const float* tangentialAccel = p.tangentialAccel.get();
    // Velocity changes by plain dt; only the position step is multiplied by _yCoordFlipped.
    const float step = dt * static_cast<float>(_yCoordFlipped);
    for (int i = 0; i < _particleCount; ++i) {
        Vec2 radial;
        // The radial unit vector points from the emitter's origin to the particle; the tangential
        // one is it turned a quarter turn, (-y, x). A particle within kTinyRadius of the origin
        // gets no radial or tangential push, only gravity.
        const float length = std::sqrt(posx[i] * posx[i] + posy[i] * posy[i]);
        if (length >= kTinyRadius) radial = Vec2(posx[i] / length, posy[i] / length);
        const float rA = radialAccel[i];
        const float tA = tangentialAccel[i];
        dirX[i] += (_gravity.x + radial.x * rA - radial.y * tA) * dt;
        dirY[i] += (_gravity.y + radial.y * rA + radial.x * tA) * dt;
        posx[i] += dirX[i] * step;
        posy[i] += dirY[i] * step;
    }
}

void ParticleSystem::moveRadius(float dt) {
    ParticleData& p = _particleData;
    float* angle = p.angle.get();
    float* radius = p.radius.get();
    const float* degreesPerSecond = p.degreesPerSecond.get();
    const float* deltaRadius = p.deltaRadius.get();
    for (int i = 0; i < _particleCount; ++i) angle[i] += degreesPerSecond[i] * dt;
    for (int i = 0; i < _particleCount; ++i) radius[i] += deltaRadius[i] * dt;
    // Position is rebuilt from angle and radius each frame, on the far side of the origin: angle 0
    // and radius 10 give (-10, 0).
    for (int i = 0; i < _particleCount; ++i) p.posx.get()[i] = -std::cos(angle[i]) * radius[i];
    const float flip = static_cast<float>(_yCoordFlipped);
    for (int i = 0; i < _particleCount; ++i)
        p.posy.get()[i] = -std::sin(angle[i]) * radius[i] * flip;
}

void ParticleSystem::recolourResizeSpin(float dt) {
    ParticleData& p = _particleData;
    const std::pair<float*, const float*> channels[] = {
        {p.colorR.get(), p.deltaColorR.get()},
        {p.colorG.get(), p.deltaColorG.get()},
        {p.colorB.get(), p.deltaColorB.get()},
        {p.colorA.get(), p.deltaColorA.get()},
    };
    for (const auto& channel : channels) {
        for (int i = 0; i < _particleCount; ++i) channel.first[i] += channel.second[i] * dt;
    }
    float* size = p.size.get();
    const float* deltaSize = p.deltaSize.get();
    // Size is floored at zero each frame; colours and rotation are not limited.
    for (int i = 0; i < _particleCount; ++i) size[i] = std::max(0.0f, size[i] + deltaSize[i] * dt);
    float* rotation = p.rotation.get();
    const float* deltaRotation = p.deltaRotation.get();
    for (int i = 0; i < _particleCount; ++i) rotation[i] += deltaRotation[i] * dt;
}

}  // namespace engine
