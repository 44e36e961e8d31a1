#pragma once
// FakeTableHost: a TableHost for testing game tables without a room or sockets. It writes
// every packet down as a room server's transcript would, keeps the seats' kinds (tests change
// them), records hand starts, ends and rejections (and checks a bad answer's), and drives the
// tables' timers on the test's thread, on a clock of its own that jumps to each next timer
// (nothing waits on real time). Computer delays of a millisecond or two let a test stop
// between two steps.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "servers/GameTable.h"
#include "servers/ManualServerClock.h"
#include "servers/RoomTranscript.h"

namespace servers_test {

class FakeTableHost : public servers::TableHost {
  public:
    explicit FakeTableHost(int chairs, int table = 0)
        : kinds(chairs, SeatKind::Computer), _table(table) {}

    SeatKind seatKind(int table, int chair) const override { return kinds[chair]; }
    // Every seat of the one kind.
    void seatAll(SeatKind kind) { kinds.assign(kinds.size(), kind); }

    void sendToSeat(int table, int chair, std::uint16_t subCmd,
                    const std::vector<std::uint8_t>& body) override {
        write(servers::TranscriptEntry::Direction::ToClient, chair, subCmd, body,
              kinds[chair] == SeatKind::Computer);
        if (onSent) onSent(chair, subCmd, body);
    }
    void noteSeatAnswer(int table, int chair, std::uint16_t subCmd,
                        const std::vector<std::uint8_t>& body) override {
        write(servers::TranscriptEntry::Direction::FromClient, chair, subCmd, body, true);
    }
    void handStarted(int table) override { ++started; }
    int nextDeal(int table) override { return deals++; }
    void handEnded(int table, const std::vector<std::int64_t>& changes) override {
        ended.push_back(changes);
        if (onHandEnded) onHandEnded();
    }
    void rejectSeat(int table, int chair, const std::string& why) override {
        rejections.push_back(std::to_string(chair) + ": " + why);
    }
    servers::TimerQueue& timers() override { return _timers; }

    // A client's packet from the chair, written down and handed to the table.
    void fromClient(servers::GameTable& table, int chair, std::uint16_t subCmd,
                    const std::vector<std::uint8_t>& body) {
        write(servers::TranscriptEntry::Direction::FromClient, chair, subCmd, body, false);
        table.packet(chair, subCmd, body);
    }

    // An answer the table must refuse: who sends it, what, and a piece of the reason given.
    struct BadAnswer {
        int chair;
        std::uint16_t subCmd;
        std::vector<std::uint8_t> body;
        const char* why;
    };

    // Hands the bad answer to the table; true when it was refused once more, naming the chair
    // and the reason (the test fails otherwise).
    bool refuses(servers::GameTable& table, const BadAnswer& bad) {
        const std::size_t rejected = rejections.size();
        fromClient(table, bad.chair, bad.subCmd, bad.body);
        if (rejections.size() != rejected + 1) {
            ADD_FAILURE() << "refused " << rejections.size() - rejected << " times, not once";
            return false;
        }
        const std::string& refusal = rejections.back();
        EXPECT_NE(std::string::npos, refusal.find(bad.why)) << refusal;
        EXPECT_EQ(std::to_string(bad.chair), refusal.substr(0, refusal.find(':')));
        return true;
    }

    // Runs the timers, the clock moved on to each next one, until `done` holds (checked
    // between steps) or no timer is left; false when `limit` of the clock's time has passed or
    // nothing is left to run.
    bool driveUntil(const std::function<bool()>& done,
                    std::chrono::milliseconds limit = std::chrono::milliseconds(600000)) {
        const auto deadline = _clock.now() + limit;
        while (!done()) {
            const auto due = _timers.nextDue();
            if (!due || *due > deadline) return false;
            _clock.advanceTo(*due);
            _timers.runDue();
        }
        return true;
    }

    // The game commands (main 100) sent to the chair, (sub, body) in order.
    std::vector<servers::TranscriptEntry> sentTo(int chair) const {
        std::vector<servers::TranscriptEntry> sent;
        for (const servers::TranscriptEntry& entry : transcript)
            if (!entry.fromClient() && entry.chair == chair) sent.push_back(entry);
        return sent;
    }

    // The body of the last game command (100, sub) sent to the chair; empty when none was.
    std::vector<std::uint8_t> lastSent(int chair, std::uint16_t subCmd) const {
        std::vector<std::uint8_t> body;
        for (const servers::TranscriptEntry& entry : sentTo(chair))
            if (entry.subCmd == subCmd) body = entry.body;
        return body;
    }

    std::vector<SeatKind> kinds;
    std::vector<servers::TranscriptEntry> transcript;
    int started = 0;
    int deals = 0;  // the tables' deals so far, counted as a room counts them
    std::vector<std::vector<std::int64_t>> ended;
    std::vector<std::string> rejections;
    std::function<void()> onHandEnded;
    // Told of every packet sent to a seat; a test player answers from here (through the
    // timers, so that the table finishes what it is doing first).
    std::function<void(int chair, std::uint16_t subCmd, const std::vector<std::uint8_t>& body)>
        onSent;

  private:
    void write(servers::TranscriptEntry::Direction direction, int chair, std::uint16_t subCmd,
               const std::vector<std::uint8_t>& body, bool computer) {
        servers::TranscriptEntry entry;
        entry.direction = direction;
        entry.table = _table;
        entry.chair = chair;
        entry.computer = computer;
        entry.mainCmd = 100;
        entry.subCmd = subCmd;
        entry.body = body;
        transcript.push_back(entry);
    }

    int _table;
    servers::ManualServerClock _clock;
    servers::TimerQueue _timers{_clock};
};

// The settings the table tests run with: computers answer at once, a silent seat is never
// played for, an away seat at once.
inline servers::TableSettings quickSettings(std::uint32_t seed) {
    servers::TableSettings settings;
    settings.seed = seed;
    settings.baseScore = 10;
    settings.computerDelay = std::chrono::milliseconds(0);
    settings.silentDelay = std::chrono::hours(1);
    settings.awayDelay = std::chrono::milliseconds(0);
    return settings;
}

// Every chair of the table says it is ready.
inline void readyAll(servers::GameTable& table) {
    for (int chair = 0; chair < table.chairs(); ++chair) table.ready(chair);
}

}  // namespace servers_test
