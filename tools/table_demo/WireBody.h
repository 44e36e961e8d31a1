#pragma once
// WireBody: the scripted rooms' records written byte by byte, little-endian, the body growing
// to take a field written past its end.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tabledemo {

class WireBody {
  public:
    explicit WireBody(std::size_t size) : _bytes(size, 0) {}
    WireBody& u8(std::size_t at, std::uint8_t v) {
        if (_bytes.size() <= at) _bytes.resize(at + 1);
        _bytes[at] = v;
        return *this;
    }
    WireBody& u16(std::size_t at, std::uint16_t v) { return u8(at, v & 0xFF).u8(at + 1, v >> 8); }
    WireBody& u32(std::size_t at, std::uint32_t v) {
        return u16(at, v & 0xFFFF).u16(at + 2, static_cast<std::uint16_t>(v >> 16));
    }
    WireBody& i64(std::size_t at, std::int64_t v) {
        const auto bits = static_cast<std::uint64_t>(v);
        return u32(at, static_cast<std::uint32_t>(bits)).u32(at + 4, bits >> 32);
    }
    WireBody& text(std::size_t at, const std::string& s) {
        for (std::size_t i = 0; i < s.size(); ++i) u8(at + i, static_cast<std::uint8_t>(s[i]));
        return *this;
    }
    WireBody& cards(std::size_t at, const std::vector<std::uint8_t>& ids) {
        for (std::size_t i = 0; i < ids.size(); ++i) u8(at + i, ids[i]);
        return *this;
    }
    // An item appended: u16 length, u16 type, the data.
    WireBody& item(std::uint16_t type, const std::string& data) {
        const std::size_t at = _bytes.size();
        u16(at, static_cast<std::uint16_t>(data.size())).u16(at + 2, type);
        return text(at + 4, data);
    }
    const std::vector<std::uint8_t>& bytes() const { return _bytes; }

  private:
    std::vector<std::uint8_t> _bytes;
};

}  // namespace tabledemo
