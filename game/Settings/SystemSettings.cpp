/*
 * Loads, checks, saves and generates the client's system settings, kept as one JSON file. A read
 * runs readSystemSettingsFile, then readWholeFile (regular files only, size-bounded), then
 * parseSystemSettings (nesting check and rapidjson parse), then readDocument, which fills a
 * SystemSettings member by member and stops at the first refusal; that reason is logged and the
 * caller gets nullopt. A write serialises with systemSettingsToJson and parses the text again
 * through the same checks, then replaces the file through a temporary file and a rename.
 * makeRandomCipherSettings draws a new cipher section from the system's random source.
 */
#include "game/Settings/SystemSettings.h"

#include <fcntl.h>
#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "engine/core/JsonDepth.h"
#include "engine/log/Log.h"

namespace {

using rapidjson::Value;

constexpr int kTableSize = 256;
// Two hexadecimal digits per table entry, so the send_table text must be 512 characters long.
constexpr std::size_t kSendTableDigits = 2 * kTableSize;
// Owner read and write only; applied to the temporary file before anything is written to it.
constexpr mode_t kSettingsFileMode = 0600;

// The member at a dotted path ("store.verify.sandbox"), or null when one of its parts is
// missing or not an object.
const Value* memberAt(const Value& root, const char* path) {
    // Walks the path one part at a time: for "store.verify.sandbox" it finds "store" in root, then
    // "verify", then "sandbox", and the last part, having no dot, returns. A part reached through
    // a non-object fails the IsObject check on the next pass.
    const Value* at = &root;
    const char* part = path;
    for (;;) {
        const char* dot = std::strchr(part, '.');
        const std::size_t length = dot ? static_cast<std::size_t>(dot - part) : std::strlen(part);
        if (!at->IsObject()) return nullptr;
        // The name is bounded by length, not by a terminator, so it stops at the dot without
        // copying the path.
        const Value name(rapidjson::StringRef(part, static_cast<rapidjson::SizeType>(length)));
        const auto found = at->FindMember(name);
        if (found == at->MemberEnd()) return nullptr;
        at = &found->value;
        if (!dot) return at;
        part = dot + 1;
    }
}

std::string quotedMember(const char* path) { return std::string("\"") + path + "\""; }

// The readers of one kind of member each: false, with `why` naming the member, when it is
// missing or of another type.
bool readText(const Value& root, const char* path, std::string* out, std::string* why) {
    const Value* value = memberAt(root, path);
    if (!value || !value->IsString()) {
        *why = quotedMember(path) + " is missing or not a text";
        return false;
    }
    out->assign(value->GetString(), value->GetStringLength());
    return true;
}

template <std::size_t N>
bool readTexts(const Value& root, const char* path, std::array<std::string, N>* out,
               std::string* why) {
    // A wrong element type is reported before a wrong count. On either refusal `out` is left
    // untouched, because nothing is copied until both checks pass.
    const Value* value = memberAt(root, path);
    if (!value || !value->IsArray() ||
        !std::all_of(value->Begin(), value->End(), [](const Value& v) { return v.IsString(); })) {
        *why = quotedMember(path) + " is missing or not a list of texts";
        return false;
    }
    if (value->Size() != N) {
        *why = quotedMember(path) + " must hold exactly " + std::to_string(N) + " texts";
        return false;
    }
    for (std::size_t i = 0; i < N; ++i)
        (*out)[i].assign((*value)[static_cast<rapidjson::SizeType>(i)].GetString(),
                         (*value)[static_cast<rapidjson::SizeType>(i)].GetStringLength());
    return true;
}

bool readWord(const Value& root, const char* path, std::uint32_t* out, std::string* why) {
    const Value* value = memberAt(root, path);
    // IsUint refuses negative numbers, fractions and anything above 32 bits, so the stored value
    // needs no range check.
    if (!value || !value->IsUint()) {
        *why = quotedMember(path) + " is missing or not a whole number from 0 to 4294967295";
        return false;
    }
    *out = value->GetUint();
    return true;
}

int hexValue(char c) {
    // Serves as both test and converter: -1 marks a character that is not a hexadecimal digit.
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool readCipher(const Value& root, PacketCipherSettings* cipher, std::string* why) {
    std::string digits;
    if (!readText(root, "cipher.send_table", &digits, why)) return false;
    // The length is checked first, so digits[2 * i + 1] below stays in range for every i.
    if (digits.size() != kSendTableDigits ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return hexValue(c) >= 0; })) {
        *why = "\"cipher.send_table\" is not 512 hexadecimal digits";
        return false;
    }
    std::array<std::uint8_t, kTableSize> table{};
    // The high nibble comes first; the digit pair "1f" gives 1 << 4 | 15 = 31.
    for (int i = 0; i < kTableSize; ++i)
        table[i] =
            static_cast<std::uint8_t>(hexValue(digits[2 * i]) << 4 | hexValue(digits[2 * i + 1]));
    std::uint32_t startKey = 0, multiplier = 0, addend = 0, mask = 0;
    // Short-circuit: the first missing or malformed word stops the read, and its reason stays in
    // `why`.
    if (!readWord(root, "cipher.start_key", &startKey, why) ||
        !readWord(root, "cipher.multiplier", &multiplier, why) ||
        !readWord(root, "cipher.addend", &addend, why) ||
        !readWord(root, "cipher.mask", &mask, why))
        return false;
    *cipher = PacketCipherSettings::fromSendTable(table, startKey, multiplier, addend, mask);
    // A record that isValid rejects is refused with the permutation message. The caller drops the
    // partly filled settings on any refusal.
    if (!cipher->isValid()) {
        *why = "\"cipher.send_table\" is not a permutation of 0 to 255";
        return false;
    }
    return true;
}

bool readLogin(const Value& root, SystemSettings* settings, std::string* why) {
    // The number of hosts is fixed by the size of loginHosts. Every host must be non-empty.
    if (!readTexts(root, "login.hosts", &settings->loginHosts, why)) return false;
    for (const std::string& host : settings->loginHosts) {
        if (host.empty()) {
            *why = "\"login.hosts\" holds an empty host name";
            return false;
        }
    }
    const Value* port = memberAt(root, "login.port");
    // IsUint alone would accept 0 and values above 16 bits, so the range is checked before the
    // narrowing cast below.
    if (!port || !port->IsUint() || port->GetUint() < 1 ||
        port->GetUint() > std::numeric_limits<std::uint16_t>::max()) {
        *why = "\"login.port\" is missing or not a port number from 1 to 65535";
        return false;
    }
    settings->loginPort = static_cast<std::uint16_t>(port->GetUint());
    return true;
}

// The whole document; empty on success, else why it is refused.
std::string readDocument(const Value& root, SystemSettings* settings) {
    if (!root.IsObject()) return "the top level is not a JSON object";
    std::string why;
    // The readers run in this order and the first failure ends the chain, so `why` holds exactly
    // one reason. Members read before that failure stay written into `settings`.
    const bool read =
        readLogin(root, settings, &why) &&
        readText(root, "account.endpoint", &settings->accountEndpoint, &why) &&
        readText(root, "account.ca_file", &settings->accountCaFile, &why) &&
        readText(root, "web.mobile_base", &settings->webMobileBase, &why) &&
        readText(root, "web.main_base", &settings->webMainBase, &why) &&
        readTexts(root, "store.products", &settings->storeProducts, &why) &&
        readText(root, "store.verify.sandbox", &settings->storeVerifySandbox, &why) &&
        readText(root, "store.verify.production", &settings->storeVerifyProduction, &why) &&
        readText(root, "reporter_id", &settings->reporterId, &why) &&
        readText(root, "service_phone", &settings->servicePhone, &why) &&
        readText(root, "download_page", &settings->downloadPage, &why) &&
        readText(root, "device_identifier", &settings->deviceIdentifier, &why) &&
        readCipher(root, &settings->cipher, &why);
    if (!read) return why;
    // The endpoint's form is checked only after every member was read. An empty result here means
    // success.
    return accountEndpointProblem(settings->accountEndpoint);
}

std::string lowerCase(std::string text) {
    // The unsigned char parameter keeps std::tolower defined for bytes above 127.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The host of an address's authority part (user information and port taken off; an IPv6
// host without its brackets).
std::string hostOf(const std::string& authority) {
    // The last '@' ends any user information. "u@host:8080" gives "host" and "[::1]:443" gives
    // "::1"; a bracket left unclosed gives an empty host, which the endpoint check refuses.
    const std::size_t at = authority.rfind('@');
    const std::string hostAndPort = at == std::string::npos ? authority : authority.substr(at + 1);
    if (!hostAndPort.empty() && hostAndPort[0] == '[') {
        const std::size_t close = hostAndPort.find(']');
        return close == std::string::npos ? std::string() : hostAndPort.substr(1, close - 1);
    }
    return hostAndPort.substr(0, hostAndPort.find(':'));
}

std::string directoryOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    // The trailing slash is kept so a file name can be appended directly: "conf/s.json" gives
    // "conf/". A path without a slash gives an empty string, meaning the current directory.
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Reads errno, so it must be called before any later call can change it.
std::string systemError() { return std::strerror(errno); }

// Reads the whole file, at most kMaxSystemSettingsBytes; empty `why` on success. The open
// does not wait: $DDZ_SETTINGS naming a named pipe would otherwise hold the start for ever
// before the type check below could refuse it.
std::string readWholeFile(const std::string& path, std::string* text) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return "cannot open it: " + systemError();
    std::string why;
    struct stat status {};
    if (fstat(fd, &status) != 0) {
        why = "cannot read it: " + systemError();
    } else if (!S_ISREG(status.st_mode)) {
        why = "not a regular file";
    } else {
        char buffer[4096];
        for (;;) {
            const ssize_t got = ::read(fd, buffer, sizeof buffer);
            // An interrupted read is retried rather than treated as a failure.
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) {
                why = "cannot read it: " + systemError();
                break;
            }
            if (got == 0) break;
            text->append(buffer, static_cast<std::size_t>(got));
            // Checked after each append, so an oversized file is refused after at most one buffer
            // beyond the limit. A file of exactly kMaxSystemSettingsBytes is accepted.
            if (text->size() > kMaxSystemSettingsBytes) {
                why = "larger than " + std::to_string(kMaxSystemSettingsBytes) + " bytes";
                break;
            }
        }
    }
    ::close(fd);
    return why;
}

bool writeAll(int fd, const std::string& text) {
    std::size_t done = 0;
    // Keeps writing after short writes. A write that stores nothing counts as a failure, so the
    // loop cannot spin for ever.
    while (done < text.size()) {
        const ssize_t put = ::write(fd, text.data() + done, text.size() - done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        done += static_cast<std::size_t>(put);
    }
    return true;
}

// Random bytes from the system; false when the source fails.
bool fillRandom(void* buffer, std::size_t size) {
    std::uint8_t* at = static_cast<std::uint8_t*>(buffer);
    std::size_t done = 0;
    while (done < size) {
        // With flags 0, getrandom blocks until the kernel pool is ready. Short fills are continued
        // from where they stopped.
        const ssize_t got = getrandom(at + done, size - done, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        done += static_cast<std::size_t>(got);
    }
    return true;
}

// A uniform number from 0 to bound - 1 (bound > 0), drawing again on the values that would
// favour the low numbers.
bool randomBelow(std::uint32_t bound, std::uint32_t* out) {
    // The cut-off makes the accepted range a whole multiple of bound. For bound 3: max % 3 = 0, (0
    // + 1) % 3 = 1, so limit = 4294967294 and 4294967295 values are kept, which divides by 3. For
    // bound 256 the formula gives limit = max, so every draw is kept.
    const std::uint32_t limit = std::numeric_limits<std::uint32_t>::max() -
                                (std::numeric_limits<std::uint32_t>::max() % bound + 1) % bound;
    for (;;) {
        std::uint32_t value = 0;
        if (!fillRandom(&value, sizeof value)) return false;
        if (value <= limit) {
            *out = value % bound;
            return true;
        }
    }
}

}  // namespace

std::string accountEndpointProblem(const std::string& endpoint) {
    // An empty endpoint is accepted as is.
    if (endpoint.empty()) return {};
    // Spaces, control characters, DEL and backslash make the address unprintable and so refused.
    const bool printable = std::all_of(endpoint.begin(), endpoint.end(),
                                       [](char c) { return c > ' ' && c < 0x7F && c != '\\'; });
    const std::size_t separator = endpoint.find("://");
    const std::string scheme =
        separator == std::string::npos ? std::string() : lowerCase(endpoint.substr(0, separator));
    // Without "://" the scheme is empty and the address is refused here, before separator + 3
    // could be used with npos.
    if (!printable || (scheme != "http" && scheme != "https"))
        return "\"account.endpoint\" is not an http or https address";
    const std::string rest = endpoint.substr(separator + 3);
    // The authority ends at the first '/', '?' or '#'. The host is lower-cased so that "LOCALHOST"
    // matches below.
    const std::string host = lowerCase(hostOf(rest.substr(0, rest.find_first_of("/?#"))));
    if (host.empty()) return "\"account.endpoint\" names no host";
    if (scheme == "https" || host == "127.0.0.1" || host == "::1" || host == "localhost") return {};
    return "\"account.endpoint\" must be https (http only to 127.0.0.1, ::1 or localhost)";
}

std::string systemSettingsPath(const std::string& resourceRoot) {
    const char* named = std::getenv(kSystemSettingsVariable);
    // A set, non-empty environment variable wins over the resource root; an empty value counts as
    // unset.
    if (named && *named) return named;
    // Avoids a doubled slash. An empty root gives the bare file name, resolved against the working
    // directory.
    if (resourceRoot.empty() || resourceRoot.back() == '/')
        return resourceRoot + kSystemSettingsFileName;
    return resourceRoot + "/" + kSystemSettingsFileName;
}

std::optional<SystemSettings> loadSystemSettings(const std::string& resourceRoot) {
    return readSystemSettingsFile(systemSettingsPath(resourceRoot));
}

std::optional<SystemSettings> readSystemSettingsFile(const std::string& path) {
    std::string text;
    const std::string why = readWholeFile(path, &text);
    if (!why.empty()) {
        engine::log("settings: refused %s: %s", path.c_str(), why.c_str());
        return std::nullopt;
    }
    std::optional<SystemSettings> settings = parseSystemSettings(text, path);
    // A relative CA file is resolved against the settings file's directory, not the working
    // directory: "res/system.json" with "ca.pem" gives "res/ca.pem".
    if (settings && !settings->accountCaFile.empty() && settings->accountCaFile[0] != '/')
        settings->accountCaFile = directoryOf(path) + settings->accountCaFile;
    return settings;
}

std::optional<SystemSettings> parseSystemSettings(const std::string& text,
                                                  const std::string& source) {
    // Depth is checked before rapidjson's recursive parse, so deeply nested input never reaches
    // the parser.
    if (!engine::jsonNestsWithin(text.data(), text.size())) {
        engine::log("settings: refused %s: nested deeper than %zu levels", source.c_str(),
                    engine::kMaxJsonNesting);
        return std::nullopt;
    }
    rapidjson::Document document;
    // The flag makes rapidjson refuse text that is not valid UTF-8.
    document.Parse<rapidjson::kParseValidateEncodingFlag>(text.data(), text.size());
    if (document.HasParseError()) {
        engine::log("settings: refused %s: not JSON (%s at byte %zu)", source.c_str(),
                    rapidjson::GetParseError_En(document.GetParseError()),
                    document.GetErrorOffset());
        return std::nullopt;
    }
    SystemSettings settings;
    const std::string why = readDocument(document, &settings);
    if (!why.empty()) {
        engine::log("settings: refused %s: %s", source.c_str(), why.c_str());
        return std::nullopt;
    }
    return settings;
}

// Writes the keys at the same dotted paths readDocument reads, so the output parses back into
// equal settings.
std::string systemSettingsToJson(const SystemSettings& settings) {
    rapidjson::StringBuffer buffer;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> out(buffer);
    const auto text = [&out](const std::string& value) {
        out.String(value.data(), static_cast<rapidjson::SizeType>(value.size()));
    };
    const auto texts = [&out, &text](const auto& values) {
        out.StartArray();
        for (const std::string& value : values) text(value);
        out.EndArray();
    };

    out.StartObject();
    out.Key("login");
    out.StartObject();
    out.Key("hosts");
    texts(settings.loginHosts);
    out.Key("port");
    out.Uint(settings.loginPort);
    out.EndObject();

    out.Key("account");
    out.StartObject();
    out.Key("endpoint");
    text(settings.accountEndpoint);
    out.Key("ca_file");
    text(settings.accountCaFile);
    out.EndObject();

    out.Key("web");
    out.StartObject();
    out.Key("mobile_base");
    text(settings.webMobileBase);
    out.Key("main_base");
    text(settings.webMainBase);
    out.EndObject();

    out.Key("store");
    out.StartObject();
    out.Key("products");
    texts(settings.storeProducts);
    out.Key("verify");
    out.StartObject();
    out.Key("sandbox");
    text(settings.storeVerifySandbox);
    out.Key("production");
    text(settings.storeVerifyProduction);
    out.EndObject();
    out.EndObject();

    out.Key("reporter_id");
    text(settings.reporterId);
    out.Key("service_phone");
    text(settings.servicePhone);
    out.Key("download_page");
    text(settings.downloadPage);
    out.Key("device_identifier");
    text(settings.deviceIdentifier);

    static const char kDigits[] = "0123456789abcdef";
    std::string table;
    // The table is written as lower-case hexadecimal, high digit first, matching what readCipher
    // decodes.
    for (std::uint8_t byte : settings.cipher.sendTable) {
        table += kDigits[byte >> 4];
        table += kDigits[byte & 0xF];
    }
    out.Key("cipher");
    out.StartObject();
    out.Key("send_table");
    text(table);
    out.Key("start_key");
    out.Uint(settings.cipher.startKey);
    out.Key("multiplier");
    out.Uint(settings.cipher.multiplier);
    out.Key("addend");
    out.Uint(settings.cipher.addend);
    out.Key("mask");
    out.Uint(settings.cipher.mask);
    out.EndObject();
    out.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize()) + "\n";
}

bool writeSystemSettings(const std::string& path, const SystemSettings& settings) {
    const std::string text = systemSettingsToJson(settings);
    // The text is parsed again through the load checks. Settings that a later load would refuse,
    // such as http to a remote host, are never written; the refusal is logged under `path`.
    if (!parseSystemSettings(text, path)) return false;

    // The temporary file sits in the target's directory, so the rename stays within one file
    // system. mkostemp replaces the six X characters.
    std::string temporary = path + ".XXXXXX";
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        engine::log("settings: cannot write %s: %s", path.c_str(), systemError().c_str());
        return false;
    }
    // fsync runs before the rename, so the new contents are on disk before they replace the old
    // file.
    const bool written = fchmod(fd, kSettingsFileMode) == 0 && writeAll(fd, text) && fsync(fd) == 0;
    // errno is captured right after the failed step, before close can change it.
    const std::string why = written ? std::string() : systemError();
    const bool closed = ::close(fd) == 0;
    // On any failure the temporary file is removed and the existing settings file is left as it
    // was.
    if (!written || !closed || ::rename(temporary.c_str(), path.c_str()) != 0) {
        const std::string reason = why.empty() ? systemError() : why;
        ::unlink(temporary.c_str());
        engine::log("settings: cannot write %s: %s", path.c_str(), reason.c_str());
        return false;
    }
    // The rename lasts only once the directory itself is on the disk.
    const std::string directory = directoryOf(path);
    const int directoryFd =
        ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Syncing the directory is best effort: if it cannot be opened, the write still reports
    // success.
    if (directoryFd >= 0) {
        fsync(directoryFd);
        ::close(directoryFd);
    }
    return true;
}

std::optional<PacketCipherSettings> makeRandomCipherSettings() {
    std::array<std::uint8_t, kTableSize> table{};
    // A Fisher-Yates shuffle of the identity table: each randomBelow(i + 1) draw picks a position
    // 0..i uniformly, so the result is a permutation.
    for (int i = 0; i < kTableSize; ++i) table[i] = static_cast<std::uint8_t>(i);
    std::uint32_t words[4] = {};
    bool drawn = true;
    for (int i = kTableSize - 1; i > 0 && drawn; --i) {
        std::uint32_t j = 0;
        drawn = randomBelow(static_cast<std::uint32_t>(i + 1), &j);
        std::swap(table[i], table[j]);
    }
    // Either a failed draw or a failed word fill gives nullopt, with the failure logged.
    if (!drawn || !fillRandom(words, sizeof words)) {
        engine::log("settings: the system's random source failed: %s", systemError().c_str());
        return std::nullopt;
    }
    // The four words fill start key, multiplier, addend and mask, the same order readCipher reads
    // them in.
    return PacketCipherSettings::fromSendTable(table, words[0], words[1], words[2], words[3]);
}
