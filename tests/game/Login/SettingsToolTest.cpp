// tools/ddz-settings run as a program: what it writes reads back, and what it refuses it
// does not write.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "game/Settings/SystemSettings.h"
#include "tests/support/ScratchDirectory.h"

// Runs the settings tool as its own process with output discarded, then checks the file it leaves.
// A full set of arguments must give a file with mode 0600 whose fields, read back by
// readSystemSettingsFile, equal the arguments. A run with only --out must still give a readable
// file. Each refused set of arguments must end with its expected exit status and leave no
// settings.json behind.
extern char** environ;

namespace {

// Runs the tool with the arguments, its output thrown away; its exit status, or -1.
int runTool(const std::vector<std::string>& arguments) {
    // argv[0] is the DDZ_SETTINGS_TOOL path, and posix_spawn uses it as given, with no PATH
    // search.
    std::vector<std::string> words = {DDZ_SETTINGS_TOOL};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // The char pointers point into the strings held by words, so words must stay alive until
    // posix_spawn has returned.
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // In the child, descriptors 1 and 2 are reopened on /dev/null so the tool's messages never mix
    // with the test output.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    // A failed wait or a death by signal also gives -1, so a crashing tool can never match an
    // expected status of 0, 1 or 2.
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

}  // namespace

TEST(SettingsTool, WritesAPrivateFileTheReaderTakes) {
    test_support::ScratchDirectory scratch;
    const std::string path = scratch.path("settings.json");
    ASSERT_EQ(0, runTool({"--out", path, "--login-hosts", "a.example,b.example,c.example",
                          "--login-port", "4000", "--account-endpoint", "https://acc.example/",
                          "--store-products", "p1,p2,p3,p4", "--service-phone", "400-1"}));
    struct stat status {};
    ASSERT_EQ(0, stat(path.c_str(), &status));
    // Only the permission bits are compared; 0600 is read and write for the owner and nothing for
    // anyone else.
    EXPECT_EQ(0600u, status.st_mode & 0777);
    const std::optional<SystemSettings> settings = readSystemSettingsFile(path);
    ASSERT_TRUE(settings);
    EXPECT_EQ((std::array<std::string, 3>{"a.example", "b.example", "c.example"}),
              settings->loginHosts);
    EXPECT_EQ(4000, settings->loginPort);
    EXPECT_EQ("https://acc.example/", settings->accountEndpoint);
    EXPECT_EQ((std::array<std::string, 4>{"p1", "p2", "p3", "p4"}), settings->storeProducts);
    EXPECT_EQ("400-1", settings->servicePhone);

    // With --out alone: every login host the loopback one, some free port, a cipher of its
    // own each time.
    const std::string other = scratch.path("other.json");
    ASSERT_EQ(0, runTool({"--out", other}));
    const std::optional<SystemSettings> defaults = readSystemSettingsFile(other);
    ASSERT_TRUE(defaults);
    EXPECT_EQ((std::array<std::string, 3>{"127.0.0.1", "127.0.0.1", "127.0.0.1"}),
              defaults->loginHosts);
    EXPECT_NE(0, defaults->loginPort);
    // The second run's send table is compared with the first run's, so equal tables from two runs
    // fail the test.
    EXPECT_NE(settings->cipher.sendTable, defaults->cipher.sendTable);
}

TEST(SettingsTool, RefusesMistakesAndWritesNothing) {
    test_support::ScratchDirectory scratch;
    const std::string path = scratch.path("settings.json");
    // Each case pairs arguments with the expected exit status. The plain-http account endpoint
    // expects 1. Wrong list lengths, ports 0 and 65536, a missing --out and an unknown option each
    // expect 2.
    const std::vector<std::pair<std::vector<std::string>, int>> cases = {
        {{"--out", path, "--account-endpoint", "http://acc.example/"}, 1},
        {{"--out", path, "--login-hosts", "a,b"}, 2},
        {{"--out", path, "--store-products", "p1,p2,p3"}, 2},
        {{"--out", path, "--login-port", "0"}, 2},
        {{"--out", path, "--login-port", "65536"}, 2},
        {{"--login-port", "4000"}, 2},
        {{"--out", path, "--colour", "blue"}, 2},
    };
    for (const auto& [arguments, status] : cases) {
        std::string shown;
        for (const std::string& argument : arguments) shown += argument + " ";
        // Printing the joined arguments on failure shows which case broke.
        EXPECT_EQ(status, runTool(arguments)) << shown;
        // Every case targets the same path, and no case may create it, so this check stays
        // meaningful on each pass.
        EXPECT_FALSE(scratch.exists("settings.json")) << shown;
    }
}
