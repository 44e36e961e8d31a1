#pragma once
// RecordReader: little-endian fields of one received body, never read past its end.
//
// Two ways to read. Fixed records read at offsets and see zeros past the body's end, so a
// short body reads as if it were zero-padded (the room's records are fixed-size and their
// handlers take what arrived). Variable records (the scene restores) walk a cursor that
// refuses to go past the end: each next*() returns false, and leaves the cursor alone, when
// the field is not wholly inside the body. The bytes belong to the caller.

#include <cstddef>
#include <cstdint>
#include <string>

class RecordReader {
  public:
    RecordReader(const std::uint8_t* bytes, std::size_t size);

    std::size_t size() const { return _size; }

    // ---- Fixed records: zeros past the end ----
    std::uint8_t u8At(std::size_t offset) const;
    std::uint16_t u16At(std::size_t offset) const;
    std::uint32_t u32At(std::size_t offset) const;
    std::int64_t i64At(std::size_t offset) const;
    // Copies `count` bytes from `offset`, zeros for those past the end.
    void copyAt(std::size_t offset, std::uint8_t* out, std::size_t count) const;
    // The text of the `count` bytes from `offset`: up to its first zero, or the field's or
    // the body's end, whichever comes first.
    std::string textAt(std::size_t offset, std::size_t count) const;

    // ---- Variable records: a cursor that stops at the end ----
    std::size_t remaining() const { return _size - _position; }
    // Moves the cursor to `offset`; false (cursor unchanged) past the end.
    bool seek(std::size_t offset);
    bool next8(std::uint8_t& value);
    bool next16(std::uint16_t& value);
    bool next32(std::uint32_t& value);
    bool nextBytes(std::uint8_t* out, std::size_t count);

  private:
    const std::uint8_t* _bytes;  // not owned
    std::size_t _size;
    std::size_t _position = 0;
};
