#pragma once
// A video player for tests: it keeps a player's state machine (stopped, playing, paused) and
// reports each change to the wrapper as a platform player does; a test plays the video to its
// end with finish(). Every call is logged by name, e.g. "open network http://v/", "frame 10".

#include <string>
#include <vector>

#include "engine/ui/VideoViewWrapper.h"

namespace test_support {

class FakeVideoPlayer : public engine::ui::VideoPlayerBackend {
  public:
    FakeVideoPlayer(engine::ui::VideoViewWrapper** reportTo, std::vector<std::string>* callLog)
        : _reportTo(reportTo), calls(callLog) {}

    bool open(Source source, const std::string& location) override {
        calls->push_back(std::string("open ") + (source == Source::NETWORK ? "network " : "file ") +
                         location);
        return !location.empty();
    }
    void setFrame(const engine::Rect& frame) override {
        calls->push_back("frame " + std::to_string(static_cast<int>(frame.origin.x)));
    }
    void play() override {
        calls->push_back("play");
        change(State::PLAYING);
    }
    void pause() override {
        calls->push_back("pause");
        if (_state == State::PLAYING) change(State::PAUSED);
    }
    void stop() override {
        calls->push_back("stop");
        change(State::STOPPED);
    }
    void seekTo(float seconds) override {
        calls->push_back("seek " + std::to_string(static_cast<int>(seconds)));
    }
    void setVisible(bool visible) override { calls->push_back(visible ? "shown" : "hidden"); }
    void setKeepRatio(bool keepRatio) override {
        calls->push_back(keepRatio ? "aspect fit" : "fill");
    }
    void setFullScreen(bool fullScreen) override { _fullScreen = fullScreen; }
    bool isFullScreen() const override { return _fullScreen; }
    State state() const override { return _state; }

    // The video reaches its end while playing.
    void finish() {
        if (*_reportTo) (*_reportTo)->playbackFinished();
    }

  private:
    void change(State next) {
        if (next == _state) return;
        _state = next;
        if (*_reportTo) (*_reportTo)->playbackStateChanged();
    }

    engine::ui::VideoViewWrapper** _reportTo;

  public:
    std::vector<std::string>* calls;

  private:
    State _state = State::STOPPED;
    bool _fullScreen = false;
};

}  // namespace test_support
