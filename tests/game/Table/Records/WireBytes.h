#pragma once
// WireBytes: a body as a room server would send it, written by hand at the offsets the tests
// name (little-endian), or appended field by field for the variable records. Test-only; it
// shares nothing with the readers and builders under test.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace records_test {

class WireBytes {
  public:
    explicit WireBytes(std::size_t size = 0) : _bytes(size, 0) {}

    // ---- At offsets (the body grows to hold them) ----
    WireBytes& u8(std::size_t offset, std::uint8_t v) { return put(offset, v, 1); }
    WireBytes& u16(std::size_t offset, std::uint16_t v) { return put(offset, v, 2); }
    WireBytes& u32(std::size_t offset, std::uint32_t v) { return put(offset, v, 4); }
    WireBytes& i64(std::size_t offset, std::int64_t v) {
        return put(offset, static_cast<std::uint64_t>(v), 8);
    }
    WireBytes& text(std::size_t offset, const std::string& s) {
        grow(offset + s.size());
        for (std::size_t i = 0; i < s.size(); ++i)
            _bytes[offset + i] = static_cast<std::uint8_t>(s[i]);
        return *this;
    }

    // ---- Appended ----
    WireBytes& add8(std::uint8_t v) { return u8(_bytes.size(), v); }
    WireBytes& add16(std::uint16_t v) { return u16(_bytes.size(), v); }
    WireBytes& add32(std::uint32_t v) { return u32(_bytes.size(), v); }
    WireBytes& addCards(const std::vector<std::uint8_t>& cards) {
        for (std::uint8_t card : cards) add8(card);
        return *this;
    }
    WireBytes& addText(const std::string& s) { return text(_bytes.size(), s); }

    // The first `size` bytes only.
    WireBytes cut(std::size_t size) const {
        WireBytes shorter;
        shorter._bytes.assign(_bytes.begin(), _bytes.begin() + static_cast<long>(size));
        return shorter;
    }

    const std::uint8_t* data() const { return _bytes.data(); }
    std::size_t size() const { return _bytes.size(); }
    const std::vector<std::uint8_t>& bytes() const { return _bytes; }

  private:
    void grow(std::size_t size) {
        if (_bytes.size() < size) _bytes.resize(size, 0);
    }
    WireBytes& put(std::size_t offset, std::uint64_t v, int width) {
        grow(offset + static_cast<std::size_t>(width));
        for (int i = 0; i < width; ++i)
            _bytes[offset + i] = static_cast<std::uint8_t>(v >> (8 * i));
        return *this;
    }

    std::vector<std::uint8_t> _bytes;
};

}  // namespace records_test

#include <utility>

#include "tests/support/StandardOutputCapture.h"

namespace records_test {

// The lines `action` logs, without their newlines.
template <typename Action>
std::vector<std::string> linesLoggedBy(Action&& action) {
    test_support::StandardOutputCapture capture;
    std::forward<Action>(action)();
    std::vector<std::string> lines = capture.lines();
    for (std::string& line : lines)
        if (!line.empty() && line.back() == '\n') line.pop_back();
    return lines;
}

}  // namespace records_test
