/*
 * Opens the default OpenAL device by passing no name, asks each context to mix at the engine's
 * rate in a zero-terminated attribute list, and closes the device it was given.
 */
#include "engine/platform/linux/SystemAudioDevice.h"

namespace engine {

std::unique_ptr<AudioDevice> SystemAudioDevice::create() {
    return std::make_unique<SystemAudioDevice>();
}

ALCdevice* SystemAudioDevice::open() { return alcOpenDevice(nullptr); }

std::vector<ALCint> SystemAudioDevice::contextAttributes(int mixerRate) const {
    return {ALC_FREQUENCY, mixerRate, 0};
}

void SystemAudioDevice::close(ALCdevice* device) { alcCloseDevice(device); }

}  // namespace engine
