#pragma once
// Samples for the account tests: an account named after itself, the digest a logon carries for
// a password, and the base64 text a store receipt travels in.

#include <cstddef>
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

// Plain base64 (padded, no line feeds), written apart from the servers' decoder.
inline std::string base64(const std::string& bytes) {
    static const char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 2]);
        text += kAlphabet[(v >> 18) & 63];
        text += kAlphabet[(v >> 12) & 63];
        text += i + 1 < bytes.size() ? kAlphabet[(v >> 6) & 63] : '=';
        text += i + 2 < bytes.size() ? kAlphabet[v & 63] : '=';
    }
    return text;
}

}  // namespace account_samples
