/*
 * Implements the effects engine. The constructor opens the device, makes one context current,
 * names the buffer table and up to 32 sources, and puts every source in one group. Plays pick a
 * source from the group's status list round-robin, attach a loaded buffer and answer the source's
 * OpenAL name; control calls map that name back to a pool index. Buffer records go from empty to
 * loaded or failed through loadBufferFromData, and back to empty through unloadBufferLocked, both
 * under `_mutex` because the loader thread runs them too. Errors are cleared before each checked
 * step so alGetError reports only that step.
 */
#include "engine/audio/SoundEngine.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/audio/SoundConstants.h"
#include "engine/audio/SoundFileDecoder.h"
#include "engine/audio/SoundSource.h"
#include "engine/audio/SoundUtilities.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/core/NotificationCenter.h"
#include "engine/log/Log.h"

namespace engine {

namespace {

// The gain a fresh source is given and read back, to learn whether reading gains works.
constexpr float kGainProbe = 0.7f;

// Reads and discards the pending OpenAL error, so the next alGetError reflects only calls made
// after this one.
void clearError() { alGetError(); }

}  // namespace

// Zero means unset; initOpenAL replaces any nonpositive rate with 44100 before making the context.
float SoundEngine::s_mixerRate = 0.0f;

// The rate is read whenever a context is created, so a change reaches contexts created afterwards
// and not ones already made.
void SoundEngine::setMixerSampleRate(float rate) { s_mixerRate = rate; }

SoundEngine::SoundEngine(std::unique_ptr<AudioDevice> device) : _device(std::move(device)) {
    {
        MutexLock lock(_mutex);
        // The table is sized before initOpenAL so generateBuffers has 64 records to name; after a
        // failed start the records stay empty with name 0.
        _buffers.resize(kInitialBufferTotal);
    }
    // On failure no groups exist and `_functioning` stays false, so plays answer SoundResultMuted
    // and controls return early.
    if (!initOpenAL()) return;
    setUpSourceGroups({_sourceTotal});
    _functioning = true;
    // Not muted yet, so this reads the listener gain from the context.
    _preMuteGain = masterGain();
    testGetGain();
}

SoundEngine::~SoundEngine() {
    {
        MutexLock lock(_loaderMutex);
        // The loader thread is joined first, so no load touches the table or OpenAL while they are
        // torn down.
        if (_loader.joinable()) _loader.join();
    }
    if (_context) {
        // Deletes must run in this engine's context, so it is made current again before them.
        alcMakeContextCurrent(_context.get());
        stopAllSounds();
        for (int i = 0; i < _sourceTotal; ++i) {
            // Each source is detached from its buffer before it is deleted, so the buffer deletes
            // below do not meet a buffer still in use.
            alSourcei(_sourceNames[i], AL_BUFFER, 0);
            alDeleteSources(1, &_sourceNames[i]);
        }
        MutexLock lock(_mutex);
        for (BufferInfo& buffer : _buffers) {
            if (buffer.name != 0) alDeleteBuffers(1, &buffer.name);
        }
        clearError();
    }
    // The context goes before the device is closed, as OpenAL requires.
    _context.reset();
    if (_deviceHandle != nullptr) _device->close(_deviceHandle);
}

bool SoundEngine::initOpenAL() {
    if (!_device) return false;
    _deviceHandle = _device->open();
    if (_deviceHandle == nullptr) {
        log("Sound: no audio device");
        return false;
    }
    // A nonpositive rate, including the unset 0, falls back to 44100.
    if (s_mixerRate <= 0.0f) s_mixerRate = kDefaultMixerRate;
    _context = createContext();
    if (_context) {
        alcMakeContextCurrent(_context.get());
        {
            MutexLock lock(_mutex);
            // Every record of the table is named; a record whose name cannot be generated is
            // marked failed.
            generateBuffers(0, _buffers.size());
        }
        generateSources();
    } else {
        log("Sound: no audio context");
    }
    clearError();
    // Without a context there is no pool, and playing stays muted (functioning needs both).
    return _context && _sourceTotal > 0;
}

AudioContext SoundEngine::createContext() const {
    if (_deviceHandle == nullptr) return {};
    // Attributes come from the device for the rounded rate (22050.4 gives 22050); an empty list
    // passes null, so OpenAL uses its defaults.
    std::vector<ALCint> attributes =
        _device->contextAttributes(static_cast<int>(std::lround(s_mixerRate)));
    return AudioContext(
        alcCreateContext(_deviceHandle, attributes.empty() ? nullptr : attributes.data()));
}

void SoundEngine::generateSources() {
    _sourceTotal = 0;
    clearError();
    // Sources are made one at a time until 32 or the first error, so `_sourceTotal` is however
    // many the implementation allows.
    while (_sourceTotal < kMaxSources) {
        ALuint name = 0;
        alGenSources(1, &name);
        if (alGetError() != AL_NO_ERROR) break;
        // A source that cannot take the null buffer is deleted and not counted.
        alSourcei(name, AL_BUFFER, 0);
        if (alGetError() != AL_NO_ERROR) {
            alDeleteSources(1, &name);
            break;
        }
        _sourceNames[_sourceTotal++] = name;
    }
}

void SoundEngine::testGetGain() {
    if (_sourceTotal == 0) return;
    // Writing 0 first makes the read below come from the probe write, not from a leftover 0.7;
    // `_getGainWorks` is true only on an exact read back.
    alSourcef(_sourceNames[0], AL_GAIN, 0.0f);
    alSourcef(_sourceNames[0], AL_GAIN, kGainProbe);
    ALfloat read = 0.0f;
    alGetSourcef(_sourceNames[0], AL_GAIN, &read);
    _getGainWorks = read == kGainProbe;
}

// Source groups.

void SoundEngine::setUpSourceGroups(const std::vector<int>& sizes) {
    // The old groups go along with their locked bits and round-robin positions.
    _groups.clear();
    int next = 0;
    for (int size : sizes) {
        SourceGroup group;
        // Pool indices are dealt out in order: sizes {4, 2} give statuses 0,2,4,6 (pool 0 to 3)
        // and 8,10 (pool 4 and 5).
        for (int i = 0; i < size; ++i) group.statuses.push_back((next++) << 1);
        _groups.push_back(std::move(group));
    }
}

bool SoundEngine::defineSourceGroups(const std::vector<int>& sizes) {
    // The sizes are summed in 64 bits so many large sizes cannot overflow before the pool check.
    int64_t total = 0;
    for (int size : sizes) {
        if (size < 0) return false;
        total += size;
    }
    if (total > _sourceTotal) {
        log("Sound: source groups need %lld sources, the pool has %d",
            static_cast<long long>(total), _sourceTotal);
        return false;
    }
    // Sounds are stopped because the sources are about to change groups.
    if (!_groups.empty()) stopAllSounds();
    setUpSourceGroups(sizes);
    return true;
}

bool SoundEngine::validGroup(int groupId) const {
    return groupId >= 0 && static_cast<size_t>(groupId) < _groups.size();
}

bool SoundEngine::sourceIsPlaying(int poolIndex) const {
    ALint state = 0;
    alGetSourcei(_sourceNames[poolIndex], AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
}

uint32_t SoundEngine::sourceIndexForSourceGroup(int groupId) {
    if (!validGroup(groupId)) return SoundResultNoSource;
    SourceGroup& group = _groups[groupId];
    const int size = static_cast<int>(group.statuses.size());
    if (size == 0) return SoundResultNoSource;
    if (group.nextStart >= size) group.nextStart = 0;
    const int start = group.nextStart;
    int position = start;
    // One lap from nextStart. A source is taken unless it is locked, or playing in a
    // non-interruptible group. With size 3 and nextStart 2, if the source at 2 is locked and the
    // one at 0 is free, 0's pool index is answered and nextStart becomes 1.
    do {
        const int status = group.statuses[position];
        const int poolIndex = status >> 1;
        const bool locked = (status & 1) != 0;
        if (!locked && !(group.nonInterruptible && sourceIsPlaying(poolIndex))) {
            group.nextStart = position + 1 < size ? position + 1 : 0;
            return static_cast<uint32_t>(poolIndex);
        }
        position = position + 1 < size ? position + 1 : 0;
    } while (position != start);
    // Every source of the group was locked or still busy.
    return SoundResultNoSource;
}

void SoundEngine::lockSource(int poolIndex, bool lock) {
    for (SourceGroup& group : _groups) {
        for (int& status : group.statuses) {
            // Groups are disjoint runs of the pool, so the first match is the only one.
            if ((status >> 1) != poolIndex) continue;
            status = lock ? (status | 1) : (status & ~1);
            return;
        }
    }
}

int SoundEngine::poolIndexOf(uint32_t sourceName) const {
    // Name 0 is treated as no source.
    if (sourceName == 0) return -1;
    for (int i = 0; i < _sourceTotal; ++i) {
        if (_sourceNames[i] == sourceName) return i;
    }
    return -1;
}

// Playing.

uint32_t SoundEngine::playSound(int bufferId, int groupId, float pitch, float pan, float gain,
                                bool loop) {
    // These checks come before the table or the group is touched, so a disabled or non-functioning
    // engine uses up no source.
    if (!_enabled || !_functioning || !validGroup(groupId) || _groups[groupId].silenced) {
        return SoundResultMuted;
    }
    ALuint bufferName = 0;
    {
        MutexLock lock(_mutex);
        // Only the buffer's name is copied out under the lock, because the loader may move the
        // table while growing it.
        const BufferInfo* buffer = loadedBuffer(bufferId);
        if (buffer == nullptr) return SoundResultMuted;
        bufferName = buffer->name;
    }
    const uint32_t poolIndex = sourceIndexForSourceGroup(groupId);
    if (poolIndex == SoundResultNoSource) return SoundResultNoSource;
    const ALuint source = _sourceNames[poolIndex];

    clearError();
    // Attaching a buffer to a playing or paused source fails in OpenAL and the old sound
    // would carry on: stop it first.
    ALint state = 0;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    if (state == AL_PLAYING || state == AL_PAUSED) alSourceStop(source);
    alSourcei(source, AL_BUFFER, static_cast<ALint>(bufferName));
    alSourcef(source, AL_PITCH, pitch);
    alSourcei(source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    alSourcef(source, AL_GAIN, gain);
    // Pan is the x of the source position; y and z stay 0.
    alSource3f(source, AL_POSITION, pan, 0.0f, 0.0f);
    // Set-up errors are read once, and the play is tried only when every set-up call succeeded.
    ALenum error = alGetError();
    if (error == AL_NO_ERROR) {
        alSourcePlay(source);
        error = alGetError();
    }
    recordError(error);
    if (error == AL_NO_ERROR) {
        MutexLock lock(_mutex);
        // Remembered so that unloading this buffer later finds this source and detaches it.
        _attachedBuffers[poolIndex] = bufferName;
        return source;
    }
    // A failure with no current context is posted as kSoundBadAlContext; either way the caller
    // gets SoundResultNoSource.
    if (alcGetCurrentContext() == nullptr)
        NotificationCenter::getInstance().post(kSoundBadAlContext);
    return SoundResultNoSource;
}

std::unique_ptr<SoundSource> SoundEngine::soundSourceForSound(int bufferId, int groupId) {
    // Unlike playSound, this checks neither the enabled flag nor whether the group is silenced.
    if (!_functioning) return nullptr;
    const uint32_t poolIndex = sourceIndexForSourceGroup(groupId);
    if (poolIndex == SoundResultNoSource) return nullptr;
    const int index = static_cast<int>(poolIndex);
    auto source = std::make_unique<SoundSource>(_sourceNames[index], index, this);
    // Locked before the buffer is attached, so later plays in the group skip this source while the
    // object holds it.
    lockSource(index, true);
    if (!attachSourceToBuffer(*source, bufferId)) return nullptr;
    // Resets pitch, pan, gain and looping so no setting from an earlier play carries over.
    source->setPitch(1.0f);
    source->setPan(0.0f);
    source->setGain(1.0f);
    source->setLooping(false);
    return source;
}

bool SoundEngine::attachSourceToBuffer(SoundSource& source, int bufferId) {
    MutexLock lock(_mutex);
    const BufferInfo* buffer = loadedBuffer(bufferId);
    if (buffer == nullptr) return false;
    const ALuint name = source.sourceId();
    ALint state = 0;
    alGetSourcei(name, AL_SOURCE_STATE, &state);
    // Stopped first for the same reason as in playSound: attaching to a playing or paused source
    // fails.
    if (state == AL_PLAYING || state == AL_PAUSED) alSourceStop(name);
    clearError();
    alSourcei(name, AL_BUFFER, static_cast<ALint>(buffer->name));
    const ALenum error = alGetError();
    recordError(error);
    if (error != AL_NO_ERROR) return false;
    _attachedBuffers[source.sourceIndex()] = buffer->name;
    // The SoundSource now records the buffer id it plays.
    source._soundId = bufferId;
    return true;
}

void SoundEngine::releaseSource(int poolIndex) { lockSource(poolIndex, false); }

void SoundEngine::stopSound(uint32_t sourceName) {
    // Names outside the pool, such as the reserved results, are ignored.
    if (!_functioning || poolIndexOf(sourceName) < 0) return;
    alSourceStop(sourceName);
    clearError();
}

void SoundEngine::pauseSound(uint32_t sourceName) {
    if (!_functioning || poolIndexOf(sourceName) < 0) return;
    alSourcePause(sourceName);
    clearError();
}

void SoundEngine::resumeSound(uint32_t sourceName) {
    if (!_functioning || poolIndexOf(sourceName) < 0) return;
    ALint state = 0;
    alGetSourcei(sourceName, AL_SOURCE_STATE, &state);
    // Only a paused source is restarted; alSourcePlay on a stopped one would play it again from
    // the start.
    if (state == AL_PAUSED) alSourcePlay(sourceName);
    clearError();
}

void SoundEngine::stopAllSounds() {
    // There is no functioning check here; with no context the pool is empty and the loop does
    // nothing.
    for (int i = 0; i < _sourceTotal; ++i) alSourceStop(_sourceNames[i]);
    clearError();
}

void SoundEngine::pauseAllSounds() {
    // Each call goes through pauseSound, so a non-functioning engine does nothing.
    for (int i = 0; i < _sourceTotal; ++i) pauseSound(_sourceNames[i]);
    clearError();
}

void SoundEngine::resumeAllSounds() {
    for (int i = 0; i < _sourceTotal; ++i) resumeSound(_sourceNames[i]);
    clearError();
}

void SoundEngine::stopSourceGroup(int groupId) {
    if (!_functioning || !validGroup(groupId)) return;
    // Stops every source of the group, locked ones included.
    for (int status : _groups[groupId].statuses) alSourceStop(_sourceNames[status >> 1]);
    clearError();
}

void SoundEngine::setSourceGroupNonInterruptible(int groupId, bool nonInterruptible) {
    if (validGroup(groupId)) _groups[groupId].nonInterruptible = nonInterruptible;
}

void SoundEngine::setSourceGroupEnabled(int groupId, bool enabled) {
    if (!validGroup(groupId)) return;
    _groups[groupId].silenced = enabled;
    if (enabled) stopSourceGroup(groupId);
}

bool SoundEngine::sourceGroupEnabled(int groupId) const {
    return validGroup(groupId) && _groups[groupId].silenced;
}

// Gain, mute, enabled.

float SoundEngine::masterGain() const {
    // While muted the listener sits at 0, so the saved gain is answered instead.
    if (_mute) return _preMuteGain;
    if (!_context) return _preMuteGain;
    ALfloat gain = 0.0f;
    alGetListenerf(AL_GAIN, &gain);
    return gain;
}

void SoundEngine::setMasterGain(float gain) {
    // When muted or without a context the gain is only saved, and masterGain answers it.
    if (_mute || !_context) {
        _preMuteGain = gain;
        return;
    }
    alListenerf(AL_GAIN, gain);
}

void SoundEngine::setMute(bool mute) {
    if (mute == _mute) return;
    if (mute) {
        // Saved before the listener is zeroed, so unmuting restores it: a gain of 0.8 reads back
        // as 0.8 while muted and is set again on unmute.
        _preMuteGain = masterGain();
        _mute = true;
        if (_context) alListenerf(AL_GAIN, 0.0f);
    } else {
        // Cleared before setMasterGain, which would otherwise just save the gain again.
        _mute = false;
        setMasterGain(_preMuteGain);
    }
}

void SoundEngine::setEnabled(bool enabled) {
    if (enabled == _enabled) return;
    _enabled = enabled;
    // Disabling stops everything; enabling again restarts nothing.
    if (!enabled) stopAllSounds();
}

// Buffers.

void SoundEngine::generateBuffers(size_t first, size_t last) {
    clearError();
    for (size_t i = first; i < last; ++i) {
        BufferInfo& buffer = _buffers[i];
        // Each record is reset to empty before it is named, so a record whose naming fails ends
        // with name 0 and state failed.
        buffer = BufferInfo{};
        alGenBuffers(1, &buffer.name);
        if (alGetError() != AL_NO_ERROR) {
            buffer.name = 0;
            buffer.state = BufferState::Failed;
        }
    }
}

bool SoundEngine::growBuffersToHold(int bufferId) {
    const size_t oldTotal = _buffers.size();
    const size_t need = static_cast<size_t>(bufferId) + 1;
    if (need <= oldTotal) return true;
    // Ids up to 65535 fit; a larger id is refused without touching the table.
    if (need > kMaxBufferTotal) {
        log("Sound: buffer id %d is out of range", bufferId);
        return false;
    }
    // The table grows in whole steps of 16. With 64 records and id 70, need is 71, steps is
    // (71-64+15)/16 = 1, and the new total is 80.
    const size_t steps = (need - oldTotal + kBufferGrowth - 1) / kBufferGrowth;
    const size_t newTotal = oldTotal + steps * kBufferGrowth;
    _buffers.resize(newTotal);
    generateBuffers(oldTotal, newTotal);
    return true;
}

const SoundEngine::BufferInfo* SoundEngine::loadedBuffer(int bufferId) const {
    if (bufferId < 0 || static_cast<size_t>(bufferId) >= _buffers.size()) return nullptr;
    const BufferInfo& buffer = _buffers[bufferId];
    // Empty and failed records both count as not loaded.
    return buffer.state == BufferState::Loaded ? &buffer : nullptr;
}

bool SoundEngine::loadBuffer(int bufferId, const std::string& filePath) {
    const std::string path = SoundUtilities::fullPathFromRelativePath(filePath);
    if (path.empty()) {
        // A path that resolved to nothing still marks the record failed, as a bad file does.
        return loadBufferFromData(bufferId, nullptr, 0, 0, 0);
    }
    // The decoded data lives until `sound` goes out of scope, after alBufferData has copied it.
    const DecodedSound sound = ReadSoundFileData(path);
    return loadBufferFromData(bufferId, sound.data.get(), sound.format, sound.size,
                              sound.frequency);
}

bool SoundEngine::loadBufferFromData(int bufferId, const void* data, int format, int64_t size,
                                     int frequency) {
    MutexLock lock(_mutex);
    // Refused before growing, so a non-functioning engine never enlarges the table and a negative
    // id marks nothing.
    if (bufferId < 0 || !_functioning) return false;
    if (!growBuffersToHold(bufferId)) return false;
    // Bad data marks the record failed, after the table has grown to hold it.
    if (data == nullptr || size < 0 || size > kMaxDecodedSoundBytes || frequency <= 0) {
        _buffers[bufferId].state = BufferState::Failed;
        return false;
    }
    // A loaded or failed record is unloaded first, which detaches it from sources and gives it a
    // fresh name.
    if (_buffers[bufferId].state != BufferState::Empty && !unloadBufferLocked(bufferId)) {
        return false;
    }
    BufferInfo& buffer = _buffers[bufferId];
    clearError();
    alBufferData(buffer.name, format, data, static_cast<ALsizei>(size), frequency);
    const ALenum error = alGetError();
    recordError(error);
    if (error != AL_NO_ERROR) {
        buffer.state = BufferState::Failed;
        return false;
    }
    buffer.format = format;
    buffer.size = static_cast<int>(size);
    buffer.frequency = frequency;
    buffer.state = BufferState::Loaded;
    return true;
}

bool SoundEngine::unloadBuffer(int bufferId) {
    MutexLock lock(_mutex);
    return unloadBufferLocked(bufferId);
}

bool SoundEngine::unloadBufferLocked(int bufferId) {
    if (bufferId < 0 || static_cast<size_t>(bufferId) >= _buffers.size()) return false;
    if (!_functioning) return false;
    BufferInfo& buffer = _buffers[bufferId];
    for (int i = 0; i < _sourceTotal; ++i) {
        // Only sources whose last attached buffer is this one are stopped and detached; a source
        // whose detach fails keeps its record.
        if (buffer.name == 0 || _attachedBuffers[i] != buffer.name) continue;
        alSourceStop(_sourceNames[i]);
        recordError(alGetError());
        alSourcei(_sourceNames[i], AL_BUFFER, 0);
        const ALenum error = alGetError();
        recordError(error);
        if (error == AL_NO_ERROR) _attachedBuffers[i] = 0;
    }
    if (buffer.name != 0) {
        alDeleteBuffers(1, &buffer.name);
        const ALenum error = alGetError();
        recordError(error);
        if (error != AL_NO_ERROR) {
            buffer.state = BufferState::Failed;
            return false;
        }
    }
    // The record goes back to empty under a new name, so the same id can be loaded again.
    buffer = BufferInfo{};
    alGenBuffers(1, &buffer.name);
    const ALenum error = alGetError();
    recordError(error);
    if (error != AL_NO_ERROR) {
        buffer.name = 0;
        buffer.state = BufferState::Failed;
        return false;
    }
    return true;
}

bool SoundEngine::validateBufferId(int bufferId) const {
    MutexLock lock(_mutex);
    return loadedBuffer(bufferId) != nullptr;
}

float SoundEngine::bufferDurationInSeconds(int bufferId) const {
    MutexLock lock(_mutex);
    const BufferInfo* buffer = loadedBuffer(bufferId);
    if (buffer == nullptr) return -1.0f;
    return soundDurationInSeconds(buffer->format, buffer->size, buffer->frequency);
}

int SoundEngine::bufferSizeInBytes(int bufferId) const {
    MutexLock lock(_mutex);
    const BufferInfo* buffer = loadedBuffer(bufferId);
    return buffer == nullptr ? -1 : buffer->size;
}

int SoundEngine::bufferFrequencyInHertz(int bufferId) const {
    MutexLock lock(_mutex);
    const BufferInfo* buffer = loadedBuffer(bufferId);
    return buffer == nullptr ? -1 : buffer->frequency;
}

int SoundEngine::bufferTotal() const {
    MutexLock lock(_mutex);
    return static_cast<int>(_buffers.size());
}

void SoundEngine::loadBuffersAsynchronously(std::vector<BufferLoadRequest> requests) {
    MutexLock lock(_loaderMutex);
    // A previous load is joined first, so this call blocks on it while holding `_loaderMutex`.
    if (_loader.joinable()) _loader.join();
    _asynchLoadProgress.store(0.0f);
    // The requests move into the thread. Each loadBuffer takes `_mutex` on its own, so main-thread
    // plays can run between files.
    _loader = std::thread([this, requests = std::move(requests)] {
        const size_t count = requests.size();
        float progress = 0.0f;
        for (const BufferLoadRequest& request : requests) {
            loadBuffer(request.soundId, request.filePath);
            // Progress rises by 1/count per file, so 4 files give 0.25, 0.5, 0.75 and 1.
            progress += 1.0f / static_cast<float>(count);
            _asynchLoadProgress.store(progress);
        }
        // Set to exactly 1 at the end, since the float sum may fall short; this also covers an
        // empty list.
        _asynchLoadProgress.store(1.0f);
        // The notification is queued for the main thread rather than posted from the loader
        // thread.
        MainThreadQueue::getInstance().post(
            [] { NotificationCenter::getInstance().post(kSoundAsynchLoadComplete); });
    });
}

}  // namespace engine
