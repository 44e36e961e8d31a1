#pragma once
// The one door through which the engine and the game make sound. Paths are resolved through
// FileUtils (an unresolved name becomes the empty path, which loads nothing); music goes to
// the audio manager's channel 0, effects to the effects engine through the file cache. An
// effect needs no preload: its first play decodes the file on the calling thread.
//
// playEffect answers the OpenAL source name playing the effect, SoundResultMuted
// (0x0FEEDBAB) when nothing could be played, or SoundResultNoSource (0x0FEEDFAC) when the
// group had no free source; pause, resume and stop take that answer.
//
// The first call makes the audio manager (and with it the effects engine on the installed
// audio device). Threads: main thread.

#include <string>

namespace sound {

class SimpleAudioEngine {
  public:
    // The process-wide facade; never destroyed.
    static SimpleAudioEngine* getInstance();
    // Releases the audio manager and the file cache (the next call makes them again).
    static void end();

    virtual void preloadBackgroundMusic(const char* path);
    virtual void playBackgroundMusic(const char* path, bool loop = false);
    virtual void stopBackgroundMusic();
    virtual void pauseBackgroundMusic();
    virtual void resumeBackgroundMusic();
    virtual void rewindBackgroundMusic();
    virtual bool willPlayBackgroundMusic();
    virtual bool isBackgroundMusicPlaying();
    virtual float getBackgroundMusicVolume();
    // Clamped to 0..1; NaN counts as 1.
    virtual void setBackgroundMusicVolume(float volume);
    virtual float getEffectsVolume();
    // Clamped to 0..1; NaN counts as 1.
    virtual void setEffectsVolume(float volume);
    virtual unsigned int playEffect(const char* path, bool loop = false, float pitch = 1.0f,
                                    float pan = 0.0f, float gain = 1.0f);
    virtual void pauseEffect(unsigned int soundId);
    virtual void pauseAllEffects();
    virtual void resumeEffect(unsigned int soundId);
    virtual void resumeAllEffects();
    virtual void stopEffect(unsigned int soundId);
    virtual void stopAllEffects();
    virtual void preloadEffect(const char* path);
    virtual void unloadEffect(const char* path);
    virtual ~SimpleAudioEngine();

    // Mute and enabled of the whole sound (music and effects).
    bool mute() const;
    void setMute(bool mute);
    bool enabled() const;
    void setEnabled(bool enabled);

  protected:
    SimpleAudioEngine() = default;
};

}  // namespace sound
