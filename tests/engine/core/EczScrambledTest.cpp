// Scrambled ECZ containers, made here by a scrambler of the test's own with the test's own key.

#include "engine/core/ZipUtils.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace {

using engine::ZipUtils;
using Bytes = std::vector<unsigned char>;

const std::array<uint32_t, 4> kTestKey = {0x01234567, 0x89ABCDEF, 0x0F1E2D3C, 0x4B5A6978};

std::vector<uint32_t> testTable() {
    std::vector<uint32_t> table(ZipUtils::kScrambleTableWords);
    uint32_t x = 2463534242u;
    for (uint32_t& word : table) {  // xorshift32: arbitrary but fixed content
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        word = x;
    }
    return table;
}

// XXTEA block encryption as published by Wheeler and Needham.
std::vector<uint32_t> keyStream() {
    std::vector<uint32_t> v = testTable();
    const uint32_t n = static_cast<uint32_t>(v.size());
    const uint32_t delta = 0x9e3779b9;
    uint32_t rounds = 6 + 52 / n, sum = 0, z = v[n - 1], y, p, e;
    do {
        sum += delta;
        e = (sum >> 2) & 3;
        for (p = 0; p < n; p++) {
            y = v[(p + 1) % n];
            v[p] += (((z >> 5 ^ y << 2) + (y >> 3 ^ z << 4)) ^
                     ((sum ^ y) + (kTestKey[(p & 3) ^ e] ^ z)));
            z = v[p];
        }
    } while (--rounds);
    return v;
}

// The word positions (from offset 12) that are scrambled, in key-stream order.
std::vector<size_t> scrambledWords(size_t wordCount) {
    std::vector<size_t> words;
    for (size_t i = 0; i < wordCount && i < 512; ++i) words.push_back(i);
    for (size_t i = 512; i < wordCount; i += 64) words.push_back(i);
    return words;
}

void scramble(Bytes& ecz) {
    static const std::vector<uint32_t> stream = keyStream();
    const std::vector<size_t> words = scrambledWords((ecz.size() - 12) / 4);
    for (size_t k = 0; k < words.size(); ++k) {
        unsigned char* p = ecz.data() + 12 + words[k] * 4;
        const uint32_t key = stream[k % stream.size()];
        for (int i = 0; i < 4; ++i) {  // little-endian words
            p[i] ^= static_cast<unsigned char>(key >> (8 * i));
        }
    }
}

Bytes makePayload(size_t size, unsigned seed) {
    Bytes data(size);
    for (size_t i = 0; i < size; ++i) {
        data[i] = static_cast<unsigned char>((i * 13 + seed + i / 97) & 0xFF);
    }
    return data;
}

Bytes makeScrambledEcz(const Bytes& payload) {
    uLongf packedSize = compressBound(payload.size());
    Bytes ecz(16 + packedSize);
    EXPECT_EQ(compress(ecz.data() + 16, &packedSize, payload.data(), payload.size()), Z_OK);
    ecz.resize(16 + packedSize);
    std::memcpy(ecz.data(), "ECZp", 4);
    const uint32_t n = static_cast<uint32_t>(payload.size());
    for (int i = 0; i < 4; ++i) {
        ecz[12 + i] = static_cast<unsigned char>(n >> (24 - 8 * i));
    }
    scramble(ecz);
    return ecz;
}

// The key stream is built on first use while images decode on two threads at once; this
// is the first test of its process, so both threads race to build it.
TEST(ScrambledEczThreads, TwoThreadsDecodingAtFirstUseAgree) {
    ASSERT_TRUE(ZipUtils::setECZScrambleKey(kTestKey, testTable()));
    const Bytes payloadA = makePayload(300000, 4);
    const Bytes payloadB = makePayload(250000, 5);
    const Bytes eczA = makeScrambledEcz(payloadA);
    const Bytes eczB = makeScrambledEcz(payloadB);
    int results[2] = {0, 0};
    auto decode = [](Bytes ecz, const Bytes& payload, int* ok) {
        unsigned char* out = nullptr;
        const int n = ZipUtils::inflateECZBuffer(ecz.data(), ecz.size(), &out);
        *ok = n == static_cast<int>(payload.size()) && std::memcmp(out, payload.data(), n) == 0;
        std::free(out);
    };
    std::thread a(decode, eczA, std::cref(payloadA), &results[0]);
    std::thread b(decode, eczB, std::cref(payloadB), &results[1]);
    a.join();
    b.join();
    EXPECT_EQ(results[0], 1);
    EXPECT_EQ(results[1], 1);
}

class ScrambledEcz : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(ZipUtils::setECZScrambleKey(kTestKey, testTable()));
    }
};

void expectDecodes(const Bytes& payload) {
    Bytes ecz = makeScrambledEcz(payload);
    unsigned char* out = nullptr;
    const int n = ZipUtils::inflateECZBuffer(ecz.data(), ecz.size(), &out);
    ASSERT_EQ(n, static_cast<int>(payload.size()));
    EXPECT_EQ(0, std::memcmp(out, payload.data(), payload.size()));
    std::free(out);
}

// Sizes chosen so the scrambled words stop inside the first 512, just past them, on and
// between the every-64th words, and after the key stream wraps (over 1024 key words).
TEST_F(ScrambledEcz, DecodesWithTheKeySetAtStart) {
    for (size_t size : {size_t{10}, size_t{3000}, size_t{200000}, size_t{5000000}}) {
        SCOPED_TRACE(size);
        // Incompressible enough that the stream is long.
        Bytes payload(size);
        uint32_t x = static_cast<uint32_t>(size);
        for (unsigned char& b : payload) {
            x = x * 1103515245u + 12345u;
            b = static_cast<unsigned char>(x >> 24);
        }
        expectDecodes(payload);
    }
}

TEST_F(ScrambledEcz, KeyIsSetOnlyOnce) {
    EXPECT_TRUE(ZipUtils::setECZScrambleKey(kTestKey, testTable()));  // the same key again
    EXPECT_FALSE(ZipUtils::setECZScrambleKey({9, 9, 9, 9}, testTable()));
    expectDecodes(makePayload(5000, 1));
}

TEST_F(ScrambledEcz, WrongVersionFailsBeforeDescrambling) {
    Bytes ecz = makeScrambledEcz(makePayload(100, 2));
    ecz[7] = 1;
    const Bytes before = ecz;
    unsigned char* out = reinterpret_cast<unsigned char*>(1);
    EXPECT_EQ(ZipUtils::inflateECZBuffer(ecz.data(), ecz.size(), &out), -1);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(ecz, before);
}

TEST_F(ScrambledEcz, PlainContainerIsNotDescrambled) {
    Bytes ecz = makeScrambledEcz(makePayload(100, 3));
    ecz[3] = '!';
    unsigned char* out = nullptr;
    EXPECT_EQ(ZipUtils::inflateECZBuffer(ecz.data(), ecz.size(), &out), -1);
}

}  // namespace
