#pragma once
// RoomTableView: what a game scene's room protocol asks of its table layer, in both rule
// sets: the own seat, the players' panels and state clocks, the treasure box, the ready and
// change-table buttons, the base score, the reset between games and the automatic readiness,
// and the own hand both rule sets' scenes edit. The rule sets' views (ClassicTableView, and the
// regional one) add their game steps.
//
// The view is the table layer itself, a child of the scene: the scene shows and hides it,
// and schedules and cancels its timed answers (onUserReady and the rule set's time-outs) on
// it, so a time-out always runs on the layer it belongs to.
//
// Main thread only.

#include <cstdint>
#include <vector>

#include "engine/scene/Layer.h"
#include "game/Table/tagRoomUserInfo.h"

class CardLayer;

class RoomTableView : public engine::Layer {
  public:
    // ---- The own seat, in the order the scene tells it ----
    // The first copy of the own table (kept, not compared).
    virtual void setOwnTable(std::uint32_t table) = 0;
    virtual void setOwnChair(std::uint32_t chair) = 0;
    // Derives the opponents' chairs from the own chair.
    virtual void setSeats() = 0;
    // The second copy of the own table: the one a user's table is compared with.
    virtual void setSeatTable(std::uint32_t table) = 0;
    virtual void setOwnUserId(std::uint32_t userId) = 0;

    // The opponents the left and right panels show: their chairs and the user ids last shown
    // there (0 when none).
    virtual std::uint32_t getLeftChair() const = 0;
    virtual std::uint32_t getRightChair() const = 0;
    virtual std::uint32_t getLeftUserId() const = 0;
    virtual std::uint32_t getRightUserId() const = 0;

    // ---- Players ----
    // A user's panel from the record (a blank record with only the id and status 0 or 1 when
    // the user stood up or left).
    virtual void updateUserPanel(const tagRoomUserInfo& user) = 0;
    // The state clock of an opponent's chair: shown counting down from `seconds` with the
    // off-line mark (`offline`), or turned off.
    virtual void showPlayerState(bool show, std::uint32_t chair, int seconds, bool offline) = 0;
    // The treasure box from the own user's counters (games today, boxes opened today).
    virtual void showTreasureBox(std::uint32_t playCount, std::uint32_t boxCount) = 0;

    // ---- The own hand ----
    virtual CardLayer* getCardLayer() const = 0;
    // Takes the cards out of the own hand view, one by one: a play of the own chair the server
    // made while the own turn was still open, whose cards are still there.
    void removeFromHand(const std::vector<int>& cards);

    // ---- Buttons and the table ----
    virtual void hideReadyButton() = 0;
    // The ready and change-table buttons, shown while no game runs for the player.
    virtual void showReadyButtons() = 0;
    virtual void setChangeTableButtonVisible(bool visible) = 0;
    virtual void setBaseScore(std::int64_t baseScore) = 0;
    // The end of a game: its result (false), or a reset of the whole table (true).
    virtual void onGameEnd(bool reset) = 0;

    // The automatic readiness: the scene schedules it once, 10 s after a scene record that
    // finds no game running, and cancels a pending one first.
    virtual void onUserReady(float delta) = 0;

    // ---- Tips ----
    // Moves a boxed tip shown over the table (the scene's or the layer's own) to where it
    // covers none of the player's buttons and cards; a null tip is left alone. The default
    // leaves the tip in the middle of the window.
    virtual void placeTip(engine::Node* tip) const {}

  protected:
    RoomTableView() = default;
    ~RoomTableView() override = default;
};
