// ddz's command line and its input scripts, read strictly: each mistake is one line naming the
// option (or the script's line) and the run does not start.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/AppOptions.h"
#include "app/InputScript.h"
#include "tests/support/StandardOutputCapture.h"

namespace {

// Prepends "ddz" as argv[0] and builds a null-terminated argv of pointers into the strings of the
// by-value args, which outlive the call. Standard error is captured during parsing, so mistakes
// stay off the test output and can be checked when errors is given.
AppOptionsResult parse(std::vector<std::string> args, std::string* errors = nullptr) {
    args.insert(args.begin(), "ddz");
    std::vector<char*> argv;
    // std::string::data() gives a mutable char* (C++17). The pointers stay valid because args is
    // not resized after this loop.
    for (std::string& arg : args) argv.push_back(arg.data());
    // The null pointer ends argv as it does for main. The count passed below is args.size(), which
    // leaves it out.
    argv.push_back(nullptr);
    // The capture must exist before parseAppOptions runs so that every message it writes is
    // caught.
    test_support::StandardOutputCapture capture(test_support::StandardOutputCapture::Stream::error);
    AppOptionsResult result = parseAppOptions(static_cast<int>(args.size()), argv.data());
    if (errors) *errors = capture.text();
    return result;
}

TEST(AppOptions, ReadsEachOption) {
    // No arguments still start a run. Frames stays 0, which only an absent --frames can give,
    // because an explicit 0 is refused below.
    const AppOptionsResult none = parse({});
    EXPECT_TRUE(none.run);
    EXPECT_EQ(none.options.surface, AppOptions::Surface::FromEnvironment);
    EXPECT_EQ(none.options.frames, 0u);

    // 1000000 is the largest accepted frame count. "a.PNG" passes because the .png check ignores
    // case, while "last.jpg" is refused.
    const AppOptionsResult all = parse({"--headless", "--frames", "1000000", "--capture", "a.PNG",
                                        "--input-script", "s.txt", "--signal-first-frame"});
    ASSERT_TRUE(all.run);
    EXPECT_EQ(all.options.surface, AppOptions::Surface::Headless);
    EXPECT_EQ(all.options.frames, 1000000u);
    EXPECT_EQ(all.options.capture, "a.PNG");
    EXPECT_EQ(all.options.inputScript, "s.txt");
    EXPECT_TRUE(all.options.signalFirstFrame);
    // Repeating a surface option is allowed; only --headless together with --window is a mistake.
    EXPECT_EQ(parse({"--window", "--window"}).options.surface, AppOptions::Surface::Window);
    EXPECT_TRUE(all.options.table.empty());
    EXPECT_FALSE(all.options.selfPlay);

    const AppOptionsResult table =
        parse({"--table", "classic", "--self-play", "--capture-dir", "shots"});
    ASSERT_TRUE(table.run);
    EXPECT_EQ(table.options.table, "classic");
    EXPECT_TRUE(table.options.selfPlay);
    EXPECT_EQ(table.options.captureDir, "shots");
    // The option's first name still works.
    const AppOptionsResult regional = parse({"--table", "regional", "--autoplay"});
    ASSERT_TRUE(regional.run);
    EXPECT_EQ(regional.options.table, "regional");
    // --autoplay sets the same selfPlay flag as --self-play.
    EXPECT_TRUE(regional.options.selfPlay);

    // --help stops the run with status 0, whereas every mistake below stops it with status 2.
    const AppOptionsResult help = parse({"--help"});
    EXPECT_FALSE(help.run);
    EXPECT_EQ(help.exitStatus, 0);
}

// Each row pairs the arguments with a piece of text that the single error line must contain.
TEST(AppOptions, AMistakeIsOneLineNamingTheOptionAndStatusTwo) {
    const struct {
        std::vector<std::string> args;
        const char* named;
    } rows[] = {
        {{"--frames", "0"}, "--frames takes a whole number from 1 to 1000000, not '0'"},
        {{"--frames", "1000001"}, "--frames"},
        {{"--frames", "12x"}, "--frames"},
        {{"--frames", "-5"}, "--frames"},
        {{"--frames", " 5"}, "--frames"},
        {{"--frames", "1e3"}, "--frames"},
        {{"--frames"}, "--frames needs a value"},
        {{"--capture", ""}, "--capture takes a file name"},
        {{"--capture", "last.jpg"},
         "--capture writes PNG: its file name ends in .png, not 'last.jpg'"},
        {{"--capture", ".png"}, "--capture writes PNG"},
        {{"--input-script"}, "--input-script needs a value"},
        {{"--headless", "--window"}, "--headless and --window exclude each other"},
        {{"--fullscreen"}, "unknown option '--fullscreen'"},
        {{"--table", "four"}, "--table takes classic or regional, not 'four'"},
        {{"--table"}, "--table needs a value"},
        {{"--self-play"}, "--self-play needs --table"},
        {{"--autoplay"}, "--autoplay needs --table"},
        {{"--capture-dir", "shots"}, "--capture-dir needs --table"},
        {{"--table", "classic", "--capture-dir", ""}, "--capture-dir takes a directory"},
        {{"hall.png"}, "unexpected argument 'hall.png'"},
    };
    for (const auto& row : rows) {
        // The trace names the row's first argument, so a failing row can be told apart.
        SCOPED_TRACE(row.args.front());
        std::string errors;
        const AppOptionsResult result = parse(row.args, &errors);
        EXPECT_FALSE(result.run);
        EXPECT_EQ(result.exitStatus, 2);
        // rfind(prefix, 0) == 0 holds only when the text begins with "ddz: ".
        EXPECT_EQ(errors.rfind("ddz: ", 0), 0u) << errors;
        EXPECT_NE(errors.find(row.named), std::string::npos) << errors;
        // The only newline must be the last character, so the mistake is reported on exactly one
        // line.
        EXPECT_EQ(errors.find('\n'), errors.size() - 1) << "one line: " << errors;
    }
}

TEST(InputScript, ReadsEveryKindOfStepInTheOrderWritten) {
    // Overwrite is on (1). The value holds a space and a multibyte character to show that type-env
    // copies it whole.
    setenv("DDZ_TEST_SCRIPT_PASSWORD", "s3cret 密", 1);
    // This variable must be unset so that the "+0 type-env" line falls back to its default text.
    unsetenv("DDZ_TEST_SCRIPT_UNSET");
    InputScript script;
    std::string error;
    // Comment and blank lines give no steps, and leading spaces and a trailing \r are accepted.
    // The eleven lines therefore yield nine steps. A "+N" frame counts from the previous step's
    // earliest frame.
    ASSERT_TRUE(
        script.parse("# sign in\n"
                     "\n"
                     "3 type demo01\n"
                     "12 tap 700.5 417\n"
                     "12 type 密码 with spaces \n"
                     "  14 key return\r\n"
                     "+2 type-env DDZ_TEST_SCRIPT_PASSWORD\n"
                     "+0 type-env DDZ_TEST_SCRIPT_UNSET demo 123\n"
                     "20 alert 1\n"
                     "+5 wait 600 购买成功！ \n"
                     "+10 tap 1 2\n",
                     "sign-in.txt", error))
        << error;
    const std::vector<InputStep>& steps = script.steps();
    // There are nine steps: the comment and blank lines are skipped.
    ASSERT_EQ(steps.size(), 9u);
    EXPECT_EQ(steps[0].kind, InputStep::Kind::Type);
    EXPECT_EQ(steps[0].frame, 3u);
    EXPECT_EQ(steps[0].text, "demo01");
    EXPECT_EQ(steps[1].kind, InputStep::Kind::Tap);
    EXPECT_FLOAT_EQ(steps[1].x, 700.5f);
    EXPECT_FLOAT_EQ(steps[1].y, 417.0f);
    // Type's text runs to the end of the line, trailing space included. Wait's text at steps[7]
    // comes back without its trailing space.
    EXPECT_EQ(steps[2].text, "密码 with spaces ");
    EXPECT_EQ(steps[2].frame, 12u);
    EXPECT_EQ(steps[3].kind, InputStep::Kind::KeyReturn);
    EXPECT_EQ(steps[3].line, 6);
    // The environment's value, else the default to the end of the line.
    EXPECT_EQ(steps[4].kind, InputStep::Kind::Type);
    EXPECT_EQ(steps[4].text, "s3cret 密");
    EXPECT_EQ(steps[4].variable, "DDZ_TEST_SCRIPT_PASSWORD");
    EXPECT_TRUE(steps[4].relative);
    // The key step is at frame 14, plus 2 gives 16.
    EXPECT_EQ(steps[4].earliest, 16u);
    EXPECT_EQ(steps[5].text, "demo 123");
    EXPECT_EQ(steps[6].kind, InputStep::Kind::Alert);
    EXPECT_EQ(steps[6].button, 1);
    EXPECT_EQ(steps[7].kind, InputStep::Kind::Wait);
    EXPECT_EQ(steps[7].bound, 600u);
    EXPECT_EQ(steps[7].text, "购买成功！");
    // The alert is at frame 20, plus 5 gives 25.
    EXPECT_EQ(steps[7].earliest, 25u);
    EXPECT_EQ(steps[8].file, "sign-in.txt");
    // Each step keeps the file name passed to parse and its own line.
    EXPECT_EQ(steps[8].line, 11);
    // After a wait, the earliest: the wait seeing its text at once.
    EXPECT_EQ(script.lastFrame(), 35u);
    // Clears the variable so later tests do not see it.
    unsetenv("DDZ_TEST_SCRIPT_PASSWORD");
}

// Each bad line follows a valid first line, so the error must name "s.txt:2: ", and the whole
// parse must fail.
TEST(InputScript, RefusesABadLineNamingItsFileAndNumber) {
    const struct {
        const char* line;
        const char* why;
    } rows[] = {
        {"tap 1 2", "frame"},
        {"0 tap 1 2", "frame"},
        {"x tap 1 2", "frame"},
        {"5 tap 1", "tap takes two numbers"},
        {"5 tap 1 2 3", "tap takes two numbers"},
        {"5 tap 1 nan", "tap takes two numbers"},
        {"5 type", "type takes the text"},
        {"5 type \xff\xfe", "type takes the text"},
        {"5 type \xed\xa0\x80", "type takes the text"},
        {"5 key escape", "\"return\""},
        {"5 alert", "alert takes the button"},
        {"5 alert -1", "alert takes the button"},
        {"5 swipe 1 2", "unknown step swipe"},
        {"+ tap 1 2", "+ takes the frames"},
        {"+-1 tap 1 2", "+ takes the frames"},
        {"+1x tap 1 2", "+ takes the frames"},
        {"5 wait 0 text", "wait takes the most frames"},
        {"5 wait 60", "wait takes the most frames"},
        {"5 wait many text", "wait takes the most frames"},
        {"5 type-env", "type-env takes the name"},
        {"5 type-env DDZ_TEST_SCRIPT_UNSET", "DDZ_TEST_SCRIPT_UNSET is not set"},
        {"include", "include takes the file"},
    };
    // The type-env row gives no default, so an unset variable is refused.
    unsetenv("DDZ_TEST_SCRIPT_UNSET");
    for (const auto& row : rows) {
        SCOPED_TRACE(row.line);
        InputScript script;
        std::string error;
        // "1 tap 1 1" is valid; only the row's line can make the parse fail.
        EXPECT_FALSE(script.parse(std::string("1 tap 1 1\n") + row.line + "\n", "s.txt", error));
        EXPECT_EQ(error.rfind("s.txt:2: ", 0), 0u) << error;
        EXPECT_NE(error.find(row.why), std::string::npos) << error;
        // A failed parse keeps no steps, not even the valid first line's.
        EXPECT_TRUE(script.steps().empty());
    }
}

}  // namespace
