/*
 * Keeps one room per user in a map guarded by the mutex. Entering overwrites any earlier room.
 * Leaving erases the entry only when it names that same room. elsewhere reports a room other than
 * the asker's.
 */
#include "servers/RoomRegistry.h"

namespace servers {

void RoomRegistry::enter(std::uint32_t userId, Room room) {
    engine::MutexLock lock(_mutex);
    _playing[userId] = room;
}

void RoomRegistry::leave(std::uint32_t userId, Room room) {
    engine::MutexLock lock(_mutex);
    const auto found = _playing.find(userId);
    if (found != _playing.end() && found->second == room) _playing.erase(found);
}

std::optional<RoomRegistry::Room> RoomRegistry::elsewhere(std::uint32_t userId, Room asking) const {
    engine::MutexLock lock(_mutex);
    const auto found = _playing.find(userId);
    if (found == _playing.end() || found->second == asking) return std::nullopt;
    return found->second;
}

}  // namespace servers
