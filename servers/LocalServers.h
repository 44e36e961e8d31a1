#pragma once
// LocalServers: the local stand-ins for the operator's servers, run together. Starting them
// chooses a fresh cipher, lets every service bind its ports and fill in its part of the
// settings and the room list, writes the settings file both ends read, and then starts every
// service. The owner's thread calls everything.

#include <memory>
#include <string>
#include <vector>

#include "game/Settings/SystemSettings.h"
#include "servers/LocalService.h"

namespace servers {

class LocalServers {
  public:
    LocalServers() = default;
    ~LocalServers();  // stop()

    LocalServers(const LocalServers&) = delete;
    LocalServers& operator=(const LocalServers&) = delete;

    // Services start in the order added and stop in the reverse order.
    void add(std::unique_ptr<LocalService> service);

    // Binds, writes the settings to settingsPath (mode 0600) and starts every service. False,
    // after a log line, when a step fails; whatever had started is stopped again.
    bool start(const std::string& settingsPath);
    void stop();

    // The settings written by start().
    const SystemSettings& settings() const { return _settings; }
    const std::vector<RoomEntry>& rooms() const { return _rooms; }

  private:
    std::vector<std::unique_ptr<LocalService>> _services;
    SystemSettings _settings;
    std::vector<RoomEntry> _rooms;
};

}  // namespace servers
