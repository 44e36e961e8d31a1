#pragma once
// Accounts for the account book's tests: one named after its account, and the digest a logon
// carries for a password.

#include <string>

#include "servers/AccountBook.h"
#include "servers/ServerText.h"

namespace account_samples {

inline servers::Account named(const std::string& name) {
    servers::Account account;
    account.account = name;
    account.nickname = name + " nick";
    account.coins = 1000;
    return account;
}

// The digest a logon carries for a password of ASCII characters.
inline std::string digest(const std::string& password) { return servers::md5Hex(password); }

}  // namespace account_samples
