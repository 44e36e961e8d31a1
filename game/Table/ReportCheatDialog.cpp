#include "game/Table/ReportCheatDialog.h"

#include <string>

#include "engine/app/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "game/Net/GlobalUserData.h"
#include "game/Table/RoomTableActions.h"

namespace {

using TextureResType = engine::ui::Widget::TextureResType;
using TouchEventType = engine::ui::Widget::TouchEventType;

constexpr float kFontSize = 24.0f;

engine::Label* textLabel(const std::string& text, const engine::Size& box) {
    engine::Label* label = engine::Label::createWithSystemFont(
        text, "", kFontSize, box, engine::TextHAlignment::LEFT, engine::TextVAlignment::CENTER);
    // An empty label stands in when the system-font label cannot be made, so the anchor and colour
    // calls never act on null.
    if (!label) label = engine::Label::create();
    label->setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE_LEFT);
    label->setColor(engine::Color3B::WHITE);
    return label;
}

// An empty button stands in where the pictures cannot be loaded, so both buttons always exist.
engine::ui::Button* button(const char* normal, const char* pressed) {
    engine::ui::Button* made =
        engine::ui::Button::create(normal, pressed, "", TextureResType::PLIST);
    return made ? made : engine::ui::Button::create();
}

}  // namespace

const char* ReportCheatDialog::messageForPlayer() {
    // An empty telephone string in the shared user data counts as no number bound.
    return GlobalUserData::Instance()->m_strPhone.empty() ? kNoPhoneText : kThanksText;
}

bool ReportCheatDialog::init() {
    if (!engine::Layer::init()) return false;
    const engine::Size window = engine::Director::getInstance()->getWinSize();

    m_pBackground = engine::Sprite::create(m_Look.backgroundFile);
    if (!m_pBackground) m_pBackground = engine::Sprite::create();
    m_pQuestion = textLabel(kQuestionText, m_Look.textBox);
    m_pBackground->addChild(m_pQuestion);
    m_pMessage = textLabel("", m_Look.textBox);
    m_pBackground->addChild(m_pMessage);

    engine::ui::Button* report = button("jubao_s01.png", "jubao_s02.png");
    report->addTouchEventListener(
        [this](engine::Ref* sender, TouchEventType type) { onReportTouch(sender, type); });
    m_pBackground->addChild(report);
    m_pReportButton = report;
    engine::ui::Button* cancel = button("quxiao_s01.png", "quxiao_s02.png");
    cancel->addTouchEventListener(
        [this](engine::Ref* sender, TouchEventType type) { onCancelTouch(sender, type); });
    m_pBackground->addChild(cancel);
    m_pCancelButton = cancel;
    // The derived layout runs only after every child exists, and it takes the background's size,
    // which may be that of an empty sprite.
    layOut(m_pBackground->getContentSize());

    m_pBackground->setPosition(
        engine::Vec2(window.width / 2.0f, window.height / 2.0f + m_Look.raise));
    m_pBackground->setTag(kBackgroundTag);
    addChild(m_pBackground);
    // Hidden until show gives it its second line.
    setVisible(false);
    return true;
}

void ReportCheatDialog::show(const char* text) {
    m_pMessage->setString(text ? text : "");
    setVisible(true);
}

void ReportCheatDialog::hide() { setVisible(false); }

void ReportCheatDialog::onReportTouch(engine::Ref*, TouchEventType type) {
    // Began, moved and cancelled touches are ignored, so only a touch released on the button acts.
    if (type != TouchEventType::ENDED) return;
    hide();
    if (RoomTableActions* scene = reportScene()) scene->sendReportCheat();
}

void ReportCheatDialog::onCancelTouch(engine::Ref*, TouchEventType type) {
    if (type != TouchEventType::ENDED) return;
    hide();
}
