/*
 * Implements the progress step that every modifier shares, and the property access of each
 * subclass. Each subclass method forwards to its target's setter, getter or stop call.
 */
#include "engine/audio/SoundPropertyModifier.h"

#include "engine/audio/LongAudioSource.h"
#include "engine/audio/SoundEngine.h"
#include "engine/audio/SoundSource.h"

namespace engine {

// Any t of 1 or more, overshoot included, snaps to the exact end value rather than the curve's
// value. If modify keeps being called at t ≥ 1, the stop is repeated on each call.
void SoundPropertyModifier::modify(float t) {
    if (t < 1.0f) {
        setTargetProperty(_interpolator.interpolate(t));
        return;
    }
    setTargetProperty(_endValue);
    if (_stopTargetWhenComplete) stopTarget();
}

// Keeps the stored copy and the interpolator in step, so startValue() always reports the start of
// the curve in use.
void SoundPropertyModifier::setStartValue(float value) {
    _startValue = value;
    _interpolator.setStart(value);
}

void SoundPropertyModifier::setEndValue(float value) {
    _endValue = value;
    _interpolator.setEnd(value);
}

void SoundSourceFader::setTargetProperty(float value) { target()->setGain(value); }
float SoundSourceFader::getTargetProperty() const { return target()->gain(); }
void SoundSourceFader::stopTarget() { target()->stop(); }

void SoundSourcePanner::setTargetProperty(float value) { target()->setPan(value); }
float SoundSourcePanner::getTargetProperty() const { return target()->pan(); }
void SoundSourcePanner::stopTarget() { target()->stop(); }

void SoundSourcePitchBender::setTargetProperty(float value) { target()->setPitch(value); }
float SoundSourcePitchBender::getTargetProperty() const { return target()->pitch(); }
void SoundSourcePitchBender::stopTarget() { target()->stop(); }

void SoundEngineFader::setTargetProperty(float value) { target()->setMasterGain(value); }
float SoundEngineFader::getTargetProperty() const { return target()->masterGain(); }
// Stopping an engine-wide fade stops every sound the engine plays, not a single source.
void SoundEngineFader::stopTarget() { target()->stopAllSounds(); }

void LongAudioSourceFader::setTargetProperty(float value) { target()->setVolume(value); }
float LongAudioSourceFader::getTargetProperty() const { return target()->volume(); }
void LongAudioSourceFader::stopTarget() { target()->pause(); }

}  // namespace engine
