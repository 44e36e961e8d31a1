/*
 * Routes platform keyboard input through one process-wide dispatcher. Each IMEDelegate registers
 * in its constructor and unregisters in its destructor. Text and key calls go only to the attached
 * delegate, while keyboard show and hide notices go to every listed delegate. All state sits in
 * the heap Impl that sharedDispatcher makes once. Every method first checks that the Impl still
 * exists, because tearDown frees it at exit and nothing makes it again.
 */
#include "engine/core/IMEDispatcher.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace engine {
namespace {

// These let the static tearDown reach the instance, and tornDown makes a second tearDown call do
// nothing.
IMEDispatcher* theDispatcher = nullptr;
bool tornDown = false;

}  // namespace

// ---- IMEDelegate --------------------------------------------------------------------------

IMEDelegate::IMEDelegate() { IMEDispatcher::sharedDispatcher()->addDelegate(this); }

// Removal also drops an attachment held by this delegate, without calling its didDetachWithIME.
IMEDelegate::~IMEDelegate() { IMEDispatcher::sharedDispatcher()->removeDelegate(this); }

bool IMEDelegate::attachWithIME() {
    return IMEDispatcher::sharedDispatcher()->attachDelegateWithIME(this);
}

bool IMEDelegate::detachWithIME() {
    return IMEDispatcher::sharedDispatcher()->detachDelegateWithIME(this);
}

// A function-local static, so the returned reference stays valid after the call returns.
const std::string& IMEDelegate::getContentText() {
    static const std::string empty;
    return empty;
}

// ---- IMEDispatcher ------------------------------------------------------------------------

IMEDispatcher* IMEDispatcher::sharedDispatcher() {
    static IMEDispatcher instance;
    static std::once_flag once;
    // call_once makes the Impl exactly once even when first calls race. atexit is registered after
    // the instance is built, so tearDown runs before the instance itself is destroyed.
    std::call_once(once, [] {
        instance._impl = new Impl();
        theDispatcher = &instance;
        std::atexit(&IMEDispatcher::tearDown);
    });
    return &instance;
}

void IMEDispatcher::tearDown() {
    if (theDispatcher == nullptr || tornDown) return;
    tornDown = true;
    delete theDispatcher->_impl;
    theDispatcher->_impl = nullptr;
}

bool IMEDispatcher::isListed(IMEDelegate* delegate) const {
    return _impl != nullptr && std::find(_impl->delegates.begin(), _impl->delegates.end(),
                                         delegate) != _impl->delegates.end();
}

void IMEDispatcher::addDelegate(IMEDelegate* delegate) {
    if (_impl == nullptr || delegate == nullptr || isListed(delegate)) return;
    _impl->delegates.push_front(delegate);
}

void IMEDispatcher::removeDelegate(IMEDelegate* delegate) {
    if (_impl == nullptr || delegate == nullptr || !isListed(delegate)) return;
    if (_impl->attached == delegate) _impl->attached = nullptr;
    _impl->delegates.remove(delegate);
}

// Example: with A attached, attaching B needs both A's canDetachWithIME and B's canAttachWithIME
// to be true. A is then cleared and told before B is set and told. Attaching the delegate that is
// already attached succeeds without calling any hook.
bool IMEDispatcher::attachDelegateWithIME(IMEDelegate* delegate) {
    if (_impl == nullptr || delegate == nullptr || !isListed(delegate)) return false;
    IMEDelegate* current = _impl->attached;
    if (current == nullptr) {
        if (!delegate->canAttachWithIME()) return false;
        _impl->attached = delegate;
        delegate->didAttachWithIME();
        return true;
    }
    if (current == delegate) return true;
    if (!current->canDetachWithIME() || !delegate->canAttachWithIME()) return false;
    // The attachment is cleared before the hook runs, so the old delegate already finds itself
    // detached when told.
    _impl->attached = nullptr;
    current->didDetachWithIME();
    // The old delegate's hook may have torn things down or unregistered the new one.
    if (_impl == nullptr || !isListed(delegate)) return false;
    _impl->attached = delegate;
    delegate->didAttachWithIME();
    return true;
}

bool IMEDispatcher::detachDelegateWithIME(IMEDelegate* delegate) {
    // Only the attached delegate can detach, and only if it agrees; the attachment is cleared
    // before didDetachWithIME runs.
    if (_impl == nullptr || delegate == nullptr || _impl->attached != delegate) return false;
    if (!delegate->canDetachWithIME()) return false;
    _impl->attached = nullptr;
    delegate->didDetachWithIME();
    return true;
}

void IMEDispatcher::dispatchInsertText(const char* text, size_t length) {
    // Null or empty text, or no attached delegate, drops the input unseen.
    if (_impl == nullptr || text == nullptr || length == 0 || _impl->attached == nullptr) return;
    _impl->attached->insertText(text, length);
}

void IMEDispatcher::dispatchDeleteBackward() {
    if (_impl == nullptr || _impl->attached == nullptr) return;
    _impl->attached->deleteBackward();
}

void IMEDispatcher::dispatchControlKey(EventKeyboard::KeyCode keyCode) {
    if (_impl == nullptr || _impl->attached == nullptr) return;
    _impl->attached->controlKey(keyCode);
}

const std::string& IMEDispatcher::getContentText() {
    static const std::string empty;
    if (_impl == nullptr || _impl->attached == nullptr) return empty;
    return _impl->attached->getContentText();
}

template <typename Call>
void IMEDispatcher::forEachDelegate(Call call) {
    if (_impl == nullptr) return;
    // These are copies of the pointers; the list may change during the loop without disturbing the
    // iteration.
    const std::vector<IMEDelegate*> snapshot(_impl->delegates.begin(), _impl->delegates.end());
    for (IMEDelegate* delegate : snapshot) {
        // A delegate unregistered by an earlier one's notice is not told.
        if (!isListed(delegate)) continue;
        call(delegate);
    }
}

void IMEDispatcher::dispatchKeyboardWillShow(IMEKeyboardNotificationInfo& info) {
    forEachDelegate([&info](IMEDelegate* d) { d->keyboardWillShow(info); });
}

void IMEDispatcher::dispatchKeyboardDidShow(IMEKeyboardNotificationInfo& info) {
    forEachDelegate([&info](IMEDelegate* d) { d->keyboardDidShow(info); });
}

void IMEDispatcher::dispatchKeyboardWillHide(IMEKeyboardNotificationInfo& info) {
    forEachDelegate([&info](IMEDelegate* d) { d->keyboardWillHide(info); });
}

void IMEDispatcher::dispatchKeyboardDidHide(IMEKeyboardNotificationInfo& info) {
    forEachDelegate([&info](IMEDelegate* d) { d->keyboardDidHide(info); });
}

}  // namespace engine
