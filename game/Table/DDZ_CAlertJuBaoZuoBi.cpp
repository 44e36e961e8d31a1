/*
 * Shows the report dialog with its own background, text box and layout, over ReportCheatDialog.
 * The scene to report to is kept in one static pointer shared by every instance. setText stores
 * that scene and shows the text, reportScene hands it back to the base class, and forgetScene
 * drops it when that scene goes away.
 */
#include "game/Table/DDZ_CAlertJuBaoZuoBi.h"

#include <new>

#include "engine/scene/Label.h"
#include "game/Table/ClassicTableActions.h"

namespace {

constexpr const char* kBackgroundFile = "ui/bg/ddz_jubao_bg.png";
const engine::Size kTextBox(440.0f, 100.0f);
constexpr float kTextX = 50.0f;
constexpr float kQuestionAboveMiddle = 28.0f;
constexpr float kMessageBelowMiddle = 32.0f;
const engine::Vec2 kReportButtonPosition(160.0f, 50.0f);
const engine::Vec2 kCancelButtonPosition(340.0f, 50.0f);

// A function-local static, so every dialog shares one pointer and it starts out null.
ClassicTableActions*& scenePointer() {
    static ClassicTableActions* scene = nullptr;
    return scene;
}

}  // namespace

DDZ_CAlertJuBaoZuoBi::DDZ_CAlertJuBaoZuoBi()
    : ReportCheatDialog(Look{kBackgroundFile, kTextBox, kRaise}) {}

DDZ_CAlertJuBaoZuoBi* DDZ_CAlertJuBaoZuoBi::create() {
    auto* dialog = new (std::nothrow) DDZ_CAlertJuBaoZuoBi();
    if (dialog && dialog->init()) {
        dialog->autorelease();
        return dialog;
    }
    delete dialog;
    return nullptr;
}

void DDZ_CAlertJuBaoZuoBi::layOut(const engine::Size& size) {
    // Example: a height of 200 gives middle 100, with the question at (50, 128) and the message at
    // (50, 68); the buttons keep fixed places.
    const float middle = size.height / 2.0f;
    getQuestionLabel()->setPosition(engine::Vec2(kTextX, middle + kQuestionAboveMiddle));
    getMessageLabel()->setPosition(engine::Vec2(kTextX, middle - kMessageBelowMiddle));
    getReportButton()->setPosition(kReportButtonPosition);
    getCancelButton()->setPosition(kCancelButtonPosition);
}

RoomTableActions* DDZ_CAlertJuBaoZuoBi::reportScene() const { return scenePointer(); }

void DDZ_CAlertJuBaoZuoBi::setText(const char* text, ClassicTableActions* scene) {
    // Stored before show, so reportScene already returns this scene while the dialog is showing.
    scenePointer() = scene;
    show(text);
}

ClassicTableActions* DDZ_CAlertJuBaoZuoBi::rememberedScene() { return scenePointer(); }

void DDZ_CAlertJuBaoZuoBi::forgetScene(const ClassicTableActions* scene) {
    // Cleared only when it is the same scene, so a scene stored later by another setText is kept.
    if (scenePointer() == scene) scenePointer() = nullptr;
}
