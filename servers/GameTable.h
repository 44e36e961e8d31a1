#pragma once
// GameTable: one table of a room server running its rule set's hands on its own (the room's
// autonomous mode), and TableHost, what the room gives its tables: the seats' kinds, sending
// to a seat, the clock, and the room's side of a hand's start and end.
//
// Every seat is answered the same way: the table sends the seat its packets and handles the
// seat's answers as packets, whether a client, a computer player or the server standing in for
// an absent or silent player gave them (the last two are written down in the transcript as
// if they had travelled). A table waits for a chair with await(); when the wait runs out
// (after the computer, silence or away delay, by the seat's kind), the stand-in acts.
//
// Used from the room server's thread only.

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "servers/TimerQueue.h"

namespace servers {

// What a table must know of the room's settings.
struct TableSettings {
    std::uint32_t seed = 1;
    std::int64_t baseScore = 10;
    std::chrono::milliseconds computerDelay{700};  // a computer player thinks this long
    std::chrono::milliseconds silentDelay{30000};  // a connected player who does not act
    std::chrono::milliseconds awayDelay{3000};     // a player whose connection is lost
};

// A table's state for tests and tools, as the server holds it.
struct TableSnapshot {
    int table = -1;
    std::uint8_t phase = 0;
    int handsStarted = 0;
    int banker = -1;
    int current = -1;
    int lastOut = -1;  // -1 while the current chair leads
    std::vector<std::vector<int>> hands;
    std::vector<int> baseCards;
};

class TableHost {
  public:
    enum class SeatKind { Empty, Computer, Online, Away };

    virtual ~TableHost() = default;

    virtual SeatKind seatKind(int table, int chair) const = 0;
    // A game command (main 100) to one seat.
    virtual void sendToSeat(int table, int chair, std::uint16_t subCmd,
                            const std::vector<std::uint8_t>& body) = 0;
    // Writes down an answer a computer player or a stand-in gave for the seat.
    virtual void noteSeatAnswer(int table, int chair, std::uint16_t subCmd,
                                const std::vector<std::uint8_t>& body) = 0;
    // A hand begins: the seats' users become playing.
    virtual void handStarted(int table) = 0;
    // A hand ended with these changes (one per chair, zero-sum): scores, statuses, readiness.
    virtual void handEnded(int table, const std::vector<std::int64_t>& changes) = 0;
    // The seat's client broke the rules: its connection closes with one log line.
    virtual void rejectSeat(int table, int chair, const std::string& why) = 0;
    virtual TimerQueue& timers() = 0;
};

class GameTable {
  public:
    GameTable(TableHost& host, int table, int chairs, const TableSettings& settings);
    virtual ~GameTable();  // cancels every wait

    GameTable(const GameTable&) = delete;
    GameTable& operator=(const GameTable&) = delete;

    int table() const { return _table; }
    int chairs() const { return _chairs; }

    // The chair's player is ready; the hand starts once every chair is.
    virtual void ready(int chair) = 0;
    // No longer ready (the player left the chair between hands).
    virtual void unready(int chair) = 0;
    // A game command (main 100) from the chair's player, or given for it.
    virtual void packet(int chair, std::uint16_t subCmd, const std::vector<std::uint8_t>& body) = 0;
    // The game status of (101, 100); 0 between hands.
    virtual std::uint8_t phase() const = 0;
    // The scene record (101, 101) for the chair's player.
    virtual std::vector<std::uint8_t> sceneFor(int chair) const = 0;
    virtual TableSnapshot snapshot() const = 0;

    bool playing() const { return phase() != 0; }

    // The chair's player came, went away or came back: a wait for it is timed again by the
    // seat's new kind.
    void seatChanged(int chair);

  protected:
    // Waits for the chair to act; when the seat's delay runs out, `standIn` acts for it.
    void await(int chair, std::function<void()> standIn);
    // The chair acted (or no longer needs to): its wait ends.
    void settle(int chair);
    void settleAll();
    bool awaiting(int chair) const;
    // An answer given for the chair: written down, then handled like a client's.
    void act(int chair, std::uint16_t subCmd, std::vector<std::uint8_t> body);
    // Rejects the chair's client (a computer player's mistake is only logged).
    void reject(int chair, const std::string& why);
    // Whether a player is connected at the table (not only computer players and absent ones).
    bool playerHere() const;
    std::chrono::milliseconds delayFor(int chair) const;

    TableHost& _host;
    const int _table;
    const int _chairs;
    const TableSettings _settings;

  private:
    struct Wait {
        TimerQueue::Id timer = TimerQueue::kNone;
        std::function<void()> standIn;
    };
    void arm(int chair);

    std::vector<Wait> _waits;
};

}  // namespace servers
