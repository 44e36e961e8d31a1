#pragma once
// ClassicTableView: the game steps the classic scene asks of its table layer, on top of the
// room's (RoomTableView): the deal, the bidding, the doubling, the turns, the plays and
// passes, and the restore of a running game. DDZ_GameLayer implements it; the scene reads
// and writes the rule engine (DDZ_GameLogic::Instance) and then calls these to show it. The
// scene only tells the view; the view answers through the scene's actions
// (ClassicTableActions).
//
// The three time-outs are the layer's: it schedules them when it offers the player a choice,
// and the scene cancels a pending one (cancelCallScoreTimeout and the others) when the
// server's answer comes first.
//
// Main thread only.

#include <cstdint>

#include "game/Table/Records/ClassicRecords.h"
#include "game/Table/RoomTableView.h"

class ClassicTableView : public RoomTableView {
  public:
    // ---- The deal and the bidding ----
    // Shows the deal (the own hand from the rule engine); `chair` is 65535 for a whole deal.
    virtual void onSendCard(std::uint32_t ownChair, std::uint32_t chair) = 0;
    // The chair's turn to bid.
    virtual void showCallScore(std::uint32_t chair) = 0;
    virtual void hideCallPanel() = 0;
    // A chair's bid mark: shown with the bid, or hidden.
    virtual void showCallFlag(std::uint8_t bid, std::uint32_t chair, bool show) = 0;

    // ---- The banker and the doubling ----
    virtual void onBankerDecided() = 0;
    // The doubling panel for the chair; `canDouble` offers the double, `redouble` the
    // redoubling panel instead of the doubling one.
    virtual void showDaoButtons(std::uint32_t chair, bool canDouble, bool redouble) = 0;
    virtual void hideDaoPanel() = 0;
    // Every chair's doubling mark from the rule engine.
    virtual void showDaoFlags() = 0;

    // ---- The turns ----
    virtual void onPlayerTurn(std::uint32_t chair) = 0;
    // Whether the own turn is still open on the table (the own-turn flag set and the play
    // panel shown): then a play of the own chair came from the server, not from the player,
    // and its cards are still in the hand view.
    virtual bool isOwnTurnOpen() const = 0;
    virtual void hidePlayPanel() = 0;
    virtual void onOutCard(std::uint32_t chair) = 0;
    virtual void onPassCard(std::uint32_t chair) = 0;

    // Redraws the rest of the table from the rule engine after a scene record restored a
    // running game (the hand comes through onSendCard).
    virtual void restoreTable() = 0;

    // ---- The end of a hand ----
    // The result of a hand (leaving false), or the whole table cleared (leaving true, with an
    // empty record).
    virtual void onGameEnd(const classic::tagGameEndInfo& end, bool leaving) = 0;
    void onGameEnd(bool reset) final { onGameEnd(classic::tagGameEndInfo{}, reset); }

    // ---- The layer's time-outs (scheduled by the layer, cancelled by the scene) ----
    virtual void onCallScoreTimeout(float delta) = 0;
    virtual void onDaoTimeout(float delta) = 0;
    virtual void onPlayTimeout(float delta) = 0;
    // A pending time-out no longer runs (nothing happens when none is pending).
    void cancelCallScoreTimeout();
    void cancelDaoTimeout();
    void cancelPlayTimeout();

  protected:
    ClassicTableView() = default;
    ~ClassicTableView() override = default;
};
