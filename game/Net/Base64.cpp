/*
 * Encodes bytes to Base64 with a small state machine. base64EncodeChunk emits each character as
 * soon as its six bits are known, keeping the leftover bits in state->pending and the byte
 * position in state->step. base64EncodeFinish pads the partial group and appends the final line
 * feed. base64EncodeToBuffer runs both over a scratch vector sized for the whole encoding, then
 * copies as much as fits into the caller's buffer.
 */
#include "game/Net/Base64.h"

#include <cstring>
#include <vector>

namespace {
// Complete 3-byte groups per output line: 18 groups are 72 characters.
constexpr int kGroupsPerLine = 18;
}  // namespace

void base64InitEncodeState(Base64EncodeState* state) {
    state->step = 0;
    state->pending = 0;
    state->groupsOnLine = 0;
}

char base64ValueToChar(int value) {
    static const char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    return value >= 0 && value < 64 ? kAlphabet[value] : '=';
}

int base64EncodeChunk(const void* input, int length, char* output, Base64EncodeState* state) {
    const std::uint8_t* bytes = static_cast<const std::uint8_t*>(input);
    char* out = output;
    for (int i = 0; i < length; ++i) {
        const std::uint8_t byte = bytes[i];
        switch (state->step) {
            // Example: byte 0x4D gives value 0x4D >> 2 = 19, 'T', and keeps (0x4D & 3) << 4 = 0x10
            // for the next character.
            case 0:
                *out++ = base64ValueToChar(byte >> 2);
                state->pending = static_cast<std::uint8_t>((byte & 0x03) << 4);
                state->step = 1;
                break;
            case 1:
                *out++ = base64ValueToChar(state->pending | (byte >> 4));
                state->pending = static_cast<std::uint8_t>((byte & 0x0F) << 2);
                state->step = 2;
                break;
            // The third byte completes two characters, so a full group writes four, plus a line
            // feed after every 18th group.
            default:
                *out++ = base64ValueToChar(state->pending | (byte >> 6));
                *out++ = base64ValueToChar(byte & 0x3F);
                state->step = 0;
                if (++state->groupsOnLine == kGroupsPerLine) {
                    *out++ = '\n';
                    state->groupsOnLine = 0;
                }
                break;
        }
    }
    return static_cast<int>(out - output);
}

int base64EncodeFinish(char* output, Base64EncodeState* state) {
    char* out = output;
    switch (state->step) {
        // One leftover byte yields two characters and "=="; two yield three characters and "=".
        // Example: the single byte 0x4D ends as "TQ==".
        case 1:
            *out++ = base64ValueToChar(state->pending);
            *out++ = '=';
            *out++ = '=';
            break;
        case 2:
            *out++ = base64ValueToChar(state->pending);
            *out++ = '=';
            break;
        default:
            break;
    }
    *out++ = '\n';
    return static_cast<int>(out - output);
}

int base64EncodeToBuffer(const void* input, int length, char* output, int outputSize) {
    if (outputSize <= 0) return 0;
    // Invalid input is encoded as empty, which still produces the single line feed.
    if (length < 0 || (!input && length > 0)) length = 0;
    // Four characters per group, a line feed per 18 groups, the final group and line feed.
    const std::size_t groups = static_cast<std::size_t>(length) / 3 + 1;
    std::vector<char> encoded(groups * 4 + groups / kGroupsPerLine + 2);

    Base64EncodeState state;
    base64InitEncodeState(&state);
    int encodedLength = base64EncodeChunk(input, length, encoded.data(), &state);
    encodedLength += base64EncodeFinish(encoded.data() + encodedLength, &state);

    // When the encoding does not fit, outputSize - 1 characters are kept, so the zero fill always
    // leaves a terminator.
    const int kept = encodedLength < outputSize ? encodedLength : outputSize - 1;
    std::memcpy(output, encoded.data(), kept);
    std::memset(output + kept, 0, outputSize - kept);
    return kept;
}
