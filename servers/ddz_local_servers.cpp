// ddz-local-servers: the local stand-ins for the operator's servers, for the run command and
// the end-to-end tests: the login server, a classic room (kind 211) and a regional room (kind
// 218) with computer players, each room in the login server's lists for every room class. It
// binds its ports on the loopback interface, writes a fresh settings file that both ends share
// (--settings-out), prints its demo account and the rooms it serves, and serves until SIGTERM
// or SIGINT, then stops every server and exits 0.
//
//     [DDZ_DEMO_PASSWORD=TEXT] [DDZ_END_WITH_PARENT=PID]
//     ddz-local-servers --settings-out FILE [--demo-account NAME] [--demo-password TEXT]
//                       [--demo-codes] [--seed N] [--computer-delay MS]
//
// The demo account's password (demo123 when none is given) comes from the environment's
// DDZ_DEMO_PASSWORD, which no other local user can read: a program that starts the servers
// (scripts/run.sh) hands it over there. --demo-password is kept for a person typing a password
// of their own, but the command line shows it to every local user (ps); giving both is a
// mistake. With DDZ_END_WITH_PARENT naming the process that started it, the program ends with
// that process, even one killed with SIGKILL: it stops as on SIGTERM, or, when that process is
// gone before the servers start, says so in one line and exits 1.
//
// Every deal comes from the system's random source unless --seed N asks for a repeatable run
// (the same decks, first chairs and seats for the same N); --computer-delay how long the
// computer players think, in milliseconds (0 to 60000, default 700).
//
// The demo account exists only in this process's memory and is reachable only over the
// loopback interface; its password is printed so that a person can sign in with it. The
// account interface's certificate authority is written beside the settings file. Every SMS
// code the account interface sends is printed; with --demo-codes every code picture shows 1234
// and every SMS code is 0000 (for local runs only).

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/ParentWatch.h"
#include "servers/AccountBook.h"
#include "servers/AccountService.h"
#include "servers/LocalServers.h"
#include "servers/LoginService.h"
#include "servers/RoomRegistry.h"
#include "servers/RoomService.h"

namespace {

constexpr const char* kProgram = "ddz-local-servers";
constexpr const char* kUsage =
    "usage: [DDZ_DEMO_PASSWORD=TEXT] ddz-local-servers --settings-out FILE "
    "[--demo-account NAME] [--demo-password TEXT] [--demo-codes] [--seed N] "
    "[--computer-delay MS]";

// The demo account's defaults (options change them).
constexpr const char* kDemoAccount = "demo01";
constexpr const char* kDemoPassword = "demo123";
// Where a program that starts the servers puts the demo password: unlike the command line, a
// process's environment is readable by its own user only.
constexpr const char* kDemoPasswordVariable = "DDZ_DEMO_PASSWORD";
constexpr const char* kDemoNickname = "演示玩家";
constexpr std::int64_t kDemoCoins = 20000;
// The rooms: their server ids and the bounds of the numeric options.
constexpr std::uint16_t kClassicServerId = 1;
constexpr std::uint16_t kRegionalServerId = 2;
constexpr unsigned long kMaxComputerDelay = 60000;
// The rooms keep the newest packets of their transcripts (a few hundred hands' worth).
constexpr std::size_t kTranscriptLimit = 100000;
// How long the login server waits for a connection's logon. The client sends it from its
// frame loop once the connection is handed over, which on a loaded machine (a sanitizer build
// among other jobs) can take well over the usual ten seconds; a loopback server holds an idle
// connection without harm (sixteen at most).
constexpr std::chrono::minutes kLogonWait{10};

struct Options {
    std::string settingsOut;
    std::string demoAccount = kDemoAccount;
    std::string demoPassword = kDemoPassword;
    bool demoCodes = false;
    std::string seed;  // empty: the system's random source
    std::string computerDelay = "700";
};

// A decimal number of at most `maximum`; nothing for anything else.
std::optional<unsigned long> numberOf(const std::string& text, unsigned long maximum) {
    if (text.empty() || text.size() > 10 ||
        text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    const unsigned long value = std::stoul(text);
    if (value > maximum) return std::nullopt;
    return value;
}

// 0 when read, 2 after a mistake (reported), 1 for --help (printed). The demo password comes
// from the environment's variable or --demo-password, never both.
int readOptions(int argc, char** argv, Options* options) {
    bool givenOnCommandLine = false;
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (name == "--help") {
            std::printf("%s\n", kUsage);
            return 1;
        }
        if (name == "--demo-codes") {
            options->demoCodes = true;
            continue;
        }
        std::string* target = name == "--settings-out"     ? &options->settingsOut
                              : name == "--demo-account"   ? &options->demoAccount
                              : name == "--demo-password"  ? &options->demoPassword
                              : name == "--seed"           ? &options->seed
                              : name == "--computer-delay" ? &options->computerDelay
                                                           : nullptr;
        if (!target) {
            std::fprintf(stderr, "%s: unknown option \"%s\"\n%s\n", kProgram, name.c_str(), kUsage);
            return 2;
        }
        if (i + 1 >= argc || std::strlen(argv[i + 1]) == 0) {
            std::fprintf(stderr, "%s: %s needs a value\n%s\n", kProgram, name.c_str(), kUsage);
            return 2;
        }
        *target = argv[++i];
        if (target == &options->demoPassword) givenOnCommandLine = true;
    }
    if (const char* fromEnvironment = std::getenv(kDemoPasswordVariable)) {
        const std::string password = fromEnvironment;
        // Read once and removed, so that nothing the servers might start takes it along.
        unsetenv(kDemoPasswordVariable);
        if (givenOnCommandLine) {
            std::fprintf(stderr,
                         "%s: --demo-password and %s both give the demo password: give one\n",
                         kProgram, kDemoPasswordVariable);
            return 2;
        }
        if (password.empty()) {
            std::fprintf(stderr, "%s: %s is empty: the demo account needs a password\n", kProgram,
                         kDemoPasswordVariable);
            return 2;
        }
        options->demoPassword = password;
    }
    if (options->settingsOut.empty()) {
        std::fprintf(stderr, "%s: --settings-out FILE is required\n%s\n", kProgram, kUsage);
        return 2;
    }
    if (!options->seed.empty() && !numberOf(options->seed, 0xFFFFFFFFUL)) {
        std::fprintf(stderr, "%s: --seed needs a whole number below 2^32\n%s\n", kProgram, kUsage);
        return 2;
    }
    if (!numberOf(options->computerDelay, kMaxComputerDelay)) {
        std::fprintf(stderr, "%s: --computer-delay needs milliseconds from 0 to %lu\n%s\n",
                     kProgram, kMaxComputerDelay, kUsage);
        return 2;
    }
    return 0;
}

// The self-pipe: the signal handlers write a byte, the main loop waits for it.
int g_signalPipe[2] = {-1, -1};

extern "C" void onStopSignal(int) {
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t ignored = ::write(g_signalPipe[1], &byte, 1);
    errno = saved;
}

bool catchStopSignals() {
    if (pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    signal(SIGPIPE, SIG_IGN);
    return sigaction(SIGTERM, &action, nullptr) == 0 && sigaction(SIGINT, &action, nullptr) == 0;
}

void waitForStopSignal() {
    for (;;) {
        pollfd waiting{g_signalPipe[0], POLLIN, 0};
        if (poll(&waiting, 1, -1) > 0) return;
        if (errno != EINTR) return;
    }
}

// The directory of a file's path ("." for a bare name).
std::string directoryOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

void printSms(const servers::SentSms& sms) {
    std::printf("%s: SMS code %s for %s (%s)\n", kProgram, sms.code.c_str(), sms.telephone.c_str(),
                sms.action.c_str());
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    const int read = readOptions(argc, argv, &options);
    if (read != 0) return read == 1 ? 0 : 2;
    // The settings file and the account interface's authority go there; without it the first
    // server to write would fail with a message about itself rather than about the directory.
    const std::string directory = directoryOf(options.settingsOut);
    struct stat folder {};
    if (stat(directory.c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode)) {
        std::fprintf(stderr,
                     "%s: the settings file's directory \"%s\" does not exist (mkdir -p %s)\n",
                     kProgram, directory.c_str(), directory.c_str());
        return 1;
    }
    if (!catchStopSignals()) {
        std::fprintf(stderr, "%s: cannot catch SIGTERM and SIGINT: %s\n", kProgram,
                     std::strerror(errno));
        return 1;
    }
    // Asked once the SIGTERM handler is there (the parent's end arrives as SIGTERM), and before
    // the servers' threads start, as the watch asks of its callers.
    if (engine::endWithParentIfAsked() == engine::ParentWatch::ParentGone) {
        std::fprintf(stderr, "%s: the program that started it has ended; not starting\n", kProgram);
        return 1;
    }

    servers::AccountBook accounts;
    servers::Account demo;
    demo.account = options.demoAccount;
    demo.nickname = kDemoNickname;
    demo.coins = kDemoCoins;
    if (accounts.add(demo, options.demoPassword) != servers::AccountBook::AddResult::Added) {
        std::fprintf(stderr,
                     "%s: the demo account needs a name of at most 31 GB2312 bytes and "
                     "a password GB2312 can hold\n",
                     kProgram);
        return 2;
    }

    servers::RoomRegistry registry;
    servers::RoomServer::Options room;
    room.seed = std::nullopt;
    if (!options.seed.empty())
        room.seed = static_cast<std::uint32_t>(*numberOf(options.seed, 0xFFFFFFFFUL));
    room.computerDelay =
        std::chrono::milliseconds(*numberOf(options.computerDelay, kMaxComputerDelay));
    room.registry = &registry;
    room.transcriptLimit = kTranscriptLimit;
    servers::RoomServer::Options classic = room;
    classic.rules = servers::RuleSet::Classic;
    classic.serverId = kClassicServerId;
    servers::RoomServer::Options regional = room;
    regional.rules = servers::RuleSet::Regional;
    regional.serverId = kRegionalServerId;

    servers::LocalServers local;
    servers::LoginServer::Options login;
    login.logonWait = kLogonWait;
    local.add(std::make_unique<servers::LoginService>(accounts, login));
    local.add(std::make_unique<servers::AccountService>(accounts, directory, options.demoCodes,
                                                        printSms));
    auto classicRoom = std::make_unique<servers::RoomService>(accounts, classic);
    auto regionalRoom = std::make_unique<servers::RoomService>(accounts, regional);
    const servers::RoomService* rooms[] = {classicRoom.get(), regionalRoom.get()};
    local.add(std::move(classicRoom));
    local.add(std::move(regionalRoom));
    if (!local.start(options.settingsOut)) {
        std::fprintf(stderr, "%s: could not start (see the log above)\n", kProgram);
        return 1;
    }
    std::printf("%s: login server on 127.0.0.1:%u\n", kProgram, local.settings().loginPort);
    std::printf("%s: account interface at %s%s\n", kProgram,
                local.settings().accountEndpoint.c_str(),
                options.demoCodes ? " (demo codes: picture 1234, SMS 0000)" : "");
    for (const servers::RoomService* served : rooms) {
        std::string names;
        for (const std::string& listed : served->listedNames())
            names += (names.empty() ? "\"" : ", \"") + listed + "\"";
        std::printf("%s: %s (kind %u, server %u) on 127.0.0.1:%u, listed as %s\n", kProgram,
                    served->name(), served->kind(), served->serverId(), served->port(),
                    names.c_str());
    }
    std::printf("%s: settings written to %s\n", kProgram, options.settingsOut.c_str());
    std::printf("%s: demo account \"%s\", password \"%s\" (loopback only)\n", kProgram,
                options.demoAccount.c_str(), options.demoPassword.c_str());
    std::printf("%s: ready; SIGTERM or SIGINT stops it\n", kProgram);
    std::fflush(stdout);

    waitForStopSignal();
    local.stop();
    std::printf("%s: stopped\n", kProgram);
    return 0;
}
