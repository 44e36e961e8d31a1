/*
 * Declares EditBoxImpl, a purely abstract interface through which an EditBox drives its
 * implementation, and EditBoxImplCommon, which overrides every interface method but stays abstract
 * through its protected pure-virtual hooks, so only a subclass that defines each hook can be
 * constructed. The common layer keeps the box's settings (mode, flag, return type, text,
 * placeholder, max length, content size) in its own fields, so getters such as getText and
 * getMaxLength answer without asking the native control. The native side reports editing back
 * through the three editBoxEditing* methods, which pass the control's current text string.
 */
#pragma once
// The implementation behind an edit box. EditBoxImpl is the interface the box talks to;
// EditBoxImplCommon fills in everything that does not depend on the platform (the two
// inactive labels, the password mask, the editing callbacks) and leaves the native text
// control to a handful of hooks that a platform subclass supplies.
//
// Main thread only.

#include <string>

#include "engine/core/Color.h"
#include "engine/core/Geometry.h"
#include "engine/core/Mat4.h"
#include "engine/ui/EditBox.h"

namespace engine {

class Label;
class Renderer;

namespace ui {

// Every member here is pure virtual, so an implementation must supply all of them.
class EditBoxImpl {
  public:
    // Virtual so that deleting an implementation through an EditBoxImpl pointer runs the subclass
    // destructor.
    virtual ~EditBoxImpl() = default;
    virtual bool initWithSize(const Size& size) = 0;
    virtual void setFont(const char* name, int size) = 0;
    virtual void setFontColor(const Color4B& color) = 0;
    virtual void setPlaceholderFont(const char* name, int size) = 0;
    virtual void setPlaceholderFontColor(const Color4B& color) = 0;
    virtual void setInputMode(EditBox::InputMode mode) = 0;
    virtual void setInputFlag(EditBox::InputFlag flag) = 0;
    virtual void setMaxLength(int maxLength) = 0;
    virtual int getMaxLength() = 0;
    virtual void setReturnType(EditBox::KeyboardReturnType type) = 0;
    virtual bool isEditing() = 0;
    virtual void setText(const char* text) = 0;
    virtual const char* getText() = 0;
    virtual void setPlaceHolder(const char* text) = 0;
    virtual void doAnimationWhenKeyboardMove(float duration, float distance) = 0;
    virtual void openKeyboard() = 0;
    virtual void closeKeyboard() = 0;
    virtual void setPosition(const Vec2& position) = 0;
    virtual void setVisible(bool visible) = 0;
    virtual void setContentSize(const Size& size) = 0;
    virtual void setAnchorPoint(const Vec2& anchorPoint) = 0;
    virtual void updatePosition(float dt) = 0;
    virtual void draw(Renderer* renderer, const Mat4& transform, bool transformDirty) = 0;
    virtual void onEnter() = 0;
};

class EditBoxImplCommon : public EditBoxImpl {
  public:
    static constexpr int kLabelZOrder = 9999;
    // Room between the box's left edge and its labels (and as much on the right).
    static constexpr float kLabelInset = 5.0f;

    // Stores only the box pointer; both label pointers start null and stay so until something
    // assigns them.
    explicit EditBoxImplCommon(EditBox* editBox) : _editBox(editBox) {}
    ~EditBoxImplCommon() override = default;

    bool initWithSize(const Size& size) override;
    void setFont(const char* name, int size) override;
    void setFontColor(const Color4B& color) override;
    void setPlaceholderFont(const char* name, int size) override;
    void setPlaceholderFontColor(const Color4B& color) override;
    void setInputMode(EditBox::InputMode mode) override;
    void setInputFlag(EditBox::InputFlag flag) override;
    void setMaxLength(int maxLength) override;
    // Returns the stored value as is, which is -1 until setMaxLength stores another.
    int getMaxLength() override { return _maxLength; }
    void setReturnType(EditBox::KeyboardReturnType type) override;
    void setText(const char* text) override;
    // Points into _text, so the pointer is valid only until _text is next assigned.
    const char* getText() override { return _text.c_str(); }
    void setPlaceHolder(const char* text) override;
    // Does nothing at this level; a subclass that moves the view for the keyboard overrides it, as
    // EditBoxImplField does.
    void doAnimationWhenKeyboardMove(float duration, float distance) override {
        (void)duration;
        (void)distance;
    }
    void openKeyboard() override;
    void closeKeyboard() override;
    // Position, anchor and per-frame updates are ignored in the common layer; only subclasses that
    // override them react.
    void setPosition(const Vec2& position) override { (void)position; }
    void setVisible(bool visible) override;
    void setContentSize(const Size& size) override;
    void setAnchorPoint(const Vec2& anchorPoint) override { (void)anchorPoint; }
    void updatePosition(float dt) override { (void)dt; }
    void draw(Renderer* renderer, const Mat4& transform, bool transformDirty) override;
    void onEnter() override;
    // Virtual so a subclass can change what the inactive label shows; EditBoxImplField calls it
    // after a failed beginEditing.
    virtual void refreshInactiveText();
    virtual void onEndEditing(const std::string& text);

    // ---- Called by the native side --------------------------------------------------------
    void editBoxEditingDidBegin();
    // Each of these three receives the text as the native control holds it at that moment.
    void editBoxEditingChanged(const std::string& text);
    void editBoxEditingDidEnd(const std::string& text);

    // The labels are children of the box, so these getters hand out pointers the box keeps alive,
    // not owned references.
    Label* getInactiveLabel() const { return _label; }
    Label* getPlaceholderLabel() const { return _labelPlaceHolder; }
    EditBox::InputFlag getInputFlag() const { return _editBoxInputFlag; }
    bool isSecure() const { return _secure; }

    // The text shown for a password: one U+25CF per byte of the UTF-8 text.
    static std::string passwordMask(const std::string& text);

  protected:
    // ---- Platform hooks -------------------------------------------------------------------
    virtual void createNativeControl(const Rect& frame) = 0;
    virtual void setNativeFont(const char* name, int size) = 0;
    virtual void setNativeFontColor(const Color4B& color) = 0;
    virtual void setNativePlaceholderFont(const char* name, int size) = 0;
    virtual void setNativePlaceholderFontColor(const Color4B& color) = 0;
    virtual void setNativeInputMode(EditBox::InputMode mode) = 0;
    virtual void setNativeInputFlag(EditBox::InputFlag flag) = 0;
    virtual void setNativeReturnType(EditBox::KeyboardReturnType type) = 0;
    virtual void setNativeText(const char* text) = 0;
    virtual void setNativePlaceHolder(const char* text) = 0;
    virtual void setNativeVisible(bool visible) = 0;
    virtual void updateNativeFrame(const Rect& rect) = 0;
    virtual const char* getNativeDefaultFontName() = 0;
    virtual void nativeOpenKeyboard() = 0;
    virtual void nativeCloseKeyboard() = 0;
    // Unlike the other hooks this one has an empty default, so a platform without a native length
    // limit need not override it.
    virtual void setNativeMaxLength(int maxLength) { (void)maxLength; }

    void initInactiveLabels(const Size& size);
    void setInactiveText(const char* text);

    // Not owned: the box must stay alive for as long as this implementation uses the pointer.
    EditBox* _editBox;                   // not owned
    Label* _label = nullptr;             // child of the box
    Label* _labelPlaceHolder = nullptr;  // child of the box
    EditBox::InputMode _editBoxInputMode = EditBox::InputMode::SINGLE_LINE;
    // Starts at INITIAL_CAPS_ALL_CHARACTERS, not PASSWORD, so _secure begins false to match.
    EditBox::InputFlag _editBoxInputFlag = EditBox::InputFlag::INITIAL_CAPS_ALL_CHARACTERS;
    EditBox::KeyboardReturnType _keyboardReturnType = EditBox::KeyboardReturnType::DEFAULT;
    std::string _text;
    std::string _placeHolder;
    // -1 until setMaxLength is called; getMaxLength reports it unchanged.
    int _maxLength = -1;
    Size _contentSize;
    bool _secure = false;  // set by PASSWORD, never cleared
};

}  // namespace ui
}  // namespace engine
