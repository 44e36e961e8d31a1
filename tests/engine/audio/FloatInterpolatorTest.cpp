// The curves of the property modifiers, and what a modifier does to its target.

#include <sndfile.h>

#include <gtest/gtest.h>

#include "AudioTestSupport.h"
#include "engine/audio/FloatInterpolator.h"
#include "engine/audio/LongAudioSource.h"
#include "engine/audio/SoundEngine.h"
#include "engine/audio/SoundPropertyModifier.h"
#include "engine/audio/SoundSource.h"
#include "tests/support/ScratchDirectory.h"

namespace {

using engine::FloatInterpolator;

TEST(FloatInterpolator, CurvesGiveTheirValues) {
    // Each case gives a curve type, its start and end, the point t and the value expected there.
    // Linear past t 1 stays at its end. The S-curve at 0.25 gives 0.15625, which is 3t² − 2t³. The
    // unknown type 7 is expected to give 0 before t reaches 1 and the end value at 1.
    const struct {
        int type;
        float start, end, t, value;
    } cases[] = {
        {FloatInterpolator::kLinear, 1.0f, 0.0f, 0.25f, 0.75f},
        {FloatInterpolator::kLinear, 1.0f, 0.0f, 1.0f, 0.0f},
        {FloatInterpolator::kLinear, 1.0f, 0.0f, 1.5f, 0.0f},
        {FloatInterpolator::kSCurve, 0.0f, 1.0f, 0.5f, 0.5f},
        {FloatInterpolator::kSCurve, 0.0f, 1.0f, 0.25f, 0.15625f},
        {FloatInterpolator::kExponential, 0.0f, 1.0f, 0.0f, 0.0f},
        {FloatInterpolator::kExponential, 0.0f, 1.0f, 0.5f, 0.03025f},
        {FloatInterpolator::kExponential, 1.0f, 0.0f, 0.5f, 0.03125f},
        {FloatInterpolator::kExponential, 1.0f, 0.0f, 0.0f, 1.0f},
        {7, 0.3f, 1.0f, 0.5f, 0.0f},
        {7, 0.3f, 1.0f, 1.0f, 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " t " << c.t);
        // Each case builds its own interpolator; 1e-6 allows for float rounding.
        EXPECT_NEAR(FloatInterpolator(c.type, c.start, c.end).interpolate(c.t), c.value, 1e-6);
    }
}

TEST(SoundPropertyModifier, FadersMoveTheirTargetsAndStopThemAtTheEnd) {
    test_support::ScratchDirectory dir;
    const std::string path = dir.path("tone.wav");
    // One second of mono 16-bit tone at 8000 Hz. Looping keeps it playing, so only the fader's
    // stop can end it.
    ASSERT_TRUE(audio_test::writeTone(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 8000, 8000));
    engine::SoundEngine engine(std::make_unique<audio_test::LoopbackAudioDevice>());
    ASSERT_TRUE(engine.loadBuffer(0, path));
    auto source = engine.soundSourceForSound(0, 0);
    ASSERT_TRUE(source);
    source->setLooping(true);
    ASSERT_TRUE(source->play());

    engine::SoundSourceFader fader(source.get(), FloatInterpolator::kLinear, 1.0f, 0.0f);
    fader.setStopTargetWhenComplete(true);
    // Linear from 1 to 0 at 0.25 gives 1 − 0.25 = 0.75; the stop waits for the end of the curve.
    fader.modify(0.25f);
    EXPECT_FLOAT_EQ(source->gain(), 0.75f);
    EXPECT_TRUE(source->isPlaying());
    // A new end changes where the curve ends.
    fader.setEndValue(0.5f);
    // With end 0.5, the curve at 0.5 is 1 + (0.5 − 1) × 0.5 = 0.75.
    fader.modify(0.5f);
    EXPECT_FLOAT_EQ(source->gain(), 0.75f);
    // At t 1 the target reaches the end value, and with stop-when-complete set it stops.
    fader.modify(1.0f);
    EXPECT_FLOAT_EQ(source->gain(), 0.5f);
    EXPECT_FALSE(source->isPlaying());

    engine::SoundSourcePanner panner(source.get(), FloatInterpolator::kLinear, -1.0f, 1.0f);
    // −1 + (1 − (−1)) × 0.75 = 0.5.
    panner.modify(0.75f);
    EXPECT_FLOAT_EQ(source->pan(), 0.5f);
    engine::SoundSourcePitchBender bender(source.get(), FloatInterpolator::kSCurve, 1.0f, 2.0f);
    // The S-curve's midpoint is halfway, so the pitch is 1 + 0.5 = 1.5.
    bender.modify(0.5f);
    EXPECT_FLOAT_EQ(source->pitch(), 1.5f);
    engine::SoundEngineFader master(&engine, FloatInterpolator::kLinear, 1.0f, 0.0f);
    master.modify(0.5f);
    EXPECT_FLOAT_EQ(engine.masterGain(), 0.5f);

    // A music channel's fader pauses it (it can go on later) instead of stopping it.
    engine::AudioContext musicContext = engine.createContext();
    engine::LongAudioSource channel(musicContext.get());
    channel.load(path);
    channel.play();
    engine::LongAudioSourceFader musicFader(&channel, FloatInterpolator::kLinear, 1.0f, 0.2f);
    musicFader.setStopTargetWhenComplete(true);
    // t 2 lies past the end, so the volume settles at the end value 0.2 and completion is reached.
    musicFader.modify(2.0f);
    EXPECT_FLOAT_EQ(channel.volume(), 0.2f);
    EXPECT_TRUE(channel.paused());
    EXPECT_FALSE(channel.stopped());
}

}  // namespace
