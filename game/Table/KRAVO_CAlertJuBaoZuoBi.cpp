#include "game/Table/KRAVO_CAlertJuBaoZuoBi.h"

#include <algorithm>
#include <new>

#include "engine/app/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "game/Table/KRAVO_GameScene.h"

namespace {

using TextureResType = engine::ui::Widget::TextureResType;
using TouchEventType = engine::ui::Widget::TouchEventType;

constexpr const char* kBackgroundFile = "ui/bg/kravo_jubao_bg.png";
constexpr float kFontSize = 24.0f;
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

KRAVO_GameScene*& scenePointer() {
    static KRAVO_GameScene* scene = nullptr;
    return scene;
}

engine::Label* textLabel(const std::string& text) {
    engine::Label* label = engine::Label::createWithSystemFont(text, "", kFontSize, kTextBox,
                                                               engine::TextHAlignment::LEFT,
                                                               engine::TextVAlignment::CENTER);
    if (!label) label = engine::Label::create();
    label->setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE_LEFT);
    label->setColor(engine::Color3B::WHITE);
    return label;
}

}  // namespace

KRAVO_CAlertJuBaoZuoBi* KRAVO_CAlertJuBaoZuoBi::create() {
    auto* dialog = new (std::nothrow) KRAVO_CAlertJuBaoZuoBi();
    if (dialog && dialog->init()) {
        dialog->autorelease();
        return dialog;
    }
    delete dialog;
    return nullptr;
}

bool KRAVO_CAlertJuBaoZuoBi::init() {
    if (!engine::Layer::init()) return false;
    const engine::Size window = engine::Director::getInstance()->getWinSize();

    m_pBackground = engine::Sprite::create(kBackgroundFile);
    if (!m_pBackground) m_pBackground = engine::Sprite::create();
    const engine::Size size = m_pBackground->getContentSize();
    const float middle = size.height / 2.0f;

    m_pQuestion = textLabel(kQuestionText);
    m_pQuestion->setPosition(engine::Vec2(kQuestionX, middle + kQuestionAboveMiddle));
    m_pBackground->addChild(m_pQuestion);
    m_pMessage = textLabel("");
    m_pMessage->setDimensions(std::max(size.width - kMessageMargin, 0.0f), kMessageHeight);
    m_pMessage->setPosition(engine::Vec2(kMessageX, middle - kMessageBelowMiddle));
    m_pBackground->addChild(m_pMessage);

    engine::ui::Button* report =
        engine::ui::Button::create("jubao_s01.png", "jubao_s02.png", "", TextureResType::PLIST);
    if (!report) report = engine::ui::Button::create();
    report->addTouchEventListener(
        [this](engine::Ref* sender, TouchEventType type) { onReportTouch(sender, type); });
    report->setPosition(engine::Vec2(size.width / 2.0f - kButtonFromMiddle, kButtonY));
    m_pBackground->addChild(report);
    m_pReportButton = report;

    engine::ui::Button* cancel =
        engine::ui::Button::create("quxiao_s01.png", "quxiao_s02.png", "", TextureResType::PLIST);
    if (!cancel) cancel = engine::ui::Button::create();
    cancel->addTouchEventListener(
        [this](engine::Ref* sender, TouchEventType type) { onCancelTouch(sender, type); });
    cancel->setPosition(engine::Vec2(size.width / 2.0f + kButtonFromMiddle, kButtonY));
    m_pBackground->addChild(cancel);
    m_pCancelButton = cancel;

    m_pBackground->setPosition(engine::Vec2(window.width / 2.0f, window.height / 2.0f + kRaise));
    m_pBackground->setTag(kBackgroundTag);
    addChild(m_pBackground);
    setVisible(false);
    return true;
}

void KRAVO_CAlertJuBaoZuoBi::setText(const char* text, KRAVO_GameScene* scene) {
    scenePointer() = scene;
    m_pMessage->setString(text ? text : "");
    setVisible(true);
}

void KRAVO_CAlertJuBaoZuoBi::hide() { setVisible(false); }

void KRAVO_CAlertJuBaoZuoBi::onReportTouch(engine::Ref*, TouchEventType type) {
    if (type != TouchEventType::ENDED) return;
    hide();
    if (KRAVO_GameScene* scene = scenePointer()) scene->sendReportCheat();
}

void KRAVO_CAlertJuBaoZuoBi::onCancelTouch(engine::Ref*, TouchEventType type) {
    if (type != TouchEventType::ENDED) return;
    hide();
}

KRAVO_GameScene* KRAVO_CAlertJuBaoZuoBi::rememberedScene() { return scenePointer(); }

void KRAVO_CAlertJuBaoZuoBi::forgetScene(const KRAVO_GameScene* scene) {
    if (scenePointer() == scene) scenePointer() = nullptr;
}
