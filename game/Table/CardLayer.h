#pragma once
// CardLayer: the player's own hand, one row of CardSprite along the bottom of the window (at
// y = 4, cards anchored at their lower-left corner). It deals a hand in with an animation,
// lays it out sorted (higher value first, then higher id), lets the player select cards by
// tapping or by swiping across them, answers which cards are selected and drops played cards.
//
// Touches: one one-by-one listener with this layer's scene-graph priority that takes every
// touch without swallowing it. A touch hits the visible strip of a card (the spacing wide;
// the last card whole), so it hits at most one card. A gesture marks the cards it touches
// with the grey mark: a swipe marks more cards while it goes on in its first direction and
// unmarks them when it comes back. Lifting the finger toggles each marked card in the order
// it was marked; a cancelled gesture only takes its marks away.
//
// The table layers switch the listener (getTouchListener) on and off with the game.
//
// Main thread only.

#include <vector>

#include "engine/core/RefPtr.h"
#include "engine/core/Vector.h"
#include "engine/scene/Layer.h"
#include "game/Table/CardSprite.h"

namespace engine {
class EventListenerTouchOneByOne;
}

class CardLayerDelegate;

class CardLayer : public engine::Layer {
  public:
    // Where the row stands and the widest gap between two cards, in points.
    static constexpr float kHandY = 4.0f;
    static constexpr int kMaxSpacing = 30;
    // A move shorter than this (points) is a jitter of a tap, not a swipe.
    static constexpr float kMoveThreshold = 3.0f;

    // Autoreleased; null when the layer cannot be made.
    static CardLayer* create();

    // The window-sized layer and its touch listener. True.
    bool init() override;

    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
    void onTouchCancelled(engine::Touch* touch, engine::Event* event) override;

    // Told after every change of the selection; may be null. Not retained.
    void setDelegate(CardLayerDelegate* delegate) { m_pDelegate = delegate; }

    // Replaces the hand with the ids in order, dealt in from the right edge one after another
    // (card i arrives after i × 0.1 s). The caller has removed the previous cards' nodes.
    void setCards(const std::vector<int>& ids);
    // Appends a card to the hand without showing it; the next relayout shows it.
    void addCards(int id);
    // Removes the first card with that id (with cleanup); nothing when there is none.
    void removeCard(int id);
    // Removes every selected card and lays the rest out again.
    void removeCards();
    // Sorts and re-spaces the hand at once; every card comes back unselected.
    void relayout();

    void unselectAll();
    // Only the last card selected (the lowest, in hand order); nothing for an empty hand.
    void selectLast();
    // Exactly these cards selected: per id the first card of it not yet selected, so an id
    // listed twice selects two cards of it. The delegate hears once at the end.
    void selectCards(const std::vector<int>& ids);
    // The ids of the selected cards, in hand order.
    std::vector<int> getSelectedCards() const;

    engine::EventListenerTouchOneByOne* getTouchListener() const { return m_pTouchListener.get(); }
    // The cards in display order, and the gap between neighbours (points).
    const engine::Vector<CardSprite*>& getCards() const { return m_CardList; }
    int getSpacing() const { return m_nSpacing; }

  protected:
    CardLayer() = default;
    ~CardLayer() override;

  private:
    // Directions of a swipe.
    static constexpr int kNoDirection = 0;
    static constexpr int kRightwards = 1;
    static constexpr int kLeftwards = 2;

    // The cards of the current gesture, in marking order (they are in m_CardList too).
    bool isMarked(const CardSprite* card) const;
    void mark(CardSprite* card);
    void unmark(CardSprite* card);
    void forgetMarked(const CardSprite* card);
    // Hit test width of card i: the whole card for the last, its visible strip otherwise.
    int hitWidth(std::ptrdiff_t index) const;
    float touchX(engine::Touch* touch) const;
    void notifyDelegate();

    engine::Vector<CardSprite*> m_CardList;  // retained, display order
    int m_nSpacing = kMaxSpacing;
    std::vector<CardSprite*> m_MarkedList;  // not retained: always a subset of m_CardList
    engine::RefPtr<engine::EventListenerTouchOneByOne> m_pTouchListener;  // retained
    float m_fLastX = 0.0f;
    bool m_bSameDirection = true;
    int m_nDirection = kNoDirection;
    int m_nFirstDirection = kNoDirection;
    CardLayerDelegate* m_pDelegate = nullptr;  // not retained
};
