/*
 * Acts on the own hand from getCardLayer, doing nothing without a hand (or, for touches, without
 * its listener), and unschedules a pending answer time-out by the selector the layer scheduled it
 * with; unscheduling one that is not pending changes nothing.
 */
#include "game/Table/RegionalTableView.h"

#include "engine/core/EventListenerTouchOneByOne.h"
#include "engine/core/Timer.h"
#include "game/Table/CardLayer.h"

void RegionalTableView::enableHandTouches() {
    CardLayer* hand = getCardLayer();
    if (hand && hand->getTouchListener()) hand->getTouchListener()->setEnabled(true);
}

void RegionalTableView::selectInHand(const std::vector<int>& cards) {
    if (CardLayer* hand = getCardLayer()) hand->selectCards(cards);
}

void RegionalTableView::cancelCallTimeout() {
    unschedule(engine::scheduleSelector(&RegionalTableView::onCallTimeout));
}

void RegionalTableView::cancelTandaTimeout() {
    unschedule(engine::scheduleSelector(&RegionalTableView::onTandaTimeout));
}

void RegionalTableView::cancelBaoDaoTimeout() {
    unschedule(engine::scheduleSelector(&RegionalTableView::onBaoDaoTimeout));
}

void RegionalTableView::cancelPlayTimeout() {
    unschedule(engine::scheduleSelector(&RegionalTableView::onPlayTimeout));
}
