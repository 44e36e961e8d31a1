/*
 * Wraps iconv for the four encoding conversions, each opening a fresh converter per call, and
 * OpenSSL's EVP digest for the MD5 text; the GBK cutter and the log escaper work byte by byte.
 */
#include "servers/ServerText.h"

#include <iconv.h>
#include <openssl/evp.h>

#include <cerrno>
#include <cstdio>
#include <vector>

namespace servers {

namespace {

std::optional<std::string> convert(const char* from, const char* to, const std::string& text) {
    const iconv_t converter = iconv_open(to, from);
    if (converter == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    // Four bytes out for every byte in covers every pair used here.
    std::vector<char> output(text.size() * 4 + 4);
    char* in = const_cast<char*>(text.data());
    std::size_t inLeft = text.size();
    char* out = output.data();
    std::size_t outLeft = output.size();
    // One call converts the whole text; a character with no target form or an invalid input
    // sequence makes it return -1.
    const std::size_t result = iconv(converter, &in, &inLeft, &out, &outLeft);
    iconv_close(converter);
    // Input left over also counts as failure, so a partial conversion is never returned.
    if (result == static_cast<std::size_t>(-1) || inLeft != 0) return std::nullopt;
    return std::string(output.data(), output.size() - outLeft);
}

}  // namespace

std::optional<std::string> utf8ToGbk(const std::string& text) {
    return convert("UTF-8", "GBK", text);
}

std::optional<std::string> utf8ToGb2312(const std::string& text) {
    return convert("UTF-8", "GB2312", text);
}

std::optional<std::string> gbkToUtf8(const std::string& text) {
    return convert("GBK", "UTF-8", text);
}

std::optional<std::string> gb2312ToUtf8(const std::string& text) {
    return convert("GB2312", "UTF-8", text);
}

std::string cutGbk(const std::string& gbk, std::size_t maxBytes) {
    // A byte of 0x81 or more opens a two-byte character; the rest stand alone.
    std::size_t end = 0;
    while (end < gbk.size()) {
        // E.g. bytes 41 C4 E3 with maxBytes 2: the 'A' takes 1, then C4 needs 2 and 1 + 2 > 2, so
        // the result is just the 'A'; a lead byte at the very end is dropped the same way.
        const std::size_t width = static_cast<unsigned char>(gbk[end]) >= 0x81 ? 2 : 1;
        if (end + width > maxBytes || end + width > gbk.size()) break;
        end += width;
    }
    return gbk.substr(0, end);
}

std::string md5Hex(const std::string& bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // On a digest failure the result is empty rather than 32 digits.
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr) != 1) return {};
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        hex += kDigits[digest[i] >> 4];
        hex += kDigits[digest[i] & 0xF];
    }
    return hex;
}

std::string printable(const std::string& bytes) {
    std::string text;
    for (unsigned char c : bytes) {
        // The backslash itself is escaped too, so every \x in the output marks an escaped byte.
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            text += static_cast<char>(c);
        } else {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            text += escaped;
        }
    }
    return text;
}

}  // namespace servers
