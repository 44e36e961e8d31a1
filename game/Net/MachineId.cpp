/*
 * Builds the packed machine identifier record from a hexadecimal serial and renders any such
 * record as text. buildMachineId zeroes the record, sets its kind, keeps the serial's first 11
 * characters and stores the values of three 7-character pieces in the even-indexed slots of
 * dwValue. machineIdToString picks the text layout from dwKind. An empty text result becomes 32
 * zeros.
 */
#include "game/Net/MachineId.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

namespace {

// The serial is read in pieces of 7 hexadecimal characters (28 bits each).
constexpr std::size_t kPieceLength = 7;
constexpr int kPieceCount = 3;
// The text of kinds other than 0 and 1 starts here and runs at most to the record's end.
constexpr std::size_t kTextOffset = 16;
// 36 - 16 = 20 bytes, so stored text is never read past the record, even without a terminating
// zero.
constexpr std::size_t kTextRoom = sizeof(tagMachineID) - kTextOffset;
constexpr int kHexBytesOfRawKind = 12;
constexpr int kTextLength = MACHINE_ID_TEXT_SIZE - 1;

int hexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The value of the leading hexadecimal digits of piece `index` of the serial (0 when none).
std::uint32_t pieceValue(const char* serial, std::size_t serialLength, int index) {
    std::uint32_t value = 0;
    for (std::size_t i = index * kPieceLength; i < (index + 1) * kPieceLength && i < serialLength;
         ++i) {
        const int digit = hexDigitValue(serial[i]);
        if (digit < 0) break;
        value = value * 16 + static_cast<std::uint32_t>(digit);
    }
    return value;
}

void appendHex(char* text, std::size_t& length, const std::uint8_t* bytes, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        // Each call writes two digits and a zero, and the next call overwrites that zero.
        std::snprintf(text + length, 3, "%02X", bytes[i]);
        length += 2;
    }
}

}  // namespace

void buildMachineId(const char* serial, tagMachineID* id) {
    std::memset(id, 0, sizeof *id);
    id->dwKind = MACHINE_ID_KIND_SERIAL;
    if (!serial) return;
    // The length is capped at 21, so characters after the third piece are never read.
    const std::size_t length = strnlen(serial, kPieceLength * kPieceCount);
    std::memcpy(id->szSerialHead, serial,
                length < sizeof id->szSerialHead - 1 ? length : sizeof id->szSerialHead - 1);
    // Slots 1 and 3 keep the zero set by the memset.
    for (int piece = 0; piece < kPieceCount; ++piece)
        id->dwValue[piece * 2] = pieceValue(serial, length, piece);
}

char* machineIdToString(const tagMachineID& id, char* text) {
    // The copy lets the switch read the record at byte offsets.
    std::uint8_t bytes[sizeof(tagMachineID)];
    std::memcpy(bytes, &id, sizeof bytes);
    const char* storedText = reinterpret_cast<const char*>(bytes + kTextOffset);
    const std::size_t storedLength = strnlen(storedText, kTextRoom);

    std::size_t length = 0;
    switch (id.dwKind) {
        case 0:
        case 1:
            appendHex(text, length, bytes + kTextOffset, 16);
            break;
        case 2:
        case 3:
            std::memcpy(text, storedText, storedLength);
            length = storedLength;
            break;
        default: {
            // Hex bytes fill whatever room the text leaves. Stored text of 5 characters gives 13
            // bytes, capped to 12, so 24 + 5 = 29 characters. Stored text of 20 characters gives 6
            // bytes, so 12 + 20 = 32.
            std::size_t count = (kTextLength - storedLength) / 2;
            if (count > kHexBytesOfRawKind) count = kHexBytesOfRawKind;
            appendHex(text, length, bytes + sizeof id.dwKind, count);
            std::memcpy(text + length, storedText, storedLength);
            length += storedLength;
            break;
        }
    }
    if (length == 0) {
        std::memset(text, '0', kTextLength);
        length = kTextLength;
    }
    text[length] = '\0';
    return text;
}
