/*
 * Drives the classic table the same way. The DDZ_GameLayer overrides call the base first, log from
 * DDZ_GameLogic and schedule presses of the own chair's buttons kPressDelay seconds later. press()
 * here requires the button to be visible all the way up to the root, checks no enabled state, and
 * routes the tap to onActionButtonTouch or onButtonTouch by its action flag. The deal picture is
 * taken once, by the per-frame watchDeal or by onBankerDecided. m_DaoLogged lets each chair's
 * doubling answer be logged once per game.
 */
#include "app/SelfPlayTable.h"

#include <cinttypes>
#include <cstdio>
#include <new>

#include "engine/core/Timer.h"
#include "engine/ui/Button.h"
#include "game/Rules/DDZ_GameLogic.h"

namespace {

using TouchEventType = engine::ui::Widget::TouchEventType;

DDZ_GameLogic& rules() { return DDZ_GameLogic::Instance(); }

// Whether the button is on the screen: it and every node above it visible.
bool onScreen(const engine::Node* node) {
    // Walks all the way to the root, so a hidden scene hides the button too.
    for (; node; node = node->getParent())
        if (!node->isVisible()) return false;
    return true;
}

void press(engine::ui::Button* button, DDZ_GameLayer* layer, bool action) {
    if (!button || !onScreen(button)) return;
    // The action flag picks the handler: the doubling and play buttons go to onActionButtonTouch,
    // the bid buttons to onButtonTouch.
    if (action)
        layer->onActionButtonTouch(button, TouchEventType::ENDED);
    else
        layer->onButtonTouch(button, TouchEventType::ENDED);
}

}  // namespace

SelfPlayTable* SelfPlayTable::create() {
    auto* layer = new (std::nothrow) SelfPlayTable();
    if (layer && layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

void SelfPlayTable::onSendCard(std::uint32_t ownChair, std::uint32_t chair) {
    DDZ_GameLayer::onSendCard(ownChair, chair);
    m_nPlays = 0;
    m_bGameOver = false;
    m_bDealCaptured = false;
    // The doubling record is cleared so a new game logs its answers again.
    std::fill(std::begin(m_DaoLogged), std::end(m_DaoLogged), 0);
    noteDeal();
    // Chairs 0 to 2 index m_HandCardList; any other chair deals without a log line.
    if (ownChair < 3)
        log("deal to " + chairText(ownChair) + ": " + cardsText(rules().m_HandCardList[ownChair]));
    schedule(engine::scheduleSelector(&SelfPlayTable::watchDeal));
}

void SelfPlayTable::watchDeal(float) {
    if (handInPlace(getCardLayer())) captureDeal();
}

void SelfPlayTable::captureDeal() {
    unschedule(engine::scheduleSelector(&SelfPlayTable::watchDeal));
    if (m_bDealCaptured) return;
    m_bDealCaptured = true;
    // The frame on the screen was drawn before this frame's events: with the hand in place it
    // shows the deal as it lies, and when the bidding has passed the deal it is the last
    // picture of the deal there is.
    captureShownFrame("deal");
}

void SelfPlayTable::showCallScore(std::uint32_t chair) {
    DDZ_GameLayer::showCallScore(chair);
    if (chair == getOwnChair())
        scheduleOnce(engine::scheduleSelector(&SelfPlayTable::pressBid), kPressDelay);
}

void SelfPlayTable::pressBid(float) {
    // Tries bids 1, 2 and 3 and presses the first one shown, which is the lowest bid still open.
    // If none is shown, nothing is pressed.
    for (int score = 1; score <= 3; ++score) {
        if (onScreen(getCallButton(score))) {
            press(getCallButton(score), this, false);
            return;
        }
    }
}

void SelfPlayTable::showCallFlag(std::uint8_t bid, std::uint32_t chair, bool show) {
    DDZ_GameLayer::showCallFlag(bid, chair, show);
    // A bid of 0 logs as "no call"; hiding a flag logs nothing.
    if (show) log("bid " + chairText(chair) + ": " + (bid == 0 ? "no call" : std::to_string(bid)));
}

void SelfPlayTable::onBankerDecided() {
    DDZ_GameLayer::onBankerDecided();
    const DDZ_GameLogic& state = rules();
    log("banker " + chairText(state.m_Banker) + " with a bid of " +
        std::to_string(state.m_Banker < 3 ? state.m_CallScore[state.m_Banker] : 0) +
        ", base cards " +
        cardsText({state.m_BaseCard[0], state.m_BaseCard[1], state.m_BaseCard[2]}));
    captureDeal();  // a quick bidding comes before the hand has slid in
    capture("banker");
}

void SelfPlayTable::showDaoButtons(std::uint32_t chair, bool active, bool bankerStage) {
    DDZ_GameLayer::showDaoButtons(chair, active, bankerStage);
    // Scheduled on every active showing, whatever the chair.
    if (active) scheduleOnce(engine::scheduleSelector(&SelfPlayTable::pressNoDouble), kPressDelay);
}

void SelfPlayTable::pressNoDouble(float) {
    // Both no buttons are tried, and press() skips the one not on screen, so this one function
    // answers either doubling stage.
    press(getNoDaoButton(), this, true);
    press(getNoFanDaoButton(), this, true);
}

void SelfPlayTable::showDaoFlags() {
    DDZ_GameLayer::showDaoFlags();
    for (std::uint32_t chair = 0; chair < 3; ++chair) {
        const std::uint8_t choice = rules().m_DaoChoice[chair];
        // A chair is logged only when its choice turns from 0 to non-zero. Storing every choice
        // keeps a repeated showDaoFlags from logging the same answer again.
        if (choice != 0 && m_DaoLogged[chair] == 0) log("doubling " + chairText(chair) + ": yes");
        m_DaoLogged[chair] = choice;
    }
}

void SelfPlayTable::onPlayerTurn(std::uint32_t chair) {
    DDZ_GameLayer::onPlayerTurn(chair);
    if (chair == getOwnChair() && isOwnTurnOpen())
        scheduleOnce(engine::scheduleSelector(&SelfPlayTable::pressHintAndPlay), kPressDelay);
}

void SelfPlayTable::pressHintAndPlay(float) {
    if (!isOwnTurnOpen()) return;
    press(getHintButton(), this, true);
    // Each press may end the turn, so the turn is checked again before the next press.
    if (isOwnTurnOpen()) press(getOutButton(), this, true);
    // A hint the rules refuse (never expected) must not stall the game.
    if (isOwnTurnOpen()) press(getPassButton(), this, true);
}

void SelfPlayTable::onOutCard(std::uint32_t chair) {
    // The play is logged from m_LastOutCard before the base class shows it; a chair of 3 or more
    // is not logged.
    if (chair < 3) log("play " + chairText(chair) + ": " + cardsText(rules().m_LastOutCard[chair]));
    DDZ_GameLayer::onOutCard(chair);
    // With kMidPlayCount 6, the sixth play of the game is captured, once.
    if (++m_nPlays == kMidPlayCount) capture("midplay");
}

void SelfPlayTable::onPassCard(std::uint32_t chair) {
    // The pass is logged before the base class handles it, keeping the log in table order.
    log("pass " + chairText(chair));
    DDZ_GameLayer::onPassCard(chair);
}

void SelfPlayTable::onGameEnd(const classic::tagGameEndInfo& end, bool leaving) {
    DDZ_GameLayer::onGameEnd(end, leaving);
    if (leaving) return;
    std::string changes;
    for (std::uint32_t chair = 0; chair < 3; ++chair) {
        char text[48];
        std::snprintf(text, sizeof text, "%s%s %+" PRId64, changes.empty() ? "" : ", ",
                      chairText(chair).c_str(), end.lScore[chair]);
        changes += text;
    }
    log("game end: " + changes);
    scheduleOnce(engine::scheduleSelector(&SelfPlayTable::finishGame), kEndDelay);
}

void SelfPlayTable::finishGame(float) {
    // The picture comes first, so isGameOver is true only after the end is captured.
    capture("end");
    m_bGameOver = true;
}
