/*
 * Keeps every account in one map keyed by the GB2312 bytes of its name, next to two MD5 digests of
 * its password: one of the GB2312 bytes, which signIn and authenticate check, and one of the UTF-8
 * bytes, which roomSignIn checks. Lookups by name go straight through the map, while lookups by
 * user id or telephone number walk it entry by entry. Names and passwords are converted and
 * digested before the mutex is taken, and each public method that touches the map holds the mutex
 * for all of that work. machineSerialText stands apart from the book and only formats two words as
 * hexadecimal text.
 */
#include "servers/AccountBook.h"

#include <openssl/crypto.h>

#include "servers/ServerText.h"

namespace servers {

namespace {

// The GB2312 name of an account, or nothing when it cannot be one.
std::optional<std::string> nameOf(const std::string& account) {
    std::optional<std::string> name = utf8ToGb2312(account);
    // A zero byte is refused along with over-long names because the logon's name field ends at its
    // first zero, so such a name could never sign in.
    if (!name || name->empty() || name->size() > AccountBook::kMaxAccountBytes ||
        name->find('\0') != std::string::npos)
        return std::nullopt;
    return name;
}

// The digest a logon carries for the password; empty when GB2312 cannot hold it.
std::string digestOf(const std::string& password) {
    const std::optional<std::string> bytes = utf8ToGb2312(password);
    // An empty digest is the refusal signal that add, setPassword and authenticate test for;
    // md5Hex output is never empty, so the two cannot be confused.
    if (!bytes || bytes->find('\0') != std::string::npos) return {};
    return md5Hex(*bytes);
}

bool sameDigest(const std::string& a, const std::string& b) {
    // CRYPTO_memcmp needs both buffers to be the same length, so the size test comes first; it
    // then compares every byte whether or not they differ early.
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace

AccountBook::AddResult AccountBook::add(Account account, const std::string& password) {
    const std::optional<std::string> name = nameOf(account.account);
    const std::string digest = digestOf(password);
    if (!name || digest.empty()) return AddResult::Invalid;
    // The rooms' digest hashes the UTF-8 text as given, so it is made here rather than from the
    // GB2312 bytes.
    const std::string roomDigest = md5Hex(password);
    engine::MutexLock lock(_mutex);
    // The name is checked before any id is chosen, so a refused add never advances _nextUserId.
    if (_byGb2312Name.count(*name)) return AddResult::NameTaken;
    if (account.userId == 0) {
        while (userIdTakenLocked(_nextUserId)) ++_nextUserId;
        account.userId = _nextUserId++;
    } else if (userIdTakenLocked(account.userId)) {
        return AddResult::UserIdTaken;
    }
    _byGb2312Name[*name] = Entry{std::move(account), digest, roomDigest};
    return AddResult::Added;
}

bool AccountBook::userIdTakenLocked(std::uint32_t userId) const {
    return entryOfLocked(userId) != nullptr;
}

const AccountBook::Entry* AccountBook::entryOfUserIdLocked(std::uint32_t userId) const {
    for (const auto& entry : _byGb2312Name)
        if (entry.second.account.userId == userId) return &entry.second;
    return nullptr;
}

std::optional<Account> AccountBook::findByUserId(std::uint32_t userId) const {
    engine::MutexLock lock(_mutex);
    const Entry* entry = entryOfUserIdLocked(userId);
    if (!entry) return std::nullopt;
    return entry->account;
}

std::optional<Account> AccountBook::findByTelephone(const std::string& telephone) const {
    // Accounts without a bound number keep an empty telephone, so an empty query must not match
    // them.
    if (telephone.empty()) return std::nullopt;
    engine::MutexLock lock(_mutex);
    for (const auto& entry : _byGb2312Name)
        if (entry.second.account.telephone == telephone) return entry.second.account;
    return std::nullopt;
}

std::optional<Account> AccountBook::authenticate(std::uint32_t userId,
                                                 const std::string& password) const {
    const std::string digest = digestOf(password);
    engine::MutexLock lock(_mutex);
    const Entry* entry = entryOfUserIdLocked(userId);
    if (!entry || digest.empty() || !sameDigest(entry->passwordDigest, digest)) return std::nullopt;
    return entry->account;
}

std::optional<Account> AccountBook::edit(std::uint32_t userId,
                                         const std::function<void(Account&)>& change) {
    engine::MutexLock lock(_mutex);
    for (auto& entry : _byGb2312Name) {
        Account& stored = entry.second.account;
        if (stored.userId != userId) continue;
        Account changed = stored;
        change(changed);
        // Restoring the name keeps the entry consistent with its map key, and restoring the id
        // keeps it unique, whatever `change` did to the copy.
        changed.account = stored.account;
        changed.userId = stored.userId;
        stored = changed;
        return changed;
    }
    return std::nullopt;
}

std::optional<Account> AccountBook::find(const std::string& account) const {
    const std::optional<std::string> name = nameOf(account);
    if (!name) return std::nullopt;
    engine::MutexLock lock(_mutex);
    const auto found = _byGb2312Name.find(*name);
    if (found == _byGb2312Name.end()) return std::nullopt;
    return found->second.account;
}

bool AccountBook::update(const Account& account) {
    const std::optional<std::string> name = nameOf(account.account);
    if (!name) return false;
    engine::MutexLock lock(_mutex);
    const auto found = _byGb2312Name.find(*name);
    // The name finds the entry; a different user id under the same name means the caller holds
    // another account's profile, so it is refused.
    if (found == _byGb2312Name.end() || found->second.account.userId != account.userId)
        return false;
    found->second.account = account;
    return true;
}

bool AccountBook::setPassword(const std::string& account, const std::string& password) {
    const std::optional<std::string> name = nameOf(account);
    const std::string digest = digestOf(password);
    if (!name || digest.empty()) return false;
    engine::MutexLock lock(_mutex);
    const auto found = _byGb2312Name.find(*name);
    if (found == _byGb2312Name.end()) return false;
    found->second.passwordDigest = digest;
    // Both digests are replaced together so that hall and room logons accept the same new
    // password.
    found->second.roomPasswordDigest = md5Hex(password);
    return true;
}

std::optional<Account> AccountBook::signIn(const std::string& accountGb2312,
                                           const std::string& passwordDigest,
                                           const std::string& machineSerial) {
    engine::MutexLock lock(_mutex);
    const auto found = _byGb2312Name.find(accountGb2312);
    if (found == _byGb2312Name.end() || !sameDigest(found->second.passwordDigest, passwordDigest))
        return std::nullopt;
    Account& stored = found->second.account;
    if (!machineSerial.empty()) stored.machineSerial = machineSerial;
    // The copy is taken before the gift is counted, so its coins are set afterwards while its gift
    // keeps the amount granted: coins 100 with gift 50 leave 150 stored, and the copy shows 150
    // with gift 50.
    Account granted = stored;
    if (stored.gift > 0) {
        stored.coins += stored.gift;
        granted.coins = stored.coins;
        stored.gift = 0;
    } else {
        // A gift of zero or less is neither granted nor reported, and the stored value stays as it
        // is.
        granted.gift = 0;
    }
    return granted;
}

std::optional<Account> AccountBook::roomSignIn(std::uint32_t userId,
                                               const std::string& passwordDigest) const {
    engine::MutexLock lock(_mutex);
    const Entry* entry = entryOfLocked(userId);
    if (!entry || !sameDigest(entry->roomPasswordDigest, passwordDigest)) return std::nullopt;
    return entry->account;
}

std::optional<std::int64_t> AccountBook::addCoins(std::uint32_t userId, std::int64_t delta) {
    engine::MutexLock lock(_mutex);
    Entry* entry = entryOfLocked(userId);
    if (!entry) return std::nullopt;
    entry->account.coins += delta;
    return entry->account.coins;
}

AccountBook::Entry* AccountBook::entryOfLocked(std::uint32_t userId) {
    for (auto& entry : _byGb2312Name)
        if (entry.second.account.userId == userId) return &entry.second;
    return nullptr;
}

const AccountBook::Entry* AccountBook::entryOfLocked(std::uint32_t userId) const {
    for (const auto& entry : _byGb2312Name)
        if (entry.second.account.userId == userId) return &entry.second;
    return nullptr;
}

std::size_t AccountBook::size() const {
    engine::MutexLock lock(_mutex);
    return _byGb2312Name.size();
}

std::string machineSerialText(std::uint64_t firstPiece, std::uint64_t secondPiece) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (const std::uint64_t piece : {firstPiece, secondPiece}) {
        for (int byte = 0; byte < 8; ++byte) {
            // Bytes are taken from the low end first: a firstPiece of 0x0102030405060708 begins
            // the text with "0807060504030201".
            const unsigned value = static_cast<unsigned>(piece >> (8 * byte)) & 0xFFu;
            text += kDigits[value >> 4];
            text += kDigits[value & 0xFu];
        }
    }
    return text;
}

}  // namespace servers
