#pragma once
// AccountBook: the accounts of the local servers. The login server signs them in, the room
// servers check their room logons and settle their coins, and the account interface of the
// local servers registers and changes them, so one book serves all. Each account keeps its
// password as the logons carry it: the lower-case hexadecimal MD5 of the password's GB2312
// bytes (the login server's form) and of its UTF-8 bytes (the rooms' form), never the password
// itself; the book lives in memory only and never logs a password or a digest.
// Thread-safe: every operation takes the book's mutex.

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "engine/core/ThreadSafety.h"

namespace servers {

struct Account {
    std::string account;    // UTF-8; its GB2312 form (at most 31 bytes) is the logon's name
    std::string nickname;   // UTF-8
    std::string telephone;  // UTF-8, the bound number; empty when none
    std::uint16_t face = 0;
    std::uint8_t gender = 0;
    std::uint32_t userId = 0;
    std::int64_t coins = 0;
    std::int64_t insure = 0;  // the coins kept in the bank
    // The 32-character serial of the device the account last signed in from (the hall's
    // machine serial); empty before its first logon. It authorises a password reset from
    // that device, so nothing logs it.
    std::string machineSerial;
    // Coins granted at the next logon. In what signIn() returns: the coins granted at this
    // one (already counted in `coins`).
    std::int32_t gift = 0;
};

class AccountBook {
  public:
    enum class AddResult { Added, NameTaken, UserIdTaken, Invalid };

    // User ids handed out when an account comes without one.
    static constexpr std::uint32_t kFirstUserId = 10001;
    // Longest account name in GB2312 bytes: the logon's field keeps a zero after it.
    static constexpr std::size_t kMaxAccountBytes = 31;

    // Adds an account with its password (UTF-8). Invalid when the name is empty, longer than
    // kMaxAccountBytes in GB2312, or the name or the password has a character GB2312 lacks.
    // A user id of 0 takes the next free one.
    AddResult add(Account account, const std::string& password) EXCLUDES(_mutex);

    // The account of that name (UTF-8), of that user id, of that bound telephone number.
    std::optional<Account> find(const std::string& account) const EXCLUDES(_mutex);
    std::optional<Account> findByUserId(std::uint32_t userId) const EXCLUDES(_mutex);
    std::optional<Account> findByTelephone(const std::string& telephone) const EXCLUDES(_mutex);

    // The account of that user id when `password` (UTF-8) is its password; nothing for an
    // unknown user id and a wrong password alike.
    std::optional<Account> authenticate(std::uint32_t userId, const std::string& password) const
        EXCLUDES(_mutex);

    // Changes the account of that user id in one step (a logon in between cannot be lost):
    // `change` edits a copy, whose name and user id are put back, and the copy is stored.
    // The account as stored, or nothing when there is no such account.
    std::optional<Account> edit(std::uint32_t userId, const std::function<void(Account&)>& change)
        EXCLUDES(_mutex);

    // Replaces the profile of the account of the same name; its password stays. False when
    // there is no such account or the user id changed.
    bool update(const Account& account) EXCLUDES(_mutex);

    // Sets a new password (UTF-8); false when there is no such account or GB2312 cannot hold
    // the password.
    bool setPassword(const std::string& account, const std::string& password) EXCLUDES(_mutex);

    // A logon: the account named by its GB2312 bytes, when the digest is its password's. Any
    // gift waiting for the account is granted now (added to its coins; see Account::gift),
    // and a machine serial, when given, becomes the account's. Nothing for an unknown account
    // and for a wrong password alike.
    std::optional<Account> signIn(const std::string& accountGb2312,
                                  const std::string& passwordDigest,
                                  const std::string& machineSerial = std::string())
        EXCLUDES(_mutex);

    // A room logon: the account of that user id, when the digest is that of its password's
    // UTF-8 bytes. Nothing for an unknown user id and for a wrong password alike.
    std::optional<Account> roomSignIn(std::uint32_t userId, const std::string& passwordDigest) const
        EXCLUDES(_mutex);

    // Adds `delta` to the coins of the account with that user id and returns the new amount;
    // nothing when there is no such account.
    std::optional<std::int64_t> addCoins(std::uint32_t userId, std::int64_t delta) EXCLUDES(_mutex);

    std::size_t size() const EXCLUDES(_mutex);

  private:
    struct Entry {
        Account account;
        std::string passwordDigest;      // of the GB2312 bytes
        std::string roomPasswordDigest;  // of the UTF-8 bytes
    };

    Entry* entryOfLocked(std::uint32_t userId) REQUIRES(_mutex);
    const Entry* entryOfLocked(std::uint32_t userId) const REQUIRES(_mutex);

    bool userIdTakenLocked(std::uint32_t userId) const REQUIRES(_mutex);
    const Entry* entryOfUserIdLocked(std::uint32_t userId) const REQUIRES(_mutex);

    mutable engine::Mutex _mutex;
    std::map<std::string, Entry> _byGb2312Name GUARDED_BY(_mutex);
    std::uint32_t _nextUserId GUARDED_BY(_mutex) = kFirstUserId;
};

// The machine serial the hall sends for a device, from the two pieces of the machine
// identifier its logon carries (the 64-bit words at 16 and 24 of the identifier): their 16
// bytes in little-endian order as 32 upper-case hexadecimal digits.
std::string machineSerialText(std::uint64_t firstPiece, std::uint64_t secondPiece);

}  // namespace servers
