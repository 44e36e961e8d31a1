#include "app/InputScript.h"

#include <GLFW/glfw3.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/log/Log.h"
#include "engine/platform/linux/GLViewImpl.h"
#include "engine/platform/linux/TextInputLinux.h"
#include "game/Login/linux/Native_natv.h"

namespace {

constexpr std::streamsize kMaxScriptBytes = 1 << 20;
constexpr unsigned long kMaxFrame = 1000000;
// The one touch a script's taps are.
constexpr intptr_t kScriptTouchId = 1;

bool readWhole(const std::string& word, unsigned long max, unsigned long& value) {
    if (word.empty() || word.size() > 7) return false;
    for (const char c : word) {
        if (c < '0' || c > '9') return false;
    }
    value = std::strtoul(word.c_str(), nullptr, 10);
    return value <= max;
}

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
        if (i + static_cast<size_t>(length) > text.size()) return false;
        for (int k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
            if ((next & 0xC0) != 0x80) return false;
            point = (point << 6) | (next & 0x3Fu);
        }
        static const unsigned int kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (point < kSmallest[length] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) {
            return false;
        }
        points.push_back(point);
        i += static_cast<size_t>(length);
    }
    return true;
}

}  // namespace

bool InputScript::parse(const std::string& text, const std::string& name, std::string& error) {
    _steps.clear();
    _next = 0;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#') continue;
        const auto fail = [&](const std::string& why) {
            error = name + ":" + std::to_string(number) + ": " + why;
            _steps.clear();
            return false;
        };
        std::istringstream words(line.substr(start));
        std::string frameWord, verb;
        words >> frameWord >> verb;
        InputStep step;
        step.line = number;
        if (!readWhole(frameWord, kMaxFrame, step.frame) || step.frame == 0) {
            return fail("a step starts with its frame, a whole number from 1 to 1000000");
        }
        std::string rest;
        if (verb == "tap") {
            std::string x, y, extra;
            words >> x >> y >> extra;
            step.kind = InputStep::Kind::Tap;
            if (!readCoordinate(x, step.x) || !readCoordinate(y, step.y) || !extra.empty()) {
                return fail("tap takes two numbers, x and y in design points");
            }
        } else if (verb == "type") {
            step.kind = InputStep::Kind::Type;
            std::getline(words, rest);
            if (!rest.empty() && rest.front() == ' ') rest.erase(0, 1);
            std::vector<unsigned int> points;
            if (rest.empty() || !codePoints(rest, points)) {
                return fail("type takes the text to type (UTF-8)");
            }
            step.text = rest;
        } else if (verb == "key") {
            std::string key, extra;
            words >> key >> extra;
            if (key != "return" || !extra.empty()) return fail("the one key is \"return\"");
            step.kind = InputStep::Kind::KeyReturn;
        } else if (verb == "alert") {
            std::string index, extra;
            words >> index >> extra;
            unsigned long button = 0;
            if (!readWhole(index, 100, button) || !extra.empty()) {
                return fail("alert takes the button's index, a whole number");
            }
            step.kind = InputStep::Kind::Alert;
            step.button = static_cast<int>(button);
        } else {
            return fail("unknown step " + verb + " (tap, type, key or alert)");
        }
        _steps.push_back(step);
    }
    std::stable_sort(_steps.begin(), _steps.end(),
                     [](const InputStep& a, const InputStep& b) { return a.frame < b.frame; });
    return true;
}

bool InputScript::load(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read the input script " + path;
        return false;
    }
    std::string text(static_cast<size_t>(kMaxScriptBytes) + 1, '\0');
    in.read(&text[0], kMaxScriptBytes + 1);
    text.resize(static_cast<size_t>(in.gcount()));
    if (text.size() > static_cast<size_t>(kMaxScriptBytes)) {
        error = "the input script " + path + " is over 1 MiB";
        return false;
    }
    return parse(text, path, error);
}

unsigned long InputScript::lastFrame() const { return _steps.empty() ? 0 : _steps.back().frame; }

void InputScript::runDue(unsigned long presentedFrames, engine::GLViewImpl* view) {
    while (_next < _steps.size() && _steps[_next].frame <= presentedFrames) {
        perform(_steps[_next], view);
        ++_next;
    }
}

void InputScript::perform(const InputStep& step, engine::GLViewImpl* view) {
    if (view == nullptr) return;
    engine::TextInputLinux* input = view->getTextInput();
    switch (step.kind) {
        case InputStep::Kind::Tap: {
            // Design points to the view's pixels, origin top left, as the mouse gives them.
            const engine::Size design = view->getDesignResolutionSize();
            float xs[] = {step.x * view->getScaleX()};
            float ys[] = {(design.height - step.y) * view->getScaleY()};
            intptr_t ids[] = {kScriptTouchId};
            // A press on the field being edited is the field's own, as in a window.
            if (input && input->isOnEditingField(xs[0], ys[0])) return;
            if (input) input->beforeTouch();
            view->handleTouchesBegin(1, ids, xs, ys);
            view->handleTouchesEnd(1, ids, xs, ys);
            break;
        }
        case InputStep::Kind::Type: {
            std::vector<unsigned int> points;
            if (input == nullptr || !codePoints(step.text, points)) return;
            for (const unsigned int point : points) input->onCharacter(point);
            break;
        }
        case InputStep::Kind::KeyReturn:
            if (input) input->onKey(GLFW_KEY_ENTER, GLFW_PRESS, 0, [] { return std::string(); });
            break;
        case InputStep::Kind::Alert: {
            Native_natv* native = Native_natv::sharedInstance();
            if (native->alert() == nullptr || !native->alert()->shown) {
                engine::log("ddz: input script line %d: no alert is up", step.line);
                return;
            }
            native->alertViewClickedButtonAtIndex(step.button);
            break;
        }
    }
}
