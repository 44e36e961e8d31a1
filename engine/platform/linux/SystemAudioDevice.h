#pragma once
// The machine's default sound output for the effects engine's device seam
// (engine/audio/AudioDevice.h). OpenAL Soft chooses the backend; with ALSOFT_DRIVERS=null
// it is the null backend, which mixes in real time into nothing, so the program runs the same
// on a machine without sound. The contexts mix at the rate the engine asks for.
//
// Threads: main thread (the engine opens and closes it there).

#include <memory>
#include <vector>

#include "engine/audio/AudioDevice.h"

namespace engine {

class SystemAudioDevice : public AudioDevice {
  public:
    static std::unique_ptr<AudioDevice> create();

    ALCdevice* open() override;
    std::vector<ALCint> contextAttributes(int mixerRate) const override;
    void close(ALCdevice* device) override;
};

}  // namespace engine
