/*
 * Writes little-endian fields into a zero-filled body of fixed size. Each put first asks fits,
 * which drops and asserts on a write that would reach past the end, and each put returns the
 * writer so calls chain.
 */
#include "game/Table/Records/RecordWriter.h"

#include <cassert>
#include <cstring>

bool RecordWriter::fits(std::size_t offset, std::size_t count) const {
    // Comparing count with the room left after offset cannot wrap, as offset + count could.
    const bool inside = offset <= _bytes.size() && count <= _bytes.size() - offset;
    assert(inside && "a record builder writes past its body");
    return inside;
}

RecordWriter& RecordWriter::put8(std::size_t offset, std::uint8_t value) {
    if (fits(offset, 1)) _bytes[offset] = value;
    return *this;
}

RecordWriter& RecordWriter::put16(std::size_t offset, std::uint16_t value) {
    if (fits(offset, 2)) {
        _bytes[offset] = static_cast<std::uint8_t>(value);
        _bytes[offset + 1] = static_cast<std::uint8_t>(value >> 8);
    }
    return *this;
}

RecordWriter& RecordWriter::put32(std::size_t offset, std::uint32_t value) {
    // All four bytes are checked before either half is written, so a write never lands half
    // inside.
    if (fits(offset, 4)) {
        put16(offset, static_cast<std::uint16_t>(value));
        put16(offset + 2, static_cast<std::uint16_t>(value >> 16));
    }
    return *this;
}

RecordWriter& RecordWriter::putBytes(std::size_t offset, const void* data, std::size_t count) {
    if (count && fits(offset, count)) std::memcpy(_bytes.data() + offset, data, count);
    return *this;
}
