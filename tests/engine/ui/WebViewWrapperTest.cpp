// The web view's navigation decisions over a fake backend: the script bridge honoured only
// from https pages on the operator's hosts, ordinary navigation, base URLs and history.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ui/WebViewWrapper.h"
#include "tests/support/FakeWebView.h"

namespace {

using engine::ui::WebViewWrapper;

// Each test gets a wrapper over a fake backend that logs its calls into calls. Script calls use
// the scheme "ddz", and honoured script URLs are collected in bridged.
class WebViewWrapperTest : public ::testing::Test {
  protected:
    WebViewWrapperTest() : web(std::make_unique<test_support::FakeWebViewBackend>(&calls)) {
        web.setJavascriptInterfaceScheme("ddz");
        // The operator host is given in mixed case, yet lowercase and uppercase page hosts below
        // are both honoured, so the host match ignores case.
        web.setOperatorHosts({"Pay.Example.com"});
        web.onJsCallback = [this](const std::string& url) { bridged.push_back(url); };
    }
    std::vector<std::string> calls;
    std::vector<std::string> bridged;
    WebViewWrapper web;
};

TEST_F(WebViewWrapperTest, ScriptBridgeOnlyFromHttpsPagesOnOperatorHosts) {
    // The cases cover a port and query on the operator host, plain http, a foreign host, a
    // look-alike host that only begins with the operator host, the operator host placed before an
    // @, a file page and an empty page URL.
    const struct {
        const char* page;
        bool honoured;
    } cases[] = {
        {"https://pay.example.com/topup", true},
        {"https://PAY.example.com:8443/x?y", true},
        {"http://pay.example.com/topup", false},
        {"https://evil.example.net/", false},
        {"https://pay.example.com.evil.net/", false},
        {"https://pay.example.com@evil.net/", false},
        {"file:///data/page.html", false},
        {"", false},
    };
    // bridged is cleared on each pass so that its size shows whether this single call reached the
    // callback. Whether the bridge is honoured or not, the script URL itself is never loaded.
    for (const auto& c : cases) {
        bridged.clear();
        EXPECT_FALSE(web.shouldStartLoad("ddz://buy?item=1", c.page))
            << "a script call never loads, from " << c.page;
        EXPECT_EQ(bridged.size(), c.honoured ? 1u : 0u) << c.page;
    }
    // The scheme matches regardless of case, and the callback receives the URL unchanged, in its
    // original case.
    EXPECT_FALSE(web.shouldStartLoad("DDZ://buy", "https://pay.example.com/"));
    EXPECT_EQ(bridged.back(), "DDZ://buy");
}

// With no shouldStartLoading callback set, ordinary navigation is allowed. Once one is set, it
// alone decides; here only https URLs pass.
TEST_F(WebViewWrapperTest, OrdinaryNavigationAsksTheGameWhenItCares) {
    EXPECT_TRUE(web.shouldStartLoad("https://a.example/", "https://pay.example.com/"));
    web.shouldStartLoading = [](const std::string& url) { return url.rfind("https://", 0) == 0; };
    EXPECT_TRUE(web.shouldStartLoad("https://a.example/", ""));
    EXPECT_FALSE(web.shouldStartLoad("http://a.example/", ""));

    std::vector<std::string> finished;
    std::vector<std::string> failed;
    web.didFinishLoading = [&](const std::string& url) { finished.push_back(url); };
    web.didFailLoading = [&](const std::string& url) { failed.push_back(url); };
    web.didFinishLoad("https://pay.example.com/");
    // A failure with an empty URL does not reach didFailLoading, so failed holds only the one real
    // URL.
    web.didFailLoad("");
    web.didFailLoad("https://gone.example/");
    EXPECT_EQ(finished, std::vector<std::string>{"https://pay.example.com/"});
    EXPECT_EQ(failed, std::vector<std::string>{"https://gone.example/"});
    // The current page is the last load that finished; a failed load does not replace it.
    EXPECT_EQ(web.getCurrentPageUrl(), "https://pay.example.com/");
}

TEST_F(WebViewWrapperTest, BaseUrlsHistoryAndFrame) {
    // A relative base is joined under the resource root, its space becomes %20, and a trailing
    // slash is added. An absolute path is kept as it is.
    EXPECT_EQ(WebViewWrapper::fixBaseUrl("pages/my help", "/res"), "/res/pages/my%20help/");
    EXPECT_EQ(WebViewWrapper::fixBaseUrl("/abs/", "/res"), "/abs/");

    // Two loads give a history of two; going back one step leaves nothing behind and one page
    // ahead.
    web.loadUrl("https://a/");
    web.loadUrl("https://b/");
    EXPECT_TRUE(web.canGoBack());
    web.goBack();
    EXPECT_FALSE(web.canGoBack());
    EXPECT_TRUE(web.canGoForward());

    calls.clear();
    // A frame equal to the previous one makes no backend call, so only the two changes are logged,
    // each showing its width.
    web.setFrame(engine::Rect(0, 0, 100, 50));
    web.setFrame(engine::Rect(0, 0, 100, 50));
    web.setFrame(engine::Rect(0, 0, 200, 50));
    EXPECT_EQ(calls, (std::vector<std::string>{"frame 100", "frame 200"}));
}

}  // namespace
