#include "game/Table/DDZ_CAlertJuBaoZuoBi.h"

#include <new>

#include "engine/app/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "game/Table/DDZ_GameScene.h"

namespace {

using TextureResType = engine::ui::Widget::TextureResType;

constexpr const char* kBackgroundFile = "ui/bg/ddz_jubao_bg.png";
constexpr float kFontSize = 24.0f;
const engine::Size kTextBox(440.0f, 100.0f);
constexpr float kTextX = 50.0f;
constexpr float kQuestionAboveMiddle = 28.0f;
constexpr float kMessageBelowMiddle = 32.0f;
const engine::Vec2 kReportButtonPosition(160.0f, 50.0f);
const engine::Vec2 kCancelButtonPosition(340.0f, 50.0f);

DDZ_GameScene*& scenePointer() {
    static DDZ_GameScene* scene = nullptr;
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

DDZ_CAlertJuBaoZuoBi* DDZ_CAlertJuBaoZuoBi::create() {
    auto* dialog = new (std::nothrow) DDZ_CAlertJuBaoZuoBi();
    if (dialog && dialog->init()) {
        dialog->autorelease();
        return dialog;
    }
    delete dialog;
    return nullptr;
}

bool DDZ_CAlertJuBaoZuoBi::init() {
    if (!engine::Layer::init()) return false;
    const engine::Size window = engine::Director::getInstance()->getWinSize();

    m_pBackground = engine::Sprite::create(kBackgroundFile);
    if (!m_pBackground) m_pBackground = engine::Sprite::create();
    const float middle = m_pBackground->getContentSize().height / 2.0f;

    m_pQuestion = textLabel(kQuestionText);
    m_pQuestion->setPosition(engine::Vec2(kTextX, middle + kQuestionAboveMiddle));
    m_pBackground->addChild(m_pQuestion);
    m_pMessage = textLabel("");
    m_pMessage->setPosition(engine::Vec2(kTextX, middle - kMessageBelowMiddle));
    m_pBackground->addChild(m_pMessage);

    if (engine::ui::Button* report = engine::ui::Button::create("jubao_s01.png", "jubao_s02.png",
                                                                "", TextureResType::PLIST)) {
        report->addTouchEventListener(
            [this](engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
                onReportTouch(sender, type);
            });
        report->setPosition(kReportButtonPosition);
        m_pBackground->addChild(report);
    }
    if (engine::ui::Button* cancel = engine::ui::Button::create("quxiao_s01.png", "quxiao_s02.png",
                                                                "", TextureResType::PLIST)) {
        cancel->addTouchEventListener(
            [this](engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
                onCancelTouch(sender, type);
            });
        cancel->setPosition(kCancelButtonPosition);
        m_pBackground->addChild(cancel);
    }

    m_pBackground->setPosition(engine::Vec2(window.width / 2.0f, window.height / 2.0f + kRaise));
    m_pBackground->setTag(kBackgroundTag);
    addChild(m_pBackground);
    setVisible(false);
    return true;
}

void DDZ_CAlertJuBaoZuoBi::setText(const char* text, DDZ_GameScene* scene) {
    scenePointer() = scene;
    m_pMessage->setString(text ? text : "");
    setVisible(true);
}

void DDZ_CAlertJuBaoZuoBi::hide() { setVisible(false); }

void DDZ_CAlertJuBaoZuoBi::onReportTouch(engine::Ref*, engine::ui::Widget::TouchEventType type) {
    if (type != engine::ui::Widget::TouchEventType::ENDED) return;
    hide();
    if (DDZ_GameScene* scene = scenePointer()) scene->sendReportCheat();
}

void DDZ_CAlertJuBaoZuoBi::onCancelTouch(engine::Ref*, engine::ui::Widget::TouchEventType type) {
    if (type != engine::ui::Widget::TouchEventType::ENDED) return;
    hide();
}

DDZ_GameScene* DDZ_CAlertJuBaoZuoBi::rememberedScene() { return scenePointer(); }

void DDZ_CAlertJuBaoZuoBi::forgetScene(const DDZ_GameScene* scene) {
    if (scenePointer() == scene) scenePointer() = nullptr;
}
