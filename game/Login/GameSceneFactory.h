#pragma once
// GameSceneFactory: the door from the hall to the game tables. The hall asks it for the scene
// of a rule set with the room flag, two texts, the score limit and the rooms of the chosen
// class; the tables' library fills each door with its scene's maker at start-up (the hall
// never includes a table). A door left empty makes a placeholder scene that goes back to the
// hall after 1.0 s, so the way back from a table always runs.
//
// Main thread only.

#include <cstdint>
#include <functional>
#include <vector>

namespace engine {
class Scene;
}

// One room of the login server's room list (64 bytes on the wire; the hall reads them). The
// fields the tables use, by the names of the server's record.
struct tagGameServer {
    std::uint16_t wKindID = 0;        // 211 classic, 218 regional
    std::uint16_t wServerID = 0;      // the room's number
    std::uint16_t wServerPort = 0;    // the room server's TCP port
    std::uint32_t dwServerAddr = 0;   // IPv4, network byte order
    std::uint32_t dwOnLineCount = 0;  // users in the room
    char szServerName[32] = {};       // zero-terminated; its first three letters give the class
};

namespace GameSceneFactory {

// Game kinds of the two rule sets.
constexpr int kClassicKind = 211;
constexpr int kRegionalKind = 218;

// How long the placeholder waits before going back to the hall.
constexpr float kPlaceholderSeconds = 1.0f;

using Maker =
    std::function<engine::Scene*(const char* roomFlag, const char* prevIp, const char* prevPort,
                                 int scoreLimit, const std::vector<tagGameServer>& rooms)>;

// Fills (or, with an empty maker, empties) the door of a game kind; other kinds are ignored.
void setMaker(int kind, Maker maker);

// The autoreleased scene of the game kind: the maker's, or the placeholder when the door is
// empty (or the kind unknown, logged).
engine::Scene* makeScene(int kind, const char* roomFlag, const char* prevIp, const char* prevPort,
                         int scoreLimit, const std::vector<tagGameServer>& rooms);

}  // namespace GameSceneFactory
