#pragma once
// A script of player input for a `ddz` run, one step a line:
//
//     <when> tap <x> <y>        a finger down and up at (x, y), design points (origin bottom
//                               left, on the 960 × 640 surface, its edges included)
//     <when> type <text>        the text typed into the field being edited, character by
//                               character (UTF-8, to the end of the line)
//     <when> type-env <NAME> [<default>]
//                               the value of the environment variable NAME typed (the default,
//                               to the end of the line, when NAME is unset or empty); the value
//                               is read when the script is loaded and never written anywhere,
//                               so a password can come from the environment instead of a file
//     <when> key return         the Return key, in the field being edited
//     <when> clear              the field being edited emptied as a held backspace empties it:
//                               backspace after backspace through the keyboard's own entry,
//                               until nothing is left (a composing run first); an empty field
//                               stays empty. A script types into a box that may hold a
//                               remembered value (the sign-in panel's account) after it.
//     <when> alert <button>     the native alert's button pressed (0 is the first)
//     <when> wait <frames> <text>
//                               holds the script until the text (to the end of the line) is on
//                               the screen: in a visible label of the running scene or of the
//                               native overlay (alerts, web views' addresses), or in the native
//                               alert; the run fails when it is not there within <frames> frames
//     include <file>            the steps of another script, at this place (a relative name is
//                               taken from this script's directory)
//
// <when> is a frame, a whole number: the step runs once that many frames have been presented
// (1 is after the first frame); or +N: N frames after the step before it ran, or after the
// wait before it saw its text (+0: at once). Steps run in the order they are written, so an
// absolute frame before the step before it is refused; after a wait, the moment a step runs is
// only known relative to it, so there every step is placed with +N. Blank lines and lines
// starting with '#' are skipped.
//
// A script that cannot run as written is refused before the run, with one line naming the file
// and line ("<file>:<line>: <why>"): a line that is none of the above, a script that is not a
// regular file (a named pipe or a device is never opened for reading, so it cannot hold the
// program), an include that comes back to a script including it or that nests deeper than
// kMaxIncludeDepth, a variable that is neither set nor given a default, a tap off the design
// surface, and (fitsIn) a step that could only run after the run's last frame. At run time a
// step that cannot act, a wait whose text does not come, or a run that ends before the script
// does, fails the run with one such line (failure()): a type or a Return with nothing being
// edited, a clear with nothing being edited or of a field that keeps its text, an alert button
// with no alert up or past the alert's buttons. A step that did nothing never passes for one
// that did, so a script that no longer matches the screens fails where it went astray instead
// of running on blind.
//
// Main thread only.

#include <cstddef>
#include <string>
#include <vector>

namespace engine {
class GLView;
}

struct InputStep {
    enum class Kind { Tap, Type, KeyReturn, Clear, Alert, Wait };
    // When the step runs: after `frame` presented frames, or `frame` frames after the step
    // before it when `relative`.
    unsigned long frame = 0;
    bool relative = false;
    // The frame the step runs at when nothing before it waits longer than it must: its frame
    // when no wait comes before it.
    unsigned long earliest = 0;
    Kind kind = Kind::Tap;
    float x = 0.0f;
    float y = 0.0f;
    // The text typed, or waited for.
    std::string text;
    // The variable a typed text came from, for messages ("" for text written in the script).
    std::string variable;
    int button = 0;
    // How many frames a wait holds at most.
    unsigned long bound = 0;
    // Where the step is written, for messages.
    std::string file;
    int line = 0;
};

class InputScript {
  public:
    // How deep includes nest: a script, what it includes, and so on.
    static constexpr int kMaxIncludeDepth = 8;
    // The frames a run goes on after the script's last step (a second of the game's clock),
    // so that what the step brought is drawn before the run ends.
    static constexpr unsigned long kTailFrames = 60;

    // Reads the script's text; false with `error` ("<name>:<line>: <why>") on the first bad
    // line. Includes are taken from the directory of `name`.
    bool parse(const std::string& text, const std::string& name, std::string& error);
    // Reads the file; false with `error` when it cannot be read or parsed.
    bool load(const std::string& path, std::string& error);
    // False with `error` naming the first step that cannot run before frame `lastFrame` (the
    // run's last frame; 0 for a run without one).
    bool fitsIn(unsigned long lastFrame, std::string& error) const;

    const std::vector<InputStep>& steps() const { return _steps; }
    bool finished() const { return _next >= _steps.size(); }
    // The frame the last step runs at the earliest (0 for an empty script).
    unsigned long lastFrame() const;

    // Runs every step due once `presentedFrames` frames are shown, on the view; a wait holds
    // the steps after it until its text is shown, or fails the script when its frames are out;
    // a step that cannot act fails the script.
    void runDue(unsigned long presentedFrames, engine::GLView* view);
    // Whether the run should end: the script failed, or it finished kTailFrames ago. Never for
    // a script that was not loaded.
    bool endsRun(unsigned long presentedFrames) const;
    // Why the script did not run to its end ("<file>:<line>: <why>"), once the run is over
    // after `presentedFrames` frames; empty when it did.
    std::string failure(unsigned long presentedFrames) const;

    // One step on the view (what runDue does for each step but a wait): empty when it acted,
    // else why it could not (never the text a step types).
    static std::string perform(const InputStep& step, engine::GLView* view);
    // Whether the text is on the screen, as a wait looks for it.
    static bool isShown(const std::string& text);

  private:
    struct Reading;
    bool parseInto(Reading& reading, const std::string& text, const std::string& name,
                   std::string& error);
    bool loadInto(Reading& reading, const std::string& path, const std::string& includedAt,
                  std::string& error);
    // The frame the next step is due at.
    unsigned long dueFrame() const;

    std::vector<InputStep> _steps;
    bool _loaded = false;
    std::size_t _next = 0;
    // The frame the step before the next one ran at (a wait: saw its text).
    unsigned long _anchor = 0;
    std::string _failure;
};
