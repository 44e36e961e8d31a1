// Web pages in the system browser: which URLs become an xdg-open command (http and https
// only, the URL one argument) and that the platform's web view hands only those to the
// launcher, and what a started program inherits. No browser is started.

#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/platform/linux/SystemBrowser.h"

namespace {

using Command = std::vector<std::string>;

TEST(SystemBrowserTest, OnlyHttpAndHttpsPagesBecomeACommand) {
    struct Case {
        const char* url;
        bool opens;
    };
    const Case cases[] = {
        {"https://ddz.example/notice?id=3", true},
        {"http://ddz.example/", true},
        {"HTTPS://DDZ.EXAMPLE/", true},
        {"https://ddz.example/a b;$(reboot)|x", true},  // no shell: it is one argument
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ddz://login?token=1", false},
        {"-h", false},
        {"--help https://x/", false},
        {"https:/x", false},
        {"https://x/\nsecond", false},
        {"", false},
    };
    for (const Case& c : cases) {
        const Command command = engine::systemBrowserCommand(c.url);
        if (c.opens) {
            EXPECT_EQ(command, (Command{"xdg-open", c.url})) << c.url;
        } else {
            EXPECT_TRUE(command.empty()) << c.url;
        }
    }
}

TEST(SystemBrowserTest, TheWebViewHandsOnlyWebPagesToTheLauncher) {
    std::vector<Command> launched;
    engine::SystemBrowserWebView view([&](const Command& argv) {
        launched.push_back(argv);
        return true;
    });
    view.loadUrl("https://ddz.example/pay");
    view.loadUrl("ddz://call?x=1");
    view.loadUrl("file:///home/user/.ssh/id_rsa");
    view.loadHTMLString("<p>hi</p>", "file:///res/");
    view.evaluateJS("alert(1)");
    EXPECT_EQ(launched, (std::vector<Command>{{"xdg-open", "https://ddz.example/pay"}}));
    EXPECT_FALSE(view.canGoBack());
}

TEST(SystemBrowserTest, AProgramThatCannotStartIsReported) {
    EXPECT_EQ(engine::spawnAndWait({"ddz-no-such-program-here"}), -1);
    EXPECT_EQ(engine::spawnAndWait({}), -1);
    EXPECT_EQ(engine::spawnAndWait({"true"}), 0);
    EXPECT_EQ(engine::spawnAndWait({"false"}), 1);
}

// A browser may stay open long after the game: it must not keep what the game holds open, nor
// what the game inherited without close-on-exec (a run's lock on its directory).
TEST(SystemBrowserTest, AStartedProgramHasOnlyTheStandardStreams) {
    int inherited[2];
    ASSERT_EQ(::pipe(inherited), 0);  // no O_CLOEXEC, as a descriptor the game was started with
    for (const int fd : inherited) {
        const std::string open = "/proc/$$/fd/" + std::to_string(fd);
        EXPECT_EQ(engine::spawnAndWait({"sh", "-c", "test ! -e " + open}), 0)
            << "descriptor " << fd << " reached the program";
    }
    EXPECT_EQ(engine::spawnAndWait({"sh", "-c", "test -e /proc/$$/fd/2"}), 0);
    ::close(inherited[0]);
    ::close(inherited[1]);
}

}  // namespace
