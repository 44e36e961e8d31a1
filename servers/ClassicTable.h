#pragma once
// ClassicTable: a classic table of three chairs running its hands on its own. Once every chair
// is ready: the hand starts (the room makes the users playing), each chair is dealt 17 cards
// of a seeded deck and acknowledges; the bidding opens at a seeded chair and ends at a bid of 3
// or after three bids (all 0: a new deal, or, with no player connected, the hand is given up
// with no changes); the banker takes the three base cards; each farmer may double, and when
// one did the banker may double again; the banker leads, and plays and passes go round until a
// hand is empty. The end carries the changes (base score x the
// banker's bid x 2 for every double and every bomb; a farmer pays or gets one share, the
// banker two) and the remaining cards; the room then settles the scores.
//
// Every answer is checked on the table's own rule engine: a play must be the chair's turn, in
// its hand, a valid play, and beat the play before (when it follows); a bad answer from a
// client rejects it (its connection closes). Computer players decide with a ClassicRobot
// each; a silent or absent player is stood in for (bid 0, no double, the robot's play).
// Used from the room server's thread only.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "game/Rules/DDZ_GameLogic.h"
#include "servers/ClassicCommands.h"
#include "servers/ClassicRobot.h"
#include "servers/GameTable.h"

namespace servers {

class ClassicTable : public GameTable {
  public:
    ClassicTable(TableHost& host, int table, const TableSettings& settings);
    ~ClassicTable() override;

    void packet(int chair, std::uint16_t subCmd, const std::vector<std::uint8_t>& body) override;
    std::vector<std::uint8_t> sceneFor(int chair) const override;
    TableSnapshot snapshot() const override;

  private:
    static constexpr int kChairs = classic::kChairs;

    // The steps of a hand.
    void deal() override;
    void askBid(int chair);
    void concludeBidding();
    void askDouble(int chair);
    void startPlay();
    void askPlay(int chair);
    void endHand(int winner);

    // The answers.
    void onDealt(int chair, const std::vector<std::uint8_t>& body);
    void onBid(int chair, const std::vector<std::uint8_t>& body);
    void onDouble(int chair, const std::vector<std::uint8_t>& body);
    void onPlay(int chair, const std::vector<std::uint8_t>& body);
    void onPass(int chair, const std::vector<std::uint8_t>& body);

    // What a computer player or a stand-in answers for the chair now.
    void standIn(int chair);

    std::uint8_t highestBid() const;
    // The play the chair must beat; empty when it leads.
    const std::vector<int>& toBeat() const;

    DDZ_GameLogic _engine;                               // the table's own checks
    std::vector<std::unique_ptr<ClassicRobot>> _robots;  // one per chair

    std::array<std::vector<int>, kChairs> _hands;
    std::array<int, classic::kBaseCards> _base{};
    std::array<bool, kChairs> _dealt{};
    std::array<bool, kChairs> _bidActed{};
    std::array<std::uint8_t, kChairs> _bids{};
    int _bidsMade = 0;
    std::array<bool, kChairs> _doubleActed{};
    std::array<std::uint8_t, kChairs> _doubles{};
    bool _bankerStage = false;  // the banker's turn to double again
    int _banker = -1;
    int _current = -1;
    int _lastOut = -1;  // the chair whose play stands; -1 while the current chair leads
    int _bombs = 0;
    std::array<std::vector<int>, kChairs> _trick;  // each chair's play in the current trick
    std::vector<classic::ScenePlay> _trickPlays;   // the current trick's plays in order
};

}  // namespace servers
