#pragma once
// What the sound tests share: tones written with libsndfile at test time (no recorded sound),
// audio devices for the engine's device seam (a loopback device whose mix the test renders
// and reads, one that never opens, one whose contexts fail), and measurements of the mix.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioDevice.h"

namespace audio_test {

// A square wave of `frames` frames, written with libsndfile's `format` (SF_FORMAT_* major |
// subtype | endian). False when libsndfile refuses the combination.
bool writeTone(const std::string& path, int format, int channels, int rate, int64_t frames,
               double amplitude = 0.5);

// The loopback device: the engine mixes into it only when the test renders.
class LoopbackAudioDevice : public engine::AudioDevice {
  public:
    static constexpr int kRate = 44100;
    // With `contextFails` the contexts are asked for without the loopback format, which
    // OpenAL refuses: a device without a context.
    explicit LoopbackAudioDevice(bool contextFails = false) : _contextFails(contextFails) {}
    ALCdevice* open() override;
    std::vector<ALCint> contextAttributes(int mixerRate) const override;
    void close(ALCdevice* device) override;

  private:
    bool _contextFails;
};

// A device that is never there.
class AbsentAudioDevice : public engine::AudioDevice {
  public:
    ALCdevice* open() override { return nullptr; }
    std::vector<ALCint> contextAttributes(int) const override { return {}; }
    void close(ALCdevice*) override {}
};

// Interleaved stereo float samples: `frames` frames of the loopback device's mix.
std::vector<float> renderStereo(ALCdevice* device, int frames);
// Root mean square of one channel (0 left, 1 right) of interleaved stereo samples.
double channelRms(const std::vector<float>& stereo, int channel);

// Installs a factory of loopback devices for the shared audio manager for the scope.
class ScopedLoopbackFactory {
  public:
    ScopedLoopbackFactory();
    ~ScopedLoopbackFactory();
};

}  // namespace audio_test
