#include "engine/ui/TextInputHost.h"

#include "engine/ui/TextEntryField.h"

namespace engine {
namespace ui {
namespace {

TextInputHost* gHost = nullptr;
TextEntryField* gResponder = nullptr;

}  // namespace

void setTextInputHost(TextInputHost* host) { gHost = host; }
TextInputHost* getTextInputHost() { return gHost; }

namespace TextResponder {

TextEntryField* current() { return gResponder; }

void set(TextEntryField* field) {
    if (field == gResponder) return;
    gResponder = field;
    if (gHost == nullptr) return;
    if (field) {
        gHost->showKeyboard();
    } else {
        gHost->hideKeyboard();
    }
}

void release(TextEntryField* field) {
    if (field != nullptr && field == gResponder) set(nullptr);
}

void insertText(const std::string& utf8) {
    if (gResponder) gResponder->insertText(utf8);
}

void setMarkedText(const std::string& utf8) {
    if (gResponder) gResponder->setMarkedText(utf8);
}

void unmarkText() {
    if (gResponder) gResponder->unmarkText();
}

void deleteBackward() {
    if (gResponder) gResponder->deleteBackward();
}

void insertReturn() {
    if (gResponder) gResponder->pressReturn();
}

void paste(const std::string& utf8) {
    if (gResponder) gResponder->paste(utf8);
}

bool endEditingForTouch() {
    if (gResponder == nullptr || !gResponder->isEditing()) return false;
    gResponder->endEditing();
    return true;
}

}  // namespace TextResponder
}  // namespace ui
}  // namespace engine
