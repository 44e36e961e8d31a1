#pragma once
// LeftCardNumber: the count of the cards an opponent still holds on the classic table: a
// small card back "smallCardBack.png" at the node's origin with the number over it, in the
// character map "fonts/leftcardnumber.png" (cells 17 × 23 from '0'), centred 6 points low.
//
// Every time the counter enters the scene it shows "17" again (a new hand's count). The back
// and the label are made once, so entering again never piles them up, and the setters work
// before the counter first enters.
//
// Main thread only.

#include "engine/scene/Node.h"

namespace engine {
class Label;
class Sprite;
}  // namespace engine

class LeftCardNumber : public engine::Node {
  public:
    // The count of a fresh hand.
    static constexpr int kDealtCount = 17;

    // Autoreleased; null when the counter cannot be made.
    static LeftCardNumber* create();

    // The card back and the label. True.
    bool init() override;
    // Shows "17".
    void onEnter() override;

    // Shows n.
    void setNumber(int n);
    // Shows the number shown minus n.
    void subtractNumber(int n);

    // The number the label shows.
    int getNumber() const;
    engine::Label* getLabel() const { return m_pLabel; }
    engine::Sprite* getCardBack() const { return m_pCardBack; }

  protected:
    LeftCardNumber() = default;

  private:
    engine::Label* m_pLabel = nullptr;      // a child of the card back
    engine::Sprite* m_pCardBack = nullptr;  // a child (the node tree holds it)
};
