/*
 * Runs a loopback room server on its own thread. One Loop owns the listening socket, a wake-up
 * pipe, the client connections, the room floor and a timer queue. Each pass runs work handed over
 * by other threads, polls the sockets and runs due timers. A connection is driven either by the
 * floor or, when a script was queued or set at accept time, by that script. Every packet in either
 * direction goes into a bounded transcript under the server's mutex. Other threads reach loop
 * state only through runOnLoop, which blocks until the loop has run their work.
 */
#include "servers/RoomServer.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <utility>

#include "engine/log/Log.h"
#include "servers/ClassicCommands.h"
#include "servers/LoopbackServer.h"
#include "servers/RegionalCommands.h"
#include "servers/RoomConnection.h"
#include "servers/RoomFloor.h"
#include "servers/ServerPackets.h"

namespace servers {

namespace {

using WallClock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Fixed positions in pollOnce's array: the listener and the wake-up pipe come first, then one slot
// per client in _ids order.
constexpr int kListenerSlot = 0;
constexpr int kWakeSlot = 1;
constexpr int kFirstClientSlot = 2;

// How long poll() may wait for the first timer `due`: until it on a clock that moves by
// itself; otherwise not at all once it is due, and else until a socket or the clock's wake-up
// (-1, no limit).
int pollTimeout(const ServerClock& clock, std::optional<ServerClock::TimePoint> due) {
    // Example: a timer due in 2.3 ms gives 3, rounded up so poll never wakes early. On a clock
    // that does not move by itself the loop instead sleeps until the clock's waker calls wake()
    // and writes to the pipe.
    if (!due) return -1;
    const auto left = std::chrono::ceil<milliseconds>(*due - clock.now());
    if (left.count() <= 0) return 0;
    return clock.movesByItself() ? static_cast<int>(left.count()) : -1;
}

// Copies only the options the floor and its tables use; the heartbeat, connection, send and
// transcript options stay with the loop.
RoomFloor::Settings floorSettings(const RoomServer::Options& options) {
    RoomFloor::Settings settings;
    settings.rules = options.rules;
    settings.serverId = options.serverId;
    settings.table.seed = options.seed;
    settings.table.baseScore = options.baseScore;
    settings.table.computerDelay = options.computerDelay;
    settings.table.silentDelay = options.silentDelay;
    settings.table.awayDelay = options.awayDelay;
    settings.playerChair = options.playerChair;
    settings.reportSwitch = options.reportSwitch;
    settings.boxSwitch = options.boxSwitch;
    settings.refusalGrace = options.refusalGrace;
    settings.registry = options.registry;
    return settings;
}

// A scripted session, and a connection of the server's thread. (Kept out of the loop's class:
// inside it, clang takes a type with member initializers for incomplete in std::optional.)
struct ScriptRun {
    RoomScript steps;
    // Index of the step being run; it equals steps.size() once every step has passed.
    std::size_t next = 0;
    std::deque<PeerPacket> waiting;  // client packets not yet expected
    // The single pending timer of the current Pause, Expect or AwaitClose step; kNone when none is
    // pending.
    TimerQueue::Id timer = TimerQueue::kNone;
    // Set while a Pause's timer runs, so a packet arriving meanwhile cannot schedule a second
    // pause.
    bool pausing = false;
    // Set once by scriptFailed or scriptFinished, so a run is counted only once and later events
    // leave it alone.
    bool finished = false;
};
struct Client {
    std::uint32_t id = 0;
    std::unique_ptr<RoomConnection> link;
    // Updated on every received packet, including ones with a wrong check byte; heartbeat() drops
    // a connection silent longer than silenceLimit.
    ServerClock::TimePoint lastHeard;
    // Present only for connections that got a script when accepted; their packets never reach the
    // floor.
    std::optional<ScriptRun> script;
    // Pending delayed close set by close(); a newer delayed close cancels and replaces it.
    TimerQueue::Id closeTimer = TimerQueue::kNone;
};

}  // namespace

// The server's thread: its connections, the room, the scripted sessions and the clock.
class RoomServer::Loop : public RoomLink {
  public:
    // The floor gets this loop as its RoomLink, so its sends and timers come back here; _timers is
    // declared before _floor, so the timer queue exists when the floor is built.
    explicit Loop(RoomServer& server)
        : _server(server),
          _timers(server._clock),
          _floor(*this, server._accounts, floorSettings(server._options)) {}

    // The ids are copied first because drop() erases from _clients; tellRoom is false, so the
    // floor is not told of each loss while the Loop is destroyed.
    ~Loop() override {
        // The tables go before the connections they would still write to.
        std::vector<std::uint32_t> ids;
        for (const auto& client : _clients) ids.push_back(client.first);
        for (std::uint32_t id : ids) drop(id, false);
    }

    void run();
    void settle();

    // RoomLink.
    void send(const SeatAddress& to, std::uint16_t mainCmd, std::uint16_t subCmd,
              const std::vector<std::uint8_t>& body) override;
    void noteAnswer(const SeatAddress& from, std::uint16_t mainCmd, std::uint16_t subCmd,
                    const std::vector<std::uint8_t>& body) override;
    void close(std::uint32_t connection, milliseconds after) override;
    TimerQueue& timers() override { return _timers; }

    RoomFloor& floor() { return _floor; }
    std::size_t connections() const { return _clients.size(); }
    // Queues the close and runs it at once, so the connection is gone when this returns;
    // dropUser's work on the loop relies on this.
    void closeNow(std::uint32_t connection) {
        close(connection, milliseconds(0));
        closePending();
    }

  private:
    // Returns null for an id already dropped; handlers look the client up again after anything
    // that may drop it.
    Client* find(std::uint32_t id) {
        const auto found = _clients.find(id);
        return found == _clients.end() ? nullptr : found->second.get();
    }

    // Waits at most `timeout` ms (-1: no limit) for the sockets and the wake-up and handles
    // what is ready; true when anything was.
    bool pollOnce(int timeout);
    // Runs the timers due by now; true when any was.
    bool runDueTimers();
    void acceptClients();
    void readClient(std::uint32_t id);
    void handle(Client& client, const PeerPacket& packet);
    void drop(std::uint32_t id, bool tellRoom = true);
    void closePending();
    void heartbeat();

    // Scripts.
    void runScript(std::uint32_t id);
    void scriptFailed(Client& client, const std::string& what);
    void scriptFinished(Client& client);

    void record(TranscriptEntry::Direction direction, const SeatAddress& address,
                std::uint16_t mainCmd, std::uint16_t subCmd, const std::vector<std::uint8_t>& body,
                bool delivered);

    RoomServer& _server;
    TimerQueue _timers;
    RoomFloor _floor;
    // Keyed by ids that count up from 1; connection 0 means "no connection" in a SeatAddress.
    std::map<std::uint32_t, std::unique_ptr<Client>> _clients;
    std::uint32_t _nextId = 1;
    // Connections to drop at the next closePending(). The drop is deferred so a handler never
    // destroys the client it is still using.
    std::vector<std::uint32_t> _closing;
    std::vector<pollfd> _waiting;     // pollOnce()'s, kept for its capacity
    std::vector<std::uint32_t> _ids;  // the connection of each client slot of _waiting
    bool _failed = false;             // poll() failed: the thread ends
};

// Each pass takes the whole work queue under the mutex and runs it outside the lock, so the work
// may lock the mutex itself. The loop returns when stop() set _stopping or when poll() failed.
void RoomServer::Loop::run() {
    // The heartbeat reschedules itself, so this one call keeps it running for the life of the
    // loop.
    _timers.schedule(_server._options.heartbeatInterval, [this] { heartbeat(); });
    for (;;) {
        std::deque<std::function<void()>> work;
        {
            engine::MutexLock lock(_server._mutex);
            if (_server._stopping) return;
            work.swap(_server._work);
        }
        for (std::function<void()>& item : work) item();
        closePending();

        // pollOnce returns false both on a time-out and on a failure; only _failed ends the loop,
        // and due timers run after every pass.
        if (!pollOnce(pollTimeout(_server._clock, _timers.nextDue())) && _failed) return;
        runDueTimers();
    }
}

// Handles whatever is ready now, without waiting, and repeats until a pass finds neither a ready
// socket nor a due timer.
void RoomServer::Loop::settle() {
    for (;;) {
        const bool handled = pollOnce(0);
        if (_failed) return;
        if (!runDueTimers() && !handled) return;
    }
}

bool RoomServer::Loop::pollOnce(int timeout) {
    // The array is rebuilt each pass because the set of clients changes; _ids maps slot
    // kFirstClientSlot + i back to its connection.
    _waiting.assign({{_server._listenFd, POLLIN, 0}, {_server._wakeRead, POLLIN, 0}});
    _ids.clear();
    for (const auto& client : _clients) {
        _waiting.push_back({client.second->link->descriptor(), POLLIN, 0});
        _ids.push_back(client.first);
    }
    const int ready = poll(_waiting.data(), _waiting.size(), timeout);
    // EINTR counts as a pass with nothing ready, not as a failure.
    if (ready < 0 && errno != EINTR) {
        engine::log("room %u: stopped: %s", _floor.kind(), std::strerror(errno));
        _failed = true;
        return false;
    }
    if (ready <= 0) return false;
    if (_waiting[kWakeSlot].revents != 0) {
        char drain[64];
        // The pipe is non-blocking, so this drains every wake-up byte and stops at EAGAIN; several
        // wake() calls thus cost a single pass.
        while (::read(_server._wakeRead, drain, sizeof drain) > 0) {
        }
    }
    if (_waiting[kListenerSlot].revents != 0) acceptClients();
    // The ids come from the snapshot taken before poll; readClient ignores one that was dropped in
    // the meantime.
    for (std::size_t i = 0; i < _ids.size(); ++i)
        if (_waiting[kFirstClientSlot + i].revents != 0) readClient(_ids[i]);
    closePending();
    return true;
}

bool RoomServer::Loop::runDueTimers() {
    const std::optional<ServerClock::TimePoint> due = _timers.nextDue();
    // Nothing runs while the earliest timer still lies in the future by the server's clock.
    if (!due || *due > _server._clock.now()) return false;
    _timers.runDue();
    closePending();
    return true;
}

void RoomServer::Loop::acceptClients() {
    for (;;) {
        // The listener is non-blocking, so this loop accepts every pending connection and stops at
        // the first error other than EINTR.
        const int fd = accept4(_server._listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0 && errno == EINTR) continue;
        if (fd < 0) return;
        // Over the limit, the socket is still accepted and then closed at once, so it does not
        // linger in the backlog.
        if (_clients.size() >= _server._options.maxConnections) {
            engine::log("room %u: %zu connections already; closed a new one", _floor.kind(),
                        _clients.size());
            ::close(fd);
            continue;
        }
        auto client = std::make_unique<Client>();
        client->id = _nextId++;
        client->link = std::make_unique<RoomConnection>(fd, _server._cipher);
        client->lastHeard = _server._clock.now();
        {
            engine::MutexLock lock(_server._mutex);
            // A queued script serves the next connection only, and queued scripts take precedence
            // over the standing one; the standing script is copied, so each connection runs it
            // from its first step.
            if (!_server._queuedScripts.empty()) {
                client->script.emplace();
                client->script->steps = std::move(_server._queuedScripts.front());
                _server._queuedScripts.pop_front();
            } else if (_server._standingScript) {
                client->script.emplace();
                client->script->steps = *_server._standingScript;
            }
        }
        const std::uint32_t id = client->id;
        const bool scripted = client->script.has_value();
        _clients.emplace(id, std::move(client));
        // runScript finds the client by id, so it runs only after the client is in _clients;
        // leading Send steps still wait for the client's first packet.
        if (scripted) runScript(id);
    }
}

void RoomServer::Loop::readClient(std::uint32_t id) {
    Client* client = find(id);
    if (!client) return;
    // Reads everything available first, then handles the buffered packets one at a time. The
    // client is looked up again before each one, because handling a packet or closing may drop it.
    const RoomConnection::ReadResult result = client->link->readAvailable();
    while ((client = find(id)) && client->link->hasPacket()) {
        const PeerPacket packet = client->link->takePacket();
        handle(*client, packet);
        closePending();
    }
    // A connection still open, or one a handler already dropped, needs nothing more; a closed or
    // broken one is dropped here, which tells the floor or ends its script.
    if (result == RoomConnection::ReadResult::Open || !find(id)) return;
    if (result == RoomConnection::ReadResult::Broken)
        engine::log("room %u: connection %u broke (a read error or a malformed frame)",
                    _floor.kind(), id);
    drop(id);
}

void RoomServer::Loop::handle(Client& client, const PeerPacket& packet) {
    SeatAddress from;
    from.connection = client.id;
    // A scripted connection is never on the floor, so its transcript entries carry only the
    // connection id.
    if (!client.script) from = _floor.addressOf(client.id);
    record(TranscriptEntry::Direction::FromClient, from, packet.mainCmd, packet.subCmd, packet.body,
           true);
    client.lastHeard = _server._clock.now();
    // Packets with a wrong check byte are recorded and refresh lastHeard, but reach neither the
    // script nor the floor.
    if (!packet.checkMatched) {
        engine::log("room %u: dropped (%u, %u) of connection %u: its check byte is wrong",
                    _floor.kind(), packet.mainCmd, packet.subCmd, client.id);
        return;
    }
    if (packet.mainCmd == kControlMain) return;  // the client's heartbeat answer
    if (client.script) {
        // Expect steps consume queued packets in order, so a packet sent before its Expect step is
        // kept rather than lost.
        client.script->waiting.push_back(packet);
        runScript(client.id);
        return;
    }
    _floor.packet(client.id, packet.mainCmd, packet.subCmd, packet.body);
}

void RoomServer::Loop::drop(std::uint32_t id, bool tellRoom) {
    const auto found = _clients.find(id);
    if (found == _clients.end()) return;
    // The client leaves _clients before its script is ended, so the close() inside scriptFailed
    // finds nothing and queues nothing.
    std::unique_ptr<Client> client = std::move(found->second);
    _clients.erase(found);
    _timers.cancel(&client->closeTimer);
    client->link->close();
    if (client->script) {
        ScriptRun& run = *client->script;
        _timers.cancel(&run.timer);
        // When the connection closes at an Expect step, the script fails. At an AwaitClose step,
        // the close is the awaited end and the script finishes. At any other unfinished step, the
        // script fails.
        if (!run.finished) {
            const bool awaitingClose = run.next < run.steps.size() &&
                                       run.steps[run.next].kind == RoomStep::Kind::AwaitClose;
            const bool expecting =
                run.next < run.steps.size() && run.steps[run.next].kind == RoomStep::Kind::Expect;
            if (expecting)
                scriptFailed(*client, "the connection closed while a packet was expected");
            else if (awaitingClose)
                scriptFinished(*client);
            else
                scriptFailed(*client, "the connection closed before the script's end");
        }
        return;
    }
    // Only floor connections are reported, and not while the Loop is being destroyed.
    if (tellRoom) _floor.connectionLost(id);
}

// A zero or negative delay queues the connection for closePending(). A positive delay replaces any
// pending delayed close with a timer that queues the connection later.
void RoomServer::Loop::close(std::uint32_t connection, milliseconds after) {
    Client* client = find(connection);
    if (!client) return;
    if (after.count() <= 0) {
        _closing.push_back(connection);
        return;
    }
    _timers.cancel(&client->closeTimer);
    client->closeTimer = _timers.schedule(after, [this, connection] {
        // The timer clears the stored id because it has fired; if the connection is already gone,
        // drop() ignores the queued id.
        if (Client* due = find(connection)) due->closeTimer = TimerQueue::kNone;
        _closing.push_back(connection);
    });
}

void RoomServer::Loop::closePending() {
    while (!_closing.empty()) {
        // Popping before drop() lets drop(), through the floor or a script, queue further ids,
        // which this same loop then handles.
        const std::uint32_t id = _closing.back();
        _closing.pop_back();
        drop(id);
    }
}

// Drops connections silent longer than silenceLimit, sends a heartbeat to the others that can
// already send, and schedules the next round.
void RoomServer::Loop::heartbeat() {
    const ServerClock::TimePoint now = _server._clock.now();
    std::vector<std::uint32_t> silent;
    for (const auto& entry : _clients) {
        Client& client = *entry.second;
        if (now - client.lastHeard > _server._options.silenceLimit) {
            silent.push_back(client.id);
            continue;
        }
        // A connection that cannot send yet gets no heartbeat, but the silence limit above still
        // applies to it.
        if (!client.link->canSend()) continue;
        SeatAddress to = client.script ? SeatAddress{} : _floor.addressOf(client.id);
        to.connection = client.id;
        send(to, kControlMain, kControlHeartbeatSub, {});
    }
    // The silent ids are collected first because drop() erases from _clients, which the loop above
    // iterates.
    for (std::uint32_t id : silent) {
        engine::log("room %u: connection %u was silent too long; dropped", _floor.kind(), id);
        drop(id);
    }
    _timers.schedule(_server._options.heartbeatInterval, [this] { heartbeat(); });
}

void RoomServer::Loop::send(const SeatAddress& to, std::uint16_t mainCmd, std::uint16_t subCmd,
                            const std::vector<std::uint8_t>& body) {
    // A seat played by the computer counts as delivered without any connection. A failed send to a
    // real connection queues that connection for closing, and the packet is recorded as
    // undelivered.
    bool delivered = to.computer;
    if (to.connection != 0) {
        Client* client = find(to.connection);
        delivered =
            client && client->link->send(mainCmd, subCmd, body, _server._options.sendDeadline);
        if (client && !delivered) {
            engine::log("room %u: could not send (%u, %u) to connection %u; dropping it",
                        _floor.kind(), mainCmd, subCmd, to.connection);
            close(to.connection, milliseconds(0));
        }
    }
    record(TranscriptEntry::Direction::ToClient, to, mainCmd, subCmd, body, delivered);
}

// Records a packet as coming from the client without handling it; the floor calls this through
// RoomLink.
void RoomServer::Loop::noteAnswer(const SeatAddress& from, std::uint16_t mainCmd,
                                  std::uint16_t subCmd, const std::vector<std::uint8_t>& body) {
    record(TranscriptEntry::Direction::FromClient, from, mainCmd, subCmd, body, true);
}

void RoomServer::Loop::record(TranscriptEntry::Direction direction, const SeatAddress& address,
                              std::uint16_t mainCmd, std::uint16_t subCmd,
                              const std::vector<std::uint8_t>& body, bool delivered) {
    TranscriptEntry entry;
    // Times are measured on the server's clock from the server's construction.
    entry.at = std::chrono::duration_cast<milliseconds>(_server._clock.now() - _server._started);
    entry.direction = direction;
    entry.connection = address.connection;
    entry.userId = address.userId;
    entry.table = address.table;
    entry.chair = address.chair;
    entry.computer = address.computer;
    entry.delivered = delivered;
    entry.mainCmd = mainCmd;
    entry.subCmd = subCmd;
    entry.body = body;
    entry.summary =
        describePacket(_server._options.rules, entry.fromClient(), mainCmd, subCmd, body);
    {
        engine::MutexLock lock(_server._mutex);
        std::vector<TranscriptEntry>& transcript = _server._transcript;
        const std::size_t limit = _server._options.transcriptLimit;
        // Trimming waits until the transcript holds twice the limit, then keeps only the newest
        // limit entries, so the erase runs once per limit entries. Example: with limit 100, the
        // 201st entry first cuts the transcript to 100 entries, then becomes the 101st. A limit of
        // 0 keeps every entry.
        if (limit > 0 && transcript.size() >= 2 * limit)
            transcript.erase(
                transcript.begin(),
                transcript.begin() + static_cast<std::ptrdiff_t>(transcript.size() - limit));
        transcript.push_back(std::move(entry));
    }
    // Wakes callers of waitForTranscript and of the other waits on _changed.
    _server._changed.notify_all();
}

// ---- Scripts ----

void RoomServer::Loop::runScript(std::uint32_t id) {
    // Runs steps until one must wait for a packet, a timer or the key. This is called again at
    // accept time, on each scripted packet and from each step timer.
    Client* client = find(id);
    if (!client || !client->script || client->script->finished) return;
    ScriptRun& run = *client->script;
    while (run.next < run.steps.size()) {
        const RoomStep& step = run.steps[run.next];
        switch (step.kind) {
            case RoomStep::Kind::Send: {
                // Nothing can be scrambled before the client's first packet gave the key.
                if (!client->link->canSend()) return;
                SeatAddress to;
                to.connection = id;
                send(to, step.mainCmd, step.subCmd, step.bytes);
                if (!find(id)) return;
                ++run.next;
                continue;
            }
            case RoomStep::Kind::Pause:
                if (run.pausing) return;
                run.pausing = true;
                // When the timer expires, the Pause counts as done and the script resumes; a
                // packet arriving meanwhile only joins the waiting queue.
                run.timer = _timers.schedule(step.duration, [this, id] {
                    Client* due = find(id);
                    if (!due || !due->script) return;
                    due->script->timer = TimerQueue::kNone;
                    due->script->pausing = false;
                    ++due->script->next;
                    runScript(id);
                });
                return;
            case RoomStep::Kind::Expect: {
                if (run.waiting.empty()) {
                    // The time-out is scheduled once per Expect step; later calls that still find
                    // no packet keep the same deadline.
                    if (run.timer == TimerQueue::kNone) {
                        const std::string what = "no (" + std::to_string(step.mainCmd) + ", " +
                                                 std::to_string(step.subCmd) + ") within " +
                                                 std::to_string(step.duration.count()) + " ms";
                        run.timer = _timers.schedule(step.duration, [this, id, what] {
                            if (Client* due = find(id)) {
                                due->script->timer = TimerQueue::kNone;
                                scriptFailed(*due, what);
                            }
                        });
                    }
                    return;
                }
                // A packet is there, so the step's time-out is cancelled before the packet is
                // checked.
                _timers.cancel(&run.timer);
                const PeerPacket packet = std::move(run.waiting.front());
                run.waiting.pop_front();
                std::string problem;
                // A wrong command fails the step without running its check; either way the packet
                // is consumed.
                if (packet.mainCmd != step.mainCmd || packet.subCmd != step.subCmd)
                    problem = "(" + std::to_string(packet.mainCmd) + ", " +
                              std::to_string(packet.subCmd) + ") arrived, not (" +
                              std::to_string(step.mainCmd) + ", " + std::to_string(step.subCmd) +
                              ")";
                else if (step.check)
                    problem = step.check(packet.body);
                if (!problem.empty()) return scriptFailed(*client, problem);
                ++run.next;
                continue;
            }
            case RoomStep::Kind::AwaitClose:
                // The step ends only through drop(), which finishes the script when the client
                // closes; if the timer fires first, the script fails.
                if (run.timer == TimerQueue::kNone)
                    run.timer = _timers.schedule(step.duration, [this, id] {
                        if (Client* due = find(id)) {
                            due->script->timer = TimerQueue::kNone;
                            scriptFailed(*due, "the client did not close its end");
                        }
                    });
                return;
            case RoomStep::Kind::Close:
            case RoomStep::Kind::Reset:
                // The run is marked finished before the close, so the drop() that follows does not
                // count the close as a failure.
                ++run.next;
                scriptFinished(*client);
                client->link->close(step.kind == RoomStep::Kind::Reset);
                close(id, milliseconds(0));
                return;
        }
    }
    // Every step has passed.
    scriptFinished(*client);
}

// Step numbers in the message count from 1. The failure is recorded, counted as a finished script
// and the connection is queued for closing.
void RoomServer::Loop::scriptFailed(Client& client, const std::string& what) {
    ScriptRun& run = *client.script;
    if (run.finished) return;
    run.finished = true;
    const std::string text = "connection " + std::to_string(client.id) + ", step " +
                             std::to_string(run.next + 1) + ": " + what;
    engine::log("room %u: script failed: %s", _floor.kind(), text.c_str());
    {
        engine::MutexLock lock(_server._mutex);
        _server._scriptFailures.push_back(text);
        ++_server._finishedScripts;
    }
    _server._changed.notify_all();
    close(client.id, milliseconds(0));
}

// Counts the run once; waitForFinishedScripts wakes on the notify.
void RoomServer::Loop::scriptFinished(Client& client) {
    ScriptRun& run = *client.script;
    if (run.finished) return;
    run.finished = true;
    {
        engine::MutexLock lock(_server._mutex);
        ++_server._finishedScripts;
    }
    _server._changed.notify_all();
}

// ---- RoomServer ----

RoomServer::RoomServer(const PacketCipherSettings& cipher, AccountBook& accounts, Options options)
    : _cipher(cipher),
      _accounts(accounts),
      _options(std::move(options)),
      _clock(_options.clock ? *_options.clock : ServerClock::steady()),
      _started(_clock.now()) {}

// stop() joins the thread before the descriptors it polls are closed.
RoomServer::~RoomServer() {
    stop();
    if (_listenFd >= 0) ::close(_listenFd);
    if (_wakeRead >= 0) ::close(_wakeRead);
    if (_wakeWrite >= 0) ::close(_wakeWrite);
}

std::uint16_t RoomServer::kind() const {
    return _options.rules == RuleSet::Classic ? classic::kKind : regional::kKind;
}

// Does nothing when already listening. bindLoopback fills _port, and the listener is made
// non-blocking because acceptClients() reads it until no connection is left.
bool RoomServer::listen() {
    if (_listenFd >= 0) return true;
    const int fd = bindLoopback(&_port);
    if (fd < 0 || ::listen(fd, SOMAXCONN) != 0 ||
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL, 0) | O_NONBLOCK) != 0) {
        if (fd >= 0) ::close(fd);
        _port = 0;
        engine::log("room %u: cannot listen on 127.0.0.1", kind());
        return false;
    }
    _listenFd = fd;
    engine::log("room %u: listening on 127.0.0.1:%u", kind(), _port);
    return true;
}

// Refuses after stop() and does nothing more while the thread exists. The listener, the pipe and
// the Loop are all made before the clock's waker can call wake() and before the thread starts.
bool RoomServer::start() {
    {
        engine::MutexLock lock(_mutex);
        if (_stopping) return false;
    }
    if (_thread.joinable()) return true;
    if (!listen()) return false;
    int wake[2];
    // The pipe is non-blocking at both ends: wake() never blocks on a full pipe, and pollOnce
    // drains it until EAGAIN.
    if (pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        engine::log("room %u: cannot make its wake-up pipe: %s", kind(), std::strerror(errno));
        return false;
    }
    _wakeRead = wake[0];
    _wakeWrite = wake[1];
    _loop = std::make_unique<Loop>(*this);
    _waker = _clock.addWaker([this] { this->wake(); });
    {
        engine::MutexLock lock(_mutex);
        _running = true;
    }
    _thread = std::thread([this] {
        _loop->run();
        // The Loop, with its floor and connections, is destroyed on the server's thread before
        // _running is cleared.
        _loop.reset();
        // Work handed over after the end is refused, and waiting callers are woken.
        engine::MutexLock lock(_mutex);
        _stopping = true;
        _running = false;
        _work.clear();
        _changed.notify_all();
    });
    return true;
}

// Sets _stopping, wakes both poll and the waiting callers, then joins; run() sees _stopping at the
// start of its next pass.
void RoomServer::stop() {
    {
        engine::MutexLock lock(_mutex);
        _stopping = true;
    }
    wake();
    _changed.notify_all();
    if (_thread.joinable()) _thread.join();
    _clock.removeWaker(_waker);
    _waker = ServerClock::kNoWaker;
}

void RoomServer::wake() {
    if (_wakeWrite < 0) return;
    const char byte = 1;
    // Only EINTR is retried; when the pipe is full, a wake-up is already pending.
    while (::write(_wakeWrite, &byte, 1) < 0 && errno == EINTR) {
    }
}

// Queues work for the loop thread and blocks until it has run or the server has stopped; returns
// false if it never ran. Calling this from the loop's own thread would wait forever, because that
// thread is the one that runs the work.
bool RoomServer::runOnLoop(std::function<void()> work) {
    auto done = std::make_shared<bool>(false);
    {
        engine::MutexLock lock(_mutex);
        if (_stopping || !_running) return false;
        _work.push_back([this, done, work = std::move(work)] {
            work();
            {
                engine::MutexLock finished(_mutex);
                *done = true;
            }
            _changed.notify_all();
        });
    }
    wake();
    engine::MutexLock lock(_mutex);
    while (!*done && !_stopping) lock.wait(_changed);
    return *done;
}

// Applies to every connection accepted later for which no queued script remains.
void RoomServer::setScript(RoomScript script) {
    engine::MutexLock lock(_mutex);
    _standingScript = std::move(script);
}

// Each queued script serves exactly one later connection, in queue order.
void RoomServer::queueScript(RoomScript script) {
    engine::MutexLock lock(_mutex);
    _queuedScripts.push_back(std::move(script));
}

void RoomServer::clearScript() {
    engine::MutexLock lock(_mutex);
    _standingScript.reset();
    _queuedScripts.clear();
}

std::vector<std::string> RoomServer::scriptFailures() const {
    engine::MutexLock lock(_mutex);
    return _scriptFailures;
}

std::size_t RoomServer::finishedScripts() const {
    engine::MutexLock lock(_mutex);
    return _finishedScripts;
}

// The deadline is on steady_clock rather than the server's clock, so a test clock that stands
// still does not stop the time-out.
bool RoomServer::waitForFinishedScripts(std::size_t count,
                                        std::chrono::milliseconds timeout) const {
    const auto deadline = WallClock::now() + timeout;
    engine::MutexLock lock(_mutex);
    while (_finishedScripts < count)
        if (!lock.waitUntil(_changed, deadline)) return _finishedScripts >= count;
    return true;
}

std::vector<TranscriptEntry> RoomServer::transcript() const {
    engine::MutexLock lock(_mutex);
    return _transcript;
}

bool RoomServer::waitForTranscript(
    const std::function<bool(const std::vector<TranscriptEntry>&)>& done,
    std::chrono::milliseconds timeout) const {
    const auto deadline = WallClock::now() + timeout;
    engine::MutexLock lock(_mutex);
    // done is called with the server's mutex held.
    while (!done(_transcript))
        if (!lock.waitUntil(_changed, deadline)) return done(_transcript);
    return true;
}

bool RoomServer::dropUser(std::uint32_t userId) {
    bool dropped = false;
    // Capturing locals by reference relies on runOnLoop blocking until the work has run or will
    // never run; the result is false when the user has no connection or the loop is not running.
    runOnLoop([this, userId, &dropped] {
        const std::uint32_t connection = _loop->floor().connectionOf(userId);
        if (connection == 0) return;
        engine::log("room %u: dropping the connection of user %u", kind(), userId);
        _loop->closeNow(connection);
        dropped = true;
    });
    return dropped;
}

std::optional<TableSnapshot> RoomServer::tableOf(std::uint32_t userId) {
    std::optional<TableSnapshot> snapshot;
    // The snapshot stays empty when the loop is not running.
    runOnLoop([this, userId, &snapshot] { snapshot = _loop->floor().snapshotOf(userId); });
    return snapshot;
}

bool RoomServer::settle() {
    // Returns false when the loop is not running, so the settle never happened.
    return runOnLoop([this] { _loop->settle(); });
}

std::size_t RoomServer::connections() {
    std::size_t count = 0;
    runOnLoop([this, &count] { count = _loop->connections(); });
    return count;
}

}  // namespace servers
