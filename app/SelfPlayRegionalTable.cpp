/*
 * Drives the regional table by itself. Each override first lets KRAVO_GameLayer do its own work,
 * then logs the step from the KRAVO_GameLogic state. When the turn belongs to this table's own
 * chair, it also schedules a button press kPressDelay seconds later. Every press goes through
 * press(), which reaches the layer's onButtonTouch only for a button that is enabled and shown up
 * to the layer. The deal picture is taken once, by the per-frame watchDeal poll or by
 * showBaseCards, whichever comes first. onSendCard resets the per-hand state, and finishHand marks
 * the hand over after kEndDelay.
 */
#include "app/SelfPlayRegionalTable.h"

#include <cinttypes>
#include <cstdio>
#include <new>

#include "engine/core/Timer.h"
#include "engine/ui/Button.h"
#include "game/Rules/KRAVO_GameLogic.h"
#include "game/Table/CardLayer.h"

namespace {

using TouchEventType = engine::ui::Widget::TouchEventType;

// All the rules state this file logs is read from the logic's single Instance().
KRAVO_GameLogic& rules() { return KRAVO_GameLogic::Instance(); }

// Whether the node is shown on the table: it and every node above it up to the table layer
// visible (whether the scene around the table is drawn does not matter).
bool onTable(const engine::Node* node, const engine::Node* table) {
    // Walks from the node up through its parents and stops at the table, so a hidden node above
    // the table is never checked.
    for (; node && node != table; node = node->getParent())
        if (!node->isVisible()) return false;
    // A node that is not under the table runs out of parents and ends at null, which counts as not
    // on the table.
    return node == table;
}

void press(engine::ui::Button* button, KRAVO_GameLayer* layer) {
    // The touch goes to the layer's handler as an ENDED tap. A null, hidden or disabled button is
    // skipped, so a press scheduled for a panel that has gone does nothing.
    if (button && onTable(button, layer) && button->isEnabled())
        layer->onButtonTouch(button, TouchEventType::ENDED);
}

}  // namespace

SelfPlayRegionalTable* SelfPlayRegionalTable::create() {
    // The nothrow new yields null instead of throwing when allocation fails.
    auto* layer = new (std::nothrow) SelfPlayRegionalTable();
    if (layer && layer->init()) {
        layer->autorelease();
        return layer;
    }
    // Deleting null does nothing, so both a failed allocation and a failed init end here with
    // nullptr.
    delete layer;
    return nullptr;
}

void SelfPlayRegionalTable::onSendCard(std::uint32_t ownChair) {
    KRAVO_GameLayer::onSendCard(ownChair);
    // The base class has dealt the new hand; the counter and the once-only flags reset so each
    // hand logs and captures its own steps.
    m_nPlays = 0;
    m_bGameOver = false;
    m_bDealCaptured = false;
    m_bShownCaptured = false;
    m_bReportLogged = false;
    noteDeal();
    // The chair is checked against GAME_PLAYER before it indexes m_PlayerCard; an out-of-range
    // chair deals without a log line.
    if (ownChair < static_cast<std::uint32_t>(KRAVO_GameLogic::GAME_PLAYER))
        log("deal to " + chairText(ownChair) + ": " + cardsText(rules().m_PlayerCard[ownChair]) +
            "; face up " + cardsText({rules().m_MingCard}) + " at " +
            chairText(rules().m_FirstPlayer));
    // Polls every frame until the hand is in place; captureDeal ends the poll.
    schedule(engine::scheduleSelector(&SelfPlayRegionalTable::watchDeal));
}

void SelfPlayRegionalTable::watchDeal(float) {
    if (handInPlace(getCardLayer())) captureDeal();
}

void SelfPlayRegionalTable::captureDeal() {
    // Unscheduling comes before the guard, so the poll also stops when showBaseCards got here
    // first.
    unschedule(engine::scheduleSelector(&SelfPlayRegionalTable::watchDeal));
    if (m_bDealCaptured) return;
    m_bDealCaptured = true;
    // The frame on the screen was drawn before this frame's events: with the hand in place it
    // shows the deal as it lies, and when the calls have passed the deal it is the last
    // picture of the deal there is.
    captureShownFrame("deal");
}

void SelfPlayRegionalTable::onCallTurn(std::uint32_t chair) {
    KRAVO_GameLayer::onCallTurn(chair);
    if (chair == getOwnChair())
        scheduleOnce(engine::scheduleSelector(&SelfPlayRegionalTable::pressCall), kPressDelay);
}

// Always asks for the call of 3; if that button is hidden or disabled, press() does nothing.
void SelfPlayRegionalTable::pressCall(float) { press(getCallButton(3), this); }

void SelfPlayRegionalTable::showCallFlag(std::uint32_t chair, int mark) {
    KRAVO_GameLayer::showCallFlag(chair, mark);
    // The line a mark gets depends on whether a banker is set: kPassMark is logged only after a
    // banker is set, and a call of 0 to 3 only before. Any other combination logs nothing.
    if (mark == RegionalTableView::kPassMark && rules().m_Banker >= 0)
        log("pass " + chairText(chair));
    else if (mark >= 0 && mark <= 3 && rules().m_Banker < 0)
        log("call " + chairText(chair) + ": " + std::to_string(mark));
}

void SelfPlayRegionalTable::showBaseCards() {
    KRAVO_GameLayer::showBaseCards();
    const KRAVO_GameLogic& state = rules();
    // A negative m_Banker means no banker yet, and nothing is logged or captured.
    if (state.m_Banker < 0) return;
    log("banker " + chairText(static_cast<std::uint32_t>(state.m_Banker)) + " with a call of " +
        std::to_string(state.m_CallScore[state.m_Banker]) + ", base cards " +
        cardsText(std::vector<int>(std::begin(state.m_BaseCard), std::end(state.m_BaseCard))));
    captureDeal();  // quick calls come before the hand has slid in
    capture("basecards");
}

void SelfPlayRegionalTable::onTandaTurn(std::uint32_t chair) {
    KRAVO_GameLayer::onTandaTurn(chair);
    if (chair == getOwnChair())
        scheduleOnce(engine::scheduleSelector(&SelfPlayRegionalTable::pressOpenHand), kPressDelay);
}

void SelfPlayRegionalTable::pressOpenHand(float) { press(getTandaButton(true), this); }

void SelfPlayRegionalTable::showBankerCards(bool show) {
    KRAVO_GameLayer::showBankerCards(show);
    const KRAVO_GameLogic& state = rules();
    // Hiding the cards, or having no banker, logs nothing.
    if (!show || state.m_Banker < 0) return;
    const auto banker = static_cast<std::uint32_t>(state.m_Banker);
    // The open hand is logged only while its picture is still pending, so later calls in the same
    // hand skip it.
    if (state.m_TanDa != 0 && !m_bShownCaptured) {
        log("open hand " + chairText(banker) + ": " + cardsText(state.m_PlayerCard[banker]));
    }
    // The report has its own flag, separate from the picture's, so it is logged once even when the
    // picture was already taken for the open hand.
    if (state.m_BaoDao != 0 && !m_bReportLogged) {
        m_bReportLogged = true;
        log("report " + chairText(banker) + ": " + std::to_string(state.m_BaoDao) + " group(s), " +
            cardsText(state.m_BaoDaoCard));
    }
    // One picture covers the open hand or the report, whichever is set first in the hand.
    if (!m_bShownCaptured && (state.m_TanDa != 0 || state.m_BaoDao != 0)) {
        m_bShownCaptured = true;
        capture("openhand");
    }
}

void SelfPlayRegionalTable::onBaoDaoTurn(std::uint32_t chair) {
    KRAVO_GameLayer::onBaoDaoTurn(chair);
    if (chair == getOwnChair())
        scheduleOnce(engine::scheduleSelector(&SelfPlayRegionalTable::pressReport), kPressDelay);
}

void SelfPlayRegionalTable::pressReport(float) {
    // Reports when the table enabled the report button; otherwise it logs that nothing was
    // reported and declines.
    if (getBaoDaoReportButton()->isEnabled()) {
        press(getBaoDaoReportButton(), this);
        return;
    }
    log("report " + chairText(getOwnChair()) + ": nothing reported");
    press(getBaoDaoDeclineButton(), this);
}

void SelfPlayRegionalTable::onDaTurn(std::uint32_t chair) {
    KRAVO_GameLayer::onDaTurn(chair);
    if (chair == getOwnChair())
        scheduleOnce(engine::scheduleSelector(&SelfPlayRegionalTable::pressNoFight), kPressDelay);
}

void SelfPlayRegionalTable::pressNoFight(float) {
    // If the fight panel is no longer shown when the delay runs out, nothing is logged or pressed.
    if (!onTable(getDaPanel(), this)) return;
    log("da " + chairText(getOwnChair()) + ": no");
    press(getDaButton(false), this);
}

void SelfPlayRegionalTable::onPlayerTurn(std::uint32_t chair, int seconds) {
    KRAVO_GameLayer::onPlayerTurn(chair, seconds);
    if (chair == getOwnChair() && isOwnTurnOpen())
        scheduleOnce(engine::scheduleSelector(&SelfPlayRegionalTable::pressHintAndPlay),
                     kPressDelay);
}

void SelfPlayRegionalTable::pressHintAndPlay(float) {
    // The turn can close during the delay, and then nothing is pressed.
    if (!isOwnTurnOpen()) return;
    press(getHintButton(), this);
    // Each press may end the turn, so the turn is checked again before the next press.
    if (isOwnTurnOpen()) press(getPlayButton(), this);
    // A hint the rules refuse (never expected) must not stall the hand.
    if (isOwnTurnOpen() && getPassButton()->isVisible()) press(getPassButton(), this);
}

void SelfPlayRegionalTable::showOutCards(std::uint32_t chair) {
    const KRAVO_GameLogic& state = rules();
    // Logs the last entry of m_OutCardList before the base class shows it; an empty list logs
    // nothing.
    if (!state.m_OutCardList.empty())
        log("play " + chairText(chair) + ": " + cardsText(state.m_OutCardList.back().cards));
    KRAVO_GameLayer::showOutCards(chair);
    // The count is per hand. With kMidPlayCount 8, the eighth play is captured, and only once,
    // since the count then goes past 8.
    if (++m_nPlays == kMidPlayCount) capture("midplay");
}

void SelfPlayRegionalTable::onGameEnd(const regional::tagGameEndInfo& end, bool leaving) {
    KRAVO_GameLayer::onGameEnd(end, leaving);
    if (leaving) return;
    std::string changes;
    for (int chair = 0; chair < KRAVO_GameLogic::GAME_PLAYER; ++chair) {
        char text[48];
        // With scores 12, -6 and -6 this builds "<chair> +12, <chair> -6, <chair> -6". The %+ flag
        // gives zero and positive scores a sign, and the 48-byte buffer truncates an over-long
        // entry.
        std::snprintf(text, sizeof text, "%s%s %+" PRId64, changes.empty() ? "" : ", ",
                      chairText(static_cast<std::uint32_t>(chair)).c_str(), end.lScore[chair]);
        changes += text;
    }
    log("hand end: " + changes);
    scheduleOnce(engine::scheduleSelector(&SelfPlayRegionalTable::finishHand), kEndDelay);
}

void SelfPlayRegionalTable::finishHand(float) {
    unschedule(engine::scheduleSelector(&SelfPlayRegionalTable::finishHand));
    capture("end");
    // Set after the picture, so isGameOver turns true only once the end is captured.
    m_bGameOver = true;
}
