#pragma once
// The MD5 message digest (RFC 1321). Passwords travel to the servers as the 32 lower-case
// hexadecimal characters of their unsalted MD5, because the servers compare exactly that; the
// digest is as good as the password itself, so it is never logged or stored.

#include <cstddef>
#include <cstdint>

constexpr int MD5_DIGEST_SIZE = 16;
// The hexadecimal form of a digest and its terminating zero.
constexpr int MD5_TEXT_SIZE = 2 * MD5_DIGEST_SIZE + 1;

struct MD5Context {
    std::uint32_t lengthLow;   // message length in bytes, modulo 2^29
    std::uint32_t lengthHigh;  // message length in bits, divided by 2^32
    std::uint32_t state[4];    // the chaining values
    std::uint8_t block[64];    // bytes waiting for a whole block
    std::uint32_t words[16];   // the decoded block being processed
};

void md5Init(MD5Context* context);
void md5Update(MD5Context* context, const void* data, std::size_t length);
// Writes the 16-byte digest and clears the whole context.
void md5Final(std::uint8_t digest[MD5_DIGEST_SIZE], MD5Context* context);
// Runs the block function over the whole 64-byte blocks of data (a trailing part is ignored).
void md5Transform(MD5Context* context, const void* data, std::size_t length);

// The raw digest of one buffer.
void md5Digest(const void* data, std::size_t length, std::uint8_t digest[MD5_DIGEST_SIZE]);

// The lower-case hexadecimal form of the digest of a password, zero-terminated, as the logon
// commands carry it.
void passwordDigestText(const void* password, std::size_t length, char text[MD5_TEXT_SIZE]);
