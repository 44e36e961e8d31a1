#pragma once
// RecordWriter: builds one client body of a fixed size, zero-filled, with little-endian fields
// at their offsets. Bytes that carry no field stay zero. A write that would not fit inside the
// body is a fault of the builder that asks for it: it is dropped and asserted on in debug.

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

class RecordWriter {
  public:
    explicit RecordWriter(std::size_t size) : _bytes(size, 0) {}

    RecordWriter& put8(std::size_t offset, std::uint8_t value);
    RecordWriter& put16(std::size_t offset, std::uint16_t value);
    RecordWriter& put32(std::size_t offset, std::uint32_t value);
    RecordWriter& putBytes(std::size_t offset, const void* data, std::size_t count);

    // The finished body; the writer is empty afterwards.
    std::vector<std::uint8_t> take() { return std::move(_bytes); }

  private:
    bool fits(std::size_t offset, std::size_t count) const;

    std::vector<std::uint8_t> _bytes;
};
