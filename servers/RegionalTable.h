#pragma once
// RegionalTable: a regional table of four chairs running its hands on its own. Once every
// chair is ready: the hand starts (sub 2) and each chair is dealt 25 cards of two seeded decks
// (sub 3, with the face-up card, one of the seeded first chair's cards) and acknowledges; the
// calls go round once from the first chair (sub 4; each 0, 3, or above the highest), and the
// first chair in chair order with the highest call is the banker (nobody calling: a new hand,
// or, with no player connected, the hand is given up with no changes); the banker takes the 8
// base cards (sub 5), everybody acknowledges, the banker may open his hand (subs 6 and 7, then
// his acknowledgement), report his reportable groups
// (subs 8 and 9) and then decides to fight (da); play opens at the banker (sub 10) and plays
// and passes go round until a hand is empty (the last play names no next chair) and the end
// (sub 11) carries the remaining cards and the changes: base score x the banker's call x 2
// for every bomb, the open hand and a fight; a farmer pays or gets one share, the banker three.
//
// Every answer is checked on the table's own rule engine: the turn, the cards in the hand, the
// play's type, the bomb limits of the calls and the banker's reported cards; a bad answer from
// a client rejects it. Computer players decide with a RegionalRobot each; a silent or absent
// player is stood in for (call 0, keep the hand closed, no report, no fight, the robot's play).
// Used from the room server's thread only.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "game/Rules/KRAVO_GameLogic.h"
#include "servers/GameTable.h"
#include "servers/RegionalCommands.h"
#include "servers/RegionalRobot.h"

namespace servers {

class RegionalTable : public GameTable {
  public:
    RegionalTable(TableHost& host, int table, const TableSettings& settings);
    ~RegionalTable() override;

    void packet(int chair, std::uint16_t subCmd, const std::vector<std::uint8_t>& body) override;
    std::vector<std::uint8_t> sceneFor(int chair) const override;
    TableSnapshot snapshot() const override;

  private:
    static constexpr int kChairs = regional::kChairs;

    // The steps of a hand.
    void deal() override;
    void concludeCalls();
    void afterOpenHand();
    void startPlay();
    void askPlay(int chair);
    void endHand(int winner);

    // The answers.
    void onDealt(int chair, const std::vector<std::uint8_t>& body);
    void onCall(int chair, const std::vector<std::uint8_t>& body);
    void onBaseSeen(int chair, const std::vector<std::uint8_t>& body);
    void onOpenHand(int chair, const std::vector<std::uint8_t>& body);
    void onOpenHandSeen(int chair, const std::vector<std::uint8_t>& body);
    void onReport(int chair, const std::vector<std::uint8_t>& body);
    void onFight(int chair, const std::vector<std::uint8_t>& body);
    void onPlay(int chair, const std::vector<std::uint8_t>& body);

    void standIn(int chair);
    void awaitEvery();
    bool everyDone() const;
    std::uint8_t highestCall() const;
    // Takes reported cards off the list when the banker plays a reported group whole.
    void dropReported(const std::vector<int>& played);

    KRAVO_GameLogic _engine;  // the table as it stands: real hands, calls, limits, reports
    std::vector<std::unique_ptr<RegionalRobot>> _robots;  // one per chair

    int _callsMade = 0;
    bool _fight = false;
};

}  // namespace servers
