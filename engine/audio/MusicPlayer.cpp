/*
 * Streams a decoded sound into one OpenAL source through four rotating buffers: a worker woken
 * every 10 ms, and any public call that needs it, refills the queue under one mutex. A cursor
 * marks the next frame to queue and each queued chunk records its origin, so halting turns the
 * source's offset back into a file position that play resumes from. The end is seen when nothing
 * is left to queue and the source stops.
 */
#include "engine/audio/MusicPlayer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

#include "engine/core/MainThreadQueue.h"
#include "engine/log/Log.h"

namespace engine {

namespace {

// How often the worker looks at the queue: well inside one chunk's length.
constexpr std::chrono::milliseconds kServiceInterval{10};

// Any format but the three named counts as 4 bytes a frame.
int64_t bytesPerFrameOf(int format) {
    switch (format) {
        case kSoundFormatMono8:
            return 1;
        case kSoundFormatMono16:
            return 2;
        case kSoundFormatStereo8:
            return 2;
        default:
            return 4;
    }
}

}  // namespace

std::unique_ptr<MusicPlayer> MusicPlayer::create(const std::string& path, ALCcontext* context) {
    if (context == nullptr) return nullptr;
    DecodedSound sound = ReadSoundFileData(path);
    if (!sound || sound.size <= 0) return nullptr;
    std::unique_ptr<MusicPlayer> player(new MusicPlayer(std::move(sound), context));
    // A failed source setup destroys the half-made player before any worker exists.
    if (!player->setUpSource()) return nullptr;
    // The raw pointer stays valid because the destructor joins the worker.
    player->_worker = std::thread([raw = player.get()] { raw->run(); });
    return player;
}

// Initialisers run in declaration order, so the frame counts see _sound in place; at 44100 Hz a
// chunk is 4410 frames.
MusicPlayer::MusicPlayer(DecodedSound sound, ALCcontext* context)
    : _sound(std::move(sound)),
      _bytesPerFrame(bytesPerFrameOf(_sound.format)),
      _totalFrames(_sound.size / _bytesPerFrame),
      _chunkFrames(std::max<int64_t>(1, _sound.frequency / kChunksPerSecond)),
      _context(context),
      _finished(std::make_shared<std::function<void()>>()) {}

bool MusicPlayer::setUpSource() {
    MutexLock lock(_mutex);
    ScopedThreadContext current(_context);
    alGetError();
    alGenSources(1, &_source);
    if (alGetError() != AL_NO_ERROR) {
        _source = 0;
        return false;
    }
    // Music is not placed in space: it plays as it was mixed.
    alSourcei(_source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(_source, AL_POSITION, 0.0f, 0.0f, 0.0f);
    _freeBuffers.resize(kQueueBuffers);
    alGenBuffers(kQueueBuffers, _freeBuffers.data());
    if (alGetError() != AL_NO_ERROR) {
        _freeBuffers.clear();
        return false;
    }
    return true;
}

MusicPlayer::~MusicPlayer() {
    {
        // The worker is stopped and joined before the source is touched, so it never services a
        // deleted source.
        MutexLock lock(_mutex);
        _quit = true;
    }
    _wake.notify_all();
    if (_worker.joinable()) _worker.join();
    MutexLock lock(_mutex);
    ScopedThreadContext current(_context);
    if (_source != 0) {
        // Halting returns every queued buffer to the free list, so deleting that list frees them
        // all.
        haltLocked();
        alDeleteSources(1, &_source);
    }
    if (!_freeBuffers.empty()) {
        alDeleteBuffers(static_cast<ALsizei>(_freeBuffers.size()), _freeBuffers.data());
    }
    alGetError();
}

void MusicPlayer::setFinishedCallback(std::function<void()> callback) {
    *_finished = std::move(callback);
}

void MusicPlayer::run() {
    MutexLock lock(_mutex);
    while (!_quit) {
        if (_playing) serviceLocked();
        lock.waitUntil(_wake, std::chrono::steady_clock::now() + kServiceInterval);
    }
}

void MusicPlayer::serviceLocked() {
    ScopedThreadContext current(_context);
    ALint processed = 0;
    alGetSourcei(_source, AL_BUFFERS_PROCESSED, &processed);
    for (; processed > 0 && !_queued.empty(); --processed) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(_source, 1, &buffer);
        _queued.pop_front();
        _freeBuffers.push_back(buffer);
    }
    while (!_freeBuffers.empty()) {
        if (_cursor >= _totalFrames) {
            // At the end of the file, loopsLeft 0 stops, -1 wraps for ever and a positive count
            // wraps and counts down: numberOfLoops 2 plays three times.
            if (_loopsLeft == 0) break;
            _cursor = 0;
            if (_loopsLeft > 0) --_loopsLeft;
        }
        const int64_t frames = std::min(_chunkFrames, _totalFrames - _cursor);
        const ALuint buffer = _freeBuffers.back();
        _freeBuffers.pop_back();
        alBufferData(buffer, _sound.format, _sound.data.get() + _cursor * _bytesPerFrame,
                     static_cast<ALsizei>(frames * _bytesPerFrame), _sound.frequency);
        alSourceQueueBuffers(_source, 1, &buffer);
        _queued.push_back({buffer, _cursor, frames, _loopsLeft});
        _cursor += frames;
    }
    ALint state = 0;
    alGetSourcei(_source, AL_SOURCE_STATE, &state);
    if (state != AL_PLAYING) {
        // Stopped with nothing left to queue: the sound has ended. Stopped with sound still
        // queued: just started, or the queue ran dry for a moment.
        if (_queued.empty()) {
            finishLocked();
        } else {
            alSourcePlay(_source);
        }
    }
    alGetError();
}

void MusicPlayer::finishLocked() {
    haltLocked();
    _playing = false;
    // The next play starts the sound over with the full repeat count.
    _cursor = 0;
    _loopsLeft = _numberOfLoops;
    // finishLocked may run on the worker or, through play, on the main thread; either way the
    // callback is posted, never run here.
    std::weak_ptr<std::function<void()>> finished = _finished;
    MainThreadQueue::getInstance().post([finished] {
        if (auto callback = finished.lock()) {
            if (*callback) (*callback)();
        }
    });
}

MusicPlayer::Position MusicPlayer::positionLocked() const {
    if (_queued.empty()) return {_cursor, _loopsLeft};
    ScopedThreadContext current(_context);
    ALint offset = 0;
    alGetSourcei(_source, AL_SAMPLE_OFFSET, &offset);
    // The offset counts from the first buffer still on the queue, played or not.
    int64_t remaining = std::max(0, offset);
    for (const QueuedChunk& chunk : _queued) {
        if (remaining < chunk.frames) return {chunk.startFrame + remaining, chunk.loopsLeft};
        remaining -= chunk.frames;
    }
    return {_cursor, _loopsLeft};
}

void MusicPlayer::haltLocked() {
    ScopedThreadContext current(_context);
    // The position is read before stopping, since the offset means nothing once the buffers are
    // unqueued.
    const Position position = positionLocked();
    _cursor = position.frame;
    _loopsLeft = position.loopsLeft;
    alSourceStop(_source);
    while (!_queued.empty()) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(_source, 1, &buffer);
        // If unqueueing fails the buffer id is taken from our own record, so no buffer is lost
        // from the ring.
        if (alGetError() != AL_NO_ERROR) buffer = _queued.front().buffer;
        _queued.pop_front();
        _freeBuffers.push_back(buffer);
    }
    alGetError();
}

bool MusicPlayer::play() {
    {
        MutexLock lock(_mutex);
        if (_totalFrames <= 0) return false;
        _playing = true;
        // Filling and starting now means sound begins without waiting for the worker's next pass.
        serviceLocked();
    }
    _wake.notify_all();
    return true;
}

void MusicPlayer::pause() {
    MutexLock lock(_mutex);
    _playing = false;
    haltLocked();
}

void MusicPlayer::stop() { pause(); }

bool MusicPlayer::isPlaying() const {
    MutexLock lock(_mutex);
    return _playing;
}

double MusicPlayer::currentTime() const {
    MutexLock lock(_mutex);
    return static_cast<double>(positionLocked().frame) / _sound.frequency;
}

void MusicPlayer::setCurrentTime(double seconds) {
    MutexLock lock(_mutex);
    haltLocked();
    // NaN or infinity seeks to 0; otherwise 2.5 s at 44100 Hz is frame 110250, and anything past
    // the end clamps to the end.
    const double frame = std::isfinite(seconds) ? seconds * _sound.frequency : 0.0;
    _cursor = std::clamp<int64_t>(static_cast<int64_t>(frame), 0, _totalFrames);
    if (_playing) serviceLocked();
}

double MusicPlayer::duration() const {
    return static_cast<double>(_totalFrames) / _sound.frequency;
}

float MusicPlayer::volume() const {
    MutexLock lock(_mutex);
    return _volume;
}

void MusicPlayer::setVolume(float volume) {
    MutexLock lock(_mutex);
    _volume = volume;
    ScopedThreadContext current(_context);
    alSourcef(_source, AL_GAIN, volume);
    alGetError();
}

int64_t MusicPlayer::numberOfLoops() const {
    MutexLock lock(_mutex);
    return _numberOfLoops;
}

void MusicPlayer::setNumberOfLoops(int64_t loops) {
    MutexLock lock(_mutex);
    // Any negative count means for ever; the repeats left restart from the new count, though
    // chunks already queued keep theirs.
    _numberOfLoops = loops < 0 ? -1 : loops;
    _loopsLeft = _numberOfLoops;
}

}  // namespace engine
