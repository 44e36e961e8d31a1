#pragma once
// The platform keyboard's way into the engine. Typed text goes to the one attached delegate;
// the keyboard's show and hide notices go to every registered delegate, newest first. A
// delegate registers itself when constructed and unregisters when destroyed.
//
// The dispatcher's state lives until process exit; a delegate destroyed after that (a
// static, say) finds the dispatcher torn down and every call does nothing.
//
// Main thread only, apart from the once-only creation of the dispatcher.

#include <cstddef>
#include <list>
#include <string>

#include "engine/core/EventKeyboard.h"
#include "engine/core/Geometry.h"

namespace engine {

// What the platform view tells about the keyboard: where it was, where it goes, and how long
// the move takes (seconds). Rectangles are in design units.
struct IMEKeyboardNotificationInfo {
    Rect begin;
    Rect end;
    float duration = 0.0f;
};

class IMEDelegate {
  public:
    virtual ~IMEDelegate();

    virtual bool attachWithIME();
    virtual bool detachWithIME();

  protected:
    friend class IMEDispatcher;

    IMEDelegate();

    virtual bool canAttachWithIME() { return false; }
    virtual void didAttachWithIME() {}
    virtual bool canDetachWithIME() { return false; }
    virtual void didDetachWithIME() {}
    virtual void insertText(const char* text, size_t length) {
        (void)text;
        (void)length;
    }
    virtual void deleteBackward() {}
    virtual void controlKey(EventKeyboard::KeyCode keyCode) { (void)keyCode; }
    virtual const std::string& getContentText();
    virtual void keyboardWillShow(IMEKeyboardNotificationInfo& info) { (void)info; }
    virtual void keyboardDidShow(IMEKeyboardNotificationInfo& info) { (void)info; }
    virtual void keyboardWillHide(IMEKeyboardNotificationInfo& info) { (void)info; }
    virtual void keyboardDidHide(IMEKeyboardNotificationInfo& info) { (void)info; }
};

class IMEDispatcher {
  public:
    // The process-wide dispatcher; its state is made on the first call.
    static IMEDispatcher* sharedDispatcher();

    // Nothing for null or a delegate already listed; otherwise it goes to the front.
    void addDelegate(IMEDelegate* delegate);
    // Nothing for null or an unlisted delegate. Removing the attached delegate clears the
    // attachment without telling it.
    void removeDelegate(IMEDelegate* delegate);
    bool attachDelegateWithIME(IMEDelegate* delegate);
    bool detachDelegateWithIME(IMEDelegate* delegate);

    // Called by the platform view only.
    void dispatchInsertText(const char* text, size_t length);
    void dispatchDeleteBackward();
    void dispatchControlKey(EventKeyboard::KeyCode keyCode);
    const std::string& getContentText();
    void dispatchKeyboardWillShow(IMEKeyboardNotificationInfo& info);
    void dispatchKeyboardDidShow(IMEKeyboardNotificationInfo& info);
    void dispatchKeyboardWillHide(IMEKeyboardNotificationInfo& info);
    void dispatchKeyboardDidHide(IMEKeyboardNotificationInfo& info);

    // Frees the state; registered at exit by the first sharedDispatcher call. Every later
    // call, including sharedDispatcher's, finds no state and does nothing.
    static void tearDown();
    bool isTornDown() const { return _impl == nullptr; }

  private:
    struct Impl {
        std::list<IMEDelegate*> delegates;  // not owned; newest first
        IMEDelegate* attached = nullptr;    // one of delegates, or null
    };

    IMEDispatcher() = default;
    bool isListed(IMEDelegate* delegate) const;
    // Each notice is delivered over a copy of the list, so a delegate may unregister itself
    // (or another) while being told.
    template <typename Call>
    void forEachDelegate(Call call);

    Impl* _impl = nullptr;
};

}  // namespace engine
