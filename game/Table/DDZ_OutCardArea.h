#pragma once
// DDZ_OutCardArea: where a seat of the classic table shows the cards it played last (and,
// after a game, the cards it still held). A plain node without touches; the table layer
// places one per seat and empties it (removeAllChildrenWithCleanup) where it wants a fresh
// row, since showCards only adds.
//
// A row is CardSprite at 0.8 scale, 28 points apart, at y 4 in the area's space, each card
// tagged with its id:
// - mode 0 (own seat): one line however long, centred on the line a row of up to 10 cards
//   shares (a longer row starts where a row of 10 starts);
// - mode 1 (right seat): lines of 10; a row of up to 10 ends at the area's right edge, a
//   longer one starts at x 0;
// - mode 2 (left seat): lines of 10 from x 0.
// On the side seats the cards after the tenth go to a second line 30 points lower.
//
// Main thread only.

#include <vector>

#include "engine/scene/Node.h"

class DDZ_OutCardArea : public engine::Node {
  public:
    static constexpr int kOwnMode = 0;
    static constexpr int kRightMode = 1;
    static constexpr int kLeftMode = 2;

    // The card's scale and the step between neighbours, in points.
    static constexpr float kCardScale = 0.8f;
    static constexpr float kCardStep = 28.0f;
    // Cards per line on the side seats, and the lines' heights.
    static constexpr int kCardsPerLine = 10;
    static constexpr float kFirstLineY = 4.0f;
    static constexpr float kSecondLineY = -26.0f;
    // The area: a full line, 9 steps and one card of 114 × 0.8.
    static constexpr float kWidth = 343.2f;
    static constexpr float kHeight = 150.0f;

    // Autoreleased; null when the node cannot be made.
    static DDZ_OutCardArea* create();

    // Adds one card node per id (nothing for an empty list), placed by mode as above.
    void showCards(const std::vector<int>& ids, int mode);

    // Where the row of n cards starts in the area's space, by mode.
    static float rowStart(int count, int mode);

  protected:
    DDZ_OutCardArea();
};
