#pragma once
// Rows of cards laid out in an area of the regional table, each card a new child of the
// area's node:
//
// - layoutCardRow: played or remaining cards, CardSprite at 0.6 scale, 14 points apart, placed
//   by seat (0 own: one centred line at y 200; 1 right: lines of 17 ending at x 822, y 314;
//   2 top: one line from x 296 at y 424, which a row of more than 27 closes up to end by x 730;
//   any other: lines of 17 from x 150 at y 314). On the right and left seats (1 and 3) the cards
//   after the seventeenth go 40 points lower.
// - layoutSmallCardRow: the banker's open hand or reported groups, KRAVO_SmallCardSprite in
//   their compact layout, sorted in hand order (higher value first, then higher id), 12
//   points apart from (332, 530); each id of `marked` marks one card of that id.
//
// Main thread only.

#include <vector>

namespace engine {
class Node;
}

void layoutCardRow(engine::Node* parent, const std::vector<int>& ids, int seat);

void layoutSmallCardRow(engine::Node* parent, const std::vector<int>& cards,
                        const std::vector<int>& marked);
