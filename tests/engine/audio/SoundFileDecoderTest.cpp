// Decoding sound files: which decoder a name takes, which WAV variants load as they stand,
// what every other file becomes, and that bad files are refused without harm.

#include <sndfile.h>

#include <gtest/gtest.h>

#include <fstream>

#include "AudioTestSupport.h"
#include "engine/audio/SoundFileDecoder.h"
#include "tests/support/ScratchDirectory.h"

namespace {

using audio_test::writeTone;
using engine::DecodedSound;
using engine::ReadSoundFileData;

struct DecodeCase {
    const char* name;
    int format;
    int channels;
    int rate;
    int64_t frames;
    // Whether the file is expected to decode at all; when false the remaining fields are not
    // checked.
    bool loads;
    // The engine's sound format constant the decoded data should carry.
    int alFormat;
    // Length worked out from format, byte size and rate. This checks the byte count, such as 4000
    // stereo 8-bit frames at 8000 Hz giving 0.5 s.
    float seconds;
};

TEST(SoundFileDecoder, DecodesWhatOpenALTakesAndRefusesTheRest) {
    const DecodeCase cases[] = {
        {"mono8.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 1, 8000, 8000, true,
         engine::kSoundFormatMono8, 1.0f},
        {"stereo8.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 2, 8000, 4000, true,
         engine::kSoundFormatStereo8, 0.5f},
        {"mono16.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 22050, 22050, true,
         engine::kSoundFormatMono16, 1.0f},
        {"stereo16.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 44100, 44100, true,
         engine::kSoundFormatStereo16, 1.0f},
        // No extension, or WAV in capitals: still the WAV path, so 8-bit stays 8-bit.
        {"TONE.WAV", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 1, 11025, 11025, true,
         engine::kSoundFormatMono8, 1.0f},
        {"noextension", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 1, 11025, 5512, true,
         engine::kSoundFormatMono8, 0.4999f},
        // Other files are converted to signed 16-bit at their own rate.
        {"tone.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 2, 32000, 16000, true,
         engine::kSoundFormatStereo16, 0.5f},
        {"tone.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 1, 16000, 16000, true,
         engine::kSoundFormatMono16, 1.0f},
        // WAV variants OpenAL cannot take as stored.
        {"pcm24.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 1, 8000, 800, false, 0, 0},
        {"three.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 3, 8000, 800, false, 0, 0},
        {"float.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1, 8000, 800, false, 0, 0},
        {"rifx.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16 | SF_ENDIAN_BIG, 1, 8000, 800, false, 0, 0},
        {"three.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 3, 8000, 800, false, 0, 0},
    };
    test_support::ScratchDirectory dir;
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.path(c.name);
        ASSERT_TRUE(writeTone(path, c.format, c.channels, c.rate, c.frames));
        const DecodedSound sound = ReadSoundFileData(path);
        // ASSERT stops at a wrong answer, so a failed decode is never read for format or size.
        ASSERT_EQ(static_cast<bool>(sound), c.loads);
        if (!c.loads) continue;
        EXPECT_EQ(sound.format, c.alFormat);
        EXPECT_EQ(sound.frequency, c.rate);
        // The noextension case has 5512 frames at 11025 Hz, about 0.49995 s, which is within 1e-3
        // of 0.4999.
        EXPECT_NEAR(engine::soundDurationInSeconds(sound.format, sound.size, sound.frequency),
                    c.seconds, 1e-3);
    }
}

TEST(SoundFileDecoder, Mp3DecodesToSixteenBitsAtItsOwnRate) {
    test_support::ScratchDirectory dir;
    struct Mp3Case {
        const char* name;
        int channels;
        int rate;
        int format;
    } cases[] = {{"voice.mp3", 1, 22050, engine::kSoundFormatMono16},
                 {"VOICE2.MP3", 2, 44100, engine::kSoundFormatStereo16}};
    for (const Mp3Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.path(c.name);
        ASSERT_TRUE(writeTone(path, SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, c.channels, c.rate,
                              c.rate / 2));
        const DecodedSound sound = ReadSoundFileData(path);
        ASSERT_TRUE(sound);
        EXPECT_EQ(sound.format, c.format);
        EXPECT_EQ(sound.frequency, c.rate);
        // The encoder pads the start and end with silence of its own.
        const float seconds =
            engine::soundDurationInSeconds(sound.format, sound.size, sound.frequency);
        EXPECT_GT(seconds, 0.45f);
        // The bounds leave room for the encoder's padding around the 0.5 s of tone.
        EXPECT_LT(seconds, 0.7f);
    }
}

TEST(SoundFileDecoder, BadFilesAreRefused) {
    test_support::ScratchDirectory dir;
    // 4000 copies of one byte, with no header any decoder accepts.
    const std::string garbage(4000, '\x5a');
    const std::string cases[] = {"garbage.wav", "garbage.mp3", "garbage.ogg", "empty.wav"};
    for (const std::string& name : cases) {
        SCOPED_TRACE(name);
        // empty.wav gets zero bytes; every other name gets the 4000 bytes.
        const std::string path = dir.write(name, name == "empty.wav" ? "" : garbage);
        EXPECT_FALSE(ReadSoundFileData(path));
    }
    EXPECT_FALSE(ReadSoundFileData(dir.path("missing.wav")));
    // Both a missing file and an empty path are turned down the same way as bad data.
    EXPECT_FALSE(ReadSoundFileData(""));
}

TEST(SoundFileDecoder, TruncatedFilesLoadWhatIsThere) {
    test_support::ScratchDirectory dir;
    const std::string wav = dir.path("cut.wav");
    // 8000 mono 16-bit frames make 16000 bytes of samples.
    ASSERT_TRUE(writeTone(wav, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 8000, 8000));
    std::string bytes;
    {
        std::ifstream in(wav, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    // The header still claims 16000 bytes of samples; half of them are there (one odd byte
    // cut off mid-sample).
    const std::string path = dir.write("half.wav", bytes.substr(0, 44 + 8001));
    const DecodedSound sound = ReadSoundFileData(path);
    ASSERT_TRUE(sound);
    // Only whole samples are kept: 8001 bytes give 4000 samples, or 8000 bytes.
    EXPECT_EQ(sound.size, 8000);
}

}  // namespace
