#pragma once
// TableInfo: who sits on each chair of one table of a game room. Each game scene keeps one
// per table and updates it from the room's status messages. Main thread only.

#include <cstdint>
#include <memory>

// A chair holding this user id is empty.
constexpr std::uint32_t EMPTY_CHAIR = 65535;

class TableInfo {
  public:
    // Every chair starts empty; a negative chair count gives a table without chairs.
    TableInfo(std::uint32_t tableId, int chairCount);
    virtual ~TableInfo() = default;

    TableInfo(const TableInfo&) = delete;
    TableInfo& operator=(const TableInfo&) = delete;

    // Empties the first chair, in chair order, that holds the user; nothing when none does.
    void removeUser(std::uint32_t userId);
    // Chair numbers outside 0..chair count - 1 are ignored.
    void clearChair(int chair);
    void setChair(int chair, std::uint32_t userId);

    std::uint32_t getTableId() const { return m_dwTableID; }
    int getChairCount() const { return m_nChairCount; }
    // The user on a chair; EMPTY_CHAIR for an empty chair or a chair number out of range.
    std::uint32_t getChair(int chair) const;

  private:
    bool validChair(int chair) const { return chair >= 0 && chair < m_nChairCount; }

    std::uint32_t m_dwTableID;
    int m_nChairCount;
    std::unique_ptr<std::uint32_t[]> m_pChairs;  // owned, m_nChairCount entries
};
