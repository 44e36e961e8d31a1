#pragma once
// The transcript of a room server: every packet it sent or received, in order, with where it
// went (connection, user, table, chair), its commands, its body and a short decoded summary.
// Computer players take part through the same packets: what is sent to their seats and what
// they answer is written down as if it had travelled (`computer` set), and so is what a seat
// of a dropped player is sent while it is away (`delivered` false), so that every seat's
// stream of a table is whole and a checker can follow each hand from the transcript alone.

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace servers {

enum class RuleSet { Classic, Regional };

struct TranscriptEntry {
    enum class Direction : std::uint8_t { ToClient, FromClient };

    std::chrono::milliseconds at{0};  // since the server started
    Direction direction = Direction::ToClient;
    std::uint32_t connection = 0;  // numbered from 1; 0 for a seat without a connection
    std::uint32_t userId = 0;      // 0 before the logon
    int table = -1;                // -1 when the user has no table
    int chair = -1;
    bool computer = false;  // a computer player's packet, or one the server made for a player
    bool delivered = true;  // false: meant for a seat whose player is away; it did not travel
    std::uint16_t mainCmd = 0;
    std::uint16_t subCmd = 0;
    std::vector<std::uint8_t> body;
    std::string summary;

    bool fromClient() const { return direction == Direction::FromClient; }
    // One line: time, direction, who, commands, size and summary.
    std::string line() const;
};

// The summary of a packet of the room protocol or of the rule set's game commands.
std::string describePacket(RuleSet rules, bool fromClient, std::uint16_t mainCmd,
                           std::uint16_t subCmd, const std::vector<std::uint8_t>& body);

// The entries of one table (its seats' game commands and the users' packets while seated), in
// order.
std::vector<TranscriptEntry> entriesOfTable(const std::vector<TranscriptEntry>& transcript,
                                            int table);

}  // namespace servers
