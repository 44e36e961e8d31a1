/*
 * Lays out the regional report-cheating dialog over the shared base dialog and keeps the scene
 * that reports go to in one function-local static, shared by every instance. setText stores the
 * scene before showing, reportScene hands it back, and forgetScene clears it only when the caller
 * is the scene stored.
 */
#include "game/Table/KRAVO_CAlertJuBaoZuoBi.h"

#include <algorithm>
#include <new>

#include "engine/scene/Label.h"
#include "game/Table/RegionalTableActions.h"

namespace {

constexpr const char* kBackgroundFile = "ui/bg/kravo_jubao_bg.png";
// Both labels are made with the wide box; the message then wraps in the background's width
// less 80 points, 40 points high.
const engine::Size kTextBox(880.0f, 200.0f);
constexpr float kMessageMargin = 80.0f;
constexpr float kMessageHeight = 40.0f;
constexpr float kQuestionX = 100.0f;
constexpr float kQuestionAboveMiddle = 30.0f;
constexpr float kMessageX = 50.0f;
constexpr float kMessageBelowMiddle = 10.0f;
constexpr float kButtonY = 50.0f;
constexpr float kButtonFromMiddle = 80.0f;

// One slot for the whole process; it starts null, so reportScene returns null until setText has
// run.
RegionalTableActions*& scenePointer() {
    static RegionalTableActions* scene = nullptr;
    return scene;
}

}  // namespace

KRAVO_CAlertJuBaoZuoBi::KRAVO_CAlertJuBaoZuoBi()
    : ReportCheatDialog(Look{kBackgroundFile, kTextBox, kRaise}) {}

KRAVO_CAlertJuBaoZuoBi* KRAVO_CAlertJuBaoZuoBi::create() {
    auto* dialog = new (std::nothrow) KRAVO_CAlertJuBaoZuoBi();
    if (dialog && dialog->init()) {
        dialog->autorelease();
        return dialog;
    }
    delete dialog;
    return nullptr;
}

void KRAVO_CAlertJuBaoZuoBi::layOut(const engine::Size& size) {
    const float middle = size.height / 2.0f;
    getQuestionLabel()->setPosition(engine::Vec2(kQuestionX, middle + kQuestionAboveMiddle));
    // The message box is the given width less 80, floored at 0: a width of 600 gives 520 × 40, and
    // a width under 80 gives 0.
    getMessageLabel()->setDimensions(std::max(size.width - kMessageMargin, 0.0f), kMessageHeight);
    getMessageLabel()->setPosition(engine::Vec2(kMessageX, middle - kMessageBelowMiddle));
    getReportButton()->setPosition(engine::Vec2(size.width / 2.0f - kButtonFromMiddle, kButtonY));
    getCancelButton()->setPosition(engine::Vec2(size.width / 2.0f + kButtonFromMiddle, kButtonY));
}

RoomTableActions* KRAVO_CAlertJuBaoZuoBi::reportScene() const { return scenePointer(); }

void KRAVO_CAlertJuBaoZuoBi::setText(const char* text, RegionalTableActions* scene) {
    scenePointer() = scene;
    show(text);
}

RegionalTableActions* KRAVO_CAlertJuBaoZuoBi::rememberedScene() { return scenePointer(); }

void KRAVO_CAlertJuBaoZuoBi::forgetScene(const RegionalTableActions* scene) {
    // A scene other than the one stored leaves the slot alone, so an older scene going away never
    // clears a newer one's target.
    if (scenePointer() == scene) scenePointer() = nullptr;
}
