#pragma once
// The engine's own edit-box implementation: a TextEntryField drawn on the text-field overlay
// (TextFieldOverlay.h, a layer over the scene) while it edits, fed from the first-responder
// slot (TextInputHost.h). It is what every box gets unless a platform installs another
// factory, and it is all a platform without native text controls needs: the platform only
// routes keys into the slot and relays its keyboard.
//
// Main thread only.

#include <string>

#include "engine/ui/EditBoxImplCommon.h"
#include "engine/ui/TextEntryField.h"

namespace engine {
namespace ui {

class EditBoxImplField : public EditBoxImplCommon, private TextEntryListener {
  public:
    explicit EditBoxImplField(EditBox* editBox);
    ~EditBoxImplField() override;

    bool isEditing() override { return _field.isEditing(); }
    const char* getText() override;
    void doAnimationWhenKeyboardMove(float duration, float distance) override;

    TextEntryField& field() { return _field; }
    EditBox* getEditBox() const { return _editBox; }
    const Rect& getNativeFrame() const { return _frame; }
    // What the overlay draws the field with.
    const std::string& getNativeFontName() const { return _nativeFontName; }
    float getNativeFontSize() const { return _nativeFontSize; }
    const Color4B& getNativeFontColor() const { return _nativeFontColor; }
    // Editing and not hidden: the overlay shows it.
    bool isShownEditing() const { return _nativeVisible && _field.isEditing(); }

  protected:
    void createNativeControl(const Rect& frame) override;
    void setNativeFont(const char* name, int size) override;
    void setNativeFontColor(const Color4B& color) override;
    void setNativePlaceholderFont(const char*, int) override {}
    void setNativePlaceholderFontColor(const Color4B&) override {}
    void setNativeInputMode(EditBox::InputMode mode) override;
    void setNativeInputFlag(EditBox::InputFlag flag) override;
    void setNativeReturnType(EditBox::KeyboardReturnType) override {}
    void setNativeText(const char* text) override;
    void setNativePlaceHolder(const char*) override {}
    void setNativeVisible(bool visible) override;
    void updateNativeFrame(const Rect& rect) override {
        _frame = rect;
        _field.setScreenFrame(rect);
    }
    const char* getNativeDefaultFontName() override { return ""; }
    void nativeOpenKeyboard() override;
    void nativeCloseKeyboard() override;
    void setNativeMaxLength(int maxLength) override { _field.setMaxLength(maxLength); }

  private:
    void textEntryDidBeginEditing(TextEntryField* field) override;
    void textEntryDidEndEditing(TextEntryField* field, const std::string& text) override;
    void textEntryChanged(TextEntryField* field, const std::string& text) override;

    TextEntryField _field;
    Rect _frame;
    std::string _nativeFontName;
    float _nativeFontSize = 0;
    Color4B _nativeFontColor{255, 255, 255, 255};
    bool _nativeVisible = false;
    std::string _textBuffer;  // backs getText
};

}  // namespace ui
}  // namespace engine
