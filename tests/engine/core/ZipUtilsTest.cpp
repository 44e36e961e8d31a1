/*
 * Exercises ZipUtils' inflation of zlib and gzip memory streams and its "ECZ" container, whose
 * 16-byte header is built here by makeEcz. Helpers make a patterned payload, deflate it with zlib
 * itself and write the header fields big-endian, so each test checks ZipUtils against streams it
 * did not produce. The tests pin the calling rules: the caller frees the output with std::free,
 * and every failure shown leaves the out-pointer null, which is why several cases seed it with a
 * non-null sentinel first. A scrambled container needs a key, and this executable sets none.
 */
#include "engine/core/ZipUtils.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using engine::ZipUtils;
using Bytes = std::vector<unsigned char>;

// Lets unique_ptr release buffers that ZipUtils hands back for std::free, so an ASSERT that
// returns early does not leak them.
struct FreeDeleter {
    void operator()(unsigned char* p) const { std::free(p); }
};
using Buffer = std::unique_ptr<unsigned char, FreeDeleter>;

// A payload that compresses but is not uniform, so corruption shows.
Bytes makePayload(size_t size) {
    // Each byte mixes i*7 with i/251, so the pattern has no short period; byte 251, for example,
    // is (1757 + 1) & 0xFF = 222.
    Bytes data(size);
    for (size_t i = 0; i < size; ++i) {
        data[i] = static_cast<unsigned char>((i * 7 + i / 251) & 0xFF);
    }
    return data;
}

// windowBits 15 writes a zlib header, 15 + 16 a gzip header.
Bytes deflateBytes(const Bytes& data, int windowBits = 15) {
    z_stream s{};
    EXPECT_EQ(deflateInit2(&s, Z_BEST_SPEED, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // deflateBound plus 32 bytes of slack lets a single Z_FINISH call end the stream; the EXPECT
    // below fails if it does not.
    Bytes out(deflateBound(&s, data.size()) + 32);
    s.next_in = const_cast<Bytef*>(data.data());
    s.avail_in = static_cast<uInt>(data.size());
    s.next_out = out.data();
    s.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&s, Z_FINISH), Z_STREAM_END);
    // Trims to the bytes deflate actually wrote, which total_out counts.
    out.resize(s.total_out);
    deflateEnd(&s);
    return out;
}

void putBigEndian16(Bytes& b, size_t at, uint16_t v) {
    // Most significant byte first: 0x0102 at offset 4 gives b[4] = 1 and b[5] = 2.
    b[at] = static_cast<unsigned char>(v >> 8);
    b[at + 1] = static_cast<unsigned char>(v);
}

void putBigEndian32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        // Shifts of 24, 16, 8 and 0 put the highest byte at `at` and the lowest at `at + 3`.
        b[at + i] = static_cast<unsigned char>(v >> (24 - 8 * i));
    }
}

Bytes makeEcz(char form, uint16_t type, uint16_t version, uint32_t declared, const Bytes& stream) {
    // Lays out "ECZ" at 0, the form byte at 3, type at 4, version at 6, a reserved word at 8 and
    // the declared inflated length at 12, then appends the compressed stream unchanged. In these
    // tests form '!' is the plain container and 'p' the scrambled one.
    Bytes b(16, 0);
    std::memcpy(b.data(), "ECZ", 3);
    b[3] = static_cast<unsigned char>(form);
    putBigEndian16(b, 4, type);
    putBigEndian16(b, 6, version);
    putBigEndian32(b, 8, 0xDEADBEEF);  // reserved, never read
    putBigEndian32(b, 12, declared);
    b.insert(b.end(), stream.begin(), stream.end());
    return b;
}

TEST(ZipUtilsInflate, ZlibAndGzipStreamsInflateAlike) {
    const Bytes payload = makePayload(100000);
    // 15 gives a zlib stream and 15 + 16 a gzip stream; inflateMemory must take both without being
    // told which.
    for (int windowBits : {15, 15 + 16}) {
        const Bytes packed = deflateBytes(payload, windowBits);
        unsigned char* raw = nullptr;
        const ssize_t n = ZipUtils::inflateMemory(packed.data(), packed.size(), &raw);
        // Owned at once so the buffer is freed even when the ASSERT below stops the test.
        Buffer out(raw);
        ASSERT_EQ(n, static_cast<ssize_t>(payload.size())) << windowBits;
        EXPECT_EQ(0, std::memcmp(out.get(), payload.data(), payload.size()));
    }
}

TEST(ZipUtilsInflate, BufferDoublesFromTheHintUntilTheDataFits) {
    // From a hint of 4, a buffer that doubles reaches 262144 after sixteen doublings, so 262144
    // fills it exactly and 262145 needs one more; 1 is below the hint and 1048576 is two doublings
    // further.
    for (size_t size : {size_t{1}, size_t{262144}, size_t{262145}, size_t{1048576}}) {
        const Bytes payload = makePayload(size);
        const Bytes packed = deflateBytes(payload);
        unsigned char* raw = nullptr;
        ssize_t length = -1;
        ASSERT_EQ(ZipUtils::inflateMemoryWithHint(packed.data(), packed.size(), &raw, &length, 4),
                  Z_OK);
        Buffer out(raw);
        ASSERT_EQ(length, static_cast<ssize_t>(size));
        EXPECT_EQ(0, std::memcmp(out.get(), payload.data(), size));

        raw = nullptr;
        // The same streams through inflateMemory, which picks its own hint.
        EXPECT_EQ(ZipUtils::inflateMemory(packed.data(), packed.size(), &raw),
                  static_cast<ssize_t>(size));
        std::free(raw);
    }
}

TEST(ZipUtilsInflate, BadStreamsGiveTheErrorAndNoBuffer) {
    const Bytes packed = deflateBytes(makePayload(500000));
    Bytes corrupt = packed;
    // Two bytes in the middle of a 500000-byte payload's stream are changed, so the header is
    // intact and inflation fails partway through.
    corrupt[corrupt.size() / 2] ^= 0xFF;
    corrupt[corrupt.size() / 2 + 1] ^= 0x55;
    struct Case {
        const char* name;
        Bytes input;
    };
    const std::vector<Case> cases = {
        {"truncated", Bytes(packed.begin(), packed.begin() + packed.size() / 2)},
        {"header only", Bytes(packed.begin(), packed.begin() + 2)},
        {"empty", Bytes()},
        {"not compressed", Bytes(64, 'x')},
        {"corrupt", corrupt},
    };
    for (const Case& c : cases) {
        // A non-null sentinel, so the check below proves the call writes nullptr rather than
        // leaving the old value.
        unsigned char* raw = reinterpret_cast<unsigned char*>(1);
        ssize_t length = -1;
        // An empty vector's data() may be null, so the empty case passes a real pointer with a
        // size of 0.
        const unsigned char* in = c.input.empty() ? packed.data() : c.input.data();
        EXPECT_EQ(ZipUtils::inflateMemoryWithHint(in, c.input.size(), &raw, &length, 1024),
                  Z_DATA_ERROR)
            << c.name;
        EXPECT_EQ(raw, nullptr) << c.name;
        EXPECT_EQ(length, 0) << c.name;

        raw = reinterpret_cast<unsigned char*>(1);
        // inflateMemory reports each of these failures as length 0, not as a zlib error code.
        EXPECT_EQ(ZipUtils::inflateMemory(in, c.input.size(), &raw), 0) << c.name;
        EXPECT_EQ(raw, nullptr) << c.name;
    }
}

// Deflates `size` zero bytes a megabyte at a time, so the test never holds the plain data.
Bytes deflateZeros(size_t size) {
    // One megabyte of zeros is fed again and again, so the input held stays bounded whatever
    // `size` is.
    const Bytes chunk(1 << 20, 0);
    z_stream s{};
    EXPECT_EQ(deflateInit(&s, Z_BEST_COMPRESSION), Z_OK);
    Bytes out;
    unsigned char buffer[1 << 16];
    size_t left = size;
    int flush = Z_NO_FLUSH;
    do {
        const size_t take = std::min(left, chunk.size());
        left -= take;
        // Only the last chunk carries Z_FINISH; earlier ones use Z_NO_FLUSH so everything forms
        // one stream.
        flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        s.next_in = const_cast<Bytef*>(chunk.data());
        s.avail_in = static_cast<uInt>(take);
        // Drains output 64 KiB at a time; a completely filled buffer means deflate may still have
        // more to write for this input.
        do {
            s.next_out = buffer;
            s.avail_out = sizeof(buffer);
            deflate(&s, flush);
            out.insert(out.end(), buffer, buffer + (sizeof(buffer) - s.avail_out));
        } while (s.avail_out == 0);
    } while (flush != Z_FINISH);
    deflateEnd(&s);
    return out;
}

TEST(ZipUtilsInflate, OutputIsCappedAtTheLimit) {
    // Exactly kMaxInflatedSize bytes must still inflate in full.
    const Bytes atLimit = deflateZeros(ZipUtils::kMaxInflatedSize);
    unsigned char* raw = nullptr;
    EXPECT_EQ(ZipUtils::inflateMemory(atLimit.data(), atLimit.size(), &raw),
              ZipUtils::kMaxInflatedSize);
    std::free(raw);

    const Bytes overLimit = deflateZeros(ZipUtils::kMaxInflatedSize + 1);
    raw = nullptr;
    ssize_t length = -1;
    // One byte over the limit gives Z_MEM_ERROR rather than Z_DATA_ERROR, and still no buffer and
    // a length of 0.
    EXPECT_EQ(ZipUtils::inflateMemoryWithHint(overLimit.data(), overLimit.size(), &raw, &length,
                                              ZipUtils::kDefaultInflateHint),
              Z_MEM_ERROR);
    EXPECT_EQ(raw, nullptr);
    EXPECT_EQ(length, 0);
}

TEST(ZipUtilsDetect, GzipAndEczSignatures) {
    struct Case {
        std::string bytes;
        bool gzip, ecz;
    };
    // Gzip needs both signature bytes; ECZ needs the case-sensitive "ECZ", a form byte of '!' or
    // 'p' and at least 16 bytes, so 15 bytes fail even with a good magic.
    const std::vector<Case> cases = {
        {"\x1F\x8B", true, false},
        {"\x1F", false, false},
        {"\x1F\x8A", false, false},
        {"ECZ!" + std::string(12, '\0'), false, true},
        {"ECZp" + std::string(12, '\0'), false, true},
        {"ECZ!" + std::string(11, '\0'), false, false},
        {"ECZx" + std::string(12, '\0'), false, false},
        {"ecz!" + std::string(12, '\0'), false, false},
        {"", false, false},
    };
    for (const Case& c : cases) {
        const auto* p = reinterpret_cast<const unsigned char*>(c.bytes.data());
        // The size is streamed to tell the cases apart, since the byte strings do not print
        // readably.
        EXPECT_EQ(ZipUtils::isGZipBuffer(p, c.bytes.size()), c.gzip) << c.bytes.size();
        EXPECT_EQ(ZipUtils::isECZBuffer(p, c.bytes.size()), c.ecz) << c.bytes.size();
    }
}

TEST(ZipUtilsEcz, PlainContainerDecodesToDeclaredLength) {
    const Bytes payload = makePayload(70000);
    // Versions 0 to 2 of the plain form all decode; HeaderValidationTable shows version 3 refused.
    for (uint16_t version : {0, 1, 2}) {
        // The declared length is payload.size(), and decoding must return exactly that count.
        Bytes ecz = makeEcz('!', 0, version, payload.size(), deflateBytes(payload));
        unsigned char* raw = nullptr;
        const int n = ZipUtils::inflateECZBuffer(ecz.data(), ecz.size(), &raw);
        Buffer out(raw);
        ASSERT_EQ(n, static_cast<int>(payload.size())) << version;
        EXPECT_EQ(0, std::memcmp(out.get(), payload.data(), payload.size()));
    }
}

TEST(ZipUtilsEcz, HeaderValidationTable) {
    const Bytes payload = makePayload(1000);
    const Bytes stream = deflateBytes(payload);
    const uint32_t size = payload.size();
    struct Case {
        const char* name;
        Bytes input;
    };
    // The valid container the truncation cases cut from: 15 bytes stops inside the header and 16
    // bytes is a header with no stream.
    const Bytes good = makeEcz('!', 0, 0, size, stream);
    // Each case changes one thing from `good`. The declared length must match the inflated length
    // exactly, so off by one either way fails, and a gzip stream fails where a zlib stream is
    // expected.
    const std::vector<Case> cases = {
        {"plain version 3", makeEcz('!', 0, 3, size, stream)},
        {"plain compression type 1", makeEcz('!', 1, 0, size, stream)},
        {"scrambled version 1", makeEcz('p', 0, 1, size, stream)},
        {"scrambled compression type 1", makeEcz('p', 1, 0, size, stream)},
        {"bad magic", makeEcz('?', 0, 0, size, stream)},
        {"15 bytes", Bytes(good.begin(), good.begin() + 15)},
        {"header without data", Bytes(good.begin(), good.begin() + 16)},
        {"declares more than inflates", makeEcz('!', 0, 0, size + 1, stream)},
        {"declares less than inflates", makeEcz('!', 0, 0, size - 1, stream)},
        {"declares zero", makeEcz('!', 0, 0, 0, stream)},
        {"declares beyond the limit", makeEcz('!', 0, 0, 0xFFFFFFFF, stream)},
        {"truncated stream", Bytes(good.begin(), good.end() - 10)},
        {"gzip instead of zlib", makeEcz('!', 0, 0, size, deflateBytes(payload, 15 + 16))},
    };
    for (const Case& c : cases) {
        Bytes input = c.input;
        unsigned char* raw = reinterpret_cast<unsigned char*>(1);
        // Every cause gives the same -1 and a null buffer.
        EXPECT_EQ(ZipUtils::inflateECZBuffer(input.data(), input.size(), &raw), -1) << c.name;
        EXPECT_EQ(raw, nullptr) << c.name;
    }
}

// This executable never sets a scramble key.
TEST(ZipUtilsEcz, ScrambledContainerFailsWhileNoKeyIsSet) {
    const Bytes payload = makePayload(100);
    // Apart from the 'p' form byte this header matches one that decodes in plain form, so the form
    // alone makes it fail.
    Bytes ecz = makeEcz('p', 0, 0, payload.size(), deflateBytes(payload));
    unsigned char* raw = reinterpret_cast<unsigned char*>(1);
    EXPECT_EQ(ZipUtils::inflateECZBuffer(ecz.data(), ecz.size(), &raw), -1);
    EXPECT_EQ(raw, nullptr);
}

TEST(ZipUtilsEcz, ScrambleKeyNeedsAFullTable) {
    // A 1023-entry table is refused, and scrambled containers stay undecodable afterwards.
    EXPECT_FALSE(ZipUtils::setECZScrambleKey({1, 2, 3, 4}, std::vector<uint32_t>(1023, 0)));
    const Bytes payload = makePayload(100);
    Bytes ecz = makeEcz('p', 0, 0, payload.size(), deflateBytes(payload));
    unsigned char* raw = nullptr;
    EXPECT_EQ(ZipUtils::inflateECZBuffer(ecz.data(), ecz.size(), &raw), -1);
}

}  // namespace
