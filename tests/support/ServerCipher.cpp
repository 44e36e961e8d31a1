/*
 * Unscrambles packets received from the client and scrambles packets sent back, keeping one key
 * stream per direction and a rolling table index per direction. The first call to unscramble must
 * carry the key. That key seeds both the send and the receive stream. Each direction works in two
 * layers: a byte table with an index that rises by 3 per byte, and a XOR over 4-byte words whose
 * next key is derived from each cipher word. Bytes 0–3 are a header: size, check byte and a fixed
 * byte. Both layers start at byte 4.
 */
#include "tests/support/ServerCipher.h"

#include "tests/support/LittleEndian.h"

#include <cstring>

namespace test_support {

ServerCipher::ServerCipher(const PacketCipherSettings& settings) : _settings(settings) {}

// Each 16-bit half of the word is multiplied and offset on its own, and the top 16 bits of each
// result are kept. The two halves are joined and XORed with the mask. The next key is derived from
// the cipher word, not the plain one, so sender and receiver advance alike.
std::uint32_t ServerCipher::nextKey(std::uint32_t word) const {
    const std::uint32_t lowPart = (word & 0xFFFF) * _settings.multiplier + _settings.addend;
    const std::uint32_t highPart = (word >> 16) * _settings.multiplier + _settings.addend;
    return (lowPart >> 16 | (highPart >> 16) << 16) ^ _settings.mask;
}

ServerCipher::Unscrambled ServerCipher::unscramble(std::uint8_t* packet, std::uint16_t wireSize) {
    Unscrambled result;
    std::uint16_t size = wireSize;
    if (!_keyReceived) {
        // Too short to hold the key: the default result is returned and the next packet is still
        // taken as the key carrier.
        if (wireSize < 12) return result;
        const std::uint32_t key = readLe32(packet + 8);
        // Drops the 4 key bytes at offset 8 and rewrites the size in the header, so the rest of
        // the code sees the packet without them.
        std::memmove(packet + 8, packet + 12, wireSize - 12);
        size = static_cast<std::uint16_t>(wireSize - 4);
        writeLe16(packet, size);
        _sendKey = _receiveKey = key;
        _keyReceived = true;
        result.carriedKey = true;
    }

    // The words of the key stream; a last partial word is completed with the key's own bytes,
    // which is what the sender's zero padding became.
    for (int at = 4; at < size; at += 4) {
        std::uint8_t word[4];
        for (int j = 0; j < 4; ++j)
            word[j] = at + j < size ? packet[at + j] : (_receiveKey >> (8 * j)) & 0xFF;
        const std::uint32_t cipherWord = readLe32(word);
        const std::uint32_t plainWord = cipherWord ^ _receiveKey;
        _receiveKey = nextKey(cipherWord);
        for (int j = 0; j < 4 && at + j < size; ++j) packet[at + j] = (plainWord >> (8 * j)) & 0xFF;
    }

    // The check byte makes the plain bytes sum to 0 modulo 256. For example, plain bytes summing
    // to 0x05 are sent with 0xFB in byte 2, and 0x05 + 0xFB = 0x100.
    std::uint8_t sum = 0;
    for (int i = 4; i < size; ++i) {
        const std::uint8_t plain =
            static_cast<std::uint8_t>(_settings.receiveTable[packet[i]] - _receiveIndex);
        _receiveIndex = static_cast<std::uint8_t>(_receiveIndex + 3);
        packet[i] = plain;
        sum = static_cast<std::uint8_t>(sum + plain);
    }
    result.size = size;
    result.checkMatched = static_cast<std::uint8_t>(sum + packet[2]) == 0;
    return result;
}

// Runs the layers of unscramble in reverse order: the table first, then the word XOR. The size and
// check byte are written between the two layers, over bytes the XOR never touches.
void ServerCipher::scramble(std::uint8_t* packet, std::uint16_t size) {
    std::uint8_t sum = 0;
    for (int i = 4; i < size; ++i) {
        sum = static_cast<std::uint8_t>(sum + packet[i]);
        packet[i] = _settings.sendTable[static_cast<std::uint8_t>(packet[i] + _sendIndex)];
        _sendIndex = static_cast<std::uint8_t>(_sendIndex + 3);
    }
    writeLe16(packet, size);
    packet[2] = static_cast<std::uint8_t>(0 - sum);
    packet[3] = 0x63;
    for (int at = 4; at < size; at += 4) {
        // A last partial word is zero-padded, and only the bytes inside the packet are written
        // back.
        std::uint8_t word[4] = {0, 0, 0, 0};
        for (int j = 0; j < 4 && at + j < size; ++j) word[j] = packet[at + j];
        const std::uint32_t cipherWord = readLe32(word) ^ _sendKey;
        _sendKey = nextKey(cipherWord);
        writeLe32(word, cipherWord);
        for (int j = 0; j < 4 && at + j < size; ++j) packet[at + j] = word[j];
    }
}

}  // namespace test_support
