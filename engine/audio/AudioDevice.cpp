/*
 * Holds the installed device factory in a function-local static that installFactory overwrites and
 * create calls, and lets AudioContext destroy its OpenAL context only after clearing it as
 * current.
 */
#include "engine/audio/AudioDevice.h"

#include <utility>

namespace engine {

namespace {

AudioDevice::Factory& installedFactory() {
    static AudioDevice::Factory factory;
    return factory;
}

}  // namespace

void AudioDevice::installFactory(Factory factory) { installedFactory() = std::move(factory); }

bool AudioDevice::factoryInstalled() { return static_cast<bool>(installedFactory()); }

std::unique_ptr<AudioDevice> AudioDevice::create() {
    const Factory& factory = installedFactory();
    return factory ? factory() : nullptr;
}

AudioContext& AudioContext::operator=(AudioContext&& other) noexcept {
    if (this != &other) {
        reset();
        _context = other._context;
        other._context = nullptr;
    }
    return *this;
}

void AudioContext::reset() {
    if (_context == nullptr) return;
    // The context is first cleared as this thread's and as the process's current one, so no later
    // OpenAL call finds a destroyed context current.
    if (alcGetThreadContext() == _context) alcSetThreadContext(nullptr);
    if (alcGetCurrentContext() == _context) alcMakeContextCurrent(nullptr);
    alcDestroyContext(_context);
    _context = nullptr;
}

}  // namespace engine
