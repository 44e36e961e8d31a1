#pragma once
// NetSocket: the client end of one game-protocol TCP connection, to a login server or a game
// room. It connects (3 s per resolved address), runs one receive thread per connection that
// frames and unscrambles whole packets into a queue, and offers its owner a per-frame pump
// that hands the queued packets over on the owner's thread. It answers the server's heartbeat
// itself and closes a connection that has been silent for 31 s. Every close made with notice
// reaches the owner as a queued (0, 0) packet, after the packets queued before it.
//
// Threads: the owner's thread (the main thread) calls everything public; the receive thread
// of the current connection reads, frames, queues and closes at end of stream or on a read
// error. _mutex guards the descriptor, the packet queue, the registered commands, the
// scrambler, the framer and the send buffer; it is never held while a delegate operation runs
// or while a close waits for the receive thread. The closed flag, the thread-exited flag and
// the last receive time are atomics read across the two threads.
//
// Log lines go to standard output directly. The scrambler's settings are never logged.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "game/Net/PacketCipher.h"
#include "game/Net/PacketCipherSettings.h"
#include "game/Net/PacketFramer.h"
#include "game/Net/PacketRecords.h"

class NetSocket {
  public:
    // The owner's side. Every operation but OnConnectSuccess and OnError runs inside
    // processMessages; the pointers handed over are valid only during the call.
    class Delegate {
      public:
        // Inside connect(), once the connection is up (sending is already possible).
        virtual void OnConnectSuccess() = 0;
        // On the sending thread when a send fails; the text is "NetLib: sendData error".
        virtual void OnError(const char* text) = 0;
        // The connection was closed with notice; `head` is the (0, 0) control head.
        virtual void OnClose(const tagPacketHead* head) = 0;
        // One received packet; bodySize is wSize - 8 and may be 0.
        virtual void OnRecv(const tagPacketHead* head, void* body, int bodySize) = 0;

      protected:
        ~Delegate() = default;  // owners are never deleted through this interface
    };

    // Results of connect() besides a descriptor.
    static constexpr int CONNECT_RESOLVE_FAILED = -1;
    static constexpr int CONNECT_FAILED = -2;

    // Milliseconds of a monotonic clock; the silence rule measures with it.
    using Clock = std::function<std::int64_t()>;

    // Uses the settings installed with installPacketCipherSettings; without them every
    // connect fails (CONNECT_FAILED) rather than talk gibberish to the server.
    NetSocket();
    explicit NetSocket(const PacketCipherSettings& settings);
    virtual ~NetSocket();  // closes with notice and waits for the receive thread

    NetSocket(const NetSocket&) = delete;
    NetSocket& operator=(const NetSocket&) = delete;

    // Sets the owner told of events; null detaches it. The socket does not own it.
    void setDelegate(Delegate* delegate);

    // Resolves host (decimal port) and connects to the first address that accepts within
    // 3 s. Returns the descriptor (0 or more), CONNECT_RESOLVE_FAILED or CONNECT_FAILED.
    // A connection still open is closed first, without notice; the previous receive thread
    // gets a bounded wait to end, and the connect fails if it does not.
    int connect(const char* host, std::uint16_t port);

    // Frames, scrambles and sends one packet; a null body or size 0 sends a head-only packet.
    // A body over 4088 bytes (4084 on a connection's first packet) or a negative size is
    // refused: nothing is sent and the result is false. A failed send (also on a closed
    // socket) calls OnError and returns false; it does not close the connection.
    bool sendData(int mainCmd, int subCmd, const void* data, int size);

    // Head-only packets are queued only when their (main, sub) is registered; (0, 1), the
    // heartbeat, always is. Packets with a body are always queued.
    void registerCommand(int mainCmd, int subCmd);

    // The owner's per-frame pump: applies the 31 s silence rule, then dispatches and frees
    // every queued packet in arrival order. Answers heartbeats without telling the owner.
    void processMessages();

    // Ends the connection; nothing happens when none is open. With notify the owner later
    // gets OnClose; with wait the call returns once the receive thread has ended.
    void close(bool notify, bool wait);

    // Dotted form of an IPv4 address in network byte order; the buffer is overwritten by the
    // next call on the same thread.
    static const char* ipToString(std::uint32_t address);

    // Replaces the clock (tests); only while no connection is open.
    void setClock(Clock clock);

  private:
    void recvThread(int fd);
    bool recvData(int fd);
    bool data_readed(const std::uint8_t* bytes, std::size_t length);
    bool isRegistered(const std::uint8_t* head) const;
    void dispatchPacket(std::vector<std::uint8_t>& packet);
    bool sendBuffer(std::size_t length);
    bool sendPacketLocked(int mainCmd, int subCmd, const void* data, int size);
    void closeLocked(bool notify);
    void closeAfterReadFailure();
    bool retirePreviousConnection();
    bool waitForReceiveThread(bool bounded);

    std::atomic<bool> _closed{true};
    std::atomic<bool> _threadExited{true};
    std::atomic<std::int64_t> _lastReceiveMs;
    int _fd = -1;                   // _mutex; -1 when no connection is open
    Delegate* _delegate = nullptr;  // owner's thread only; not owned
    std::thread _thread;            // the current or last receive thread, joined on reuse
    mutable std::mutex _mutex;
    std::condition_variable _threadExitedCondition;  // with _mutex
    const bool _settingsValid;
    PacketCipher _cipher;                            // _mutex
    PacketFramer _framer;                            // receive thread, consume() under _mutex
    std::vector<std::string> _registered;            // _mutex
    std::deque<std::vector<std::uint8_t>> _packets;  // _mutex; oldest first
    std::unique_ptr<std::uint8_t[]> _receiveBuffer;  // receive thread only
    std::unique_ptr<std::uint8_t[]> _sendBuffer;     // _mutex
    Clock _clock;
};
