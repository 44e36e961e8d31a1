#pragma once
// SelfPlayRegionalTable: the regional table layer of `ddz --table regional --self-play`. It is
// the game's own KRAVO_GameLayer and plays through its buttons, as a person would: it calls 3
// (so that it is the banker unless a computer player called 3 first), opens its hand and
// reports the groups the table raised when it is the banker, never fights (da), and on its turn
// presses hint and then play (the hint passes when nothing beats). Each step of the hand goes to
// the game log (standard output): the deal, every call, the banker and base cards, the open hand,
// the report, its own fight answer, every play and pass, and the score changes. It asks for a
// picture at the deal, the base cards, the open hand (or the report), the middle of play and the
// end, and says when the hand is over.
//
// Main thread only.

#include <cstdint>
#include <string>

#include "app/SelfPlayJournal.h"
#include "game/Table/KRAVO_GameLayer.h"

class SelfPlayRegionalTable : public KRAVO_GameLayer, public SelfPlayJournal {
  public:
    // The seconds a button waits before it is pressed (the panel shows first).
    static constexpr float kPressDelay = 0.4f;
    // Plays before the picture of the middle of play.
    static constexpr int kMidPlayCount = 8;
    // The seconds after the end of the hand before it is over (the results show).
    static constexpr float kEndDelay = 1.5f;

    // The step names of its pictures (SelfPlayJournal::capture): "deal", "basecards", "openhand",
    // "midplay", "end".
    static SelfPlayRegionalTable* create();

    // True once a hand has ended and its results have shown.
    bool isGameOver() const { return m_bGameOver; }

    void onSendCard(std::uint32_t ownChair) override;
    void onCallTurn(std::uint32_t chair) override;
    void showCallFlag(std::uint32_t chair, int mark) override;
    void showBaseCards() override;
    void onTandaTurn(std::uint32_t chair) override;
    void showBankerCards(bool show) override;
    void onBaoDaoTurn(std::uint32_t chair) override;
    void onDaTurn(std::uint32_t chair) override;
    void onPlayerTurn(std::uint32_t chair, int seconds) override;
    void showOutCards(std::uint32_t chair) override;
    using KRAVO_GameLayer::onGameEnd;
    void onGameEnd(const regional::tagGameEndInfo& end, bool leaving) override;

  protected:
    SelfPlayRegionalTable() = default;

  private:
    void pressCall(float delta);
    void pressOpenHand(float delta);
    void pressReport(float delta);
    void pressNoFight(float delta);
    void pressHintAndPlay(float delta);
    void watchDeal(float delta);
    void captureDeal();
    void finishHand(float delta);

    int m_nPlays = 0;
    bool m_bDealCaptured = false;
    bool m_bShownCaptured = false;
    bool m_bReportLogged = false;
    bool m_bGameOver = false;
};
