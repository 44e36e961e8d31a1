// Input scripts that wait on the game: the order of steps, taps on the design surface and the
// run's last frame checked before the run, includes, scripts that are no regular files refused
// without waiting, waits on the screen's texts that hold the steps after them or fail the run
// naming their line, steps that cannot act failing the run the same way, and a clear that
// empties a box holding a remembered value through the keyboard's own backspace.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/InputScript.h"
#include "engine/app/Director.h"
#include "engine/core/IMEDispatcher.h"
#include "engine/scene/Label.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextEntryField.h"
#include "engine/ui/TextInputHost.h"
#include "game/Login/Native.h"
#include "game/Login/linux/Native_natv.h"
#include "tests/support/GLEngineTest.h"
#include "tests/support/ScratchDirectory.h"

namespace {

TEST(InputScript, RefusesStepsOutOfOrderOrAfterTheRunsLastFrameNamingTheLine) {
    const struct {
        const char* text;
        unsigned long lastFrame;  // 0: a run without one
        const char* error;        // "" when the script is taken
    } rows[] = {
        {"5 tap 1 1\n5 tap 2 2\n20 tap 1 1\n", 20, ""},
        {"5 tap 1 1\n3 tap 1 1\n", 0, "s.txt:2: frame 3 comes before the step before it (frame 5)"},
        {"5 tap 1 1\n+10 tap 1 1\n12 tap 1 1\n", 0, "s.txt:3: frame 12 comes before"},
        {"5 tap 1 1\n+0 wait 9 x\n20 tap 1 1\n", 0, "s.txt:3: after a wait, steps are placed"},
        {"5 tap 1 1\n30 tap 1 1\n", 20, "s.txt:2: this step runs at frame 30, after the run's"},
        {"# late\n21 tap 1 1\n", 20, "s.txt:2: this step runs at frame 21"},
        {"5 tap 1 1\n+0 wait 100 x\n+16 tap 1 1\n", 20, "s.txt:3: this step runs at frame 21 at"},
        // A wait may hold past the last frame: the run's frames are its watchdog.
        {"5 tap 1 1\n+0 wait 1000 x\n+15 tap 1 1\n", 20, ""},
        {"5 tap 1 1\n900 tap 1 1\n", 0, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        InputScript script;
        std::string error;
        const bool taken =
            script.parse(row.text, "s.txt", error) && script.fitsIn(row.lastFrame, error);
        // A row is meant to be taken exactly when its expected error is empty.
        EXPECT_EQ(taken, *row.error == '\0') << error;
        if (*row.error != '\0') {
            // rfind with position 0 is a starts-with check, so each row gives only the start of
            // the message it expects.
            EXPECT_EQ(error.rfind(row.error, 0), 0u) << error;
        }
    }
}

TEST(InputScript, ATapOffTheDesignSurfaceIsRefusedNamingTheLine) {
    const struct {
        const char* step;
        bool taken;
    } rows[] = {
        {"tap 0 0", true},         {"tap 960 640", true},    {"tap 479.5 0.25", true},
        {"tap 99999 -5", false},   {"tap -0.5 320", false},  {"tap 960.5 320", false},
        {"tap 480 640.01", false}, {"tap 480 -1e-3", false}, {"tap 1e4 1", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.step);
        InputScript script;
        std::string error;
        const bool taken =
            script.parse(std::string("1 tap 1 1\n2 ") + row.step + "\n", "s.txt", error);
        EXPECT_EQ(taken, row.taken) << error;
        if (!row.taken) {
            EXPECT_EQ(error, std::string("s.txt:2: ") + row.step +
                                 " is off the design surface: x runs from 0 to 960, y from 0 to "
                                 "640");
        }
    }
}

TEST(InputScript, IncludesAScriptFromTheIncludingScriptsDirectory) {
    test_support::ScratchDirectory scratch;
    scratch.write("scripts/shared/preamble.txt",
                  "# shared\n10 tap 1 1\ninclude more.txt\n+3 key return\n");
    scratch.write("scripts/shared/more.txt", "+2 type demo01\n");
    scratch.write("scripts/buy.txt",
                  "include shared/preamble.txt\n+0 wait 60 购买成功\n+5 alert 1\n");
    InputScript script;
    std::string error;
    ASSERT_TRUE(script.load(scratch.path("scripts/buy.txt"), error)) << error;
    const auto& steps = script.steps();
    ASSERT_EQ(steps.size(), 5u);
    const struct {
        const char* file;
        int line;
        unsigned long earliest;
    } expected[] = {
        {"scripts/shared/preamble.txt", 2, 10},
        {"scripts/shared/more.txt", 1, 12},
        {"scripts/shared/preamble.txt", 4, 15},
        {"scripts/buy.txt", 2, 15},
        {"scripts/buy.txt", 3, 20},
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        // Each step keeps the full path of the script that holds it and its line in that script,
        // so an error can point into an included file.
        EXPECT_EQ(steps[i].file, scratch.path(expected[i].file));
        EXPECT_EQ(steps[i].line, expected[i].line);
        EXPECT_EQ(steps[i].earliest, expected[i].earliest);
    }
}

TEST(InputScript, RefusesAnIncludeThatComesBackOrNestsTooDeepOrIsMissing) {
    test_support::ScratchDirectory scratch;
    scratch.write("self.txt", "1 tap 1 1\ninclude self.txt\n");
    scratch.write("a.txt", "include b.txt\n");
    scratch.write("b.txt", "1 tap 1 1\n\ninclude a.txt\n");
    scratch.write("missing.txt", "include nowhere.txt\n");
    // deep0.txt includes deep1.txt, and so on: one more than a run takes.
    for (int i = 0; i <= InputScript::kMaxIncludeDepth; ++i) {
        scratch.write("deep" + std::to_string(i) + ".txt",
                      "include deep" + std::to_string(i + 1) + ".txt\n");
    }
    scratch.write("deep" + std::to_string(InputScript::kMaxIncludeDepth + 1) + ".txt",
                  "1 tap 1 1\n");
    // One level fewer is taken.
    scratch.write("shallow.txt", "include deep3.txt\n");
    InputScript script;
    std::string error;
    // shallow.txt enters the chain at deep3.txt, so its chain holds kMaxIncludeDepth scripts in
    // all and is taken.
    EXPECT_TRUE(script.load(scratch.path("shallow.txt"), error)) << error;

    // The deep row's expected message names deep7.txt and 8 scripts, so it agrees with the chain
    // only while the limit is eight.
    const struct {
        const char* file;
        std::string error;
    } rows[] = {
        {"self.txt", scratch.path("self.txt:2: the input script ") + scratch.path("self.txt") +
                         " includes itself (an include cycle)"},
        {"a.txt", scratch.path("b.txt:3: the input script ") + scratch.path("a.txt") +
                      " includes itself (an include cycle)"},
        {"missing.txt", scratch.path("missing.txt:1: cannot read the input script ") +
                            scratch.path("nowhere.txt")},
        {"deep0.txt", scratch.path("deep7.txt:1: includes nest deeper than 8 scripts")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.file);
        // The same script object, left holding shallow.txt's steps, is reused for every refused
        // load.
        EXPECT_FALSE(script.load(scratch.path(row.file), error));
        EXPECT_EQ(error, row.error);
        // A refused load leaves no steps, including none from the earlier load that succeeded.
        EXPECT_TRUE(script.steps().empty());
    }
}

// Runs the checks in a child process that an alarm ends, so that an open that waits for a
// writer fails the test instead of holding it.
template <typename Checks>
void expectWithoutWaiting(Checks checks) {
    // The checks run in a forked child because a check that hangs can then be ended without taking
    // the test process with it.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // If an open blocks, SIGALRM ends the child after 30 seconds, and the parent sees it
        // killed by a signal.
        alarm(30);
        // _exit leaves the process without running the exit handlers or flushing the stdio buffers
        // it copied from the parent. The checks report through this status because expectations
        // made in the child never reach the parent's results.
        _exit(checks() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A child killed by a signal most likely met the alarm, which means some load blocked.
    EXPECT_FALSE(WIFSIGNALED(status)) << "the script's open waited (watchdog of 30 s)";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a script was taken";
}

// Opening a FIFO for reading blocks until a writer opens it. A loader that opened the path before
// checking its type would hang here, and the fork with its alarm turns that hang into a failure.
TEST(InputScript, ANamedPipeADirectoryOrADeviceIsRefusedAtOnce) {
    test_support::ScratchDirectory scratch;
    const std::string pipe = scratch.path("pipe.txt");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    std::filesystem::create_directories(scratch.path("directory.txt"));
    scratch.write("includes-pipe.txt", "1 tap 1 1\ninclude pipe.txt\n");
    expectWithoutWaiting([&] {
        const struct {
            std::string path;
            std::string error;
        } rows[] = {
            {pipe, "the input script " + pipe + " is not a regular file"},
            {scratch.path("directory.txt"),
             "the input script " + scratch.path("directory.txt") + " is not a regular file"},
            {"/dev/null", "the input script /dev/null is not a regular file"},
            {scratch.path("includes-pipe.txt"),
             scratch.path("includes-pipe.txt:2: the input script ") + pipe +
                 " is not a regular file"},
        };
        bool refused = true;
        for (const auto& row : rows) {
            InputScript script;
            std::string error;
            // A row fails either by being taken or by being refused with a message other than the
            // expected one. The row is printed because the child's expectations would not be seen.
            if (script.load(row.path, error) || error != row.error) {
                std::fprintf(stderr, "%s: taken or refused as \"%s\"\n", row.path.c_str(),
                             error.c_str());
                refused = false;
            }
        }
        return refused;
    });
}

// A running scene with one label, and the native facade's alert, for waits to look at.
class InputScriptWaitTest : public test_support::DirectorViewTest {
  protected:
    void SetUp() override {
        DirectorViewTest::SetUp();
        // When the base fixture's setup failed fatally, building the scene would only add failures
        // on top of that one.
        if (HasFatalFailure()) return;
        scene = engine::Scene::create();
        ASSERT_NE(scene, nullptr);
        panel = engine::Node::create();
        scene->addChild(panel);
        label = engine::Label::create();
        // The label starts out showing the sign-in wait text, which the wait tests later replace
        // with the text they are waiting for.
        label->setString("正在登陆请稍候...");
        panel->addChild(label);
        director->runWithScene(scene);
        director->setNextScene();
    }
    void TearDown() override {
        // The native facade is a shared instance, so destroying it here keeps an alert that one
        // test put up out of the next test.
        Native_natv::destroyInstance();
        DirectorViewTest::TearDown();
    }

    // Runs the script frame by frame from `from` to `to`, both included.
    void present(InputScript& script, unsigned long from, unsigned long to) {
        // runDue is called once for each frame in rising order, as a run would, and runs the steps
        // that are due by that frame.
        for (unsigned long frame = from; frame <= to; ++frame) script.runDue(frame, view);
    }

    engine::Scene* scene = nullptr;
    engine::Node* panel = nullptr;
    engine::Label* label = nullptr;
};

TEST_F(InputScriptWaitTest, TheScreenShowsTheTextsOfVisibleLabelsAlertsAndOverlays) {
    // Shown text is matched by part: the label's full string is longer than the text looked for.
    EXPECT_TRUE(InputScript::isShown("正在登陆"));
    EXPECT_FALSE(InputScript::isShown("购买成功"));
    panel->setVisible(false);
    EXPECT_FALSE(InputScript::isShown("正在登陆"));
    panel->setVisible(true);
    // Opacity 0 hides the label only once cascading carries the panel's opacity down to it.
    panel->setOpacity(0);
    panel->setCascadeOpacityEnabled(true);
    EXPECT_FALSE(InputScript::isShown("正在登陆"));
    panel->setOpacity(255);
    EXPECT_TRUE(InputScript::isShown("正在登陆"));

    // A widget's text is its protected child.
    engine::ui::Text* text = engine::ui::Text::create("金币 12000", "Helvetica", 20);
    ASSERT_NE(text, nullptr);
    scene->addChild(text);
    // The Text widget keeps its string in a protected child, and isShown still finds it there.
    EXPECT_TRUE(InputScript::isShown("12000"));

    // The native alert, drawn by the overlay over every scene.
    Native_natv* native = Native_natv::sharedInstance();
    native->createAlertView("支付结果", "支付结果：成功！", "OK");
    native->showAlertViewWithDelegate(nullptr);
    // The alert's message is found although it is no child of the scene: it is drawn by the
    // overlay.
    EXPECT_TRUE(InputScript::isShown("支付结果：成功"));
    native->removeAlertView();
    EXPECT_FALSE(InputScript::isShown("支付结果：成功"));
}

// The wait starts at frame 2 and its text first appears at frame 6. The tap's "+3" counts from the
// frame the wait was met, not from frame 2, so it runs at 6 + 3 = 9.
TEST_F(InputScriptWaitTest, AWaitHoldsTheStepsAfterItUntilItsTextIsShown) {
    InputScript script;
    std::string error;
    ASSERT_TRUE(script.parse("2 wait 30 购买成功！\n+3 tap 1 1\n", "buy.txt", error)) << error;
    present(script, 1, 5);
    EXPECT_FALSE(script.finished());
    EXPECT_FALSE(script.endsRun(5));
    label->setString("购买成功！");
    present(script, 6, 8);
    EXPECT_FALSE(script.finished()) << "the step after the wait runs 3 frames after frame 6";
    present(script, 9, 9);
    EXPECT_TRUE(script.finished());
    // The run goes on for its tail after the last step, then ends without a failure.
    EXPECT_FALSE(script.endsRun(9 + InputScript::kTailFrames - 1));
    EXPECT_TRUE(script.endsRun(9 + InputScript::kTailFrames));
    EXPECT_EQ(script.failure(9 + InputScript::kTailFrames), "");
}

TEST_F(InputScriptWaitTest, AWaitWhoseTextDoesNotComeFailsTheRunNamingItsLine) {
    InputScript script;
    std::string error;
    ASSERT_TRUE(script.parse("1 tap 1 1\n# the reply\n2 wait 10 购买成功！\n+1 tap 1 1\n",
                             "buy.txt", error))
        << error;
    present(script, 1, 11);
    EXPECT_FALSE(script.endsRun(11));
    present(script, 12, 12);
    EXPECT_TRUE(script.endsRun(12));
    EXPECT_FALSE(script.finished());
    EXPECT_EQ(script.failure(12),
              "buy.txt:3: \"购买成功！\" was not shown within 10 frames (frames 2 to 12)");
    // It stays failed: the text coming later does not take the steps on.
    label->setString("购买成功！");
    // A failed script stays failed: the frames after the failure run none of its steps.
    present(script, 13, 14);
    EXPECT_FALSE(script.finished());
}

TEST_F(InputScriptWaitTest, ARunEndingBeforeTheScriptNamesTheStepLeft) {
    InputScript script;
    std::string error;
    // The wait allows 600 frames, far past frame 40, so only the run's own end can stop it.
    ASSERT_TRUE(script.parse("2 wait 600 购买成功！\n+1 tap 1 1\n", "buy.txt", error)) << error;
    present(script, 1, 40);
    EXPECT_EQ(script.failure(40),
              "buy.txt:1: the run ended at frame 40 while waiting for \"购买成功！\"");
    label->setString("购买成功！");
    // At frame 41 the wait is met, but the tap at "+1" is due at 42. The failure therefore moves
    // on to name that tap's line.
    present(script, 41, 41);
    EXPECT_EQ(script.failure(41), "buy.txt:2: the run ended at frame 41 before this step ran");

    // Without a script the run never ends on its account.
    const InputScript none;
    EXPECT_FALSE(none.endsRun(1000));
    EXPECT_EQ(none.failure(1000), "");
}

// What a step acts on: a field being edited, a native alert, or nothing.
enum class Before { Nothing, Field, Alert, HiddenAlert, AlertWithoutButtons };

// The fixture acts as the field's listener and as the alert's delegate, so it can record which
// alert buttons were pressed.
class InputScriptStepTest : public InputScriptWaitTest,
                            private engine::ui::TextEntryListener,
                            private AlertViewDelegate {
  protected:
    void TearDown() override {
        // The responder slot is set through a static call, so it is cleared here before the field
        // it points to goes away with the fixture.
        engine::ui::TextResponder::set(nullptr);
        unsetenv("DDZ_TEST_SCRIPT_SECRET");
        InputScriptWaitTest::TearDown();
    }

    // Alert has two buttons: the cancel button, 0, given at creation, and the added button, 1.
    // HiddenAlert is built the same way but never shown. AlertWithoutButtons passes no cancel
    // title, which leaves it with no buttons.
    void prepare(Before before) {
        switch (before) {
            case Before::Nothing:
                break;
            case Before::Field:
                // The field takes the responder slot only after it has begun editing, which is
                // what a typing step needs.
                ASSERT_TRUE(field.beginEditing());
                engine::ui::TextResponder::set(&field);
                break;
            case Before::Alert:
            case Before::HiddenAlert:
                native().createAlertView("支付结果", "支付结果：成功！", "取消");
                native().addAlertButton("购买");
                if (before == Before::Alert) native().showAlertViewWithDelegate(this);
                break;
            case Before::AlertWithoutButtons:
                native().createAlertView("支付结果", "支付结果：成功！", nullptr);
                native().showAlertViewWithDelegate(this);
                break;
        }
    }

    void alertButtonClicked(int buttonIndex) override { pressed.push_back(buttonIndex); }
    static Native_natv& native() { return *Native_natv::sharedInstance(); }

    engine::ui::TextEntryField field{this};
    std::vector<int> pressed;
};

TEST_F(InputScriptStepTest, AStepThatCannotActFailsTheRunNamingItsLine) {
    const struct {
        Before before;
        const char* step;
        const char* failure;
    } rows[] = {
        {Before::Nothing, "type demo01", "no field is being edited to type into"},
        {Before::Nothing, "type-env DDZ_TEST_SCRIPT_SECRET",
         "no field is being edited to type into"},
        {Before::Alert, "type demo01", "no field is being edited to type into"},
        {Before::Nothing, "key return", "no field is being edited for the Return key"},
        {Before::Nothing, "clear", "no field is being edited to clear"},
        {Before::Alert, "clear", "no field is being edited to clear"},
        {Before::Nothing, "alert 0", "no alert is up for button 0"},
        {Before::Field, "alert 0", "no alert is up for button 0"},
        {Before::HiddenAlert, "alert 1", "no alert is up for button 1"},
        {Before::Alert, "alert 2", "the alert \"支付结果\" has 2 buttons (0 to 1), not button 2"},
        {Before::AlertWithoutButtons, "alert 0",
         "the alert \"支付结果\" has no buttons, not button 0"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.step);
        setenv("DDZ_TEST_SCRIPT_SECRET", "hunter2", 1);
        pressed.clear();
        prepare(row.before);
        InputScript script;
        std::string error;
        ASSERT_TRUE(script.parse(std::string("# the step\n3 ") + row.step + "\n+1 tap 1 1\n",
                                 "s.txt", error))
            << error;
        present(script, 1, 2);
        EXPECT_FALSE(script.endsRun(2));
        present(script, 3, 6);
        EXPECT_TRUE(script.endsRun(6));
        EXPECT_FALSE(script.finished()) << "the steps after it never run";
        const std::string failure = script.failure(6);
        EXPECT_EQ(failure, std::string("s.txt:2: ") + row.failure + " (frame 3)");
        EXPECT_EQ(failure.find("hunter2"), std::string::npos);
        // Nothing was pressed or typed.
        EXPECT_TRUE(pressed.empty());
        // No keys reach the field, including in the Field row, where it is being edited but stays
        // empty.
        EXPECT_EQ(field.getText(), "");
        // Each row starts over with no alert and no field holding the slot.
        Native_natv::destroyInstance();
        engine::ui::TextResponder::set(nullptr);
    }
}

TEST_F(InputScriptStepTest, StepsThatActRunToTheEndOfTheScript) {
    // The second type step appends the variable's value after the text that the first step typed.
    setenv("DDZ_TEST_SCRIPT_SECRET", "密码2", 1);
    prepare(Before::Field);
    InputScript script;
    std::string error;
    ASSERT_TRUE(
        script.parse("1 type demo 密\n+1 type-env DDZ_TEST_SCRIPT_SECRET\n+1 key return\n"
                     "+1 tap 0 0\n+1 tap 960 640\n",
                     "s.txt", error))
        << error;
    present(script, 1, 5);
    EXPECT_EQ(script.failure(5), "");
    EXPECT_TRUE(script.finished());
    EXPECT_EQ(field.getText(), "demo 密密码2");
    // Return ends editing because the field holds one line. The two taps after it hit the two
    // opposite corners of the design surface, both of which are on it.
    EXPECT_FALSE(field.isEditing()) << "Return ends a one-line field";

    // The alert's buttons, the cancel button first.
    for (const int button : {0, 1}) {
        SCOPED_TRACE(button);
        prepare(Before::Alert);
        pressed.clear();
        // Parsing again replaces the steps on the same script object, so only this alert step
        // runs.
        ASSERT_TRUE(script.parse("1 alert " + std::to_string(button) + "\n", "s.txt", error))
            << error;
        present(script, 1, 1);
        EXPECT_EQ(script.failure(1), "");
        // Exactly one press reaches the delegate, with the index of the button the script named.
        EXPECT_EQ(pressed, std::vector<int>{button});
        const Native_natv* native = Native_natv::instanceIfAny();
        // The alert closes once its button is pressed. The facade may even be gone, which counts
        // as closed too.
        EXPECT_TRUE(native == nullptr || native->alert() == nullptr) << "the alert is closed";
    }
}

// The view's own keyboard receiver (the GL view holding the slot): what it holds, as the
// dispatcher reports it, and how many backspaces reached it.
class ReceiverHoldingText : public engine::IMEDelegate {
  public:
    explicit ReceiverHoldingText(std::string text) : _text(std::move(text)) {}
    bool canAttachWithIME() override { return true; }
    bool canDetachWithIME() override { return true; }
    // Every backspace is counted, even one that reaches an empty text, so an extra press would
    // show in the count. pop_back removes one byte, which is enough for the ASCII text used here.
    void deleteBackward() override {
        ++backspaces;
        if (!_text.empty()) _text.pop_back();
    }
    const std::string& getContentText() override { return _text; }
    int backspaces = 0;

  private:
    std::string _text;
};

TEST_F(InputScriptStepTest, AClearEmptiesTheFieldBeingEditedBeforeTheTextTypedAfterIt) {
    const struct {
        const char* held;    // the box's remembered text
        const char* marked;  // an input method's composing run
        bool secure;
    } rows[] = {
        {"demo01", "", false},         {"", "", false},
        {"玩家一 demo", "wan", false}, {"\xF0\x9F\x82\xA1 k", "", false},
        {"hunter2", "", true},
    };
    // The rows cover a field that is already empty, an input method's composing run, a multibyte
    // text and a secure field. After each clear the box's display text must be empty.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.held);
        engine::ui::TextEntryField box{nullptr};
        // The box is made secure before its text is set, as a password box would be.
        if (row.secure) box.makeSecure();
        box.setText(row.held);
        ASSERT_TRUE(box.beginEditing());
        if (*row.marked != '\0') box.setMarkedText(row.marked);
        engine::ui::TextResponder::set(&box);
        InputScript script;
        std::string error;
        ASSERT_TRUE(
            script.parse("1 clear\n+1 type demo01\n+1 clear\n+1 type player01\n", "s.txt", error))
            << error;
        present(script, 1, 1);
        // The first clear empties everything the box shows, the composing run included, before any
        // typing happens.
        EXPECT_EQ(box.displayText(), "");
        present(script, 2, 4);
        EXPECT_EQ(script.failure(4), "");
        EXPECT_TRUE(script.finished());
        // Only the text typed after the second clear remains, and a clear does not end editing.
        EXPECT_EQ(box.getText(), "player01");
        EXPECT_TRUE(box.isEditing());
        engine::ui::TextResponder::set(nullptr);
    }
}

TEST_F(InputScriptStepTest, AClearReachesTheViewsKeyboardReceiverThroughTheDispatcher) {
    ReceiverHoldingText receiver("abc");
    ASSERT_TRUE(receiver.attachWithIME());
    // With the GL view holding the slot, the clear goes through the dispatcher to the attached
    // receiver rather than to a field.
    engine::ui::TextResponder::setGLView(true);
    InputScript script;
    std::string error;
    ASSERT_TRUE(script.parse("1 clear\n", "s.txt", error)) << error;
    present(script, 1, 1);
    EXPECT_EQ(script.failure(1), "");
    EXPECT_EQ(receiver.getContentText(), "");
    // The text "abc" takes exactly three backspaces: one for each byte, and none sent after it is
    // empty.
    EXPECT_EQ(receiver.backspaces, 3);
    engine::ui::TextResponder::setGLView(false);
    receiver.detachWithIME();
}

TEST_F(InputScriptStepTest, AClearOfAFieldThatKeepsItsTextFailsTheRunInsteadOfHoldingTheKey) {
    // The field holds the slot but no longer edits: a backspace takes nothing away.
    engine::ui::TextEntryField box{nullptr};
    // The box never began editing, so the backspaces the clear sends leave its text unchanged.
    box.setText("hunter2");
    engine::ui::TextResponder::set(&box);
    InputScript script;
    std::string error;
    ASSERT_TRUE(script.parse("# the box\n2 clear\n+1 type x\n", "s.txt", error)) << error;
    present(script, 1, 4);
    // The clear sees that the text does not shrink and fails the run at frame 2 rather than
    // pressing forever, so the type step never runs.
    EXPECT_TRUE(script.endsRun(4));
    EXPECT_FALSE(script.finished());
    EXPECT_EQ(script.failure(4), "s.txt:2: the field being edited does not empty (frame 2)");
    EXPECT_EQ(box.getText(), "hunter2");
    engine::ui::TextResponder::set(nullptr);
}

TEST(InputScript, AClearTakesNothingAfterIt) {
    InputScript script;
    std::string error;
    // A clear followed by any word is refused at parse time, naming its line.
    EXPECT_FALSE(script.parse("1 tap 1 1\n2 clear all\n", "s.txt", error));
    EXPECT_EQ(error, "s.txt:2: clear takes nothing after it");
    // Spaces after clear are accepted. "+2" counts from frame 1, so the second clear's earliest
    // frame is 3.
    ASSERT_TRUE(script.parse("1 clear   \n+2 clear\n", "s.txt", error)) << error;
    ASSERT_EQ(script.steps().size(), 2u);
    EXPECT_EQ(script.steps()[1].kind, InputStep::Kind::Clear);
    EXPECT_EQ(script.steps()[1].earliest, 3u);
}

}  // namespace
