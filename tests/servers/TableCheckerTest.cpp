// The TableChecker finds each kind of fault: clean transcripts of whole hands, made by the game
// tables with a fake host, are spoilt one way at a time and must be reported for that fault.

#include "tests/support/TableChecker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include "servers/ClassicTable.h"
#include "servers/RegionalTable.h"
#include "tests/servers/FakeTableHost.h"
#include "tests/servers/RegionalScriptedPlayer.h"
#include "tests/support/LittleEndian.h"

using namespace servers;
using namespace servers_test;
using test_support::TableChecker;

namespace {

using Transcript = std::vector<TranscriptEntry>;

// Settings whose seed fixes the deal and whose computer and away delays are zero, so timed moves
// come due at once when the host drives its timers. Two tables built with the same seed deal
// alike, which the given-up test below relies on.
TableSettings instant(std::uint32_t seed) {
    TableSettings settings;
    settings.seed = seed;
    settings.computerDelay = std::chrono::milliseconds(0);
    settings.awayDelay = std::chrono::milliseconds(0);
    return settings;
}

// One whole classic hand of computer players and a stand-in for a silent player.
Transcript classicHand(std::uint32_t seed) {
    // Three chairs; only chair 0 is set online, and the other two keep the fake host's default
    // kind.
    FakeTableHost host(3);
    host.kinds[0] = TableHost::SeatKind::Online;
    TableSettings settings = instant(seed);
    // The silent delay is zeroed too, so no delay in these settings holds the hand up.
    settings.silentDelay = std::chrono::milliseconds(0);
    ClassicTable table(host, 0, settings);
    for (int chair = 0; chair < 3; ++chair) table.ready(chair);
    // If the hand never ends, the failure is recorded, but the partial transcript is still
    // returned to the caller.
    EXPECT_TRUE(host.driveUntil([&] { return host.ended.size() == 1; }));
    return host.transcript;
}

// The index of the n-th (from 0) packet (100, sub) sent to chair `chair` that `also` accepts.
std::size_t find(const Transcript& t, int chair, std::uint16_t subCmd, int n = 0,
                 const std::function<bool(const TranscriptEntry&)>& also = {}) {
    // Entries are scanned in transcript order. Only packets the table sent, not client ones, with
    // main command 100, the given sub command and the given chair count. An empty `also` accepts
    // every entry.
    for (std::size_t i = 0; i < t.size(); ++i) {
        const TranscriptEntry& e = t[i];
        if (e.fromClient() || e.mainCmd != 100 || e.subCmd != subCmd || e.chair != chair) continue;
        if (also && !also(e)) continue;
        // n counts down on each match, so n = 0 returns the first match and n = 1 the second.
        if (n-- == 0) return i;
    }
    // With no match the failure is recorded and 0 is returned, so the spoiler edits the first
    // entry instead and the test is already marked failed.
    ADD_FAILURE() << "no (100, " << subCmd << ") to chair " << chair;
    return 0;
}

// Changes a command sent to all three chairs the same way in every copy (the copies follow one
// another, chair 0 first).
void changeShared(Transcript& t, std::size_t first,
                  const std::function<void(TranscriptEntry&)>& change) {
    // Precondition: the three copies sit at first, first + 1 and first + 2, so `first` must be
    // chair 0's copy, as find(t, 0, ...) gives, and first + 3 must not pass the end.
    for (std::size_t i = first; i < first + 3; ++i) change(t[i]);
}

bool isSingleFollow(const Transcript& t, std::size_t at) {
    // A single played right after another chair's single.
    const TranscriptEntry& e = t[at];
    // The entry at `at` must hold 1 at byte 20, the same test later applied to the earlier play.
    if (e.body[20] != 1) return false;
    // `i-- > 0` visits at - 1 down to 0. The nearest earlier (100, 10) decides, and a (100, 11) or
    // (100, 9) met first, or no play at all, means no follow.
    for (std::size_t i = at; i-- > 0;) {
        const TranscriptEntry& before = t[i];
        // Only chair 0's copies of the table's packets are looked at, so each shared command is
        // seen once.
        if (before.fromClient() || before.chair != 0 || before.mainCmd != 100) continue;
        if (before.subCmd == 10) return before.body[20] == 1;
        if (before.subCmd == 11 || before.subCmd == 9) return false;
    }
    return false;
}

}  // namespace

TEST(TableChecker, FindsEachKindOfFaultInAClassicHand) {
    // Seed 6 fixes the deal and so the plays the spoilers find. The clean hand must check clean
    // with one finished hand first, so any finding after a spoil comes from that spoil.
    const Transcript clean = classicHand(6);
    const TableChecker::Report report = TableChecker::classic(clean, 0);
    ASSERT_TRUE(report.clean()) << report.text();
    ASSERT_EQ(1, report.finished);

    // Each fault has a name for the trace, a spoiler that edits a copy of the clean transcript in
    // place, and a piece of text the checker's report must contain.
    struct Fault {
        const char* name;
        std::function<void(Transcript&)> spoil;
        const char* reported;
    };
    const Fault faults[] = {
        {"a card dealt twice",
         [](Transcript& t) { t[find(t, 1, 4)].body[4] = t[find(t, 0, 4)].body[4]; }, "dealt twice"},
        {"a card played that the hand lacks",
         [](Transcript& t) {
             // The first play, as chair 0's copy of (100, 10).
             const std::size_t play = find(t, 0, 10);
             // The playing chair is read at offset 22, and byte 4 of the next chair's deal packet
             // is a card dealt to another chair; for example, when chair 2 plays, chair 0's card
             // is taken.
             const int chair = test_support::readLe16(&t[play].body[22]);
             const std::uint8_t foreign = t[find(t, (chair + 1) % 3, 4)].body[4];
             // All three copies change alike, so they still agree and the only fault left is the
             // card.
             changeShared(t, play, [&](TranscriptEntry& e) { e.body[0] = foreign; });
         },
         "is not from the hand"},
        {"a follow that does not beat",
         [](Transcript& t) {
             // find hands over the entry, not its index, so the index is recovered by pointer
             // difference from t.data(). The match is the first play to chair 0 that
             // isSingleFollow accepts.
             const std::size_t follow = find(t, 0, 10, 0, [&](const TranscriptEntry& e) {
                 return isSingleFollow(t, static_cast<std::size_t>(&e - t.data()));
             });
             std::size_t before = follow;
             // The empty loop walks back to the previous play copy sent to chair 0, the single
             // that this one followed.
             while (t[--before].subCmd != 10 || t[before].chair != 0) {
             }
             // That earlier single's byte 0 becomes 53 in all three copies, so the follow played
             // after it no longer beats it.
             changeShared(t, before, [](TranscriptEntry& e) { e.body[0] = 53; });
         },
         "does not beat"},
        {"a play out of turn",
         [](Transcript& t) {
             // The second play, not the first. Its chair at offset 22 moves on by one; for
             // example, 2 becomes 0.
             changeShared(t, find(t, 0, 10, 1), [](TranscriptEntry& e) {
                 const int chair = test_support::readLe16(&e.body[22]);
                 test_support::writeLe16(&e.body[22], static_cast<std::uint16_t>((chair + 1) % 3));
             });
         },
         "out of turn"},
        {"a lead turned into a pass",
         [](Transcript& t) {
             // The first play of the hand becomes a (100, 11) pass.
             changeShared(t, find(t, 0, 10), [](TranscriptEntry& e) {
                 const std::uint16_t chair = test_support::readLe16(&e.body[22]);
                 e.subCmd = 11;
                 // The body is rebuilt as six bytes: the chair read from offset 22, the chair
                 // after it, and 0xFFFF, each as 16 bits little-endian.
                 e.body.assign(6, 0);
                 test_support::writeLe16(&e.body[0], chair);
                 test_support::writeLe16(&e.body[2], static_cast<std::uint16_t>((chair + 1) % 3));
                 test_support::writeLe16(&e.body[4], 0xFFFF);
             });
         },
         "a pass while leading"},
        {"another banker",
         [](Transcript& t) {
             // The first (100, 7) names the banker at offset 6. Moving it to the next chair must
             // draw a report of a banker who is not the first highest bidder.
             changeShared(t, find(t, 0, 7), [](TranscriptEntry& e) {
                 const int banker = test_support::readLe16(&e.body[6]);
                 test_support::writeLe16(&e.body[6], static_cast<std::uint16_t>((banker + 1) % 3));
             });
         },
         "not the first highest bidder"},
        {"changes that do not add up",
         [](Transcript& t) {
             // Byte 0 of the first (100, 12) goes up by 1 in every copy, and the report must then
             // quote a sum of 1.
             changeShared(t, find(t, 0, 12), [](TranscriptEntry& e) { e.body[0] += 1; });
         },
         "the changes add up to 1"},
        {"a wrong remaining count",
         [](Transcript& t) {
             // Byte 183 of the same command goes up by 1 in every copy, putting a remaining count
             // off by one.
             changeShared(t, find(t, 0, 12), [](TranscriptEntry& e) { e.body[183] += 1; });
         },
         "cards, not"},
        {"one chair told another play", [](Transcript& t) { t[find(t, 2, 10, 2)].body[0] ^= 1; },
         "was sent another command than chair 0"},
        {"a bid out of turn",
         [](Transcript& t) {
             // The first bid's chair at offset 2 moves on by two, which is back by one of three: 0
             // becomes 2, and 1 becomes 0.
             changeShared(t, find(t, 0, 6), [](TranscriptEntry& e) {
                 const int chair = test_support::readLe16(&e.body[2]);
                 test_support::writeLe16(&e.body[2], static_cast<std::uint16_t>((chair + 2) % 3));
             });
         },
         "out of turn"},
    };
    // Each fault spoils a fresh copy of the clean transcript, so faults never pile up. The report
    // only has to contain the expected text, and other findings may come with it.
    for (const Fault& fault : faults) {
        SCOPED_TRACE(fault.name);
        Transcript spoilt = clean;
        fault.spoil(spoilt);
        const TableChecker::Report found = TableChecker::classic(spoilt, 0);
        EXPECT_NE(std::string::npos, found.text().find(fault.reported)) << found.text();
    }
}

namespace {

// A whole regional hand whose banker reported a group and plays it: every chair answers by a
// test player, after a deal in which the banker holds seven or eight of a kind.
Transcript regionalHandWithReport() {
    // Seeds are tried in order, and each first deals on a probe table. A seed whose deal has no
    // chair holding seven or more of one value is passed over before any hand is played.
    for (std::uint32_t seed = 1; seed < 20000; ++seed) {
        FakeTableHost probe(4);
        probe.kinds[0] = TableHost::SeatKind::Online;
        RegionalTable dealt(probe, 0, instant(seed));
        for (int chair = 0; chair < 4; ++chair) dealt.ready(chair);
        int holder = -1;
        for (int chair = 0; chair < 4 && holder < 0; ++chair) {
            // Only the first 13 counts are looked at, and the first chair holding at least 7 of
            // one value becomes the holder.
            const CardValueCounts counts = CountCardValues(dealt.snapshot().hands[chair]);
            if (*std::max_element(counts.begin(), counts.begin() + 13) >= 7) holder = chair;
        }
        if (holder < 0) continue;

        // The same seed on a second table, with every chair online, answered by one scripted
        // player per chair.
        FakeTableHost host(4);
        host.seatAll(TableHost::SeatKind::Online);
        RegionalTable table(host, 0, instant(seed));
        std::vector<std::unique_ptr<RegionalScriptedPlayer>> players;
        for (int chair = 0; chair < 4; ++chair) {
            players.push_back(
                std::make_unique<RegionalScriptedPlayer>(static_cast<std::uint16_t>(chair)));
            // The holder's calls start at 3, every other chair's at 0.
            players.back()->firstCall = chair == holder ? 3 : 0;
            players.back()->readyAfterEachHand = false;
        }
        // Only the holder calls, and 3 is always a call.
        host.onSent = [&](int chair, std::uint16_t subCmd, const Bytes& body) {
            // Each packet sent to a chair goes to that chair's player. Each answer is scheduled at
            // 0 ms instead of sent at once, so it reaches the table only when the host next drives
            // its timers, not inside the send.
            for (const RegionalScriptedPlayer::Answer& answer :
                 players[chair]->onPacket(100, subCmd, body)) {
                Bytes sent = answer.body;
                // The body of any sub command 3 answer is replaced with 3 for the holder and 0 for
                // every other chair, whatever the player chose.
                if (answer.subCmd == 3) sent = u32Body(chair == holder ? 3 : 0);
                host.timers().schedule(std::chrono::milliseconds(0),
                                       [&host, &table, chair, answer, sent] {
                                           host.fromClient(table, chair, answer.subCmd, sent);
                                       });
            }
        };
        for (int chair = 0; chair < 4; ++chair) table.ready(chair);
        EXPECT_TRUE(host.driveUntil([&] { return host.ended.size() == 1; }));
        // The hand counts only if the table sent a packet with sub command 9 whose byte 0 is above
        // 0; otherwise the next seed is tried.
        bool reported = false;
        for (const TranscriptEntry& e : host.transcript)
            reported = reported || (e.subCmd == 9 && !e.fromClient() && e.body[0] > 0);
        if (reported) return host.transcript;
    }
    // When no seed up to 19999 gives one, the failure is recorded and an empty transcript
    // returned.
    ADD_FAILURE() << "no deal with a report";
    return {};
}

// Changes a command sent to all four chairs the same way in every copy.
void changeShared4(Transcript& t, std::size_t first,
                   const std::function<void(TranscriptEntry&)>& change) {
    // Same precondition as changeShared, with the four copies at first to first + 3.
    for (std::size_t i = first; i < first + 4; ++i) change(t[i]);
}

}  // namespace

TEST(TableChecker, FindsEachKindOfFaultInARegionalHand) {
    const Transcript clean = regionalHandWithReport();
    // The clean regional hand must check clean, with one finished hand, before any spoil.
    const TableChecker::Report report = TableChecker::regional(clean, 0);
    ASSERT_TRUE(report.clean()) << report.text();
    ASSERT_EQ(1, report.finished);

    // The banker, the reported cards and the plays that take a reported value.
    const TranscriptEntry& base = clean[find(clean, 0, 5)];
    // The banker is read at offset 10 of the first (100, 5); the reported value comes from byte 2
    // of the first (100, 9).
    const int banker = test_support::readLe16(&base.body[10]);
    const TranscriptEntry& echo = clean[find(clean, 0, 9)];
    // Bytes of 52 and up map to 13, the rest to their remainder by 13: 40 gives 1, 12 gives 12 and
    // 53 gives 13.
    const int reportedValue = echo.body[2] >= 52 ? 13 : echo.body[2] % 13;

    struct Fault {
        const char* name;
        std::function<void(Transcript&)> spoil;
        const char* reported;
    };
    const Fault faults[] = {
        {"a card dealt three times",
         [](Transcript& t) {
             // Chair 1's deal packet gets byte 2's value at bytes 3 and 4 as well, so one card
             // shows three times.
             TranscriptEntry& deal = t[find(t, 1, 3)];
             deal.body[3] = deal.body[2];
             deal.body[4] = deal.body[2];
         },
         "times"},
        {"a face-up card the first chair lacks",
         [](Transcript& t) {
             // The first chair is read at offset 27 of chair 0's deal packet, and that chair's own
             // deal is taken.
             const int first = test_support::readLe16(&t[find(t, 0, 3)].body[27]);
             const Bytes& hand = t[find(t, first, 3)].body;
             int lacking = 0;
             // lacking is the smallest value not among bytes 2 to 26 of that deal; a deal holding
             // 0 and 1 but not 2 gives 2.
             while (std::find(hand.begin() + 2, hand.begin() + 27, lacking) != hand.begin() + 27)
                 ++lacking;
             // Byte 1 of every chair's deal packet gets it, so the four packets still agree.
             for (int chair = 0; chair < 4; ++chair)
                 t[find(t, chair, 3)].body[1] = static_cast<std::uint8_t>(lacking);
         },
         "is not the first chair's"},
        {"a call out of turn",
         [](Transcript& t) {
             // The second call, as chair 0's copy of (100, 4). Its chair at offset 2 moves to the
             // next of four; for example, 3 becomes 0.
             changeShared4(t, find(t, 0, 4, 1), [](TranscriptEntry& e) {
                 const int chair = test_support::readLe16(&e.body[2]);
                 test_support::writeLe16(&e.body[2], static_cast<std::uint16_t>((chair + 1) % 4));
             });
         },
         "out of turn"},
        {"another banker",
         [](Transcript& t) {
             // The banker at offset 10 of (100, 5) moves to the next chair in all four copies.
             changeShared4(t, find(t, 0, 5), [](TranscriptEntry& e) {
                 const int chair = test_support::readLe16(&e.body[10]);
                 test_support::writeLe16(&e.body[10], static_cast<std::uint16_t>((chair + 1) % 4));
             });
         },
         "banker"},
        {"a single called a bomb",
         [](Transcript& t) {
             // The first play whose count at offset 8 is 1 gets 9 as its 32-bit type at offset 4,
             // the type the report must quote.
             changeShared4(t,
                           find(t, 0, 10, 0,
                                [](const TranscriptEntry& e) {
                                    return test_support::readLe32(&e.body[8]) == 1;
                                }),
                           [](TranscriptEntry& e) { test_support::writeLe32(&e.body[4], 9); });
         },
         "type 9 for"},
        {"a reported group broken",
         [&](Transcript& t) {
             // Uses banker and reportedValue from above. The play picked is the banker's first
             // with a count of at least four whose byte 20 maps to the reported value by the same
             // rule as at the top.
             changeShared4(
                 t,
                 find(t, 0, 10, 0,
                      [&](const TranscriptEntry& e) {
                          const std::uint32_t count = test_support::readLe32(&e.body[8]);
                          return test_support::readLe16(&e.body[0]) == banker && count >= 4 &&
                                 (e.body[20] >= 52 ? 13 : e.body[20] % 13) == reportedValue;
                      }),
                 [](TranscriptEntry& e) {
                     // The count drops by one and the last card byte is zeroed: a count of 7
                     // clears byte 26 and leaves 6.
                     const std::uint32_t count = test_support::readLe32(&e.body[8]);
                     test_support::writeLe32(&e.body[8], count - 1);
                     e.body[20 + count - 1] = 0;
                 });
         },
         "breaks a reported group"},
        {"a farmer's bombs beyond the limit of its call",
         [&](Transcript& t) {
             // The farmer is the chair after the banker; for example, banker 3 gives farmer 0.
             const int farmer = (banker + 1) % 4;
             // The farmer's first and second plays with a count above 0 are rewritten. The first
             // rewrite still matches the predicate, so n = 1 still finds the second.
             for (int n = 0; n < 2; ++n)
                 changeShared4(t,
                               find(t, 0, 10, n,
                                    [&](const TranscriptEntry& e) {
                                        return test_support::readLe16(&e.body[0]) == farmer &&
                                               test_support::readLe32(&e.body[8]) > 0;
                                    }),
                               [](TranscriptEntry& e) {
                                   // Bytes from 20 to the end are zeroed, then 0, 13, 26 and 39
                                   // are written, which all map to value 0 by the rule at the top.
                                   // The type becomes 9 and the count 4.
                                   const Bytes four = {0, 13, 26, 39};
                                   std::fill(e.body.begin() + 20, e.body.end(), 0);
                                   std::copy(four.begin(), four.end(), e.body.begin() + 20);
                                   test_support::writeLe32(&e.body[4], 9);
                                   test_support::writeLe32(&e.body[8], 4);
                               });
         },
         "beyond its limit"},
        {"changes that do not add up",
         [](Transcript& t) {
             // Byte 201 of the first (100, 11) goes up by 1 in all four copies, and the report
             // must quote a sum of 1.
             changeShared4(t, find(t, 0, 11), [](TranscriptEntry& e) { e.body[201] += 1; });
         },
         "the changes add up to 1"},
        {"one chair told another open play",
         [](Transcript& t) { t[find(t, 3, 10, 2)].body[20] ^= 1; },
         "was sent another command than chair 0"},
    };
    // As in the classic test, each fault spoils its own copy and only the expected text is looked
    // for.
    for (const Fault& fault : faults) {
        SCOPED_TRACE(fault.name);
        Transcript spoilt = clean;
        fault.spoil(spoilt);
        const TableChecker::Report found = TableChecker::regional(spoilt, 0);
        EXPECT_NE(std::string::npos, found.text().find(fault.reported)) << found.text();
    }
}

// A hand that nobody bids for while no player is here is given up without a game end. The
// room then closes the table and may seat a player at it afresh: the scene of the new table
// shows no hand, and its first deal is a hand of its own.
TEST(TableChecker, AGivenUpHandLeavesNoHandToRestore) {
    using Make = std::function<std::unique_ptr<GameTable>(FakeTableHost&)>;
    using Check = std::function<TableChecker::Report(const Transcript&)>;
    // Each case names the game, its chair count, a maker that builds a table of seed 5 on a given
    // host, and the checker for that game.
    struct Case {
        const char* name;
        int chairs;
        Make make;
        Check check;
    };
    const Case cases[] = {
        {"classic", 3,
         [](FakeTableHost& host) { return std::make_unique<ClassicTable>(host, 0, instant(5)); },
         [](const Transcript& t) { return TableChecker::classic(t, 0); }},
        {"regional", 4,
         [](FakeTableHost& host) { return std::make_unique<RegionalTable>(host, 0, instant(5)); },
         [](const Transcript& t) { return TableChecker::regional(t, 0); }},
    };
    constexpr int kViewer = 1;
    // The entry is shaped as a (101, 101) sent to chair 1 on connection 1 of table 0, so the
    // checker takes its body as the scene shown to that chair.
    auto sceneEntry = [](const Bytes& body) {
        TranscriptEntry entry;
        entry.table = 0;
        entry.chair = kViewer;
        entry.connection = 1;
        entry.mainCmd = 101;
        entry.subCmd = 101;
        entry.body = body;
        return entry;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every chair away: the stand-ins bid 0 and the hand is given up.
        FakeTableHost host(c.chairs);
        host.kinds.assign(c.chairs, TableHost::SeatKind::Away);
        std::unique_ptr<GameTable> table = c.make(host);
        for (int chair = 0; chair < c.chairs; ++chair) table->ready(chair);
        // Waits for any game end, then requires that no hand was finished.
        ASSERT_TRUE(host.driveUntil([&] { return !host.ended.empty(); }));
        ASSERT_EQ(0, c.check(host.transcript).finished) << "given up, not played";

        // The same deal on a table of the same seed, as a scene would show it while dealt.
        FakeTableHost probe(c.chairs);
        // Same kinds and the same seed, so this probe deals as the given-up table did, and its
        // scene for chair 1 shows that hand.
        probe.kinds = host.kinds;
        std::unique_ptr<GameTable> dealt = c.make(probe);
        for (int chair = 0; chair < c.chairs; ++chair) dealt->ready(chair);
        // The scene goes on a copy placed after the give-up, so host.transcript itself never holds
        // it.
        Transcript stale = host.transcript;
        stale.push_back(sceneEntry(dealt->sceneFor(kViewer)));
        const TableChecker::Report shown = c.check(stale);
        EXPECT_NE(std::string::npos, shown.text().find("restored with")) << shown.text();

        // The old table is destroyed before a new one is made on the same host, which keeps one
        // transcript across both.
        table.reset();
        table = c.make(host);
        // The viewer turns online, and the new table's scene for it is logged before any chair is
        // ready, so it shows no hand.
        host.kinds[kViewer] = TableHost::SeatKind::Online;
        host.transcript.push_back(sceneEntry(table->sceneFor(kViewer)));
        for (int chair = 0; chair < c.chairs; ++chair) table->ready(chair);
        const TableChecker::Report report = c.check(host.transcript);
        EXPECT_TRUE(report.clean()) << report.text();
        // One restore, from the scene, and two deals: the given-up hand's and the new table's.
        EXPECT_EQ(1, report.restores);
        EXPECT_EQ(2, report.deals);
    }
}
