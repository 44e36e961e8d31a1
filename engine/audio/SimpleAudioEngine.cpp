/*
 * Forwards a flat sound API to the process-wide audio manager: the first call of any method makes
 * the manager and an effects file cache, kept in one static backend until end clears them. Paths
 * are resolved to full paths before use, music goes to the manager's background channel, and
 * effects are looked up in the cache and played on source group 0. The mute and enabled flags are
 * mirrored so repeated sets reach the manager only when they change.
 */
#include "engine/audio/SimpleAudioEngine.h"

#include <cmath>
#include <memory>
#include <new>

#include "engine/audio/AudioManager.h"
#include "engine/audio/LongAudioSource.h"
#include "engine/audio/SoundBufferManager.h"
#include "engine/audio/SoundConstants.h"
#include "engine/audio/SoundEngine.h"
#include "engine/core/FileUtils.h"

namespace sound {

namespace {

constexpr int kEffectsSourceGroup = 0;

// What the facade keeps between calls: the manager's flags it forwards and the file cache.
struct Backend {
    engine::AudioManager* manager = nullptr;
    std::unique_ptr<engine::SoundBufferManager> cache;
    bool mute = false;
    bool enabled = true;
};

Backend& backendState() {
    static Backend backend;
    return backend;
}

Backend& backend() {
    Backend& b = backendState();
    // A null manager means first use or a call after end; the cache and flags are rebuilt for the
    // new manager.
    if (b.manager == nullptr) {
        b.manager = engine::AudioManager::sharedManager();
        b.cache = std::make_unique<engine::SoundBufferManager>(b.manager->soundEngine());
        b.mute = false;
        b.enabled = true;
    }
    return b;
}

std::string fullPath(const char* path) {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    // A null path or no file utilities gives an empty path.
    if (path == nullptr || files == nullptr) return {};
    return files->fullPathForFilename(path);
}

// fmin and fmax prefer the number to a NaN, so a NaN volume ends as 1.
float clampVolume(float volume) {
    // Examples: 1.7 gives 1, -0.2 gives 0, 0.4 stays 0.4.
    return static_cast<float>(std::fmax(std::fmin(static_cast<double>(volume), 1.0), 0.0));
}

}  // namespace

SimpleAudioEngine* SimpleAudioEngine::getInstance() {
    // Made once on first call and never deleted; with nothrow it is null if allocation fails.
    static SimpleAudioEngine* instance = new (std::nothrow) SimpleAudioEngine();
    return instance;
}

void SimpleAudioEngine::end() {
    Backend& b = backendState();
    // The backend is cleared before the manager ends so no call is left holding a pointer to it;
    // the next call makes a fresh manager.
    b.manager = nullptr;
    b.cache.reset();
    engine::AudioManager::end();
}

SimpleAudioEngine::~SimpleAudioEngine() = default;

void SimpleAudioEngine::preloadBackgroundMusic(const char* path) {
    backend().manager->preloadBackgroundMusic(fullPath(path));
}

void SimpleAudioEngine::playBackgroundMusic(const char* path, bool loop) {
    backend().manager->playBackgroundMusic(fullPath(path), loop);
}

void SimpleAudioEngine::stopBackgroundMusic() { backend().manager->stopBackgroundMusic(); }

void SimpleAudioEngine::pauseBackgroundMusic() { backend().manager->pauseBackgroundMusic(); }

void SimpleAudioEngine::resumeBackgroundMusic() { backend().manager->resumeBackgroundMusic(); }

void SimpleAudioEngine::rewindBackgroundMusic() { backend().manager->rewindBackgroundMusic(); }

bool SimpleAudioEngine::willPlayBackgroundMusic() {
    return backend().manager->willPlayBackgroundMusic();
}

bool SimpleAudioEngine::isBackgroundMusicPlaying() {
    return backend().manager->isBackgroundMusicPlaying();
}

float SimpleAudioEngine::getBackgroundMusicVolume() {
    // Reads channel 0's stored volume, which is kept even while the channel is muted.
    return backend().manager->backgroundMusic()->volume();
}

void SimpleAudioEngine::setBackgroundMusicVolume(float volume) {
    backend().manager->backgroundMusic()->setVolume(clampVolume(volume));
}

float SimpleAudioEngine::getEffectsVolume() {
    return backend().manager->soundEngine()->masterGain();
}

void SimpleAudioEngine::setEffectsVolume(float volume) {
    backend().manager->soundEngine()->setMasterGain(clampVolume(volume));
}

unsigned int SimpleAudioEngine::playEffect(const char* path, bool loop, float pitch, float pan,
                                           float gain) {
    Backend& b = backend();
    const int buffer = b.cache->bufferForFile(fullPath(path), true);
    // With no buffer for the file, nothing plays and the muted result is returned.
    if (buffer < 0) return engine::SoundResultMuted;
    return b.manager->soundEngine()->playSound(buffer, kEffectsSourceGroup, pitch, pan, gain, loop);
}

void SimpleAudioEngine::pauseEffect(unsigned int soundId) {
    backend().manager->soundEngine()->pauseSound(soundId);
}

void SimpleAudioEngine::pauseAllEffects() { backend().manager->soundEngine()->pauseAllSounds(); }

void SimpleAudioEngine::resumeEffect(unsigned int soundId) {
    backend().manager->soundEngine()->resumeSound(soundId);
}

void SimpleAudioEngine::resumeAllEffects() { backend().manager->soundEngine()->resumeAllSounds(); }

void SimpleAudioEngine::stopEffect(unsigned int soundId) {
    backend().manager->soundEngine()->stopSound(soundId);
}

void SimpleAudioEngine::stopAllEffects() { backend().manager->soundEngine()->stopAllSounds(); }

void SimpleAudioEngine::preloadEffect(const char* path) {
    // The buffer is dropped; the call only fills the cache.
    backend().cache->bufferForFile(fullPath(path), true);
}

void SimpleAudioEngine::unloadEffect(const char* path) {
    backend().cache->releaseBufferForFile(fullPath(path));
}

// Even a query makes the manager on first use.
bool SimpleAudioEngine::mute() const { return backend().mute; }

void SimpleAudioEngine::setMute(bool mute) {
    Backend& b = backend();
    // Repeated values stop here, so the manager sees only changes; the flag reflects calls made
    // through this facade.
    if (mute == b.mute) return;
    b.mute = mute;
    b.manager->setMute(mute);
}

bool SimpleAudioEngine::enabled() const { return backend().enabled; }

void SimpleAudioEngine::setEnabled(bool enabled) {
    Backend& b = backend();
    if (enabled == b.enabled) return;
    b.enabled = enabled;
    b.manager->setEnabled(enabled);
}

}  // namespace sound
