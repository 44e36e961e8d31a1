#include "game/Net/NetSocket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "game/Net/NetLog.h"

namespace {

// Time allowed for each resolved address to accept the connection.
constexpr int kConnectTimeoutMs = 3000;
// A connection with no data for this long is closed and reported as closed.
constexpr std::int64_t kSilenceLimitMs = 31000;
// How long connect() waits for an earlier receive thread; it ends as soon as the shutdown of
// its socket wakes it, so this only runs out when something is badly wrong.
constexpr auto kPreviousThreadWait = std::chrono::seconds(3);
// _lastReceiveMs before the first read of a connection: the silence rule does not apply yet.
constexpr std::int64_t kNeverReceived = INT64_MIN;

std::int64_t steadyMilliseconds() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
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

// Waits until a non-blocking connect has finished; 0 when it succeeded, else the error.
int finishConnect(int fd) {
    const std::int64_t deadline = steadyMilliseconds() + kConnectTimeoutMs;
    for (;;) {
        const std::int64_t left = deadline - steadyMilliseconds();
        if (left <= 0) return ETIMEDOUT;
        pollfd waiting{fd, POLLOUT, 0};
        const int ready = poll(&waiting, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) return errno;
        if (ready == 0) return ETIMEDOUT;
        int error = 0;
        socklen_t length = sizeof error;
        if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) return errno;
        return error;
    }
}

// Opens a socket for one resolved address and connects it; the descriptor, or -1.
int connectAddress(const addrinfo& address, const char* host) {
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
        error = errno == EINPROGRESS ? finishConnect(fd) : errno;
    }
    if (error == 0 && setBlocking(fd, true)) return fd;
    if (error == 0) error = errno;
    netLog("can't connect to %s: %s\n", host, errorText(error, text, sizeof text));
    shutdown(fd, SHUT_RDWR);
    ::close(fd);
    return -1;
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
      _clock(steadyMilliseconds) {
    _registered.push_back(commandKey(MAIN_NET_CONTROL, SUB_NET_HEARTBEAT));
}

NetSocket::~NetSocket() {
    close(true, false);
    waitForReceiveThread(false);
    _delegate = nullptr;
}

void NetSocket::setDelegate(Delegate* delegate) { _delegate = delegate; }

void NetSocket::setClock(Clock clock) { _clock = std::move(clock); }

void NetSocket::registerCommand(int mainCmd, int subCmd) {
    std::lock_guard<std::mutex> lock(_mutex);
    _registered.push_back(commandKey(mainCmd, subCmd));
}

int NetSocket::connect(const char* host, std::uint16_t port) {
    if (!_settingsValid) {
        netLog("connect: the scrambler settings are missing or not valid\n");
        return CONNECT_FAILED;
    }
    if (!retirePreviousConnection()) return CONNECT_FAILED;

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
        return CONNECT_RESOLVE_FAILED;
    }
    netLog("getaddrinfo ok\n");

    int fd = -1;
    for (const addrinfo* address = addresses; address && fd < 0; address = address->ai_next)
        fd = connectAddress(*address, host);
    freeaddrinfo(addresses);
    if (fd < 0) return CONNECT_FAILED;

    {
        std::lock_guard<std::mutex> lock(_mutex);
        _fd = fd;
        _cipher.reset();
        _framer.reset();
    }
    netLog("connected\n");
    if (_delegate) _delegate->OnConnectSuccess();

    std::lock_guard<std::mutex> lock(_mutex);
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

bool NetSocket::retirePreviousConnection() {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        if (_fd >= 0) {
            netLog("connect: closing the connection still open\n");
            closeLocked(false);
        }
    }
    if (waitForReceiveThread(true)) return true;
    netLog("connect: the previous receive thread has not ended\n");
    return false;
}

bool NetSocket::waitForReceiveThread(bool bounded) {
    if (_thread.joinable() && _thread.get_id() == std::this_thread::get_id()) return false;
    {
        std::unique_lock<std::mutex> lock(_mutex);
        auto exited = [this] { return _threadExited.load(); };
        if (bounded) {
            if (!_threadExitedCondition.wait_for(lock, kPreviousThreadWait, exited)) return false;
        } else {
            _threadExitedCondition.wait(lock, exited);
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
    std::lock_guard<std::mutex> lock(_mutex);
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
    std::lock_guard<std::mutex> lock(_mutex);
    if (!_closed) closeLocked(true);
}

bool NetSocket::data_readed(const std::uint8_t* bytes, std::size_t length) {
    std::lock_guard<std::mutex> lock(_mutex);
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
    _packets.emplace_back(packet, packet + size);
    return true;
}

bool NetSocket::isRegistered(const std::uint8_t* head) const {
    tagPacketHead plain;
    std::memcpy(&plain, head, sizeof plain);
    const std::string key = commandKey(plain.wMainCmdID, plain.wSubCmdID);
    for (const std::string& registered : _registered)
        if (registered == key) return true;
    return false;
}

void NetSocket::processMessages() {
    const std::int64_t last = _lastReceiveMs;
    if (last != kNeverReceived && _clock() - last >= kSilenceLimitMs) close(true, false);

    for (;;) {
        std::vector<std::uint8_t> packet;
        {
            std::lock_guard<std::mutex> lock(_mutex);
            if (_packets.empty()) return;
            packet = std::move(_packets.front());
            _packets.pop_front();
        }
        dispatchPacket(packet);
    }
}

void NetSocket::dispatchPacket(std::vector<std::uint8_t>& packet) {
    tagPacketHead head;
    std::memcpy(&head, packet.data(), sizeof head);
    if (head.wMainCmdID == MAIN_NET_CONTROL && head.wSubCmdID == SUB_NET_CLOSED) {
        if (_delegate) _delegate->OnClose(&head);
        return;
    }
    if (head.wMainCmdID == MAIN_NET_CONTROL && head.wSubCmdID == SUB_NET_HEARTBEAT) {
        sendData(MAIN_NET_CONTROL, SUB_NET_HEARTBEAT, nullptr, 0);
        return;
    }
    if (_delegate) {
        const int bodySize = static_cast<int>(packet.size()) - PACKET_HEAD_SIZE;
        _delegate->OnRecv(&head, packet.data() + PACKET_HEAD_SIZE, bodySize);
    }
}

bool NetSocket::sendData(int mainCmd, int subCmd, const void* data, int size) {
    const int bodySize = data != nullptr && size > 0 ? size : 0;
    bool sent;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        const int limit = _cipher.packetsSent() == 0 ? MAX_FIRST_BODY_SIZE : MAX_BODY_SIZE;
        if (size < 0 || bodySize > limit) {
            netLog("sendData: a body of %d bytes is refused (at most %d)\n", size, limit);
            return false;
        }
        sent = _fd >= 0 && sendPacketLocked(mainCmd, subCmd, data, bodySize);
    }
    if (!sent && _delegate) _delegate->OnError("NetLib: sendData error");
    return sent;
}

bool NetSocket::sendPacketLocked(int mainCmd, int subCmd, const void* data, int size) {
    tagPacketHead head{};
    head.wMainCmdID = static_cast<std::uint16_t>(mainCmd);
    head.wSubCmdID = static_cast<std::uint16_t>(subCmd);
    std::memcpy(_sendBuffer.get(), &head, sizeof head);
    if (size > 0) std::memcpy(_sendBuffer.get() + PACKET_HEAD_SIZE, data, size);
    const std::uint16_t length = _cipher.encryptBuffer(
        _sendBuffer.get(), static_cast<std::uint16_t>(PACKET_HEAD_SIZE + size));
    return length != 0 && sendBuffer(length);
}

bool NetSocket::sendBuffer(std::size_t length) {
    std::size_t done = 0;
    while (done < length) {
        // MSG_NOSIGNAL: a peer that has gone away must fail the send, not kill the process.
        const ssize_t put = send(_fd, _sendBuffer.get() + done, length - done, MSG_NOSIGNAL);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        done += static_cast<std::size_t>(put);
    }
    return true;
}

void NetSocket::close(bool notify, bool wait) {
    {
        std::lock_guard<std::mutex> lock(_mutex);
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
    // The receive thread, woken by the shutdown, releases the descriptor itself.
    _fd = -1;
    if (notify) _packets.emplace_back(PACKET_HEAD_SIZE, std::uint8_t{0});
}

const char* NetSocket::ipToString(std::uint32_t address) {
    static thread_local char text[INET_ADDRSTRLEN];
    in_addr in{};
    in.s_addr = address;
    if (!inet_ntop(AF_INET, &in, text, sizeof text)) text[0] = '\0';
    return text;
}
