/*
 * Runs a RoomServer as a local service: bind() makes the server and has it listen, then lists it
 * once per room class prefix; start() and stop() pass through to that server, and do nothing
 * useful before bind().
 */
#include "servers/RoomService.h"

#include "servers/ClassicCommands.h"
#include "servers/RegionalCommands.h"

namespace servers {

const char* RoomService::name() const {
    return _options.rules == RuleSet::Classic ? "classic room" : "regional room";
}

std::uint16_t RoomService::kind() const {
    return _options.rules == RuleSet::Classic ? classic::kKind : regional::kKind;
}

bool RoomService::bind(SystemSettings& settings, std::vector<RoomEntry>& rooms) {
    _server = std::make_unique<RoomServer>(settings.cipher, _accounts, _options);
    if (!_server->listen()) return false;
    const char* ruleSet = _options.rules == RuleSet::Classic ? "classic" : "regional";
    // Names are cleared but rooms is only appended to, so each bind() adds one entry per prefix,
    // all with the same port, kind and server id; with a prefix xsf and server id 1 the name is
    // "xsf classic 1".
    _names.clear();
    for (const char* prefix : kRoomClassPrefixes) {
        RoomEntry room;
        room.kind = kind();
        room.serverId = _options.serverId;
        room.port = _server->port();
        room.users = kListedUsers;
        room.name = std::string(prefix) + " " + ruleSet + " " + std::to_string(_options.serverId);
        _names.push_back(room.name);
        rooms.push_back(room);
    }
    return true;
}

bool RoomService::start(const SystemSettings& settings, const std::vector<RoomEntry>& rooms) {
    return _server && _server->start();
}

void RoomService::stop() {
    if (_server) _server->stop();
}

}  // namespace servers
