// The servers' own texts: GBK cut at whole characters, the encodings' limits, and the digest a
// logon carries.

#include "servers/ServerText.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace servers;

TEST(ServerText, GbkTextsAreCutAtWholeCharacters) {
    const std::string gbk = utf8ToGbk("ab中文c").value();
    ASSERT_EQ(7u, gbk.size());
    const std::vector<std::pair<std::size_t, std::string>> cases = {
        {0, ""},     {1, "a"},      {3, "ab"},      {4, "ab中"},
        {5, "ab中"}, {6, "ab中文"}, {7, "ab中文c"}, {32, "ab中文c"}};
    for (const auto& [limit, expected] : cases)
        EXPECT_EQ(expected, gbkToUtf8(cutGbk(gbk, limit)).value()) << limit;
    EXPECT_FALSE(utf8ToGbk("\xF0\x9F\x98\x80"));  // an emoji: no GBK form
    EXPECT_TRUE(utf8ToGbk("們"));
    EXPECT_FALSE(utf8ToGb2312("們"));  // traditional: GBK has it, GB2312 lacks it
    EXPECT_EQ("900150983cd24fb0d6963f7d28e17f72", md5Hex("abc"));
    EXPECT_EQ("d41d8cd98f00b204e9800998ecf8427e", md5Hex(""));
}
