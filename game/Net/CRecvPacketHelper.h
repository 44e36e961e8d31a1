#pragma once
// CRecvPacketHelper: walks the optional items after a received body's fixed record, never
// reading past the size it was given. The buffer belongs to the caller.

#include <cstdint>

#include "game/Net/PacketRecords.h"

class CRecvPacketHelper {
  public:
    // `size` is the number of bytes after the fixed record; it is clamped to 0..65535.
    CRecvPacketHelper(const void* buffer, int size);
    virtual ~CRecvPacketHelper() = default;

    // The next item: fills `head` and returns its data, or null for an item of size 0. At the
    // end, or at an item that would run past the end, `head` becomes {0, 0} and the result is
    // null, so callers loop while head->wItemType is not 0.
    const void* ReadItem(tagItemHead* head);

  private:
    std::uint16_t m_wPosition = 0;
    std::uint16_t m_wSize;
    const std::uint8_t* m_pBuffer;  // not owned
};
