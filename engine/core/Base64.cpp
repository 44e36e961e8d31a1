/*
 * Decodes base64 text into a new malloc'ed buffer that the caller takes over. sextetOf maps one
 * character to its 6-bit value. decodeInto packs those values four at a time into three bytes and
 * finishes a group cut short by '='. base64Decode bounds the input length, sizes and allocates the
 * buffer, runs decodeInto and hands the buffer out only when at least one byte was decoded.
 */
#include "engine/core/Base64.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "engine/core/MallocBuffer.h"

namespace engine {

namespace {

// Real sextets run 0 to 63, so -1 cannot be mistaken for one.
constexpr int kNotInAlphabet = -1;

int sextetOf(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return kNotInAlphabet;
}

// Decodes into out (room for inLength * 3 / 4 + 1 bytes); false on a lone padded character.
bool decodeInto(const unsigned char* in, unsigned int inLength, unsigned char* out,
                size_t* written) {
    uint32_t bits = 0;
    int pending = 0;
    size_t n = 0;
    bool padded = false;
    for (unsigned int i = 0; i < inLength; ++i) {
        if (in[i] == '=') {
            padded = true;
            break;
        }
        const int sextet = sextetOf(in[i]);
        if (sextet == kNotInAlphabet) {
            continue;
        }
        bits = (bits << 6) | static_cast<uint32_t>(sextet);
        // Four sextets fill 24 bits that split into three bytes: "TWFu" gives 19, 22, 5, 46, so
        // bits is 0x4D616E and the bytes are 0x4D, 0x61, 0x6E.
        if (++pending == 4) {
            out[n++] = static_cast<unsigned char>(bits >> 16);
            out[n++] = static_cast<unsigned char>(bits >> 8);
            out[n++] = static_cast<unsigned char>(bits);
            bits = 0;
            pending = 0;
        }
    }
    if (padded) {
        switch (pending) {
            case 1:
                std::fputs("base64Decode: encoding incomplete: at least 2 bits missing", stderr);
                return false;
            case 2:
                // Two sextets are 12 bits and give one byte, dropping the low 4: "TQ==" gives bits
                // 0x4D0 and the byte 0x4D.
                out[n++] = static_cast<unsigned char>(bits >> 4);
                break;
            case 3:
                // Three sextets are 18 bits and give two bytes, dropping the low 2.
                out[n++] = static_cast<unsigned char>(bits >> 10);
                out[n++] = static_cast<unsigned char>(bits >> 2);
                break;
            default:
                break;
        }
    }
    *written = n;
    return true;
}

}  // namespace

int base64Decode(const unsigned char* in, unsigned int inLength, unsigned char** out) {
    *out = nullptr;
    // Longer text could decode to more bytes than the int result can count.
    constexpr unsigned int kMaxInLength = static_cast<unsigned int>(INT_MAX) / 3 * 4;
    if (!in || inLength > kMaxInLength) {
        return 0;
    }
    // Every 4 characters yield at most 3 bytes. The product is taken in size_t so that multiplying
    // by 3 cannot wrap in unsigned int.
    MallocBuffer<unsigned char> buffer = mallocBytes(static_cast<size_t>(inLength) * 3 / 4 + 1);
    if (!buffer) {
        return 0;
    }
    size_t written = 0;
    if (!decodeInto(in, inLength, buffer.get(), &written)) {
        std::fputs("Base64Utils: error decoding", stdout);
        return 0;
    }
    // Empty input, or text of skipped characters only, gives no bytes and counts as a failure,
    // with *out left null.
    if (written == 0) {
        return 0;
    }
    *out = buffer.release();
    return static_cast<int>(written);
}

}  // namespace engine
