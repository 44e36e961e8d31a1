#pragma once
// RegionalTableView: what the regional scene asks of its table layer, on top of the room's
// (RoomTableView): the four seats, the deal with its face-up card, the calls, the base cards,
// the open-hand (tanda), report (bao-dao) and fight (da) questions, the play turns, the end of
// a hand, the marks of the hand and the voices. KRAVO_GameLayer implements it. The scene writes
// the rule engine (KRAVO_GameLogic::Instance) and then calls these to show it. The scene only
// tells the view; the view answers through the scene's actions (RegionalTableActions).
//
// The room's operations keep their shared names and reach the regional ones here: the seats
// (setSeats → updateSeatChairs), a user's panel (updateUserPanel → updateUser), an opponent's
// state clock (showPlayerState → showOfflineClock, the side clock of the right, top or left
// seat) and the treasure box (showTreasureBox → showPlayCountBox, the daily play-count box).
//
// Chairs are 0..3; a chair that is none of the table's seats (65535, or -1 where an int is
// taken) selects no seat and changes nothing. The answer panels' time-outs are the layer's: it
// schedules them when it offers the player a choice, and the scene cancels a pending one
// (cancelCallTimeout and the others) when the server's answer comes first.
//
// Main thread only.

#include <cstdint>
#include <vector>

#include "game/Table/Records/RegionalRecords.h"
#include "game/Table/RoomTableView.h"

class RegionalTableView : public RoomTableView {
  public:
    // The chair showClock takes to hide every turn clock, and the hidden mark of showCallFlag.
    static constexpr int kNoChair = -1;
    static constexpr int kHideMark = -1;
    // showCallFlag's mark of a pass.
    static constexpr int kPassMark = 4;

    // ---- Seats and players ----
    // The right, top and left chairs from the own chair (own + 1, + 2, + 3, modulo 4).
    virtual void updateSeatChairs() = 0;
    // The top seat's chair and the user id last shown there (0 when none); the left and right
    // ones are RoomTableView's.
    virtual std::uint32_t getTopChair() const = 0;
    virtual std::uint32_t getTopUserId() const = 0;
    // A user entered, left (status below 2) or changed.
    virtual void updateUser(const tagRoomUserInfo& user) = 0;
    // The side clock of another seat: shown counting down from `seconds` with the off-line
    // mark, or stopped and hidden.
    virtual void showOfflineClock(bool show, std::uint32_t chair, int seconds) = 0;
    // The daily play-count box from the own user's counters (games today, boxes opened today).
    virtual void showPlayCountBox(std::uint32_t playCount, std::uint32_t boxCount) = 0;
    // Every seat's panel from its user, with the banker's and the farmers' pictures once the
    // banker is known.
    virtual void showRoles() = 0;

    // ---- Marks and counters ----
    // The turn clock of the chair's seat from `seconds` (the others hidden); kNoChair hides all.
    virtual void showClock(int chair, int seconds) = 0;
    // The seat's bid mark: 0 not called, 1..3 called, kPassMark passed; kHideMark hides it.
    virtual void showCallFlag(std::uint32_t chair, int mark) = 0;
    // The call-value badge on the chair's panel (255, not called, hides it).
    virtual void showCallValue(std::uint32_t chair, int value) = 0;
    // The face-up dealt card on the chair's panel; the other panels hide theirs.
    virtual void showMingCard(std::uint32_t chair, int cardId) = 0;
    virtual void hideReadyMarks() = 0;
    // The remaining-card counts of the right, top and left panels, or none.
    virtual void updateCardCounts(bool show) = 0;
    // The five marks of the hand (hh, tl, a joker face up, open hand, reported).
    virtual void updateRuleMarks() = 0;
    // One of the table's numbered sounds (the layer maps it to a voice or an effect).
    virtual void playSound(int id) = 0;

    // ---- The deal and the declarations ----
    // The own hand from the rule engine, dealt in.
    virtual void onSendCard(std::uint32_t ownChair) = 0;
    virtual void onCallTurn(std::uint32_t chair) = 0;
    virtual void hideCallPanel() = 0;
    // The base cards reach the banker's hand (the own hand when the player is the banker).
    virtual void showBaseCards() = 0;
    virtual void onTandaTurn(std::uint32_t chair) = 0;
    virtual void hideTandaPanel() = 0;
    // The banker's open hand or reported cards in the shown-cards area, or none.
    virtual void showBankerCards(bool show) = 0;
    virtual void onBaoDaoTurn(std::uint32_t chair) = 0;
    virtual void hideBaoDaoPanel() = 0;
    virtual void onDaTurn(std::uint32_t chair) = 0;

    // ---- The play ----
    // The chair's turn with its clock from `seconds` (45 at the start of play, else 25).
    virtual void onPlayerTurn(std::uint32_t chair, int seconds) = 0;
    // Whether the own turn is still open on the table (play allowed and the play panel shown):
    // then a play of the own chair came from the server, not from the player, and its cards
    // are still in the hand view.
    virtual bool isOwnTurnOpen() const = 0;
    virtual void hidePlayPanel() = 0;
    // The last play (the rule engine's last recorded play) into the chair's played-card area.
    virtual void showOutCards(std::uint32_t chair) = 0;
    // Empties the four played-card areas.
    virtual void clearOutCards() = 0;
    // The own hand takes touches from now on: the scene enables it at the start of play and at
    // a report question.
    void enableHandTouches();
    // Raises the cards in the own hand (the reportable ones of a report question).
    void selectInHand(const std::vector<int>& cards);

    // ---- The end of a hand ----
    // The result of a hand (leaving false), or the whole table cleared (leaving true, with an
    // empty record).
    virtual void onGameEnd(const regional::tagGameEndInfo& end, bool leaving) = 0;

    // ---- The layer's time-outs (scheduled by the layer, cancelled by the scene) ----
    virtual void onCallTimeout(float delta) = 0;
    virtual void onTandaTimeout(float delta) = 0;
    virtual void onBaoDaoTimeout(float delta) = 0;
    virtual void onDaTimeout(float delta) = 0;
    virtual void onPlayTimeout(float delta) = 0;
    // A pending time-out no longer runs (nothing happens when none is pending).
    void cancelCallTimeout();
    void cancelTandaTimeout();
    void cancelBaoDaoTimeout();
    void cancelPlayTimeout();

    // ---- The room's operations, by their regional names ----
    void setSeats() final { updateSeatChairs(); }
    void updateUserPanel(const tagRoomUserInfo& user) final { updateUser(user); }
    void showPlayerState(bool show, std::uint32_t chair, int seconds, bool) final {
        showOfflineClock(show, chair, seconds);
    }
    void showTreasureBox(std::uint32_t playCount, std::uint32_t boxCount) final {
        showPlayCountBox(playCount, boxCount);
    }
    void onGameEnd(bool reset) final { onGameEnd(regional::tagGameEndInfo{}, reset); }

  protected:
    RegionalTableView() = default;
    ~RegionalTableView() override = default;
};
