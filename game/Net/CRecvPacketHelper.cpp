/*
 * Reads items in sequence from the start of the buffer, advancing m_wPosition past each head and
 * its data. A failed read leaves the position unchanged, so every later read fails the same way.
 */
#include "game/Net/CRecvPacketHelper.h"

#include <cstring>

namespace {
constexpr int kLargestSize = 0xFFFF;
}

// A null buffer gives size 0, so every ReadItem ends at once without dereferencing it.
CRecvPacketHelper::CRecvPacketHelper(const void* buffer, int size)
    : m_wSize(static_cast<std::uint16_t>(!buffer || size < 0   ? 0
                                         : size > kLargestSize ? kLargestSize
                                                               : size)),
      m_pBuffer(static_cast<const std::uint8_t*>(buffer)) {}

const void* CRecvPacketHelper::ReadItem(tagItemHead* head) {
    // Bounds in 32 bits: 16-bit sums of position and item size could wrap past the end.
    const std::uint32_t position = m_wPosition;
    if (position + sizeof(tagItemHead) > m_wSize) {
        *head = tagItemHead{0, 0};
        return nullptr;
    }
    std::memcpy(head, m_pBuffer + position, sizeof *head);
    const std::uint32_t end = position + sizeof(tagItemHead) + head->wItemSize;
    if (end > m_wSize) {
        *head = tagItemHead{0, 0};
        return nullptr;
    }
    // A zero-size item gives null data but still advances past its head, so callers must test the
    // head, not the data, to find the end.
    const void* data = head->wItemSize ? m_pBuffer + position + sizeof(tagItemHead) : nullptr;
    m_wPosition = static_cast<std::uint16_t>(end);
    return data;
}
