#pragma once
// A script of player input for a `ddz` run, one step a line:
//
//     <frame> tap <x> <y>       a finger down and up at (x, y), design points (origin bottom
//                               left, the 960 × 640 surface)
//     <frame> type <text>       the text typed, character by character (UTF-8, to the end of
//                               the line)
//     <frame> key return        the Return key
//     <frame> alert <button>    the native alert's button pressed (0 is the first)
//
// A step runs after <frame> frames have been presented (1 is after the first frame); steps
// of one frame run in their order. Blank lines and lines starting with '#' are skipped. A line
// that is none of these is refused with its file and line number.
//
// Main thread only.

#include <cstddef>
#include <string>
#include <vector>

namespace engine {
class GLViewImpl;
}

struct InputStep {
    enum class Kind { Tap, Type, KeyReturn, Alert };
    unsigned long frame = 0;
    Kind kind = Kind::Tap;
    float x = 0.0f;
    float y = 0.0f;
    std::string text;
    int button = 0;
    int line = 0;  // in the script, for messages
};

class InputScript {
  public:
    // Reads the script's text; false with `error` ("<name>:<line>: <why>") on the first bad line.
    bool parse(const std::string& text, const std::string& name, std::string& error);
    // Reads the file; false with `error` when it cannot be read or parsed.
    bool load(const std::string& path, std::string& error);

    const std::vector<InputStep>& steps() const { return _steps; }
    bool finished() const { return _next >= _steps.size(); }
    // The frame of the last step (0 for an empty script).
    unsigned long lastFrame() const;

    // Runs every step due once `presentedFrames` frames are shown, on the view.
    void runDue(unsigned long presentedFrames, engine::GLViewImpl* view);

    // One step on the view (what runDue does for each).
    static void perform(const InputStep& step, engine::GLViewImpl* view);

  private:
    std::vector<InputStep> _steps;
    std::size_t _next = 0;
};
