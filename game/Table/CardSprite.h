#pragma once
// CardSprite: one playing card of the hand (and of the played-card and base-card areas), in
// the table sheets' frames: the front ("cardfront.png", 114 × 142 points), the big picture of
// the suit or the court card, the small suit mark, the value in the top-left corner and a grey
// touch mark over everything. A selected card stands 40 points above its base position.
//
// The face is built from the card id each time the card enters the scene, and the base
// position is taken then: a card moved and re-added (the hand's relayout) is unselected with
// its new place as its base.
//
// Card ids are the rule engines' (0..51 the suits, 52 and 53 the jokers); any other id shows
// a card back.
//
// Main thread only.

#include <string>

#include "engine/core/Geometry.h"
#include "engine/core/Vec2.h"
#include "engine/scene/Node.h"

namespace engine {
class Sprite;
class Touch;
}  // namespace engine

class CardSprite : public engine::Node {
  public:
    // The card's size in points, and how far a selected card rises.
    static constexpr float kCardWidth = 114.0f;
    static constexpr float kCardHeight = 142.0f;
    static constexpr float kSelectedRise = 40.0f;

    // The value of the jokers and of a card back.
    static constexpr int kSmallJokerValue = 20;
    static constexpr int kBigJokerValue = 21;
    static constexpr int kBackValue = 22;

    // Colours.
    static constexpr int kBlack = 1;
    static constexpr int kRed = 2;

    // Autoreleased; null when the card cannot be made.
    static CardSprite* create();

    // The front "cardfront.png" at the origin (the card takes its size), then the empty
    // picture, suit and value sprites and the hidden grey mark. True.
    bool init() override;
    // Builds the face from the card id, unselected, and takes the base position.
    void onEnter() override;

    void setCardId(int id) { m_nCardId = id; }
    int getCardId() const { return m_nCardId; }

    // Face down: the front shows "card_bg.png" and the picture, suit and value are hidden.
    // Face up: the front shows "cardfront.png" and they show again.
    void setBack(bool back);

    // The card's rectangle in its parent's space: its position, `width` wide, 142 high.
    engine::Rect cardRect(int width) const;
    // Whether the touch falls in cardRect(width); false without a parent.
    bool hitTest(engine::Touch* touch, int width) const;

    void showMark();
    void hideMark();
    bool isMarked() const;

    // Raises the card 40 points above its base (the mark goes away).
    void select();
    // Back to the base height (the mark goes away).
    void unselect();
    bool isSelected() const { return m_nState == kSelected; }

    // What the face was built from (valid once the card has entered the scene).
    const std::string& getBigImageName() const { return m_szBigImage; }
    const std::string& getSmallSuitName() const { return m_szSmallSuit; }
    int getValue() const { return m_nValue; }
    int getSuit() const { return m_nSuit; }
    int getColour() const { return m_nColour; }
    const engine::Vec2& getBasePosition() const { return m_BasePosition; }

    // The children, for the table layers and tests.
    engine::Sprite* getFront() const { return m_pFront; }
    engine::Sprite* getBigImage() const { return m_pBigImage; }
    engine::Sprite* getSmallSuit() const { return m_pSmallSuit; }
    engine::Sprite* getValueSprite() const { return m_pValue; }
    engine::Sprite* getMark() const { return m_pMark; }

  protected:
    CardSprite() = default;

  private:
    static constexpr int kSelected = 1;
    static constexpr int kUnselected = 2;

    // Step by step, the face of onEnter.
    void decodeCardId();
    void showBigImage();
    void showCorner();

    int m_nCardId = 0;
    std::string m_szBigImage;   // frame name without ".png": "b01".."b04", "blackjack", ...
    std::string m_szSmallSuit;  // "b01s".."b04s"; empty for jokers and backs
    int m_nValue = 0;           // id % 13; kSmallJokerValue, kBigJokerValue or kBackValue
    int m_nSuit = 0;            // 4 for ids 0..12, 3, 2, 1 for 39..51; 0 for the others
    int m_nColour = 0;          // kRed or kBlack
    int m_nState = kUnselected;
    // Children (the node tree holds them).
    engine::Sprite* m_pMark = nullptr;
    engine::Sprite* m_pFront = nullptr;
    engine::Sprite* m_pBigImage = nullptr;
    engine::Sprite* m_pSmallSuit = nullptr;
    engine::Sprite* m_pValue = nullptr;
    engine::Vec2 m_BasePosition;
};
