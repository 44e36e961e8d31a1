#pragma once
// The sign-in tests: the hall as the program builds it (IndexScene over the generated scene
// file) in the table harness (the engine's real frame loop in virtual time, the generated
// art), against a login server the test plays by hand on a loopback connection.
//
// The settings of the system name three login hosts on the loopback interface: 127.0.0.1 (the
// test's server) at indices 0 and 2, and 127.0.0.3, where nothing listens, at index 1; the
// host chooser picks index 0 unless a test says otherwise. The server's replies are built with
// the local servers' writers (servers/LoginRecords.h), which share no code with the hall's
// readers. The credential store is an in-memory one that records what it is asked; the
// user's settings live in a scratch directory; the game scenes' doors record their calls.
//
// Virtual time moves only when a test advances frames; packets travel in real time.
// deliver() waits, without running frames, until the hall's socket has queued what the server
// sent (the wall clock only a watchdog), then runs one frame, so every packet is handled in a
// known frame whatever the machine's speed. The hall tries its login server on the socket's own
// thread; signIn() and accept() run one frame once the attempt has ended, so the hall is
// connected (or has given up) after them.

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/Login/CredentialStore.h"
#include "game/Login/GameSceneFactory.h"
#include "servers/LoginRecords.h"
#include "servers/LoopbackServer.h"
#include "tests/support/ScratchDirectory.h"
#include "tests/support/StateWait.h"
#include "tests/support/TableHarness.h"

class LoginLayer;

namespace hall_test {

// A credential store in memory that keeps a log of what it was asked ("set bob", "erase bob").
class RecordingCredentialStore : public CredentialStore {
  public:
    std::string get(const std::string& account) override;
    bool set(const std::string& account, const std::string& secret) override;
    bool erase(const std::string& account) override;
    const char* backendName() const override { return "test"; }
    bool keepsAcrossRuns() const override { return keeps; }

    bool keeps = true;

    std::map<std::string, std::string> secrets;
    std::vector<std::string> calls;  // "set <account>", "erase <account>"
};

// One call of a game scene's door.
struct GameDoorCall {
    int kind = 0;
    std::string roomFlag;
    int scoreLimit = 0;
    std::vector<tagGameServer> rooms;
};

class SignInTest : public test_support::TableHarness {
  protected:
    static constexpr const char* kAccount = "bob";
    static constexpr const char* kPassword = "secret";
    // The host index of 127.0.0.3, where nothing listens.
    static constexpr int kDeadHost = 1;

    void SetUp() override;
    void TearDown() override;

    // A new hall (IndexScene::scene) made the running scene from the next frame, which runs;
    // its layer (null, failing the test, when there is none).
    LoginLayer* runHall(bool firstStart = true, bool delayedLogin = false);
    // The hall layer of the running scene, or null.
    LoginLayer* runningHall() const;

    // Empties the user record, as at launch.
    static void forgetUser();
    // Runs a frame for each attempt of the hall's connection as it ends, until the hall is
    // connected or has given up.
    void settleConnect();
    // Types into the sign-in boxes and presses the sign-in button (a tap).
    void pressSignIn(const std::string& account = kAccount,
                     const std::string& password = kPassword);
    // Presses the sign-in button with what the boxes hold, and the hall has tried its login
    // server afterwards.
    void signInAsShown();
    // pressSignIn, and the hall has tried its login server afterwards.
    void signIn(const std::string& account = kAccount, const std::string& password = kPassword);
    // Accepts the hall's connection and reads its logon; false after `wait` without one. The
    // hall connects within the frame that starts its session, so a test that expects no
    // connection gives a short wait, and one that expects a connection the watchdog.
    bool accept(std::chrono::milliseconds wait = test_support::kWatchdog);
    // Sends one packet on the accepted connection.
    void send(std::uint16_t main, std::uint16_t sub, const std::vector<std::uint8_t>& body = {});
    // Waits until the hall's socket holds `packets` packets, then runs one frame.
    void deliver(std::size_t packets = 1);
    // The whole of a successful session: the logon reply, the room lists and the end.
    void serveSuccess(const servers::LogonSuccess& reply,
                      const std::vector<servers::RoomEntry>& rooms);
    // Waits until the hall's close notice is queued (the client closed), then runs a frame.
    void deliverClose();

    // The layer's tip: its text, "(ring)" for the loading ring, or "(no tip)".
    std::string tip() const;
    // Whether the node is on the hall layer.
    bool onLayer(const char* member) const;

    // A room of a class of a rule set (211 or 218) on the loopback interface.
    static servers::RoomEntry room(std::uint16_t kind, int roomClass, std::uint16_t serverId = 1);
    // One room of every class of both rule sets.
    static std::vector<servers::RoomEntry> everyRoom();
    // An accepted logon for `coins`, with a nickname.
    static servers::LogonSuccess reply(std::int64_t coins = 10000);

    test_support::ScratchDirectory home;
    std::unique_ptr<servers::LoopbackServer> server;
    std::unique_ptr<servers::PeerConnection> peer;
    std::optional<servers::PeerPacket> logon;  // the last logon read by accept()
    LoginLayer* hall = nullptr;
    RecordingCredentialStore* store = nullptr;  // owned by CredentialStore::shared()
    std::vector<GameDoorCall> doorCalls;
};

}  // namespace hall_test
