#pragma once
// Little-endian fields in byte buffers, as the servers read and write the game protocol's
// heads, records and items. The servers' own, apart from the client's readers, so that a
// misreading on one side shows against the other.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace servers {

inline std::uint16_t getLe16(const std::uint8_t* at) {
    return static_cast<std::uint16_t>(at[0] | at[1] << 8);
}

inline std::uint32_t getLe32(const std::uint8_t* at) {
    return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
           static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}

inline std::uint64_t getLe64(const std::uint8_t* at) {
    return static_cast<std::uint64_t>(getLe32(at)) | static_cast<std::uint64_t>(getLe32(at + 4))
                                                         << 32;
}

inline void putLe16(std::uint8_t* at, std::uint16_t value) {
    at[0] = static_cast<std::uint8_t>(value);
    at[1] = static_cast<std::uint8_t>(value >> 8);
}

inline void putLe32(std::uint8_t* at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

inline void putLe64(std::uint8_t* at, std::uint64_t value) {
    for (int i = 0; i < 8; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// A body being built: fixed fields at given offsets of a zero-filled record, then data
// appended after it.
class BodyWriter {
  public:
    explicit BodyWriter(std::size_t fixedSize = 0) : _bytes(fixedSize, 0) {}

    void u8At(std::size_t offset, std::uint8_t value) { grow(offset + 1)[offset] = value; }
    void u16At(std::size_t offset, std::uint16_t value) {
        putLe16(&grow(offset + 2)[offset], value);
    }
    void u32At(std::size_t offset, std::uint32_t value) {
        putLe32(&grow(offset + 4)[offset], value);
    }
    void u64At(std::size_t offset, std::uint64_t value) {
        putLe64(&grow(offset + 8)[offset], value);
    }
    // Copies bytes at the offset (a fixed text field is zero-filled already).
    void bytesAt(std::size_t offset, const void* data, std::size_t size) {
        const std::uint8_t* from = static_cast<const std::uint8_t*>(data);
        std::vector<std::uint8_t>& bytes = grow(offset + size);
        for (std::size_t i = 0; i < size; ++i) bytes[offset + i] = from[i];
    }
    void append(const void* data, std::size_t size) { bytesAt(_bytes.size(), data, size); }
    void append(const std::vector<std::uint8_t>& data) { append(data.data(), data.size()); }

    std::size_t size() const { return _bytes.size(); }
    const std::vector<std::uint8_t>& bytes() const { return _bytes; }

  private:
    std::vector<std::uint8_t>& grow(std::size_t size) {
        if (_bytes.size() < size) _bytes.resize(size, 0);
        return _bytes;
    }

    std::vector<std::uint8_t> _bytes;
};

}  // namespace servers
