/*
 * Reads input scripts into a flat list of steps and plays them back against the running game, one
 * presented frame at a time. parse and load reset the playback state and fill _steps through
 * parseInto. parseInto follows include lines recursively through loadInto, tracks the open files
 * by device and inode to refuse cycles, and bounds nesting depth and step count. Each step holds
 * an absolute frame or an offset from the step before. runDue performs every due step, anchors
 * relative steps on the frame at which the previous step completed, and holds on a wait until its
 * text is shown or its bound runs out. endsRun and failure tell the caller when to stop and why.
 */
#include "app/InputScript.h"

#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <utility>

#include "app/AppDelegate.h"
#include "engine/app/Director.h"
#include "engine/core/IMEDispatcher.h"
#include "engine/core/RegularFile.h"
#include "engine/renderer/text/LabelProtocol.h"
#include "engine/scene/GLView.h"
#include "engine/scene/Node.h"
#include "engine/scene/ProtectedNode.h"
#include "engine/scene/Scene.h"
#include "engine/ui/TextEntryField.h"
#include "engine/ui/TextInputHost.h"
#include "game/Login/linux/Native_natv.h"

namespace {

// 1 MiB, the size the too-large message names.
constexpr size_t kMaxScriptBytes = 1 << 20;
constexpr unsigned long kMaxFrame = 1000000;
// Steps of one run, includes counted: a script including a script many times over stays
// within what a run can use.
constexpr size_t kMaxSteps = 100000;
// The one touch a script's taps are.
constexpr intptr_t kScriptTouchId = 1;

// Digits only and at most 7 of them, so strtoul cannot overflow and signs, spaces and hex are
// refused; for "+5" the caller strips the plus before passing "5".
bool readWhole(const std::string& word, unsigned long max, unsigned long& value) {
    if (word.empty() || word.size() > 7) return false;
    for (const char c : word) {
        if (c < '0' || c > '9') return false;
    }
    value = std::strtoul(word.c_str(), nullptr, 10);
    return value <= max;
}

// The whole word must parse: "12px" leaves end on 'p' and fails. "inf" and "nan" parse but fail
// isfinite, and a value out of float range sets errno.
bool readCoordinate(const std::string& word, float& value) {
    if (word.empty()) return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtof(word.c_str(), &end);
    return errno == 0 && *end == '\0' && std::isfinite(value);
}

// The code points of UTF-8 text; false for text that is not well-formed UTF-8 (overlong
// forms, surrogates and values past U+10FFFF included).
bool codePoints(const std::string& text, std::vector<unsigned int>& points) {
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        int length = 0;
        unsigned int point = 0;
        if (lead < 0x80) {
            length = 1;
            point = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2;
            point = lead & 0x1Fu;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            point = lead & 0x0Fu;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            point = lead & 0x07u;
        } else {
            return false;
        }
        // A sequence cut off by the end of the text is refused.
        if (i + static_cast<size_t>(length) > text.size()) return false;
        for (int k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
            if ((next & 0xC0) != 0x80) return false;
            point = (point << 6) | (next & 0x3Fu);
        }
        // The smallest code point each length may encode, indexed by length. Example: C0 80
        // decodes to 0 with length 2, which is below 0x80, so it is refused as overlong.
        static const unsigned int kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (point < kSmallest[length] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) {
            return false;
        }
        points.push_back(point);
        i += static_cast<size_t>(length);
    }
    return true;
}

bool isUtf8Text(const std::string& text) {
    std::vector<unsigned int> points;
    // Empty text is refused as well, so every type and wait step has something to send or match.
    return !text.empty() && codePoints(text, points);
}

// The characters of well-formed UTF-8 text, each as its bytes: what a keyboard sends one at a
// time.
std::vector<std::string> characters(const std::string& text) {
    std::vector<std::string> each;
    for (const char c : text) {
        const bool continues = (static_cast<unsigned char>(c) & 0xC0) == 0x80;
        // A continuation byte joins the character begun before it, and the text was already
        // checked, so each element is one code point. Example: "é!" gives "é" and "!".
        if (continues && !each.empty()) {
            each.back() += c;
        } else {
            each.emplace_back(1, c);
        }
    }
    return each;
}

// Whether a point lies on the design surface, its edges included: a tap anywhere else would
// reach no part of the screen.
bool onDesignSurface(float x, float y) {
    return x >= 0.0f && x <= AppDelegate::kDesignWidth && y >= 0.0f &&
           y <= AppDelegate::kDesignHeight;
}

// What follows the first space of the words' stream, to the end of the line.
std::string restOfLine(std::istringstream& words) {
    std::string rest;
    std::getline(words, rest);
    // Only the one space that separated the words is dropped, so any further leading spaces in
    // typed text are kept.
    if (!rest.empty() && rest.front() == ' ') rest.erase(0, 1);
    return rest;
}

std::string withoutTrailingBlanks(std::string text) {
    const size_t end = text.find_last_not_of(" \t");
    // A string of blanks only becomes empty.
    text.erase(end == std::string::npos ? 0 : end + 1);
    return text;
}

// What a script file holds, and which file it is (device and inode, to see an include come
// back); false with `why` when it is not a regular file of at most kMaxScriptBytes. It is read
// without waiting, so that a named pipe cannot hold the program before its first frame.
bool readScriptFile(const std::string& path, std::string& text, std::pair<dev_t, ino_t>& identity,
                    std::string& why) {
    engine::RegularFileContents file = engine::readRegularFile(path, kMaxScriptBytes);
    struct stat st;
    if (file.status == engine::RegularFileStatus::NotRegular) {
        why = "the input script " + path + " is not a regular file";
    } else if (file.status == engine::RegularFileStatus::TooLarge) {
        why = "the input script " + path + " is over 1 MiB";
    } else if (!file.read() || stat(path.c_str(), &st) != 0) {
        why = "cannot read the input script " + path;
    } else {
        identity = {st.st_dev, st.st_ino};
        text = std::move(file.bytes);
        return true;
    }
    return false;
}

// The directory part of a script's name, ending in '/', or "" for a name without one.
std::string directoryOf(const std::string& name) {
    const size_t slash = name.find_last_of('/');
    // Example: "dir/a.txt" gives "dir/", so a relative include resolves beside the file that
    // includes it.
    return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

// Whether a visible node under `node` (itself included) is a label holding the text.
bool showsText(const engine::Node* node, const std::string& text) {
    // An invisible or fully transparent node hides its whole subtree, so text beneath it does not
    // count as shown; labels match by substring.
    if (node == nullptr || !node->isVisible() || node->getDisplayedOpacity() == 0) return false;
    if (const auto* label = dynamic_cast<const engine::LabelProtocol*>(node)) {
        if (label->getString().find(text) != std::string::npos) return true;
    }
    for (const engine::Node* child : node->getChildren()) {
        if (showsText(child, text)) return true;
    }
    // Protected children are not among getChildren, so they are searched separately.
    if (const auto* host = dynamic_cast<const engine::ProtectedNode*>(node)) {
        for (const engine::Node* child : host->getProtectedChildren()) {
            if (showsText(child, text)) return true;
        }
    }
    return false;
}

// What the field being edited still holds, as its backspace sees it: the field's text (its dots,
// for a password) and composing run, or the text the view's keyboard receiver reports.
std::string editedContent() {
    // The current text field is preferred; the IME dispatcher's text is used only when no field is
    // responding.
    if (const engine::ui::TextEntryField* field = engine::ui::TextResponder::current()) {
        return field->displayText();
    }
    return engine::IMEDispatcher::sharedDispatcher()->getContentText();
}

// Backspace through the keyboard's entry, as a held key repeats it, until the field being
// edited holds nothing; false when a backspace takes nothing away before then (a field that
// does not take it), which would otherwise hold the key down forever.
bool backspaceUntilEmpty() {
    std::string left = editedContent();
    while (!left.empty()) {
        engine::ui::TextResponder::deleteBackward();
        std::string now = editedContent();
        // Content is compared after each backspace, so a field that ignores backspace ends the
        // step with false instead of looping.
        if (now == left) return false;
        left = std::move(now);
    }
    return true;
}

}  // namespace

// The state of one reading: the files being read (to refuse an include that comes back), and
// when the last step read runs.
struct InputScript::Reading {
    // The chain of files open right now, pushed and popped around each include, so the same file
    // included twice in sequence is allowed and only a file inside its own include chain is
    // refused.
    std::vector<std::pair<dev_t, ino_t>> files;
    // The frame the last step read runs at the earliest.
    unsigned long earliest = 0;
    // Whether a wait came before: absolute frames no longer say when a step runs.
    bool afterWait = false;
};

// On failure, any steps read so far are dropped, so a half-read script never plays; _loaded gates
// endsRun and failure.
bool InputScript::parse(const std::string& text, const std::string& name, std::string& error) {
    _steps.clear();
    _next = 0;
    _anchor = 0;
    _failure.clear();
    Reading reading;
    _loaded = parseInto(reading, text, name, error);
    if (!_loaded) _steps.clear();
    return _loaded;
}

bool InputScript::load(const std::string& path, std::string& error) {
    _steps.clear();
    _next = 0;
    _anchor = 0;
    _failure.clear();
    Reading reading;
    // The top-level file has an empty location prefix, so its own errors start with its name.
    _loaded = loadInto(reading, path, "", error);
    if (!_loaded) _steps.clear();
    return _loaded;
}

bool InputScript::loadInto(Reading& reading, const std::string& path, const std::string& includedAt,
                           std::string& error) {
    std::string text;
    std::pair<dev_t, ino_t> identity;
    if (!readScriptFile(path, text, identity, error)) {
        // The including line's "file:line: " is prefixed, so a nested error reads from the include
        // down to the cause.
        error = includedAt + error;
        return false;
    }
    for (const auto& open : reading.files) {
        if (open == identity) {
            error = includedAt + "the input script " + path + " includes itself (an include cycle)";
            return false;
        }
    }
    reading.files.push_back(identity);
    const bool parsed = parseInto(reading, text, path, error);
    // Popped after the file is parsed, so only files still open count for cycle detection.
    reading.files.pop_back();
    return parsed;
}

bool InputScript::parseInto(Reading& reading, const std::string& text, const std::string& name,
                            std::string& error) {
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        // Lines ending in CRLF are read like LF lines.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#') continue;
        const std::string where = name + ":" + std::to_string(number) + ": ";
        const auto fail = [&](const std::string& why) {
            error = where + why;
            return false;
        };
        std::istringstream words(line.substr(start));
        std::string when, verb;
        words >> when;
        if (when == "include") {
            const std::string file = withoutTrailingBlanks(restOfLine(words));
            if (file.empty()) return fail("include takes the file of a script");
            // reading.files holds every open file, so once kMaxIncludeDepth files are open another
            // include is refused.
            if (reading.files.size() >= static_cast<size_t>(kMaxIncludeDepth)) {
                return fail("includes nest deeper than " + std::to_string(kMaxIncludeDepth) +
                            " scripts");
            }
            // A leading '/' makes the path absolute; any other path is taken relative to the
            // directory of the including script.
            const std::string path = file.front() == '/' ? file : directoryOf(name) + file;
            if (!loadInto(reading, path, where, error)) return false;
            continue;
        }
        words >> verb;
        InputStep step;
        step.file = name;
        step.line = number;
        step.relative = !when.empty() && when.front() == '+';
        if (step.relative) {
            if (!readWhole(when.substr(1), kMaxFrame, step.frame)) {
                return fail("+ takes the frames after the step before, a whole number from 0 to " +
                            std::to_string(kMaxFrame));
            }
            // earliest is only a lower bound for a relative step, because the step before may
            // finish late. Example: a step at frame 10 followed by "+5" gives earliest 15.
            step.earliest = reading.earliest + step.frame;
        } else {
            if (!readWhole(when, kMaxFrame, step.frame) || step.frame == 0) {
                return fail("a step starts with its frame, a whole number from 1 to " +
                            std::to_string(kMaxFrame) + ", or +N");
            }
            // A wait can finish at any frame within its bound, so absolute frames after it are
            // refused.
            if (reading.afterWait) {
                return fail(
                    "after a wait, steps are placed with +N (frames after the step "
                    "before), not at frame " +
                    when);
            }
            // Equal frames are allowed, and such steps run in the same call of runDue in written
            // order.
            if (step.frame < reading.earliest) {
                return fail("frame " + when + " comes before the step before it (frame " +
                            std::to_string(reading.earliest) + "): steps are written in order");
            }
            step.earliest = step.frame;
        }
        if (verb == "tap") {
            std::string x, y, extra;
            words >> x >> y >> extra;
            step.kind = InputStep::Kind::Tap;
            if (!readCoordinate(x, step.x) || !readCoordinate(y, step.y) || !extra.empty()) {
                return fail("tap takes two numbers, x and y in design points");
            }
            if (!onDesignSurface(step.x, step.y)) {
                return fail("tap " + x + " " + y + " is off the design surface: x runs from 0 to " +
                            std::to_string(static_cast<int>(AppDelegate::kDesignWidth)) +
                            ", y from 0 to " +
                            std::to_string(static_cast<int>(AppDelegate::kDesignHeight)));
            }
        } else if (verb == "type") {
            step.kind = InputStep::Kind::Type;
            step.text = restOfLine(words);
            if (!isUtf8Text(step.text)) return fail("type takes the text to type (UTF-8)");
        } else if (verb == "type-env") {
            step.kind = InputStep::Kind::Type;
            words >> step.variable;
            const std::string fallback = restOfLine(words);
            if (step.variable.empty()) {
                return fail("type-env takes the name of an environment variable");
            }
            const char* value = std::getenv(step.variable.c_str());
            // A variable set to the empty string counts as unset, so the fallback is used.
            step.text = value != nullptr && *value != '\0' ? value : fallback;
            // The value is never shown: it may be a password.
            if (step.text.empty()) {
                return fail("type-env: " + step.variable + " is not set and no default is given");
            }
            if (!isUtf8Text(step.text)) {
                return fail("type-env: the value of " + step.variable + " is not UTF-8 text");
            }
        } else if (verb == "key") {
            std::string key, extra;
            words >> key >> extra;
            if (key != "return" || !extra.empty()) return fail("the one key is \"return\"");
            step.kind = InputStep::Kind::KeyReturn;
        } else if (verb == "clear") {
            std::string extra;
            words >> extra;
            if (!extra.empty()) return fail("clear takes nothing after it");
            step.kind = InputStep::Kind::Clear;
        } else if (verb == "alert") {
            std::string index, extra;
            words >> index >> extra;
            unsigned long button = 0;
            // The index is limited to 0 through 100 here; whether the alert has that button is
            // checked only when the step runs.
            if (!readWhole(index, 100, button) || !extra.empty()) {
                return fail("alert takes the button's index, a whole number");
            }
            step.kind = InputStep::Kind::Alert;
            step.button = static_cast<int>(button);
        } else if (verb == "wait") {
            std::string frames;
            words >> frames;
            step.kind = InputStep::Kind::Wait;
            step.text = withoutTrailingBlanks(restOfLine(words));
            // The wait's text is required; the bound counts frames from the frame at which the
            // wait became due.
            if (!readWhole(frames, kMaxFrame, step.bound) || step.bound == 0 ||
                !isUtf8Text(step.text)) {
                return fail("wait takes the most frames it waits, a whole number from 1 to " +
                            std::to_string(kMaxFrame) + ", and the text it waits for");
            }
            reading.afterWait = true;
        } else {
            return fail("unknown step " + verb +
                        " (tap, type, type-env, key, clear, alert or wait)");
        }
        // _steps is shared across every included file, so the limit counts all steps of the run.
        if (_steps.size() >= kMaxSteps) {
            return fail("more than " + std::to_string(kMaxSteps) + " steps");
        }
        // Updated only after the step is fully checked, so the next step is ordered against this
        // one.
        reading.earliest = step.earliest;
        _steps.push_back(std::move(step));
    }
    return true;
}

bool InputScript::fitsIn(unsigned long lastFrame, std::string& error) const {
    // A lastFrame of 0 accepts every script.
    if (lastFrame == 0) return true;
    for (const InputStep& step : _steps) {
        // Relative steps are checked by their lower bound, so a script that passes here may still
        // be cut off by waits that finish late.
        if (step.earliest > lastFrame) {
            error = step.file + ":" + std::to_string(step.line) + ": this step runs at frame " +
                    std::to_string(step.earliest) + (step.relative ? " at the earliest" : "") +
                    ", after the run's last frame " + std::to_string(lastFrame) + " (--frames)";
            return false;
        }
    }
    return true;
}

// The last step's earliest frame, or 0 for a script with no steps.
unsigned long InputScript::lastFrame() const { return _steps.empty() ? 0 : _steps.back().earliest; }

unsigned long InputScript::dueFrame() const {
    // Requires _next to be in range; callers check finished() first. Example: anchor 40 and a "+5"
    // step give due frame 45.
    const InputStep& step = _steps[_next];
    return step.relative ? _anchor + step.frame : step.frame;
}

void InputScript::runDue(unsigned long presentedFrames, engine::GLView* view) {
    // Several steps may run in one call when they are due at the same or earlier frames.
    while (_failure.empty() && !finished() && dueFrame() <= presentedFrames) {
        const InputStep& step = _steps[_next];
        if (step.kind == InputStep::Kind::Wait) {
            if (!isShown(step.text)) {
                const unsigned long due = dueFrame();
                // Example: a wait due at 100 with bound 30 fails at frame 130 if its text is still
                // missing. Before that, the return leaves _next on the wait, so it is checked
                // again on the next call.
                if (presentedFrames - due >= step.bound) {
                    _failure = step.file + ":" + std::to_string(step.line) + ": \"" + step.text +
                               "\" was not shown within " + std::to_string(step.bound) +
                               " frames (frames " + std::to_string(due) + " to " +
                               std::to_string(presentedFrames) + ")";
                }
                return;
            }
        } else {
            const std::string why = perform(step, view);
            if (!why.empty()) {
                _failure = step.file + ":" + std::to_string(step.line) + ": " + why + " (frame " +
                           std::to_string(presentedFrames) + ")";
                return;
            }
        }
        // The anchor is the frame at which this step completed, not when it was due, so a late
        // wait moves every following relative step later by the same amount.
        _anchor = presentedFrames;
        ++_next;
    }
}

bool InputScript::endsRun(unsigned long presentedFrames) const {
    if (!_loaded) return false;
    // A loaded script ends the run on a failure, or kTailFrames after its last step completed; an
    // unloaded one never ends it.
    return !_failure.empty() || (finished() && presentedFrames >= _anchor + kTailFrames);
}

std::string InputScript::failure(unsigned long presentedFrames) const {
    if (!_loaded || !_failure.empty() || finished()) return _failure;
    const InputStep& step = _steps[_next];
    std::string failure = step.file + ":" + std::to_string(step.line) +
                          ": the run ended at frame " + std::to_string(presentedFrames) + " ";
    // If the run stopped with the script unfinished, the message names the pending step and says
    // whether a wait was already in progress.
    if (step.kind == InputStep::Kind::Wait && dueFrame() <= presentedFrames) {
        return failure + "while waiting for \"" + step.text + "\"";
    }
    return failure + "before this step ran";
}

bool InputScript::isShown(const std::string& text) {
    if (text.empty()) return false;
    // A native alert's title or message counts first, and both match by substring.
    if (const Native_natv* native = Native_natv::instanceIfAny()) {
        const Native_natv::Alert* alert = native->alert();
        if (alert != nullptr && alert->shown &&
            (alert->title.find(text) != std::string::npos ||
             alert->message.find(text) != std::string::npos)) {
            return true;
        }
    }
    const engine::Director* director = engine::Director::getInstance();
    // The notification node is searched as well as the running scene.
    return showsText(director->getRunningScene(), text) ||
           showsText(director->getNotificationNode(), text);
}

std::string InputScript::perform(const InputStep& step, engine::GLView* view) {
    namespace responder = engine::ui::TextResponder;
    switch (step.kind) {
        case InputStep::Kind::Tap: {
            if (view == nullptr) return "there is no view to tap";
            // Design points to the view's pixels, origin top left, as the mouse gives them.
            const engine::Size design = view->getDesignResolutionSize();
            float xs[] = {step.x * view->getScaleX()};
            // Flips to a top-left origin. Example: design height 640, y 40 and scale 2 give pixel
            // y (640 − 40) × 2 = 1200.
            float ys[] = {(design.height - step.y) * view->getScaleY()};
            intptr_t ids[] = {kScriptTouchId};
            // A press on the field being edited is the field's own, as in a window.
            if (responder::isOnEditingField(xs[0], ys[0])) return "";
            // Editing is ended before the touch is delivered, as a click elsewhere in a window
            // would end it.
            responder::endEditingForTouch();
            // A begin and end at the same point, with nothing in between, make a tap.
            view->handleTouchesBegin(1, ids, xs, ys);
            view->handleTouchesEnd(1, ids, xs, ys);
            return "";
        }
        case InputStep::Kind::Type:
            // Never the text itself: it may be a password.
            if (responder::holder() == responder::Holder::NONE) {
                return "no field is being edited to type into";
            }
            // Sent one code point at a time, as keystrokes arrive.
            for (const std::string& character : characters(step.text)) {
                responder::insertText(character);
            }
            return "";
        case InputStep::Kind::KeyReturn:
            if (responder::holder() == responder::Holder::NONE) {
                return "no field is being edited for the Return key";
            }
            responder::insertReturn();
            return "";
        case InputStep::Kind::Clear:
            // Never what the field held: it may be a password.
            if (responder::holder() == responder::Holder::NONE) {
                return "no field is being edited to clear";
            }
            return backspaceUntilEmpty() ? "" : "the field being edited does not empty";
        case InputStep::Kind::Alert: {
            Native_natv* native = Native_natv::instanceIfAny();
            const Native_natv::Alert* alert = native != nullptr ? native->alert() : nullptr;
            const std::string button = "button " + std::to_string(step.button);
            if (alert == nullptr || !alert->shown) return "no alert is up for " + button;
            const size_t buttons = alert->buttons.size();
            // Example: for an alert with 2 buttons and step button 3, the reason says it has 2
            // buttons (0 to 1), not button 3.
            if (static_cast<size_t>(step.button) >= buttons) {
                const std::string has = buttons == 0 ? "no buttons"
                                        : buttons == 1
                                            ? "1 button (0)"
                                            : std::to_string(buttons) + " buttons (0 to " +
                                                  std::to_string(buttons - 1) + ")";
                return "the alert \"" + alert->title + "\" has " + has + ", not " + button;
            }
            native->alertViewClickedButtonAtIndex(step.button);
            return "";
        }
        // Waits are resolved in runDue and never reach perform's actions.
        case InputStep::Kind::Wait:
            break;
    }
    return "";
}
