/*
 * Tests PlatformProfile, a set of screen, scale, idiom, version, orientation, language and
 * keyboard settings that start from fixed defaults and change through apply(key, value),
 * applyFile(path) or fromEnvironment(). Each test builds a profile, feeds it settings and checks
 * the getters. A refused setting must leave the earlier values in place. Where the log is checked,
 * standard output is captured and each refusal must be one printable line. Environment tests set
 * and restore variables through ScopedEnv, and file tests write their input under the gtest
 * temporary directory.
 */
#include "engine/platform/linux/PlatformProfile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/ScratchDirectory.h"
#include "tests/support/StandardOutputCapture.h"
#include "tests/support/WithinSeconds.h"

namespace {

using engine::PlatformProfile;

// Sets an environment variable for the scope of the test and restores it afterwards.
class ScopedEnv {
  public:
    // A null value unsets the variable, so a test can run as if it had never been set.
    ScopedEnv(const char* name, const char* value) : _name(name) {
        // The old text is copied into a std::string because the pointer getenv returns may no
        // longer be valid after setenv or unsetenv.
        if (const char* old = std::getenv(name)) _old = old, _had = true;
        if (value) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    // A variable that existed is set back to its saved text, even an empty one; one the test
    // created is unset, so nothing leaks into later tests.
    ~ScopedEnv() {
        if (_had) {
            setenv(_name, _old.c_str(), 1);
        } else {
            unsetenv(_name);
        }
    }

  private:
    // Only the pointer is kept, not a copy, so the caller's string must outlive the object; every
    // use here passes a string literal.
    const char* _name;
    std::string _old;
    bool _had = false;
};

// Any file already at the path is overwritten. The temporary ofstream is flushed and closed at the
// end of its statement, so the file is complete before the path is returned.
std::string writeProfileFile(const std::string& name, const std::string& text) {
    const std::string path = ::testing::TempDir() + name;
    std::ofstream(path) << text;
    return path;
}

// At scale 1 the pixel size equals the screen size: 960 × 1 = 960 and 640 × 1 = 640.
TEST(PlatformProfile, DefaultsAreALandscapePhoneAtScaleOne) {
    const PlatformProfile profile;
    EXPECT_EQ(profile.screenWidth(), 960.0f);
    EXPECT_EQ(profile.screenHeight(), 640.0f);
    EXPECT_EQ(profile.pixelWidth(), 960);
    EXPECT_EQ(profile.pixelHeight(), 640);
    EXPECT_EQ(profile.contentScale(), 1.0f);
    EXPECT_EQ(profile.idiom(), PlatformProfile::Idiom::Phone);
    EXPECT_EQ(profile.orientation(), PlatformProfile::Orientation::Landscape);
    EXPECT_EQ(profile.systemVersion(), "9.0");
    EXPECT_EQ(profile.systemMajorVersion(), 9);
    EXPECT_EQ(profile.languages(), (std::vector<std::string>{"en"}));
    EXPECT_EQ(profile.keyboardHeight(), 162.0f);
}

// A refused value must leave the five checked getters equal to a default profile. Both numbers
// positive is not enough: "16384x640" is refused. An empty list or an empty list element is
// refused too.
TEST(PlatformProfile, SettingsAcceptGoodValuesAndKeepThePreviousOnBadOnes) {
    struct Case {
        const char* key;
        const char* value;
        bool accepted;
    } cases[] = {
        {"screen", "568x320", true},
        {"screen", "0x320", false},
        {"screen", "568", false},
        {"screen", "abcxdef", false},
        {"screen", "16384x640", false},
        {"scale", "2", true},
        {"scale", "0.5", false},
        {"scale", "nan", false},
        {"scale", "2x", false},
        {"idiom", "tablet", true},
        {"idiom", "watch", false},
        {"system_version", "8.1.2", true},
        {"system_version", "8..1", false},
        {"system_version", "v9", false},
        {"orientation", "portrait", true},
        {"orientation", "upside", false},
        {"languages", "zh-Hans, en", true},
        {"languages", "", false},
        {"languages", "zh,,en", false},
        {"keyboard_height", "216", true},
        {"keyboard_height", "-1", false},
        {"colour", "red", false},
    };
    // A fresh profile per case, so an accepted setting never carries into the next case.
    for (const auto& c : cases) {
        PlatformProfile profile;
        const PlatformProfile before;
        EXPECT_EQ(profile.apply(c.key, c.value), c.accepted) << c.key << " = " << c.value;
        if (!c.accepted) {
            EXPECT_EQ(profile.screenWidth(), before.screenWidth()) << c.key;
            EXPECT_EQ(profile.contentScale(), before.contentScale()) << c.key;
            EXPECT_EQ(profile.systemVersion(), before.systemVersion()) << c.key;
            EXPECT_EQ(profile.languages(), before.languages()) << c.key;
            EXPECT_EQ(profile.keyboardHeight(), before.keyboardHeight()) << c.key;
        }
    }
}

// A screen and a scale that together pass kMaxScreenPixels: whichever comes second is
// refused with one log line, and the profile keeps the size before it.
TEST(PlatformProfile, AScreenTooLargeInPixelsKeepsTheSizeBeforeIt) {
    // Settings are applied in order, with one accepted flag per setting. Screen 4200x4200 then
    // scale 4 would make 16800 pixels, so the scale is refused and the width stays 4200 at scale
    // 1. Scale 4 first means the screen is refused and the width stays 960 × 4 = 3840. 2048 × 4 =
    // 8192 is accepted, so the limit itself is allowed. 1536x2049 is landscape by default, so its
    // width is 2049, and 2049 × 4 = 8196 is refused.
    struct Case {
        std::vector<std::pair<const char*, const char*>> settings;
        std::vector<bool> accepted;
        int pixelWidth;
        float scale;
    } cases[] = {
        {{{"screen", "4200x4200"}, {"scale", "4"}}, {true, false}, 4200, 1.0f},
        {{{"scale", "4"}, {"screen", "4200x4200"}}, {true, false}, 3840, 4.0f},
        {{{"screen", "16384x16384"}}, {false}, 960, 1.0f},
        {{{"screen", "2048x1536"}, {"scale", "4"}}, {true, true}, 8192, 4.0f},
        {{{"scale", "4"}, {"screen", "1536x2049"}}, {true, false}, 3840, 4.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.settings[0].first) + " " + c.settings[0].second);
        PlatformProfile profile;
        test_support::StandardOutputCapture capture;
        for (size_t i = 0; i < c.settings.size(); ++i) {
            EXPECT_EQ(profile.apply(c.settings[i].first, c.settings[i].second), c.accepted[i]);
        }
        EXPECT_EQ(profile.pixelWidth(), c.pixelWidth);
        EXPECT_EQ(profile.contentScale(), c.scale);
        const std::string log = capture.text();
        // A case with any refusal must log exactly one newline-ended line. A case with none must
        // log nothing.
        const bool refused = std::count(c.accepted.begin(), c.accepted.end(), false) > 0;
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), refused ? 1 : 0) << log;
        if (refused) {
            EXPECT_NE(log.find("more than 8192"), std::string::npos) << log;
        }
    }
}

// In the default landscape the longer side is the width: 320x568 gives 568 points and 568 × 2 =
// 1136 pixels wide, 320 × 2 = 640 high. Portrait then swaps the sides.
TEST(PlatformProfile, OrientationDecidesWhichSideIsTheWidth) {
    PlatformProfile profile;
    ASSERT_TRUE(profile.apply("screen", "320x568"));
    ASSERT_TRUE(profile.apply("scale", "2"));
    EXPECT_EQ(profile.screenWidth(), 568.0f);
    EXPECT_EQ(profile.pixelWidth(), 1136);
    EXPECT_EQ(profile.pixelHeight(), 640);
    ASSERT_TRUE(profile.apply("orientation", "portrait"));
    EXPECT_EQ(profile.screenWidth(), 320.0f);
    EXPECT_EQ(profile.screenHeight(), 568.0f);
}

// The whole comment line and the trailing "# the big one" are ignored. The line without '=' and
// "scale = many" are skipped while the rest apply, and applyFile still returns true. A missing
// file returns false and keeps 1024 from before.
TEST(PlatformProfile, FileLinesApplyAndBadLinesAreSkipped) {
    const auto path = writeProfileFile("profile_file.txt",
                                       "# an iPad\n"
                                       "screen = 1024x768\n"
                                       "idiom = tablet   # the big one\n"
                                       "this line has no equals sign\n"
                                       "scale = many\n"
                                       "languages = zh-Hans,en\n");
    PlatformProfile profile;
    EXPECT_TRUE(profile.applyFile(path));
    EXPECT_EQ(profile.screenWidth(), 1024.0f);
    EXPECT_EQ(profile.idiom(), PlatformProfile::Idiom::Tablet);
    EXPECT_EQ(profile.contentScale(), 1.0f);
    EXPECT_EQ(profile.languages(), (std::vector<std::string>{"zh-Hans", "en"}));

    EXPECT_FALSE(profile.applyFile(::testing::TempDir() + "no_such_profile.txt"));
    EXPECT_EQ(profile.screenWidth(), 1024.0f);
}

// A file past the size cap is not a profile, however it starts: refused whole, without
// reading on.
TEST(PlatformProfile, AFileLargerThanAProfileIsRefusedWhole) {
    // The padding alone is kMaxFileBytes long. The large file is 10 + kMaxFileBytes + 1 bytes,
    // past the cap even though its first line is valid. The fitting file is 20 padding bytes
    // shorter: kMaxFileBytes − 9.
    const std::string padding(PlatformProfile::kMaxFileBytes, '#');
    const auto large = writeProfileFile("profile_large.txt", "scale = 2\n" + padding + "\n");
    const auto fits = writeProfileFile(
        "profile_fits.txt", "scale = 2\n" + padding.substr(0, padding.size() - 20) + "\n");
    {
        PlatformProfile profile;
        test_support::StandardOutputCapture capture;
        EXPECT_FALSE(profile.applyFile(large));
        EXPECT_EQ(profile.contentScale(), 1.0f);
        EXPECT_NE(capture.text().find("larger than 65536 bytes"), std::string::npos);
    }
    PlatformProfile profile;
    EXPECT_TRUE(profile.applyFile(fits));
    EXPECT_EQ(profile.contentScale(), 2.0f);
}

// $DDZ_PROFILE naming anything but a regular file is refused with one line naming it, without
// waiting: a named pipe with no writer would otherwise hold the start for ever, and an endless
// device would be read on.
TEST(PlatformProfile, AnythingButARegularFileIsRefusedWithoutWaiting) {
    // A pipe, an endless device and a directory each get exactly one log line quoting the path.
    // The applyFile call must finish within the watchdog.
    test_support::ScratchDirectory scratch;
    const std::string pipe = scratch.path("profile.pipe");
    // No writer is ever opened on the fifo, so a blocking open for reading would never return.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    for (const std::string& path : {pipe, std::string("/dev/zero"), scratch.path()}) {
        SCOPED_TRACE(path);
        test_support::StandardOutputCapture capture;
        test_support::expectWithinSeconds(test_support::kWatchdogSeconds, [&] {
            PlatformProfile profile;
            return !profile.applyFile(path) && profile.contentScale() == 1.0f;
        });
        const std::vector<std::string> lines = capture.lines();
        ASSERT_EQ(lines.size(), 1u) << capture.text();
        EXPECT_EQ(lines[0], "PlatformProfile: \"" + path +
                                "\" is not a regular file; the profile keeps its values\n");
    }
}

// What a damaged file holds reaches the log escaped: no control byte gets to the terminal.
TEST(PlatformProfile, DamagedTextIsEscapedInTheLog) {
    // The file holds escape sequences and control bytes. Every logged byte must be a newline or
    // printable ASCII, with other bytes written as \x and two uppercase hex digits. The third line
    // has no '=' and is reported as file:line.
    const auto path = writeProfileFile("profile_damaged.txt",
                                       "scale = \x1b]0;owned\x07\n"
                                       "\x1b[2Jcolour = red\n"
                                       "\x01\x02 no equals\r\n");
    PlatformProfile profile;
    test_support::StandardOutputCapture capture;
    EXPECT_TRUE(profile.applyFile(path));
    const std::string log = capture.text();
    for (const char c : log) {
        const auto byte = static_cast<unsigned char>(c);
        EXPECT_TRUE(c == '\n' || (byte >= 0x20 && byte < 0x7F)) << "byte " << int(byte);
    }
    EXPECT_NE(log.find("\"\\x1B]0;owned\\x07\" is not a valid scale"), std::string::npos) << log;
    EXPECT_NE(log.find("unknown setting \"\\x1B[2Jcolour\""), std::string::npos) << log;
    EXPECT_NE(log.find("profile_damaged.txt:3 is not"), std::string::npos) << log;
}

// The file gives 1024x768 at scale 2. The scale variable wins with 3, while the screen, which no
// variable sets, keeps the file's width. Version 8.4 gives major version 8.
TEST(PlatformProfile, EnvironmentVariablesOverrideTheFile) {
    const auto path = writeProfileFile("profile_env.txt", "screen = 1024x768\nscale = 2\n");
    ScopedEnv file("DDZ_PROFILE", path.c_str());
    ScopedEnv scale("DDZ_PROFILE_SCALE", "3");
    ScopedEnv keyboard("DDZ_PROFILE_KEYBOARD_HEIGHT", "200");
    ScopedEnv version("DDZ_PROFILE_SYSTEM_VERSION", "8.4");

    const auto profile = PlatformProfile::fromEnvironment();
    EXPECT_EQ(profile.screenWidth(), 1024.0f);
    EXPECT_EQ(profile.contentScale(), 3.0f);
    EXPECT_EQ(profile.keyboardHeight(), 200.0f);
    EXPECT_EQ(profile.systemMajorVersion(), 8);
}

// A desktop window has the machine's keyboard: no simulated one unless the profile names it.
TEST(PlatformProfile, AWindowHasNoOnScreenKeyboardUnlessTheProfileGivesOne) {
    // keyboardHeightFor(true) is the windowed height and false the headless one. Not given:
    // windowed 0 and headless the default 162. A refused -5 acts as not given. An explicit 0 gives
    // 0 to both.
    struct Case {
        const char* name;
        const char* height;  // null: not given
        float windowed;
        float headless;
    };
    const Case cases[] = {{"not given", nullptr, 0.0f, 162.0f},
                          {"given", "216", 216.0f, 216.0f},
                          {"given as the default", "162", 162.0f, 162.0f},
                          {"given as none", "0", 0.0f, 0.0f},
                          {"refused", "-5", 0.0f, 162.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlatformProfile profile;
        if (c.height != nullptr) profile.apply("keyboard_height", c.height);
        EXPECT_EQ(profile.keyboardHeightFor(true), c.windowed);
        EXPECT_EQ(profile.keyboardHeightFor(false), c.headless);
    }
    // With no profile file, the keyboard variable alone counts as given, so the windowed height is
    // 120.
    ScopedEnv file("DDZ_PROFILE", nullptr);
    ScopedEnv keyboard("DDZ_PROFILE_KEYBOARD_HEIGHT", "120");
    EXPECT_EQ(PlatformProfile::fromEnvironment().keyboardHeightFor(true), 120.0f);
}

// With no profile file and no screen or scale variable, the pixel size is the default 960x640.
TEST(PlatformProfile, EmptyEnvironmentGivesTheDefaults) {
    ScopedEnv file("DDZ_PROFILE", nullptr);
    ScopedEnv screen("DDZ_PROFILE_SCREEN", nullptr);
    ScopedEnv scale("DDZ_PROFILE_SCALE", nullptr);
    const auto profile = PlatformProfile::fromEnvironment();
    EXPECT_EQ(profile.pixelWidth(), 960);
    EXPECT_EQ(profile.pixelHeight(), 640);
}

}  // namespace
