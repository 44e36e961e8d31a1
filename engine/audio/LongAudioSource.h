#pragma once
// One music channel of the audio manager: a file loaded into our music player
// (MusicPlayer.h) with the channel's volume, mute, enabled state and loop count, and the
// transport the manager drives. A file that cannot be opened leaves the channel without a
// player: every later operation does nothing audible and isPlaying answers false.
//
// Threads: main thread.

#include <cstdint>
#include <memory>
#include <string>

#include <AL/alc.h>

namespace engine {

class LongAudioSource;
class MusicPlayer;

// Told about a channel's file change and end of play (both optional).
class LongAudioSourceDelegate {
  public:
    virtual ~LongAudioSourceDelegate() = default;
    virtual void cdAudioSourceDidFinishPlaying(LongAudioSource*) {}
    virtual void cdAudioSourceFileDidChange(LongAudioSource*) {}
};

class LongAudioSource {
  public:
    // Players of this channel play on `context` (the music context; null: none can be made).
    explicit LongAudioSource(ALCcontext* context);
    ~LongAudioSource();
    LongAudioSource(const LongAudioSource&) = delete;
    LongAudioSource& operator=(const LongAudioSource&) = delete;

    // Loads the file (reloading the file already loaded rewinds it instead).
    void load(const std::string& path);
    void play();
    // Stops, keeping the position; resume will not continue after a stop.
    void stop();
    void pause();
    // Back to the start, playing when enabled.
    void rewind();
    // Back to the start without playing.
    void seekToStart();
    // Continues a pause; nothing after a stop.
    void resume();
    bool isPlaying() const;

    float volume() const { return _volume; }
    void setVolume(float volume);
    bool mute() const { return _mute; }
    void setMute(bool mute);
    bool enabled() const { return _enabled; }
    void setEnabled(bool enabled);
    int64_t numberOfLoops() const { return _numberOfLoops; }
    void setNumberOfLoops(int64_t loops);
    LongAudioSourceDelegate* delegate() const { return _delegate; }
    void setDelegate(LongAudioSourceDelegate* delegate) { _delegate = delegate; }
    bool backgroundMusic() const { return _backgroundMusic; }
    void setBackgroundMusic(bool backgroundMusic) { _backgroundMusic = backgroundMusic; }
    bool paused() const { return _paused; }
    bool stopped() const { return _stopped; }
    bool systemPaused() const { return _systemPaused; }
    void setSystemPaused(bool systemPaused) { _systemPaused = systemPaused; }
    bool loaded() const { return _loaded; }
    MusicPlayer* audioSourcePlayer() const { return _player.get(); }
    const std::string& audioSourceFilePath() const { return _filePath; }

    // The player's end of play (on the main thread).
    void audioPlayerDidFinishPlaying();

  private:
    ALCcontext* _context;
    std::unique_ptr<MusicPlayer> _player;
    std::string _filePath;
    int64_t _numberOfLoops = 0;
    float _volume = 1.0f;
    LongAudioSourceDelegate* _delegate = nullptr;  // not owned
    bool _mute = false;
    bool _enabled = true;
    bool _backgroundMusic = false;
    bool _paused = false;
    bool _stopped = false;
    bool _systemPaused = false;
    bool _loaded = false;
};

}  // namespace engine
