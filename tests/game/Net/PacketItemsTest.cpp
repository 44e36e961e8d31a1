/*
 * Checks the item writer and reader used in packet bodies, where each item is a 4-byte head
 * (16-bit size, then 16-bit type, little-endian) followed by size bytes of data. It also checks
 * the machine identifier record that travels as one such item. The writer appends into a caller's
 * buffer of fixed capacity and refuses any item that does not fit whole. The reader walks the same
 * layout and signals the end by setting the head's type to 0. walk() runs the reader to that end
 * and collects what it delivered, so cases can be compared by item count and content.
 */
#include "game/Net/CRecvPacketHelper.h"
#include "game/Net/CSendPacketHelper.h"
#include "game/Net/MachineId.h"
#include "tests/support/LittleEndian.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Bytes of an item list: each entry's head as given (so a test can lie about sizes) and data.
std::vector<std::uint8_t> itemBytes(std::uint16_t size, std::uint16_t type,
                                    const std::vector<std::uint8_t>& data) {
    std::vector<std::uint8_t> bytes(4);
    test_support::writeLe16(&bytes[0], size);
    test_support::writeLe16(&bytes[2], type);
    bytes.insert(bytes.end(), data.begin(), data.end());
    return bytes;
}

struct WalkedItem {
    std::uint16_t type;
    std::vector<std::uint8_t> data;
    bool hadData;
};

// Collects every item until the reader reports type 0. It also asserts that the end comes with
// null data and a zero size.
std::vector<WalkedItem> walk(const std::vector<std::uint8_t>& body) {
    CRecvPacketHelper reader(body.data(), static_cast<int>(body.size()));
    std::vector<WalkedItem> items;
    tagItemHead head;
    for (;;) {
        const void* data = reader.ReadItem(&head);
        if (head.wItemType == 0) {
            EXPECT_EQ(nullptr, data);
            EXPECT_EQ(0, head.wItemSize);
            return items;
        }
        const std::uint8_t* bytes = static_cast<const std::uint8_t*>(data);
        // Data is copied only when the reader returned a pointer. hadData keeps apart an empty
        // item (null) from one with bytes.
        items.push_back({head.wItemType,
                         bytes ? std::vector<std::uint8_t>(bytes, bytes + head.wItemSize)
                               : std::vector<std::uint8_t>(),
                         data != nullptr});
    }
}

std::vector<std::uint8_t> concat(std::initializer_list<std::vector<std::uint8_t>> parts) {
    std::vector<std::uint8_t> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

}  // namespace

TEST(CSendPacketHelper, AppendsAMachineIdentifierAsHeadAndData) {
    // The body is much larger than the item and filled with 0xCC, so any byte written past the
    // item would show at offset 40.
    std::vector<std::uint8_t> body(1972, 0xCC);
    tagMachineID id;
    buildMachineId("0123456789abcdef0123456789", &id);
    CSendPacketHelper writer(body.data(), static_cast<int>(body.size()));
    ASSERT_TRUE(writer.AppendItem(&id, sizeof id, DTP_MACHINE_SERIAL));
    // 40 = 4-byte head + 36-byte record, and the size field counts only the 36 data bytes.
    EXPECT_EQ(40, writer.GetWrittenSize());
    EXPECT_EQ(36, test_support::readLe16(&body[0]));
    EXPECT_EQ(DTP_MACHINE_SERIAL, test_support::readLe16(&body[2]));
    EXPECT_EQ(0, std::memcmp(&id, body.data() + 4, sizeof id));
    EXPECT_EQ(0xCC, body[40]);
}

TEST(CSendPacketHelper, RefusesItemsThatDoNotFitAndWritesNothing) {
    struct Case {
        int capacity;
        int firstSize;  // an item appended first (or -1 for none)
        int size;       // the item that must be refused
    };
    // 65535 + 4 wraps to 3 in 16 bits: the sum must be taken wider.
    const Case cases[] = {{3, -1, 0}, {10, -1, 7}, {20, 8, 5}, {65535, -1, 65535}, {65535, -1, -1}};
    for (const Case& c : cases) {
        // The body runs 8 bytes past the declared capacity and is filled with 0xAB, so a write
        // beyond the capacity would change it.
        std::vector<std::uint8_t> body(c.capacity + 8, 0xAB);
        // At least one byte, so data() is non-null even for the empty and negative cases.
        std::vector<std::uint8_t> data(std::max({c.size, c.firstSize, 1}), 0x11);
        CSendPacketHelper writer(body.data(), c.capacity);
        if (c.firstSize >= 0) {
            ASSERT_TRUE(writer.AppendItem(data.data(), c.firstSize, 1));
        }
        const std::uint16_t written = writer.GetWrittenSize();
        const std::vector<std::uint8_t> before = body;
        EXPECT_FALSE(writer.AppendItem(data.data(), c.size, 2)) << c.capacity << "/" << c.size;
        EXPECT_EQ(written, writer.GetWrittenSize());
        // A refused item leaves both the written size and every byte of the body as they were.
        EXPECT_EQ(before, body);
    }
}

TEST(CSendPacketHelper, ItemsFillTheCapacityExactlyAndReadBack) {
    std::vector<std::uint8_t> body(14);
    // 4 + 6 for the nickname plus 4 for an empty item fill the 14 bytes exactly.
    CSendPacketHelper writer(body.data(), 14);
    const std::uint8_t nick[] = {'a', 'b', 'c', 'd', 'e', 'f'};
    ASSERT_TRUE(writer.AppendItem(nick, sizeof nick, DTP_USER_NICKNAME));
    // A zero-length item needs no data pointer, only its head.
    ASSERT_TRUE(writer.AppendItem(nullptr, 0, 14));
    // The capacity is used up, so even a head-only item no longer fits.
    EXPECT_FALSE(writer.AppendItem(nullptr, 0, 15));
    EXPECT_EQ(14, writer.GetWrittenSize());

    const std::vector<WalkedItem> items = walk(body);
    ASSERT_EQ(2u, items.size());
    EXPECT_EQ(DTP_USER_NICKNAME, items[0].type);
    EXPECT_EQ(std::vector<std::uint8_t>(nick, nick + 6), items[0].data);
    EXPECT_EQ(14, items[1].type);
    // An empty item is read back with its type but without a data pointer.
    EXPECT_FALSE(items[1].hadData);
}

TEST(CRecvPacketHelper, WalkStopsAtTheFirstItemThatDoesNotFit) {
    const std::vector<std::uint8_t> score = itemBytes(8, DTP_USER_SCORE, {1, 2, 3, 4, 5, 6, 7, 8});
    const std::vector<std::uint8_t> empty = itemBytes(0, 14, {});
    struct Case {
        const char* name;
        std::vector<std::uint8_t> body;
        std::size_t delivered;
    };
    // Each case gives the number of items the reader delivers before it stops. "ends inside a
    // head" leaves 3 bytes after the 12-byte score item, and "announces more than remains"
    // announces 9 bytes with only 3 behind it.
    const Case cases[] = {
        {"two whole items", concat({score, empty}), 2},
        {"ends inside a head", concat({score, {0x02, 0x00, 0x03}}), 1},
        {"announces more than remains", concat({empty, itemBytes(9, 3, {1, 2, 3})}), 1},
        // 0xFFFF + 4 wraps to 3 in 16 bits, which would pass a 16-bit bounds check.
        {"size that wraps a 16-bit sum", concat({empty, itemBytes(0xFFFF, 3, {9, 9, 9})}), 1},
        {"type 0 ends the walk", concat({itemBytes(0, 0, {}), score}), 0},
        {"nothing at all", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.delivered, walk(c.body).size());
    }
}

TEST(CRecvPacketHelper, EmptyItemGivesNullDataWithItsTypeAndMovesOn) {
    const std::vector<std::uint8_t> body =
        concat({itemBytes(0, 306, {}), itemBytes(2, DTP_USER_MOBILE, {'1', '3'})});
    CRecvPacketHelper reader(body.data(), static_cast<int>(body.size()));
    tagItemHead head;
    // The empty item (size 0, type 306) returns null but still reports its type.
    EXPECT_EQ(nullptr, reader.ReadItem(&head));
    EXPECT_EQ(306, head.wItemType);
    const void* data = reader.ReadItem(&head);
    ASSERT_NE(nullptr, data);
    // The reader moved past the empty head. The second item's data starts after two 4-byte heads,
    // at offset 8.
    EXPECT_EQ(body.data() + 8, data);
    EXPECT_EQ(DTP_USER_MOBILE, head.wItemType);
}

TEST(CRecvPacketHelper, NeverReadsPastALargeBodyAtTheSizeLimit) {
    // A body of 65535 bytes whose last item ends one byte short of the end.
    std::vector<std::uint8_t> body(65535, 0);
    // The first item takes 4 + 65527 = 65531 bytes.
    const std::vector<std::uint8_t> big = itemBytes(65527, 5, {});
    std::copy(big.begin(), big.end(), body.begin());
    // Only the low size byte is set, so the head at 65531 announces 255 bytes with type 0, with no
    // bytes left behind it in the body.
    body[65531] = 0xFF;  // a head that starts at 65531 and would end at 65535
    CRecvPacketHelper reader(body.data(), static_cast<int>(body.size()));
    tagItemHead head;
    ASSERT_NE(nullptr, reader.ReadItem(&head));
    EXPECT_EQ(65527, head.wItemSize);
    // The second read must report the end instead of returning data that would lie past the body.
    EXPECT_EQ(nullptr, reader.ReadItem(&head));
    EXPECT_EQ(0, head.wItemType);
}

TEST(MachineId, LayoutHoldsTheSerialHeadAndThreeHexPieces) {
    tagMachineID id;
    // The 26-character serial is cut into the 11-character head and three 7-digit hex pieces
    // starting at characters 0, 7 and 14.
    buildMachineId("0123456789abcdefABCDEF0123", &id);
    std::uint8_t bytes[36];
    std::memcpy(bytes, &id, sizeof bytes);
    EXPECT_EQ(1u, id.dwKind);
    EXPECT_STREQ("0123456789a", id.szSerialHead);
    EXPECT_EQ(0x0123456u, id.dwValue[0]);
    EXPECT_EQ(0u, id.dwValue[1]);
    EXPECT_EQ(0x789abcdu, id.dwValue[2]);
    EXPECT_EQ(0u, id.dwValue[3]);
    // Characters 14..20, "efABCDE", parsed with either letter case.
    EXPECT_EQ(0xefABCDEu, id.dwValue[4]);
    // The words start at offset 16: the low byte of 0x0123456 is 0x56.
    EXPECT_EQ(0x56, bytes[16]);
    EXPECT_EQ(0x0E, bytes[35]);  // 0x0EFABCDE little-endian ends with 0x0E
}

TEST(MachineId, PiecesReadOnlyLeadingHexDigitsOfShortSerials) {
    tagMachineID id;
    // Only "12" precedes the non-hex G. The pieces at characters 7 and 14 lie past the 7-character
    // serial and stay 0.
    buildMachineId("12G4567", &id);
    EXPECT_EQ(0x12u, id.dwValue[0]);
    EXPECT_EQ(0u, id.dwValue[2]);
    EXPECT_EQ(0u, id.dwValue[4]);
    // A serial shorter than 11 characters becomes the whole head.
    EXPECT_STREQ("12G4567", id.szSerialHead);
}

TEST(MachineId, TextFormOfEachKind) {
    char text[MACHINE_ID_TEXT_SIZE];

    tagMachineID serial;
    buildMachineId("0123456789abcdefABCDEF0123", &serial);
    // Each piece's value least significant byte first, each followed by a zero word.
    EXPECT_STREQ("5634120000000000CDAB890700000000", machineIdToString(serial, text));

    tagMachineID full{};
    full.dwKind = 2;
    // The text at offset 16 fills the record to its end with no terminating zero.
    std::memset(reinterpret_cast<std::uint8_t*>(&full) + 16, 'x', 20);
    // The 20 bytes of text are taken as they stand, without needing a terminator.
    EXPECT_EQ(std::string(20, 'x'), machineIdToString(full, text));

    tagMachineID other{};
    other.dwKind = 9;
    std::memset(other.szSerialHead, 0xAB, sizeof other.szSerialHead);
    std::memcpy(reinterpret_cast<std::uint8_t*>(&other) + 16, "XYZ", 4);
    // (32 - 3) / 2 = 14 bytes, at most 12: 24 hex digits, then the text.
    std::string expected;
    for (int i = 0; i < 12; ++i) expected += "AB";
    EXPECT_EQ(expected + "XYZ", machineIdToString(other, text));

    tagMachineID blank{};
    blank.dwKind = 3;
    // A zeroed kind-3 record prints as 32 zero digits, two per byte of the 16 bytes from offset
    // 16.
    EXPECT_EQ(std::string(32, '0'), machineIdToString(blank, text));
}
