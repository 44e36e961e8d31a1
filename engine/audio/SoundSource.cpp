/*
 * Wraps one OpenAL source id from the engine's pool. Each setter makes an al call and records
 * alGetError into _lastError, and the const getters record it the same way, which is why that
 * field is mutable. Muting is emulated: the AL gain is set to 0 while the wanted gain lives in
 * _preMuteGain, which gain() reports and setGain updates. The destructor hands the source index
 * back to the engine, so the engine must still exist at that point.
 */
#include "engine/audio/SoundSource.h"

#include <AL/al.h>
#include <AL/alc.h>

#include "engine/audio/SoundConstants.h"
#include "engine/audio/SoundEngine.h"
#include "engine/core/NotificationCenter.h"

namespace engine {

SoundSource::SoundSource(uint32_t sourceId, int sourceIndex, SoundEngine* engine)
    : _sourceId(sourceId), _sourceIndex(sourceIndex), _engine(engine) {
    // Reads the source's current AL gain, so a mute before any setGain restores the gain the
    // source already had.
    _preMuteGain = gain();
}

SoundSource::~SoundSource() { _engine->releaseSource(_sourceIndex); }

bool SoundSource::check() {
    // alGetError returns the pending error and clears it, so each check sees only the errors since
    // the last call.
    _lastError = alGetError();
    return _lastError == AL_NO_ERROR;
}

float SoundSource::pitch() const {
    ALfloat value = 0.0f;
    alGetSourcef(_sourceId, AL_PITCH, &value);
    _lastError = alGetError();
    return value;
}

void SoundSource::setPitch(float pitch) {
    alSourcef(_sourceId, AL_PITCH, pitch);
    check();
}

float SoundSource::pan() const {
    ALfloat x = 0.0f, y = 0.0f, z = 0.0f;
    alGetSource3f(_sourceId, AL_POSITION, &x, &y, &z);
    _lastError = alGetError();
    // Only x carries the pan; setPan always puts y and z at 0.
    return x;
}

void SoundSource::setPan(float pan) {
    alSource3f(_sourceId, AL_POSITION, pan, 0.0f, 0.0f);
    check();
}

bool SoundSource::looping() const {
    ALint value = 0;
    alGetSourcei(_sourceId, AL_LOOPING, &value);
    _lastError = alGetError();
    return value != 0;
}

void SoundSource::setLooping(bool looping) {
    alSourcei(_sourceId, AL_LOOPING, looping ? AL_TRUE : AL_FALSE);
    check();
}

float SoundSource::gain() const {
    if (_mute) return _preMuteGain;
    ALfloat value = 0.0f;
    alGetSourcef(_sourceId, AL_GAIN, &value);
    _lastError = alGetError();
    return value;
}

void SoundSource::setGain(float gain) {
    // While muted, a new gain is only stored, and it reaches OpenAL on unmute.
    if (_mute) {
        _preMuteGain = gain;
        return;
    }
    alSourcef(_sourceId, AL_GAIN, gain);
    check();
}

bool SoundSource::isPlaying() const {
    ALint state = 0;
    alGetSourcei(_sourceId, AL_SOURCE_STATE, &state);
    _lastError = alGetError();
    return state == AL_PLAYING;
}

bool SoundSource::play() {
    if (!_enabled) return false;
    alSourcePlay(_sourceId);
    if (check()) return true;
    // A failure with no current ALC context is announced to listeners, so they can recover the
    // device.
    if (alcGetCurrentContext() == nullptr)
        NotificationCenter::getInstance().post(kSoundBadAlContext);
    return false;
}

bool SoundSource::stop() {
    alSourceStop(_sourceId);
    return check();
}

bool SoundSource::pause() {
    alSourcePause(_sourceId);
    return check();
}

bool SoundSource::rewind() {
    alSourceRewind(_sourceId);
    return check();
}

bool SoundSource::setSoundId(int soundId) { return _engine->attachSourceToBuffer(*this, soundId); }

float SoundSource::durationInSeconds() const { return _engine->bufferDurationInSeconds(_soundId); }

void SoundSource::setMute(bool mute) {
    if (mute == _mute) return;
    if (mute) {
        // The gain is read before _mute is set, because once muted gain() would return the stale
        // _preMuteGain. On unmute, the flag is cleared first so that setGain reaches OpenAL.
        _preMuteGain = gain();
        alSourcef(_sourceId, AL_GAIN, 0.0f);
        check();
        _mute = true;
    } else {
        _mute = false;
        setGain(_preMuteGain);
    }
}

void SoundSource::setEnabled(bool enabled) {
    if (enabled == _enabled) return;
    _enabled = enabled;
    // Disabling also stops playback, and play refuses to start while the source is disabled.
    if (!enabled) stop();
}

}  // namespace engine
