#pragma once
// RoomServer: a local game room of either rule set (classic, kind 211; regional, kind 218). It
// listens on 127.0.0.1 (a port of the system's choice) and speaks the room protocol and its
// rule set's game commands, scrambled with the settings' cipher. Two modes:
//   autonomous (the default): the room's own behaviour (RoomFloor): logon against the account
//   book, a table of its own for each player with computer players in the other chairs,
//   whole hands with checks on the server's own rule engines, a dropped player played for
//   and restored at its next logon;
//   scripted: every connection from the next one on follows a RoomScript (expect, send,
//   pause, close) in place of the room's behaviour; queued scripts serve one connection each
//   before the standing one.
// Either way it probes every connection with the heartbeat (0, 1) and drops one that stays
// silent too long, and it writes down every packet in its transcript (RoomTranscript.h).
//
// Time: every delay and time-out of the room, and the transcript's times, are read from the
// room's ServerClock (the machine's steady clock by default). On a clock that moves only when
// a test moves it, the server's thread waits on its sockets and the clock's wake-up, never on
// real time; settle() lets the test know all that is due has run.
//
// Threads: start() starts the server's own thread, which owns the connections, the room and
// every table. listen(), start() and stop() belong to the owner's thread; the other public
// calls may come from any thread: they read what the server's thread publishes under _mutex,
// or hand it work and wait for the answer.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/ThreadSafety.h"
#include "game/Settings/SystemSettings.h"
#include "servers/AccountBook.h"
#include "servers/GameTable.h"
#include "servers/RoomRegistry.h"
#include "servers/RoomScript.h"
#include "servers/RoomTranscript.h"
#include "servers/ServerClock.h"

namespace servers {

class RoomServer {
  public:
    struct Options {
        RuleSet rules = RuleSet::Classic;
        std::uint16_t serverId = 1;
        // Decks, first chairs and seats; none: drawn from the system's random source.
        std::optional<std::uint32_t> seed = 1;
        std::int64_t baseScore = 10;  // the tables' base score
        int playerChair = -1;         // the chair a player sits on; -1: chosen by the seed
        std::chrono::milliseconds computerDelay{700};  // computer players think this long
        std::chrono::milliseconds silentDelay{30000};  // a connected player is played for
        std::chrono::milliseconds awayDelay{3000};     // a dropped player is played for
        std::chrono::milliseconds heartbeatInterval{10000};
        std::chrono::milliseconds silenceLimit{45000};  // no packet at all: the link is dropped
        std::chrono::milliseconds sendDeadline{3000};   // a client not reading is dropped
        std::chrono::milliseconds refusalGrace{1000};   // a refused client's time to close
        bool reportSwitch = true;                       // the answer to (100, 19)
        bool boxSwitch = true;
        std::size_t maxConnections = 64;
        // The transcript keeps at least the newest this many entries (0: all of them); a
        // long-running room drops the oldest half whenever it reaches twice as many.
        std::size_t transcriptLimit = 0;
        RoomRegistry* registry = nullptr;  // optional, shared with other rooms
        ServerClock* clock = nullptr;      // outlives the room; the steady clock when null
    };

    RoomServer(const PacketCipherSettings& cipher, AccountBook& accounts, Options options);
    ~RoomServer();  // stop()

    RoomServer(const RoomServer&) = delete;
    RoomServer& operator=(const RoomServer&) = delete;

    // Binds and listens; the port is known from here on. True when listening.
    bool listen();
    std::uint16_t port() const { return _port; }
    // The room's kind: 211 classic, 218 regional.
    std::uint16_t kind() const;
    const Options& options() const { return _options; }

    // Starts the server's thread (listening first when needed); false when it cannot listen.
    bool start();
    // Closes every connection and stops the thread. Safe to call twice.
    void stop();

    // Scripts: setScript() serves every later connection; queueScript() one connection each,
    // before the standing script; clearScript() goes back to the room's own behaviour.
    void setScript(RoomScript script) EXCLUDES(_mutex);
    void queueScript(RoomScript script) EXCLUDES(_mutex);
    void clearScript() EXCLUDES(_mutex);
    // What went wrong in scripted sessions, one text each (empty while all went as written).
    std::vector<std::string> scriptFailures() const EXCLUDES(_mutex);
    // Scripted sessions that have run to their end (or failed).
    std::size_t finishedScripts() const EXCLUDES(_mutex);
    bool waitForFinishedScripts(std::size_t count, std::chrono::milliseconds timeout) const
        EXCLUDES(_mutex);

    // The transcript so far.
    std::vector<TranscriptEntry> transcript() const EXCLUDES(_mutex);
    // Waits until the transcript satisfies `done`; false on time-out.
    bool waitForTranscript(const std::function<bool(const std::vector<TranscriptEntry>&)>& done,
                           std::chrono::milliseconds timeout) const EXCLUDES(_mutex);

    // Closes the user's connection as a failing network would (the client sees the end of
    // the stream); false when the user has none.
    bool dropUser(std::uint32_t userId) EXCLUDES(_mutex);
    // The table of the user as the server holds it.
    std::optional<TableSnapshot> tableOf(std::uint32_t userId) EXCLUDES(_mutex);
    // The number of open connections.
    std::size_t connections() EXCLUDES(_mutex);

    // On the server's thread, until a round finds nothing to do: accepts waiting connections,
    // reads and handles what every connection has sent, and runs the timers due by the
    // clock's time. Packets a client had sent before the call are handled when it returns.
    // False when the thread is not running.
    bool settle() EXCLUDES(_mutex);

  private:
    class Loop;

    // Runs `work` on the server's thread and waits for it; false when the thread is not
    // running.
    bool runOnLoop(std::function<void()> work) EXCLUDES(_mutex);
    void wake();

    const PacketCipherSettings _cipher;
    AccountBook& _accounts;
    const Options _options;
    ServerClock& _clock;
    ServerClock::WakerId _waker = ServerClock::kNoWaker;  // owner's thread
    int _listenFd = -1;                                   // owned; the loop's once started
    std::uint16_t _port = 0;
    int _wakeRead = -1;  // owned
    int _wakeWrite = -1;
    std::unique_ptr<Loop> _loop;  // used by the server's thread only
    std::thread _thread;
    const ServerClock::TimePoint _started;

    mutable engine::Mutex _mutex;
    mutable std::condition_variable _changed;  // with _mutex: transcript, scripts, work done
    bool _stopping GUARDED_BY(_mutex) = false;
    bool _running GUARDED_BY(_mutex) = false;  // the server's thread takes work
    std::deque<std::function<void()>> _work GUARDED_BY(_mutex);
    std::optional<RoomScript> _standingScript GUARDED_BY(_mutex);
    std::deque<RoomScript> _queuedScripts GUARDED_BY(_mutex);
    std::vector<std::string> _scriptFailures GUARDED_BY(_mutex);
    std::size_t _finishedScripts GUARDED_BY(_mutex) = 0;
    std::vector<TranscriptEntry> _transcript GUARDED_BY(_mutex);
};

}  // namespace servers
