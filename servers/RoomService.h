#pragma once
// RoomService: a room server as a local service. It takes its port on the loopback interface
// and lists itself in the login server's room lists once for each room class (names starting
// "xsf", "zjf" and "gjf", all the same room), with its kind and server id and a user count well
// under the clients' skip limits (270 classic, 320 regional).

#include <memory>
#include <string>
#include <vector>

#include "servers/AccountBook.h"
#include "servers/LocalService.h"
#include "servers/RoomServer.h"

namespace servers {

class RoomService : public LocalService {
  public:
    // The user count the room lists show.
    static constexpr std::uint32_t kListedUsers = 8;

    RoomService(AccountBook& accounts, RoomServer::Options options)
        : _accounts(accounts), _options(options) {}

    const char* name() const override;
    bool bind(SystemSettings& settings, std::vector<RoomEntry>& rooms) override;
    bool start(const SystemSettings& settings, const std::vector<RoomEntry>& rooms) override;
    void stop() override;

    // After bind(): the port, and the names the room is listed under.
    std::uint16_t port() const { return _server ? _server->port() : 0; }
    std::uint16_t kind() const;
    std::uint16_t serverId() const { return _options.serverId; }
    const std::vector<std::string>& listedNames() const { return _names; }

  private:
    AccountBook& _accounts;
    const RoomServer::Options _options;
    std::unique_ptr<RoomServer> _server;  // made by bind()
    std::vector<std::string> _names;
};

}  // namespace servers
