#pragma once
// The text-entry widget. A nine-slice background with two labels inside that show the text
// (or one dot per UTF-8 byte for a password) and the placeholder while the box is not being
// edited. A tap opens editing: the implementation puts a text field over the box, takes the
// keyboard and reports the editing to the delegate. Every end of editing, by return or by
// focus moving elsewhere, reports editBoxReturn after editBoxEditingDidEnd.
//
// The implementation comes from the installed factory; by default it is EditBoxImplField,
// the engine's own field, which a platform feeds through the first-responder slot. The box is
// an input-method delegate for its whole life: the platform's keyboard notices reach it through
// the IME dispatcher, and it moves the view up for a keyboard that would cover it
// (keyboardWillShow) and back (keyboardWillHide). It never attaches: typed text goes to its
// field through the slot, not through the dispatcher.
//
// Main thread only.

#include <string>

#include "engine/core/Color.h"
#include "engine/core/IMEDispatcher.h"
#include "engine/ui/Widget.h"

namespace engine {
namespace ui {

class EditBox;
class EditBoxImpl;
class Scale9Sprite;

class EditBoxDelegate {
  public:
    virtual ~EditBoxDelegate() = default;
    virtual void editBoxEditingDidBegin(EditBox* editBox) { (void)editBox; }
    virtual void editBoxEditingDidEnd(EditBox* editBox) { (void)editBox; }
    virtual void editBoxTextChanged(EditBox* editBox, const std::string& text) {
        (void)editBox;
        (void)text;
    }
    virtual void editBoxReturn(EditBox* editBox) = 0;
};

class EditBox : public Widget, public IMEDelegate {
  public:
    enum class InputMode {
        ANY = 0,
        EMAIL_ADDRESS = 1,
        NUMERIC = 2,
        PHONE_NUMBER = 3,
        URL = 4,
        DECIMAL = 5,
        SINGLE_LINE = 6
    };
    enum class InputFlag {
        PASSWORD = 0,
        SENSITIVE = 1,
        INITIAL_CAPS_WORD = 2,
        INITIAL_CAPS_SENTENCE = 3,
        INITIAL_CAPS_ALL_CHARACTERS = 4
    };
    enum class KeyboardReturnType { DEFAULT = 0, DONE = 1, SEND = 2, SEARCH = 3, GO = 4 };

    using ImplFactory = EditBoxImpl* (*)(EditBox*);
    // Replaces the implementation every new box gets; null restores the engine's own field.
    static void setImplFactory(ImplFactory factory);

    // A new autoreleased box; null when it cannot be made. A null background is accepted:
    // the box draws none. The pressed and disabled backgrounds are taken for the callers that
    // name them; the box has one look, the normal one.
    static EditBox* create(const Size& size, Scale9Sprite* background);
    static EditBox* create(const Size& size, Scale9Sprite* normal, Scale9Sprite* pressed,
                           Scale9Sprite* disabled);
    bool initWithSizeAndBackgroundSprite(const Size& size, Scale9Sprite* background);

    std::string getDescription() const override { return "EditBox"; }

    void setText(const char* text);
    // The implementation's text; "" when there is none.
    const char* getText() const;
    void setFont(const char* fontName, int fontSize);
    void setFontName(const char* fontName) { setFont(fontName, _fontSize); }
    void setFontSize(int fontSize);
    void setFontColor(const Color3B& color);
    void setPlaceholderFont(const char* fontName, int fontSize);
    void setPlaceholderFontSize(int fontSize);
    void setPlaceholderFontColor(const Color3B& color);
    void setPlaceHolder(const char* text);
    const char* getPlaceHolder() const { return _placeHolder.c_str(); }
    void setInputMode(InputMode mode);
    InputMode getInputMode() const { return _editBoxInputMode; }
    void setInputFlag(InputFlag flag);
    InputFlag getInputFlag() const { return _editBoxInputFlag; }
    void setMaxLength(int maxLength);
    int getMaxLength() const { return _maxLength; }
    void setReturnType(KeyboardReturnType type);
    void setDelegate(EditBoxDelegate* delegate) { _delegate = delegate; }
    EditBoxDelegate* getDelegate() const { return _delegate; }
    EditBoxImpl* getImpl() const { return _editBoxImpl; }
    Scale9Sprite* getBackgroundSprite() const { return _backgroundSprite; }
    float getAdjustHeight() const { return _adjustHeight; }

    // Opens editing as a tap on the box would.
    void openKeyboard();
    // Ends the editing, if any.
    void closeKeyboard();
    void touchDownAction(Ref* sender, TouchEventType type);

    // ---- Keyboard (rectangles in design units, origin bottom left) ------------------------
    // Lifts the view so the box stays above a keyboard whose final frame info.end covers it.
    void keyboardWillShow(IMEKeyboardNotificationInfo& info) override;
    void keyboardDidShow(IMEKeyboardNotificationInfo& info) override;
    // Returns the view by the height of the last lift.
    void keyboardWillHide(IMEKeyboardNotificationInfo& info) override;
    void keyboardDidHide(IMEKeyboardNotificationInfo& info) override;

    // ---- Node -----------------------------------------------------------------------------
    void setPosition(const Vec2& position) override;
    using Widget::setPosition;
    void setAnchorPoint(const Vec2& anchorPoint) override;
    void setContentSize(const Size& size) override;
    void setVisible(bool visible) override;
    void onEnter() override;
    void onExit() override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    using Widget::draw;

  protected:
    EditBox() = default;
    ~EditBox() override;
    void adaptRenderers() override;
    void updatePosition(float dt);

    EditBoxImpl* _editBoxImpl = nullptr;   // owned
    EditBoxDelegate* _delegate = nullptr;  // not owned
    InputMode _editBoxInputMode = InputMode::SINGLE_LINE;
    InputFlag _editBoxInputFlag = InputFlag::INITIAL_CAPS_ALL_CHARACTERS;
    Scale9Sprite* _backgroundSprite = nullptr;  // a protected child when set
    std::string _text;
    std::string _placeHolder;
    std::string _fontName;
    std::string _placeholderFontName;
    int _fontSize = -1;
    int _placeholderFontSize = -1;
    Color4B _colText{255, 255, 255, 255};
    Color4B _colPlaceHolder{166, 166, 166, 255};
    int _maxLength = 0;
    float _adjustHeight = 0;
};

}  // namespace ui
}  // namespace engine
