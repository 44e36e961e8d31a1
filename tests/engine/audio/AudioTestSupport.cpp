/*
 * Lets a test make its own sound and measure what the engine plays. A square wave is built in
 * memory and written to disk through libsndfile. A ScopedLoopbackFactory points the engine at an
 * OpenAL loopback device for as long as it lives. After the test renders frames from that device,
 * each channel of the mix is measured by its root mean square.
 */
#include "AudioTestSupport.h"

#include <sndfile.h>

#include <cmath>

namespace audio_test {

bool writeTone(const std::string& path, int format, int channels, int rate, int64_t frames,
               double amplitude) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    // sf_format_check turns down a format, channel count and rate that libsndfile cannot write,
    // before any file is created.
    if (!sf_format_check(&info)) return false;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr) return false;
    // A 441 Hz square wave (100 frames a period at 44100).
    const int halfPeriod = std::max(1, rate / 882);
    // The buffer is interleaved: frame f of channel c sits at f * channels + c, and every channel
    // carries the same value.
    std::vector<double> samples(static_cast<size_t>(frames) * channels);
    for (int64_t frame = 0; frame < frames; ++frame) {
        const double value = ((frame / halfPeriod) % 2 == 0) ? amplitude : -amplitude;
        for (int c = 0; c < channels; ++c) samples[frame * channels + c] = value;
    }
    const sf_count_t written = sf_writef_double(file, samples.data(), frames);
    sf_close(file);
    // A short write counts as failure, so a caller's ASSERT catches a partly written tone; the
    // file is closed either way.
    return written == frames;
}

ALCdevice* LoopbackAudioDevice::open() { return alcLoopbackOpenDeviceSOFT(nullptr); }

std::vector<ALCint> LoopbackAudioDevice::contextAttributes(int) const {
    // The mixer rate argument is ignored; every context asks for kRate.
    if (_contextFails) return {ALC_FREQUENCY, kRate, 0};
    // Asks for stereo float at kRate with HRTF off, to match the interleaved float frames that
    // renderStereo reads; the list ends with 0.
    return {ALC_FORMAT_CHANNELS_SOFT,
            ALC_STEREO_SOFT,
            ALC_FORMAT_TYPE_SOFT,
            ALC_FLOAT_SOFT,
            ALC_FREQUENCY,
            kRate,
            ALC_HRTF_SOFT,
            ALC_FALSE,
            0};
}

void LoopbackAudioDevice::close(ALCdevice* device) { alcCloseDevice(device); }

std::vector<float> renderStereo(ALCdevice* device, int frames) {
    // Two floats a frame, matching the stereo float format requested in contextAttributes.
    std::vector<float> samples(static_cast<size_t>(frames) * 2);
    alcRenderSamplesSOFT(device, samples.data(), frames);
    return samples;
}

double channelRms(const std::vector<float>& stereo, int channel) {
    double sum = 0.0;
    size_t count = 0;
    // Starting at the channel index and stepping by 2 visits only that channel's samples.
    for (size_t i = static_cast<size_t>(channel); i < stereo.size(); i += 2) {
        sum += static_cast<double>(stereo[i]) * stereo[i];
        ++count;
    }
    // Empty input gives 0 instead of dividing by zero.
    return count == 0 ? 0.0 : std::sqrt(sum / count);
}

ScopedLoopbackFactory::ScopedLoopbackFactory() {
    engine::AudioDevice::installFactory([] { return std::make_unique<LoopbackAudioDevice>(); });
}

// Installing an empty factory takes the loopback factory away again.
ScopedLoopbackFactory::~ScopedLoopbackFactory() { engine::AudioDevice::installFactory({}); }

}  // namespace audio_test
