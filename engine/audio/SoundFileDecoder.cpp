/*
 * Decodes a whole sound file into one malloc'ed PCM block and reports its OpenAL format code and
 * rate. ReadSoundFileData picks a path from the lowercased extension: the raw libsndfile reader,
 * libsndfile's conversion to 16-bit, or libmpg123 for "mp3". Both libsndfile paths size their
 * block from the header's frame count through allocateFrames. The MP3 path grows a vector chunk by
 * chunk under the same kMaxDecodedSoundBytes cap and then copies it out. Every path trims the size
 * to whole frames, and on failure it logs and returns an empty DecodedSound, whose null data makes
 * it test false.
 */
#include "engine/audio/SoundFileDecoder.h"

#include <mpg123.h>
#include <sndfile.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/log/Log.h"

namespace engine {

namespace {

// Only mono and stereo are accepted, the two layouts pcmFormat can name.
constexpr int kMaxChannels = 2;
// The MP3 loop gives up on the 65th read in a row that yields no bytes.
constexpr int kMaxIdleReads = 64;

// The deleter makes every early return close the file; unique_ptr never calls it for a null
// handle.
struct SndfileCloser {
    void operator()(SNDFILE* file) const { sf_close(file); }
};
using SndfileHandle = std::unique_ptr<SNDFILE, SndfileCloser>;

// The stream is closed before the handle is deleted, because deleting frees the handle that close
// needs.
struct Mpg123Closer {
    void operator()(mpg123_handle* handle) const {
        mpg123_close(handle);
        mpg123_delete(handle);
    }
};
using Mpg123Handle = std::unique_ptr<mpg123_handle, Mpg123Closer>;

// Returns the text after the last '.', lowercased, or empty when a '/' comes after that dot. For
// example, "sfx/Boom.MP3" gives "mp3", "a.d/track" gives "" and "sound." gives "". Only '/' counts
// as a separator.
std::string lowerExtension(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    std::string extension = path.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

// libsndfile expects a zeroed SF_INFO when a file is opened for reading. An empty path yields
// null, so the caller logs that it cannot open the file.
SndfileHandle openSndfile(const std::string& path, SF_INFO* info) {
    std::memset(info, 0, sizeof *info);
    if (path.empty()) return nullptr;
    return SndfileHandle(sf_open(path.c_str(), SFM_READ, info));
}

// Bytes of `frames` frames of `bytesPerFrame`, or -1 when that passes the cap.
int64_t cappedBytes(int64_t frames, int64_t bytesPerFrame) {
    // A negative frame count, which is an unknown length, or a zero frame size is refused as too
    // long.
    if (frames < 0 || bytesPerFrame <= 0) return -1;
    // Dividing the cap instead of multiplying the frames keeps the test free of overflow. At 4
    // bytes a frame, anything over 67108864 frames is refused.
    if (frames > kMaxDecodedSoundBytes / bytesPerFrame) return -1;
    return frames * bytesPerFrame;
}

// A zeroed block for `frames` frames of `bytesPerFrame` in `sound`, with its size in `bytes`;
// false (and one log line) when the sound is too long or there is no memory for it.
bool allocateFrames(const std::string& path, int64_t frames, int64_t bytesPerFrame,
                    DecodedSound* sound, int64_t* bytes) {
    *bytes = cappedBytes(frames, bytesPerFrame);
    if (*bytes < 0) {
        log("Sound: %s is too long", path.c_str());
        return false;
    }
    // One extra byte so that an empty file still gets a block to hand on.
    sound->data.reset(static_cast<unsigned char*>(std::calloc(static_cast<size_t>(*bytes) + 1, 1)));
    if (!sound->data) {
        log("Sound: no memory for %s", path.c_str());
        return false;
    }
    return true;
}

// Any width other than 16 maps to an 8-bit code; the callers pass only 8 or 16.
int pcmFormat(int channels, int bitsPerSample) {
    if (bitsPerSample == 16) return channels > 1 ? kSoundFormatStereo16 : kSoundFormatMono16;
    return channels > 1 ? kSoundFormatStereo8 : kSoundFormatMono8;
}

// An explicit big-endian flag always loses. AIFF and CAF need an explicit little-endian flag, and
// every other container counts as little-endian.
bool isLittleEndianPcm(const SF_INFO& info) {
    const int major = info.format & SF_FORMAT_TYPEMASK;
    const int endian = info.format & SF_FORMAT_ENDMASK;
    if (endian == SF_ENDIAN_BIG) return false;
    // RIFX (big-endian WAV) reports the WAV type with the big-endian flag; AIFF and CAF store
    // big-endian samples unless told otherwise.
    if (major == SF_FORMAT_AIFF || major == SF_FORMAT_CAF) return endian == SF_ENDIAN_LITTLE;
    return true;
}

// call_once makes the library set-up happen exactly once, even when several threads decode their
// first MP3 at the same time.
void initialiseMpg123() {
    static std::once_flag once;
    std::call_once(once, [] { mpg123_init(); });
}

}  // namespace

// "wav" or no extension goes to the raw reader and anything else to the converting one;
// "Boom.OGG", for example, reaches libsndfile's 16-bit path.
DecodedSound ReadSoundFileData(const std::string& path) {
    const std::string extension = lowerExtension(path);
    if (!extension.empty() && extension != "wav") return ReadCompressedFileData(path);
    return ReadWaveFileData(path);
}

DecodedSound ReadWaveFileData(const std::string& path) {
    SF_INFO info;
    SndfileHandle file = openSndfile(path, &info);
    if (!file) {
        log("Sound: cannot open %s", path.c_str());
        return {};
    }
    // Only unsigned 8-bit and signed 16-bit PCM set a width; every other subtype leaves 0 and is
    // rejected.
    const int subtype = info.format & SF_FORMAT_SUBMASK;
    int bits = 0;
    if (subtype == SF_FORMAT_PCM_U8) bits = 8;
    if (subtype == SF_FORMAT_PCM_16) bits = 16;
    if (info.channels < 1 || info.channels > kMaxChannels || bits == 0 ||
        !isLittleEndianPcm(info) || info.samplerate <= 0) {
        log("Sound: unsupported WAV format in %s", path.c_str());
        return {};
    }
    // For example, stereo 16-bit gives 4 bytes a frame.
    const int64_t bytesPerFrame = int64_t{info.channels} * (bits / 8);
    DecodedSound sound;
    int64_t bytes = 0;
    if (!allocateFrames(path, info.frames, bytesPerFrame, &sound, &bytes)) return {};
    // sf_read_raw copies the sample bytes as stored, with no conversion, which is why only formats
    // that OpenAL takes unchanged pass the check above.
    const sf_count_t read = sf_read_raw(file.get(), sound.data.get(), bytes);
    // A negative result, which means an error, becomes 0, so a failed read still yields a sound of
    // size 0.
    const int64_t got = std::max<int64_t>(0, std::min<int64_t>(read, bytes));
    // Drops a trailing partial frame; for example, 10 bytes at 4 a frame give 8.
    sound.size = got - got % bytesPerFrame;
    sound.format = pcmFormat(info.channels, bits);
    sound.frequency = info.samplerate;
    return sound;
}

DecodedSound ReadCompressedFileData(const std::string& path) {
    if (lowerExtension(path) == "mp3") return ReadMp3FileData(path);
    SF_INFO info;
    SndfileHandle file = openSndfile(path, &info);
    if (!file) {
        log("Sound: cannot open %s", path.c_str());
        return {};
    }
    // No sample-type check is needed here, because sf_readf_short converts any subtype to 16-bit.
    if (info.channels < 1 || info.channels > kMaxChannels || info.samplerate <= 0) {
        log("Sound: unsupported format in %s", path.c_str());
        return {};
    }
    const int64_t bytesPerFrame = int64_t{info.channels} * 2;
    DecodedSound sound;
    int64_t bytes = 0;
    if (!allocateFrames(path, info.frames, bytesPerFrame, &sound, &bytes)) return {};
    // The request is limited to the frames the block holds, so a header that under-reports its
    // length can only shorten the sound.
    const sf_count_t frames = sf_readf_short(file.get(), reinterpret_cast<short*>(sound.data.get()),
                                             bytes / bytesPerFrame);
    if (frames < 0 || sf_error(file.get()) != SF_ERR_NO_ERROR) {
        log("Sound: cannot read %s", path.c_str());
        return {};
    }
    // The size comes from the frames actually read, which can be fewer than the header's count.
    sound.size = std::min<int64_t>(frames, bytes / bytesPerFrame) * bytesPerFrame;
    sound.format = pcmFormat(info.channels, 16);
    sound.frequency = info.samplerate;
    return sound;
}

DecodedSound ReadMp3FileData(const std::string& path) {
    initialiseMpg123();
    int error = MPG123_OK;
    // A null decoder name lets libmpg123 choose its default decoder.
    Mpg123Handle handle(mpg123_new(nullptr, &error));
    if (!handle) {
        log("Sound: cannot start the MP3 decoder");
        return {};
    }
    // Stops libmpg123 from printing its own messages; failures are logged here instead.
    mpg123_param(handle.get(), MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    long rate = 0;
    int channels = 0;
    int encoding = 0;
    // mpg123_getformat decodes up to the first frame to learn its rate and channel count.
    if (path.empty() || mpg123_open(handle.get(), path.c_str()) != MPG123_OK ||
        mpg123_getformat(handle.get(), &rate, &channels, &encoding) != MPG123_OK) {
        log("Sound: cannot open %s", path.c_str());
        return {};
    }
    if (channels < 1 || channels > kMaxChannels || rate <= 0) {
        log("Sound: unsupported format in %s", path.c_str());
        return {};
    }
    // Whatever the stream holds, the decoder hands out signed 16-bit at the first frame's rate.
    mpg123_format_none(handle.get());
    // Restricting the output to exactly this rate, channel count and encoding keeps every decoded
    // byte in one layout.
    if (mpg123_format(handle.get(), rate, channels, MPG123_ENC_SIGNED_16) != MPG123_OK) {
        log("Sound: unsupported format in %s", path.c_str());
        return {};
    }

    std::vector<unsigned char> pcm;
    unsigned char chunk[16384];
    // A damaged stream can answer "fine, nothing decoded" for ever.
    int idleReads = 0;
    for (;;) {
        size_t done = 0;
        const int result = mpg123_read(handle.get(), chunk, sizeof chunk, &done);
        done = std::min(done, sizeof chunk);
        // The cap is checked before the append, so pcm never grows past kMaxDecodedSoundBytes.
        if (static_cast<int64_t>(pcm.size() + done) > kMaxDecodedSoundBytes) {
            log("Sound: %s is too long", path.c_str());
            return {};
        }
        pcm.insert(pcm.end(), chunk, chunk + done);
        idleReads = done == 0 ? idleReads + 1 : 0;
        if (idleReads > kMaxIdleReads) break;
        // A format change may still carry bytes; they are already appended, and decoding goes on.
        if (result == MPG123_NEW_FORMAT) continue;
        if (result != MPG123_OK) {
            // An error after some audio was decoded keeps the partial sound. MPG123_DONE always
            // ends the loop normally.
            if (result != MPG123_DONE && pcm.empty()) {
                log("Sound: cannot decode %s", path.c_str());
                return {};
            }
            break;
        }
    }
    const size_t bytesPerFrame = static_cast<size_t>(channels) * 2;
    // Less than one whole frame counts as no sound at all.
    if (pcm.size() < bytesPerFrame) {
        log("Sound: no sound in %s", path.c_str());
        return {};
    }
    DecodedSound sound;
    sound.size = static_cast<int64_t>(pcm.size() - pcm.size() % bytesPerFrame);
    sound.data.reset(static_cast<unsigned char*>(std::malloc(static_cast<size_t>(sound.size) + 1)));
    if (!sound.data) {
        log("Sound: no memory for %s", path.c_str());
        return {};
    }
    std::memcpy(sound.data.get(), pcm.data(), static_cast<size_t>(sound.size));
    sound.format = pcmFormat(channels, 16);
    sound.frequency = static_cast<int>(rate);
    return sound;
}

// Each factor is 1 over the bytes a frame takes. For example, Stereo16 at 44100 Hz with 176400
// bytes gives 0.25 × 176400 / 44100 = 1 second. Unknown formats keep factor 0 and give 0.
float soundDurationInSeconds(int format, int64_t bytes, int frequency) {
    if (frequency <= 0) return 0.0f;
    double factor = 0.0;
    switch (format) {
        case kSoundFormatMono8:
            factor = 1.0;
            break;
        case kSoundFormatMono16:
            factor = 0.5;
            break;
        case kSoundFormatStereo8:
            factor = 0.5;
            break;
        case kSoundFormatStereo16:
            factor = 0.25;
            break;
        default:
            break;
    }
    return static_cast<float>(factor * static_cast<double>(bytes) / frequency);
}

}  // namespace engine
