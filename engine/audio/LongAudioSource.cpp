/*
 * Keeps the channel's settings (volume, mute, enabled, loops) apart from its player, so they
 * survive file changes and load reapplies them to each new player; transport calls update the
 * paused and stopped flags and pass through to the player when there is one. The player's end of
 * play reaches the delegate through audioPlayerDidFinishPlaying.
 */
#include "engine/audio/LongAudioSource.h"

#include "engine/audio/MusicPlayer.h"
#include "engine/audio/SoundUtilities.h"

namespace engine {

LongAudioSource::LongAudioSource(ALCcontext* context) : _context(context) {}

LongAudioSource::~LongAudioSource() = default;

void LongAudioSource::load(const std::string& path) {
    if (_loaded && path == _filePath) {
        // The file already loaded: back to its beginning. Whoever loads decides whether it
        // plays (a preload must not start it).
        pause();
        seekToStart();
    } else {
        // The old player is destroyed first, stopping its worker and freeing its source, before
        // the new file is decoded.
        _player.reset();
        _filePath = path;
        _player = MusicPlayer::create(SoundUtilities::fullPathFromRelativePath(path), _context);
        if (_player) {
            // Capturing this holds because this channel owns the player, and a callback posted
            // after the player is gone does nothing.
            _player->setFinishedCallback([this] { audioPlayerDidFinishPlaying(); });
            if (_delegate != nullptr) _delegate->cdAudioSourceFileDidChange(this);
        }
    }
    if (_player) {
        // Settings made before a player existed are applied here; a muted channel gets gain 0 but
        // keeps its stored volume.
        _player->setVolume(_mute ? 0.0f : _volume);
        _player->setNumberOfLoops(_numberOfLoops);
    }
    _loaded = true;
}

void LongAudioSource::play() {
    // A disabled channel ignores play entirely, leaving its flags as they were.
    if (!_enabled) return;
    _systemPaused = false;
    _paused = false;
    _stopped = false;
    if (_player) _player->play();
}

void LongAudioSource::stop() {
    _paused = false;
    _stopped = true;
    if (_player) _player->stop();
}

void LongAudioSource::pause() {
    _paused = true;
    if (_player) _player->pause();
}

void LongAudioSource::rewind() {
    seekToStart();
    // A disabled channel stays silent.
    if (_enabled && _player) _player->play();
    _stopped = false;
}

void LongAudioSource::seekToStart() {
    _paused = false;
    if (_player) _player->setCurrentTime(0.0);
}

void LongAudioSource::resume() {
    if (_stopped) return;
    _paused = false;
    if (_player) _player->play();
}

bool LongAudioSource::isPlaying() const { return _loaded && _player && _player->isPlaying(); }

void LongAudioSource::setVolume(float volume) {
    _volume = volume;
    if (_loaded && !_mute && _player) _player->setVolume(volume);
}

void LongAudioSource::setMute(bool mute) {
    if (mute == _mute) return;
    if (_player) _player->setVolume(mute ? 0.0f : _volume);
    _mute = mute;
}

void LongAudioSource::setEnabled(bool enabled) {
    if (enabled == _enabled) return;
    _enabled = enabled;
    if (!enabled) {
        // Back to the start, silent: rewinding must not start a disabled channel.
        pause();
        seekToStart();
    }
}

void LongAudioSource::setNumberOfLoops(int64_t loops) {
    if (_player) _player->setNumberOfLoops(loops);
    _numberOfLoops = loops;
}

void LongAudioSource::audioPlayerDidFinishPlaying() {
    if (_delegate != nullptr) _delegate->cdAudioSourceDidFinishPlaying(this);
}

}  // namespace engine
