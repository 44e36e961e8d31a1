#pragma once
// Inflating zlib and gzip data, and the engine's compressed-image container ECZ.
//
// ECZ layout (multi-byte fields big-endian): "ECZ" and '!' (plain) or 'p' (scrambled) at 0,
// compression type (u16, 0 = zlib) at 4, version (u16) at 6, a reserved u32 at 8, the
// uncompressed length (u32) at 12, one zlib stream from 16. In the scrambled form every
// whole little-endian 32-bit word from offset 12 on is XORed with a key stream derived from a
// process-wide scramble key, which must be set with setECZScrambleKey before such a
// container can be read.
//
// Threads: every call may run on any thread at once (images decode on the main thread and on
// the texture loader's thread). The key stream is built once, on first use, under
// std::call_once; the key itself is set once at start-up and never changes afterwards.

#include <sys/types.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

class ZipUtils {
  public:
    // Nothing inflates to more than this: image data comes from servers and must not be able
    // to take all memory. Larger output fails as a memory error.
    static constexpr ssize_t kMaxInflatedSize = 64 * 1024 * 1024;
    // The first buffer of inflateMemory.
    static constexpr ssize_t kDefaultInflateHint = 256 * 1024;

    // Inflates a zlib or gzip stream (the header is detected) into a new malloc'ed buffer that
    // starts at outLengthHint bytes and doubles while it fills, up to kMaxInflatedSize.
    // Returns the zlib status: 0 with *out and *outLength set on success; on failure a
    // negative status (data error for corrupt or truncated input, memory error when the
    // output would pass the limit) with *out null and *outLength 0. Bytes after the end of
    // the stream are ignored.
    static int inflateMemoryWithHint(const unsigned char* in, ssize_t inLength, unsigned char** out,
                                     ssize_t* outLength, ssize_t outLengthHint);
    // The same, returning the number of bytes produced; 0 and a null *out on failure.
    static ssize_t inflateMemoryWithHint(const unsigned char* in, ssize_t inLength,
                                         unsigned char** out, ssize_t outLengthHint);
    // With a first buffer of kDefaultInflateHint bytes.
    static ssize_t inflateMemory(const unsigned char* in, ssize_t inLength, unsigned char** out);

    // At least 16 bytes starting with "ECZ!" or "ECZp".
    static bool isECZBuffer(const unsigned char* buffer, ssize_t length);
    // At least 2 bytes starting with 0x1F 0x8B.
    static bool isGZipBuffer(const unsigned char* buffer, ssize_t length);

    // Decodes an ECZ container into a new malloc'ed buffer in *out and returns its length.
    // -1 and a null *out when the header is invalid (plain: type 0, version 0 to 2; scrambled:
    // type 0, version 0), the input is shorter than the header, a scrambled container arrives
    // before a key was set, the declared length passes kMaxInflatedSize, or the stream does
    // not inflate to exactly the declared length. A scrambled container is descrambled in
    // place: the caller's buffer changes.
    static int inflateECZBuffer(unsigned char* buffer, ssize_t length, unsigned char** out);

    // Number of words in the scramble table.
    static constexpr size_t kScrambleTableWords = 1024;

    // Sets the process-wide scramble key: four key words and the table's initial content
    // (kScrambleTableWords words), both as the tool that writes scrambled containers uses
    // them. Call once at start-up, before images load. Returns false (and keeps the first
    // key) when a different key was already set or the table has the wrong size.
    static bool setECZScrambleKey(const std::array<uint32_t, 4>& key,
                                  const std::vector<uint32_t>& initialTable);
};

}  // namespace engine
