/*
 * Builds the between-games panel from the player's data in GlobalUserData and passes both buttons'
 * lifted touches on to a delegate. create runs init and gives back an autoreleased panel, or null.
 * init makes the widgets first and returns false before adding any child if one of them cannot be
 * made; only then does it place and add them. The gold label reads the score at init and again at
 * each updateGold.
 */
#include "game/Table/LobbyLayer.h"

#include <cinttypes>
#include <cstdio>
#include <new>
#include <string>

#include "engine/app/Director.h"
#include "engine/scene/Label.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "game/Net/GlobalUserData.h"
#include "game/Table/LobbyLayerDelegate.h"
#include "game/Table/TableArt.h"

namespace {

using TextureResType = engine::ui::Widget::TextureResType;

constexpr const char* kClassicBackground = "ui/bg/ddz_lobby.png";
constexpr const char* kRegionalBackground = "ui/bg/kravo_lobby.png";
constexpr const char* kAvatarPattern = "avatar/head%d.png";
// The font name as the panel has always asked for it; the name matches no font, so the
// system's default font draws the nickname.
constexpr const char* kNicknameFont = "Helvetca";
constexpr float kNicknameFontSize = 20.0f;
constexpr const char* kGoldDigits = "fonts/gamescore.png";
constexpr int kGoldDigitWidth = 18;
constexpr int kGoldDigitHeight = 23;

const engine::Vec2 kAvatarPosition(74.0f, 550.0f);
constexpr float kAvatarScale = 0.8f;
const engine::Vec2 kNicknamePosition(143.0f, 570.0f);
const engine::Vec2 kGoldPosition(187.0f, 522.0f);
const engine::Vec2 kExitPosition(890.0f, 550.0f);

// A 32-byte buffer holds any signed 64-bit score: the longest, -9223372036854775808, takes 20
// characters plus the terminator.
std::string scoreText() {
    char text[32];
    std::snprintf(text, sizeof text, "%" PRId64, GlobalUserData::Instance()->m_lScore);
    return text;
}

// Any kind other than 211 or 218 gives null, and init then loads no texture.
const char* backgroundOf(int kind) {
    switch (kind) {
        case LobbyLayer::kClassicKind:
            return kClassicBackground;
        case LobbyLayer::kRegionalKind:
            return kRegionalBackground;
        default:
            return nullptr;
    }
}

}  // namespace

// nothrow new gives null instead of throwing, and deleting null does nothing, so this one path
// handles both a failed allocation and a failed init.
LobbyLayer* LobbyLayer::create(int kind) {
    auto* panel = new (std::nothrow) LobbyLayer();
    if (panel && panel->init(kind)) {
        panel->autorelease();
        return panel;
    }
    delete panel;
    return nullptr;
}

bool LobbyLayer::init(int kind) {
    if (!Layer::init()) return false;
    m_nKind = kind;
    // The window centre places both the background and the continue button.
    const engine::Size window = engine::Director::getInstance()->getWinSize();
    const engine::Vec2 centre(window.width * 0.5f, window.height * 0.5f);
    const GlobalUserData* user = GlobalUserData::Instance();

    m_pBackground = engine::ui::ImageView::create();
    m_pAvatar = engine::ui::ImageView::create();
    m_pNickname =
        engine::Label::createWithSystemFont(user->m_strNickname, kNicknameFont, kNicknameFontSize);
    m_pExitButton =
        engine::ui::Button::create("exit01.png", "exit02.png", "", TextureResType::PLIST);
    m_pContinueButton = engine::ui::Button::create("btnContine_01.png", "btnContine_02.png",
                                                   "btnContine_03.png", TextureResType::PLIST);
    if (!m_pBackground || !m_pAvatar || !m_pNickname || !m_pExitButton || !m_pContinueButton) {
        return false;
    }

    m_pBackground->setPosition(centre);
    addChild(m_pBackground);

    m_pAvatar->loadTexture(formatName(kAvatarPattern, static_cast<int>(user->m_dwFaceID)));
    m_pAvatar->setPosition(kAvatarPosition);
    m_pAvatar->setScale(kAvatarScale);
    addChild(m_pAvatar);

    m_pNickname->setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE_LEFT);
    m_pNickname->setPosition(kNicknamePosition);
    addChild(m_pNickname);

    m_pGoldLabel = createCharMapLabel(kGoldDigits, kGoldDigitWidth, kGoldDigitHeight, '-');
    m_pGoldLabel->setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE_LEFT);
    m_pGoldLabel->setPosition(kGoldPosition);
    m_pGoldLabel->setString(scoreText());
    addChild(m_pGoldLabel);

    // Both buttons share one callback; onButtonTouch tells them apart by comparing the sender with
    // the stored button pointers.
    const auto onTouch = [this](engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
        onButtonTouch(sender, type);
    };
    m_pExitButton->setPosition(kExitPosition);
    m_pExitButton->addTouchEventListener(onTouch);
    addChild(m_pExitButton);

    m_pContinueButton->setPosition(centre);
    m_pContinueButton->addTouchEventListener(onTouch);
    addChild(m_pContinueButton);

    // The background is placed and added for every kind, but it gets a texture only for a known
    // kind, and that texture is loaded last.
    if (const char* background = backgroundOf(kind)) m_pBackground->loadTexture(background);
    return true;
}

void LobbyLayer::onButtonTouch(engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
    // Every other touch type does nothing, so a press acts once, when the finger lifts.
    if (type != engine::ui::Widget::TouchEventType::ENDED) return;
    if (sender == m_pContinueButton) {
        // The button is disabled even when no delegate is set, so it does not respond until it is
        // enabled again.
        m_pContinueButton->setEnabled(false);
        if (m_pDelegate) m_pDelegate->onContinueGame();
    } else if (sender == m_pExitButton) {
        m_pExitButton->setEnabled(false);
        if (m_pDelegate) m_pDelegate->onExitGame();
    }
}

// Reads GlobalUserData again, so the label shows any score that was set after init.
void LobbyLayer::updateGold() { m_pGoldLabel->setString(scoreText()); }
