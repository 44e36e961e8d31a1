/*
 * Computes MD5 digests. md5Init sets the chaining state. md5Update gathers input into 64-byte
 * blocks and runs transformBlock on each full one. md5Final appends the 0x80 padding and the
 * 64-bit bit count to close the last block, writes the state little-endian and wipes the context.
 * md5Digest chains the three for one buffer, and passwordDigestText turns its digest into 32
 * lowercase hex characters and a terminator. A context is all zeros after md5Final and needs
 * md5Init again before reuse.
 */
#include "game/Net/MD5.h"

#include <cstring>

namespace {

// Per-round shift amounts and the sine-derived constants of RFC 1321.
constexpr int kShift[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};
constexpr std::uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

constexpr std::size_t kBlockSize = 64;
// The length field at the end of the last block.
constexpr std::size_t kLengthFieldOffset = 56;

// n here ranges from 4 to 23, so neither shift reaches 32.
std::uint32_t rotateLeft(std::uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

void encodeLittleEndian(std::uint8_t* out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

void transformBlock(MD5Context* context, const std::uint8_t* block) {
    std::uint32_t* x = context->words;
    // Words are assembled little-endian byte by byte, so the result does not depend on the host's
    // byte order.
    for (int i = 0; i < 16; ++i)
        x[i] = static_cast<std::uint32_t>(block[4 * i]) |
               static_cast<std::uint32_t>(block[4 * i + 1]) << 8 |
               static_cast<std::uint32_t>(block[4 * i + 2]) << 16 |
               static_cast<std::uint32_t>(block[4 * i + 3]) << 24;

    std::uint32_t a = context->state[0], b = context->state[1], c = context->state[2],
                  d = context->state[3];
    for (int step = 0; step < 64; ++step) {
        const int round = step / 16;
        std::uint32_t f;
        int index;
        switch (round) {
            case 0:
                f = (b & c) | (~b & d);
                index = step;
                break;
            case 1:
                f = (d & b) | (~d & c);
                // Example: step 16 reads word (80 + 1) % 16 = 1, and step 17 reads word 6.
                index = (5 * step + 1) % 16;
                break;
            case 2:
                f = b ^ c ^ d;
                index = (3 * step + 5) % 16;
                break;
            default:
                f = c ^ (b | ~d);
                index = (7 * step) % 16;
                break;
        }
        const std::uint32_t rotated =
            rotateLeft(a + f + kSine[step] + x[index], kShift[round][step % 4]);
        // The four registers rotate one place each step, with only b taking the newly mixed value.
        a = d;
        d = c;
        c = b;
        b = b + rotated;
    }
    // The block's result is added to the chaining state, not stored in its place.
    context->state[0] += a;
    context->state[1] += b;
    context->state[2] += c;
    context->state[3] += d;
}

}  // namespace

void md5Init(MD5Context* context) {
    std::memset(context, 0, sizeof *context);
    context->state[0] = 0x67452301;
    context->state[1] = 0xefcdab89;
    context->state[2] = 0x98badcfe;
    context->state[3] = 0x10325476;
}

void md5Transform(MD5Context* context, const void* data, std::size_t length) {
    const std::uint8_t* bytes = static_cast<const std::uint8_t*>(data);
    // Only whole blocks are processed here; md5Update keeps any trailing partial block in
    // context->block.
    for (std::size_t at = 0; at + kBlockSize <= length; at += kBlockSize)
        transformBlock(context, bytes + at);
}

void md5Update(MD5Context* context, const void* data, std::size_t length) {
    const std::uint8_t* bytes = static_cast<const std::uint8_t*>(data);
    const std::uint32_t previous = context->lengthLow;
    // Bytes left in context->block from earlier calls; lengthLow modulo 64 holds because 2^29 is a
    // multiple of 64.
    std::size_t buffered = previous % kBlockSize;

    // lengthLow counts bytes modulo 2^29, so that lengthLow * 8 is the low word of the bit
    // count; every wrap carries into lengthHigh, which counts bits in units of 2^32.
    const std::uint64_t total = static_cast<std::uint64_t>(previous) + length;
    context->lengthLow = static_cast<std::uint32_t>(total & 0x1FFFFFFFu);
    // Example: a previous 0x1FFFFFFF plus 1 byte gives total 2^29, so lengthLow becomes 0 and
    // lengthHigh gains 1, that is 2^32 bits.
    context->lengthHigh += static_cast<std::uint32_t>(total >> 29);

    if (buffered > 0) {
        const std::size_t take = length < kBlockSize - buffered ? length : kBlockSize - buffered;
        std::memcpy(context->block + buffered, bytes, take);
        bytes += take;
        length -= take;
        buffered += take;
        // Too little to fill the buffered block: the bytes wait there for the next call.
        if (buffered < kBlockSize) return;
        transformBlock(context, context->block);
    }
    const std::size_t whole = length - length % kBlockSize;
    md5Transform(context, bytes, whole);
    // The tail shorter than a block is kept for the next call or for md5Final.
    std::memcpy(context->block, bytes + whole, length - whole);
}

void md5Final(std::uint8_t digest[MD5_DIGEST_SIZE], MD5Context* context) {
    std::uint8_t lengthField[8];
    // Taken before the padding changes lengthLow, so the field counts only the message's bits.
    encodeLittleEndian(lengthField, context->lengthLow << 3);
    encodeLittleEndian(lengthField + 4, context->lengthHigh);

    static const std::uint8_t kPadding[kBlockSize] = {0x80};
    const std::size_t buffered = context->lengthLow % kBlockSize;
    // Padding brings the count to 56 modulo 64 so the 8-byte length ends a block. Example: 3 bytes
    // buffered take 53 padding bytes; 60 buffered take 60, spilling into a second block.
    const std::size_t padLength = buffered < kLengthFieldOffset
                                      ? kLengthFieldOffset - buffered
                                      : kBlockSize + kLengthFieldOffset - buffered;
    md5Update(context, kPadding, padLength);
    // This update fills the block to exactly 64 bytes, so it is transformed and nothing stays
    // buffered.
    md5Update(context, lengthField, sizeof lengthField);

    for (int i = 0; i < 4; ++i) encodeLittleEndian(digest + 4 * i, context->state[i]);
    // The wipe clears the buffered input and the chaining state along with the counts.
    std::memset(context, 0, sizeof *context);
}

void md5Digest(const void* data, std::size_t length, std::uint8_t digest[MD5_DIGEST_SIZE]) {
    MD5Context context;
    md5Init(&context);
    md5Update(&context, data, length);
    md5Final(digest, &context);
}

void passwordDigestText(const void* password, std::size_t length, char text[MD5_TEXT_SIZE]) {
    static const char kHex[] = "0123456789abcdef";
    std::uint8_t digest[MD5_DIGEST_SIZE];
    md5Digest(password, length, digest);
    for (int i = 0; i < MD5_DIGEST_SIZE; ++i) {
        // High nibble first: digest byte 0xA5 becomes "a5".
        text[2 * i] = kHex[digest[i] >> 4];
        text[2 * i + 1] = kHex[digest[i] & 0x0F];
    }
    text[2 * MD5_DIGEST_SIZE] = '\0';
}
