/*
 * Tests engine::Data, a byte buffer that owns its block. It covers empty states, copy with a size
 * of zero or below, and copying from the buffer's own bytes. It also covers deep copies,
 * self-assignment, moves that empty the source, and fastSet adopting a malloc'd block. Helpers
 * build buffers from strings and read them back, with a null buffer read as an empty string.
 */
#include "engine/core/Data.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

namespace {

std::string contents(const engine::Data& data) {
    // A null buffer reads as empty, so callers need no separate check.
    return data.isNull() ? std::string()
                         : std::string(reinterpret_cast<const char*>(data.getBytes()),
                                       static_cast<size_t>(data.getSize()));
}

engine::Data dataOf(const std::string& text) {
    engine::Data data;
    data.copy(reinterpret_cast<const unsigned char*>(text.data()),
              static_cast<ssize_t>(text.size()));
    return data;
}

unsigned char* mallocCopy(const std::string& text) {
    // fastSet takes ownership of the block and frees it later, so the block must come from malloc.
    auto* block = static_cast<unsigned char*>(malloc(text.size()));
    memcpy(block, text.data(), text.size());
    return block;
}

TEST(Data, EmptyBufferHasNullBytesAndZeroSize) {
    // Data::Null is the shared empty value, and a default-built buffer is null as well.
    for (const engine::Data* data : {&engine::Data::Null}) {
        EXPECT_EQ(data->getBytes(), nullptr);
        EXPECT_EQ(data->getSize(), 0);
        EXPECT_TRUE(data->isNull());
    }
    engine::Data fresh;
    EXPECT_TRUE(fresh.isNull());
}

TEST(Data, CopyWithSizeZeroOrBelowLeavesAnEmptyBuffer) {
    for (ssize_t size : {ssize_t{0}, ssize_t{-5}}) {
        engine::Data data = dataOf("held");
        // A size of zero or below drops the held bytes instead of copying.
        data.copy(reinterpret_cast<const unsigned char*>("abc"), size);
        EXPECT_EQ(data.getBytes(), nullptr);
        EXPECT_EQ(data.getSize(), 0);
        EXPECT_TRUE(data.isNull());
    }
}

TEST(Data, CopyFromItsOwnBytesKeepsTheContents) {
    engine::Data data = dataOf("abcdef");
    // The source overlaps the held block: bytes 2 to 4 of "abcdef" are "cde", and they must
    // survive being copied into the block that replaces them.
    data.copy(data.getBytes() + 2, 3);
    EXPECT_EQ(contents(data), "cde");
}

TEST(Data, CopiesAreDeepAndMovesLeaveTheSourceEmpty) {
    engine::Data original = dataOf("cards");
    engine::Data copy(original);
    // A copy gets its own block, not the original's pointer.
    EXPECT_NE(copy.getBytes(), original.getBytes());
    EXPECT_EQ(contents(copy), "cards");

    engine::Data assigned = dataOf("x");
    assigned = original;
    EXPECT_EQ(contents(assigned), "cards");
    const engine::Data& alias = assigned;
    // Self-assignment through an alias keeps the contents.
    assigned = alias;
    EXPECT_EQ(contents(assigned), "cards");

    unsigned char* bytes = original.getBytes();
    engine::Data moved(std::move(original));
    // A move hands over the same block pointer without copying.
    EXPECT_EQ(moved.getBytes(), bytes);
    EXPECT_TRUE(original.isNull());
    EXPECT_EQ(original.getSize(), 0);
}

TEST(Data, MoveIntoAFullBufferFreesItsBytesAndEmptiesTheSource) {
    // The sanitizer build reports the old block should it leak.
    engine::Data target = dataOf("old contents");
    engine::Data source = dataOf("new");
    target = std::move(source);
    EXPECT_EQ(contents(target), "new");
    EXPECT_EQ(source.getBytes(), nullptr);
    EXPECT_EQ(source.getSize(), 0);
}

TEST(Data, FastSetAdoptsTheBlockAndFreesAnyHeldBefore) {
    engine::Data data;
    unsigned char* block = mallocCopy("adopted");
    // The buffer now owns block, so the test never frees it.
    data.fastSet(block, 7);
    EXPECT_EQ(data.getBytes(), block);
    EXPECT_EQ(contents(data), "adopted");

    // Adopting a second block frees the first.
    data.fastSet(mallocCopy("second"), 6);
    EXPECT_EQ(contents(data), "second");

    // clear frees the held block and returns the buffer to the null state.
    data.clear();
    EXPECT_TRUE(data.isNull());
}

}  // namespace
