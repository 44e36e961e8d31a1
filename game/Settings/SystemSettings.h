#pragma once
// SystemSettings: the settings file of the system, the values an operator fixes for every
// installation. The program reads it at start; the local servers and tools/ddz-settings write
// fresh ones, so that both ends of a connection share the same values.
//
// The file is JSON, at most kMaxSystemSettingsBytes:
//
//     {"login":   {"hosts": ["h1", "h2", "h3"], "port": 4000},
//      "account": {"endpoint": "https://...", "ca_file": "account-ca.der"},
//      "web":     {"mobile_base": "https://...", "main_base": "https://..."},
//      "store":   {"products": ["p1", "p2", "p3", "p4"],
//                  "verify": {"sandbox": "https://...", "production": "https://..."}},
//      "reporter_id": "...", "service_phone": "...", "download_page": "https://...",
//      "device_identifier": "",
//      "cipher":  {"send_table": "<512 hex digits>", "start_key": 1, "multiplier": 2,
//                  "addend": 3, "mask": 4}}
//
// Every member is required. Texts may be empty except the login hosts; an empty account
// endpoint means the installation has no account interface. The account endpoint must be
// https, or http to the loopback host only (127.0.0.1, ::1 or localhost), since the account
// requests carry passwords. A file that breaks any rule is refused whole with one log line
// that names the file and the member, never a value: the scrambler's values are secrets of
// the operator and nothing here writes them to the log.
//
// Engine-free: the standard library, RapidJSON, the log, core's header-only count of JSON
// nesting and the scrambler's settings type.
// Every function is safe to call from any thread.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "game/Net/PacketCipherSettings.h"

constexpr std::size_t kMaxSystemSettingsBytes = 64 * 1024;
// The file in the resource root, and the variable that names another file instead.
constexpr const char* kSystemSettingsFileName = "settings.json";
constexpr const char* kSystemSettingsVariable = "DDZ_SETTINGS";

struct SystemSettings {
    static constexpr int kLoginHostCount = 3;
    static constexpr int kStoreProductCount = 4;

    std::array<std::string, kLoginHostCount> loginHosts;  // "login.hosts"
    std::uint16_t loginPort = 0;                          // "login.port", 1 to 65535
    std::string accountEndpoint;                          // "account.endpoint"
    // "account.ca_file": a DER certificate the account interface's chain must lead to; empty
    // for the system's authorities. A relative path in a file is read from the file's
    // directory (readSystemSettingsFile makes it whole).
    std::string accountCaFile;
    std::string webMobileBase;                                  // "web.mobile_base"
    std::string webMainBase;                                    // "web.main_base"
    std::array<std::string, kStoreProductCount> storeProducts;  // "store.products"
    std::string storeVerifySandbox;                             // "store.verify.sandbox"
    std::string storeVerifyProduction;                          // "store.verify.production"
    std::string reporterId;                                     // "reporter_id"
    std::string servicePhone;                                   // "service_phone"
    std::string downloadPage;                                   // "download_page"
    std::string deviceIdentifier;  // "device_identifier"; empty: the machine's own
    PacketCipherSettings cipher;   // "cipher"; valid in every accepted file
};

// The file read: $DDZ_SETTINGS when set and not empty, else settings.json in the resource
// root.
std::string systemSettingsPath(const std::string& resourceRoot);

// Reads and checks the file at systemSettingsPath(resourceRoot).
std::optional<SystemSettings> loadSystemSettings(const std::string& resourceRoot);

// Reads and checks one file; nothing, after one log line, when it is missing, unreadable,
// larger than kMaxSystemSettingsBytes or breaks a rule of the format.
std::optional<SystemSettings> readSystemSettingsFile(const std::string& path);

// Checks a text already read; `source` names it in the log line of a refusal.
std::optional<SystemSettings> parseSystemSettings(const std::string& text,
                                                  const std::string& source);

// The JSON text of the settings, as the reader takes it back.
std::string systemSettingsToJson(const SystemSettings& settings);

// Writes the settings to `path`, replacing any file there in one step: a temporary file in
// the same directory, mode 0600, written whole and flushed to the disk, then renamed over the
// path. Settings the reader would refuse are not written. False after one log line.
bool writeSystemSettings(const std::string& path, const SystemSettings& settings);

// Fresh scrambler values from the system's random source (getrandom): a random permutation
// and random key-stream constants. Nothing, after one log line, when the source fails.
std::optional<PacketCipherSettings> makeRandomCipherSettings();

// Why the account endpoint is refused, or empty when it is accepted (see the file comment).
std::string accountEndpointProblem(const std::string& endpoint);
