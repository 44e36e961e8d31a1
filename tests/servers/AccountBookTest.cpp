/*
 * Unit tests of AccountBook on its own: adding accounts, signing in with the MD5 hex digest of a
 * password, GB2312 names and passwords, unique names and user ids, the one-time gift, updates,
 * room logons and coin changes. Each test builds an empty book, adds accounts made by named(), and
 * checks the outcome through find, signIn and the other calls, so no state passes from one test to
 * the next.
 */
#include "servers/AccountBook.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "servers/ServerText.h"
#include "tests/servers/AccountSamples.h"

using servers::Account;
using servers::AccountBook;
using servers::md5Hex;

using account_samples::digest;
using account_samples::named;

TEST(AccountBook, AddedAccountSignsInWithItsPasswordOnly) {
    AccountBook book;
    ASSERT_EQ(AccountBook::AddResult::Added, book.add(named("abc"), "secret"));
    // signIn takes the hex digest a logon carries, never the plain password.
    const std::optional<Account> signedIn = book.signIn("abc", digest("secret"));
    ASSERT_TRUE(signedIn);
    EXPECT_EQ("abc nick", signedIn->nickname);
    // The first account added without a user id of its own receives kFirstUserId.
    EXPECT_EQ(AccountBook::kFirstUserId, signedIn->userId);

    EXPECT_FALSE(book.signIn("abc", digest("Secret")));
    EXPECT_FALSE(book.signIn("abd", digest("secret")));
    EXPECT_FALSE(book.signIn("abc", ""));
    // A 31-character prefix of the 32-character digest must fail, so the whole digest is compared.
    EXPECT_FALSE(book.signIn("abc", digest("secret").substr(0, 31)));

    // A Chinese account and password: the logon carries both in GB2312.
    ASSERT_EQ(AccountBook::AddResult::Added, book.add(named("玩家"), "密码"));
    const std::string gbName = servers::utf8ToGb2312("玩家").value();
    // The book got the name and password as UTF-8, yet the logon sends the GB2312 name and the
    // digest of the GB2312 password bytes, and that is what must match.
    EXPECT_TRUE(book.signIn(gbName, md5Hex(servers::utf8ToGb2312("密码").value())));
    EXPECT_FALSE(book.signIn(gbName, md5Hex("密码")));  // the UTF-8 bytes' digest

    ASSERT_TRUE(book.setPassword("abc", "changed"));
    EXPECT_FALSE(book.signIn("abc", digest("secret")));
    EXPECT_TRUE(book.signIn("abc", digest("changed")));
}

TEST(AccountBook, NamesAndUserIdsAreUniqueAndNamesFitTheLogon) {
    AccountBook book;
    Account fixed = named("first");
    // The id after the first is taken by hand here, so the book's own numbering must step around
    // it.
    fixed.userId = AccountBook::kFirstUserId + 1;
    ASSERT_EQ(AccountBook::AddResult::Added, book.add(fixed, "pw"));
    ASSERT_EQ(AccountBook::AddResult::Added, book.add(named("second"), "pw"));
    ASSERT_EQ(AccountBook::AddResult::Added, book.add(named("third"), "pw"));
    EXPECT_EQ(AccountBook::kFirstUserId, book.find("second")->userId);
    // "second" takes kFirstUserId, which is still free; "third" skips kFirstUserId + 1 because
    // "first" holds it, and so lands on kFirstUserId + 2.
    EXPECT_EQ(AccountBook::kFirstUserId + 2, book.find("third")->userId);  // past the taken one

    const std::vector<std::pair<Account, AccountBook::AddResult>> cases = {
        {named("first"), AccountBook::AddResult::NameTaken},
        {fixed, AccountBook::AddResult::NameTaken},
        {[&] {
             Account a = named("fourth");
             a.userId = fixed.userId;
             return a;
         }(),
         AccountBook::AddResult::UserIdTaken},
        {named(""), AccountBook::AddResult::Invalid},
        {named(std::string(32, 'a')), AccountBook::AddResult::Invalid},
        {named(std::string(16, 'a') + "玩家玩家玩家玩家"), AccountBook::AddResult::Invalid},
        {named("\xF0\x9F\x98\x80"), AccountBook::AddResult::Invalid},
    };
    // The loop runs after the three accounts are added, so "first" and the id of `fixed` are
    // already taken.
    for (const auto& [account, result] : cases)
        EXPECT_EQ(result, book.add(account, "pw")) << account.account;
    EXPECT_EQ(AccountBook::AddResult::Invalid, book.add(named("fifth"), "\xF0\x9F\x98\x80"));
    // 31 'a' is accepted while 32 'a' is refused as Invalid.
    EXPECT_EQ(AccountBook::AddResult::Added, book.add(named(std::string(31, 'a')), "pw"));
    // Four accounts: the three added first and the 31-character name; none of the refused adds
    // reached the book.
    EXPECT_EQ(4u, book.size());
}

TEST(AccountBook, GiftIsGrantedAtTheNextLogonOnly) {
    AccountBook book;
    Account poor = named("poor");
    poor.coins = 100;
    poor.gift = 500;
    ASSERT_EQ(AccountBook::AddResult::Added, book.add(poor, "pw"));

    // The gift is paid at the first logon: 100 + 500 = 600 coins. The reply still reports the gift
    // of 500.
    const std::optional<Account> first = book.signIn("poor", digest("pw"));
    ASSERT_TRUE(first);
    EXPECT_EQ(500, first->gift);
    EXPECT_EQ(600, first->coins);
    // At the second logon the gift has been cleared, and the coins stay at 600 rather than growing
    // to 1100.
    const std::optional<Account> second = book.signIn("poor", digest("pw"));
    ASSERT_TRUE(second);
    EXPECT_EQ(0, second->gift);
    EXPECT_EQ(600, second->coins);
    EXPECT_EQ(0, book.find("poor")->gift);
}

TEST(AccountBook, UpdateKeepsThePasswordAndTheUserId) {
    AccountBook book;
    ASSERT_EQ(AccountBook::AddResult::Added, book.add(named("abc"), "secret"));
    Account changed = *book.find("abc");
    changed.nickname = "新名字";
    changed.coins = 77;
    // update replaces the stored fields with those of the copy read through find.
    ASSERT_TRUE(book.update(changed));
    // The old password still signs in, so update leaves the password alone.
    const std::optional<Account> signedIn = book.signIn("abc", digest("secret"));
    ASSERT_TRUE(signedIn);
    EXPECT_EQ("新名字", signedIn->nickname);
    EXPECT_EQ(77, signedIn->coins);

    changed.userId += 1;
    // update needs a stored account with the same name and user id: a changed id fails, and so
    // does a name the book does not hold.
    EXPECT_FALSE(book.update(changed));
    EXPECT_FALSE(book.update(named("nobody")));
    EXPECT_FALSE(book.setPassword("nobody", "pw"));
}

TEST(AccountBook, RoomLogonsCarryTheDigestOfThePasswordsUtf8Bytes) {
    AccountBook book;
    ASSERT_EQ(AccountBook::AddResult::Added, book.add(named("abc"), "密码1"));
    const std::uint32_t id = AccountBook::kFirstUserId;
    // Room logons carry the digest of the UTF-8 bytes, while the login server's form is the digest
    // of the GB2312 bytes. For a Chinese password the two digests differ, and the book keeps both.
    const std::string utf8Digest = md5Hex("密码1");
    const std::string gb2312Digest = md5Hex(*servers::utf8ToGb2312("密码1"));
    ASSERT_NE(utf8Digest, gb2312Digest);
    EXPECT_TRUE(book.roomSignIn(id, utf8Digest));
    EXPECT_FALSE(book.roomSignIn(id, gb2312Digest)) << "that is the login server's form";
    EXPECT_FALSE(book.roomSignIn(id + 1, utf8Digest));
    // The same account still signs in on the login server with the GB2312 name and digest.
    EXPECT_TRUE(book.signIn(*servers::utf8ToGb2312("abc"), gb2312Digest));

    // A new password replaces both forms.
    ASSERT_TRUE(book.setPassword("abc", "新密码"));
    EXPECT_FALSE(book.roomSignIn(id, utf8Digest));
    // After setPassword, the room form of the new password is the MD5 of its UTF-8 bytes.
    EXPECT_TRUE(book.roomSignIn(id, md5Hex("新密码")));
}

TEST(AccountBook, CoinsChangeByUserIdAndTheNextLogonSeesThem) {
    AccountBook book;
    ASSERT_EQ(AccountBook::AddResult::Added, book.add(named("abc"), "secret"));
    const std::uint32_t id = AccountBook::kFirstUserId;
    // named() starts an account with 1000 coins: + 500 = 1500, then - 300 = 1200. addCoins returns
    // the new balance, and returns nothing for an id no account holds.
    EXPECT_EQ(std::optional<std::int64_t>(1500), book.addCoins(id, 500));
    EXPECT_EQ(std::optional<std::int64_t>(1200), book.addCoins(id, -300));
    EXPECT_FALSE(book.addCoins(id + 1, 10));
    EXPECT_EQ(1200, book.signIn("abc", digest("secret"))->coins);
    // For an ASCII password the UTF-8 digest equals digest(), so the room logon works with it too.
    EXPECT_EQ(1200, book.roomSignIn(id, digest("secret"))->coins);
}
