/*
 * Wraps a LoginServer as a local service: bind() makes it, listens, and writes the loopback host
 * and port into the settings; start() hands it the rooms and starts accepting.
 */
#include "servers/LoginService.h"

namespace servers {

namespace {

constexpr const char* kLoopbackHost = "127.0.0.1";

}  // namespace

bool LoginService::bind(SystemSettings& settings, std::vector<RoomEntry>& rooms) {
    _server = std::make_unique<LoginServer>(settings.cipher, _accounts, _options);
    if (!_server->listen()) return false;
    settings.loginHosts.fill(kLoopbackHost);
    settings.loginPort = _server->port();
    return true;
}

bool LoginService::start(const SystemSettings& settings, const std::vector<RoomEntry>& rooms) {
    // Without a prior bind() there is no server, so start fails.
    if (!_server) return false;
    _server->setRooms(rooms);
    return _server->start();
}

void LoginService::stop() {
    if (_server) _server->stop();
}

}  // namespace servers
