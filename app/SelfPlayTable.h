#pragma once
// SelfPlayTable: the classic table layer of `ddz --table classic --self-play`. It is the
// game's own DDZ_GameLayer and plays through its buttons, as a person would: it bids (the
// lowest live bid), never doubles, and on its turn presses hint and then play (the hint
// passes when nothing beats). Each step of the game goes to the game log (standard output):
// the deal, the bids, the banker and base cards, the doubling answers, every play and pass,
// and the score changes. It asks for a picture at the deal (once the hand has slid in, or of
// the frame on the screen when the banker is known first), the banker, the middle of play and
// the end, and says when the game is over.
//
// Main thread only.

#include <cstdint>
#include <string>

#include "app/SelfPlayJournal.h"
#include "game/Table/DDZ_GameLayer.h"

class SelfPlayTable : public DDZ_GameLayer, public SelfPlayJournal {
  public:
    // The seconds a button waits before it is pressed (the panel shows first).
    static constexpr float kPressDelay = 0.4f;
    // Plays before the picture of the middle of play.
    static constexpr int kMidPlayCount = 6;
    // The seconds after the game end before the game is over (the results show).
    static constexpr float kEndDelay = 1.5f;

    // The step names of its pictures (SelfPlayJournal::capture): "deal", "banker", "midplay",
    // "end".
    static SelfPlayTable* create();

    // True once a game has ended and its results have shown.
    bool isGameOver() const { return m_bGameOver; }

    void onSendCard(std::uint32_t ownChair, std::uint32_t chair) override;
    void showCallScore(std::uint32_t chair) override;
    void showCallFlag(std::uint8_t bid, std::uint32_t chair, bool show) override;
    void onBankerDecided() override;
    void showDaoButtons(std::uint32_t chair, bool active, bool bankerStage) override;
    void showDaoFlags() override;
    void onPlayerTurn(std::uint32_t chair) override;
    void onOutCard(std::uint32_t chair) override;
    void onPassCard(std::uint32_t chair) override;
    using DDZ_GameLayer::onGameEnd;
    void onGameEnd(const classic::tagGameEndInfo& end, bool leaving) override;

  protected:
    SelfPlayTable() = default;

  private:
    void pressBid(float delta);
    void pressNoDouble(float delta);
    void pressHintAndPlay(float delta);
    void watchDeal(float delta);
    void captureDeal();
    void finishGame(float delta);

    std::uint8_t m_DaoLogged[3] = {};
    int m_nPlays = 0;
    bool m_bDealCaptured = false;
    bool m_bGameOver = false;
};
