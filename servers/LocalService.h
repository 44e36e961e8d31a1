#pragma once
// LocalService: one of the local servers that LocalServers runs together (the login server
// now; the account interface and the room servers plug in the same way). A service takes its
// ports first and says how clients reach it, in the settings file both ends share and in the
// room list the login server announces; then it serves until stopped.

#include <vector>

#include "game/Settings/SystemSettings.h"
#include "servers/LoginRecords.h"

namespace servers {

class LocalService {
  public:
    virtual ~LocalService() = default;

    // A short name for the log ("login server").
    virtual const char* name() const = 0;

    // Binds its ports (loopback, chosen by the system) and writes its part of the settings
    // (whose cipher is already chosen) and its rooms. False when it cannot.
    virtual bool bind(SystemSettings& settings, std::vector<RoomEntry>& rooms) = 0;

    // Starts serving with the settings as written and the rooms of every service.
    virtual bool start(const SystemSettings& settings, const std::vector<RoomEntry>& rooms) = 0;

    // Stops serving; every connection ends. Safe to call when it never started.
    virtual void stop() = 0;
};

}  // namespace servers
