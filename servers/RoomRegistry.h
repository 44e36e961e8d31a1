#pragma once
// RoomRegistry: where the users of the local room servers are playing, shared by the rooms so
// that a room can refuse a user who plays in another one (a code-4 refusal naming that room's
// kind and server id). Thread-safe: every operation takes the registry's mutex.

#include <cstdint>
#include <map>
#include <optional>

#include "engine/core/ThreadSafety.h"

namespace servers {

class RoomRegistry {
  public:
    struct Room {
        std::uint16_t kind = 0;
        std::uint16_t serverId = 0;
        bool operator==(const Room& other) const {
            return kind == other.kind && serverId == other.serverId;
        }
    };

    // The user plays in the room from now on (until leave()).
    void enter(std::uint32_t userId, Room room) EXCLUDES(_mutex);
    // The user no longer plays in the room; nothing when it plays in another.
    void leave(std::uint32_t userId, Room room) EXCLUDES(_mutex);
    // The room other than `asking` in which the user plays, if any.
    std::optional<Room> elsewhere(std::uint32_t userId, Room asking) const EXCLUDES(_mutex);

  private:
    mutable engine::Mutex _mutex;
    std::map<std::uint32_t, Room> _playing GUARDED_BY(_mutex);
};

}  // namespace servers
