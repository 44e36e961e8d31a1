#pragma once
// Our music player (what the audio player of the original platform did for the music
// channels): decodes an MP3 or WAV file (SoundFileDecoder.h) and streams it, a tenth of a
// second at a time, into one OpenAL source on the music context, which is not the effects
// engine's context: the effects' master gain and mute never touch the music, and the
// player's volume is its source's gain.
//
// stop and pause both keep the position (play continues from it); numberOfLoops -1 repeats
// for ever, 0 plays once, n plays n + 1 times. When the sound ends by itself the finished
// callback runs on the main thread (posted through the MainThreadQueue), unless the player
// is gone by then.
//
// Threads: every public call on the main thread. A worker thread of the player's own keeps
// the source's queue filled; `_mutex` guards the stream state and serialises the OpenAL calls
// on the source, each made with the music context current for the calling thread only.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/SoundFileDecoder.h"
#include "engine/core/ThreadSafety.h"

#include <AL/al.h>

namespace engine {

class MusicPlayer {
  public:
    // Null when the file cannot be decoded or there is no context.
    static std::unique_ptr<MusicPlayer> create(const std::string& path, ALCcontext* context);
    ~MusicPlayer();
    MusicPlayer(const MusicPlayer&) = delete;
    MusicPlayer& operator=(const MusicPlayer&) = delete;

    // The function run on the main thread when the sound ends by itself.
    void setFinishedCallback(std::function<void()> callback);

    bool play() EXCLUDES(_mutex);
    void pause() EXCLUDES(_mutex);
    void stop() EXCLUDES(_mutex);
    bool isPlaying() const EXCLUDES(_mutex);
    double currentTime() const EXCLUDES(_mutex);
    void setCurrentTime(double seconds) EXCLUDES(_mutex);
    double duration() const;
    float volume() const EXCLUDES(_mutex);
    void setVolume(float volume) EXCLUDES(_mutex);
    int64_t numberOfLoops() const EXCLUDES(_mutex);
    void setNumberOfLoops(int64_t loops) EXCLUDES(_mutex);

  private:
    static constexpr int kQueueBuffers = 4;
    static constexpr int kChunksPerSecond = 10;

    // A buffer on the source's queue: the frames it holds and the repeats left then.
    struct QueuedChunk {
        ALuint buffer;
        int64_t startFrame;
        int64_t frames;
        int64_t loopsLeft;
    };
    // Where the listener is: the frame heard and the repeats still to come after it.
    struct Position {
        int64_t frame;
        int64_t loopsLeft;
    };

    MusicPlayer(DecodedSound sound, ALCcontext* context);
    bool setUpSource();
    void run() EXCLUDES(_mutex);
    // Refills the queue and restarts a source that ran dry; notices the end.
    void serviceLocked() REQUIRES(_mutex);
    // Stops the source and takes every buffer back, keeping the position heard.
    void haltLocked() REQUIRES(_mutex);
    Position positionLocked() const REQUIRES(_mutex);
    void finishLocked() REQUIRES(_mutex);

    const DecodedSound _sound;
    const int64_t _bytesPerFrame;
    const int64_t _totalFrames;
    const int64_t _chunkFrames;
    ALCcontext* const _context;
    ALuint _source = 0;
    // Runs on the main thread; the worker holds only a weak reference, so a callback posted
    // after the player is gone does nothing.
    std::shared_ptr<std::function<void()>> _finished;

    mutable Mutex _mutex;
    std::condition_variable _wake;
    bool _quit GUARDED_BY(_mutex) = false;
    bool _playing GUARDED_BY(_mutex) = false;
    int64_t _cursor GUARDED_BY(_mutex) = 0;
    int64_t _numberOfLoops GUARDED_BY(_mutex) = 0;
    int64_t _loopsLeft GUARDED_BY(_mutex) = 0;
    float _volume GUARDED_BY(_mutex) = 1.0f;
    std::vector<ALuint> _freeBuffers GUARDED_BY(_mutex);
    std::deque<QueuedChunk> _queued GUARDED_BY(_mutex);
    std::thread _worker;
};

}  // namespace engine
