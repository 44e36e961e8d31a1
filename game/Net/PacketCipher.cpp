/*
 * Scrambles and unscrambles packets in place, one continuous stream per direction. encryptBuffer
 * substitutes each byte from offset 4 while summing the plain bytes for the check byte, then XORs
 * 32-bit words with a key that computeNextKey derives from each cipher word, and writes the clear
 * head back; decryptBuffer undoes the key stream first and the substitution second. The indexes
 * and keys carry over from packet to packet, so every packet of a direction must pass through in
 * order, and reset() starts a connection over.
 */
#include "game/Net/PacketCipher.h"

#include <cstddef>
#include <cstring>

#include "game/Net/NetLog.h"
#include "game/Net/PacketRecords.h"

namespace {

// The scrambled part of a packet starts after wSize, cbCheck and cbVersion.
constexpr int kScrambledOffset = 4;

std::uint32_t loadWord(const std::uint8_t* at) {
    std::uint32_t word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

void storeWord(std::uint8_t* at, std::uint32_t word) { std::memcpy(at, &word, sizeof word); }

// Bytes that pad a packet to the scrambler's 32-bit words; they never go on the wire.
int paddingOf(int size) { return (4 - size % 4) % 4; }

}  // namespace

PacketCipher::PacketCipher(const PacketCipherSettings& settings) : _settings(settings) {}

void PacketCipher::reset() {
    _sendIndex = 0;
    _receiveIndex = 0;
    _sendKey = 0;
    _receiveKey = 0;
    _packetsSent = 0;
}

std::uint32_t PacketCipher::computeNextKey(std::uint32_t cipherWord) const {
    // Each 16-bit half is multiplied and added in wrapping 32-bit arithmetic; the new key takes
    // the upper 16 bits of each half's result, the high half's on top, and is then XORed with the
    // mask.
    const std::uint32_t low = (cipherWord & 0xFFFFu) * _settings.multiplier + _settings.addend;
    const std::uint32_t high = (cipherWord >> 16) * _settings.multiplier + _settings.addend;
    return ((high & 0xFFFF0000u) | (low >> 16)) ^ _settings.mask;
}

std::uint16_t PacketCipher::encryptBuffer(std::uint8_t* buffer, std::uint16_t size) {
    const bool firstPacket = _packetsSent == 0;
    // The first packet grows by the 4 clear key bytes, so its limit is 4092, and the bytes sent
    // never exceed MAX_PACKET_SIZE.
    const int limit = firstPacket ? MAX_PACKET_SIZE - PACKET_KEY_SIZE : MAX_PACKET_SIZE;
    if (size < PACKET_HEAD_SIZE || size > limit) return 0;

    const int padding = paddingOf(size);
    // The padding is zeroed so the last word scrambled is whole.
    std::memset(buffer + size, 0, padding);

    std::uint8_t sum = 0;
    // The index steps by 3 and wraps at 256, carrying over to the next packet. Example: plain
    // bytes summing to 0x105 leave sum 0x05, so cbCheck is 0xFB and the plain sum plus the check
    // byte is 0 mod 256.
    for (int i = kScrambledOffset; i < size; ++i) {
        const std::uint8_t plain = buffer[i];
        sum = static_cast<std::uint8_t>(sum + plain);
        buffer[i] = _settings.sendTable[static_cast<std::uint8_t>(plain + _sendIndex)];
        _sendIndex = static_cast<std::uint8_t>(_sendIndex + 3);
    }

    // Only the first 4 bytes of this copy are written back below, so the substituted command
    // identifiers in it go unused.
    tagPacketHead head;
    std::memcpy(&head, buffer, sizeof head);
    head.wSize = size;
    head.cbCheck = static_cast<std::uint8_t>(-sum);
    head.cbVersion = PACKET_VERSION;

    // The receive key starts from the same value, so the server's replies on this connection are
    // unscrambled from it.
    if (firstPacket) {
        _sendKey = _settings.startKey;
        _receiveKey = _settings.startKey;
    }
    std::uint32_t key = _sendKey;
    // The padding bytes are scrambled too, but only size bytes go on the wire; the receiver
    // rebuilds their scrambled form from its own key.
    for (int at = kScrambledOffset; at < size + padding; at += 4) {
        const std::uint32_t cipherWord = loadWord(buffer + at) ^ key;
        storeWord(buffer + at, cipherWord);
        key = computeNextKey(cipherWord);
    }
    std::memcpy(buffer, &head, kScrambledOffset);

    std::uint16_t sent = size;
    if (firstPacket) {
        // The regions overlap, hence memmove; the body moves up 4 bytes, the key goes in clear
        // after the head, and wSize grows. Example: size 20 is sent as 24.
        std::memmove(buffer + PACKET_HEAD_SIZE + PACKET_KEY_SIZE, buffer + PACKET_HEAD_SIZE,
                     size - PACKET_HEAD_SIZE);
        storeWord(buffer + PACKET_HEAD_SIZE, _settings.startKey);
        sent = static_cast<std::uint16_t>(size + PACKET_KEY_SIZE);
        std::memcpy(buffer, &sent, sizeof sent);
    }
    ++_packetsSent;
    _sendKey = key;
    return sent;
}

std::uint16_t PacketCipher::decryptBuffer(std::uint8_t* buffer, std::uint16_t size) {
    if (size < PACKET_HEAD_SIZE || size > MAX_PACKET_SIZE) return 0;

    const int padding = paddingOf(size);
    std::memset(buffer + size, 0, padding);
    const int end = size + padding;

    // Each next key comes from the word as received, before it is unscrambled, mirroring the
    // sender.
    for (int at = kScrambledOffset; at < end; at += 4) {
        if (padding != 0 && at + 4 == end) {
            // The sender scrambled zeros here and kept the result; XOR with the same key
            // gives back exactly the key's bytes, so the whole cipher word can be rebuilt.
            std::uint8_t keyBytes[4];
            storeWord(keyBytes, _receiveKey);
            for (int j = 4 - padding; j < 4; ++j) buffer[at + j] = keyBytes[j];
        }
        const std::uint32_t cipherWord = loadWord(buffer + at);
        const std::uint32_t next = computeNextKey(cipherWord);
        storeWord(buffer + at, cipherWord ^ _receiveKey);
        _receiveKey = next;
    }

    // Starting from the received check byte and adding every plain byte gives 0 when the packet
    // arrived as sent.
    std::uint8_t check = buffer[offsetof(tagPacketHead, cbCheck)];
    for (int i = kScrambledOffset; i < size; ++i) {
        const std::uint8_t substituted = _settings.receiveTable[buffer[i]];
        const std::uint8_t plain = static_cast<std::uint8_t>(substituted - _receiveIndex);
        _receiveIndex = static_cast<std::uint8_t>(_receiveIndex + 3);
        buffer[i] = plain;
        check = static_cast<std::uint8_t>(check + plain);
    }
    _lastCheckMatched = check == 0;
    if (!_lastCheckMatched) netLog("校验码错误\n");
    return size;
}
