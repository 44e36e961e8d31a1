/*
 * Runs the simulated on-screen keyboard and turns GLFW text input into calls on ui::TextResponder.
 * showKeyboard and hideKeyboard build the keyboard's begin and end frames in design units and post
 * will and did notifications through the notification centre. observeKeyboard, called from both
 * constructors, relays those four notifications to the IME dispatcher, and the destructor removes
 * the relays. The keyboard height is either fixed in design units or converted from points through
 * the view each time it is asked for.
 */
#include "engine/platform/linux/TextInputLinux.h"

#include <GLFW/glfw3.h>

#include <algorithm>
#include <any>
#include <cmath>
#include <utility>

#include "engine/core/NotificationCenter.h"
#include "engine/scene/GLView.h"

namespace engine {

// Picks one, two, three or four bytes by range; for example U+00E9 gives 0xC0|(0xE9>>6)=0xC3 and
// 0x80|(0xE9&0x3F)=0xA9. A value above 0x10FFFF matches no branch and returns empty.
std::string utf8FromCodepoint(unsigned int c) {
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c >= 0xD800 && c <= 0xDFFF) {
        return "";
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c <= 0x10FFFF) {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

TextInputLinux::TextInputLinux(float keyboardHeight, const Size& designSize)
    : _keyboardHeight(keyboardHeight), _designSize(designSize) {
    observeKeyboard();
}

TextInputLinux::TextInputLinux(float keyboardPoints, const GLView* view)
    : _keyboardHeight(keyboardPoints), _view(view) {
    observeKeyboard();
}

TextInputLinux::~TextInputLinux() { NotificationCenter::getInstance().removeObserversOf(this); }

void TextInputLinux::observeKeyboard() {
    using Dispatch = void (IMEDispatcher::*)(IMEKeyboardNotificationInfo&);
    const std::pair<const char*, Dispatch> relays[] = {
        {kKeyboardWillShow, &IMEDispatcher::dispatchKeyboardWillShow},
        {kKeyboardDidShow, &IMEDispatcher::dispatchKeyboardDidShow},
        {kKeyboardWillHide, &IMEDispatcher::dispatchKeyboardWillHide},
        {kKeyboardDidHide, &IMEDispatcher::dispatchKeyboardDidHide},
    };
    for (const auto& [name, dispatch] : relays) {
        NotificationCenter::getInstance().addObserver(
            name, this, [dispatch = dispatch](const Notification& notification) {
                // A notification whose object is not KeyboardFrames is ignored; the copy is made
                // because the dispatcher takes a non-const reference.
                const auto* posted = std::any_cast<KeyboardFrames>(&notification.object);
                if (posted == nullptr) return;
                KeyboardFrames info = *posted;
                (IMEDispatcher::sharedDispatcher()->*dispatch)(info);
            });
    }
}

Size TextInputLinux::designSize() const {
    return _view ? _view->getDesignResolutionSize() : _designSize;
}

float TextInputLinux::keyboardHeight() const {
    if (_view == nullptr) return _keyboardHeight;
    // Points to pixels of the drawable, then pixels to design units. When the design area is
    // cropped at the bottom (its viewport starts below the drawable), the keyboard also covers
    // the cropped rows' share of the design area.
    const float scaleY = _view->getScaleY();
    // Example: viewport origin y of -40 gives 40 cropped pixels; 200 points at content scale 2
    // plus 40 gives 440 pixels, and scaleY 2 gives 220 design units. A scaleY of zero or less
    // returns the pixels unscaled.
    const float cropped = std::max(0.0f, -_view->getViewPortRect().origin.y);
    const float pixels = _keyboardHeight * _view->getContentScaleFactor() + cropped;
    return scaleY > 0 ? pixels / scaleY : pixels;
}

int TextInputLinux::liftPixels() const {
    const float scaleY = _view ? _view->getScaleY() : 1.0f;
    return static_cast<int>(std::lround(_viewOffset * scaleY));
}

void TextInputLinux::showKeyboard() {
    const float height = keyboardHeight();
    // A zero height, as on a desktop, posts nothing, and a show while already shown posts nothing,
    // so observers hear each show once.
    if (_shown || height <= 0) return;
    const float width = designSize().width;
    KeyboardFrames frames;
    // The keyboard slides from just below the bottom edge (y = -height) up to y = 0; hideKeyboard
    // uses the same frames reversed.
    frames.begin = Rect(0, -height, width, height);
    frames.end = Rect(0, 0, width, height);
    frames.duration = kSlideSeconds;
    // Kept so replayKeyboardShow can post this will-show again later.
    _lastShow = frames;
    _hasLastShow = true;
    NotificationCenter& centre = NotificationCenter::getInstance();
    centre.post(kKeyboardWillShow, frames);
    // Set between the two posts, so will-show observers still see the keyboard hidden and did-show
    // observers see it shown.
    _shown = true;
    centre.post(kKeyboardDidShow, frames);
}

void TextInputLinux::hideKeyboard() {
    if (!_shown) return;
    const float height = keyboardHeight();
    const float width = designSize().width;
    KeyboardFrames frames;
    frames.begin = Rect(0, 0, width, height);
    frames.end = Rect(0, -height, width, height);
    frames.duration = kSlideSeconds;
    NotificationCenter& centre = NotificationCenter::getInstance();
    centre.post(kKeyboardWillHide, frames);
    _shown = false;
    centre.post(kKeyboardDidHide, frames);
}

void TextInputLinux::moveViewForKeyboard(float duration, float distance) {
    (void)duration;  // the simulated keyboard moves at once
    // A negative distance clamps to 0, so the view is never pushed down.
    _viewOffset = std::max(distance, 0.0f);
}

void TextInputLinux::replayKeyboardShow() {
    if (_hasLastShow) NotificationCenter::getInstance().post(kKeyboardWillShow, _lastShow);
}

void TextInputLinux::onCharacter(unsigned int codepoint) {
    const std::string text = utf8FromCodepoint(codepoint);
    if (!text.empty()) ui::TextResponder::insertText(text);
}

void TextInputLinux::onKey(int key, int action, int mods,
                           const std::function<std::string()>& clipboard,
                           const std::function<void(const std::string&)>& copyToClipboard) {
    // Releases are ignored; repeats act like presses, so holding Backspace keeps deleting.
    if (action != GLFW_PRESS && action != GLFW_REPEAT) return;
    switch (key) {
        case GLFW_KEY_BACKSPACE:
            ui::TextResponder::deleteBackward();
            break;
        case GLFW_KEY_ENTER:
        case GLFW_KEY_KP_ENTER:
            ui::TextResponder::insertReturn();
            break;
        case GLFW_KEY_V:
            // Without Ctrl, V and C do nothing here; typed letters reach the field through
            // onCharacter instead.
            if ((mods & GLFW_MOD_CONTROL) != 0 && clipboard) {
                ui::TextResponder::paste(clipboard());
            }
            break;
        case GLFW_KEY_C:
            if ((mods & GLFW_MOD_CONTROL) != 0 && copyToClipboard) {
                const std::string text = ui::TextResponder::copyText();
                // An empty copy leaves the clipboard as it was.
                if (!text.empty()) copyToClipboard(text);
            }
            break;
        default:
            break;
    }
}

bool TextInputLinux::beforeTouch() { return ui::TextResponder::endEditingForTouch(); }

bool TextInputLinux::isOnEditingField(float x, float y) const {
    return ui::TextResponder::isOnEditingField(x, y);
}

}  // namespace engine
