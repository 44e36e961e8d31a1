// The sound facade over the shared audio manager (on a loopback device) and its file cache.

#include <sndfile.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>

#include "AudioTestSupport.h"
#include "engine/audio/AudioManager.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "engine/audio/SoundBufferManager.h"
#include "engine/audio/SoundConstants.h"
#include "engine/audio/SoundEngine.h"
#include "tests/support/ScratchDirectory.h"

namespace {

using sound::SimpleAudioEngine;

// Each test runs the shared facade on the loopback device and writes its tones into a scratch
// directory.
class SimpleAudioEngineTest : public ::testing::Test {
  protected:
    // end() runs before the members are destroyed, so the shared engine is dropped while the
    // loopback factory is still installed and the next test starts afresh.
    void TearDown() override { SimpleAudioEngine::end(); }

    std::string tone(const char* name, int format = SF_FORMAT_WAV | SF_FORMAT_PCM_16) {
        const std::string path = _dir.path(name);
        // Mono 16-bit at 22050 Hz for 2205 frames, which is 0.1 s. EXPECT is used here because
        // ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(audio_test::writeTone(path, format, 1, 22050, 2205));
        return path;
    }

    // Members are built in declaration order, so the factory is in place before getInstance below
    // creates the engine.
    audio_test::ScopedLoopbackFactory _factory;
    test_support::ScratchDirectory _dir;
    SimpleAudioEngine* _audio = SimpleAudioEngine::getInstance();
};

// Out-of-range values clamp to 0..1, so 1.5 → 1 and −0.2 → 0. −infinity clamps to 0, while NaN is
// stored as full volume 1. Both the effects and the music setters keep the same rule.
TEST_F(SimpleAudioEngineTest, VolumesAreClampedAndNaNCountsAsFull) {
    const struct {
        float given;
        float stored;
    } cases[] = {{1.5f, 1.0f},
                 {-0.2f, 0.0f},
                 {0.25f, 0.25f},
                 {std::numeric_limits<float>::quiet_NaN(), 1.0f},
                 {-std::numeric_limits<float>::infinity(), 0.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        _audio->setEffectsVolume(c.given);
        EXPECT_FLOAT_EQ(_audio->getEffectsVolume(), c.stored);
        _audio->setBackgroundMusicVolume(c.given);
        EXPECT_FLOAT_EQ(_audio->getBackgroundMusicVolume(), c.stored);
    }
}

TEST_F(SimpleAudioEngineTest, EffectsPlayWithoutPreloadOnRealSources) {
    const std::string wav = tone("click.wav");
    const std::string mp3 = tone("voice.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III);
    for (const std::string& path : {wav, mp3}) {
        SCOPED_TRACE(path);
        const unsigned int source = _audio->playEffect(path.c_str());
        EXPECT_NE(source, engine::SoundResultMuted);
        EXPECT_NE(source, engine::SoundResultNoSource);
        // playEffect answers with the OpenAL source name itself, so its state can be read straight
        // from OpenAL.
        EXPECT_TRUE(alIsSource(source));
        ALint state = 0;
        alGetSourcei(source, AL_SOURCE_STATE, &state);
        EXPECT_EQ(state, AL_PLAYING);
        _audio->pauseEffect(source);
        alGetSourcei(source, AL_SOURCE_STATE, &state);
        EXPECT_EQ(state, AL_PAUSED);
        _audio->resumeEffect(source);
        // Stopping straight after the resume must leave AL_STOPPED whatever the resume did.
        _audio->stopEffect(source);
        alGetSourcei(source, AL_SOURCE_STATE, &state);
        EXPECT_EQ(state, AL_STOPPED);
    }
}

TEST_F(SimpleAudioEngineTest, MissingFilesAndDisabledSoundAnswerMuted) {
    // One file is missing from an existing directory and the other has a path whose directories
    // don't exist; both answer muted rather than with an error.
    EXPECT_EQ(_audio->playEffect(_dir.path("missing.wav").c_str()), engine::SoundResultMuted);
    EXPECT_EQ(_audio->playEffect("no/such/file.wav"), engine::SoundResultMuted);
    const std::string wav = tone("click.wav");
    // While disabled even a good file answers muted; turning sound back on lets the same file
    // play.
    _audio->setEnabled(false);
    EXPECT_EQ(_audio->playEffect(wav.c_str()), engine::SoundResultMuted);
    _audio->setEnabled(true);
    EXPECT_NE(_audio->playEffect(wav.c_str()), engine::SoundResultMuted);
}

TEST_F(SimpleAudioEngineTest, WithoutADeviceEveryEffectIsMuted) {
    // Dropping the shared engine first means the calls below run against a device that never
    // opens. Past the muted answer and no music playing, they only have to return without
    // crashing.
    SimpleAudioEngine::end();
    engine::AudioDevice::installFactory(
        [] { return std::make_unique<audio_test::AbsentAudioDevice>(); });
    const std::string wav = tone("click.wav");
    EXPECT_EQ(_audio->playEffect(wav.c_str()), engine::SoundResultMuted);
    _audio->preloadEffect(wav.c_str());
    _audio->playBackgroundMusic(wav.c_str(), true);
    EXPECT_FALSE(_audio->isBackgroundMusicPlaying());
    _audio->pauseAllEffects();
    _audio->resumeAllEffects();
    _audio->stopAllEffects();
    _audio->unloadEffect(wav.c_str());
}

TEST(SoundBufferManager, FilesShareBuffersAndFreedIdsComeBack) {
    test_support::ScratchDirectory dir;
    engine::SoundEngine engine(std::make_unique<audio_test::LoopbackAudioDevice>());
    engine::SoundBufferManager cache(&engine);
    std::vector<std::string> paths;
    for (const char* name : {"a.wav", "b.wav", "c.wav"}) {
        paths.push_back(dir.path(name));
        ASSERT_TRUE(
            audio_test::writeTone(paths.back(), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 8000, 80));
    }
    // With false an uncached file is not loaded and answers −1; with true it is loaded. A second
    // request for the same path shares id 0.
    EXPECT_EQ(cache.bufferForFile(paths[0], false), -1);
    EXPECT_EQ(cache.bufferForFile(paths[0], true), 0);
    EXPECT_EQ(cache.bufferForFile(paths[0], true), 0);
    EXPECT_EQ(cache.bufferForFile(paths[1], true), 1);
    // A failed load gives its id back to the next file.
    EXPECT_EQ(cache.bufferForFile(dir.path("missing.wav"), true), -1);
    EXPECT_EQ(cache.bufferForFile(paths[2], true), 2);

    // Releasing a path the cache never saw does nothing.
    cache.releaseBufferForFile(dir.path("never.wav"));
    cache.releaseBufferForFile(paths[0]);
    EXPECT_FALSE(engine.validateBufferId(0));
    // After release the engine's id 0 is gone and the path is uncached; loading it again hands out
    // the freed id 0.
    EXPECT_EQ(cache.bufferForFile(paths[0], false), -1);
    EXPECT_EQ(cache.bufferForFile(paths[0], true), 0);
    EXPECT_TRUE(engine.validateBufferId(0));
}

// A program whose sound starts before anything else touched the notification centre leaves
// both to static destruction, the manager's holder last; the manager still unregisters safely.
TEST(SharedAudioManagerDeathTest, EndsCleanlyAtProcessExitWhateverWasMadeFirst) {
    // The threadsafe style runs the child from a fresh start of the test program, so the child's
    // statics are its own.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // std::exit runs static destructors but does not unwind the block, so the factory is still
    // installed when the manager's holder is destroyed. std::_Exit(2) skips destructors and marks
    // a run where the manager was never made.
    EXPECT_EXIT(
        {
            audio_test::ScopedLoopbackFactory factory;
            SimpleAudioEngine::getInstance()->setBackgroundMusicVolume(0.5f);
            if (engine::AudioManager::sharedManagerState() == 0) std::_Exit(2);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
