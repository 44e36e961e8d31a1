#pragma once
// Decoding a sound file completely into PCM that OpenAL takes as it stands.
//
// WAV files (a "wav" extension in any case, or no extension) are read raw through libsndfile:
// only little-endian 8-bit unsigned or 16-bit signed PCM with one or two channels, since
// those bytes are already what OpenAL expects. MP3 files go through libmpg123 and every other
// file through libsndfile, both converted to signed 16-bit native-endian samples at the
// file's own rate and channel count (at most two channels).
//
// Files are bad input: whatever they hold, a decode logs one line and answers an empty
// result, and never writes past the block it allocated. Decoded sizes are computed in 64 bits
// and capped at kMaxDecodedSoundBytes.
//
// Threads: any thread (the asynchronous buffer loader decodes off the main thread).

#include <cstdint>
#include <string>

#include "engine/core/MallocBuffer.h"

namespace engine {

// OpenAL format codes of the decoded data.
constexpr int kSoundFormatMono8 = 0x1100;
constexpr int kSoundFormatMono16 = 0x1101;
constexpr int kSoundFormatStereo8 = 0x1102;
constexpr int kSoundFormatStereo16 = 0x1103;

// The largest decoded sound accepted (OpenAL takes sizes as int).
constexpr int64_t kMaxDecodedSoundBytes = int64_t{256} * 1024 * 1024;

struct DecodedSound {
    MallocBuffer<unsigned char> data;  // null when the decode failed
    int64_t size = 0;                  // bytes of data
    int format = 0;                    // one of kSoundFormat*
    int frequency = 0;                 // frames per second

    explicit operator bool() const { return data != nullptr; }
};

// Chooses the decoder by the file name's extension.
DecodedSound ReadSoundFileData(const std::string& path);
// Raw 8- or 16-bit little-endian PCM through libsndfile.
DecodedSound ReadWaveFileData(const std::string& path);
// Everything else, converted to signed 16-bit: MP3 through libmpg123, the rest libsndfile.
DecodedSound ReadCompressedFileData(const std::string& path);
// An MP3 file through libmpg123 (what ReadCompressedFileData does for "mp3").
DecodedSound ReadMp3FileData(const std::string& path);

// The seconds of sound in `bytes` of data of an OpenAL format at a rate; 0 for other formats.
float soundDurationInSeconds(int format, int64_t bytes, int frequency);

}  // namespace engine
