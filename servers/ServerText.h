#pragma once
// The servers' texts: conversions between UTF-8 and the Chinese encodings of the game
// protocol (GB2312 for the account the client sends, GBK for the texts the servers send), and
// the password digest the logon carries. The servers' own, apart from the client's helpers.
// Safe from any thread.

#include <cstddef>
#include <optional>
#include <string>

namespace servers {

// The whole text converted; nothing when a character has no place in the target encoding or
// the input is not valid in its own.
std::optional<std::string> utf8ToGbk(const std::string& text);
std::optional<std::string> utf8ToGb2312(const std::string& text);
std::optional<std::string> gbkToUtf8(const std::string& text);
std::optional<std::string> gb2312ToUtf8(const std::string& text);

// The longest start of a GBK text that is whole characters and at most maxBytes long.
std::string cutGbk(const std::string& gbk, std::size_t maxBytes);

// The 32 lower-case hexadecimal digits of the MD5 of the bytes, as a logon carries the
// digest of the password's GB2312 bytes.
std::string md5Hex(const std::string& bytes);

// A text for a log line: printable ASCII as it is, every other byte as \xNN.
std::string printable(const std::string& bytes);

}  // namespace servers
