#pragma once
// LobbyLayer: the full-screen panel a game scene shows between games, once the player has
// stood up: the game's background ("ui/bg/ddz_lobby.png" for the classic game 211,
// "ui/bg/kravo_lobby.png" for the regional game 218, none for another kind), the player's
// avatar, nickname and gold (from GlobalUserData), a continue button (sit down at a new
// table) and an exit button (back to the hall).
//
// A press acts when the finger lifts: the button is disabled and the delegate told. It stays
// disabled until the scene enables it again when it next shows the panel, so one press makes
// one request. The scene also refreshes the gold then (updateGold).
//
// Main thread only.

#include <cstdint>

#include "engine/scene/Layer.h"
#include "engine/ui/Widget.h"

namespace engine {
class Label;
namespace ui {
class Button;
class ImageView;
}  // namespace ui
}  // namespace engine

class LobbyLayerDelegate;

class LobbyLayer : public engine::Layer {
  public:
    // Game kinds.
    static constexpr int kClassicKind = 211;
    static constexpr int kRegionalKind = 218;

    // Autoreleased; null when the panel cannot be made.
    static LobbyLayer* create(int kind);

    // Builds the panel for the game kind. True.
    bool init(int kind);

    // Told of the presses; may be null. Not retained.
    void setDelegate(LobbyLayerDelegate* delegate) { m_pDelegate = delegate; }

    // The touch callback of both buttons: only the touch's end counts.
    void onButtonTouch(engine::Ref* sender, engine::ui::Widget::TouchEventType type);

    // The gold label shows GlobalUserData's score.
    void updateGold();

    int getKind() const { return m_nKind; }
    engine::ui::Button* getContinueButton() const { return m_pContinueButton; }
    engine::ui::Button* getExitButton() const { return m_pExitButton; }
    engine::ui::ImageView* getBackground() const { return m_pBackground; }
    engine::ui::ImageView* getAvatar() const { return m_pAvatar; }
    engine::Label* getNickname() const { return m_pNickname; }
    engine::Label* getGoldLabel() const { return m_pGoldLabel; }

  protected:
    LobbyLayer() = default;
    // The window-sized layer alone; the panel is built by init(kind).
    using engine::Layer::init;

  private:
    // Children (the node tree holds them).
    engine::ui::Button* m_pContinueButton = nullptr;
    engine::ui::Button* m_pExitButton = nullptr;
    LobbyLayerDelegate* m_pDelegate = nullptr;  // not retained
    engine::Label* m_pGoldLabel = nullptr;
    int m_nKind = 0;
    engine::ui::ImageView* m_pBackground = nullptr;
    engine::ui::ImageView* m_pAvatar = nullptr;
    engine::Label* m_pNickname = nullptr;
};
