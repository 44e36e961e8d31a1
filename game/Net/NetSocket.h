#pragma once
// NetSocket: the client end of one game-protocol TCP connection, to a login server or a game
// room. It connects (3 s per resolved address), runs one thread per connection that frames and
// unscrambles whole packets into a queue, and offers its owner a per-frame pump that hands the
// queued packets over on the owner's thread. It answers the server's heartbeat itself and
// closes a connection that has been silent for 31 s. Every close made with notice reaches the
// owner as a close block queued after the packets queued before it; only that block reports a
// close, whatever the server sends.
//
// An owner with a frame loop connects with startConnect: the connection's own thread resolves
// the host and tries its addresses, so a server that never answers costs the owner no frame;
// the outcome reaches the owner through the pump like a packet, before anything the server
// sends. The blocking connect is for callers without a frame loop (command-line tools, test
// clients).
//
// A server cannot freeze or swamp the owner: a send waits at most a few seconds for room and
// then closes the connection with notice; the receive thread stops reading while the queue
// is full (TCP then slows the server down, nothing is dropped); and one pump handles the
// packets queued when it starts plus a few more, so a frame stays short.
//
// Threads: the owner's thread (the main thread) calls everything public; the thread of the
// current connection (the receive thread) connects when started by startConnect, then reads,
// frames, queues and closes at end of stream or on a read error. _mutex guards the
// descriptor, the packet queue, the attempt in progress, the registered commands, the
// scrambler, the send buffer and the limits; it is never held while a delegate operation runs
// or while a close waits for the receive thread, and nothing blocks under it without a
// deadline. The closed flag, the thread-exited flag, the cancel flag and the last receive time
// are atomics read across the two threads.
//
// Log lines go to standard output directly. The scrambler's settings are never logged.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/ThreadSafety.h"
#include "game/Net/PacketCipher.h"
#include "game/Net/PacketCipherSettings.h"
#include "game/Net/PacketFramer.h"
#include "game/Net/PacketRecords.h"

class NetSocket {
  public:
    // The owner's side. Every operation runs on the owner's thread: inside processMessages,
    // but for OnConnectSuccess after a blocking connect (inside connect()) and OnError (inside
    // the failed send). The pointers handed over are valid only during the call.
    class Delegate {
      public:
        // The connection is up (sending is already possible): inside connect(), or for
        // startConnect from the pump, before any packet of the connection.
        virtual void OnConnectSuccess() = 0;
        // startConnect's attempt failed: CONNECT_RESOLVE_FAILED or CONNECT_FAILED, from the
        // pump. A blocking connect returns its failure instead.
        virtual void OnConnectFailed(int result) = 0;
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

    // The bounds held against a server that floods the client or stops reading.
    struct Limits {
        // Longest one send waits for room in the connection's send buffer. A server that
        // takes nothing for this long is not reading: the connection closes with notice.
        std::chrono::milliseconds sendDeadline{3000};
        // The receive thread stops reading while the queue holds this many bytes (heads and
        // bodies) or this many packets, and goes on once the pump has drained it to half.
        // A game's burst of tables and users is a few hundred small packets.
        std::size_t queueBytes = 4 * 1024 * 1024;
        std::size_t queuePackets = 4096;
        // Packets one pump may handle beyond those queued when it starts.
        std::size_t extraPacketsPerPump = 64;
    };

    // What the queue holds now and the most it has held since the last connect.
    struct QueueStats {
        std::size_t packets = 0;
        std::size_t bytes = 0;
        std::size_t peakPackets = 0;
        std::size_t peakBytes = 0;
    };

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
    // 3 s, blocking the calling thread meanwhile (up to 3 s for every address that does not
    // answer). Returns the descriptor (0 or more), CONNECT_RESOLVE_FAILED or CONNECT_FAILED.
    // A connection still open (or an attempt of startConnect) is closed first, without
    // notice; the previous receive thread gets a bounded wait to end, and the connect fails if
    // it does not. Packets (and close notices) of the previous connection still queued are
    // dropped, their count logged.
    int connect(const char* host, std::uint16_t port);

    // Connects as connect() does, but on the connection's own thread, and returns at once.
    // Exactly one outcome follows, handed over by the pump: OnConnectSuccess, or
    // OnConnectFailed with connect()'s failure result (also when the attempt cannot even
    // start). isConnecting() holds until then. What connect() does to a previous connection
    // happens here too, before the attempt starts.
    void startConnect(const char* host, std::uint16_t port) EXCLUDES(_mutex);

    // True from startConnect until its outcome has been handed to the owner (or the attempt
    // was cancelled by close()): the owner pumps meanwhile.
    bool isConnecting() const EXCLUDES(_mutex);

    // The descriptor of the open connection, -1 when none is open.
    int descriptor() const EXCLUDES(_mutex);

    // Frames, scrambles and sends one packet; a null body or size 0 sends a head-only packet.
    // A body over 4088 bytes (4084 on a connection's first packet) or a negative size is
    // refused: nothing is sent and the result is false. A failed send (also on a closed
    // socket) calls OnError and returns false; it does not close the connection, unless the
    // server took nothing for the send deadline: then the connection closes with notice.
    bool sendData(int mainCmd, int subCmd, const void* data, int size) EXCLUDES(_mutex);

    // Head-only packets are queued only when their (main, sub) is registered; (0, 1), the
    // heartbeat, always is. Packets with a body are always queued.
    void registerCommand(int mainCmd, int subCmd) EXCLUDES(_mutex);

    // The owner's per-frame pump: applies the 31 s silence rule, then dispatches and frees, in
    // arrival order, the packets queued when it starts and at most extraPacketsPerPump that
    // arrive meanwhile; the rest wait for the next pump. Answers heartbeats without telling
    // the owner (a heartbeat still queued when the connection has closed is not answered).
    void processMessages() EXCLUDES(_mutex);

    // Ends the connection; nothing happens when none is open. With notify the owner later
    // gets OnClose; with wait the call returns once the receive thread has ended. An attempt
    // of startConnect whose outcome the owner has not had yet is cancelled instead: the owner
    // hears nothing more of it (no outcome, no close), and a connection it may have made is
    // closed.
    void close(bool notify, bool wait) EXCLUDES(_mutex);

    // Dotted form of an IPv4 address in network byte order; the buffer is overwritten by the
    // next call on the same thread.
    static const char* ipToString(std::uint32_t address);

    // Replaces the clock (tests); only while no connection is open.
    void setClock(Clock clock);
    // The clock every socket made from now on starts with (tests whose scene connects while
    // it is made); an empty one is the steady clock again. Main thread only; the clock
    // itself is read on the receive threads too.
    static void setDefaultClock(Clock clock);

    // Replaces the limits (tests); only while no connection is open.
    void setLimits(const Limits& limits) EXCLUDES(_mutex);

    QueueStats queueStats() const EXCLUDES(_mutex);

  private:
    // One entry of the packet queue.
    struct QueuedPacket {
        enum class Kind {
            Received,       // a packet of the server
            CloseNotice,    // queued by a close with notice
            Connected,      // startConnect's attempt made the connection
            ConnectFailed,  // startConnect's attempt failed with connectResult
        };
        std::vector<std::uint8_t> bytes;  // head and body, unscrambled; a close notice's head
        Kind kind = Kind::Received;
        int connectResult = 0;
    };

    enum class SendResult { Sent, Failed, TimedOut };

    void connectThread(const std::string& host, bool hasHost, std::uint16_t port) EXCLUDES(_mutex);
    void publishConnection(int fd) REQUIRES(_mutex);
    void queueConnectFailure(int result) REQUIRES(_mutex);
    void cancelAttemptLocked() REQUIRES(_mutex);
    void dropQueueLocked() REQUIRES(_mutex);
    void recvThread(int fd) EXCLUDES(_mutex);
    bool recvData(int fd) EXCLUDES(_mutex);
    bool data_readed(const std::uint8_t* bytes, std::size_t length) EXCLUDES(_mutex);
    bool isRegistered(const std::uint8_t* head) const REQUIRES(_mutex);
    void queuePacketLocked(QueuedPacket packet) REQUIRES(_mutex);
    bool queueFullLocked() const REQUIRES(_mutex);
    bool queueHalfEmptyLocked() const REQUIRES(_mutex);
    void waitForQueueRoom(engine::MutexLock& lock) REQUIRES(_mutex);
    bool takePacket(QueuedPacket* packet) EXCLUDES(_mutex);
    bool silentTooLongLocked() const REQUIRES(_mutex);
    void dispatchPacket(QueuedPacket& packet) EXCLUDES(_mutex);
    void answerHeartbeat() EXCLUDES(_mutex);
    SendResult sendBuffer(std::size_t length) REQUIRES(_mutex);
    SendResult sendPacketLocked(int mainCmd, int subCmd, const void* data, int size)
        REQUIRES(_mutex);
    void closeLocked(bool notify) REQUIRES(_mutex);
    void closeAfterReadFailure() EXCLUDES(_mutex);
    bool retirePreviousConnection() EXCLUDES(_mutex);
    bool waitForReceiveThread(bool bounded) EXCLUDES(_mutex);

    std::atomic<bool> _closed{true};
    std::atomic<bool> _threadExited{true};
    // Set by close() and the destructor to stop startConnect's attempt; the connection's
    // thread looks at it while it waits for an address and before it publishes a connection.
    std::atomic<bool> _cancelAttempt{false};
    std::atomic<std::int64_t> _lastReceiveMs;
    mutable engine::Mutex _mutex;
    int _fd GUARDED_BY(_mutex) = -1;  // -1 when no connection is open
    // A startConnect whose outcome the owner has not had yet.
    bool _attemptPending GUARDED_BY(_mutex) = false;
    Delegate* _delegate = nullptr;  // owner's thread only; not owned
    std::thread _thread;            // the current or last receive thread, joined on reuse
    std::condition_variable _threadExitedCondition;  // with _mutex
    std::condition_variable _queueRoomCondition;     // with _mutex; the queue has room again
    const bool _settingsValid;
    PacketCipher _cipher GUARDED_BY(_mutex);
    // The receive thread's alone, but for consume() under _mutex (it advances the scrambler)
    // and the reset by connect() while no receive thread runs.
    PacketFramer _framer;
    std::vector<std::string> _registered GUARDED_BY(_mutex);
    std::deque<QueuedPacket> _packets GUARDED_BY(_mutex);  // oldest first
    std::size_t _queuedBytes GUARDED_BY(_mutex) = 0;
    std::size_t _peakPackets GUARDED_BY(_mutex) = 0;
    std::size_t _peakBytes GUARDED_BY(_mutex) = 0;
    // Set while the receive thread waits for room in the queue: the server is not silent
    // then, the client is not listening.
    bool _receivePaused GUARDED_BY(_mutex) = false;
    Limits _limits GUARDED_BY(_mutex);
    std::unique_ptr<std::uint8_t[]> _receiveBuffer;  // receive thread only
    std::unique_ptr<std::uint8_t[]> _sendBuffer GUARDED_BY(_mutex);
    Clock _clock;  // changed only while no receive thread runs
};
