/*
 * Removes each given card from the own hand, relaying it out after every removal.
 */
#include "game/Table/RoomTableView.h"

#include "game/Table/CardLayer.h"

void RoomTableView::removeFromHand(const std::vector<int>& cards) {
    CardLayer* hand = getCardLayer();
    if (!hand) return;
    for (int card : cards) {
        hand->removeCard(card);
        hand->relayout();
    }
}
