#pragma once
// One source of the effects engine's pool held for longer control (fades, pans, pitch bends):
// made by SoundEngine::soundSourceForSound, it keeps its source locked, so no play takes it,
// until the object is destroyed. Must not outlive its engine.
//
// Threads: main thread.

#include <cstdint>

namespace engine {

class SoundEngine;

class SoundSource {
  public:
    SoundSource(uint32_t sourceId, int sourceIndex, SoundEngine* engine);
    ~SoundSource();
    SoundSource(const SoundSource&) = delete;
    SoundSource& operator=(const SoundSource&) = delete;

    float pitch() const;
    void setPitch(float pitch);
    // The x of the source's position.
    float pan() const;
    void setPan(float pan);
    bool looping() const;
    void setLooping(bool looping);
    // While muted, the gain that comes back on unmute.
    float gain() const;
    void setGain(float gain);
    bool isPlaying() const;

    // Each true when OpenAL raised no error; play is false while disabled.
    bool play();
    bool stop();
    bool pause();
    bool rewind();

    int soundId() const { return _soundId; }
    // Attaches another buffer (stopping the source first).
    bool setSoundId(int soundId);
    float durationInSeconds() const;

    bool mute() const { return _mute; }
    void setMute(bool mute);
    bool enabled() const { return _enabled; }
    void setEnabled(bool enabled);
    int lastError() const { return _lastError; }

    uint32_t sourceId() const { return _sourceId; }
    int sourceIndex() const { return _sourceIndex; }

  private:
    friend class SoundEngine;
    bool check();

    mutable int _lastError = 0;
    uint32_t _sourceId;
    int _sourceIndex;
    SoundEngine* _engine;
    int _soundId = -1;
    float _preMuteGain = 1.0f;
    bool _enabled = true;
    bool _mute = false;
};

}  // namespace engine
