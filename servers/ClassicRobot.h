#pragma once
// ClassicRobot: a computer player of the classic game. It decides on a rule engine of its own
// (never the client's Instance()), given its hand and the play to beat, and also stands in for
// a player who is silent or away. Used from the room server's thread only.

#include <cstdint>
#include <vector>

#include "game/Rules/DDZ_GameLogic.h"

namespace servers {

class ClassicRobot {
  public:
    explicit ClassicRobot(int chair) : _chair(static_cast<std::uint16_t>(chair)) {}

    // 3 when the hand must bid 3 (both jokers or four 2s); one above the highest bid so far
    // with at least two 2s and jokers together; else 0 (a bid that would not beat the highest
    // is 0 too).
    std::uint8_t bid(const std::vector<int>& hand, std::uint8_t highest);

    // Doubles (1) when it holds a bomb and, as a farmer, the banker bid 3; else 0.
    std::uint8_t dao(const std::vector<int>& hand, bool banker, std::uint8_t bankerBid);

    // The cards to play: leading (toBeat empty) the engine's lead; following the smallest play
    // that beats `toBeat`; empty to pass.
    std::vector<int> play(const std::vector<int>& hand, const std::vector<int>& toBeat);

  private:
    void take(const std::vector<int>& hand);

    std::uint16_t _chair;
    DDZ_GameLogic _engine;
};

}  // namespace servers
