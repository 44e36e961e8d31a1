/*
 * Checks two plain records. One is the process-wide user data object, which starts zeroed and is
 * the same object on every Instance() call. The other is a table's chair list, whose chairs start
 * as EMPTY_CHAIR and whose accessors ignore chair numbers outside the table.
 */
#include "game/Net/GlobalUserData.h"
#include "game/Net/TableInfo.h"

#include <gtest/gtest.h>

TEST(GlobalUserData, OneZeroedRecordForTheWholeProcess) {
    GlobalUserData* first = GlobalUserData::Instance();
    EXPECT_EQ(0, first->m_lScore);
    EXPECT_EQ(0u, first->m_dwUserID);
    EXPECT_TRUE(first->m_strNickname.empty());
    // The write is seen through a later Instance() call, so the value stays set for the rest of
    // the process and any later test sees 1200.
    first->m_lScore = 1200;
    EXPECT_EQ(first, GlobalUserData::Instance());
    EXPECT_EQ(1200, GlobalUserData::Instance()->m_lScore);
}

TEST(TableInfo, ChairsStartEmptyAndRemoveUserEmptiesOnlyTheFirstMatch) {
    TableInfo table(17, 4);
    EXPECT_EQ(17u, table.getTableId());
    ASSERT_EQ(4, table.getChairCount());
    for (int chair = 0; chair < 4; ++chair) EXPECT_EQ(EMPTY_CHAIR, table.getChair(chair));

    table.setChair(1, 900);
    table.setChair(2, 900);
    table.setChair(3, 901);
    // User 900 sits in chairs 1 and 2, and only chair 1, the first match, is emptied.
    table.removeUser(900);
    EXPECT_EQ(EMPTY_CHAIR, table.getChair(1));
    EXPECT_EQ(900u, table.getChair(2));
    // An unknown user changes nothing.
    table.removeUser(12345);
    EXPECT_EQ(901u, table.getChair(3));
    table.clearChair(3);
    EXPECT_EQ(EMPTY_CHAIR, table.getChair(3));
}

TEST(TableInfo, ChairNumbersOutsideTheTableAreIgnored) {
    TableInfo table(0, 3);
    table.setChair(3, 55);
    table.setChair(-1, 55);
    table.clearChair(7);
    EXPECT_EQ(EMPTY_CHAIR, table.getChair(3));
    EXPECT_EQ(EMPTY_CHAIR, table.getChair(-1));
    for (int chair = 0; chair < 3; ++chair) EXPECT_EQ(EMPTY_CHAIR, table.getChair(chair));
}
