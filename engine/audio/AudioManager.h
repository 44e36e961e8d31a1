#pragma once
// The audio manager: owns the effects engine (SoundEngine.h), the two music channels
// (LongAudioSource.h: channel 0 the background music, channel 1 a second one) on a music
// context of their own, and the audio session: its category follows the mode, and session
// interruptions (kAudioSessionInterruption through the NotificationCenter) take the effects
// context away and give it back.
//
// Modes: 0 effects only; 1 effects and music; 2 effects, and music only when no other
// program plays audio (the default); 3 media playback; 4 play and record. Any other value
// acts as 2.
//
// Music on channel 0 starts only while the mode allows music and the manager is not muted,
// and never on a disabled channel.
//
// Threads: main thread. The process-wide instance is made by sharedManager under a lock.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSession.h"
#include "engine/audio/LongAudioSource.h"
#include "engine/audio/SoundEngine.h"

namespace engine {

constexpr int kAudioManagerFxOnly = 0;
constexpr int kAudioManagerFxPlusMusic = 1;
constexpr int kAudioManagerFxPlusMusicIfNoOtherAudio = 2;
constexpr int kAudioManagerMediaPlayback = 3;
constexpr int kAudioManagerPlayAndRecord = 4;

constexpr const char* AVAudioSessionCategoryAmbient = "AVAudioSessionCategoryAmbient";
constexpr const char* AVAudioSessionCategorySoloAmbient = "AVAudioSessionCategorySoloAmbient";
constexpr const char* AVAudioSessionCategoryPlayback = "AVAudioSessionCategoryPlayback";
constexpr const char* AVAudioSessionCategoryPlayAndRecord = "AVAudioSessionCategoryPlayAndRecord";

class AudioManager : public LongAudioSourceDelegate {
  public:
    static constexpr int kChannelCount = 2;
    // After an interruption the session is asked to come back this often, this far apart.
    static constexpr int kActivationTries = 11;
    static constexpr double kActivationRetrySeconds = 0.5;

    using SleepFunction = std::function<void(double seconds)>;

    // The process-wide manager, made on the first call with the configured mode (2 unless
    // configured), the installed audio device and a LocalAudioSession.
    static AudioManager* sharedManager();
    // 0 not started, 2 ready.
    static int sharedManagerState();
    static void configure(int mode);
    // Ends the process-wide manager.
    static void end();

    AudioManager(int mode, std::unique_ptr<AudioSession> session,
                 std::unique_ptr<AudioDevice> device);
    ~AudioManager() override;
    AudioManager(const AudioManager&) = delete;
    AudioManager& operator=(const AudioManager&) = delete;

    void setMode(int mode);
    int mode() const { return _mode; }
    bool isOtherAudioPlaying() const;
    bool isDeviceMuted() const;
    bool audioSessionSetActive(bool active);
    bool audioSessionSetCategory(const std::string& category);
    const std::string& audioSessionCategory() const { return _audioSessionCategory; }
    bool audioSessionActive() const { return _audioSessionActive; }

    LongAudioSource* audioSourceForChannel(int channel) const;
    LongAudioSource* audioSourceLoad(const std::string& path, int channel);
    SoundEngine* soundEngine() const { return _soundEngine.get(); }
    LongAudioSource* backgroundMusic() const { return _channels[0].get(); }
    bool willPlayBackgroundMusic() const { return _willPlayBackgroundMusic; }
    // The music context (null when there is no device).
    ALCcontext* musicContext() const { return _musicContext.get(); }

    bool mute() const { return _mute; }
    void setMute(bool mute);
    bool enabled() const { return _enabled; }
    void setEnabled(bool enabled);

    void preloadBackgroundMusic(const std::string& path);
    void playBackgroundMusic(const std::string& path, bool loop);
    void stopBackgroundMusic();
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    void rewindBackgroundMusic();
    bool isBackgroundMusicPlaying() const;
    // Runs `listener` (on the main thread) whenever the background music ends by itself.
    void setBackgroundMusicCompletionListener(std::function<void()> listener);

    void audioSessionInterrupted();
    void audioSessionResumed();
    void badAlContextHandler();
    bool interrupted() const { return _interrupted; }
    // What waits between activation retries (a real sleep unless replaced).
    void setSleepFunction(SleepFunction sleep) { _sleep = std::move(sleep); }

    void cdAudioSourceDidFinishPlaying(LongAudioSource* source) override;

  private:
    bool musicMayStart() const { return _willPlayBackgroundMusic && !_mute; }

    std::unique_ptr<AudioSession> _session;
    std::unique_ptr<SoundEngine> _soundEngine;
    AudioContext _musicContext;
    std::unique_ptr<LongAudioSource> _channels[kChannelCount];
    std::string _audioSessionCategory;
    int _mode = kAudioManagerFxPlusMusicIfNoOtherAudio;
    std::function<void()> _backgroundMusicCompletionListener;
    bool _willPlayBackgroundMusic = false;
    bool _mute = false;
    bool _interrupted = false;
    bool _audioSessionActive = false;
    bool _enabled = true;
    SleepFunction _sleep;
};

}  // namespace engine
