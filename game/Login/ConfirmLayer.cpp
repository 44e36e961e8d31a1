/*
 * Builds the yes/no dialog and routes its buttons' releases. create() runs init(), which lays a
 * touch mask, the question picture at the window's centre and the two buttons, each wired to
 * onButtonTouch. A released button tells the delegate which button it was, then takes the dialog
 * off its parent while a local reference keeps the layer alive through the removal.
 */
#include "game/Login/ConfirmLayer.h"

#include <new>

#include "engine/app/Director.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "game/Login/MaskTouchLayer.h"

namespace {

constexpr const char* kQuestionPicture = "ui/bg/outgame.png";
// The sheet that holds the buttons' frames, loaded when no screen loaded it before.
constexpr const char* kButtonSheet = "ui/hall.plist";
constexpr const char* kYesNormal = "yes_01.png";
constexpr const char* kYesPressed = "yes_02.png";
constexpr const char* kNoNormal = "no_01.png";
constexpr const char* kNoPressed = "no_02.png";
// The buttons sit this far left and right of the window's centre line, at this height.
constexpr float kButtonOffsetX = 100.0f;
constexpr float kButtonY = 220.0f;

}  // namespace

ConfirmLayer* ConfirmLayer::create() {
    // A nothrow new gives null when allocation fails; a failed init deletes the half-built layer
    // (deleting null does nothing), so callers get either a ready autoreleased dialog or null.
    auto* layer = new (std::nothrow) ConfirmLayer();
    if (layer && layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool ConfirmLayer::init() {
    if (!engine::Layer::init()) return false;
    // The mask is added first so it lies under the picture and the buttons; if it cannot be
    // created the dialog is still shown without it.
    if (MaskTouchLayer* mask = MaskTouchLayer::create()) addChild(mask);

    const engine::Size window = engine::Director::getInstance()->getWinSize();
    engine::ui::ImageView* question = engine::ui::ImageView::create(kQuestionPicture);
    if (question != nullptr) {
        question->setPosition(engine::Vec2(window.width / 2, window.height / 2));
        addChild(question);
    }

    engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
    // One frame stands for the whole sheet: when yes_01.png is already cached the sheet is not
    // read again.
    if (frames->getSpriteFrameByName(kYesNormal) == nullptr) {
        frames->addSpriteFramesWithFile(kButtonSheet);
    }
    using engine::ui::Button;
    using engine::ui::Widget;
    _yesButton = Button::create(kYesNormal, kYesPressed, "", Widget::TextureResType::PLIST);
    _noButton = Button::create(kNoNormal, kNoPressed, "", Widget::TextureResType::PLIST);
    // Yes sits left of the centre line and no sits right. A 960-wide window puts them at x 380 and
    // 580, both at y 220.
    const struct {
        Button* button;
        float x;
    } placements[] = {{_yesButton.get(), window.width / 2 - kButtonOffsetX},
                      {_noButton.get(), window.width / 2 + kButtonOffsetX}};
    for (const auto& placement : placements) {
        // A button that failed to create is skipped, and its null pointer never matches a sender
        // in onButtonTouch.
        if (placement.button == nullptr) continue;
        placement.button->setPosition(engine::Vec2(placement.x, kButtonY));
        placement.button->addTouchEventListener(
            [this](engine::Ref* sender, Widget::TouchEventType type) {
                onButtonTouch(sender, type);
            });
        addChild(placement.button);
    }
    return true;
}

void ConfirmLayer::onButtonTouch(engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
    if (type != engine::ui::Widget::TouchEventType::ENDED) return;
    // The dialog may be the last holder of itself once it leaves its parent.
    engine::RefPtr<ConfirmLayer> keep(this);
    if (_delegate != nullptr) {
        if (sender == _yesButton.get()) {
            _delegate->onConfirmYes();
        } else if (sender == _noButton.get()) {
            _delegate->onConfirmNo();
        }
    }
    // Any released button closes the dialog, even with no delegate. The delegate is told first,
    // while the dialog is still on its parent.
    removeFromParent();
}
