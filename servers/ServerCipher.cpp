/*
 * Scrambles and unscrambles room packets in place with two layers: a byte substitution whose
 * offset moves on three for each byte, and a 32-bit key stream XORed over 4-byte words from the
 * main command onwards. The first packet received carries the start key after its head;
 * unscramble() takes it out and seeds both directions with it, so that packet must come in before
 * scramble() is used. Sending substitutes then XORs; receiving undoes the XOR, then the
 * substitution. Both layers carry state from packet to packet, so packets must pass through in the
 * order they travel.
 */
#include "servers/ServerCipher.h"

#include <algorithm>
#include <cstring>

#include "servers/ServerPackets.h"
#include "servers/WireBytes.h"

namespace servers {

namespace {

constexpr std::uint8_t kIndexStep = 3;

}  // namespace

ServerCipher::ServerCipher(const PacketCipherSettings& settings)
    : _sendTable(settings.sendTable),
      _multiplier(settings.multiplier),
      _addend(settings.addend),
      _mask(settings.mask) {
    for (int x = 0; x < 256; ++x) _receiveTable[_sendTable[x]] = static_cast<std::uint8_t>(x);
}

std::uint32_t ServerCipher::nextKey(std::uint32_t word) const {
    // Each 16-bit half of the word goes through the same multiply-add, wrapping at 32 bits; the
    // top 16 bits of each result become that half of the next key, which is then XORed with the
    // mask.
    const std::uint32_t lowPart = (word & 0xFFFF) * _multiplier + _addend;
    const std::uint32_t highPart = (word >> 16) * _multiplier + _addend;
    return (lowPart >> 16 | (highPart >> 16) << 16) ^ _mask;
}

ServerCipher::Unscrambled ServerCipher::unscramble(std::uint8_t* packet, std::uint16_t wireSize) {
    Unscrambled result;
    std::uint16_t size = wireSize;
    if (!_keyReceived) {
        // Too short to hold the key: the default result comes back, and the next packet is again
        // read as the first.
        if (wireSize < kPacketHeadBytes + kStartKeyBytes) return result;
        // The key is cut out and the head's size rewritten, so the rest of the code sees an
        // ordinary packet.
        const std::uint32_t key = getLe32(packet + kPacketHeadBytes);
        std::memmove(packet + kPacketHeadBytes, packet + kPacketHeadBytes + kStartKeyBytes,
                     wireSize - kPacketHeadBytes - kStartKeyBytes);
        size = static_cast<std::uint16_t>(wireSize - kStartKeyBytes);
        putLe16(packet + kHeadSizeAt, size);
        _sendKey = _receiveKey = key;
        _keyReceived = true;
        result.carriedKey = true;
    }

    // The words of the key stream; a last partial word is completed with the key's own bytes,
    // which is what the sender's zero padding became.
    for (int at = kHeadMainAt; at < size; at += 4) {
        std::uint8_t word[4];
        for (int j = 0; j < 4; ++j)
            word[j] = at + j < size ? packet[at + j] : (_receiveKey >> (8 * j)) & 0xFF;
        const std::uint32_t cipherWord = getLe32(word);
        const std::uint32_t plainWord = cipherWord ^ _receiveKey;
        // The next key comes from the cipher word, as on the sending side, so both ends stay in
        // step.
        _receiveKey = nextKey(cipherWord);
        for (int j = 0; j < 4 && at + j < size; ++j) packet[at + j] = (plainWord >> (8 * j)) & 0xFF;
    }

    std::uint8_t sum = 0;
    for (int i = kHeadMainAt; i < size; ++i) {
        const std::uint8_t plain =
            static_cast<std::uint8_t>(_receiveTable[packet[i]] - _receiveIndex);
        // The offset runs on across packets and wraps: starting from 0, after 86 bytes it is 258
        // mod 256 = 2.
        _receiveIndex = static_cast<std::uint8_t>(_receiveIndex + kIndexStep);
        packet[i] = plain;
        sum = static_cast<std::uint8_t>(sum + plain);
    }
    result.size = size;
    // The sender stores minus the sum of the plain bytes, so an intact packet brings the total to
    // zero mod 256.
    result.checkMatched = static_cast<std::uint8_t>(sum + packet[kHeadCheckAt]) == 0;
    return result;
}

void ServerCipher::scramble(std::uint8_t* packet, std::uint16_t size) {
    std::uint8_t sum = 0;
    for (int i = kHeadMainAt; i < size; ++i) {
        sum = static_cast<std::uint8_t>(sum + packet[i]);
        // Substitution comes before the key stream here, the reverse order of unscramble().
        packet[i] = _sendTable[static_cast<std::uint8_t>(packet[i] + _sendIndex)];
        _sendIndex = static_cast<std::uint8_t>(_sendIndex + kIndexStep);
    }
    putLe16(packet + kHeadSizeAt, size);
    packet[kHeadCheckAt] = static_cast<std::uint8_t>(0 - sum);
    packet[kHeadVersionAt] = kPacketVersion;
    for (int at = kHeadMainAt; at < size; at += 4) {
        std::uint8_t word[4] = {0, 0, 0, 0};
        for (int j = 0; j < 4 && at + j < size; ++j) word[j] = packet[at + j];
        const std::uint32_t cipherWord = getLe32(word) ^ _sendKey;
        _sendKey = nextKey(cipherWord);
        putLe32(word, cipherWord);
        for (int j = 0; j < 4 && at + j < size; ++j) packet[at + j] = word[j];
    }
}

std::vector<std::uint8_t> ServerCipher::scramblePacket(std::uint16_t mainCmd, std::uint16_t subCmd,
                                                       const std::vector<std::uint8_t>& body) {
    std::vector<std::uint8_t> packet(kPacketHeadBytes + body.size());
    putLe16(&packet[kHeadMainAt], mainCmd);
    putLe16(&packet[kHeadSubAt], subCmd);
    std::copy(body.begin(), body.end(), packet.begin() + kPacketHeadBytes);
    scramble(packet.data(), static_cast<std::uint16_t>(packet.size()));
    return packet;
}

std::optional<PeerPacket> ServerCipher::unscramblePacket(std::uint8_t* packet,
                                                         std::uint16_t wireSize) {
    const Unscrambled plain = unscramble(packet, wireSize);
    if (plain.size < kPacketHeadBytes) return std::nullopt;
    PeerPacket taken;
    taken.mainCmd = getLe16(packet + kHeadMainAt);
    taken.subCmd = getLe16(packet + kHeadSubAt);
    taken.body.assign(packet + kPacketHeadBytes, packet + plain.size);
    // wireSize stays as received, so on the first packet it still counts the start key's bytes.
    taken.wireSize = wireSize;
    taken.checkMatched = plain.checkMatched;
    taken.carriedKey = plain.carriedKey;
    return taken;
}

}  // namespace servers
