#pragma once
// The seam between the sound engine and the machine's sound output. The engine makes every
// OpenAL call for its sources, buffers and contexts itself, but which device it mixes into is
// not its business: the program's platform layer installs a factory that opens the default
// device (OpenAL Soft picks the null backend when ALSOFT_DRIVERS=null), tests install one
// that opens a loopback device and read the mixed samples back. With no factory installed,
// or a device that will not open, the engine runs without sound and answers every play as
// muted.
//
// Threads: install and create on the main thread.

#define AL_ALEXT_PROTOTYPES
#include <AL/alc.h>
#include <AL/alext.h>

#include <functional>
#include <memory>
#include <vector>

namespace engine {

class AudioDevice {
  public:
    using Factory = std::function<std::unique_ptr<AudioDevice>()>;

    virtual ~AudioDevice() = default;

    // Opens the output; null when there is none. Called once.
    virtual ALCdevice* open() = 0;
    // The attribute list (zero-terminated, or empty for none) for every context made on the
    // device; `mixerRate` is the rate the engine would like to mix at.
    virtual std::vector<ALCint> contextAttributes(int mixerRate) const = 0;
    // Closes what open returned (after every context on it is destroyed).
    virtual void close(ALCdevice* device) = 0;

    // The platform's factory; an empty one leaves the engine without a device.
    static void installFactory(Factory factory);
    // Whether a factory is installed (the program installs the platform's unless a test
    // installed its own first).
    static bool factoryInstalled();
    // A device from the installed factory; null when none is installed.
    static std::unique_ptr<AudioDevice> create();
};

// An OpenAL context owned by one object: destroyed (after being made not current on this
// thread and process-wide) when the holder goes.
class AudioContext {
  public:
    AudioContext() = default;
    explicit AudioContext(ALCcontext* context) : _context(context) {}
    ~AudioContext() { reset(); }
    AudioContext(AudioContext&& other) noexcept : _context(other._context) {
        other._context = nullptr;
    }
    AudioContext& operator=(AudioContext&& other) noexcept;
    AudioContext(const AudioContext&) = delete;
    AudioContext& operator=(const AudioContext&) = delete;

    ALCcontext* get() const { return _context; }
    explicit operator bool() const { return _context != nullptr; }
    void reset();

  private:
    ALCcontext* _context = nullptr;
};

// Makes a context current for the calling thread only, for the scope (the previous thread
// context comes back at its end). The music player uses it so that its calls never disturb
// the context the effects engine has made current for the process.
class ScopedThreadContext {
  public:
    explicit ScopedThreadContext(ALCcontext* context)
        : _previous(alcGetThreadContext()), _set(alcSetThreadContext(context) == ALC_TRUE) {}
    ~ScopedThreadContext() {
        if (_set) alcSetThreadContext(_previous);
    }
    ScopedThreadContext(const ScopedThreadContext&) = delete;
    ScopedThreadContext& operator=(const ScopedThreadContext&) = delete;

  private:
    ALCcontext* _previous;
    bool _set;
};

}  // namespace engine
