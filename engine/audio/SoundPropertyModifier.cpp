#include "engine/audio/SoundPropertyModifier.h"

#include "engine/audio/LongAudioSource.h"
#include "engine/audio/SoundEngine.h"
#include "engine/audio/SoundSource.h"

namespace engine {

void SoundPropertyModifier::modify(float t) {
    if (t < 1.0f) {
        setTargetProperty(_interpolator.interpolate(t));
        return;
    }
    setTargetProperty(_endValue);
    if (_stopTargetWhenComplete) stopTarget();
}

void SoundPropertyModifier::setStartValue(float value) {
    _startValue = value;
    _interpolator.setStart(value);
}

void SoundPropertyModifier::setEndValue(float value) {
    _endValue = value;
    _interpolator.setEnd(value);
}

void SoundSourceFader::setTargetProperty(float value) { _target->setGain(value); }
float SoundSourceFader::getTargetProperty() const { return _target->gain(); }
void SoundSourceFader::stopTarget() { _target->stop(); }

void SoundSourcePanner::setTargetProperty(float value) { _target->setPan(value); }
float SoundSourcePanner::getTargetProperty() const { return _target->pan(); }
void SoundSourcePanner::stopTarget() { _target->stop(); }

void SoundSourcePitchBender::setTargetProperty(float value) { _target->setPitch(value); }
float SoundSourcePitchBender::getTargetProperty() const { return _target->pitch(); }
void SoundSourcePitchBender::stopTarget() { _target->stop(); }

void SoundEngineFader::setTargetProperty(float value) { _target->setMasterGain(value); }
float SoundEngineFader::getTargetProperty() const { return _target->masterGain(); }
void SoundEngineFader::stopTarget() { _target->stopAllSounds(); }

void LongAudioSourceFader::setTargetProperty(float value) { _target->setVolume(value); }
float LongAudioSourceFader::getTargetProperty() const { return _target->volume(); }
void LongAudioSourceFader::stopTarget() { _target->pause(); }

}  // namespace engine
