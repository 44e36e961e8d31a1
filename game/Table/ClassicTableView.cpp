/*
 * Each cancel unschedules the matching time-out selector on the layer, so only a pending time-out
 * of that kind is stopped.
 */
#include "game/Table/ClassicTableView.h"

#include "engine/core/Timer.h"

void ClassicTableView::cancelCallScoreTimeout() {
    unschedule(engine::scheduleSelector(&ClassicTableView::onCallScoreTimeout));
}

void ClassicTableView::cancelDaoTimeout() {
    unschedule(engine::scheduleSelector(&ClassicTableView::onDaoTimeout));
}

void ClassicTableView::cancelPlayTimeout() {
    unschedule(engine::scheduleSelector(&ClassicTableView::onPlayTimeout));
}
