/*
 * Range checks for received fields: each returns true when the value fits, and otherwise logs one
 * line naming the record, the field and the value before returning false.
 */
#include "game/Table/Records/RecordChecks.h"

#include "engine/log/Log.h"

namespace records {

bool tableInRange(const char* record, std::uint16_t table) {
    // NONE (65535) is above 300, so it has to be accepted before the bound is tested; table 300
    // itself is refused.
    if (table == NONE || table < ROOM_TABLE_COUNT) return true;
    engine::log("%s: table %u out of range, record dropped", record, table);
    return false;
}

bool chairInRange(const char* record, const char* field, std::uint16_t chair, int chairCount) {
    if (chair < chairCount) return true;
    engine::log("%s: %s %u out of range, record dropped", record, field, chair);
    return false;
}

bool chairOrNone(const char* record, const char* field, std::uint16_t chair, int chairCount) {
    return chair == NONE || chairInRange(record, field, chair, chairCount);
}

bool countInRange(const char* record, const char* field, std::uint32_t count, std::uint32_t most) {
    if (count <= most) return true;
    engine::log("%s: %s %u above %u, record dropped", record, field, count, most);
    return false;
}

}  // namespace records
