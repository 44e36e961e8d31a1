#pragma once
// The platform's audio session as the audio manager sees it: a category that says how our
// sound mixes with other programs', activation, whether another program plays audio, and
// the current output route. Interruptions arrive as kAudioSessionInterruption notifications
// (SoundConstants.h) through the NotificationCenter.
//
// LocalAudioSession is the session of a desktop machine: nothing else claims the output, so
// every request succeeds, no other program counts as playing and the route is the speaker.
//
// Threads: main thread.

#include <string>

namespace engine {

class AudioSession {
  public:
    virtual ~AudioSession() = default;
    virtual bool setCategory(const std::string& category) = 0;
    virtual bool setActive(bool active) = 0;
    virtual bool isOtherAudioPlaying() const = 0;
    // Empty when there is no output route.
    virtual std::string currentRouteName() const = 0;
};

class LocalAudioSession : public AudioSession {
  public:
    bool setCategory(const std::string& category) override;
    bool setActive(bool active) override;
    bool isOtherAudioPlaying() const override { return false; }
    std::string currentRouteName() const override { return "Speaker"; }

    const std::string& category() const { return _category; }
    bool active() const { return _active; }

  private:
    std::string _category;
    bool _active = false;
};

}  // namespace engine
