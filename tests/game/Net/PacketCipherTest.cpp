/*
 * Checks the client packet cipher against the server's cipher when both are built from the same
 * settings. Each test lays out a buffer as a packet: the first four bytes are filled by the
 * cipher, the commands sit at offsets 4 and 6, and the body follows the head. The test encrypts or
 * decrypts the buffer, then checks the bytes and the running keys, indexes and counters on both
 * ends. The first packet after construction or reset grows by four bytes, because the start key
 * travels in clear after the head. Later packets keep their size, and both ends must stay in step
 * packet after packet.
 */
#include "game/Net/PacketCipher.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "game/Net/PacketRecords.h"
#include "servers/ServerCipher.h"
#include "tests/support/TestCipherSettings.h"

using servers::ServerCipher;

namespace {

// Room for the largest packet, its padding and the key of a first packet.
using PacketBuffer = std::array<std::uint8_t, MAX_PACKET_SIZE + 8>;

// A plain packet of the given size: commands (main, sub) and a body of counting bytes.
PacketBuffer plainPacket(int size, std::uint16_t mainCmd, std::uint16_t subCmd, int salt = 0) {
    // Zero-initialised, so the bytes past the packet and the four leading bytes the cipher fills
    // are known. The commands are copied in host byte order.
    PacketBuffer packet{};
    std::memcpy(packet.data() + 4, &mainCmd, 2);
    std::memcpy(packet.data() + 6, &subCmd, 2);
    // Body bytes are i * 7 + salt truncated to a byte. For example, i = 9 with salt 1 gives 64, so
    // packets that differ only in salt have different bodies.
    for (int i = PACKET_HEAD_SIZE; i < size; ++i)
        packet[i] = static_cast<std::uint8_t>(i * 7 + salt);
    return packet;
}

// Plain bytes after the size/check/version fields, which are what both ends must agree on.
void expectSameContent(const PacketBuffer& expected, const PacketBuffer& actual, int size) {
    // Starts at offset 4 because the first four bytes are rewritten by the cipher and never match
    // the plain packet, while everything after them must come back unchanged.
    ASSERT_EQ(0, std::memcmp(expected.data() + 4, actual.data() + 4, size - 4)) << "size " << size;
}

// Simple settings whose transform can be followed by hand: send[x] = x + 1.
PacketCipherSettings handSettings() {
    // With send[x] = x + 1, each substituted byte can be worked out by hand, as in the first
    // test's byte trace.
    std::array<std::uint8_t, 256> table;
    for (int x = 0; x < 256; ++x) table[x] = static_cast<std::uint8_t>(x + 1);
    // The first word is the start key, which the first test finds in clear after the head. The
    // other three take part in the key update that the first test checks.
    return PacketCipherSettings::fromSendTable(table, 0x01020304, 0x00010001, 0x00000100,
                                               0xA5A5A5A5);
}

}  // namespace

TEST(PacketCipher, HeadOnlyFirstPacketMatchesHandCheckedBytes) {
    // Commands (2, 100) = 02 00 64 00. Substitution with index 0, 3, 6, 9: 03 04 6B 0A, sum
    // 0x66 gives check 0x9A. Key word 0x0A6B0403 ^ 0x01020304 = 0x0B690707; the key follows.
    PacketCipher cipher(handSettings());
    PacketBuffer packet = plainPacket(8, 2, 100);
    // A first packet gains the 4-byte start key, so 8 plain bytes become 12 and the return value
    // is the wire size.
    ASSERT_EQ(12, cipher.encryptBuffer(packet.data(), 8));
    const std::uint8_t expected[12] = {0x0C, 0x00, 0x9A, 0x63, 0x07, 0x07,
                                       0x69, 0x0B, 0x04, 0x03, 0x02, 0x01};
    // The size field 0x000C counts the appended key. The key word 0x0B690707 is stored least
    // significant byte first at offset 4, and the start key follows at offset 8.
    EXPECT_EQ(0, std::memcmp(expected, packet.data(), sizeof expected));
    // Next key: (0x0B69 * 0x10001 + 0x100) high half, (0x0707 * 0x10001 + 0x100) >> 16.
    EXPECT_EQ(0x0B690707u ^ 0xA5A5A5A5u, cipher.sendKey());
    // Encrypting touches only the send side, so the receive key is still the start key.
    EXPECT_EQ(0x01020304u, cipher.receiveKey());
    // The send index has advanced by all 12 wire bytes, the key included.
    EXPECT_EQ(12, cipher.sendIndex());
    EXPECT_EQ(1u, cipher.packetsSent());
}

// Builds new ciphers for every size, so each packet is a first packet and carries the key.
TEST(PacketCipher, FirstPacketOfEverySizeRoundTripsWithTheKeyInClear) {
    const PacketCipherSettings settings = test_support::makeTestCipherSettings();
    // The upper bound leaves room for the 4-byte key, so the wire size never exceeds
    // MAX_PACKET_SIZE.
    for (int size = PACKET_HEAD_SIZE; size <= MAX_PACKET_SIZE - PACKET_KEY_SIZE; ++size) {
        PacketCipher client(settings);
        ServerCipher server(settings);
        const PacketBuffer plain = plainPacket(size, 7, 9, size);
        PacketBuffer wire = plain;
        ASSERT_EQ(size + 4, client.encryptBuffer(wire.data(), static_cast<std::uint16_t>(size)));
        std::uint32_t keyInClear;
        // The key is read from offset 8, directly after the head and ahead of the body, and must
        // equal the configured start key.
        std::memcpy(&keyInClear, wire.data() + 8, 4);
        ASSERT_EQ(settings.startKey, keyInClear);

        // The server is given the wire size (size + 4). It strips the key and reports the original
        // size along with the fact that a key was carried.
        const ServerCipher::Unscrambled result =
            server.unscramble(wire.data(), static_cast<std::uint16_t>(size + 4));
        ASSERT_EQ(size, result.size);
        ASSERT_TRUE(result.carriedKey);
        ASSERT_TRUE(result.checkMatched) << "size " << size;
        expectSameContent(plain, wire, size);
        // After the key exchange, both ends hold the same next key for the client-to-server
        // stream.
        ASSERT_EQ(client.sendKey(), server.receiveKey()) << "size " << size;
    }
}

TEST(PacketCipher, LaterPacketsOfEverySizeRoundTripOnOneConnectionBothWays) {
    const PacketCipherSettings settings = test_support::makeTestCipherSettings();
    PacketCipher client(settings);
    ServerCipher server(settings);
    // A logon packet goes first so that the start key is exchanged. Every packet in the loop is
    // therefore a later packet that carries no key.
    PacketBuffer logon = plainPacket(20, 1, 1);
    // The length returned by encryptBuffer (24 here, with the key) is passed straight to the
    // server as the wire size.
    server.unscramble(logon.data(), client.encryptBuffer(logon.data(), 20));

    // Runs up to MAX_PACKET_SIZE itself, since later packets do not grow.
    for (int size = PACKET_HEAD_SIZE; size <= MAX_PACKET_SIZE; ++size) {
        // The sub command carries the size, and salts 1 and 2 keep the upstream and downstream
        // bodies apart.
        const PacketBuffer up = plainPacket(size, 3, static_cast<std::uint16_t>(size), 1);
        PacketBuffer wire = up;
        ASSERT_EQ(size, client.encryptBuffer(wire.data(), static_cast<std::uint16_t>(size)));
        const ServerCipher::Unscrambled result =
            server.unscramble(wire.data(), static_cast<std::uint16_t>(size));
        ASSERT_FALSE(result.carriedKey);
        ASSERT_TRUE(result.checkMatched) << "size " << size;
        expectSameContent(up, wire, size);

        const PacketBuffer down = plainPacket(size, 4, static_cast<std::uint16_t>(size), 2);
        wire = down;
        server.scramble(wire.data(), static_cast<std::uint16_t>(size));
        ASSERT_EQ(size, client.decryptBuffer(wire.data(), static_cast<std::uint16_t>(size)));
        ASSERT_TRUE(client.lastCheckMatched()) << "size " << size;
        expectSameContent(down, wire, size);
    }
    // After every size in both directions, each direction's key and index agree on both ends, so
    // neither stream slipped at any length.
    EXPECT_EQ(server.sendKey(), client.receiveKey());
    EXPECT_EQ(server.sendIndex(), client.receiveIndex());
    EXPECT_EQ(client.sendKey(), server.receiveKey());
    EXPECT_EQ(client.sendIndex(), server.receiveIndex());
}

TEST(PacketCipher, PaddingIsRebuiltOnReceiveSoBothEndsKeepTheSameKey) {
    // Uses settings other than the defaults the other tests take.
    const PacketCipherSettings settings = test_support::makeTestCipherSettings(7);
    PacketCipher client(settings);
    ServerCipher server(settings);
    PacketBuffer logon = plainPacket(8, 1, 1);
    server.unscramble(logon.data(), client.encryptBuffer(logon.data(), 8));

    // 10 bytes: two padding bytes take part in the last key-stream word but are never sent.
    PacketBuffer packet = plainPacket(10, 5, 6);
    // 10 is not a multiple of 4, so the last key-stream word spans two bytes past the packet. The
    // sender sees 0xEE there and the receiver sees 0x11.
    packet[10] = packet[11] = 0xEE;  // whatever lies past the packet must not matter
    server.scramble(packet.data(), 10);
    packet[10] = packet[11] = 0x11;
    ASSERT_EQ(10, client.decryptBuffer(packet.data(), 10));
    EXPECT_TRUE(client.lastCheckMatched());
    // Equal keys after different trailing bytes show that the receiver rebuilt the padding instead
    // of reading it.
    EXPECT_EQ(server.sendKey(), client.receiveKey());
    expectSameContent(plainPacket(10, 5, 6), packet, 10);

    // A following upstream packet checks that the other direction stays in step too.
    PacketBuffer up = plainPacket(10, 5, 7);
    ASSERT_EQ(10, client.encryptBuffer(up.data(), 10));
    server.unscramble(up.data(), 10);
    EXPECT_EQ(client.sendKey(), server.receiveKey());
}

TEST(PacketCipher, WrongCheckByteIsFlaggedAndThePacketStillUnscrambled) {
    const PacketCipherSettings settings = test_support::makeTestCipherSettings();
    PacketCipher client(settings);
    ServerCipher server(settings);
    const PacketBuffer plain = plainPacket(30, 8, 8);
    PacketBuffer wire = plain;
    server.scramble(wire.data(), 30);
    // Flips one bit of the check byte at offset 2.
    wire[2] ^= 0x40;
    // The damaged packet is still decrypted to its full size and content; only the check flag
    // reports the damage.
    ASSERT_EQ(30, client.decryptBuffer(wire.data(), 30));
    EXPECT_FALSE(client.lastCheckMatched());
    expectSameContent(plain, wire, 30);
}

TEST(PacketCipher, ResetStartsAFreshStreamThatCarriesTheKeyAgain) {
    const PacketCipherSettings settings = test_support::makeTestCipherSettings();
    PacketCipher client(settings);
    PacketBuffer packet = plainPacket(16, 1, 1);
    // First packet: 16 + 4 bytes with the key.
    ASSERT_EQ(20, client.encryptBuffer(packet.data(), 16));
    packet = plainPacket(16, 1, 1);
    // Second packet: no key, so the size stays 16.
    ASSERT_EQ(16, client.encryptBuffer(packet.data(), 16));

    // Reset zeroes both indexes, both keys and the packet counter.
    client.reset();
    EXPECT_EQ(0, client.sendIndex());
    EXPECT_EQ(0, client.receiveIndex());
    EXPECT_EQ(0u, client.sendKey());
    EXPECT_EQ(0u, client.receiveKey());
    EXPECT_EQ(0u, client.packetsSent());

    // A server that has never seen this client accepts the next packet, because after reset it
    // again carries the key.
    ServerCipher server(settings);
    const PacketBuffer plain = plainPacket(16, 1, 2);
    packet = plain;
    ASSERT_EQ(20, client.encryptBuffer(packet.data(), 16));
    const ServerCipher::Unscrambled result = server.unscramble(packet.data(), 20);
    EXPECT_TRUE(result.carriedKey);
    EXPECT_TRUE(result.checkMatched);
    expectSameContent(plain, packet, 16);
}

TEST(PacketCipher, SizesThatWouldOverflowTheBufferAreRefusedUntouched) {
    PacketCipher client(test_support::makeTestCipherSettings());
    PacketBuffer packet = plainPacket(MAX_PACKET_SIZE, 1, 1);
    const PacketBuffer before = packet;
    // The first packet grows by the key: 4093 bytes would become 4097.
    EXPECT_EQ(0, client.encryptBuffer(packet.data(), MAX_PACKET_SIZE - 3));
    // Seven bytes cannot hold the head.
    EXPECT_EQ(0, client.encryptBuffer(packet.data(), 7));
    // Sizes above the maximum and below the head are refused on decrypt as well.
    EXPECT_EQ(0, client.decryptBuffer(packet.data(), MAX_PACKET_SIZE + 1));
    EXPECT_EQ(0, client.decryptBuffer(packet.data(), 7));
    // The buffer is unchanged and nothing was counted, so each size is checked before any byte is
    // touched.
    EXPECT_EQ(before, packet);
    EXPECT_EQ(0u, client.packetsSent());
}

TEST(PacketCipherSettings, OnlyAPermutationWithItsInverseIsValid) {
    // Default-constructed settings are invalid.
    EXPECT_FALSE(PacketCipherSettings{}.isValid());
    PacketCipherSettings settings = test_support::makeTestCipherSettings();
    EXPECT_TRUE(settings.isValid());

    std::array<std::uint8_t, 256> repeated = settings.sendTable;
    // A repeated send entry stops the table being a permutation.
    repeated[1] = repeated[0];
    EXPECT_FALSE(PacketCipherSettings::fromSendTable(repeated, 1, 2, 3, 4).isValid());

    // Swapping two receive entries breaks the inverse relation to the send table.
    std::swap(settings.receiveTable[3], settings.receiveTable[4]);
    EXPECT_FALSE(settings.isValid());
    // Installing refuses invalid settings and accepts valid ones. The installed copy can then be
    // read back and compared.
    EXPECT_FALSE(installPacketCipherSettings(settings));
    EXPECT_TRUE(installPacketCipherSettings(test_support::makeTestCipherSettings(5)));
    PacketCipherSettings installed;
    ASSERT_TRUE(installedPacketCipherSettings(&installed));
    EXPECT_EQ(test_support::makeTestCipherSettings(5).sendTable, installed.sendTable);
}
