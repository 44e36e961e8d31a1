// The program `ddz` run as a user runs it: headless frames with a capture whose read-back finds
// the sign-in panel's two boxes, an input script pressing the shop item, SIGTERM, SIGINT and SIGHUP
// ending it in order and then as killed by them, a parent killed with SIGKILL ending it too,
// the settings file's refusals, the closing line of a run and of a failed one, mistakes on its
// command line and in its script, picture places that cannot be written (refused before the
// first frame), --check-only, and a window that cannot open.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/RefPtr.h"
#include "engine/renderer/Image.h"
#include "game/Net/PacketCipherSettings.h"
#include "game/Settings/SystemSettings.h"
#include "tests/app/ProgramChild.h"
#include "tests/support/EngineContext.h"
#include "tests/support/ScratchDirectory.h"
#include "tests/support/StateWait.h"

namespace {

constexpr int kHeight = 640;

using program_test::Child;
using program_test::finish;
using program_test::Finished;
using program_test::run;
using program_test::start;

// The scrambler's send table as the settings file writes it: 512 hex digits.
std::string sendTableHex(const PacketCipherSettings& cipher) {
    std::string hex;
    for (const std::uint8_t byte : cipher.sendTable) {
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02x", byte);
        hex += digits;
    }
    return hex;
}

// A captured frame, read back through the engine's PNG decoder.
struct Capture {
    engine::Image* image = nullptr;
    // The pixel at (x, y) in design points, origin bottom left.
    const unsigned char* at(int x, int y) const {
        const int row = kHeight - 1 - y;
        return image->getData() +
               (static_cast<size_t>(row) * static_cast<size_t>(image->getWidth()) +
                static_cast<size_t>(x)) *
                   4;
    }
    // The height of the light field between the two dark frame lines of a box crossed by
    // column x between y0 and y1 (bottom to top); -1 when the column crosses no such box.
    int boxField(int x, int y0, int y1) const {
        const auto frame = [](const unsigned char* p) { return p[0] < 200 && p[2] < 140; };
        const auto light = [](const unsigned char* p) { return p[0] >= 240 && p[1] >= 235; };
        int y = y0;
        while (y <= y1 && !frame(at(x, y))) ++y;
        while (y <= y1 && frame(at(x, y))) ++y;
        const int start = y;
        while (y <= y1 && light(at(x, y))) ++y;
        if (y > y1 || !frame(at(x, y))) return -1;
        return y - start;
    }
};

class ProgramTest : public test_support::EngineTest {
  protected:
    // Reads a PNG written by the program; the test fails when it cannot.
    bool load(const std::string& path, Capture& capture) {
        image = engine::RefPtr<engine::Image>::adopt(new engine::Image());
        if (!image->initWithImageFile(path)) return false;
        capture.image = image.get();
        return image->getWidth() == 960 && image->getHeight() == kHeight;
    }
    void TearDown() override {
        image = nullptr;
        EngineTest::TearDown();
    }

    test_support::ScratchDirectory scratch;
    engine::RefPtr<engine::Image> image;
};

// A run that did not fail closes with the frames it drew, counted in words.
TEST_F(ProgramTest, TheClosingLineCountsTheFramesDrawn) {
    const struct {
        const char* frames;
        const char* line;
    } rows[] = {
        {"1", "ddz: 1 frame headless\n"},
        {"2", "ddz: 2 frames headless\n"},
    };
    for (const auto& row : rows) {
        const Finished finished = run(scratch, {"--headless", "--frames", row.frames});
        EXPECT_EQ(finished.status, 0) << finished.out << finished.err;
        const std::string line = row.line;
        ASSERT_GE(finished.out.size(), line.size()) << finished.out;
        EXPECT_EQ(finished.out.substr(finished.out.size() - line.size()), line) << finished.out;
        EXPECT_EQ(finished.err, "");
    }
}

TEST_F(ProgramTest, AHeadlessRunCapturesTheSignInPanelWithBothBoxes) {
    const std::string png = scratch.path("hall.png");
    const Finished finished = run(scratch, {"--headless", "--frames", "120", "--capture", png});
    ASSERT_EQ(finished.status, 0) << finished.out << finished.err;
    EXPECT_NE(finished.out.find("120 frames headless, wrote"), std::string::npos) << finished.out;
    Capture capture;
    ASSERT_TRUE(load(png, capture));
    // Each box is a light field in a dark frame, 40 points high with its frame, crossed at
    // the end of its row, past where its placeholder is written.
    for (const int row : {417, 340}) {
        const int field = capture.boxField(880, row - 30, row + 30);
        EXPECT_GE(field, 32) << row;
        EXPECT_LE(field, 40) << row;
    }
    // No tip over the panel.
    EXPECT_GT(capture.at(480, 320)[0], 200);
}

TEST_F(ProgramTest, AScriptPressingTheShopItemBeforeSignInShowsPleaseSignIn) {
    scratch.write("shop.txt", "# the shop item of the sign-in screen\n10 tap 60 585\n");
    const std::string png = scratch.path("shop.png");
    const Finished finished = run(scratch, {"--headless", "--frames", "30", "--input-script",
                                            scratch.path("shop.txt"), "--capture", png});
    ASSERT_EQ(finished.status, 0) << finished.out << finished.err;
    Capture capture;
    ASSERT_TRUE(load(png, capture));
    // The tip's dark box lies over the middle of the window.
    const unsigned char* middle = capture.at(480, 320);
    EXPECT_LT(middle[0], 90);
    EXPECT_LT(middle[1], 90);
}

// A signal ends the run in order (the settings flushed, the cookie file written) and then the
// program as the signal would have: the shell that started it sees 130, 143 or 129 and runs its
// own trap, as it does for any program that Ctrl-C, SIGTERM or a closed terminal ended.
TEST_F(ProgramTest, ASignalEndsTheProgramInOrderAndThenAsKilledByIt) {
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        const test_support::ScratchDirectory own;
        Child child = start(own, {"--headless", "--frames", "1000000", "--signal-first-frame"});
        ASSERT_GT(child.pid, 0);
        std::string out;
        ASSERT_TRUE(program_test::readUntil(child, "first-frame\n", out)) << out;
        ASSERT_EQ(kill(child.pid, signal), 0);
        const Finished finished = finish(child);
        EXPECT_EQ(finished.signal, signal) << finished.out << finished.err;
        EXPECT_EQ(finished.status, 128 + signal);
        EXPECT_NE(finished.out.find("ddz: ending on a signal"), std::string::npos) << finished.out;
        EXPECT_EQ(finished.err, "");
        const std::string settings = own.read("config/ddz/defaults.xml");
        EXPECT_NE(settings.find("bgSoundVolume"), std::string::npos) << settings;
        EXPECT_NE(settings.find("effectSoundVolume"), std::string::npos) << settings;
        EXPECT_TRUE(own.exists("data/ddz/cookieFile.txt"));
    }
}

// A run script names itself in DDZ_END_WITH_PARENT: killed with SIGKILL, it has no chance to
// stop ddz, which hears of it from the kernel as SIGTERM and ends as for any SIGTERM. The test
// takes in the orphan (a child subreaper) to wait for it.
TEST_F(ProgramTest, AParentKilledWithSigkillEndsTheProgramInOrder) {
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    const std::vector<std::string> parent = {
        "/bin/sh", "-c", "DDZ_END_WITH_PARENT=$$ \"$0\" \"$@\" & echo \"ddz-pid $!\"; wait"};
    Child script = start(scratch, {"--headless", "--frames", "1000000", "--signal-first-frame"}, "",
                         {}, parent);
    ASSERT_GT(script.pid, 0);
    std::string out;
    const bool ran = program_test::readUntil(script, "first-frame\n", out);
    kill(script.pid, SIGKILL);
    int status = 0;
    waitpid(script.pid, &status, 0);
    Child program = script;
    const size_t named = out.find("ddz-pid ");
    program.pid = named == std::string::npos ? -1 : std::atoi(out.c_str() + named + 8);
    // Without the watch it would run on: the watchdog ends it.
    const Finished finished = finish(program, test_support::kWatchdog);
    prctl(PR_SET_CHILD_SUBREAPER, 0);
    ASSERT_TRUE(ran) << out << finished.out << finished.err;
    ASSERT_GT(program.pid, 0) << out;
    EXPECT_FALSE(finished.watchdogRanOut) << "ddz ran on after its parent was killed";
    EXPECT_EQ(finished.signal, SIGTERM) << out << finished.out << finished.err;
    EXPECT_NE((out + finished.out).find("ddz: ending on a signal"), std::string::npos);
    EXPECT_NE(scratch.read("config/ddz/defaults.xml").find("bgSoundVolume"), std::string::npos);
    EXPECT_TRUE(scratch.exists("data/ddz/cookieFile.txt"));

    // A parent gone before ddz could ask to hear of its end (here the script killed above):
    // ddz does not start.
    const Finished orphan = run(scratch, {"--headless", "--frames", "2"}, "",
                                {"DDZ_END_WITH_PARENT=" + std::to_string(script.pid)});
    EXPECT_EQ(orphan.status, 1) << orphan.out << orphan.err;
    EXPECT_EQ(orphan.err,
              "ddz: the process named by DDZ_END_WITH_PARENT is gone already; not starting\n");
    EXPECT_EQ(orphan.out.find("frames headless"), std::string::npos) << orphan.out;
}

TEST_F(ProgramTest, ReadsTheSettingsFileAtStartAndRunsWithoutSignInWhenItIsRefused) {
    SystemSettings settings;
    settings.loginHosts = {"127.0.0.1", "127.0.0.1", "127.0.0.1"};
    settings.loginPort = 4000;
    settings.accountEndpoint = "https://127.0.0.1:4001/api/";
    std::optional<PacketCipherSettings> cipher = makeRandomCipherSettings();
    ASSERT_TRUE(cipher);
    settings.cipher = *cipher;
    settings.reporterId = "reporter";
    const std::string good = scratch.path("settings.json");
    ASSERT_TRUE(writeSystemSettings(good, settings));
    Finished finished = run(scratch, {"--headless", "--frames", "2"}, good);
    EXPECT_EQ(finished.status, 0) << finished.out << finished.err;
    EXPECT_EQ(finished.out.find("no usable settings file"), std::string::npos) << finished.out;

    // A file that breaks a rule (two login hosts): one line, no secret, and the hall still runs.
    std::string text = scratch.read("settings.json");
    const size_t hosts = text.find("\"127.0.0.1\",");
    ASSERT_NE(hosts, std::string::npos) << text;
    text.erase(hosts, std::string("\"127.0.0.1\",").size());
    const std::string refused = scratch.write("refused.json", text);
    finished = run(scratch, {"--headless", "--frames", "2"}, refused);
    EXPECT_EQ(finished.status, 0) << finished.out << finished.err;
    EXPECT_NE(finished.out.find("no usable settings file"), std::string::npos) << finished.out;
    EXPECT_EQ((finished.out + finished.err).find(sendTableHex(settings.cipher)), std::string::npos);

    // A certificate file that is not there: refused at start, the member named, not its value.
    settings.accountCaFile = "certs/missing-authority.der";
    const std::string uncertified = scratch.path("uncertified.json");
    ASSERT_TRUE(writeSystemSettings(uncertified, settings));
    finished = run(scratch, {"--headless", "--frames", "2"}, uncertified);
    EXPECT_EQ(finished.status, 0) << finished.out << finished.err;
    EXPECT_NE(finished.out.find("no usable settings file: \"account.ca_file\""), std::string::npos)
        << finished.out;
    EXPECT_EQ((finished.out + finished.err).find("missing-authority"), std::string::npos);
}

TEST_F(ProgramTest, MistakesOnTheCommandLineAndInTheScriptEndWithStatusTwo) {
    Finished finished = run(scratch, {"--headless", "--frames", "0"});
    EXPECT_EQ(finished.status, 2);
    EXPECT_NE(finished.err.find("--frames"), std::string::npos) << finished.err;

    scratch.write("bad.txt", "10 tap 60\n");
    finished = run(scratch, {"--headless", "--input-script", scratch.path("bad.txt")});
    EXPECT_EQ(finished.status, 2);
    EXPECT_NE(finished.err.find("bad.txt:1: tap takes two numbers"), std::string::npos)
        << finished.err;

    finished = run(scratch, {"--headless", "--input-script", scratch.path("missing.txt")});
    EXPECT_EQ(finished.status, 2);
    EXPECT_NE(finished.err.find("missing.txt"), std::string::npos) << finished.err;

    // Each mistake is one line, the usage on it where the arguments went astray.
    finished = run(scratch, {"--headless", "--fullscreen"});
    EXPECT_EQ(finished.status, 2);
    EXPECT_EQ(finished.err.rfind("ddz: unknown option '--fullscreen'; usage: ddz ", 0), 0u)
        << finished.err;
    EXPECT_EQ(finished.err.find('\n'), finished.err.size() - 1) << finished.err;

    // The capture is PNG data, so its name says so.
    finished = run(scratch, {"--headless", "--frames", "2", "--capture", scratch.path("x.jpg")});
    EXPECT_EQ(finished.status, 2);
    EXPECT_NE(finished.err.find("--capture writes PNG"), std::string::npos) << finished.err;
    EXPECT_FALSE(scratch.exists("x.jpg"));

    // A capture that could not be written refuses the run before it starts.
    finished = run(scratch,
                   {"--headless", "--frames", "2", "--capture", scratch.path("no/such/dir/x.png")});
    EXPECT_EQ(finished.status, 1);
    EXPECT_NE(finished.err.find("cannot write"), std::string::npos) << finished.err;
    EXPECT_EQ(finished.out.find("frames headless"), std::string::npos) << finished.out;
}

TEST_F(ProgramTest, APicturePlaceThatCannotBeWrittenRefusesTheRunBeforeItsFirstFrame) {
    scratch.write("taken.png/inside", "");  // a directory where the capture would go
    const struct {
        std::vector<std::string> args;
        const char* error;
    } rows[] = {
        // No file can be made in /proc, whoever runs the test: its permission bits would let a
        // superuser through.
        {{"--capture", "/proc/ddz-capture.png"}, "cannot write /proc/ddz-capture.png: "},
        {{"--capture", scratch.path("taken.png")}, "taken.png: not a regular file"},
        {{"--table", "classic", "--capture-dir", "/proc/ddz-pictures"},
         "cannot write into /proc/ddz-pictures: "},
    };
    for (const auto& row : rows) {
        std::vector<std::string> args = {"--headless", "--frames", "2"};
        args.insert(args.end(), row.args.begin(), row.args.end());
        const Finished finished = run(scratch, args);
        EXPECT_EQ(finished.status, 1) << row.error << finished.out << finished.err;
        EXPECT_EQ(finished.err.rfind("ddz: cannot write", 0), 0u) << finished.err;
        EXPECT_NE(finished.err.find(row.error), std::string::npos) << finished.err;
        EXPECT_EQ(finished.err.find('\n'), finished.err.size() - 1) << finished.err;
        EXPECT_EQ(finished.out.find("frames headless"), std::string::npos) << finished.out;
    }
    EXPECT_FALSE(std::filesystem::exists("/proc/ddz-capture.png"));
}

TEST_F(ProgramTest, CheckOnlyMakesTheRunsChecksAndLeavesEverythingAsItWas) {
    scratch.write("old.png", "the last run's picture");
    scratch.write("s.txt", "10 tap 60 585\n");
    const struct {
        std::vector<std::string> args;
        int status;
        const char* error;  // the start of the one line on standard error; "" for none
    } rows[] = {
        {{"--capture", scratch.path("new.png"), "--input-script", scratch.path("s.txt")}, 0, ""},
        {{"--capture", scratch.path("old.png")}, 0, ""},
        {{"--table", "classic", "--capture-dir", scratch.path("shots/deep")}, 0, ""},
        {{"--frames", "5", "--input-script", scratch.path("s.txt")},
         2,
         "s.txt:1: this step runs at frame 10, after the run's last frame 5"},
        {{"--capture", "/proc/ddz-capture.png"}, 1, "ddz: cannot write /proc/ddz-capture.png"},
        {{"--capture", scratch.path("no/dir/x.png")}, 1, "ddz: cannot write"},
        {{"--capture", "x.jpg"}, 2, "ddz: --capture writes PNG"},
    };
    for (const auto& row : rows) {
        std::vector<std::string> args = {"--headless", "--check-only"};
        args.insert(args.end(), row.args.begin(), row.args.end());
        const Finished finished = run(scratch, args);
        EXPECT_EQ(finished.status, row.status) << finished.out << finished.err;
        if (*row.error) {
            EXPECT_NE(finished.err.find(row.error), std::string::npos) << finished.err;
            EXPECT_EQ(finished.err.find('\n'), finished.err.size() - 1) << finished.err;
        } else {
            EXPECT_EQ(finished.err, "");
        }
        EXPECT_EQ(finished.out.find("frames headless"), std::string::npos) << finished.out;
    }
    // Nothing made, nothing cut short.
    EXPECT_FALSE(scratch.exists("new.png"));
    EXPECT_FALSE(scratch.exists("shots"));
    EXPECT_EQ(scratch.read("old.png"), "the last run's picture");
}

TEST_F(ProgramTest, AWindowThatCannotBeOpenedNamesTheCauseInItsErrorLine) {
    // A display no server answers on.
    const Finished finished =
        run(scratch, {"--window", "--frames", "2"}, "", {"DISPLAY=:65000", "WAYLAND_DISPLAY="});
    EXPECT_EQ(finished.status, 1) << finished.out << finished.err;
    const std::string line = "ddz: no GL view could be made (OpenGL ES 2.0 through EGL): ";
    ASSERT_EQ(finished.err.rfind(line, 0), 0u) << finished.err;
    EXPECT_NE(finished.err.find(":65000", line.size()), std::string::npos) << finished.err;
}

TEST_F(ProgramTest, AScriptEndsTheRunASecondAfterItsLastStepOrFailsItWhenAWaitRunsOut) {
    // The shop item before sign-in shows "请先登陆" at once; the run then lasts one more second
    // of frames, far inside its watchdog.
    scratch.write("tip.txt", "10 tap 60 585\n+0 wait 30 请先登陆\n");
    const std::string png = scratch.path("tip.png");
    Finished finished = run(scratch, {"--headless", "--frames", "100000", "--input-script",
                                      scratch.path("tip.txt"), "--capture", png});
    ASSERT_EQ(finished.status, 0) << finished.out << finished.err;
    EXPECT_NE(finished.out.find("ddz: 70 frames headless"), std::string::npos) << finished.out;
    Capture capture;
    ASSERT_TRUE(load(png, capture));
    EXPECT_LT(capture.at(480, 320)[0], 90) << "the tip is in the last frame";

    scratch.write("late.txt", "10 tap 60 585\n+0 wait 30 购买成功！\n+5 tap 1 1\n");
    finished = run(scratch, {"--headless", "--frames", "100000", "--input-script",
                             scratch.path("late.txt"), "--capture", png});
    EXPECT_EQ(finished.status, 1) << finished.out << finished.err;
    // The failure is the run's one closing line.
    EXPECT_EQ(finished.err.rfind("ddz: " + scratch.path("late.txt") +
                                     ":2: \"购买成功！\" was not shown within 30 frames",
                                 0),
              0u)
        << finished.err;
    EXPECT_EQ(std::count(finished.err.begin(), finished.err.end(), '\n'), 1) << finished.err;
    EXPECT_EQ(finished.out.find("frames headless"), std::string::npos) << finished.out;

    // The watchdog's frames end before the script does.
    finished =
        run(scratch, {"--headless", "--frames", "25", "--input-script", scratch.path("late.txt")});
    EXPECT_EQ(finished.status, 1) << finished.out << finished.err;
    EXPECT_EQ(finished.err.rfind("ddz: " + scratch.path("late.txt") +
                                     ":2: the run ended at frame 25 while waiting for",
                                 0),
              0u)
        << finished.err;
    EXPECT_EQ(std::count(finished.err.begin(), finished.err.end(), '\n'), 1) << finished.err;
    EXPECT_EQ(finished.out.find("frames headless"), std::string::npos) << finished.out;
}

TEST_F(ProgramTest, AScriptOutOfOrderOrPastTheLastFrameIsRefusedBeforeTheRun) {
    const struct {
        const char* script;
        std::vector<std::string> frames;
        const char* error;
    } rows[] = {
        {"10 tap 1 1\n5 tap 1 1\n", {}, "s.txt:2: frame 5 comes before the step before it"},
        {"10 tap 1 1\n121 tap 1 1\n",
         {},
         "s.txt:2: this step runs at frame 121, after the run's "
         "last frame 120"},
        {"10 tap 1 1\n+0 wait 99 x\n+50 tap 1 1\n",
         {"--frames", "50"},
         "s.txt:3: this step runs at frame 60 at the earliest, after the run's last frame 50"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.script);
        scratch.write("s.txt", row.script);
        std::vector<std::string> args = {"--headless", "--input-script", scratch.path("s.txt")};
        args.insert(args.end(), row.frames.begin(), row.frames.end());
        const Finished finished = run(scratch, args);
        EXPECT_EQ(finished.status, 2) << finished.out << finished.err;
        EXPECT_EQ(finished.err.rfind("ddz: " + scratch.path(row.error), 0), 0u) << finished.err;
        EXPECT_EQ(std::count(finished.err.begin(), finished.err.end(), '\n'), 1) << finished.err;
        EXPECT_EQ(finished.out, "");
    }
}

}  // namespace
