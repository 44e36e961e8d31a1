// ddz-local-servers as a person runs it: started as a process, it writes the settings, signs
// its demo account in over the loopback interface, serves the account interface the settings
// name (with fixed codes when asked), and ends with status 0 on SIGTERM or SIGINT.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "game/Settings/SystemSettings.h"
#include "tests/servers/AccountClient.h"
#include "tests/servers/LoginClient.h"
#include "tests/servers/RoomClient.h"
#include "tests/support/EngineContext.h"
#include "tests/support/ScratchDirectory.h"

extern char** environ;

namespace {

using std::chrono::milliseconds;

// Watchdogs only: the waits are for a line or the program's end, which a loaded machine under
// a sanitizer may take long to reach.
constexpr milliseconds kStartLimit{std::chrono::minutes(2)};
constexpr milliseconds kExitLimit{std::chrono::minutes(2)};

// One run of the program with its standard output and error on a pipe.
class LocalServersProcess {
  public:
    explicit LocalServersProcess(const std::vector<std::string>& arguments) {
        std::vector<std::string> words = {DDZ_LOCAL_SERVERS};
        words.insert(words.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        int output[2];
        if (pipe2(output, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, output[1], 1);
        posix_spawn_file_actions_adddup2(&actions, output[1], 2);
        if (posix_spawn(&_pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) _pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(output[1]);
        _output = output[0];
    }

    ~LocalServersProcess() {
        if (_pid > 0) {
            kill(_pid, SIGKILL);
            waitpid(_pid, nullptr, 0);
        }
        if (_output >= 0) ::close(_output);
    }

    bool started() const { return _pid > 0; }

    // Reads the output until a line holds `text`; false at its end or on time-out.
    bool waitForLine(const std::string& text, milliseconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        for (;;) {
            if (_text.find(text) != std::string::npos) return true;
            const auto left = std::chrono::duration_cast<milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            pollfd waiting{_output, POLLIN, 0};
            if (poll(&waiting, 1, static_cast<int>(left.count())) <= 0) continue;
            char buffer[4096];
            const ssize_t got = ::read(_output, buffer, sizeof buffer);
            if (got <= 0) return _text.find(text) != std::string::npos;
            _text.append(buffer, static_cast<std::size_t>(got));
        }
    }

    // Sends the signal and waits for the end; the exit status, or -1 (killed, or on time-out).
    int stopWith(int signalNumber) {
        kill(_pid, signalNumber);
        return waitForExit();
    }

    int waitForExit() {
        const auto deadline = std::chrono::steady_clock::now() + kExitLimit;
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            const pid_t done = waitpid(_pid, &status, WNOHANG);
            if (done == _pid) {
                _pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(milliseconds(10));
        }
        return -1;
    }

    const std::string& text() const { return _text; }

  private:
    pid_t _pid = -1;
    int _output = -1;
    std::string _text;
};

}  // namespace

TEST(LocalServersProcess, SignsTheDemoAccountInAndStopsCleanlyOnEitherSignal) {
    for (const int signalNumber : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(strsignal(signalNumber));
        test_support::ScratchDirectory scratch;
        const std::string path = scratch.path("run/settings.json");
        ASSERT_EQ(0, mkdir(scratch.path("run").c_str(), 0700));
        LocalServersProcess process({"--settings-out", path});
        ASSERT_TRUE(process.started());
        ASSERT_TRUE(process.waitForLine("ready", kStartLimit)) << process.text();
        EXPECT_NE(std::string::npos, process.text().find("\"demo01\", password \"demo123\""));

        struct stat status {};
        ASSERT_EQ(0, stat(path.c_str(), &status));
        EXPECT_EQ(0600u, status.st_mode & 0777);
        const std::optional<SystemSettings> settings = readSystemSettingsFile(path);
        ASSERT_TRUE(settings);
        EXPECT_EQ((std::array<std::string, 3>{"127.0.0.1", "127.0.0.1", "127.0.0.1"}),
                  settings->loginHosts);

        servers_test::LoginClient demo(settings->cipher);
        ASSERT_TRUE(demo.connect(settings->loginPort, settings->loginHosts[0].c_str()));
        ASSERT_TRUE(demo.sendLogon("demo01", "demo123"));
        ASSERT_TRUE(demo.pumpUntilReceived(1, 102));
        const servers_test::ClientLogonReply reply =
            servers_test::readClientLogonReply(demo.find(1, 100)->body);
        EXPECT_FALSE(reply.nickname.empty());
        EXPECT_TRUE(reply.coins.has_value());
        demo.close();

        servers_test::LoginClient wrong(settings->cipher);
        ASSERT_TRUE(wrong.connect(settings->loginPort));
        ASSERT_TRUE(wrong.sendLogon("demo01", "demo124"));
        ASSERT_TRUE(wrong.pumpUntilReceived(1, 101));

        // A session still open does not hold the end back.
        EXPECT_EQ(0, process.stopWith(signalNumber)) << process.text();
        EXPECT_TRUE(wrong.pumpUntilClosed());
    }
}

TEST(LocalServersProcess, MistakesEndWithStatusTwoAndWriteNothing) {
    test_support::ScratchDirectory scratch;
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"--settings-out"},
        {"--settings-out", scratch.path("s.json"), "--port", "1"},
        {"--settings-out", scratch.path("s.json"), "--demo-account", std::string(40, 'a')},
        {"--settings-out", scratch.path("s.json"), "--seed", "-3"},
        {"--settings-out", scratch.path("s.json"), "--computer-delay", "60001"},
    };
    for (const std::vector<std::string>& arguments : cases) {
        LocalServersProcess process(arguments);
        ASSERT_TRUE(process.started());
        EXPECT_EQ(2, process.waitForExit());
        EXPECT_FALSE(scratch.exists("s.json"));
    }
}

// A fresh clone has no run/ yet: the one line says which directory to make, before any server
// starts.
TEST(LocalServersProcess, AMissingSettingsDirectoryIsNamedAndEndsWithStatusOne) {
    test_support::ScratchDirectory scratch;
    // Nothing at the directory's place, and a file there.
    const std::string absent = scratch.path("run");
    const std::string file = scratch.write("file.json", "{}");
    for (const std::string& missing : {absent, file}) {
        SCOPED_TRACE(missing);
        LocalServersProcess process({"--settings-out", missing + "/settings.json"});
        ASSERT_TRUE(process.started());
        EXPECT_TRUE(process.waitForLine("\"" + missing + "\" does not exist", kExitLimit))
            << process.text();
        EXPECT_EQ(1, process.waitForExit());
        EXPECT_EQ(std::string::npos, process.text().find("ports")) << process.text();
    }
}

class LocalServersAccountTest : public test_support::EngineTest {};

// With --demo-codes, a person registers with the picture's 1234 and the printed SMS code 0000,
// over the address and certificate the settings name, and signs in with the new account.
TEST_F(LocalServersAccountTest, ServesTheAccountInterfaceItsSettingsName) {
    test_support::ScratchDirectory scratch;
    ASSERT_EQ(0, mkdir(scratch.path("run").c_str(), 0700));
    LocalServersProcess process(
        {"--settings-out", scratch.path("run/settings.json"), "--demo-codes"});
    ASSERT_TRUE(process.started());
    ASSERT_TRUE(process.waitForLine("ready", kStartLimit)) << process.text();

    // The client's own reader takes the file, the certificate's path made whole.
    const std::optional<SystemSettings> settings =
        readSystemSettingsFile(scratch.path("run/settings.json"));
    ASSERT_TRUE(settings);
    const std::string prefix = "https://127.0.0.1:";
    EXPECT_EQ(0u, settings->accountEndpoint.rfind(prefix, 0)) << settings->accountEndpoint;
    EXPECT_EQ("/api/", settings->accountEndpoint.substr(settings->accountEndpoint.size() - 5));
    const std::string root =
        settings->accountEndpoint.substr(0, settings->accountEndpoint.size() - 5);
    EXPECT_EQ(root + "/mobile", settings->webMobileBase);
    EXPECT_EQ(root + "/main", settings->webMainBase);
    EXPECT_EQ(root + "/sandbox/verifyReceipt", settings->storeVerifySandbox);
    EXPECT_EQ(root + "/verifyReceipt", settings->storeVerifyProduction);
    for (const std::string& product : settings->storeProducts) EXPECT_FALSE(product.empty());
    EXPECT_EQ('/', settings->accountCaFile.front());
    EXPECT_TRUE(scratch.exists("run/account-ca.der"));

    servers_test::AccountClient client(settings->accountCaFile, scratch.path("cookieFile.txt"));
    ASSERT_TRUE(client.post(settings->accountEndpoint, "doaction=getcode&rand=1", true).succeed);
    const servers_test::AccountAnswer pre =
        client.action(settings->accountEndpoint,
                      "doaction=prereg&MobilePhone=13800138000&checkStr=1234&rand=2", true);
    ASSERT_TRUE(pre.result()) << pre.outcome.body;
    ASSERT_TRUE(process.waitForLine("SMS code 0000 for 13800138000", kStartLimit))
        << process.text();
    const servers_test::AccountAnswer reg = client.action(
        settings->accountEndpoint,
        "nickname=Player&doaction=reg&password=secret1&faceid=1&gender=0&username=player01&"
        "captcha=0000&MobilePhone=13800138000&rand=3");
    ASSERT_TRUE(reg.result()) << reg.outcome.body;

    servers_test::LoginClient player(settings->cipher);
    ASSERT_TRUE(player.connect(settings->loginPort));
    ASSERT_TRUE(player.sendLogon("player01", "secret1"));
    ASSERT_TRUE(player.pumpUntilReceived(1, 100));
    EXPECT_EQ("Player", servers_test::readClientLogonReply(player.find(1, 100)->body).nickname);
    player.close();
}

TEST(LocalServersProcess, ListsBothRoomsForEveryClassAndSeatsTheDemoPlayerInEach) {
    test_support::ScratchDirectory scratch;
    const std::string path = scratch.path("settings.json");
    LocalServersProcess process({"--settings-out", path, "--computer-delay", "10"});
    ASSERT_TRUE(process.started());
    ASSERT_TRUE(process.waitForLine("ready", kStartLimit)) << process.text();
    EXPECT_NE(std::string::npos,
              process.text().find("classic room (kind 211, server 1) on 127.0.0.1:"));
    EXPECT_NE(std::string::npos,
              process.text().find("regional room (kind 218, server 2) on 127.0.0.1:"));
    const std::optional<SystemSettings> settings = readSystemSettingsFile(path);
    ASSERT_TRUE(settings);

    servers_test::LoginClient login(settings->cipher);
    ASSERT_TRUE(login.connect(settings->loginPort));
    ASSERT_TRUE(login.sendLogon("demo01", "demo123"));
    ASSERT_TRUE(login.pumpUntilReceived(1, 102));
    const std::uint32_t userId =
        servers_test::readClientLogonReply(login.find(1, 100)->body).userId;
    const std::vector<servers_test::ClientRoom> rooms =
        servers_test::readClientRooms(login.find(2, 103)->body);
    login.close();
    ASSERT_EQ(6u, rooms.size());
    std::map<std::uint16_t, std::set<std::string>> classes;
    std::map<std::uint16_t, std::uint16_t> ports;
    for (const servers_test::ClientRoom& room : rooms) {
        classes[room.kind].insert(room.name.substr(0, 3));
        ports[room.kind] = room.port;
        EXPECT_EQ("127.0.0.1", room.address);
        EXPECT_LT(room.users, room.kind == 211 ? 270u : 320u);
    }
    const std::set<std::string> all = {"xsf", "zjf", "gjf"};
    EXPECT_EQ(all, classes[211]);
    EXPECT_EQ(all, classes[218]);

    // Seated in the classic room (no hand yet), then playing a hand in the regional room.
    for (const auto& [kind, computers] :
         {std::pair<std::uint16_t, std::size_t>{211, 2}, {218, 3}}) {
        SCOPED_TRACE(kind);
        servers_test::RoomClient room(settings->cipher);
        ASSERT_TRUE(room.connect(ports[kind]));
        ASSERT_TRUE(room.logon(userId, "demo123"));
        ASSERT_TRUE(room.waitFor(1, 102));
        ASSERT_TRUE(room.send(2, 5, servers_test::sitDownBody(0xFFFF)));
        ASSERT_TRUE(room.waitFor(2, 100, 1 + computers));
        EXPECT_EQ(2, servers_test::readUserStatus(room.bodies(2, 101)[0]).status);
        if (kind == 218) {
            ASSERT_TRUE(room.send(101, 2));
            ASSERT_TRUE(room.waitFor(100, 3));
        }
        room.close();
    }
    // While the regional hand goes on without the player, the classic room names it.
    servers_test::RoomClient refused(settings->cipher);
    ASSERT_TRUE(refused.connect(ports[211]));
    ASSERT_TRUE(refused.logon(userId, "demo123"));
    ASSERT_TRUE(refused.waitFor(1, 101));
    const servers_test::LogonError error = servers_test::readLogonError(refused.bodies(1, 101)[0]);
    EXPECT_EQ(4u, error.code);
    EXPECT_EQ("218_2", error.text);
    EXPECT_EQ(0, process.stopWith(SIGTERM)) << process.text();
}
