#pragma once
// KRAVO_SmallCardSprite: a small face-up card of the regional table, for cards that are not
// in the player's hand: the card dealt face up on a player panel, and the banker's open hand
// or reported groups in the shown-cards area (reported cards carry the "td_icon.png" mark).
// A background "small_card.png" (shown at 1.1 × its size; the card takes the frame's size),
// the suit, the value or joker picture, and the mark.
//
// The face is built from the stored card when the card enters the scene: setCard on a card
// already on screen shows nothing new until it enters again.
//
// Card ids are the regional engine's (0..51 the suits, 52 and 53 the jokers); any other id
// (54, a card not shown) draws the card back "card_bg02.png".
//
// Main thread only.

#include <cstdint>
#include <string>

#include "engine/scene/Node.h"

namespace engine {
class Sprite;
}

class KRAVO_SmallCardSprite : public engine::Node {
  public:
    // Face indexes beyond the thirteen values.
    static constexpr int kSmallJokerFace = 20;
    static constexpr int kBigJokerFace = 21;
    static constexpr int kBackFace = 22;

    // Colours.
    static constexpr int kBlack = 1;
    static constexpr int kRed = 2;

    // Autoreleased; null when the card cannot be made.
    static KRAVO_SmallCardSprite* create();

    // Background, empty suit and face sprites, the mark. True.
    bool init() override;
    // Builds the face of the stored card.
    void onEnter() override;

    // Stores the card, the smaller layout used inside rows (compact) and the mark.
    void setCard(int cardId, bool compact, bool marked);

    int getCardId() const { return m_nCardId; }
    bool isCompact() const { return m_cbCompact != 0; }
    bool isMarked() const { return m_cbMarked != 0; }
    // What the face was built from (valid once the card has entered the scene).
    const std::string& getSuitName() const { return m_szSuitName; }
    int getFaceIndex() const { return m_nFaceIndex; }
    int getSuit() const { return m_nSuit; }
    int getColour() const { return m_nColour; }

    // The children, for the panels and tests.
    engine::Sprite* getBackground() const { return m_pBackground; }
    engine::Sprite* getSuitSprite() const { return m_pSuit; }
    engine::Sprite* getFaceSprite() const { return m_pFace; }
    engine::Sprite* getMark() const { return m_pMark; }

  protected:
    KRAVO_SmallCardSprite() = default;

  private:
    void decodeCardId();

    int m_nCardId = 0;
    std::string m_szSuitName;  // "b01s".."b04s"; empty for jokers and backs
    int m_nFaceIndex = 0;      // card id % 13, or kSmallJokerFace, kBigJokerFace, kBackFace
    int m_nSuit = 0;           // 1..4, the number in the suit name; 0 for jokers and backs
    int m_nColour = 0;         // kBlack or kRed; 0 for jokers and backs
    // Children (the node tree holds them).
    engine::Sprite* m_pBackground = nullptr;
    engine::Sprite* m_pSuit = nullptr;
    engine::Sprite* m_pFace = nullptr;
    engine::Sprite* m_pMark = nullptr;
    uint8_t m_cbCompact = 0;
    uint8_t m_cbMarked = 0;
};
