/*
 * Keeps one process-wide AudioManager behind a mutex and builds its sound stack in a fixed order.
 * The mode sets the session category and whether music may play, the sound engine opens the
 * device, and the engine makes a separate music context that every channel plays on; channel 0 is
 * the background music. A session interruption deactivates the session and unsets the current
 * OpenAL context. The matching end, or a bad-context notice while interrupted, reactivates the
 * session with retries and restores the effects context. The destructor takes the stack down in
 * reverse.
 */
#include "engine/audio/AudioManager.h"

#include <any>
#include <chrono>
#include <mutex>
#include <thread>

#include "engine/audio/SoundConstants.h"
#include "engine/core/NotificationCenter.h"

namespace engine {

namespace {

// sharedManagerState reports not started until sharedManager builds the instance, and ready after;
// end sets it back to not started.
constexpr int kStateNotStarted = 0;
constexpr int kStateReady = 2;

struct SharedManager {
    std::mutex mutex;
    std::unique_ptr<AudioManager> instance;
    int state = kStateNotStarted;
    // Read only when sharedManager builds the instance, so configure changes nothing for a manager
    // that already exists.
    int configuredMode = kAudioManagerFxPlusMusicIfNoOtherAudio;
};

SharedManager& shared() {
    static SharedManager manager;
    return manager;
}

void sleepFor(double seconds) {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

}  // namespace

AudioManager* AudioManager::sharedManager() {
    SharedManager& s = shared();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (s.instance) return s.instance.get();
        // The device comes from the installed factory and is null when none is installed.
        s.instance = std::make_unique<AudioManager>(
            s.configuredMode, std::make_unique<LocalAudioSession>(), AudioDevice::create());
        s.state = kStateReady;
    }
    // Posted outside the lock, so observers that call back into sharedManager or
    // sharedManagerState do not block on the mutex; only the call that built the instance posts
    // it.
    NotificationCenter::getInstance().post(kSoundAudioManagerInitialised);
    return s.instance.get();
}

int AudioManager::sharedManagerState() {
    std::lock_guard<std::mutex> lock(shared().mutex);
    return shared().state;
}

void AudioManager::configure(int mode) {
    std::lock_guard<std::mutex> lock(shared().mutex);
    shared().configuredMode = mode;
}

void AudioManager::end() {
    // The instance is moved out under the lock and destroyed once the lock is released, so its
    // destructor runs without the mutex held.
    std::unique_ptr<AudioManager> ending;
    {
        std::lock_guard<std::mutex> lock(shared().mutex);
        ending = std::move(shared().instance);
        shared().state = kStateNotStarted;
    }
}

AudioManager::AudioManager(int mode, std::unique_ptr<AudioSession> session,
                           std::unique_ptr<AudioDevice> device)
    : _session(session ? std::move(session) : std::make_unique<LocalAudioSession>()),
      _sleep(&sleepFor) {
    setMode(mode);
    _soundEngine = std::make_unique<SoundEngine>(std::move(device));
    // The music players get a context of their own from the engine, apart from the one the effects
    // use.
    _musicContext = _soundEngine->createContext();
    for (auto& channel : _channels)
        channel = std::make_unique<LongAudioSource>(_musicContext.get());
    // Only channel 0 reports its finish to this manager, which passes it on to the completion
    // listener.
    _channels[0]->setBackgroundMusic(true);
    _channels[0]->setDelegate(this);

    NotificationCenter& center = NotificationCenter::getInstance();
    center.addObserver(kSoundBadAlContext, this,
                       [this](const Notification&) { badAlContextHandler(); });
    center.addObserver(kAudioSessionInterruption, this, [this](const Notification& n) {
        // Notifications whose object is not an int are ignored, and so are int values other than
        // began and ended.
        const int* type = std::any_cast<int>(&n.object);
        if (type == nullptr) return;
        if (*type == kAudioSessionInterruptionBegan) audioSessionInterrupted();
        if (*type == kAudioSessionInterruptionEnded) audioSessionResumed();
    });
}

AudioManager::~AudioManager() {
    // Observers go first, so no notification reaches a manager that is being taken apart.
    NotificationCenter::getInstance().removeObserversOf(this);
    stopBackgroundMusic();
    // The players go before the context they play on, the context before the engine's device.
    for (auto& channel : _channels) channel.reset();
    _musicContext.reset();
    _soundEngine.reset();
    audioSessionSetActive(false);
}

void AudioManager::setMode(int mode) {
    _mode = mode;
    std::string category;
    switch (mode) {
        case kAudioManagerFxOnly:
            category = AVAudioSessionCategoryAmbient;
            _willPlayBackgroundMusic = false;
            break;
        case kAudioManagerFxPlusMusic:
            category = AVAudioSessionCategorySoloAmbient;
            _willPlayBackgroundMusic = true;
            break;
        case kAudioManagerMediaPlayback:
            category = AVAudioSessionCategoryPlayback;
            _willPlayBackgroundMusic = true;
            break;
        case kAudioManagerPlayAndRecord:
            category = AVAudioSessionCategoryPlayAndRecord;
            _willPlayBackgroundMusic = true;
            break;
        // Any other mode decides from whether other audio is playing right now: ambient without
        // music if so, solo ambient with music if not. The choice stays until setMode runs again.
        default:
            if (isOtherAudioPlaying()) {
                category = AVAudioSessionCategoryAmbient;
                _willPlayBackgroundMusic = false;
            } else {
                category = AVAudioSessionCategorySoloAmbient;
                _willPlayBackgroundMusic = true;
            }
            break;
    }
    _audioSessionCategory = category;
    audioSessionSetCategory(category);
}

bool AudioManager::isOtherAudioPlaying() const { return _session->isOtherAudioPlaying(); }

// An empty route name counts as a muted device.
bool AudioManager::isDeviceMuted() const { return _session->currentRouteName().empty(); }

bool AudioManager::audioSessionSetActive(bool active) {
    if (!_session->setActive(active)) return false;
    // The flag changes only when the session accepts the change.
    _audioSessionActive = active;
    return true;
}

bool AudioManager::audioSessionSetCategory(const std::string& category) {
    return _session->setCategory(category);
}

LongAudioSource* AudioManager::audioSourceForChannel(int channel) const {
    // An out-of-range channel gives null, and audioSourceLoad then loads nothing.
    if (channel < 0 || channel >= kChannelCount) return nullptr;
    return _channels[channel].get();
}

LongAudioSource* AudioManager::audioSourceLoad(const std::string& path, int channel) {
    LongAudioSource* source = audioSourceForChannel(channel);
    if (source != nullptr) source->load(path);
    return source;
}

void AudioManager::setMute(bool mute) {
    // Setting the value it already has does nothing, and neither does the same check in
    // setEnabled.
    if (mute == _mute) return;
    _mute = mute;
    _soundEngine->setMute(mute);
    for (auto& channel : _channels) channel->setMute(mute);
}

void AudioManager::setEnabled(bool enabled) {
    if (enabled == _enabled) return;
    _enabled = enabled;
    _soundEngine->setEnabled(enabled);
    for (auto& channel : _channels) channel->setEnabled(enabled);
}

void AudioManager::preloadBackgroundMusic(const std::string& path) {
    backgroundMusic()->load(path);
}

void AudioManager::playBackgroundMusic(const std::string& path, bool loop) {
    LongAudioSource* music = backgroundMusic();
    music->load(path);
    // A loop count of -1 repeats forever; 0 plays once.
    music->setNumberOfLoops(loop ? -1 : 0);
    // When musicMayStart refuses, the track is still loaded and its loops set, but it is not
    // started.
    if (musicMayStart()) music->play();
}

void AudioManager::stopBackgroundMusic() { backgroundMusic()->stop(); }

void AudioManager::pauseBackgroundMusic() { backgroundMusic()->pause(); }

void AudioManager::resumeBackgroundMusic() {
    // Only a paused track resumes; a stopped one stays stopped.
    if (musicMayStart() && backgroundMusic()->paused()) backgroundMusic()->resume();
}

void AudioManager::rewindBackgroundMusic() {
    // Rewinding restarts the music only where playing it would start it.
    if (musicMayStart()) {
        backgroundMusic()->rewind();
    } else {
        backgroundMusic()->seekToStart();
    }
}

bool AudioManager::isBackgroundMusicPlaying() const { return backgroundMusic()->isPlaying(); }

void AudioManager::setBackgroundMusicCompletionListener(std::function<void()> listener) {
    _backgroundMusicCompletionListener = std::move(listener);
}

void AudioManager::cdAudioSourceDidFinishPlaying(LongAudioSource*) {
    if (_backgroundMusicCompletionListener) _backgroundMusicCompletionListener();
}

void AudioManager::audioSessionInterrupted() {
    // Repeated begin notices do nothing; the flag also lets only a matching end resume.
    if (_interrupted) return;
    _interrupted = true;
    audioSessionSetActive(false);
    if (alcGetCurrentContext() != nullptr) alcMakeContextCurrent(nullptr);
}

void AudioManager::audioSessionResumed() {
    if (!_interrupted) return;
    _interrupted = false;
    bool active = audioSessionSetActive(true);
    // Counting the first attempt, activation is tried at most kActivationTries times, with a pause
    // of kActivationRetrySeconds before each retry.
    for (int tries = 1; !active && tries < kActivationTries; ++tries) {
        if (_sleep) _sleep(kActivationRetrySeconds);
        active = audioSessionSetActive(true);
    }
    // The effects come back even when the session would not.
    ALCcontext* context = _soundEngine->openALContext();
    // A context that is already current is left alone.
    if (alcGetCurrentContext() == nullptr && context != nullptr) alcMakeContextCurrent(context);
}

void AudioManager::badAlContextHandler() {
    // A bad-context notice only takes effect while interrupted with no current context; at any
    // other time it is ignored.
    if (_interrupted && alcGetCurrentContext() == nullptr) audioSessionResumed();
}

}  // namespace engine
