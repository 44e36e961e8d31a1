/*
 * Writes items at m_wPosition, each a tagItemHead followed by its bytes. The position advances
 * only after a complete write, so a refused item leaves buffer and position as they were.
 */
#include "game/Net/CSendPacketHelper.h"

#include <cstring>

#include "game/Net/PacketRecords.h"

namespace {
constexpr int kLargestSize = 0xFFFF;

std::uint16_t clampSize(int size) {
    return static_cast<std::uint16_t>(size < 0 ? 0 : size > kLargestSize ? kLargestSize : size);
}
}  // namespace

// A null buffer gets capacity 0, so every AppendItem fails before writing anything.
CSendPacketHelper::CSendPacketHelper(void* buffer, int capacity)
    : m_wCapacity(buffer ? clampSize(capacity) : 0),
      m_pBuffer(static_cast<std::uint8_t*>(buffer)) {}

bool CSendPacketHelper::AppendItem(const void* data, int size, int type) {
    // 32-bit sums: with 16-bit ones a large size wraps and passes the check.
    if (size < 0 || (size > 0 && data == nullptr)) return false;
    // The head counts toward the room too: a capacity equal to the position plus one head fits
    // exactly one empty item.
    if (static_cast<std::int64_t>(m_wPosition) + size + sizeof(tagItemHead) > m_wCapacity)
        return false;
    tagItemHead head;
    head.wItemSize = static_cast<std::uint16_t>(size);
    // Truncated to 16 bits; readers treat an item type of 0 as the end of the items.
    head.wItemType = static_cast<std::uint16_t>(type);
    std::memcpy(m_pBuffer + m_wPosition, &head, sizeof head);
    if (size > 0) std::memcpy(m_pBuffer + m_wPosition + sizeof head, data, size);
    // The check above keeps this sum at most m_wCapacity, at most 65535, so the narrowing loses
    // nothing.
    m_wPosition = static_cast<std::uint16_t>(m_wPosition + size + sizeof head);
    return true;
}
