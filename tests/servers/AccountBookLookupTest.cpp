// The account book as the account interface uses it: lookups by user id and by number,
// password checks, changes in one step, and the device of the last logon.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/Net/MachineId.h"
#include "servers/AccountBook.h"
#include "servers/ServerText.h"
#include "tests/servers/AccountSamples.h"

using servers::Account;
using servers::AccountBook;

using account_samples::digest;
using account_samples::named;

TEST(AccountBook, AuthenticatesAndFindsByUserIdAndNumber) {
    AccountBook book;
    Account withPhone = named("phoned");
    withPhone.telephone = "13800138000";
    ASSERT_EQ(AccountBook::AddResult::Added, book.add(withPhone, "secret"));
    ASSERT_EQ(AccountBook::AddResult::Added, book.add(named("玩家一"), "密码六位数字"));
    const std::uint32_t phoned = book.find("phoned")->userId;
    const std::uint32_t chinese = book.find("玩家一")->userId;

    EXPECT_EQ("phoned", book.findByUserId(phoned)->account);
    EXPECT_FALSE(book.findByUserId(4294967295u));
    EXPECT_EQ(phoned, book.findByTelephone("13800138000")->userId);
    EXPECT_FALSE(book.findByTelephone(""));
    EXPECT_FALSE(book.findByTelephone("13800138001"));

    EXPECT_TRUE(book.authenticate(phoned, "secret"));
    EXPECT_TRUE(book.authenticate(chinese, "密码六位数字"));
    for (const auto& [userId, password] : std::vector<std::pair<std::uint32_t, std::string>>{
             {phoned, "Secret"}, {phoned, ""}, {chinese, "secret"}, {12345, "secret"}})
        EXPECT_FALSE(book.authenticate(userId, password)) << userId << " " << password;
}

TEST(AccountBook, EditKeepsTheNameAndUserIdAndAGiftGrantedMeanwhile) {
    AccountBook book;
    Account poor = named("poor");
    poor.coins = 100;
    poor.gift = 50;
    ASSERT_EQ(AccountBook::AddResult::Added, book.add(poor, "pw"));
    const std::uint32_t userId = book.find("poor")->userId;
    ASSERT_TRUE(book.signIn("poor", digest("pw")));  // the gift: 150 coins now

    const std::optional<Account> edited = book.edit(userId, [](Account& account) {
        account.coins += 1000;
        account.account = "thief";
        account.userId = 1;
    });
    ASSERT_TRUE(edited);
    EXPECT_EQ(1150, edited->coins);
    EXPECT_EQ("poor", edited->account);
    EXPECT_EQ(userId, edited->userId);
    EXPECT_EQ(1150, book.find("poor")->coins);
    EXPECT_FALSE(book.find("thief"));
    EXPECT_FALSE(book.edit(userId + 100, [](Account&) {}));
}

TEST(AccountBook, ALogonRemembersItsDeviceInTheHallsSerialForm) {
    AccountBook book;
    ASSERT_EQ(AccountBook::AddResult::Added, book.add(named("mover"), "pw"));
    EXPECT_EQ("", book.find("mover")->machineSerial);
    // The serial as the hall writes it: bytes 16 to 31 of the identifier in hexadecimal.
    tagMachineID id;
    buildMachineId("0123456789ABCDEF0123456789ABCDEF", &id);
    char text[MACHINE_ID_TEXT_SIZE] = {};
    machineIdToString(id, text);
    std::uint64_t pieces[2];
    std::memcpy(pieces, &id.dwValue[0], sizeof pieces);
    EXPECT_EQ(text, servers::machineSerialText(pieces[0], pieces[1]));

    ASSERT_TRUE(book.signIn("mover", digest("pw"), text));
    EXPECT_EQ(text, book.find("mover")->machineSerial);
    ASSERT_TRUE(book.signIn("mover", digest("pw")));  // no identifier: the last one stays
    EXPECT_EQ(text, book.find("mover")->machineSerial);
    EXPECT_FALSE(book.signIn("mover", digest("px"), "00000000000000000000000000000001"));
    EXPECT_EQ(text, book.find("mover")->machineSerial);
}
