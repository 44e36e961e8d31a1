#include "game/Net/NetSocket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "game/Net/NetLog.h"

namespace {

// Time allowed for each resolved address to accept the connection.
constexpr int kConnectTimeoutMs = 3000;
// How often an attempt on the connection's thread looks whether it has been cancelled: the
// longest a close or the destructor waits for an attempt to give up.
constexpr std::int64_t kCancelCheckMs = 20;
// A connection with no data for this long is closed and reported as closed.
constexpr std::int64_t kSilenceLimitMs = 31000;
// How long connect() waits for an earlier receive thread; it ends as soon as the shutdown of
// its socket wakes it, so this only runs out when something is badly wrong.
constexpr auto kPreviousThreadWait = std::chrono::seconds(3);
// _lastReceiveMs before the first read of a connection: the silence rule does not apply yet.
constexpr std::int64_t kNeverReceived = INT64_MIN;
// The owner hears of every failed send with this text.
constexpr const char* kSendErrorText = "NetLib: sendData error";

std::int64_t steadyMilliseconds() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

NetSocket::Clock& defaultClock() {
    static NetSocket::Clock clock;
    return clock;
}

// The thread-safe (GNU) form of strerror.
const char* errorText(int error, char* buffer, std::size_t size) {
    return strerror_r(error, buffer, size);
}

PacketCipherSettings installedOrEmpty() {
    PacketCipherSettings settings;
    installedPacketCipherSettings(&settings);
    return settings;
}

bool setBlocking(int fd, bool blocking) {
    const int flags = fcntl(fd, F_GETFL, 0);
    if (flags < 0) return false;
    const int wanted = blocking ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK);
    return fcntl(fd, F_SETFL, wanted) == 0;
}

// Waits until a non-blocking connect has finished; 0 when it succeeded, else the error. When
// `cancel` is given, the wait looks at it every kCancelCheckMs and gives up with ECANCELED.
int finishConnect(int fd, const std::atomic<bool>* cancel) {
    const std::int64_t deadline = steadyMilliseconds() + kConnectTimeoutMs;
    for (;;) {
        if (cancel && *cancel) return ECANCELED;
        const std::int64_t left = deadline - steadyMilliseconds();
        if (left <= 0) return ETIMEDOUT;
        const std::int64_t wait = cancel ? std::min(left, kCancelCheckMs) : left;
        pollfd waiting{fd, POLLOUT, 0};
        const int ready = poll(&waiting, 1, static_cast<int>(wait));
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) return errno;
        if (ready == 0) continue;
        int error = 0;
        socklen_t length = sizeof error;
        if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) return errno;
        return error;
    }
}

// Opens a socket for one resolved address and connects it; the descriptor, or -1.
int connectAddress(const addrinfo& address, const char* host, const std::atomic<bool>* cancel) {
    char text[256];
    const int fd = socket(address.ai_family, SOCK_STREAM | SOCK_CLOEXEC, address.ai_protocol);
    if (fd < 0) {
        netLog("create socket failed: %s\n", errorText(errno, text, sizeof text));
        return -1;
    }
    netLog("create socket ok\n");
    int error = 0;
    if (!setBlocking(fd, false)) {
        error = errno;
    } else if (::connect(fd, address.ai_addr, address.ai_addrlen) != 0) {
        error = errno == EINPROGRESS ? finishConnect(fd, cancel) : errno;
    }
    if (error == 0 && setBlocking(fd, true)) {
        // Game packets are small and each is answered by the room at once; without this the
        // kernel holds a packet sent right after another until the room has acknowledged the
        // first, which a room with nothing to answer does only after its delayed-ack timer.
        const int noDelay = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);
        return fd;
    }
    if (error == 0) error = errno;
    netLog("can't connect to %s: %s\n", host, errorText(error, text, sizeof text));
    shutdown(fd, SHUT_RDWR);
    ::close(fd);
    return -1;
}

// Resolves the host and connects to the first of its addresses that accepts: the descriptor,
// or CONNECT_RESOLVE_FAILED or CONNECT_FAILED. Once `cancel` is set no further address is
// tried (the resolution itself cannot be stopped).
int openConnection(const char* host, std::uint16_t port, const std::atomic<bool>* cancel) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_CANONNAME;
    char service[8];
    std::snprintf(service, sizeof service, "%u", static_cast<unsigned>(port));
    addrinfo* addresses = nullptr;
    const int resolved = host ? getaddrinfo(host, service, &hints, &addresses) : EAI_NONAME;
    if (resolved != 0) {
        netLog("getaddrinfo error: %s\n", gai_strerror(resolved));
        return NetSocket::CONNECT_RESOLVE_FAILED;
    }
    netLog("getaddrinfo ok\n");

    int fd = -1;
    for (const addrinfo* address = addresses; address && fd < 0 && !(cancel && *cancel);
         address = address->ai_next)
        fd = connectAddress(*address, host, cancel);
    freeaddrinfo(addresses);
    return fd >= 0 ? fd : NetSocket::CONNECT_FAILED;
}

// Reads exactly `wanted` bytes; the count, 0 at end of stream, or -1 on an error. A signal
// only interrupts the wait: the read goes on.
ssize_t receiveAll(int fd, std::uint8_t* buffer, std::size_t wanted) {
    std::size_t done = 0;
    while (done < wanted) {
        const ssize_t got = recv(fd, buffer + done, wanted - done, MSG_WAITALL);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return got;
        done += static_cast<std::size_t>(got);
    }
    return static_cast<ssize_t>(done);
}

// Waits until the descriptor can take more bytes or the deadline passes; false on time-out.
// Readiness for an error counts as writable: the next send reports it.
bool waitWritable(int fd, std::int64_t deadlineMs) {
    for (;;) {
        const std::int64_t left = deadlineMs - steadyMilliseconds();
        if (left <= 0) return false;
        pollfd waiting{fd, POLLOUT, 0};
        const int ready = poll(&waiting, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) continue;
        return ready != 0;
    }
}

std::string commandKey(int mainCmd, int subCmd) {
    char key[24];
    std::snprintf(key, sizeof key, "%d-%d", mainCmd, subCmd);
    return key;
}

}  // namespace

NetSocket::NetSocket() : NetSocket(installedOrEmpty()) {}

NetSocket::NetSocket(const PacketCipherSettings& settings)
    : _lastReceiveMs(kNeverReceived),
      _settingsValid(settings.isValid()),
      _cipher(settings),
      _receiveBuffer(new std::uint8_t[MAX_PACKET_SIZE]()),
      _sendBuffer(new std::uint8_t[MAX_PACKET_SIZE]()),
      _clock(defaultClock() ? defaultClock() : Clock(steadyMilliseconds)) {
    _registered.push_back(commandKey(MAIN_NET_CONTROL, SUB_NET_HEARTBEAT));
}

NetSocket::~NetSocket() {
    close(true, false);
    waitForReceiveThread(false);
    _delegate = nullptr;
}

void NetSocket::setDelegate(Delegate* delegate) { _delegate = delegate; }

void NetSocket::setClock(Clock clock) { _clock = std::move(clock); }

void NetSocket::setDefaultClock(Clock clock) { defaultClock() = std::move(clock); }

void NetSocket::setLimits(const Limits& limits) {
    engine::MutexLock lock(_mutex);
    _limits = limits;
}

NetSocket::QueueStats NetSocket::queueStats() const {
    engine::MutexLock lock(_mutex);
    QueueStats stats;
    stats.packets = _packets.size();
    stats.bytes = _queuedBytes;
    stats.peakPackets = _peakPackets;
    stats.peakBytes = _peakBytes;
    return stats;
}

void NetSocket::registerCommand(int mainCmd, int subCmd) {
    engine::MutexLock lock(_mutex);
    _registered.push_back(commandKey(mainCmd, subCmd));
}

int NetSocket::connect(const char* host, std::uint16_t port) {
    if (!_settingsValid) {
        netLog("connect: the scrambler settings are missing or not valid\n");
        return CONNECT_FAILED;
    }
    if (!retirePreviousConnection()) return CONNECT_FAILED;

    const int fd = openConnection(host, port, nullptr);
    if (fd < 0) return fd;

    {
        engine::MutexLock lock(_mutex);
        _fd = fd;
        _cipher.reset();
        _framer.reset();
        _peakPackets = _packets.size();
        _peakBytes = _queuedBytes;
    }
    netLog("connected\n");
    if (_delegate) _delegate->OnConnectSuccess();

    engine::MutexLock lock(_mutex);
    if (_fd != fd) {
        // The owner closed the connection from OnConnectSuccess; no thread will release it.
        ::close(fd);
        return CONNECT_FAILED;
    }
    _closed = false;
    _lastReceiveMs = kNeverReceived;
    _threadExited = false;
    try {
        _thread = std::thread(&NetSocket::recvThread, this, fd);
    } catch (const std::system_error&) {
        netLog("connect: cannot start the receive thread\n");
        closeLocked(false);
        ::close(fd);
        _threadExited = true;
        return CONNECT_FAILED;
    }
    return fd;
}

void NetSocket::startConnect(const char* host, std::uint16_t port) {
    const bool retired = retirePreviousConnection();
    engine::MutexLock lock(_mutex);
    _attemptPending = true;
    if (!_settingsValid) {
        netLog("connect: the scrambler settings are missing or not valid\n");
        queueConnectFailure(CONNECT_FAILED);
        return;
    }
    if (!retired) {
        queueConnectFailure(CONNECT_FAILED);
        return;
    }
    _cancelAttempt = false;
    _threadExited = false;
    try {
        _thread = std::thread(&NetSocket::connectThread, this, std::string(host ? host : ""),
                              host != nullptr, port);
    } catch (const std::system_error&) {
        netLog("connect: cannot start the connection's thread\n");
        _threadExited = true;
        queueConnectFailure(CONNECT_FAILED);
    }
}

bool NetSocket::isConnecting() const {
    engine::MutexLock lock(_mutex);
    return _attemptPending;
}

int NetSocket::descriptor() const {
    engine::MutexLock lock(_mutex);
    return _fd;
}

void NetSocket::connectThread(const std::string& host, bool hasHost, std::uint16_t port) {
    const int fd = openConnection(hasHost ? host.c_str() : nullptr, port, &_cancelAttempt);
    if (fd >= 0) netLog("connected\n");
    {
        engine::MutexLock lock(_mutex);
        if (fd >= 0 && !_cancelAttempt) {
            publishConnection(fd);
        } else {
            // A cancelled attempt tells the owner nothing: close() has forgotten it already.
            if (fd >= 0) ::close(fd);
            if (!_cancelAttempt) queueConnectFailure(fd);
            _threadExited = true;
            _threadExitedCondition.notify_all();
            return;
        }
    }
    recvThread(fd);
}

void NetSocket::publishConnection(int fd) {
    _fd = fd;
    _cipher.reset();
    _framer.reset();
    _peakPackets = _packets.size();
    _peakBytes = _queuedBytes;
    _closed = false;
    _lastReceiveMs = kNeverReceived;
    QueuedPacket connected;
    connected.kind = QueuedPacket::Kind::Connected;
    queuePacketLocked(std::move(connected));
}

void NetSocket::queueConnectFailure(int result) {
    QueuedPacket failed;
    failed.kind = QueuedPacket::Kind::ConnectFailed;
    failed.connectResult = result;
    queuePacketLocked(std::move(failed));
}

void NetSocket::cancelAttemptLocked() {
    netLog("connect: the attempt is cancelled\n");
    _cancelAttempt = true;
    _attemptPending = false;
    // Whatever the attempt queued (its outcome, packets of the connection it made, a close)
    // belongs to a connection the owner never had.
    dropQueueLocked();
    closeLocked(false);
}

void NetSocket::dropQueueLocked() {
    _packets.clear();
    _queuedBytes = 0;
    _queueRoomCondition.notify_all();
}

bool NetSocket::retirePreviousConnection() {
    {
        engine::MutexLock lock(_mutex);
        if (_attemptPending) {
            cancelAttemptLocked();
        } else if (_fd >= 0) {
            netLog("connect: closing the connection still open\n");
            closeLocked(false);
        }
    }
    if (!waitForReceiveThread(true)) {
        netLog("connect: the previous receive thread has not ended\n");
        return false;
    }
    // Nothing of the previous connection reaches the owner once it talks to another server.
    engine::MutexLock lock(_mutex);
    if (!_packets.empty()) {
        netLog("connect: %zu packets of the previous connection dropped\n", _packets.size());
        dropQueueLocked();
    }
    return true;
}

bool NetSocket::waitForReceiveThread(bool bounded) {
    if (_thread.joinable() && _thread.get_id() == std::this_thread::get_id()) return false;
    {
        engine::MutexLock lock(_mutex);
        const auto deadline = std::chrono::steady_clock::now() + kPreviousThreadWait;
        while (!_threadExited) {
            if (!bounded) {
                lock.wait(_threadExitedCondition);
            } else if (!lock.waitUntil(_threadExitedCondition, deadline) && !_threadExited) {
                return false;
            }
        }
    }
    if (_thread.joinable()) _thread.join();
    return true;
}

void NetSocket::recvThread(int fd) {
    while (!_closed && recvData(fd)) {
    }
    ::close(fd);
    netLog("net thread exit!\n");
    engine::MutexLock lock(_mutex);
    _threadExited = true;
    _threadExitedCondition.notify_all();
}

bool NetSocket::recvData(int fd) {
    if (_closed) return false;
    const std::size_t wanted = _framer.wantedLength();
    const ssize_t got = receiveAll(fd, _receiveBuffer.get(), wanted);
    if (got == 0) {
        netLog("connection closed by socket!\n");
        closeAfterReadFailure();
        return false;
    }
    if (got < 0) {
        netLog("recv error %d\n", static_cast<int>(got));
        closeAfterReadFailure();
        return false;
    }
    _lastReceiveMs = _clock();
    return data_readed(_receiveBuffer.get(), wanted);
}

void NetSocket::closeAfterReadFailure() {
    engine::MutexLock lock(_mutex);
    if (!_closed) closeLocked(true);
}

bool NetSocket::data_readed(const std::uint8_t* bytes, std::size_t length) {
    engine::MutexLock lock(_mutex);
    // Bytes read after a close are dropped: the close has already reset the scrambler.
    if (_closed) return false;
    switch (_framer.consume(bytes, length, _cipher)) {
        case PacketFramer::Step::NeedMore:
            return true;
        case PacketFramer::Step::BadSize:
            netLog("err\n");
            closeLocked(true);
            return false;
        case PacketFramer::Step::Packet:
            break;
    }
    const std::uint8_t* packet = _framer.packet();
    const std::uint16_t size = _framer.packetSize();
    if (size == PACKET_HEAD_SIZE && !isRegistered(packet)) return true;
    QueuedPacket received;
    received.bytes.assign(packet, packet + size);
    queuePacketLocked(std::move(received));
    waitForQueueRoom(lock);
    return !_closed;
}

void NetSocket::queuePacketLocked(QueuedPacket packet) {
    _queuedBytes += packet.bytes.size();
    _packets.push_back(std::move(packet));
    if (_packets.size() > _peakPackets) _peakPackets = _packets.size();
    if (_queuedBytes > _peakBytes) _peakBytes = _queuedBytes;
}

bool NetSocket::queueFullLocked() const {
    return _queuedBytes >= _limits.queueBytes || _packets.size() >= _limits.queuePackets;
}

bool NetSocket::queueHalfEmptyLocked() const {
    return _queuedBytes <= _limits.queueBytes / 2 && _packets.size() <= _limits.queuePackets / 2;
}

void NetSocket::waitForQueueRoom(engine::MutexLock& lock) {
    if (!queueFullLocked()) return;
    // Not reading lets the kernel's buffers fill, and TCP then holds the server back.
    _receivePaused = true;
    // Reading resumes at half the bound, not at the first packet taken: otherwise the two
    // threads would hand the lock back and forth once per packet while a flood lasts.
    while (!_closed && !queueHalfEmptyLocked()) lock.wait(_queueRoomCondition);
    _receivePaused = false;
    // The silence rule measures the server's silence, not the time spent not listening.
    _lastReceiveMs = _clock();
}

bool NetSocket::isRegistered(const std::uint8_t* head) const {
    tagPacketHead plain;
    std::memcpy(&plain, head, sizeof plain);
    const std::string key = commandKey(plain.wMainCmdID, plain.wSubCmdID);
    for (const std::string& registered : _registered)
        if (registered == key) return true;
    return false;
}

bool NetSocket::silentTooLongLocked() const {
    if (_receivePaused) return false;
    const std::int64_t last = _lastReceiveMs;
    return last != kNeverReceived && _clock() - last >= kSilenceLimitMs;
}

void NetSocket::processMessages() {
    std::size_t budget;
    {
        engine::MutexLock lock(_mutex);
        if (silentTooLongLocked()) closeLocked(true);
        budget = _packets.size() + _limits.extraPacketsPerPump;
    }
    QueuedPacket packet;
    for (; budget > 0 && takePacket(&packet); --budget) dispatchPacket(packet);
}

bool NetSocket::takePacket(QueuedPacket* packet) {
    engine::MutexLock lock(_mutex);
    if (_packets.empty()) return false;
    *packet = std::move(_packets.front());
    _packets.pop_front();
    _queuedBytes -= packet->bytes.size();
    if (packet->kind == QueuedPacket::Kind::Connected ||
        packet->kind == QueuedPacket::Kind::ConnectFailed)
        _attemptPending = false;
    if (_receivePaused && queueHalfEmptyLocked()) _queueRoomCondition.notify_all();
    return true;
}

void NetSocket::dispatchPacket(QueuedPacket& packet) {
    switch (packet.kind) {
        case QueuedPacket::Kind::Connected:
            if (_delegate) _delegate->OnConnectSuccess();
            return;
        case QueuedPacket::Kind::ConnectFailed:
            if (_delegate) _delegate->OnConnectFailed(packet.connectResult);
            return;
        case QueuedPacket::Kind::CloseNotice:
        case QueuedPacket::Kind::Received:
            break;
    }
    tagPacketHead head;
    std::memcpy(&head, packet.bytes.data(), sizeof head);
    if (packet.kind == QueuedPacket::Kind::CloseNotice) {
        if (_delegate) _delegate->OnClose(&head);
        return;
    }
    // A (0, 0) from the server is not a close: only our own close block is. It goes to the
    // owner like any other command, and owners drop commands they do not know.
    if (head.wMainCmdID == MAIN_NET_CONTROL && head.wSubCmdID == SUB_NET_HEARTBEAT) {
        answerHeartbeat();
        return;
    }
    if (_delegate) {
        const int bodySize = static_cast<int>(packet.bytes.size()) - PACKET_HEAD_SIZE;
        _delegate->OnRecv(&head, packet.bytes.data() + PACKET_HEAD_SIZE, bodySize);
    }
}

void NetSocket::answerHeartbeat() {
    SendResult result;
    {
        engine::MutexLock lock(_mutex);
        // Heartbeats still queued when the connection closed are not answered: there is no
        // one left to answer, and the owner has its close notice coming.
        if (_fd < 0) return;
        result = sendPacketLocked(MAIN_NET_CONTROL, SUB_NET_HEARTBEAT, nullptr, 0);
        // A client that cannot answer the heartbeat is dropped by the server anyway; closing
        // now also keeps a flood of queued heartbeats from failing one by one.
        if (result != SendResult::Sent) closeLocked(true);
    }
    if (result != SendResult::Sent && _delegate) _delegate->OnError(kSendErrorText);
}

bool NetSocket::sendData(int mainCmd, int subCmd, const void* data, int size) {
    const int bodySize = data != nullptr && size > 0 ? size : 0;
    SendResult result = SendResult::Failed;
    {
        engine::MutexLock lock(_mutex);
        const int limit = _cipher.packetsSent() == 0 ? MAX_FIRST_BODY_SIZE : MAX_BODY_SIZE;
        if (size < 0 || bodySize > limit) {
            netLog("sendData: a body of %d bytes is refused (at most %d)\n", size, limit);
            return false;
        }
        if (_fd >= 0) result = sendPacketLocked(mainCmd, subCmd, data, bodySize);
        if (result == SendResult::TimedOut) closeLocked(true);
    }
    if (result != SendResult::Sent && _delegate) _delegate->OnError(kSendErrorText);
    return result == SendResult::Sent;
}

NetSocket::SendResult NetSocket::sendPacketLocked(int mainCmd, int subCmd, const void* data,
                                                  int size) {
    tagPacketHead head{};
    head.wMainCmdID = static_cast<std::uint16_t>(mainCmd);
    head.wSubCmdID = static_cast<std::uint16_t>(subCmd);
    std::memcpy(_sendBuffer.get(), &head, sizeof head);
    if (size > 0) std::memcpy(_sendBuffer.get() + PACKET_HEAD_SIZE, data, size);
    const std::uint16_t length = _cipher.encryptBuffer(
        _sendBuffer.get(), static_cast<std::uint16_t>(PACKET_HEAD_SIZE + size));
    return length != 0 ? sendBuffer(length) : SendResult::Failed;
}

NetSocket::SendResult NetSocket::sendBuffer(std::size_t length) {
    // The mutex is held throughout (the scrambler has moved on for these bytes), so the wait
    // for room is bounded: the receive thread and the owner may be waiting for the lock.
    const std::int64_t deadline = steadyMilliseconds() + _limits.sendDeadline.count();
    std::size_t done = 0;
    while (done < length) {
        // MSG_NOSIGNAL: a peer that has gone away must fail the send, not kill the process.
        const ssize_t put =
            send(_fd, _sendBuffer.get() + done, length - done, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (put > 0) {
            done += static_cast<std::size_t>(put);
            continue;
        }
        if (put < 0 && errno == EINTR) continue;
        if (put == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) return SendResult::Failed;
        if (!waitWritable(_fd, deadline)) {
            netLog("sendData: the server took nothing for %lld ms\n",
                   static_cast<long long>(_limits.sendDeadline.count()));
            return SendResult::TimedOut;
        }
    }
    return SendResult::Sent;
}

void NetSocket::close(bool notify, bool wait) {
    {
        engine::MutexLock lock(_mutex);
        if (_attemptPending)
            cancelAttemptLocked();
        else
            closeLocked(notify);
    }
    if (wait) waitForReceiveThread(false);
}

void NetSocket::closeLocked(bool notify) {
    if (_fd < 0) return;
    _cipher.reset();
    _closed = true;
    const int result = shutdown(_fd, SHUT_RDWR);
    netLog("shutdown socket : %d\n", result);
    // The receive thread, woken by the shutdown (or from its wait for queue room), releases
    // the descriptor itself.
    _fd = -1;
    _queueRoomCondition.notify_all();
    if (notify) {
        QueuedPacket notice;
        notice.bytes.assign(PACKET_HEAD_SIZE, 0);
        notice.kind = QueuedPacket::Kind::CloseNotice;
        queuePacketLocked(std::move(notice));
    }
}

const char* NetSocket::ipToString(std::uint32_t address) {
    static thread_local char text[INET_ADDRSTRLEN];
    in_addr in{};
    in.s_addr = address;
    if (!inet_ntop(AF_INET, &in, text, sizeof text)) text[0] = '\0';
    return text;
}
