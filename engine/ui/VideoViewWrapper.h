#pragma once
// The engine half of an embedded video player: it keeps the frame, the keep-ratio choice and
// the owner, opens one platform player per video, and turns the player's reports into the
// owner's play events. A platform VideoPlayerBackend shows the video. No screen creates one
// yet; it is ready for one.
//
// Main thread only.

#include <functional>
#include <memory>
#include <string>

#include "engine/core/Geometry.h"

namespace engine {
namespace ui {

// Who hears of the playback: playEvent (PLAYING, PAUSED, STOPPED, COMPLETED).
class VideoPlayerOwner {
  public:
    enum PlayEvent { PLAYING = 0, PAUSED = 1, STOPPED = 2, COMPLETED = 3 };
    virtual ~VideoPlayerOwner() = default;
    virtual void playEvent(int event) = 0;
};

// One platform player for one video. The wrapper calls these; the player reports back
// through VideoViewWrapper::playbackStateChanged and playbackFinished.
class VideoPlayerBackend {
  public:
    enum class State { STOPPED = 0, PLAYING = 1, PAUSED = 2, INTERRUPTED = 3, SEEKING = 4 };
    enum class Source { FILE, NETWORK };
    virtual ~VideoPlayerBackend() = default;
    // A file path or, for NETWORK, a URL streamed as it plays.
    virtual bool open(Source source, const std::string& location) = 0;
    virtual void setFrame(const Rect& frame) = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void stop() = 0;
    virtual void seekTo(float seconds) = 0;
    virtual void setVisible(bool visible) = 0;
    // True: the picture keeps its aspect inside the frame; false: it fills the frame.
    virtual void setKeepRatio(bool keepRatio) = 0;
    virtual void setFullScreen(bool fullScreen) = 0;
    virtual bool isFullScreen() const = 0;
    virtual State state() const = 0;
};

class VideoViewWrapper {
  public:
    using BackendFactory = std::function<std::unique_ptr<VideoPlayerBackend>()>;
    enum class Source { FILE = 0, NETWORK = 1 };

    // owner may be null (nobody hears); factory makes the player of each new video.
    VideoViewWrapper(VideoPlayerOwner* owner, BackendFactory factory);
    ~VideoViewWrapper();
    VideoViewWrapper(const VideoViewWrapper&) = delete;
    VideoViewWrapper& operator=(const VideoViewWrapper&) = delete;

    // Drops the current player (stopped first) and opens a new one for the video.
    void setURL(Source source, const std::string& url);
    // In points, origin top left; kept and given to the player now and at every play.
    void setFrame(int left, int top, int width, int height);
    void play();
    void pause();
    void stop();
    // Plays again only a paused video.
    void resume();
    void seekTo(float seconds);
    void setVisible(bool visible);
    void setKeepRatioEnabled(bool enabled);
    bool isKeepRatioEnabled() const { return _keepRatio; }
    void setFullScreenEnabled(bool enabled);
    // False without a player.
    bool isFullScreenEnabled() const;
    // The owner goes away: no more events.
    void clearOwner() { _owner = nullptr; }
    bool hasPlayer() const { return _player != nullptr; }

    // ---- Reported by the player -----------------------------------------------------------
    // The playback state changed: playing, paused and stopped become PLAYING, PAUSED and
    // STOPPED; other states report nothing.
    void playbackStateChanged();
    // The video ended by itself: COMPLETED, unless the player was stopped.
    void playbackFinished();

  private:
    void dropPlayer();
    void report(int event);

    VideoPlayerOwner* _owner;  // not owned
    BackendFactory _factory;
    std::unique_ptr<VideoPlayerBackend> _player;
    Rect _frame;
    bool _keepRatio = false;
};

}  // namespace ui
}  // namespace engine
