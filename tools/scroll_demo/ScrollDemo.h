#pragma once
// The scroll widgets' demonstration, shared by the scroll_demo program and its test: in the
// running scene it builds a 20-item list that snaps an item to its centre and a three-page
// view, then, in virtual time (the host runs the director's frames one by one, each a
// sixtieth of a second on the run loop's clock), flings the list with scripted touches, waits for
// the item to settle in the centre, draws a frame with the list's scroll bar showing and writes it
// as a PNG, and swipes the page view one page on. Every scroll event is logged, runs of SCROLLING
// and CONTAINER_MOVED folded into one line with their counts.
//
// Main thread only; the director must have a GL view whose context is current.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/platform/linux/FrameReadback.h"

namespace engine {
class Scene;
}

namespace scrolldemo {

// An RGBA frame, its bottom row first (as GL reads it).
using Frame = engine::FrameImage;

struct Host {
    // Runs one frame of the director in virtual time: the scheduler a sixtieth of a second
    // on, then the running scene drawn and presented.
    std::function<void()> drawFrame;
    // Reads back the frame just drawn.
    std::function<Frame()> readFrame;
};

struct Result {
    std::vector<std::string> log;
    // The item the list settled on, and how far its centre lies from the view's (points).
    std::ptrdiff_t centredItem = -1;
    float centreOffset = 0.0f;
    // The frame shown in the picture, and the list's vertical bar in it (window points).
    Frame picture;
    engine::Rect barRect;
    bool pictureWritten = false;
    std::string writeFailure;  // why the picture could not be written
    // The page view's page before and after the swipe.
    std::ptrdiff_t pageBefore = -1;
    std::ptrdiff_t pageAfter = -1;
};

// Runs the whole script in scene and writes the picture to pngPath.
Result run(engine::Scene* scene, const Host& host, const std::string& pngPath);

}  // namespace scrolldemo
