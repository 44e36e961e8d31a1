// ddz-local-servers as a person runs it: started as a process, it writes the settings, signs
// its demo account in over the loopback interface, serves the account interface the settings
// name (with fixed codes when asked), and ends with status 0 on SIGTERM or SIGINT; as the run
// script starts it: the password in its environment, ending with the script that started it.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "game/Settings/SystemSettings.h"
#include "tests/servers/AccountClient.h"
#include "tests/servers/LoginClient.h"
#include "tests/servers/RoomClient.h"
#include "tests/support/EngineContext.h"
#include "tests/support/ScratchDirectory.h"
#include "tests/support/StateWait.h"

extern char** environ;

namespace {

using std::chrono::milliseconds;

// Watchdogs only: the waits are for a line or the program's end, which a loaded machine under
// a sanitizer may take long to reach.
constexpr milliseconds kStartLimit{std::chrono::minutes(2)};
constexpr milliseconds kExitLimit{std::chrono::minutes(2)};

// The variables the program reads from its environment, which a test sets case by case only.
const std::vector<std::string> kProgramVariables = {"DDZ_DEMO_PASSWORD", "DDZ_END_WITH_PARENT"};

// The test's environment without the program's variables, with `added` (NAME=VALUE entries).
std::vector<std::string> environmentWith(const std::vector<std::string>& added) {
    std::vector<std::string> entries;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        bool dropped = false;
        for (const std::string& name : kProgramVariables)
            dropped = dropped || text.rfind(name + "=", 0) == 0;
        if (!dropped) entries.push_back(text);
    }
    entries.insert(entries.end(), added.begin(), added.end());
    return entries;
}

// The NUL-separated words of a process's command line, joined by spaces.
std::string commandLineOf(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
    std::string words((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    for (char& c : words)
        if (c == '\0') c = ' ';
    return words;
}

// One run of the program with its standard output and error on a pipe, its environment the
// test's with `environment` (NAME=VALUE entries) added. A `starter` (a command and its words)
// runs the program in its stead, given the program and its arguments as its own.
class LocalServersProcess {
  public:
    explicit LocalServersProcess(const std::vector<std::string>& arguments,
                                 const std::vector<std::string>& environment = {},
                                 const std::vector<std::string>& starter = {}) {
        std::vector<std::string> words = starter;
        words.push_back(DDZ_LOCAL_SERVERS);
        words.insert(words.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        std::vector<std::string> entries = environmentWith(environment);
        std::vector<char*> envp;
        for (std::string& entry : entries) envp.push_back(entry.data());
        envp.push_back(nullptr);
        int output[2];
        if (pipe2(output, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, output[1], 1);
        posix_spawn_file_actions_adddup2(&actions, output[1], 2);
        if (posix_spawn(&_pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
            _pid = -1;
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
        const int status = waitForChild(_pid);
        if (status != kStillRunning) _pid = -1;
        return status == kStillRunning ? -1 : status;
    }

    // The status of a child of this process (the program's own, or one it adopted), -1 when
    // it was killed; kStillRunning when it has not ended within the watchdog's time.
    static constexpr int kStillRunning = -2;
    static int waitForChild(pid_t child) {
        int status = 0;
        if (!test_support::waitFor(
                "the program's end", [&] { return waitpid(child, &status, WNOHANG) == child; },
                nullptr, kExitLimit))
            return kStillRunning;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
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
    const std::string out = scratch.path("s.json");
    const std::vector<std::pair<std::vector<std::string>, std::vector<std::string>>> cases = {
        {{}, {}},
        {{"--settings-out"}, {}},
        {{"--settings-out", out, "--port", "1"}, {}},
        {{"--settings-out", out, "--demo-account", std::string(40, 'a')}, {}},
        {{"--settings-out", out, "--seed", "-3"}, {}},
        {{"--settings-out", out, "--computer-delay", "60001"}, {}},
        {{"--settings-out", out, "--demo-password", "typed"}, {"DDZ_DEMO_PASSWORD=handed"}},
        {{"--settings-out", out}, {"DDZ_DEMO_PASSWORD="}},
    };
    for (const auto& [arguments, environment] : cases) {
        LocalServersProcess process(arguments, environment);
        ASSERT_TRUE(process.started());
        EXPECT_EQ(2, process.waitForExit()) << process.text();
        EXPECT_FALSE(scratch.exists("s.json"));
    }
}

// A program that starts the servers and is then killed with SIGKILL (a run script killed) has
// no chance to stop them: named in their environment, it ends them all the same, in order.
// The password it handed over there is the demo account's, and on no command line.
TEST(LocalServersProcess, EndsInOrderWithTheProgramThatStartedItAndServesThePasswordItHanded) {
    // The servers, orphaned, become this process's child, so that their status can be read.
    ASSERT_EQ(0, prctl(PR_SET_CHILD_SUBREAPER, 1));
    struct Adopting {
        ~Adopting() { prctl(PR_SET_CHILD_SUBREAPER, 0); }
    } adopting;
    // The starter names itself, starts the servers as its direct child and tells their PID.
    const std::vector<std::string> starter = {
        "/bin/sh", "-c", "DDZ_END_WITH_PARENT=$$ \"$@\" & echo \"starter: servers $!\"; wait",
        "sh"};
    test_support::ScratchDirectory scratch;
    const std::string path = scratch.path("settings.json");
    const std::string password = "handed-" + std::to_string(getpid());
    LocalServersProcess started({"--settings-out", path}, {"DDZ_DEMO_PASSWORD=" + password},
                                starter);
    ASSERT_TRUE(started.started());
    ASSERT_TRUE(started.waitForLine("ready", kStartLimit)) << started.text();
    const std::string tells = "starter: servers ";
    const std::size_t told = started.text().find(tells);
    ASSERT_NE(std::string::npos, told) << started.text();
    const pid_t servers = static_cast<pid_t>(std::stol(started.text().substr(told + tells.size())));
    const std::string commandLine = commandLineOf(servers);
    EXPECT_NE(std::string::npos, commandLine.find("--settings-out")) << commandLine;
    EXPECT_EQ(std::string::npos, commandLine.find(password)) << commandLine;

    const std::optional<SystemSettings> settings = readSystemSettingsFile(path);
    ASSERT_TRUE(settings);
    servers_test::LoginClient demo(settings->cipher);
    ASSERT_TRUE(demo.connect(settings->loginPort));
    ASSERT_TRUE(demo.sendLogon("demo01", password));
    ASSERT_TRUE(demo.pumpUntilReceived(1, 102));
    demo.close();
    servers_test::LoginClient old(settings->cipher);
    ASSERT_TRUE(old.connect(settings->loginPort));
    ASSERT_TRUE(old.sendLogon("demo01", "demo123"));
    ASSERT_TRUE(old.pumpUntilReceived(1, 101));
    old.close();

    EXPECT_EQ(-1, started.stopWith(SIGKILL));
    const int status = LocalServersProcess::waitForChild(servers);
    if (status == LocalServersProcess::kStillRunning) {
        kill(servers, SIGKILL);
        waitpid(servers, nullptr, 0);
    }
    EXPECT_EQ(0, status) << "the servers did not end with their starter";
    EXPECT_TRUE(started.waitForLine("stopped", kExitLimit)) << started.text();
}

// Named by a program that is not its parent (one gone before the servers could ask), the
// program starts nothing: one line and status 1.
TEST(LocalServersProcess, AStarterGoneBeforeTheStartEndsItWithStatusOne) {
    test_support::ScratchDirectory scratch;
    const std::string gone = std::to_string(getpid() == 2 ? 3 : 2);
    LocalServersProcess process({"--settings-out", scratch.path("settings.json")},
                                {"DDZ_END_WITH_PARENT=" + gone});
    ASSERT_TRUE(process.started());
    ASSERT_EQ(1, process.waitForExit()) << process.text();
    EXPECT_TRUE(process.waitForLine("the program that started it has ended", kExitLimit))
        << process.text();
    EXPECT_FALSE(scratch.exists("settings.json"));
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
