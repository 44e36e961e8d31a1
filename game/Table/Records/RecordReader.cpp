/*
 * Reads little-endian fields from a borrowed byte body in two ways. Const offset reads treat every
 * byte past the end as zero. A cursor's next* calls check the remaining length before reading and
 * move only on success. Wider offset reads are built from narrower ones, so the zero rule applies
 * to each byte separately.
 */
#include "game/Table/Records/RecordReader.h"

#include <algorithm>
#include <cstring>

RecordReader::RecordReader(const std::uint8_t* bytes, std::size_t size)
    : _bytes(bytes), _size(bytes ? size : 0) {}

std::uint8_t RecordReader::u8At(std::size_t offset) const {
    return offset < _size ? _bytes[offset] : 0;
}

std::uint16_t RecordReader::u16At(std::size_t offset) const {
    // Low byte first: bytes 34 12 give 0x1234, and when only the first byte is inside the body the
    // high byte reads as zero.
    return static_cast<std::uint16_t>(u8At(offset) | u8At(offset + 1) << 8);
}

std::uint32_t RecordReader::u32At(std::size_t offset) const {
    return u16At(offset) | static_cast<std::uint32_t>(u16At(offset + 2)) << 16;
}

std::int64_t RecordReader::i64At(std::size_t offset) const {
    const std::uint64_t low = u32At(offset);
    const std::uint64_t high = u32At(offset + 4);
    return static_cast<std::int64_t>(low | high << 32);
}

void RecordReader::copyAt(std::size_t offset, std::uint8_t* out, std::size_t count) const {
    std::size_t inside = 0;
    // inside is the part of the field that lies within the body: size 10, offset 8, count 5 copies
    // 2 bytes and zeroes the other 3.
    if (offset < _size) inside = _size - offset < count ? _size - offset : count;
    if (inside) std::memcpy(out, _bytes + offset, inside);
    std::memset(out + inside, 0, count - inside);
}

std::string RecordReader::textAt(std::size_t offset, std::size_t count) const {
    if (offset >= _size) return {};
    const char* begin = reinterpret_cast<const char*>(_bytes) + offset;
    const char* end = std::find(begin, begin + std::min(count, _size - offset), '\0');
    return std::string(begin, end);
}

bool RecordReader::seek(std::size_t offset) {
    // Keeping the cursor at or below the size is what keeps remaining() from wrapping.
    if (offset > _size) return false;
    _position = offset;
    return true;
}

bool RecordReader::next8(std::uint8_t& value) {
    if (remaining() < 1) return false;
    value = _bytes[_position++];
    return true;
}

bool RecordReader::next16(std::uint16_t& value) {
    if (remaining() < 2) return false;
    value = u16At(_position);
    _position += 2;
    return true;
}

bool RecordReader::next32(std::uint32_t& value) {
    if (remaining() < 4) return false;
    value = u32At(_position);
    _position += 4;
    return true;
}

bool RecordReader::nextBytes(std::uint8_t* out, std::size_t count) {
    if (remaining() < count) return false;
    if (count) std::memcpy(out, _bytes + _position, count);
    _position += count;
    return true;
}
