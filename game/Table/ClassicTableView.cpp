#include "game/Table/ClassicTableView.h"

#include "engine/core/Timer.h"
#include "game/Table/CardLayer.h"

void ClassicTableView::removeFromHand(const std::vector<int>& cards) {
    CardLayer* hand = getCardLayer();
    if (!hand) return;
    for (int card : cards) {
        hand->removeCard(card);
        hand->relayout();
    }
}

void ClassicTableView::cancelCallScoreTimeout() {
    unschedule(engine::scheduleSelector(&ClassicTableView::onCallScoreTimeout));
}

void ClassicTableView::cancelDaoTimeout() {
    unschedule(engine::scheduleSelector(&ClassicTableView::onDaoTimeout));
}

void ClassicTableView::cancelPlayTimeout() {
    unschedule(engine::scheduleSelector(&ClassicTableView::onPlayTimeout));
}
