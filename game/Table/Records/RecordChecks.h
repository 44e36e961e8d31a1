#pragma once
// The numbers of a received record that index the scenes' arrays (tables, chairs, card
// counts), checked before a record is handed on. Each check that fails logs one line naming
// the record, the field and the value, so a refused record is always explained in the log.

#include <cstdint>

namespace records {

// "No chair" and "no table" on the wire (a chair field of the rule engines holds it as -1).
constexpr std::uint16_t NONE = 65535;
// Every game room has this many tables.
constexpr int ROOM_TABLE_COUNT = 300;

// A table of the room, or NONE.
bool tableInRange(const char* record, std::uint16_t table);
// A chair of a table with `chairCount` chairs (0 up to chairCount - 1).
bool chairInRange(const char* record, const char* field, std::uint16_t chair, int chairCount);
// A chair of the table, or NONE.
bool chairOrNone(const char* record, const char* field, std::uint16_t chair, int chairCount);
// A count of at most `most`.
bool countInRange(const char* record, const char* field, std::uint32_t count, std::uint32_t most);

}  // namespace records
