#include "engine/platform/linux/PlatformProfile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

using engine::PlatformProfile;

// Sets an environment variable for the scope of the test and restores it afterwards.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const char* value) : _name(name) {
        if (const char* old = std::getenv(name)) _old = old, _had = true;
        if (value) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedEnv() {
        if (_had) {
            setenv(_name, _old.c_str(), 1);
        } else {
            unsetenv(_name);
        }
    }

  private:
    const char* _name;
    std::string _old;
    bool _had = false;
};

std::string writeProfileFile(const std::string& name, const std::string& text) {
    const std::string path = ::testing::TempDir() + name;
    std::ofstream(path) << text;
    return path;
}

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

TEST(PlatformProfile, EmptyEnvironmentGivesTheDefaults) {
    ScopedEnv file("DDZ_PROFILE", nullptr);
    ScopedEnv screen("DDZ_PROFILE_SCREEN", nullptr);
    ScopedEnv scale("DDZ_PROFILE_SCALE", nullptr);
    const auto profile = PlatformProfile::fromEnvironment();
    EXPECT_EQ(profile.pixelWidth(), 960);
    EXPECT_EQ(profile.pixelHeight(), 640);
}

}  // namespace
