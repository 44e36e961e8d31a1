#pragma once
// LoginServer: the local login server. It listens on 127.0.0.1 (a port of the system's
// choice) and speaks the login protocol, scrambled with the settings' cipher: it reads the
// client's 116-byte account logon (1, 1), checks every field and records it, and answers as
// the account book decides:
//   accepted: (1, 100) face, gender, user id and the items nickname (3, GBK, at most 32
//   bytes), coins (11), gift (15), number (307, GBK, at most 11 bytes, when bound) and 14;
//   then (2, 100), (2, 101), (2, 102) as zeros, the rooms in (2, 103) packets of at most 63
//   records, (2, 105), (2, 106), (2, 104), (3, 100), and (1, 102), the end of the logon;
//   refused (unknown account or wrong password, told apart to nobody): (1, 101) with a code
//   and a GBK text;
// and then waits for the client to close. A logon that breaks the format gets one log line
// and the connection is closed. A script (LoginScript) replaces that behaviour for tests.
//
// Threads: start() starts an accepting thread, and each connection is served on a thread of
// its own (at most Options::maxSessions at once; more are closed at once). listen(), start()
// and stop() belong to the owner's thread; the other public calls may come from any thread.
// _mutex guards the rooms, the script, the records and the sessions. stop() ends every
// session (their sockets are shut down) and joins the threads.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/ThreadSafety.h"
#include "servers/AccountBook.h"
#include "servers/LoginRecords.h"
#include "servers/LoginScript.h"
#include "servers/LoopbackServer.h"
#include "servers/ServerClock.h"

namespace servers {

class LoginServer {
  public:
    struct Options {
        // How long a connection may stay without its logon, and how long the server waits for
        // the client's close after the last reply.
        std::chrono::milliseconds logonWait{10000};
        std::chrono::milliseconds clientCloseWait{10000};
        std::size_t maxSessions = 16;
        // The time of the scripts' pauses; outlives the server; the steady clock when null.
        // (Waits on the client's socket stay in real time.)
        ServerClock* clock = nullptr;
    };

    // What one connection came to, recorded when it ends.
    struct SessionRecord {
        std::optional<LogonRequest> logon;  // none when nothing arrived
        bool clientClosed = false;          // the client closed while the server waited
    };

    // The code of a refused logon.
    static constexpr std::uint32_t kRefusedCode = 1;

    LoginServer(const PacketCipherSettings& cipher, AccountBook& accounts);
    LoginServer(const PacketCipherSettings& cipher, AccountBook& accounts, Options options);
    ~LoginServer();  // stop()

    LoginServer(const LoginServer&) = delete;
    LoginServer& operator=(const LoginServer&) = delete;

    // Binds and listens; the port is known from here on. True when listening.
    bool listen();
    std::uint16_t port() const { return _listener ? _listener->port() : 0; }

    // Starts accepting (listening first when needed); false when it cannot listen.
    bool start() EXCLUDES(_mutex);
    // Ends every session and stops accepting; the port is closed. Safe to call twice.
    void stop() EXCLUDES(_mutex);

    // The rooms announced from the next session on.
    void setRooms(std::vector<RoomEntry> rooms) EXCLUDES(_mutex);
    // Every session from the next one on follows the script; clearScript() goes back to the
    // server's own behaviour.
    void setScript(LoginScript script) EXCLUDES(_mutex);
    void clearScript() EXCLUDES(_mutex);

    // The logons read so far, in order, and the sessions ended so far.
    std::vector<LogonRequest> logons() const EXCLUDES(_mutex);
    std::vector<SessionRecord> endedSessions() const EXCLUDES(_mutex);
    // Wait until that many have come; false on time-out.
    bool waitForLogons(std::size_t count, std::chrono::milliseconds timeout) const EXCLUDES(_mutex);
    bool waitForEndedSessions(std::size_t count, std::chrono::milliseconds timeout) const
        EXCLUDES(_mutex);

  private:
    struct Session {
        std::thread thread;
        int fd = -1;  // the connection's descriptor while it is open; with _mutex
        bool done = false;
    };
    class Runner;

    void acceptLoop() EXCLUDES(_mutex);
    void serve(std::unique_ptr<PeerConnection> peer, Session* session) EXCLUDES(_mutex);
    void reapLocked(std::list<std::unique_ptr<Session>>* finished) REQUIRES(_mutex);
    // Sleeps for the duration of the clock's time or until stop(); false when stopped.
    bool pauseFor(std::chrono::milliseconds duration) EXCLUDES(_mutex);
    void recordLogon(const LogonRequest& logon) EXCLUDES(_mutex);

    const PacketCipherSettings _cipher;
    AccountBook& _accounts;
    const Options _options;
    ServerClock& _clock;
    ServerClock::WakerId _waker = ServerClock::kNoWaker;  // owner's thread
    std::unique_ptr<LoopbackServer> _listener;            // the accepting thread's once started
    int _wakeRead = -1;                                   // owned; readable once stop() has begun
    int _wakeWrite = -1;                                  // owned
    std::thread _acceptThread;

    mutable engine::Mutex _mutex;
    mutable std::condition_variable _changed;  // with _mutex: records, sessions, stopping
    bool _stopping GUARDED_BY(_mutex) = false;
    std::vector<RoomEntry> _rooms GUARDED_BY(_mutex);
    std::optional<LoginScript> _script GUARDED_BY(_mutex);
    std::vector<LogonRequest> _logons GUARDED_BY(_mutex);
    std::vector<SessionRecord> _ended GUARDED_BY(_mutex);
    std::list<std::unique_ptr<Session>> _sessions GUARDED_BY(_mutex);
};

}  // namespace servers
