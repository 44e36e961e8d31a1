/*
 * Formats transcript entries as one-line texts, picks the decoder that summarises a packet by its
 * main command and rule set, and filters a transcript by table.
 */
#include "servers/RoomTranscript.h"

#include <cstdio>

#include "servers/ClassicCommands.h"
#include "servers/RegionalCommands.h"
#include "servers/RoomRecords.h"
#include "servers/ServerPackets.h"

namespace servers {

std::string TranscriptEntry::line() const {
    char head[160];
    // An entry at 120 ms from the client on connection 1, user 42, table 0, chair 2, a computer
    // packet with commands (200,1) and 16 body bytes gives "    120 ms <- c1 u42 t0/2 cpu (200,1)
    // 16"; snprintf cuts off anything past the buffer.
    std::snprintf(head, sizeof head, "%7lld ms %s c%u u%u t%d/%d%s%s (%u,%u) %zu",
                  static_cast<long long>(at.count()), fromClient() ? "<-" : "->", connection,
                  userId, table, chair, computer ? " cpu" : "", delivered ? "" : " away", mainCmd,
                  subCmd, body.size());
    std::string text = head;
    if (!summary.empty()) text += " " + summary;
    return text;
}

std::string describePacket(RuleSet rules, bool fromClient, std::uint16_t mainCmd,
                           std::uint16_t subCmd, const std::vector<std::uint8_t>& body) {
    // Control packets get a summary only when they are the heartbeat; the rest of that main
    // command get an empty one.
    if (mainCmd == kControlMain) return subCmd == kControlHeartbeatSub ? "heartbeat" : "";
    if (mainCmd != room::kGameMain)
        return room::describeRoomPacket(fromClient, mainCmd, subCmd, body);
    return rules == RuleSet::Classic ? classic::describe(fromClient, subCmd, body)
                                     : regional::describe(fromClient, subCmd, body);
}

std::vector<TranscriptEntry> entriesOfTable(const std::vector<TranscriptEntry>& transcript,
                                            int table) {
    std::vector<TranscriptEntry> entries;
    // A table of -1 picks out the entries of users without a table.
    for (const TranscriptEntry& entry : transcript)
        if (entry.table == table) entries.push_back(entry);
    return entries;
}

}  // namespace servers
