/*
 * Keeps the bytes written so far, which start with the eight-byte header, beside the offset of
 * each object. An object's number is its place in that offset list, and the container calls take
 * earlier numbers as one-byte references. finish reads both without changing them, so it may be
 * called more than once. Offsets are written in two bytes and references in one, so the object
 * bytes must stay below 65536 and object numbers below 256.
 */
#pragma once
// Builds binary property lists ("bplist00") byte by byte, for tests and for the fuzzer's
// seeds: each add* call appends one object and returns its number; finish() lays the offset
// table (2-byte entries) and the trailer (1-byte references).

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace test_support {

class BinaryPlistBuilder {
  public:
    // Starting with the header makes the first object's offset 8.
    BinaryPlistBuilder() : _bytes("bplist00") {}

    // The offset is taken before appending, so it points at the object's first byte; the first
    // call returns 0, the next 1.
    int addRaw(const std::string& object) {
        _offsets.push_back(_bytes.size());
        _bytes += object;
        return static_cast<int>(_offsets.size()) - 1;
    }
    // The whole object is one marker byte: 0x09 for true, 0x08 for false.
    int addBool(bool value) { return addRaw(std::string(1, value ? '\x09' : '\x08')); }
    int addInt8(uint8_t value) { return addRaw(std::string("\x10", 1) + static_cast<char>(value)); }
    // Marker 0x13 and the value's two's-complement bits, eight bytes big-endian, so -1 gives eight
    // 0xFF bytes.
    int addInt64(int64_t value) {
        return addRaw(std::string("\x13", 1) + bigEndian(static_cast<uint64_t>(value), 8));
    }
    // memcpy copies the float's bits, which follow marker 0x22 high byte first.
    int addFloat(float value) {
        uint32_t bits;
        memcpy(&bits, &value, 4);
        return addRaw(std::string("\x22", 1) + bigEndian(bits, 4));
    }
    int addDouble(double value) {
        uint64_t bits;
        memcpy(&bits, &value, 8);
        return addRaw(std::string("\x23", 1) + bigEndian(bits, 8));
    }
    // A date is stored like a double, under marker 0x33.
    int addDate(double seconds) {
        uint64_t bits;
        memcpy(&bits, &seconds, 8);
        return addRaw(std::string("\x33", 1) + bigEndian(bits, 8));
    }
    // Data and ASCII strings count their length in bytes.
    int addData(const std::string& bytes) { return addRaw(marker(0x4, bytes.size()) + bytes); }
    int addAscii(const std::string& text) { return addRaw(marker(0x5, text.size()) + text); }
    // The count is in UTF-16 units, not bytes, and each unit is written as two big-endian bytes.
    int addUtf16(const std::u16string& text) {
        std::string units;
        for (char16_t unit : text) units += bigEndian(unit, 2);
        return addRaw(marker(0x6, text.size()) + units);
    }
    int addArray(const std::vector<int>& items) {
        return addRaw(marker(0xA, items.size()) + references(items));
    }
    // The count is the key count; the values follow the keys, one per key.
    int addDict(const std::vector<int>& keys, const std::vector<int>& values) {
        return addRaw(marker(0xD, keys.size()) + references(keys) + references(values));
    }

    std::string finish(int top) const {
        std::string out = _bytes;
        // The offset table starts where the objects end, and that position fills the trailer's
        // last eight bytes.
        const uint64_t table = out.size();
        for (size_t offset : _offsets) out += bigEndian(offset, 2);
        // Six zero bytes lead the trailer, followed by the two widths, the object count, the top
        // object's number and the table's offset.
        out += std::string(6, '\0');
        out += '\x02';  // offset width
        out += '\x01';  // reference width
        out += bigEndian(_offsets.size(), 8);
        out += bigEndian(static_cast<uint64_t>(top), 8);
        out += bigEndian(table, 8);
        return out;
    }

    // Writes the low `width` bytes of value, high first: (0x1234, 2) gives 0x12 0x34, and (300, 1)
    // gives 0x2C.
    static std::string bigEndian(uint64_t value, int width) {
        std::string out;
        for (int i = width - 1; i >= 0; --i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
        return out;
    }

  private:
    // Counts below 15 go in the marker's low nibble, so an ASCII string of 3 gives 0x53. Larger
    // counts put 0xF there and add a two-byte integer object: 20 gives 0x5F 0x11 0x00 0x14.
    static std::string marker(int kind, size_t count) {
        if (count < 15)
            return std::string(1, static_cast<char>((kind << 4) | static_cast<int>(count)));
        return std::string(1, static_cast<char>((kind << 4) | 0xF)) + "\x11" + bigEndian(count, 2);
    }
    // Each object number becomes one byte.
    static std::string references(const std::vector<int>& objects) {
        std::string out;
        for (int object : objects) out += static_cast<char>(object);
        return out;
    }

    std::string _bytes;
    std::vector<size_t> _offsets;
};

}  // namespace test_support
