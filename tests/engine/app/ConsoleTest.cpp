// The debug console's commands, reached through one end of a socket pair: the console writes
// its answers there and the test reads them from the other end.

#include "engine/app/Console.h"
#include "engine/app/Director.h"
#include "engine/core/Configuration.h"
#include "engine/core/EventListenerTouchOneByOne.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Scheduler.h"
#include "engine/core/Touch.h"
#include "engine/log/Log.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/Scene.h"

#include <gtest/gtest.h>

#include "tests/support/EngineContext.h"
#include "tests/support/FakeGLView.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace engine {
namespace {

// The console gets fds[0] as a client's end; the test reads and writes on fds[1].
class ConsoleTest : public test_support::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
        // The test's end never blocks: an empty read means nothing was sent.
        ::fcntl(fds[1], F_SETFL, O_NONBLOCK);
        console = Director::getInstance()->getConsole();
        ASSERT_NE(console, nullptr);
    }
    void TearDown() override {
        // fds[0] is -1 once the exit test has let the console close it, so it is not closed twice.
        if (fds[0] >= 0) ::close(fds[0]);
        ::close(fds[1]);
        EngineTest::TearDown();
    }
    // Only answers written during handleCommand come back here. A command handed to the main
    // thread answers after tick(), which received() then collects.
    std::string run(const std::string& line) {
        console->handleCommand(fds[0], line);
        return received();
    }
    std::string received() {
        std::string text;
        char buffer[4096];
        ssize_t got = 0;
        // Reads 4 KiB at a time until recv returns 0 or fails with no data on the non-blocking
        // end, so it collects all that is pending and never waits.
        while ((got = ::recv(fds[1], buffer, sizeof(buffer), 0)) > 0) {
            text.append(buffer, static_cast<size_t>(got));
        }
        return text;
    }
    // What the main thread was handed runs at the next tick.
    void tick() { Director::getInstance()->getScheduler()->update(0.0f); }

    int fds[2] = {-1, -1};
    Console* console = nullptr;
};

TEST_F(ConsoleTest, HelpListsTheFifteenCommandsByNameWithTheirTabs) {
    // help lists each command between tabs, in this alphabetical order.
    EXPECT_EQ(console->getCommands().size(), 15u);
    const std::string help = run("help");
    const std::vector<std::string> order = {"allocator",  "config",     "debugmsg",   "director",
                                            "exit",       "fileutils",  "fps",        "help",
                                            "projection", "resolution", "scenegraph", "texture",
                                            "touch",      "upload",     "version"};
    size_t at = 0;
    for (const std::string& name : order) {
        // Each search starts where the previous name was found, so names out of order fail the
        // test.
        const size_t found = help.find("\t" + name + "\t", at);
        ASSERT_NE(found, std::string::npos) << name;
        at = found;
    }
    // Padding tabs line up the descriptions: the short name "help" takes three tabs, while
    // "debugmsg" and "projection" take two.
    EXPECT_NE(help.find("\thelp\t\t\tPrint this message\n"), std::string::npos);
    EXPECT_NE(help.find("\tdebugmsg\t\tWhether"), std::string::npos);
    EXPECT_NE(help.find("\tprojection\t\tChange"), std::string::npos);
}

TEST_F(ConsoleTest, AnswersTheSimpleQueries) {
    EXPECT_EQ(run("version"), std::string(engineVersion()) + "\n");
    // An argument debugmsg does not know changes nothing and reports the current state.
    EXPECT_EQ(run("debugmsg maybe"), "Debug message is: off\n");
    EXPECT_EQ(run("fps"), "FPS is: off\n");
    EXPECT_EQ(run("projection"), "Current projection: 3d\n");
    EXPECT_EQ(run("projection 4d"),
              "Unsupported argument: '4d'. Supported arguments: '2d' or '3d'\n");
    // A tap needs exactly two numbers; three numbers or a non-number are both refused.
    EXPECT_EQ(run("touch tap 1 2 3"), "touch: invalid arguments.\n");
    EXPECT_EQ(run("touch tap 1 x"), "touch: invalid arguments.\n");
    EXPECT_EQ(run("nonsense"), "Unknown command nonsense. Type 'help' for options\n");
}

TEST_F(ConsoleTest, StateChangesWaitForTheMainThread) {
    run("projection 2d");
    run("fps on");
    // The projection change is only queued, so the director still shows 3d until the tick.
    EXPECT_EQ(Director::getInstance()->getProjection(), Director::Projection::_3D);
    tick();
    EXPECT_EQ(Director::getInstance()->getProjection(), Director::Projection::_2D);
    EXPECT_TRUE(Director::getInstance()->isDisplayStats());
    run("director pause");
    tick();
    EXPECT_TRUE(Director::getInstance()->isPaused());
}

// The full-path cache is main-thread state: a flush from the console's thread waits for it.
TEST_F(ConsoleTest, FileUtilsFlushRunsOnTheMainThread) {
    FileUtils* files = FileUtils::getInstance();
    const std::string writable = files->getWritablePath();
    std::ofstream(writable + "console-cached.txt") << "x";
    files->addSearchPath(writable);
    EXPECT_FALSE(files->fullPathForFilename("console-cached.txt").empty());
    ASSERT_FALSE(files->getFullPathCache().empty());
    // The flush writes no answer and leaves the cache full until the main thread runs it at the
    // tick.
    EXPECT_EQ(run("fileutils flush"), "");
    EXPECT_FALSE(files->getFullPathCache().empty());
    tick();
    EXPECT_TRUE(files->getFullPathCache().empty());
    std::remove((writable + "console-cached.txt").c_str());
}

TEST_F(ConsoleTest, DebugMessagesAreKeptOnlyWhileForwardingIsOn) {
    log("before");
    run("debugmsg on");
    log("during %d", 1);
    run("debugmsg off");
    log("after");
    // Only the line logged between "on" and "off" is kept, formatted and ending in a newline.
    EXPECT_EQ(console->takeDebugStrings(), std::vector<std::string>{"during 1\n"});
}

// The game's rand() sequence is its own: a simulated touch must not reseed it.
TEST_F(ConsoleTest, TouchTapLeavesTheProcessRandomSequenceAlone) {
    // Seeds, records two values, then seeds again and takes the first. If the tap reseeded, the
    // next value would no longer be the recorded second one.
    std::srand(1234);
    const int first = std::rand();
    const int second = std::rand();
    std::srand(1234);
    EXPECT_EQ(std::rand(), first);
    run("touch tap 5 6");
    EXPECT_EQ(std::rand(), second);
}

TEST_F(ConsoleTest, TapAndSwipeReachTheViewAsOneFinger) {
    test_support::FakeGLView::install(960, 640);
    std::vector<std::string> seen;
    auto* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&seen](Touch* t, Event*) {
        seen.push_back("began " + std::to_string(static_cast<int>(t->getLocationInView().x)));
        return true;
    };
    listener->onTouchMoved = [&seen](Touch* t, Event*) {
        seen.push_back("moved " + std::to_string(static_cast<int>(t->getLocationInView().x)));
    };
    listener->onTouchEnded = [&seen](Touch* t, Event*) {
        seen.push_back("ended " + std::to_string(static_cast<int>(t->getLocationInView().x)));
    };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);

    run("touch tap 5 6");
    EXPECT_TRUE(seen.empty());
    tick();
    // The tap is queued like other state changes: nothing arrives before the tick, then a press
    // and a release at the same x.
    EXPECT_EQ(seen, (std::vector<std::string>{"began 5", "ended 5"}));

    seen.clear();
    run("touch swipe 0 0 10 0");
    tick();
    std::vector<std::string> expected = {"began 0"};
    // The swipe moves one unit a step: a move at each x from 1 to 9, and the release at 10.
    for (int x = 1; x <= 9; ++x) expected.push_back("moved " + std::to_string(x));
    expected.push_back("ended 10");
    EXPECT_EQ(seen, expected);
}

TEST_F(ConsoleTest, SceneGraphPrintsTheRunningTree) {
    test_support::FakeGLView::install(960, 640);
    Scene* scene = Scene::create();
    scene->addChild(Node::create());
    test_support::runSceneNow(scene);
    run("scenegraph");
    tick();
    const std::string text = received();
    EXPECT_NE(text.find(" <Scene | tag = -1>\n"), std::string::npos);
    EXPECT_NE(text.find("Total Nodes: 3\n"), std::string::npos);
    // The answer ends with the console's "> " prompt.
    EXPECT_EQ(text.substr(text.size() - 2), "> ");
}

TEST_F(ConsoleTest, UploadRefusesPathsAndWritesDecodedData) {
    const std::string writable = FileUtils::getInstance()->getWritablePath();
    // upload reads "name data" from the client's own socket. The ".." in this name is refused.
    const std::string bad = "../evil aGVsbG8=\n";
    ASSERT_EQ(::send(fds[1], bad.data(), bad.size(), 0), static_cast<ssize_t>(bad.size()));
    EXPECT_EQ(run("upload"), "upload: invalid file name!\n");
    received();
    // Drain what the refused upload left unread.
    char sink[64];
    // Drains the refused line from the console's end, so the next upload does not read it.
    while (::recv(fds[0], sink, sizeof(sink), MSG_DONTWAIT) > 0) {
    }

    const std::string good = "console-upload.txt aGVsbG8=\n";
    ASSERT_EQ(::send(fds[1], good.data(), good.size(), 0), static_cast<ssize_t>(good.size()));
    EXPECT_EQ(run("upload"), "");
    std::ifstream file(writable + "console-upload.txt");
    std::string content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The file holds the decoded data, not the encoded text that was sent.
    EXPECT_EQ(content, "hello");
    std::remove((writable + "console-upload.txt").c_str());
}

TEST_F(ConsoleTest, ExitClosesOnlyADescriptorTheConsoleWasHanded) {
    console->handleCommand(fds[0], "exit");
    // A descriptor the console was never handed stays open after exit.
    EXPECT_EQ(::send(fds[0], "x", 1, MSG_NOSIGNAL), 1);  // still open
    console->addClient(fds[0]);
    console->handleCommand(fds[0], "exit");
    // The console closed it, so TearDown must not.
    fds[0] = -1;
    EXPECT_TRUE(console->getClients().empty());
    char c = 0;
    EXPECT_EQ(::recv(fds[1], &c, 1, 0), 1);  // the "x"
    // Closing the console's end shows up here as the end of the stream, after the byte sent
    // before.
    EXPECT_EQ(::recv(fds[1], &c, 1, 0), 0);  // then the end of the stream
}

}  // namespace
}  // namespace engine
