/*
 * Tests how system settings are written to and read back from JSON, and which inputs are refused.
 * sampleSettings gives a baseline that passes every check, and editedJson serialises it with one
 * member changed so each refusal can be tested on its own. The read tests go through
 * readSystemSettingsFile, which must print exactly one line per refusal, naming the path and a
 * reason but no cipher value. Other tests cover file mode and whole-file replacement, random
 * cipher generation, the account endpoint's scheme and host rule, a writer that refuses what the
 * reader would, and where the settings path and a relative certificate path come from.
 */
#include "game/Settings/SystemSettings.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/ScratchDirectory.h"
#include "tests/support/StandardOutputCapture.h"
#include "tests/support/TestCipherSettings.h"
#include "tests/support/WithinSeconds.h"

using test_support::ScratchDirectory;
using test_support::StandardOutputCapture;

namespace {

// A baseline that every check accepts: three hosts, four products, https endpoints and a valid
// cipher. The empty deviceIdentifier shows that an empty text survives a round trip. Tests copy it
// and change a single field.
SystemSettings sampleSettings() {
    SystemSettings settings;
    settings.loginHosts = {"login1.example.net", "login2.example.net", "10.0.0.3"};
    settings.loginPort = 4321;
    settings.accountEndpoint = "https://account.example.net/api";
    settings.accountCaFile = "/etc/ddz/account-ca.der";
    settings.webMobileBase = "https://m.example.net";
    settings.webMainBase = "https://www.example.net";
    settings.storeProducts = {"coins.6", "coins.30", "coins.68", "coins.128"};
    settings.storeVerifySandbox = "https://sandbox.example.net/verifyReceipt";
    settings.storeVerifyProduction = "https://buy.example.net/verifyReceipt";
    settings.reporterId = "reporter-0001";
    settings.servicePhone = "400-000-0000";
    settings.downloadPage = "https://www.example.net/download";
    settings.deviceIdentifier = "";
    // secretsOf and editedJson each call sampleSettings separately, so the log search only matches
    // the file's real values if this returns the same cipher every time.
    settings.cipher = test_support::makeTestCipherSettings();
    return settings;
}

// Compares the settings field by field rather than with one equality, so a failure names the field
// that differs. It ends by requiring that the read cipher also passes isValid.
void expectSameSettings(const SystemSettings& expected, const SystemSettings& actual) {
    EXPECT_EQ(expected.loginHosts, actual.loginHosts);
    EXPECT_EQ(expected.loginPort, actual.loginPort);
    EXPECT_EQ(expected.accountEndpoint, actual.accountEndpoint);
    EXPECT_EQ(expected.accountCaFile, actual.accountCaFile);
    EXPECT_EQ(expected.webMobileBase, actual.webMobileBase);
    EXPECT_EQ(expected.webMainBase, actual.webMainBase);
    EXPECT_EQ(expected.storeProducts, actual.storeProducts);
    EXPECT_EQ(expected.storeVerifySandbox, actual.storeVerifySandbox);
    EXPECT_EQ(expected.storeVerifyProduction, actual.storeVerifyProduction);
    EXPECT_EQ(expected.reporterId, actual.reporterId);
    EXPECT_EQ(expected.servicePhone, actual.servicePhone);
    EXPECT_EQ(expected.downloadPage, actual.downloadPage);
    EXPECT_EQ(expected.deviceIdentifier, actual.deviceIdentifier);
    EXPECT_EQ(expected.cipher.sendTable, actual.cipher.sendTable);
    EXPECT_EQ(expected.cipher.receiveTable, actual.cipher.receiveTable);
    EXPECT_EQ(expected.cipher.startKey, actual.cipher.startKey);
    EXPECT_EQ(expected.cipher.multiplier, actual.cipher.multiplier);
    EXPECT_EQ(expected.cipher.addend, actual.cipher.addend);
    EXPECT_EQ(expected.cipher.mask, actual.cipher.mask);
    EXPECT_TRUE(actual.cipher.isValid());
}

// The sample's JSON with one change made to its document.
std::string editedJson(const std::function<void(rapidjson::Document&)>& edit) {
    // The parse result is not checked; this relies on systemSettingsToJson producing valid JSON.
    // Writer emits compact text with no indentation.
    rapidjson::Document document;
    document.Parse(systemSettingsToJson(sampleSettings()).c_str());
    edit(document);
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    document.Accept(writer);
    return buffer.GetString();
}

// Returns the nested member by reference, so an edit changes the document in place. Both the
// object and the member must already exist.
rapidjson::Value& at(rapidjson::Document& document, const char* object, const char* member) {
    return document[object][member];
}

// Texts that would give a secret away if a log line held them.
std::vector<std::string> secretsOf(const PacketCipherSettings& cipher) {
    // Hex-encodes sendTable two lowercase digits per byte: byte >> 4 picks the first digit and
    // byte & 0xF the second, so a byte of 171 becomes "ab".
    std::string table;
    static const char kDigits[] = "0123456789abcdef";
    for (std::uint8_t byte : cipher.sendTable) {
        table += kDigits[byte >> 4];
        table += kDigits[byte & 0xF];
    }
    // Only the first 16 digits are searched for, because a log line that echoed the table would
    // contain its start. The four integers are searched for in decimal.
    return {table.substr(0, 16), std::to_string(cipher.startKey), std::to_string(cipher.multiplier),
            std::to_string(cipher.addend), std::to_string(cipher.mask)};
}

}  // namespace

TEST(SystemSettings, WrittenFileIsPrivateAndReadsBackWhole) {
    ScratchDirectory scratch;
    const std::string path = scratch.path("settings.json");
    const SystemSettings written = sampleSettings();
    ASSERT_TRUE(writeSystemSettings(path, written));

    // Masking with 0777 drops the file-type bits, so 0600 means read and write for the owner only.
    struct stat status {};
    ASSERT_EQ(0, stat(path.c_str(), &status));
    EXPECT_EQ(0600u, status.st_mode & 0777);
    const std::optional<SystemSettings> read = readSystemSettingsFile(path);
    ASSERT_TRUE(read);
    expectSameSettings(written, *read);

    // A second write replaces the file in one step and leaves nothing else behind.
    SystemSettings changed = written;
    changed.loginPort = 5000;
    // Changing only the port makes it possible to tell the new contents from the old.
    ASSERT_TRUE(writeSystemSettings(path, changed));
    ASSERT_TRUE(readSystemSettingsFile(path));
    EXPECT_EQ(5000, readSystemSettingsFile(path)->loginPort);
    // Any temporary file left beside the target would be counted here and fail the test.
    int entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(scratch.path())) {
        EXPECT_EQ("settings.json", entry.path().filename().string());
        ++entries;
    }
    EXPECT_EQ(1, entries);
}

TEST(SystemSettings, FreshCipherIsAPermutationAndNewEachTime) {
    // Generation returns an optional and may fail, so both results are asserted before use. Two
    // calls with equal send tables would mean the tables are not new each time.
    const std::optional<PacketCipherSettings> first = makeRandomCipherSettings();
    const std::optional<PacketCipherSettings> second = makeRandomCipherSettings();
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(first->isValid());
    EXPECT_TRUE(second->isValid());
    EXPECT_NE(first->sendTable, second->sendTable);

    ScratchDirectory scratch;
    SystemSettings settings = sampleSettings();
    settings.cipher = *first;
    ASSERT_TRUE(writeSystemSettings(scratch.path("fresh.json"), settings));
    const std::optional<SystemSettings> read = readSystemSettingsFile(scratch.path("fresh.json"));
    ASSERT_TRUE(read);
    expectSameSettings(settings, *read);
}

TEST(SystemSettings, EachBrokenRuleRefusesTheFileWithOneLineNamingNoSecret) {
    using rapidjson::Document;
    using rapidjson::Value;
    // reason is a substring that the single log line must contain.
    struct Case {
        const char* name;
        std::string text;
        const char* reason;  // a piece of the one log line
    };
    const std::string tooLarge = editedJson([](Document& d) {
        // A reporter_id of kMaxSystemSettingsBytes characters alone reaches the cap, and the rest
        // of the document pushes the file past it.
        d["reporter_id"].SetString(std::string(kMaxSystemSettingsBytes, 'x').c_str(),
                                   d.GetAllocator());
    });
    const std::vector<Case> cases = {
        {"not JSON", "{\"login\": ", "not JSON"},
        {"not an object", "[1, 2, 3]", "not a JSON object"},
        {"two hosts", editedJson([](Document& d) { at(d, "login", "hosts").PopBack(); }),
         "\"login.hosts\" must hold exactly 3"},
        {"four hosts",
         editedJson([](Document& d) { at(d, "login", "hosts").PushBack("h4", d.GetAllocator()); }),
         "\"login.hosts\" must hold exactly 3"},
        {"a host that is a number",
         editedJson([](Document& d) { at(d, "login", "hosts")[0].SetInt(7); }),
         "\"login.hosts\" is missing or not a list of texts"},
        {"an empty host", editedJson([](Document& d) { at(d, "login", "hosts")[1].SetString(""); }),
         "empty host"},
        {"port 0", editedJson([](Document& d) { at(d, "login", "port").SetUint(0); }),
         "\"login.port\""},
        {"port 65536", editedJson([](Document& d) { at(d, "login", "port").SetUint(65536); }),
         "\"login.port\""},
        {"port as a text",
         editedJson([](Document& d) { at(d, "login", "port").SetString("4000"); }),
         "\"login.port\""},
        {"no reporter", editedJson([](Document& d) { d.RemoveMember("reporter_id"); }),
         "\"reporter_id\" is missing"},
        {"three products", editedJson([](Document& d) { at(d, "store", "products").PopBack(); }),
         "\"store.products\" must hold exactly 4"},
        {"verify without production",
         editedJson([](Document& d) { at(d, "store", "verify").RemoveMember("production"); }),
         "\"store.verify.production\""},
        {"send table no permutation", editedJson([](Document& d) {
             // Copying digits 0 and 1 over digits 2 and 3 makes the second byte repeat the first.
             // The length stays 512 digits, so only the permutation check can refuse it.
             std::string table = at(d, "cipher", "send_table").GetString();
             table.replace(2, 2, table.substr(0, 2));
             at(d, "cipher", "send_table").SetString(table.c_str(), d.GetAllocator());
         }),
         "not a permutation"},
        {"send table short", editedJson([](Document& d) {
             std::string table = at(d, "cipher", "send_table").GetString();
             // Dropping the first two digits leaves 510.
             at(d, "cipher", "send_table").SetString(table.substr(2).c_str(), d.GetAllocator());
         }),
         "not 512 hexadecimal digits"},
        {"send table not hex", editedJson([](Document& d) {
             std::string table = at(d, "cipher", "send_table").GetString();
             // The length stays 512, so only the digit check can refuse it.
             table[100] = 'g';
             at(d, "cipher", "send_table").SetString(table.c_str(), d.GetAllocator());
         }),
         "not 512 hexadecimal digits"},
        {"negative key", editedJson([](Document& d) { at(d, "cipher", "start_key").SetInt(-1); }),
         "\"cipher.start_key\""},
        {"key past 32 bits",
         editedJson([](Document& d) { at(d, "cipher", "mask").SetUint64(std::uint64_t{1} << 32); }),
         "\"cipher.mask\""},
        {"fractional key",
         editedJson([](Document& d) { at(d, "cipher", "addend").SetDouble(1.5); }),
         "\"cipher.addend\""},
        {"http to a remote host", editedJson([](Document& d) {
             // Plain http is refused here because the host is not a loopback one.
             at(d, "account", "endpoint").SetString("http://account.example.net/api");
         }),
         "must be https"},
        {"larger than the cap", tooLarge, "larger than 65536 bytes"},
        // Deep enough to run a recursive parser off a sanitized build's stack.
        {"nested too deep", std::string(kMaxSystemSettingsBytes - 1, '['),
         "nested deeper than 64 levels"},
    };

    const std::vector<std::string> secrets = secretsOf(sampleSettings().cipher);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh directory per case keeps one case's file from affecting another.
        ScratchDirectory scratch;
        const std::string path = scratch.write("settings.json", c.text);
        std::vector<std::string> lines;
        {
            // The capture is scoped so its lines are collected before it ends and output returns
            // to normal.
            StandardOutputCapture capture;
            EXPECT_FALSE(readSystemSettingsFile(path));
            lines = capture.lines();
        }
        // A refusal that printed several lines, or none, fails here before the contents are
        // checked.
        ASSERT_EQ(1u, lines.size());
        EXPECT_NE(std::string::npos, lines[0].find(path)) << lines[0];
        EXPECT_NE(std::string::npos, lines[0].find(c.reason)) << lines[0];
        for (const std::string& secret : secrets)
            EXPECT_EQ(std::string::npos, lines[0].find(secret)) << lines[0];
    }
}

TEST(SystemSettings, MissingFileOrDirectoryIsRefusedWithOneLine) {
    ScratchDirectory scratch;
    // A directory named like a settings file exists but is not a regular file, which takes a
    // different refusal path than an absent file.
    std::filesystem::create_directories(scratch.path("folder.json"));
    const std::vector<std::pair<std::string, const char*>> cases = {
        {scratch.path("absent.json"), "cannot open"},
        {scratch.path("folder.json"), "not a regular file"},
    };
    for (const auto& [path, reason] : cases) {
        StandardOutputCapture capture;
        EXPECT_FALSE(readSystemSettingsFile(path));
        const std::vector<std::string> lines = capture.lines();
        ASSERT_EQ(1u, lines.size());
        EXPECT_NE(std::string::npos, lines[0].find(reason)) << lines[0];
    }
}

// $DDZ_SETTINGS naming a named pipe must not hold the start until a writer comes.
TEST(SystemSettings, ANamedPipeIsRefusedWithoutWaitingForAWriter) {
    ScratchDirectory scratch;
    const std::string pipe = scratch.path("settings.json");
    // Opening a FIFO for reading blocks until a writer opens it. The watchdog turns such a hang
    // into a test failure.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    StandardOutputCapture capture;
    test_support::expectWithinSeconds(test_support::kWatchdogSeconds,
                                      [&] { return !readSystemSettingsFile(pipe); });
    const std::vector<std::string> lines = capture.lines();
    ASSERT_EQ(1u, lines.size()) << capture.text();
    EXPECT_NE(std::string::npos, lines[0].find(pipe + ": not a regular file")) << lines[0];
}

TEST(SystemSettings, AccountEndpointIsHttpsOrHttpToTheLoopbackHostOnly) {
    const std::vector<std::pair<std::string, bool>> cases = {
        {"", true},
        {"https://account.example.net/api", true},
        {"HTTPS://Account.Example.NET", true},
        {"http://127.0.0.1:8443/api", true},
        {"http://localhost/api", true},
        {"HTTP://LOCALHOST:80", true},
        {"http://[::1]:8080/x", true},
        {"http://account.example.net/api", false},
        {"http://127.0.0.2/", false},
        {"http://127.0.0.1.example.net/", false},
        {"http://127.0.0.1@account.example.net/", false},
        {"http://localhost\\@account.example.net/", false},
        {"http:// 127.0.0.1/", false},
        {"ftp://127.0.0.1/", false},
        {"127.0.0.1:8080", false},
        {"https://", false},
        {"https:///path", false},
    };
    // An empty returned text means the endpoint is acceptable.
    for (const auto& [endpoint, accepted] : cases)
        EXPECT_EQ(accepted, accountEndpointProblem(endpoint).empty()) << endpoint;
}

TEST(SystemSettings, WriterRefusesWhatTheReaderWouldAndWritesNothing) {
    ScratchDirectory scratch;
    SystemSettings remoteHttp = sampleSettings();
    remoteHttp.accountEndpoint = "http://account.example.net/";
    SystemSettings noPermutation = sampleSettings();
    // A duplicated entry breaks the permutation without changing the table's length.
    noPermutation.cipher.sendTable[0] = noPermutation.cipher.sendTable[1];
    SystemSettings emptyHost = sampleSettings();
    emptyHost.loginHosts[2].clear();
    for (const SystemSettings& settings : {remoteHttp, noPermutation, emptyHost}) {
        StandardOutputCapture capture;
        EXPECT_FALSE(writeSystemSettings(scratch.path("settings.json"), settings));
        EXPECT_EQ(1u, capture.lines().size());
        // A refused write must leave no file, not even a partial one.
        EXPECT_FALSE(scratch.exists("settings.json"));
    }

    StandardOutputCapture capture;
    // The writer does not create missing parent directories.
    EXPECT_FALSE(writeSystemSettings(scratch.path("missing/settings.json"), sampleSettings()));
    ASSERT_EQ(1u, capture.lines().size());
    EXPECT_NE(std::string::npos, capture.lines()[0].find("cannot write")) << capture.text();
}

TEST(SystemSettings, PathComesFromTheVariableOrTheResourceRoot) {
    // The test changes the process environment, so the old value is saved here and restored at the
    // end.
    const char* saved = std::getenv(kSystemSettingsVariable);
    const std::string savedValue = saved ? saved : "";
    unsetenv(kSystemSettingsVariable);
    EXPECT_EQ("/res/settings.json", systemSettingsPath("/res"));
    // A trailing slash on the root does not produce a double slash.
    EXPECT_EQ("/res/settings.json", systemSettingsPath("/res/"));
    // An empty variable counts as unset.
    setenv(kSystemSettingsVariable, "", 1);
    EXPECT_EQ("/res/settings.json", systemSettingsPath("/res"));
    setenv(kSystemSettingsVariable, "/run/ddz/settings.json", 1);
    EXPECT_EQ("/run/ddz/settings.json", systemSettingsPath("/res"));
    if (saved)
        setenv(kSystemSettingsVariable, savedValue.c_str(), 1);
    else
        unsetenv(kSystemSettingsVariable);
}

TEST(SystemSettings, RelativeCertificateIsReadFromTheFilesDirectory) {
    ScratchDirectory scratch;
    SystemSettings settings = sampleSettings();
    // A relative certificate path is resolved against the directory holding the settings file. For
    // example, "certs/account-ca.der" read from scratch/settings.json becomes
    // scratch/certs/account-ca.der.
    settings.accountCaFile = "certs/account-ca.der";
    ASSERT_TRUE(writeSystemSettings(scratch.path("settings.json"), settings));
    const std::optional<SystemSettings> read =
        readSystemSettingsFile(scratch.path("settings.json"));
    ASSERT_TRUE(read);
    EXPECT_EQ(scratch.path("certs/account-ca.der"), read->accountCaFile);

    // Parsed from a text, the path stays as written; an absolute one stays everywhere.
    EXPECT_EQ("certs/account-ca.der",
              parseSystemSettings(systemSettingsToJson(settings), "text")->accountCaFile);
    // An absolute path is kept exactly as written.
    settings.accountCaFile = "/etc/ddz/ca.der";
    ASSERT_TRUE(writeSystemSettings(scratch.path("settings.json"), settings));
    EXPECT_EQ("/etc/ddz/ca.der",
              readSystemSettingsFile(scratch.path("settings.json"))->accountCaFile);
}
