#pragma once
// The table demo's room: a scripted classic game room on a loopback port, run on a thread of
// its own. It takes the client's logon, logs it on, seats it at a table with two opponents,
// restores an idle table, answers the report state, deals a hand and, once the demo says the
// hand has been shown, stands the player up so that the panel between games shows. Or, asked
// to go away, it closes the connection right after the logon, as a room that shuts down does.
// Every packet both ways goes into a transcript. Its records are written here, byte by byte,
// not with the client's records library.
//
// Each wait for the client is bounded by the demo's watchdog only: a sanitized build on a
// loaded machine draws its first frames slowly, and a room that gave up sooner would end the
// demo for no fault of the scene.

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "servers/LoopbackServer.h"

namespace tabledemo {

class ScriptedRoom {
  public:
    // The stages of the script the demo waits for.
    enum class Stage { Waiting, Seated, Dealt, StoodUp, Closed, Failed };
    // The whole hand, or the connection closed once the logon has come.
    enum class Script { WholeHand, CloseAfterLogon };

    explicit ScriptedRoom(const PacketCipherSettings& settings, Script script = Script::WholeHand);
    ~ScriptedRoom();
    ScriptedRoom(const ScriptedRoom&) = delete;
    ScriptedRoom& operator=(const ScriptedRoom&) = delete;

    bool isListening() const { return _server.isListening(); }
    std::uint16_t port() const { return _server.port(); }

    // Starts the script on its thread; it waits for the client's connection (within the
    // watchdog), so start it once the client has connected or is about to.
    void start();
    // Lets the script go on from the dealt hand to the stand-up.
    void release();
    Stage stage() const;
    // What went wrong when the stage is Failed.
    std::string failure() const;
    // Every packet so far: "C (1,3) 52" for the client's, "S (2,100) 90" for the room's.
    std::vector<std::string> transcript() const;

    // The hand the room deals the player.
    static const std::vector<std::uint8_t>& dealtHand();

  private:
    void run();
    bool expect(servers::PeerConnection& peer, std::uint16_t main, std::uint16_t sub);
    bool send(servers::PeerConnection& peer, std::uint16_t main, std::uint16_t sub,
              const std::vector<std::uint8_t>& body);
    void setStage(Stage stage);
    void fail(const std::string& why);

    servers::LoopbackServer _server;
    Script _script;
    std::thread _thread;
    mutable std::mutex _mutex;
    std::condition_variable _released;
    bool _release = false;
    Stage _stage = Stage::Waiting;
    std::string _failure;
    std::vector<std::string> _transcript;
};

}  // namespace tabledemo
