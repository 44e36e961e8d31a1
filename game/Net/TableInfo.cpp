/*
 * Holds one user id per chair, EMPTY_CHAIR when empty; chair numbers out of range are ignored on
 * writes and read as empty.
 */
#include "game/Net/TableInfo.h"

TableInfo::TableInfo(std::uint32_t tableId, int chairCount)
    : m_dwTableID(tableId),
      m_nChairCount(chairCount > 0 ? chairCount : 0),
      m_pChairs(new std::uint32_t[m_nChairCount]) {
    for (int chair = 0; chair < m_nChairCount; ++chair) m_pChairs[chair] = EMPTY_CHAIR;
}

void TableInfo::removeUser(std::uint32_t userId) {
    for (int chair = 0; chair < m_nChairCount; ++chair) {
        // Only the first matching chair is emptied; a user set on two chairs stays on the later
        // one.
        if (m_pChairs[chair] == userId) {
            m_pChairs[chair] = EMPTY_CHAIR;
            return;
        }
    }
}

void TableInfo::clearChair(int chair) {
    if (validChair(chair)) m_pChairs[chair] = EMPTY_CHAIR;
}

void TableInfo::setChair(int chair, std::uint32_t userId) {
    if (validChair(chair)) m_pChairs[chair] = userId;
}

std::uint32_t TableInfo::getChair(int chair) const {
    return validChair(chair) ? m_pChairs[chair] : EMPTY_CHAIR;
}
