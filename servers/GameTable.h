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
#include <optional>
#include <string>
#include <vector>

#include "servers/SeededRandom.h"
#include "servers/TimerQueue.h"

namespace servers {

// What a table must know of the room's settings.
struct TableSettings {
    // Deals follow from the seed, the table and the deal's number; without a seed every deal is
    // drawn from the system's random source.
    std::optional<std::uint32_t> seed = 1;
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
    // The number of the table's next deal. The room counts the deals of each table for as long
    // as it runs, past the games it ends and starts there, so that a seeded room never deals a
    // player who sits down again the hand it was dealt before.
    virtual int nextDeal(int table) = 0;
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

    // The chair's player is ready; the hand starts once every chair is and a player (not only
    // computer players) is at the table.
    void ready(int chair);
    // No longer ready (the player left the chair between hands).
    void unready(int chair);
    // A game command (main 100) from the chair's player, or given for it.
    virtual void packet(int chair, std::uint16_t subCmd, const std::vector<std::uint8_t>& body) = 0;
    // The game status of (101, 100); 0 between hands.
    std::uint8_t phase() const { return _phase; }
    // The scene record (101, 101) for the chair's player.
    virtual std::vector<std::uint8_t> sceneFor(int chair) const = 0;
    virtual TableSnapshot snapshot() const = 0;

    bool playing() const { return phase() != kPhaseFree; }

    // The chair's player came, went away or came back: a wait for it is timed again by the
    // seat's new kind.
    void seatChanged(int chair);

  protected:
    // The game status between hands, in both rule sets.
    static constexpr std::uint8_t kPhaseFree = 0;
    // "No chair" on the wire.
    static constexpr std::uint16_t kNoChair = 0xFFFF;

    // Deals a new hand: cards from deck(), the first records sent, the first waits begun.
    virtual void deal() = 0;
    // The shuffled cards of the next deal of this table (`decks` decks); _random is seeded for
    // that deal, so that the same seed, table and deal number always play the same hand.
    std::vector<int> deck(int decks);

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
    // A game command (main 100) to every seat.
    void broadcast(std::uint16_t subCmd, const std::vector<std::uint8_t>& body);
    bool isComputer(int chair) const;
    // Whether a player is connected at the table (not only computer players and absent ones).
    bool playerHere() const;
    std::chrono::milliseconds delayFor(int chair) const;
    // The chair as the records carry it: kNoChair for none (-1) or one outside the table.
    std::uint16_t wire(int chair) const;

    // A farmer's share of a hand's changes: the base score x the banker's bid, doubled
    // `doubles` times.
    std::int64_t shareOf(int bid, int doubles) const;
    // Each chair's change: the banker's side gains when it won; a farmer pays or gets `share`,
    // the banker `bankerShares` times as much.
    std::vector<std::int64_t> changesOf(int banker, bool bankerWon, std::int64_t share,
                                        std::int64_t bankerShares) const;
    // The hand is over: the table is free and waits for every chair to be ready again, the
    // seats are sent the end record, and the room settles the changes.
    void finishHand(std::uint16_t endSub, const std::vector<std::uint8_t>& endBody,
                    const std::vector<std::int64_t>& changes);
    // Nobody bid and no player is here (computer players and stand-ins alone could deal for
    // ever): the hand is given up with no changes and no end record.
    void giveUpHand();

    // Takes the cards out of the hand, one for each.
    static void removeCards(std::vector<int>& hand, const std::vector<int>& cards);

    TableHost& _host;
    const int _table;
    const int _chairs;
    const TableSettings _settings;
    std::uint8_t _phase = kPhaseFree;
    int _handsStarted = 0;
    SeededRandom _random{0};  // the current deal's

  private:
    struct Wait {
        TimerQueue::Id timer = TimerQueue::kNone;
        std::function<void()> standIn;
    };
    void arm(int chair);
    void startHand();
    // Between hands: nobody is ready.
    void freeTable();

    std::vector<Wait> _waits;
    std::vector<bool> _ready;
};

}  // namespace servers
