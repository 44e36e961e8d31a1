// The effects engine on a loopback device: the source pool and its groups, the reserved
// answers, the buffer table, what the mix sounds like (gain, mute, pan), and an engine that
// has no device or no context.

#include <sndfile.h>

#include <gtest/gtest.h>

#include <set>

#include "AudioTestSupport.h"
#include "engine/audio/SoundConstants.h"
#include "engine/audio/SoundEngine.h"
#include "engine/audio/SoundSource.h"
#include "tests/support/ScratchDirectory.h"

namespace {

using audio_test::channelRms;
using audio_test::LoopbackAudioDevice;
using audio_test::renderStereo;
using engine::SoundEngine;
using engine::SoundResultMuted;
using engine::SoundResultNoSource;

// Reads the OpenAL state, such as AL_PLAYING, AL_PAUSED or AL_STOPPED, of a source named by the
// engine.
ALint sourceState(uint32_t source) {
    ALint state = 0;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    return state;
}

// 0 means no buffer is attached.
ALint attachedBuffer(uint32_t source) {
    ALint buffer = 0;
    alGetSourcei(source, AL_BUFFER, &buffer);
    return buffer;
}

class SoundEngineTest : public ::testing::Test {
  protected:
    void SetUp() override {
        _engine = std::make_unique<SoundEngine>(std::make_unique<LoopbackAudioDevice>());
        // ASSERT in SetUp ends the test before its body runs, so no test runs on an engine without
        // a full source pool.
        ASSERT_TRUE(_engine->functioning());
        ASSERT_EQ(_engine->sourceTotal(), SoundEngine::kMaxSources);
    }

    // Loads a mono 16-bit tone of `seconds` into the buffer id.
    void loadTone(int bufferId, double seconds, const char* name = "tone.wav") {
        const std::string path = _dir.path(name);
        ASSERT_TRUE(audio_test::writeTone(
            path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, LoopbackAudioDevice::kRate,
            static_cast<int64_t>(seconds * LoopbackAudioDevice::kRate)));
        ASSERT_TRUE(_engine->loadBuffer(bufferId, path));
    }

    uint32_t play(int bufferId, bool loop = true, float pan = 0.0f, int group = 0) {
        // Gain and the other factor are both 1, so only the pan, group and looping vary between
        // plays.
        return _engine->playSound(bufferId, group, 1.0f, pan, 1.0f, loop);
    }

    // The loopback device that renderStereo pulls the mix from.
    ALCdevice* device() const { return _engine->openALDevice(); }

    test_support::ScratchDirectory _dir;
    std::unique_ptr<SoundEngine> _engine;
};

TEST_F(SoundEngineTest, PlaysTakeSourcesRoundRobinAndTheThirtyThirdStopsTheOldest) {
    loadTone(0, 1.0);
    std::vector<uint32_t> sources;
    for (int i = 0; i < SoundEngine::kMaxSources; ++i) sources.push_back(play(0));
    // Every source in the pool is handed out once before any is reused.
    EXPECT_EQ(std::set<uint32_t>(sources.begin(), sources.end()).size(), sources.size());
    for (uint32_t source : sources) {
        EXPECT_NE(source, SoundResultMuted);
        EXPECT_NE(source, SoundResultNoSource);
        EXPECT_EQ(sourceState(source), AL_PLAYING);
    }
    // With every source busy, the next play cuts the one started longest ago, then the next
    // oldest.
    EXPECT_EQ(play(0), sources[0]);
    EXPECT_EQ(play(0), sources[1]);
}

TEST_F(SoundEngineTest, AFullNonInterruptibleGroupAnswersNoSourceAndCutsNothing) {
    loadTone(0, 1.0);
    // Group 0 has 2 sources. Once it is non-interruptible, a third play in it finds no free source
    // and is not allowed to cut either of the busy ones.
    ASSERT_TRUE(_engine->defineSourceGroups({2, 30}));
    _engine->setSourceGroupNonInterruptible(0, true);
    const uint32_t first = play(0);
    const uint32_t second = play(0);
    EXPECT_EQ(play(0), SoundResultNoSource);
    EXPECT_EQ(sourceState(first), AL_PLAYING);
    EXPECT_EQ(sourceState(second), AL_PLAYING);
    // Once one stops, its source is free again.
    _engine->stopSound(first);
    EXPECT_EQ(play(0), first);
}

TEST_F(SoundEngineTest, GroupDefinitionsMustFitThePool) {
    // 20 + 13 = 33 does not fit, and a negative size is turned down. Neither failure changes the
    // single group already defined.
    EXPECT_FALSE(_engine->defineSourceGroups({20, 13}));
    EXPECT_FALSE(_engine->defineSourceGroups({-1, 2}));
    EXPECT_EQ(_engine->sourceGroupTotal(), 1u);
    // 20 + 12 = 32 fits and gives two groups, so only group ids 0 and 1 are valid.
    EXPECT_TRUE(_engine->defineSourceGroups({20, 12}));
    EXPECT_EQ(_engine->sourceGroupTotal(), 2u);
    loadTone(0, 0.5);
    // Group 2 is past the end and −1 is below it; both answer muted rather than no-source.
    EXPECT_EQ(play(0, false, 0.0f, 2), SoundResultMuted);
    EXPECT_EQ(play(0, false, 0.0f, -1), SoundResultMuted);
}

TEST_F(SoundEngineTest, SilencedGroupsAnswerMutedUntilLetGo) {
    loadTone(0, 1.0);
    const uint32_t playing = play(0);
    // Passing true silences group 0: it stops what is playing there and makes later plays answer
    // muted until false is passed.
    _engine->setSourceGroupEnabled(0, true);
    EXPECT_TRUE(_engine->sourceGroupEnabled(0));
    EXPECT_EQ(sourceState(playing), AL_STOPPED);
    EXPECT_EQ(play(0), SoundResultMuted);
    _engine->setSourceGroupEnabled(0, false);
    EXPECT_NE(play(0), SoundResultMuted);
}

TEST_F(SoundEngineTest, APausedSourceIsStoppedBeforeItTakesTheNextBuffer) {
    loadTone(0, 1.0, "a.wav");
    loadTone(1, 1.0, "b.wav");
    // A single-source group forces the second play onto the paused source.
    ASSERT_TRUE(_engine->defineSourceGroups({1}));
    const uint32_t source = play(0);
    _engine->pauseSound(source);
    ASSERT_EQ(sourceState(source), AL_PAUSED);
    EXPECT_EQ(play(1), source);
    EXPECT_EQ(sourceState(source), AL_PLAYING);
    // The second sound plays, not the first one resumed.
    ALint buffer = attachedBuffer(source);
    // Rendering 64 frames mixes the source; its attached buffer must stay the one the second play
    // set.
    renderStereo(device(), 64);
    EXPECT_EQ(buffer, attachedBuffer(source));
    EXPECT_NE(attachedBuffer(source), 0);
    // Unloading buffer 0 leaves the source alone, because it now holds buffer 1.
    _engine->unloadBuffer(0);
    EXPECT_EQ(sourceState(source), AL_PLAYING);
}

TEST_F(SoundEngineTest, ControlsTakeSourceNamesAndIgnoreOthers) {
    loadTone(0, 0.05);
    const uint32_t source = play(0, false);
    // Values that are not sources the engine handed out are ignored, so the real source keeps
    // playing.
    _engine->stopSound(SoundResultMuted);
    _engine->stopSound(source + 1000);
    EXPECT_EQ(sourceState(source), AL_PLAYING);
    // Play it to its end: resuming a finished source does not play it again.
    renderStereo(device(), LoopbackAudioDevice::kRate / 10);
    ASSERT_EQ(sourceState(source), AL_STOPPED);
    _engine->resumeSound(source);
    EXPECT_EQ(sourceState(source), AL_STOPPED);
    // A paused one comes back.
    const uint32_t again = play(0, true);
    _engine->pauseAllSounds();
    EXPECT_EQ(sourceState(again), AL_PAUSED);
    _engine->resumeAllSounds();
    EXPECT_EQ(sourceState(again), AL_PLAYING);
}

TEST_F(SoundEngineTest, TheBufferTableGrowsInSixteensAndReportsItsSounds) {
    const std::string path = _dir.path("stereo.wav");
    ASSERT_TRUE(audio_test::writeTone(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 44100, 44100));
    // The table starts with 64 entries. Loading id 64 grows it by 16 to 80. Id 100 needs 101
    // entries, and the next multiple of 16 is 112.
    EXPECT_EQ(_engine->bufferTotal(), 64);
    EXPECT_TRUE(_engine->loadBuffer(64, path));
    EXPECT_EQ(_engine->bufferTotal(), 80);
    EXPECT_TRUE(_engine->loadBuffer(100, path));
    EXPECT_EQ(_engine->bufferTotal(), 112);
    EXPECT_FLOAT_EQ(_engine->bufferDurationInSeconds(100), 1.0f);
    // 44100 frames × 2 channels × 2 bytes = 176400 bytes, which is one second at 44100 Hz.
    EXPECT_EQ(_engine->bufferSizeInBytes(100), 44100 * 4);
    EXPECT_EQ(_engine->bufferFrequencyInHertz(100), 44100);
    EXPECT_FALSE(_engine->validateBufferId(99));
    // Ids that are not loaded, or are negative, answer −1 instead of a size or length.
    EXPECT_EQ(_engine->bufferDurationInSeconds(99), -1.0f);
    EXPECT_EQ(_engine->bufferSizeInBytes(-1), -1);
    EXPECT_FALSE(_engine->loadBuffer(-1, path));
    // Negative and very large ids are turned down rather than growing the table.
    EXPECT_FALSE(_engine->loadBuffer(1 << 30, path));
    // A failed load leaves the record failed, and a later good load replaces it.
    EXPECT_FALSE(_engine->loadBuffer(3, _dir.path("missing.wav")));
    EXPECT_FALSE(_engine->validateBufferId(3));
    EXPECT_TRUE(_engine->loadBuffer(3, path));
    EXPECT_TRUE(_engine->validateBufferId(3));
}

TEST_F(SoundEngineTest, ReloadingABufferStopsTheSourcesPlayingIt) {
    loadTone(5, 1.0, "a.wav");
    const uint32_t source = play(5);
    loadTone(5, 1.0, "b.wav");
    // Loading into id 5 again stops the sources playing its old sound and detaches them (buffer
    // 0), so none keeps playing the replaced data.
    EXPECT_EQ(sourceState(source), AL_STOPPED);
    EXPECT_EQ(attachedBuffer(source), 0);
    EXPECT_NE(play(5), SoundResultMuted);
}

TEST_F(SoundEngineTest, MasterGainScalesTheMixAndMuteSilencesIt) {
    loadTone(0, 1.0);
    play(0);
    // 4410 frames (0.1 s) of the left channel give the full-gain reference level.
    const double full = channelRms(renderStereo(device(), 4410), 0);
    ASSERT_GT(full, 0.05);

    _engine->setMasterGain(0.5f);
    EXPECT_FLOAT_EQ(_engine->masterGain(), 0.5f);
    // A render is thrown away after each change so the measured block reflects the new gain only.
    renderStereo(device(), 4410);  // the gain change settles
    // Half the gain gives half the RMS, within 0.02 of the ratio.
    EXPECT_NEAR(channelRms(renderStereo(device(), 4410), 0) / full, 0.5, 0.02);

    _engine->setMute(true);
    renderStereo(device(), 4410);
    EXPECT_LT(channelRms(renderStereo(device(), 4410), 0), 1e-4);
    // Mute silences the mix, but the reported master gain stays at the value set before.
    EXPECT_FLOAT_EQ(_engine->masterGain(), 0.5f);
    // A gain set while muted is kept for the unmute.
    _engine->setMasterGain(0.8f);
    EXPECT_LT(channelRms(renderStereo(device(), 4410), 0), 1e-4);
    _engine->setMute(false);
    EXPECT_FLOAT_EQ(_engine->masterGain(), 0.8f);
    renderStereo(device(), 4410);
    EXPECT_NEAR(channelRms(renderStereo(device(), 4410), 0) / full, 0.8, 0.02);
}

TEST_F(SoundEngineTest, PanFullyLeftPlaysAMonoSoundOnTheLeftOnly) {
    loadTone(0, 1.0);
    play(0, true, -1.0f);
    renderStereo(device(), 4410);
    const std::vector<float> mix = renderStereo(device(), 4410);
    EXPECT_GT(channelRms(mix, 0), 0.05);
    // With pan −1 the right channel carries under 1% of the left's RMS.
    EXPECT_LT(channelRms(mix, 1), channelRms(mix, 0) * 0.01);
}

TEST_F(SoundEngineTest, ASoundSourceHoldsItsSourceUntilItGoes) {
    loadTone(0, 1.0);
    // One group of 2 sources, so a held source leaves one for ordinary plays.
    ASSERT_TRUE(_engine->defineSourceGroups({2}));
    auto held = _engine->soundSourceForSound(0, 0);
    ASSERT_TRUE(held);
    EXPECT_EQ(held->soundId(), 0);
    EXPECT_FLOAT_EQ(held->gain(), 1.0f);
    EXPECT_TRUE(held->play());
    // Plays cycle over the other source only.
    const uint32_t a = play(0);
    const uint32_t b = play(0);
    // With one source left over, both plays land on it.
    EXPECT_EQ(a, b);
    EXPECT_NE(a, held->sourceId());
    EXPECT_TRUE(held->isPlaying());
    held->setMute(true);
    held->setGain(0.3f);
    EXPECT_FLOAT_EQ(held->gain(), 0.3f);
    held->setMute(false);
    // The gain set while muted comes back after unmuting.
    EXPECT_FLOAT_EQ(held->gain(), 0.3f);
    const uint32_t heldName = held->sourceId();
    // Releasing the SoundSource returns its source to the pool, so two plays cover both sources
    // again.
    held.reset();
    std::set<uint32_t> seen{play(0), play(0)};
    EXPECT_TRUE(seen.count(heldName));
    // Buffer 42 was never loaded, so no SoundSource is made.
    EXPECT_FALSE(_engine->soundSourceForSound(42, 0));
}

TEST(SoundEngineWithoutOutput, EveryPlayAnswersMutedAndNothingBreaks) {
    test_support::ScratchDirectory dir;
    const std::string path = dir.path("tone.wav");
    ASSERT_TRUE(audio_test::writeTone(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 8000, 800));

    std::vector<std::unique_ptr<engine::AudioDevice>> devices;
    // A null device, one that never opens and one whose contexts fail must all leave the engine
    // not functioning.
    devices.push_back(nullptr);
    devices.push_back(std::make_unique<audio_test::AbsentAudioDevice>());
    devices.push_back(std::make_unique<LoopbackAudioDevice>(/*contextFails=*/true));
    for (auto& device : devices) {
        SoundEngine engine(std::move(device));
        EXPECT_FALSE(engine.functioning());
        EXPECT_FALSE(engine.loadBuffer(0, path));
        EXPECT_EQ(engine.playSound(0, 0, 1.0f, 0.0f, 1.0f, false), SoundResultMuted);
        EXPECT_FALSE(engine.soundSourceForSound(0, 0));
        engine.stopSound(1);
        engine.pauseAllSounds();
        engine.resumeAllSounds();
        engine.stopAllSounds();
        engine.setMasterGain(0.4f);
        engine.setMute(true);
        engine.setMute(false);
        // The master gain is still stored and reported without a device, and mute does not change
        // it.
        EXPECT_FLOAT_EQ(engine.masterGain(), 0.4f);
        EXPECT_FALSE(engine.unloadBuffer(0));
        EXPECT_FALSE(engine.defineSourceGroups({1}));
    }
}

}  // namespace
