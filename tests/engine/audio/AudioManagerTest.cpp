// Music and the audio session: the modes, the music channels on their own context, the
// completion listener on the main thread, and interruptions with the activation retry.

#include <sndfile.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "AudioTestSupport.h"
#include "engine/audio/AudioManager.h"
#include "engine/audio/MusicPlayer.h"
#include "engine/audio/SoundConstants.h"
#include "engine/core/MainThread.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/core/NotificationCenter.h"
#include "tests/support/ScratchDirectory.h"
#include "tests/support/StateWait.h"

namespace {

using audio_test::LoopbackAudioDevice;
using engine::AudioManager;

// A session the test steers: whether another program plays, whether activation succeeds.
class FakeAudioSession : public engine::AudioSession {
  public:
    // The fake session holds this by pointer, so a test can change it after the manager owns the
    // session; activations counts only attempts to activate.
    struct State {
        bool otherAudio = false;
        bool activationFails = false;
        int activations = 0;
        std::string category;
    };
    explicit FakeAudioSession(State* state) : _state(state) {}
    bool setCategory(const std::string& category) override {
        _state->category = category;
        return true;
    }
    bool setActive(bool active) override {
        // Deactivation always succeeds and is not counted.
        if (!active) return true;
        ++_state->activations;
        return !_state->activationFails;
    }
    bool isOtherAudioPlaying() const override { return _state->otherAudio; }
    std::string currentRouteName() const override { return "Speaker"; }

  private:
    State* _state;
};

class AudioManagerTest : public ::testing::Test {
  protected:
    void TearDown() override {
        // The manager is destroyed first, then any main-thread work still queued is dropped so
        // none of it runs during a later test.
        _manager.reset();
        engine::MainThreadQueue::getInstance().clear();
    }

    AudioManager& make(int mode) {
        // Each call replaces any earlier manager. The session always writes into this fixture's
        // _session, and sound goes to a loopback device that the test mixes by hand.
        _manager =
            std::make_unique<AudioManager>(mode, std::make_unique<FakeAudioSession>(&_session),
                                           std::make_unique<LoopbackAudioDevice>());
        return *_manager;
    }

    std::string music(const char* name, double seconds,
                      int format = SF_FORMAT_WAV | SF_FORMAT_PCM_16) {
        const std::string path = _dir.path(name);
        // The tone is stereo at the loopback rate; for example, 0.5 seconds gives half of kRate
        // frames.
        EXPECT_TRUE(
            audio_test::writeTone(path, format, 2, LoopbackAudioDevice::kRate,
                                  static_cast<int64_t>(seconds * LoopbackAudioDevice::kRate)));
        return path;
    }

    // Valid only after make has built a manager.
    ALCdevice* device() const { return _manager->soundEngine()->openALDevice(); }

    // Mixes a hundredth of a second of sound and runs the main-thread queue.
    void mixStep() {
        // kRate / 100 frames is one hundredth of a second, the amount added to _mixedSeconds.
        audio_test::renderStereo(device(), LoopbackAudioDevice::kRate / 100);
        _mixedSeconds += 0.01;
        engine::MainThreadQueue::getInstance().runPending();
    }

    // Mixes `seconds` of sound, a little at a time. Real time must pass between the steps: the
    // music's worker refills the source's queue on its own timer, and the pauses give it the
    // processor. A longer pause than asked only helps it keep up.
    void mix(double seconds) {
        // The step count is truncated to whole steps: 0.3 seconds gives 30 steps of 0.01 s.
        const int steps = static_cast<int>(seconds * 100);
        for (int i = 0; i < steps; ++i) {
            mixStep();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    // Mixes until `until` holds, however much sound that takes on this machine; only the
    // watchdog ends the wait, naming `what`.
    ::testing::AssertionResult mixUntil(const std::string& what,
                                        const std::function<bool()>& until) {
        // Between checks only mixStep runs, without the pause that mix adds.
        return test_support::waitFor(what, until, [this] { mixStep(); });
    }

    test_support::ScratchDirectory _dir;
    FakeAudioSession::State _session;
    std::unique_ptr<AudioManager> _manager;
    double _mixedSeconds = 0.0;
};

TEST_F(AudioManagerTest, ModesChooseTheCategoryAndWhetherMusicPlays) {
    const struct {
        int mode;
        bool otherAudio;
        const char* category;
        bool music;
    } cases[] = {
        {0, false, engine::AVAudioSessionCategoryAmbient, false},
        {1, true, engine::AVAudioSessionCategorySoloAmbient, true},
        {2, false, engine::AVAudioSessionCategorySoloAmbient, true},
        {2, true, engine::AVAudioSessionCategoryAmbient, false},
        {3, true, engine::AVAudioSessionCategoryPlayback, true},
        {4, true, engine::AVAudioSessionCategoryPlayAndRecord, true},
        {9, true, engine::AVAudioSessionCategoryAmbient, false},
    };
    // One manager is reused, and each setMode reads the session's otherAudio flag at that moment.
    // Mode 2 shows the flag deciding: with no other audio it gives solo ambient with music, with
    // other audio it gives ambient without. Mode 9 falls to ambient with no music.
    AudioManager& manager = make(2);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        _session.otherAudio = c.otherAudio;
        manager.setMode(c.mode);
        EXPECT_EQ(_session.category, c.category);
        EXPECT_EQ(manager.willPlayBackgroundMusic(), c.music);
    }
}

TEST_F(AudioManagerTest, WithOtherAudioPlayingMusicLoadsButDoesNotPlay) {
    _session.otherAudio = true;
    AudioManager& manager = make(engine::kAudioManagerFxPlusMusicIfNoOtherAudio);
    const std::string path = music("theme.wav", 0.5);
    // The file is still opened and given a player; only starting it is withheld, and rewind and
    // resume do not start it either.
    manager.playBackgroundMusic(path, true);
    EXPECT_TRUE(manager.backgroundMusic()->loaded());
    EXPECT_NE(manager.backgroundMusic()->audioSourcePlayer(), nullptr);
    EXPECT_FALSE(manager.isBackgroundMusicPlaying());
    manager.rewindBackgroundMusic();
    manager.resumeBackgroundMusic();
    EXPECT_FALSE(manager.isBackgroundMusicPlaying());
}

TEST_F(AudioManagerTest, ResumeContinuesAPauseButNotAStop) {
    AudioManager& manager = make(engine::kAudioManagerFxPlusMusic);
    manager.playBackgroundMusic(music("theme.mp3", 1.0, SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III),
                                true);
    ASSERT_TRUE(manager.isBackgroundMusicPlaying());
    // After 0.3 s of mixing, the position must be past 0.1 s, so the pause has kept real progress.
    mix(0.3);
    manager.pauseBackgroundMusic();
    EXPECT_FALSE(manager.isBackgroundMusicPlaying());
    const double paused = manager.backgroundMusic()->audioSourcePlayer()->currentTime();
    EXPECT_GT(paused, 0.1);
    manager.resumeBackgroundMusic();
    EXPECT_TRUE(manager.isBackgroundMusicPlaying());

    manager.stopBackgroundMusic();
    // Stopping keeps the position instead of going back to zero, so it is at least the paused one.
    const double stopped = manager.backgroundMusic()->audioSourcePlayer()->currentTime();
    EXPECT_GE(stopped, paused);
    manager.resumeBackgroundMusic();
    EXPECT_FALSE(manager.isBackgroundMusicPlaying());
    // Playing again goes on from where it stopped.
    manager.backgroundMusic()->play();
    EXPECT_NEAR(manager.backgroundMusic()->audioSourcePlayer()->currentTime(), stopped, 0.11);
}

TEST_F(AudioManagerTest, TheCompletionListenerRunsOnTheMainThreadWhenTheLastLoopEnds) {
    AudioManager& manager = make(engine::kAudioManagerFxPlusMusic);
    int finished = 0;
    bool onMainThread = false;
    manager.setBackgroundMusicCompletionListener([&] {
        ++finished;
        onMainThread = engine::isMainThread();
    });
    const std::string path = music("jingle.wav", 0.1);
    manager.playBackgroundMusic(path, false);
    // With two repeats set on a 0.1 s file, the end comes only after 0.3 s of mixed sound.
    manager.backgroundMusic()->setNumberOfLoops(2);
    ASSERT_TRUE(mixUntil("the music's end", [&] { return finished > 0; }));
    // Three times through (two repeats) before the end.
    EXPECT_GE(_mixedSeconds, 0.3 - 1e-9);
    EXPECT_TRUE(onMainThread);
    EXPECT_FALSE(manager.isBackgroundMusicPlaying());
    // The listener fires once for the whole play, not once per loop.
    EXPECT_EQ(finished, 1);
}

TEST_F(AudioManagerTest, ADisabledChannelNeverStarts) {
    AudioManager& manager = make(engine::kAudioManagerFxPlusMusic);
    const std::string path = music("theme.wav", 0.5);
    manager.playBackgroundMusic(path, true);
    ASSERT_TRUE(manager.isBackgroundMusicPlaying());
    manager.setEnabled(false);
    // Disabling stops the music at once, and rewind, play and preload all leave it silent until
    // the channel is enabled again.
    EXPECT_FALSE(manager.isBackgroundMusicPlaying());
    manager.rewindBackgroundMusic();
    EXPECT_FALSE(manager.isBackgroundMusicPlaying());
    manager.playBackgroundMusic(path, true);
    EXPECT_FALSE(manager.isBackgroundMusicPlaying());
    manager.preloadBackgroundMusic(path);
    EXPECT_FALSE(manager.isBackgroundMusicPlaying());
    manager.setEnabled(true);
    manager.playBackgroundMusic(path, true);
    EXPECT_TRUE(manager.isBackgroundMusicPlaying());
    // Preloading the file that plays goes back to its start without carrying on.
    manager.preloadBackgroundMusic(path);
    EXPECT_FALSE(manager.isBackgroundMusicPlaying());
}

TEST_F(AudioManagerTest, MusicHasItsOwnVolumeApartFromTheEffects) {
    AudioManager& manager = make(engine::kAudioManagerFxPlusMusic);
    manager.playBackgroundMusic(music("theme.wav", 1.0), true);
    ASSERT_TRUE(manager.isBackgroundMusicPlaying());
    // Each reading mixes 0.1 s so that a volume change settles, then averages the left channel's
    // RMS over five short blocks, running the main-thread queue after each.
    auto loudness = [&] {
        double rms = 0.0;
        mix(0.1);
        for (int i = 0; i < 5; ++i) {
            rms += audio_test::channelRms(audio_test::renderStereo(device(), 441), 0);
            engine::MainThreadQueue::getInstance().runPending();
        }
        return rms / 5;
    };
    const double full = loudness();
    ASSERT_GT(full, 0.05);
    // The effects' master gain at zero leaves the music alone.
    manager.soundEngine()->setMasterGain(0.0f);
    EXPECT_NEAR(loudness() / full, 1.0, 0.05);
    // Music volume scales the level linearly: 0.5 gives half the full RMS, within 5 percent.
    manager.backgroundMusic()->setVolume(0.5f);
    EXPECT_NEAR(loudness() / full, 0.5, 0.05);
    // Muting the manager silences it; unmuting brings the stored volume back.
    manager.setMute(true);
    EXPECT_LT(loudness(), 1e-3);
    // A volume set while muted is kept but not heard; unmuting then plays at 0.25.
    manager.backgroundMusic()->setVolume(0.25f);
    EXPECT_LT(loudness(), 1e-3);
    manager.setMute(false);
    EXPECT_NEAR(loudness() / full, 0.25, 0.05);
}

TEST_F(AudioManagerTest, AnInterruptionEndedWithoutTheSessionStillRestoresTheEffects) {
    AudioManager& manager = make(engine::kAudioManagerFxPlusMusic);
    std::vector<double> sleeps;
    // The injected sleep records each wait instead of pausing, so the retry loop finishes at once.
    manager.setSleepFunction([&](double seconds) { sleeps.push_back(seconds); });
    // Every activation fails, so the manager uses all of its tries.
    _session.activationFails = true;
    engine::NotificationCenter& center = engine::NotificationCenter::getInstance();

    center.post(engine::kAudioSessionInterruption, engine::kAudioSessionInterruptionBegan);
    EXPECT_TRUE(manager.interrupted());
    // While interrupted, no OpenAL context is current.
    EXPECT_EQ(alcGetCurrentContext(), nullptr);
    center.post(engine::kAudioSessionInterruption, engine::kAudioSessionInterruptionEnded);
    EXPECT_FALSE(manager.interrupted());
    EXPECT_EQ(_session.activations, AudioManager::kActivationTries);
    // The retries leave ten recorded waits of 0.5 s each.
    EXPECT_EQ(sleeps, std::vector<double>(10, 0.5));
    // Even though every activation failed, ending the interruption makes the effects' context
    // current again.
    EXPECT_EQ(alcGetCurrentContext(), manager.soundEngine()->openALContext());
}

TEST_F(AudioManagerTest, APlayWithoutContextDuringAnInterruptionBringsTheContextBack) {
    AudioManager& manager = make(engine::kAudioManagerFxPlusMusic);
    // Any sleep fails the test, so activation must succeed on the first try.
    manager.setSleepFunction([](double) { FAIL() << "activation succeeds at once"; });
    const std::string path = music("click.wav", 0.1);
    engine::SoundEngine* effects = manager.soundEngine();
    ASSERT_TRUE(effects->loadBuffer(0, path));

    // Called directly rather than through a notification, this leaves no context current.
    manager.audioSessionInterrupted();
    ASSERT_EQ(alcGetCurrentContext(), nullptr);
    // This play finds no context and returns SoundResultNoSource. It also starts recovery: the
    // interruption ends, one activation is made and the context is current again, so the next play
    // gets a source.
    EXPECT_EQ(effects->playSound(0, 0, 1.0f, 0.0f, 1.0f, false), engine::SoundResultNoSource);
    EXPECT_FALSE(manager.interrupted());
    EXPECT_EQ(_session.activations, 1);
    EXPECT_EQ(alcGetCurrentContext(), effects->openALContext());
    EXPECT_NE(effects->playSound(0, 0, 1.0f, 0.0f, 1.0f, false), engine::SoundResultNoSource);
}

}  // namespace
