#pragma once
// The effects engine: one OpenAL context on the device the platform provides, a pool of up
// to 32 sources organised in source groups, and a table of OpenAL buffers into which sound
// files are decoded.
//
// A play takes a source from its group round-robin (stopping what it played, unless the group
// is non-interruptible or the source is locked by a SoundSource), attaches a loaded buffer
// and answers the source's OpenAL name, or one of the reserved results SoundResultMuted and
// SoundResultNoSource (SoundConstants.h). Without a device or context the engine is not
// functioning: plays answer SoundResultMuted and controls do nothing.
//
// Buffers are named by buffer id, an index into the table (64 records at start, growing by
// 16). A record is empty, loaded or failed; a failed record is unloaded before it is loaded
// again.
//
// Threads: play, control, gain and group calls on the main thread. Buffer loads may also run
// on the asynchronous loader's thread: the buffer table and the sources' attached buffers are
// guarded by `_mutex` (the table moves when it grows), the load progress is atomic. OpenAL
// calls run in the engine's context, which it makes current for the process.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/AudioDevice.h"
#include "engine/core/ThreadSafety.h"

#include <AL/al.h>

namespace engine {

class SoundSource;

// One file to load into one buffer id, for loadBuffersAsynchronously.
struct BufferLoadRequest {
    int soundId;
    std::string filePath;
};

class SoundEngine {
  public:
    static constexpr int kMaxSources = 32;
    static constexpr int kInitialBufferTotal = 64;
    static constexpr int kBufferGrowth = 16;
    // Buffer ids are handed out one by one from 0; an id past this is a caller's mistake.
    static constexpr size_t kMaxBufferTotal = 65536;
    static constexpr float kDefaultMixerRate = 44100.0f;

    // The rate every engine made afterwards mixes at (44100 unless set).
    static void setMixerSampleRate(float rate);

    // Opens the device (null: no device) and sets up context, sources and buffers; one group
    // holds every source.
    explicit SoundEngine(std::unique_ptr<AudioDevice> device);
    ~SoundEngine();
    SoundEngine(const SoundEngine&) = delete;
    SoundEngine& operator=(const SoundEngine&) = delete;

    // Groups: consecutive runs of the pool, sized as given. Refused (false, the old groups
    // kept) when the sizes add up to more sources than the pool holds or one is negative.
    bool defineSourceGroups(const std::vector<int>& sizes);

    // Plays a loaded buffer on a source of the group: the source's OpenAL name, or
    // SoundResultMuted / SoundResultNoSource.
    uint32_t playSound(int bufferId, int groupId, float pitch, float pan, float gain, bool loop);
    // A source of the group held for longer control (locked until the object goes), with
    // the buffer attached; null when none can be had.
    std::unique_ptr<SoundSource> soundSourceForSound(int bufferId, int groupId);

    // Control by the name playSound answered; names the engine never gave are ignored.
    void stopSound(uint32_t sourceName);
    void pauseSound(uint32_t sourceName);
    // Plays again only a paused source (a stopped or finished one stays silent).
    void resumeSound(uint32_t sourceName);
    void stopAllSounds();
    void pauseAllSounds();
    void resumeAllSounds();
    void stopSourceGroup(int groupId);
    void setSourceGroupNonInterruptible(int groupId, bool nonInterruptible);
    // True silences the group (its plays answer SoundResultMuted) and stops it; false lets
    // it play again. sourceGroupEnabled answers the silenced flag.
    void setSourceGroupEnabled(int groupId, bool enabled);
    bool sourceGroupEnabled(int groupId) const;

    // The listener gain, or while muted the gain that comes back on unmute.
    float masterGain() const;
    void setMasterGain(float gain);
    bool mute() const { return _mute; }
    void setMute(bool mute);
    bool enabled() const { return _enabled; }
    void setEnabled(bool enabled);

    bool functioning() const { return _functioning; }
    ALCcontext* openALContext() const { return _context.get(); }
    ALCdevice* openALDevice() const { return _deviceHandle; }
    // A further context on the engine's device with the engine's attributes (the music's);
    // empty when there is no device.
    AudioContext createContext() const;
    int lastErrorCode() const { return _lastErrorCode.load(); }
    bool getGainWorks() const { return _getGainWorks; }
    int sourceTotal() const { return _sourceTotal; }
    size_t sourceGroupTotal() const { return _groups.size(); }

    // Buffers.
    bool loadBuffer(int bufferId, const std::string& filePath) EXCLUDES(_mutex);
    bool loadBufferFromData(int bufferId, const void* data, int format, int64_t size, int frequency)
        EXCLUDES(_mutex);
    bool unloadBuffer(int bufferId) EXCLUDES(_mutex);
    bool validateBufferId(int bufferId) const EXCLUDES(_mutex);
    // Seconds of sound; -1 for an id that is not loaded.
    float bufferDurationInSeconds(int bufferId) const EXCLUDES(_mutex);
    int bufferSizeInBytes(int bufferId) const EXCLUDES(_mutex);
    int bufferFrequencyInHertz(int bufferId) const EXCLUDES(_mutex);
    int bufferTotal() const EXCLUDES(_mutex);

    // Loads the files on a thread of the engine's, one after another; posts
    // "kSound_AsynchLoadComplete" on the main thread (through the MainThreadQueue) at the end.
    // A load started while another runs waits for it.
    void loadBuffersAsynchronously(std::vector<BufferLoadRequest> requests);
    float asynchLoadProgress() const { return _asynchLoadProgress.load(); }
    void setAsynchLoadProgress(float progress) { _asynchLoadProgress.store(progress); }

  private:
    friend class SoundSource;

    enum class BufferState { Empty, Loaded, Failed };
    struct BufferInfo {
        ALuint name = 0;
        BufferState state = BufferState::Empty;
        int format = 0;
        int size = 0;
        int frequency = 0;
    };
    struct SourceGroup {
        int nextStart = 0;
        bool silenced = false;
        bool nonInterruptible = false;
        // Pool index shifted left by one; bit 0 set while a SoundSource holds the source.
        std::vector<int> statuses;
    };

    bool initOpenAL();
    void generateSources();
    void testGetGain();
    void setUpSourceGroups(const std::vector<int>& sizes);
    bool validGroup(int groupId) const;
    // The pool index of the next source of the group, or SoundResultNoSource.
    uint32_t sourceIndexForSourceGroup(int groupId);
    void lockSource(int poolIndex, bool lock);
    // The pool index of a source name, or -1.
    int poolIndexOf(uint32_t sourceName) const;
    bool sourceIsPlaying(int poolIndex) const;
    void recordError(ALenum error) { _lastErrorCode.store(static_cast<int>(error)); }

    // SoundSource's hooks.
    bool attachSourceToBuffer(SoundSource& source, int bufferId) EXCLUDES(_mutex);
    void releaseSource(int poolIndex);

    void generateBuffers(size_t first, size_t last) REQUIRES(_mutex);
    bool growBuffersToHold(int bufferId) REQUIRES(_mutex);
    bool unloadBufferLocked(int bufferId) REQUIRES(_mutex);
    const BufferInfo* loadedBuffer(int bufferId) const REQUIRES(_mutex);

    static float s_mixerRate;

    std::unique_ptr<AudioDevice> _device;
    ALCdevice* _deviceHandle = nullptr;
    AudioContext _context;
    bool _functioning = false;
    bool _getGainWorks = false;
    bool _mute = false;
    bool _enabled = true;
    float _preMuteGain = 1.0f;
    std::atomic<int> _lastErrorCode{0};

    // Generated once at start; names read-only afterwards.
    std::array<ALuint, kMaxSources> _sourceNames{};
    int _sourceTotal = 0;
    std::vector<SourceGroup> _groups;

    mutable Mutex _mutex;
    std::vector<BufferInfo> _buffers GUARDED_BY(_mutex);
    // The buffer last attached to each pool source (0 for none).
    std::array<ALuint, kMaxSources> _attachedBuffers GUARDED_BY(_mutex){};

    std::atomic<float> _asynchLoadProgress{0.0f};
    Mutex _loaderMutex;
    std::thread _loader GUARDED_BY(_loaderMutex);
};

}  // namespace engine
