#pragma once
// The engine's own edit-box implementation: a TextEntryField shown by a label over the box
// while it edits, fed from the first-responder slot (TextInputHost.h). It is what every box
// gets unless a platform installs another factory, and it is all a platform without native
// text controls needs: the platform only routes keys into the slot and relays its keyboard.
//
// Main thread only.

#include <string>

#include "engine/ui/EditBoxImplCommon.h"
#include "engine/ui/TextEntryField.h"

namespace engine {
namespace ui {

class EditBoxImplField : public EditBoxImplCommon, private TextEntryListener {
  public:
    static constexpr int kOverlayZOrder = 10000;

    explicit EditBoxImplField(EditBox* editBox);
    ~EditBoxImplField() override;

    bool isEditing() override { return _field.isEditing(); }
    const char* getText() override;
    void doAnimationWhenKeyboardMove(float duration, float distance) override;

    TextEntryField& field() { return _field; }
    // The label showing the field while it edits (null before initWithSize).
    Label* getOverlayLabel() const { return _overlay; }
    const Rect& getNativeFrame() const { return _frame; }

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
    void updateNativeFrame(const Rect& rect) override { _frame = rect; }
    const char* getNativeDefaultFontName() override { return ""; }
    void nativeOpenKeyboard() override;
    void nativeCloseKeyboard() override;
    void setNativeMaxLength(int maxLength) override { _field.setMaxLength(maxLength); }

  private:
    void textEntryDidBeginEditing(TextEntryField* field) override;
    void textEntryDidEndEditing(TextEntryField* field, const std::string& text) override;
    void textEntryChanged(TextEntryField* field, const std::string& text) override;
    void textEntryMarkedTextChanged(TextEntryField*) override { refreshOverlay(); }
    void refreshOverlay();

    TextEntryField _field;
    Label* _overlay = nullptr;  // child of the box
    Rect _frame;
    std::string _textBuffer;  // backs getText
};

}  // namespace ui
}  // namespace engine
