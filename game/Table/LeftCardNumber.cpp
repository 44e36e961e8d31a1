/*
 * Shows an opponent's remaining card count as a label over a small card back. init makes both once
 * and shows 17, and onEnter shows 17 again. The count lives only in the label's text, which
 * getNumber parses back.
 */
#include "game/Table/LeftCardNumber.h"

#include <cstdlib>
#include <new>

#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "game/Table/TableArt.h"

namespace {

constexpr const char* kCardBackFrame = "smallCardBack.png";
constexpr const char* kDigitsFile = "fonts/leftcardnumber.png";
constexpr int kDigitWidth = 17;
constexpr int kDigitHeight = 23;
constexpr float kLabelDrop = 6.0f;

}  // namespace

LeftCardNumber* LeftCardNumber::create() {
    auto* counter = new (std::nothrow) LeftCardNumber();
    if (counter && counter->init()) {
        counter->autorelease();
        return counter;
    }
    delete counter;
    return nullptr;
}

bool LeftCardNumber::init() {
    if (!Node::init()) return false;
    m_pCardBack = createFrameSprite(kCardBackFrame);
    addChild(m_pCardBack);
    m_pLabel = createCharMapLabel(kDigitsFile, kDigitWidth, kDigitHeight, '0');
    const engine::Size& back = m_pCardBack->getContentSize();
    m_pLabel->setPosition(back.width * 0.5f, back.height * 0.5f - kLabelDrop);
    m_pCardBack->addChild(m_pLabel);
    setNumber(kDealtCount);
    return true;
}

void LeftCardNumber::onEnter() {
    Node::onEnter();
    setNumber(kDealtCount);
}

void LeftCardNumber::setNumber(int n) { m_pLabel->setString(formatName("%d", n)); }

// Example: with "17" shown, subtracting 3 parses 17 back from the label and shows "14".
void LeftCardNumber::subtractNumber(int n) { setNumber(getNumber() - n); }

int LeftCardNumber::getNumber() const {
    // strtol gives 0 when the text does not start with digits.
    return static_cast<int>(std::strtol(m_pLabel->getString().c_str(), nullptr, 10));
}
