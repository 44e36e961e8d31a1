#pragma once
// CSendPacketHelper: appends optional items (a tagItemHead and its data) to a body being
// built, after the command's fixed record, never past the room it was given. The buffer
// belongs to the caller.

#include <cstdint>

class CSendPacketHelper {
  public:
    // `capacity` is the room left in the body from `buffer` on; it is clamped to 0..65535.
    CSendPacketHelper(void* buffer, int capacity);
    virtual ~CSendPacketHelper() = default;

    // Appends one item; false, with nothing written, when head and data would not fit (or
    // the size is negative, or data is null for a non-empty item).
    bool AppendItem(const void* data, int size, int type);

    // Bytes written so far, item heads included.
    std::uint16_t GetWrittenSize() const { return m_wPosition; }

  private:
    std::uint16_t m_wPosition = 0;
    std::uint16_t m_wCapacity;
    std::uint8_t* m_pBuffer;  // not owned
};
