/*
 * Inflates zlib or gzip memory into a growing malloc'ed buffer and decodes ECZ containers.
 * Decoding checks the header, descrambles in place when the container is marked 'p', then
 * uncompresses to exactly the declared length. Output size is capped by kMaxInflatedSize. The
 * scramble key is stored once in a process-wide ScrambleKeyStream, whose key stream is built
 * lazily on first use. An atomic flag with release/acquire ordering publishes the key and table to
 * every thread that later reads the stream.
 */
#include "engine/core/ZipUtils.h"

#include "engine/core/ByteOrder.h"
#include "engine/log/Log.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdlib>
#include <mutex>

namespace engine {

namespace {

// zlib's window bits plus 32: accept a zlib or a gzip header, whichever is there.
constexpr int kWindowBitsAutoHeader = 15 + 32;

// Signed, so it compares directly with the ssize_t lengths callers pass.
constexpr ssize_t kECZHeaderSize = 16;
// Offset of the uncompressed-length field, which is also where scrambling starts.
constexpr size_t kECZLengthOffset = 12;
constexpr uint16_t kECZTypeZlib = 0;
constexpr uint16_t kECZPlainMaxVersion = 2;
constexpr uint16_t kECZScrambledVersion = 0;

// Scrambled words: all of the first kFullyScrambledWords, then every kScrambleStride-th.
constexpr size_t kFullyScrambledWords = 512;
// Past the fully scrambled words, only words 512, 576, 640 and so on are XORed.
constexpr size_t kScrambleStride = 64;

// Encrypts v in place as one block with XXTEA (Wheeler and Needham's corrected block TEA).
void xxteaEncrypt(uint32_t* v, size_t n, const std::array<uint32_t, 4>& key) {
    constexpr uint32_t kDelta = 0x9e3779b9;
    // With the 1024-word table, 52 / 1024 is 0, so there are 6 rounds.
    unsigned rounds = 6 + static_cast<unsigned>(52 / n);
    uint32_t sum = 0;
    uint32_t z = v[n - 1];
    uint32_t y = 0;
    auto mix = [&](size_t p, uint32_t e) {
        return (((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^
               ((sum ^ y) + (key[(p & 3) ^ e] ^ z));
    };
    while (rounds-- > 0) {
        sum += kDelta;
        const uint32_t e = (sum >> 2) & 3;
        size_t p = 0;
        for (; p < n - 1; ++p) {
            y = v[p + 1];
            z = v[p] += mix(p, e);
        }
        y = v[0];
        z = v[n - 1] += mix(p, e);
    }
}

// The process-wide scramble key and the key stream built from it.
class ScrambleKeyStream {
  public:
    // The table size is checked before locking, so a table of the wrong size fails even when a key
    // is already set.
    bool setKey(const std::array<uint32_t, 4>& key, const std::vector<uint32_t>& initialTable) {
        if (initialTable.size() != ZipUtils::kScrambleTableWords) {
            log("ZipUtils: the scramble table must hold %zu words, not %zu",
                ZipUtils::kScrambleTableWords, initialTable.size());
            return false;
        }
        std::lock_guard<std::mutex> lock(_settingMutex);
        // Setting the identical key and table again succeeds, so repeated start-up calls are
        // harmless, but a different key cannot replace the first.
        if (_keySet.load(std::memory_order_acquire)) {
            if (key == _key && std::equal(initialTable.begin(), initialTable.end(), _table)) {
                return true;
            }
            log("ZipUtils: the scramble key is already set and stays as it was");
            return false;
        }
        _key = key;
        std::copy(initialTable.begin(), initialTable.end(), _table);
        // The release store publishes _key and _table to any thread whose acquire load in stream()
        // sees true.
        _keySet.store(true, std::memory_order_release);
        return true;
    }

    // The key stream, built on first use; null while no key is set.
    const uint32_t* stream() {
        if (!_keySet.load(std::memory_order_acquire)) {
            return nullptr;
        }
        // The key and table no longer change once set, so the build reads them unlocked.
        std::call_once(_built, [this] {
            std::copy(std::begin(_table), std::end(_table), _stream);
            xxteaEncrypt(_stream, ZipUtils::kScrambleTableWords, _key);
        });
        return _stream;
    }

  private:
    std::mutex _settingMutex;  // serialises setKey
    std::atomic<bool> _keySet{false};
    std::array<uint32_t, 4> _key{};
    uint32_t _table[ZipUtils::kScrambleTableWords] = {};
    std::once_flag _built;
    uint32_t _stream[ZipUtils::kScrambleTableWords] = {};
};

ScrambleKeyStream& scrambleKeyStream() {
    // A function-local static, so it is constructed on first call in a thread-safe way.
    static ScrambleKeyStream keyStream;
    return keyStream;
}

// Scrambled words are little-endian, as the tool that writes them reads them.
void xorWord(unsigned char* buffer, size_t wordIndex, uint32_t key) {
    // Word 0 is the byte at offset 12, and key byte i (lowest first) goes to byte i.
    unsigned char* p = buffer + kECZLengthOffset + wordIndex * 4;
    for (int i = 0; i < 4; ++i) {
        p[i] ^= static_cast<unsigned char>(key >> (8 * i));
    }
}

// XORs the whole words from offset 12 with the key stream. False when no key is set.
bool descramble(unsigned char* buffer, ssize_t length) {
    const uint32_t* stream = scrambleKeyStream().stream();
    if (!stream) {
        return false;
    }
    // Callers pass at least 16 bytes (isECZBuffer), so this never goes negative; a trailing
    // partial word is left untouched. For example, 3000 bytes give (3000 - 12) / 4 = 747 words.
    const size_t words = static_cast<size_t>(length - static_cast<ssize_t>(kECZLengthOffset)) / 4;
    const size_t fully = std::min(words, kFullyScrambledWords);
    size_t keyIndex = 0;
    for (size_t i = 0; i < fully; ++i) {
        xorWord(buffer, i, stream[keyIndex++]);
    }
    // For the 747-word example, words 512, 576, 640 and 704 take stream entries 512 to 515; the
    // modulo wraps the index once it passes 1023.
    for (size_t i = kFullyScrambledWords; i < words; i += kScrambleStride) {
        xorWord(buffer, i, stream[keyIndex % ZipUtils::kScrambleTableWords]);
        ++keyIndex;
    }
    return true;
}

// When the buffer is full at the size limit, checks whether the stream has in fact ended
// (zlib may stop for want of output just before the end marker).
bool streamEndsWithoutMoreOutput(z_stream* stream) {
    unsigned char probe;
    // Offers one byte of room: if inflate reports the end without writing it, the output fitted
    // the limit exactly.
    stream->next_out = &probe;
    stream->avail_out = 1;
    const int status = inflate(stream, Z_NO_FLUSH);
    const bool ended = status == Z_STREAM_END && stream->avail_out == 1;
    // Zeroed so the caller's produced = bufferSize - avail_out counts the full buffer and not the
    // probe byte.
    stream->avail_out = 0;
    return ended;
}

// Runs the inflate loop over a stream already set up; the buffer grows by doubling.
int inflateGrowing(z_stream* stream, unsigned char** buffer, ssize_t* bufferSize) {
    for (;;) {
        const int status = inflate(stream, Z_NO_FLUSH);
        if (status == Z_STREAM_END) {
            return Z_OK;
        }
        if (status == Z_NEED_DICT) {
            return Z_DATA_ERROR;
        }
        // Z_BUF_ERROR with no room left just means the buffer is full, so that case falls through
        // to grow it.
        if (status == Z_BUF_ERROR && stream->avail_out > 0) {
            // No progress with room to write: the input ended before the stream did.
            return Z_DATA_ERROR;
        }
        if (status != Z_OK && status != Z_BUF_ERROR) {
            return status;
        }
        if (stream->avail_out > 0) {
            continue;
        }

        if (*bufferSize >= ZipUtils::kMaxInflatedSize) {
            if (streamEndsWithoutMoreOutput(stream)) {
                return Z_OK;
            }
            log("ZipUtils: inflated data exceeds %zd bytes", ZipUtils::kMaxInflatedSize);
            return Z_MEM_ERROR;
        }
        // Doubling from the default 256 KiB reaches the 64 MiB cap after 8 steps; the min lets an
        // odd hint, say 48 MiB, stop at 64 MiB rather than 96.
        const ssize_t newSize = std::min(*bufferSize * 2, ZipUtils::kMaxInflatedSize);
        auto* grown =
            static_cast<unsigned char*>(std::realloc(*buffer, static_cast<size_t>(newSize)));
        if (!grown) {
            return Z_MEM_ERROR;
        }
        *buffer = grown;
        // Output resumes right after the bytes already produced, in the reallocated block.
        stream->next_out = grown + *bufferSize;
        stream->avail_out = static_cast<uInt>(newSize - *bufferSize);
        *bufferSize = newSize;
    }
}

}  // namespace

int ZipUtils::inflateMemoryWithHint(const unsigned char* in, ssize_t inLength, unsigned char** out,
                                    ssize_t* outLength, ssize_t outLengthHint) {
    *out = nullptr;
    *outLength = 0;
    // avail_in is a zlib uInt, so longer input cannot be described in a single call.
    if (!in || inLength < 0 || static_cast<uint64_t>(inLength) > UINT_MAX) {
        return Z_STREAM_ERROR;
    }
    // A hint of zero or less still starts with a 1-byte buffer, and a hint above the cap starts at
    // the cap.
    ssize_t bufferSize = std::clamp<ssize_t>(outLengthHint, 1, kMaxInflatedSize);
    auto* buffer = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(bufferSize)));
    if (!buffer) {
        return Z_MEM_ERROR;
    }

    z_stream stream{};
    stream.next_in = const_cast<Bytef*>(in);
    stream.avail_in = static_cast<uInt>(inLength);
    stream.next_out = buffer;
    stream.avail_out = static_cast<uInt>(bufferSize);
    int status = inflateInit2(&stream, kWindowBitsAutoHeader);
    if (status != Z_OK) {
        std::free(buffer);
        return status;
    }

    status = inflateGrowing(&stream, &buffer, &bufferSize);
    // Read before inflateEnd. After a successful probe avail_out is 0, so this is the full buffer
    // size.
    const ssize_t produced = bufferSize - static_cast<ssize_t>(stream.avail_out);
    inflateEnd(&stream);
    if (status != Z_OK) {
        std::free(buffer);
        return status;
    }
    *out = buffer;
    *outLength = produced;
    return Z_OK;
}

ssize_t ZipUtils::inflateMemoryWithHint(const unsigned char* in, ssize_t inLength,
                                        unsigned char** out, ssize_t outLengthHint) {
    ssize_t outLength = 0;
    // The first overload has already nulled *out on failure, so only the status needs logging
    // here.
    const int status = inflateMemoryWithHint(in, inLength, out, &outLength, outLengthHint);
    if (status != Z_OK) {
        log("ZipUtils: cannot inflate data (zlib status %d)", status);
        return 0;
    }
    return outLength;
}

ssize_t ZipUtils::inflateMemory(const unsigned char* in, ssize_t inLength, unsigned char** out) {
    return inflateMemoryWithHint(in, inLength, out, kDefaultInflateHint);
}

bool ZipUtils::isECZBuffer(const unsigned char* buffer, ssize_t length) {
    return buffer && length >= kECZHeaderSize && buffer[0] == 'E' && buffer[1] == 'C' &&
           buffer[2] == 'Z' && (buffer[3] == '!' || buffer[3] == 'p');
}

bool ZipUtils::isGZipBuffer(const unsigned char* buffer, ssize_t length) {
    return buffer && length >= 2 && buffer[0] == 0x1F && buffer[1] == 0x8B;
}

int ZipUtils::inflateECZBuffer(unsigned char* buffer, ssize_t length, unsigned char** out) {
    *out = nullptr;
    if (!isECZBuffer(buffer, length)) {
        log("ZipUtils: not an ECZ container");
        return -1;
    }
    // Type and version are the header fields at offsets 4 and 6.
    const uint16_t type = static_cast<uint16_t>(readBigEndian(buffer + 4, 2));
    const uint16_t version = static_cast<uint16_t>(readBigEndian(buffer + 6, 2));
    const bool scrambled = buffer[3] == 'p';
    // Scrambled containers accept only version 0, while plain ones accept 0 to 2.
    if (type != kECZTypeZlib ||
        (scrambled ? version != kECZScrambledVersion : version > kECZPlainMaxVersion)) {
        log("ZipUtils: unsupported ECZ container (type %u, version %u)", type, version);
        return -1;
    }
    // Descrambling must come before the length read below, because the length field at offset 12
    // is itself scrambled.
    if (scrambled && !descramble(buffer, length)) {
        log("ZipUtils: scrambled ECZ container but no scramble key is set");
        return -1;
    }

    const uint32_t declared = static_cast<uint32_t>(readBigEndian(buffer + kECZLengthOffset, 4));
    if (declared > static_cast<uint32_t>(kMaxInflatedSize)) {
        log("ZipUtils: ECZ container declares %u bytes, more than %zd", declared, kMaxInflatedSize);
        return -1;
    }
    // One byte at least, so an empty image still yields a buffer to hand back.
    auto* data = static_cast<unsigned char*>(std::malloc(std::max<size_t>(declared, 1)));
    if (!data) {
        return -1;
    }
    uLongf produced = declared;
    // produced carries the room in and the bytes written out. A stream longer than declared fails
    // here, and a shorter one fails the equality check.
    const int status = uncompress(data, &produced, buffer + kECZHeaderSize,
                                  static_cast<uLong>(length - kECZHeaderSize));
    if (status != Z_OK || produced != declared) {
        log("ZipUtils: ECZ data does not inflate to its declared %u bytes", declared);
        std::free(data);
        return -1;
    }
    *out = data;
    // declared is at most 64 MiB, so it fits in an int.
    return static_cast<int>(declared);
}

bool ZipUtils::setECZScrambleKey(const std::array<uint32_t, 4>& key,
                                 const std::vector<uint32_t>& initialTable) {
    return scrambleKeyStream().setKey(key, initialTable);
}

}  // namespace engine
