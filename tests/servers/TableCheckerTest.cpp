// The TableChecker finds each kind of fault: clean transcripts of whole hands, made by the game
// tables with a fake host, are spoilt one way at a time and must be reported for that fault.

#include "tests/support/TableChecker.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "servers/ClassicTable.h"
#include "tests/servers/FakeTableHost.h"
#include "tests/support/LittleEndian.h"

using namespace servers;
using namespace servers_test;
using test_support::TableChecker;

namespace {

using Transcript = std::vector<TranscriptEntry>;

TableSettings instant(std::uint32_t seed) {
    TableSettings settings;
    settings.seed = seed;
    settings.computerDelay = std::chrono::milliseconds(0);
    settings.awayDelay = std::chrono::milliseconds(0);
    return settings;
}

// One whole classic hand of computer players and a stand-in.
Transcript classicHand(std::uint32_t seed) {
    FakeTableHost host(3);
    host.kinds[0] = TableHost::SeatKind::Away;
    ClassicTable table(host, 0, instant(seed));
    for (int chair = 0; chair < 3; ++chair) table.ready(chair);
    EXPECT_TRUE(host.driveUntil([&] { return host.ended.size() == 1; }));
    return host.transcript;
}

// The index of the n-th (from 0) packet (100, sub) sent to chair `chair` that `also` accepts.
std::size_t find(const Transcript& t, int chair, std::uint16_t subCmd, int n = 0,
                 const std::function<bool(const TranscriptEntry&)>& also = {}) {
    for (std::size_t i = 0; i < t.size(); ++i) {
        const TranscriptEntry& e = t[i];
        if (e.fromClient() || e.mainCmd != 100 || e.subCmd != subCmd || e.chair != chair) continue;
        if (also && !also(e)) continue;
        if (n-- == 0) return i;
    }
    ADD_FAILURE() << "no (100, " << subCmd << ") to chair " << chair;
    return 0;
}

// Changes a command sent to all three chairs the same way in every copy (the copies follow one
// another, chair 0 first).
void changeShared(Transcript& t, std::size_t first,
                  const std::function<void(TranscriptEntry&)>& change) {
    for (std::size_t i = first; i < first + 3; ++i) change(t[i]);
}

bool isSingleFollow(const Transcript& t, std::size_t at) {
    // A single played right after another chair's single.
    const TranscriptEntry& e = t[at];
    if (e.body[20] != 1) return false;
    for (std::size_t i = at; i-- > 0;) {
        const TranscriptEntry& before = t[i];
        if (before.fromClient() || before.chair != 0 || before.mainCmd != 100) continue;
        if (before.subCmd == 10) return before.body[20] == 1;
        if (before.subCmd == 11 || before.subCmd == 9) return false;
    }
    return false;
}

}  // namespace

TEST(TableChecker, FindsEachKindOfFaultInAClassicHand) {
    const Transcript clean = classicHand(6);
    const TableChecker::Report report = TableChecker::classic(clean, 0);
    ASSERT_TRUE(report.clean()) << report.text();
    ASSERT_EQ(1, report.finished);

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
             const std::size_t play = find(t, 0, 10);
             const int chair = test_support::readLe16(&t[play].body[22]);
             const std::uint8_t foreign = t[find(t, (chair + 1) % 3, 4)].body[4];
             changeShared(t, play, [&](TranscriptEntry& e) { e.body[0] = foreign; });
         },
         "is not from the hand"},
        {"a follow that does not beat",
         [](Transcript& t) {
             const std::size_t follow = find(t, 0, 10, 0, [&](const TranscriptEntry& e) {
                 return isSingleFollow(t, static_cast<std::size_t>(&e - t.data()));
             });
             std::size_t before = follow;
             while (t[--before].subCmd != 10 || t[before].chair != 0) {
             }
             changeShared(t, before, [](TranscriptEntry& e) { e.body[0] = 53; });
         },
         "does not beat"},
        {"a play out of turn",
         [](Transcript& t) {
             changeShared(t, find(t, 0, 10, 1), [](TranscriptEntry& e) {
                 const int chair = test_support::readLe16(&e.body[22]);
                 test_support::writeLe16(&e.body[22], static_cast<std::uint16_t>((chair + 1) % 3));
             });
         },
         "out of turn"},
        {"a lead turned into a pass",
         [](Transcript& t) {
             changeShared(t, find(t, 0, 10), [](TranscriptEntry& e) {
                 const std::uint16_t chair = test_support::readLe16(&e.body[22]);
                 e.subCmd = 11;
                 e.body.assign(6, 0);
                 test_support::writeLe16(&e.body[0], chair);
                 test_support::writeLe16(&e.body[2], static_cast<std::uint16_t>((chair + 1) % 3));
                 test_support::writeLe16(&e.body[4], 0xFFFF);
             });
         },
         "a pass while leading"},
        {"another banker",
         [](Transcript& t) {
             changeShared(t, find(t, 0, 7), [](TranscriptEntry& e) {
                 const int banker = test_support::readLe16(&e.body[6]);
                 test_support::writeLe16(&e.body[6], static_cast<std::uint16_t>((banker + 1) % 3));
             });
         },
         "not the first highest bidder"},
        {"changes that do not add up",
         [](Transcript& t) {
             changeShared(t, find(t, 0, 12), [](TranscriptEntry& e) { e.body[0] += 1; });
         },
         "the changes add up to 1"},
        {"a wrong remaining count",
         [](Transcript& t) {
             changeShared(t, find(t, 0, 12), [](TranscriptEntry& e) { e.body[183] += 1; });
         },
         "cards, not"},
        {"one chair told another play", [](Transcript& t) { t[find(t, 2, 10, 2)].body[0] ^= 1; },
         "was sent another command than chair 0"},
        {"a bid out of turn",
         [](Transcript& t) {
             changeShared(t, find(t, 0, 6), [](TranscriptEntry& e) {
                 const int chair = test_support::readLe16(&e.body[2]);
                 test_support::writeLe16(&e.body[2], static_cast<std::uint16_t>((chair + 2) % 3));
             });
         },
         "out of turn"},
    };
    for (const Fault& fault : faults) {
        SCOPED_TRACE(fault.name);
        Transcript spoilt = clean;
        fault.spoil(spoilt);
        const TableChecker::Report found = TableChecker::classic(spoilt, 0);
        EXPECT_NE(std::string::npos, found.text().find(fault.reported)) << found.text();
    }
}
