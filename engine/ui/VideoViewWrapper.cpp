/*
 * Holds at most one platform video player, made by the factory on each setURL, and forwards play,
 * pause, seek and display calls to it. These calls do nothing while no player exists. The frame
 * and keep-ratio choice are kept here so that a newly opened player starts with them. The player
 * reports back through playbackStateChanged and playbackFinished, which become owner events.
 */
#include "engine/ui/VideoViewWrapper.h"

#include <utility>

#include "engine/log/Log.h"

namespace engine {
namespace ui {

VideoViewWrapper::VideoViewWrapper(VideoPlayerOwner* owner, BackendFactory factory)
    : _owner(owner), _factory(std::move(factory)) {}

VideoViewWrapper::~VideoViewWrapper() {
    // Cleared first so that any report raised while the player stops reaches no owner.
    _owner = nullptr;
    dropPlayer();
}

void VideoViewWrapper::dropPlayer() {
    if (!_player) return;
    // Set aside first: the player's stop may report, and must not reach a half-gone one.
    std::unique_ptr<VideoPlayerBackend> old = std::move(_player);
    old->stop();
    old->setVisible(false);
}

void VideoViewWrapper::setURL(Source source, const std::string& url) {
    // The old player is dropped before the new one is made; if creating or opening fails, the
    // wrapper is left with none.
    dropPlayer();
    std::unique_ptr<VideoPlayerBackend> player = _factory ? _factory() : nullptr;
    if (!player) {
        log("VideoViewWrapper: no video player on this platform");
        return;
    }
    const auto kind = source == Source::NETWORK ? VideoPlayerBackend::Source::NETWORK
                                                : VideoPlayerBackend::Source::FILE;
    if (!player->open(kind, url)) {
        log("VideoViewWrapper: the video cannot be opened");
        return;
    }
    player->setKeepRatio(_keepRatio);
    player->setFrame(_frame);
    // Stored only after opening has succeeded and the settings have been applied.
    _player = std::move(player);
}

void VideoViewWrapper::setFrame(int left, int top, int width, int height) {
    _frame = Rect(static_cast<float>(left), static_cast<float>(top), static_cast<float>(width),
                  static_cast<float>(height));
    if (_player) _player->setFrame(_frame);
}

void VideoViewWrapper::play() {
    if (!_player) return;
    // The frame is sent again before each play.
    _player->setFrame(_frame);
    _player->play();
}

void VideoViewWrapper::pause() {
    if (_player) _player->pause();
}

void VideoViewWrapper::stop() {
    if (_player) _player->stop();
}

void VideoViewWrapper::resume() {
    // Only a paused player is restarted; a stopped one stays stopped.
    if (_player && _player->state() == VideoPlayerBackend::State::PAUSED) _player->play();
}

void VideoViewWrapper::seekTo(float seconds) {
    if (_player) _player->seekTo(seconds);
}

void VideoViewWrapper::setVisible(bool visible) {
    if (_player) _player->setVisible(visible);
}

void VideoViewWrapper::setKeepRatioEnabled(bool enabled) {
    _keepRatio = enabled;
    if (_player) _player->setKeepRatio(enabled);
}

void VideoViewWrapper::setFullScreenEnabled(bool enabled) {
    if (_player) _player->setFullScreen(enabled);
}

bool VideoViewWrapper::isFullScreenEnabled() const {
    return _player ? _player->isFullScreen() : false;
}

void VideoViewWrapper::report(int event) {
    if (_owner) _owner->playEvent(event);
}

void VideoViewWrapper::playbackStateChanged() {
    if (!_player) return;
    switch (_player->state()) {
        case VideoPlayerBackend::State::PLAYING:
            report(VideoPlayerOwner::PLAYING);
            break;
        case VideoPlayerBackend::State::PAUSED:
            report(VideoPlayerOwner::PAUSED);
            break;
        case VideoPlayerBackend::State::STOPPED:
            report(VideoPlayerOwner::STOPPED);
            break;
        // Other states report nothing.
        default:
            break;
    }
}

void VideoViewWrapper::playbackFinished() {
    // A finish arriving while stopped, such as after stop, is not reported as completed.
    if (_player && _player->state() != VideoPlayerBackend::State::STOPPED) {
        report(VideoPlayerOwner::COMPLETED);
    }
}

}  // namespace ui
}  // namespace engine
