#pragma once
// RegionalRobot: a computer player of the regional game. It decides on a rule engine of its
// own (never the client's Instance()), into which it copies its hand and what every player
// knows of the table from the table's engine, and it also stands in for a player who is silent
// or away. Used from the room server's thread only.

#include <cstdint>
#include <optional>
#include <vector>

#include "game/Rules/KRAVO_GameLogic.h"

namespace servers {

class RegionalRobot {
  public:
    explicit RegionalRobot(int chair) : _chair(static_cast<std::uint16_t>(chair)) {}

    // 3 with the four jokers or eight of a kind, 1 with seven of a kind (0 when 1 would not
    // beat the highest call), else 0.
    std::uint32_t call(const std::vector<int>& hand, std::uint8_t highest) const;

    // The reportable cards of the banker's hand (the four jokers, values held seven or eight
    // times) and the groups they make; empty when there are none.
    std::vector<int> report(const KRAVO_GameLogic& table, std::uint32_t* groups);

    // The play for the chair as the table stands: the engine's first candidate; leading
    // without one, the first group of the hand the rules allow. Nothing to pass.
    std::optional<tagOutCardInfo> play(const KRAVO_GameLogic& table);

  private:
    void take(const KRAVO_GameLogic& table);
    std::optional<tagOutCardInfo> anyLead() const;

    std::uint16_t _chair;
    KRAVO_GameLogic _engine;
};

}  // namespace servers
