/*
 * A loopback login server that runs a LoginScript on each accepted connection. start() listens,
 * opens a wake-up pipe and starts an accept thread; each accepted connection gets a Session with
 * its own thread, which copies the current script and rooms, runs them through Runner and appends
 * a SessionRecord. One mutex guards sessions, logons, ended records, script, rooms and the
 * stopping flag; _changed is notified whenever logons, ended sessions, the clock or stopping
 * change. stop() wakes everything, joins the accept thread, shuts down the remaining sockets and
 * joins each session thread.
 */
#include "servers/LoginServer.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "engine/log/Log.h"
#include "servers/ServerText.h"

namespace servers {

namespace {

// The text of the refusal of an unknown account or a wrong password: the client shows it.
constexpr const char* kRefusalText = "帐号不存在或密码错误，请重新输入！";
// Data of item 14, which the client only logs.
constexpr std::size_t kLoggedItemBytes = 4;

std::vector<std::uint8_t> zeros(std::size_t size) { return std::vector<std::uint8_t>(size, 0); }

// The account of a logon as a log line shows it.
std::string shownAccount(const std::string& gb2312) {
    // Shows the account converted to UTF-8, or its raw bytes when the conversion fails, after
    // printable().
    return printable(gb2312ToUtf8(gb2312).value_or(gb2312));
}

std::vector<std::uint8_t> bytesOf(const std::string& text) {
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

// The reply to an accepted logon. A text item is left out when it would be empty (an item
// of size 0 ends the client's reading) or GBK cannot hold it.
LogonSuccess successOf(const Account& account) {
    // Items go in the order nickname, score, gift, mobile, logged. The nickname and the number are
    // cut to 32 and 11 GBK bytes before the empty check, so a text GBK cannot hold is left out
    // rather than sent as a size-0 item.
    LogonSuccess success;
    success.face = account.face;
    success.gender = account.gender;
    success.userId = account.userId;
    const std::string nickname =
        cutGbk(utf8ToGbk(account.nickname).value_or(std::string()), kNicknameBytes);
    if (!nickname.empty()) success.items.push_back(rawItem(kItemNickname, bytesOf(nickname)));
    success.items.push_back(scoreItem(account.coins));
    success.items.push_back(giftItem(account.gift));
    const std::string mobile =
        cutGbk(utf8ToGbk(account.telephone).value_or(std::string()), kMobileBytes);
    if (!mobile.empty()) success.items.push_back(rawItem(kItemMobile, bytesOf(mobile)));
    success.items.push_back(rawItem(kItemLogged, zeros(kLoggedItemBytes)));
    return success;
}

}  // namespace

// Runs a script on one connection, on the session's thread.
class LoginServer::Runner {
  public:
    Runner(LoginServer& server, Session& session, PeerConnection& peer,
           std::vector<RoomEntry> rooms)
        : _server(server), _session(session), _peer(peer), _rooms(std::move(rooms)) {}

    // Steps run in order until one returns false; the record is returned as it stands, holding the
    // logon only if one arrived.
    SessionRecord run(const LoginScript& script) {
        for (const LoginStep& step : script)
            if (!runStep(step)) break;
        return _record;
    }

  private:
    // False when the session ends here.
    bool runStep(const LoginStep& step) {
        switch (step.kind) {
            case LoginStep::Kind::AwaitLogon:
                return awaitLogon();
            case LoginStep::Kind::Answer:
                return answer();
            case LoginStep::Kind::Send:
                return send(step.mainCmd, step.subCmd, step.bytes);
            case LoginStep::Kind::RoomLists:
                return sendRoomLists(step.roomsPerPacket);
            case LoginStep::Kind::Finish:
                return send(kLogonMain, kLogonFinishSub, {});
            case LoginStep::Kind::Pause:
                return _server.pauseFor(step.duration);
            case LoginStep::Kind::AwaitClientClose:
                // This step never ends the script; a duration of zero or less takes the server's
                // clientCloseWait.
                _record.clientClosed = _peer.waitForClientClose(
                    step.duration.count() > 0 ? step.duration : _server._options.clientCloseWait);
                return true;
            case LoginStep::Kind::Close:
                // Close and Reset end the script even when further steps follow them.
                closePeer(false);
                return false;
            case LoginStep::Kind::Reset:
                closePeer(true);
                return false;
        }
        return false;
    }

    bool awaitLogon() {
        // The first packet of any command is taken as the logon; it is stored through recordLogon
        // even when malformed, so waitForLogons and logons() also see rejected requests.
        const std::optional<PeerPacket> packet = _peer.receive(_server._options.logonWait);
        if (!packet) {
            engine::log("login server: no logon arrived; closing the connection");
            return false;
        }
        _record.logon = readLogonRequest(*packet);
        _server.recordLogon(*_record.logon);
        return true;
    }

    bool answer() {
        // Answer with no logon read before it ends the session without sending anything.
        if (!_record.logon) return false;
        const LogonRequest& logon = *_record.logon;
        if (!logon.wellFormed()) {
            engine::log("login server: dropped a logon: %s", logon.problem.c_str());
            // A malformed logon gets no reply at all; the connection is closed.
            closePeer(false);
            return false;
        }
        // The serial text passed to signIn is built from the first two pieces only.
        const std::optional<Account> account = _server._accounts.signIn(
            logon.account, logon.passwordDigest,
            machineSerialText(logon.serialPieces[0], logon.serialPieces[1]));
        if (!account) {
            engine::log("login server: refused the logon of %s",
                        shownAccount(logon.account).c_str());
            // A refusal returns true when sent, so the script goes on to its next step, by default
            // the wait for the client's close.
            return send(kLogonMain, kLogonErrorSub, logonErrorBody(kRefusedCode, kRefusalText));
        }
        engine::log("login server: %s signed in", shownAccount(logon.account).c_str());
        // The chain stops at the first failed send: the success body, the full room lists, then
        // (1, 102).
        return send(kLogonMain, kLogonSuccessSub, logonSuccessBody(successOf(*account))) &&
               sendRoomLists(kMaxRoomsPerPacket) && send(kLogonMain, kLogonFinishSub, {});
    }

    bool sendRoomLists(std::size_t perPacket) {
        // Three zero-filled list records come first, then the room records, then configuration,
        // process, the list's end and the version.
        if (!send(kListMain, kListTypeSub, zeros(kGameTypeBytes)) ||
            !send(kListMain, kListKindSub, zeros(kGameKindBytes)) ||
            !send(kListMain, kListStationSub, zeros(kGameStationBytes)))
            return false;
        for (const std::vector<std::uint8_t>& body : roomListBodies(_rooms, perPacket))
            if (!send(kListMain, kListServerSub, body)) return false;
        return send(kListMain, kListConfigSub, zeros(kListConfigBytes)) &&
               send(kListMain, kListProcessSub, zeros(kGameProcessBytes)) &&
               send(kListMain, kListFinishSub, {}) &&
               send(kSystemMain, kSystemVersionSub, zeros(kVersionBytes));
    }

    bool send(std::uint16_t mainCmd, std::uint16_t subCmd, const std::vector<std::uint8_t>& body) {
        if (_peer.send(mainCmd, subCmd, body)) return true;
        engine::log("login server: could not send (%u, %u); closing the connection", mainCmd,
                    subCmd);
        return false;
    }

    // Closes the connection; stop() no longer reaches its descriptor from here on.
    void closePeer(bool reset) {
        {
            engine::MutexLock lock(_server._mutex);
            // The descriptor is set to -1 under the mutex before the close, so stop() never calls
            // shutdown on a number the system may already have given to another file.
            _session.fd = -1;
        }
        if (reset)
            _peer.abort();
        else
            _peer.close();
    }

    LoginServer& _server;
    Session& _session;
    PeerConnection& _peer;
    const std::vector<RoomEntry> _rooms;
    SessionRecord _record;
};

LoginServer::LoginServer(const PacketCipherSettings& cipher, AccountBook& accounts)
    : LoginServer(cipher, accounts, Options()) {}

LoginServer::LoginServer(const PacketCipherSettings& cipher, AccountBook& accounts, Options options)
    : _cipher(cipher),
      _accounts(accounts),
      _options(options),
      _clock(options.clock ? *options.clock : ServerClock::steady()) {}

LoginServer::~LoginServer() {
    stop();
    // The pipe is closed only here; after stop(), start() refuses, so it is never reused.
    if (_wakeRead >= 0) ::close(_wakeRead);
    if (_wakeWrite >= 0) ::close(_wakeWrite);
}

bool LoginServer::listen() {
    if (_listener && _listener->isListening()) return true;
    _listener = std::make_unique<LoopbackServer>(_cipher);
    if (!_listener->isListening()) {
        engine::log("login server: cannot listen on 127.0.0.1");
        _listener.reset();
        return false;
    }
    engine::log("login server: listening on 127.0.0.1:%u", _listener->port());
    return true;
}

bool LoginServer::start() {
    {
        engine::MutexLock lock(_mutex);
        // After a stop(), start() always returns false: the server runs at most once.
        if (_stopping) return false;
    }
    // A second start while already running returns true without starting a second thread.
    if (_acceptThread.joinable()) return true;
    if (!listen()) return false;
    int wake[2];
    if (pipe2(wake, O_CLOEXEC) != 0) {
        engine::log("login server: cannot make its wake-up pipe: %s", std::strerror(errno));
        return false;
    }
    _wakeRead = wake[0];
    _wakeWrite = wake[1];
    // A pause on a clock that does not move by itself ends when the clock moves past it.
    _waker = _clock.addWaker([this] {
        { engine::MutexLock lock(_mutex); }
        _changed.notify_all();
    });
    _acceptThread = std::thread(&LoginServer::acceptLoop, this);
    return true;
}

void LoginServer::stop() {
    {
        engine::MutexLock lock(_mutex);
        _stopping = true;
    }
    _changed.notify_all();
    // One byte on the pipe makes the accept thread's poll return; the write is retried on EINTR.
    if (_wakeWrite >= 0) {
        const char wake = 1;
        while (::write(_wakeWrite, &wake, 1) < 0 && errno == EINTR) {
        }
    }
    if (_acceptThread.joinable()) _acceptThread.join();

    std::list<std::unique_ptr<Session>> sessions;
    {
        engine::MutexLock lock(_mutex);
        // shutdown makes session threads blocked on their sockets return; sessions whose
        // descriptor is already -1 are skipped.
        for (const std::unique_ptr<Session>& session : _sessions)
            if (session->fd >= 0) ::shutdown(session->fd, SHUT_RDWR);
        // Sessions are moved out under the lock but joined outside it, since each session thread
        // takes the mutex before it finishes.
        sessions.swap(_sessions);
    }
    for (const std::unique_ptr<Session>& session : sessions) session->thread.join();
    _listener.reset();
    _clock.removeWaker(_waker);
    _waker = ServerClock::kNoWaker;
}

void LoginServer::acceptLoop() {
    for (;;) {
        // Waits without a timeout on the listener and the wake pipe; any event on the pipe ends
        // the loop, even if a connection is also pending.
        pollfd waiting[2] = {{_listener->descriptor(), POLLIN, 0}, {_wakeRead, POLLIN, 0}};
        const int ready = poll(waiting, 2, -1);
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) {
            engine::log("login server: stopped accepting: %s", std::strerror(errno));
            return;
        }
        if (waiting[1].revents != 0) return;
        // The accept does not wait, since poll has reported the listener ready; when nothing comes
        // back, the loop polls again.
        std::unique_ptr<PeerConnection> peer = _listener->accept(std::chrono::milliseconds(0));
        if (!peer) continue;

        std::list<std::unique_ptr<Session>> finished;
        bool full = false;
        {
            engine::MutexLock lock(_mutex);
            // Once stopping, stop() joins every session; the new connection just closes.
            if (_stopping) return;
            // Finished sessions are reaped before counting, so they do not hold places against
            // maxSessions.
            reapLocked(&finished);
            full = _sessions.size() >= _options.maxSessions;
            if (!full) {
                _sessions.push_back(std::make_unique<Session>());
                Session* session = _sessions.back().get();
                // The descriptor is recorded before the peer moves into the thread, so stop() can
                // shut it down.
                session->fd = peer->descriptor();
                session->thread = std::thread(&LoginServer::serve, this, std::move(peer), session);
            }
        }
        for (const std::unique_ptr<Session>& session : finished) session->thread.join();
        // When full, the peer was never moved and is dropped at the end of this pass.
        if (full)
            engine::log("login server: %zu sessions already; closed a new connection",
                        _options.maxSessions);
    }
}

void LoginServer::reapLocked(std::list<std::unique_ptr<Session>>* finished) {
    for (auto at = _sessions.begin(); at != _sessions.end();) {
        // serve() sets done last, under the lock, so a reaped thread has nothing left to do but
        // return and join at once.
        if ((*at)->done) {
            finished->push_back(std::move(*at));
            at = _sessions.erase(at);
        } else {
            ++at;
        }
    }
}

void LoginServer::serve(std::unique_ptr<PeerConnection> peer, Session* session) {
    LoginScript script;
    std::vector<RoomEntry> rooms;
    {
        engine::MutexLock lock(_mutex);
        // The script and rooms are copied once per connection; setScript, clearScript and setRooms
        // affect only later connections.
        script = _script ? *_script : autonomousLoginScript();
        rooms = _rooms;
    }
    SessionRecord record = Runner(*this, *session, *peer, std::move(rooms)).run(script);
    {
        engine::MutexLock lock(_mutex);
        session->fd = -1;
    }
    peer.reset();
    {
        engine::MutexLock lock(_mutex);
        // The record is appended and done is set in one locked step, so a session is never reaped
        // before its record is visible.
        _ended.push_back(std::move(record));
        session->done = true;
    }
    _changed.notify_all();
}

bool LoginServer::pauseFor(std::chrono::milliseconds duration) {
    // Example: a zero duration returns at once with !_stopping. On a clock that does not move by
    // itself, it waits without a timeout until the waker or stop() notifies, then rechecks the
    // clock.
    const ServerClock::TimePoint deadline = _clock.now() + duration;
    engine::MutexLock lock(_mutex);
    while (!_stopping && _clock.now() < deadline) {
        if (_clock.movesByItself())
            lock.waitUntil(_changed, deadline);
        else
            lock.wait(_changed);
    }
    // False when stopping, which ends the session's script.
    return !_stopping;
}

void LoginServer::recordLogon(const LogonRequest& logon) {
    {
        engine::MutexLock lock(_mutex);
        _logons.push_back(logon);
    }
    _changed.notify_all();
}

void LoginServer::setRooms(std::vector<RoomEntry> rooms) {
    engine::MutexLock lock(_mutex);
    _rooms = std::move(rooms);
}

void LoginServer::setScript(LoginScript script) {
    engine::MutexLock lock(_mutex);
    _script = std::move(script);
}

void LoginServer::clearScript() {
    engine::MutexLock lock(_mutex);
    _script.reset();
}

std::vector<LogonRequest> LoginServer::logons() const {
    engine::MutexLock lock(_mutex);
    return _logons;
}

std::vector<LoginServer::SessionRecord> LoginServer::endedSessions() const {
    engine::MutexLock lock(_mutex);
    return _ended;
}

bool LoginServer::waitForLogons(std::size_t count, std::chrono::milliseconds timeout) const {
    // Timeouts are measured on the steady clock, not on the server's clock; a count already
    // reached returns true at once.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    engine::MutexLock lock(_mutex);
    while (_logons.size() < count)
        if (!lock.waitUntil(_changed, deadline)) return _logons.size() >= count;
    return true;
}

bool LoginServer::waitForEndedSessions(std::size_t count, std::chrono::milliseconds timeout) const {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    engine::MutexLock lock(_mutex);
    while (_ended.size() < count)
        if (!lock.waitUntil(_changed, deadline)) return _ended.size() >= count;
    return true;
}

}  // namespace servers
