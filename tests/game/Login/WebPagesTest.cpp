// The hall's web pages: the openers' addresses, the in-app web view and its rectangle, the
// system browser for the pages marked for it (http and https only), one view at a time, and
// what closes it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/scene/MenuItemImage.h"
#include "engine/ui/Button.h"
#include "game/Login/InstalledSettings.h"
#include "game/Login/LayerWebView.h"
#include "game/Login/LoginLayer.h"
#include "game/Login/linux/InAppWebView.h"
#include "game/Login/linux/Native_natv.h"
#include "game/Login/linux/UIWebViewBridge.h"
#include "game/Net/GlobalUserData.h"
#include "game/Settings/SystemSettings.h"
#include "tests/game/Login/StoreTestSupport.h"
#include "tests/support/StandardOutputCapture.h"

namespace {

using engine::ui::Widget;

class WebPagesTest : public store_test::StoreTest {
  protected:
    // Presses a hall main-menu item as if it carried `tag`.
    void main(int tag) { press(&LoginLayer::onMainItemClicked, tag); }
    // The in-app web view behind the hall's web layer, or null while the hall has no view open.
    InAppWebView* page() const {
        return hall->webView() ? hall->webView()->bridge()->webView() : nullptr;
    }
    // The address the page loaded last.
    std::string loaded() const {
        // "(nothing)" makes a missing page fail the comparisons with a readable value rather than
        // an empty string.
        return page() && !page()->loads().empty() ? page()->loads().back() : "(nothing)";
    }
};

// "<base><path>?KindID=218&userid=42&password=<password>&rand=<n>", n below 10000; without
// the password parameter when `withPassword` is false.
void expectUserQuery(const std::string& url, const std::string& address, bool withPassword = true) {
    SCOPED_TRACE(url);
    const std::string prefix =
        address + "?KindID=218&userid=42" +
        (withPassword ? std::string("&password=") + store_test::kPassword : std::string()) +
        "&rand=";
    // The fixed part must be an exact prefix; only the tail after "rand=" may vary.
    ASSERT_EQ(url.compare(0, prefix.size(), prefix), 0);
    const std::string rand = url.substr(prefix.size());
    ASSERT_FALSE(rand.empty());
    // The tail must be non-empty, all digits and below 10000. Without the password parameter, the
    // password's text must appear nowhere in the URL.
    EXPECT_EQ(rand.find_first_not_of("0123456789"), std::string::npos);
    EXPECT_LT(std::atoi(rand.c_str()), 10000);
    if (!withPassword) {
        EXPECT_EQ(url.find(store_test::kPassword), std::string::npos);
    }
}

// The expected rectangles fit a factor of 2 × scale ÷ contentScale applied to (8, 24, 464, 289).
// For example, scale 1.5 with contentScale 1 gives a height of 289 × 3 = 867, while scale 1 with
// contentScale 2 leaves the rectangle unchanged.
TEST(LayerWebViewRect, PanelRectanglesBecomeViewPointsThroughTheViewsScales) {
    const struct {
        float scale;
        float contentScale;
        LayerWebView::ViewRect expected;
    } cases[] = {
        {1.0f, 2.0f, {8, 24, 464, 289}},
        {0.5f, 1.0f, {8, 24, 464, 289}},
        {1.0f, 1.0f, {16, 48, 928, 578}},
        {1.5f, 1.0f, {24, 72, 1392, 867}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.scale) + " " + std::to_string(c.contentScale));
        const LayerWebView::ViewRect r =
            LayerWebView::toViewPoints(8, 24, 464, 289, c.scale, c.scale, c.contentScale);
        EXPECT_EQ(r.x, c.expected.x);
        EXPECT_EQ(r.y, c.expected.y);
        EXPECT_EQ(r.width, c.expected.width);
        EXPECT_EQ(r.height, c.expected.height);
    }
}

// Tags 27, 28, 30 and 29 open their panels with the path on the mobile base plus the user query.
// Each hosts the view in that panel and disables the matching tab. After that, the seven tabs load
// their paths without any query.
TEST_F(WebPagesTest, TheAccountActionsOpenTheirPagesWithTheUserQueryAndTheTabsWithout) {
    const struct {
        int tag;
        const char* panel;
        const char* path;
        int selectedTab;  // of the seven tab buttons
    } cases[] = {
        {27, "Layer_GameInfo", "/notice/?new=1", 0},
        {28, "Layer_GameInfo", "/activities/?new=1", 1},
        {30, "Layer_GameInfo", "/matchlist/?new=1", 2},
        {29, "Layer_YuanBao", "/activities", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        main(c.tag);
        EXPECT_TRUE(shown(c.panel));
        ASSERT_NE(page(), nullptr);
        expectUserQuery(loaded(), std::string(store_test::kMobileBase) + c.path);
        EXPECT_EQ(hall->webView()->getParent(), hall->boundNode(c.panel));
        EXPECT_FALSE(hall->tabButtons()[static_cast<std::size_t>(c.selectedTab)]->isEnabled());
    }
    // A tab loads its page as it is.
    const std::vector<engine::ui::Button*> tabs = hall->tabButtons();
    const char* tabPages[] = {"/notice/?new=1", "/activities/?new=1", "/matchlist/?new=1",
                              "/activities",    "/activities",        "/activities",
                              "/activities"};
    // Each tab must act only on ENDED, load its page as it is, and become disabled as the selected
    // tab.
    for (std::size_t i = 0; i < tabs.size(); ++i) {
        SCOPED_TRACE(i);
        const std::string before = loaded();
        hall->onNoticeTabTouch(tabs[i], Widget::TouchEventType::BEGAN);
        EXPECT_EQ(loaded(), before);  // only the end of a touch acts
        hall->onNoticeTabTouch(tabs[i], Widget::TouchEventType::ENDED);
        EXPECT_EQ(loaded(), std::string(store_test::kMobileBase) + tabPages[i]);
        EXPECT_FALSE(tabs[i]->isEnabled());
    }
    // More games: its own address, no query.
    main(34);
    // More games loads its fixed address without the user query, and nothing is launched in the
    // browser.
    EXPECT_TRUE(shown("Layer_MoreGame"));
    EXPECT_EQ(loaded(), std::string(store_test::kMobileBase) + "/game?target=ioshack");
    EXPECT_TRUE(launches.empty());
}

TEST_F(WebPagesTest, OneWebViewAtATimeDrawnOverTheGameInItsRectangle) {
    main(27);
    main(34);
    // Opening a second page replaces the first, so only one bridge stays live.
    EXPECT_EQ(UIWebViewBridge::liveCount(), 1);
    ASSERT_NE(page(), nullptr);
    // Factor 1 and scale 1: the more-games rectangle doubled, and drawn where it lies.
    const UIWebViewBridge* bridge = hall->webView()->bridge();
    // The more-games rectangle (8, 24, 464, 289), doubled, gives (16, 48, 928, 578). The design
    // frame measures y from the other edge, so its y is 640 − 48 − 578 = 14.
    EXPECT_TRUE(bridge->viewFrame().equals(engine::Rect(16, 48, 928, 578)));
    EXPECT_TRUE(bridge->designFrame().equals(engine::Rect(16, 640 - 48 - 578, 928, 578)));
    // One native view is drawn, at the design frame, and it is captioned with the address minus
    // its query.
    const auto& drawn = Native_natv::sharedInstance()->webViews();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_TRUE(drawn.begin()->second.frame.equals(bridge->designFrame()));
    EXPECT_EQ(drawn.begin()->second.caption, std::string(store_test::kMobileBase) + "/game");
    EXPECT_TRUE(bridge->isUserInteractionEnabled());
    EXPECT_FALSE(bridge->isIndicatorShown());

    // A page that takes its time turns the indicator until it has loaded.
    page()->setFinishesAtOnce(false);
    // When loads do not finish at once, following a link shows the indicator and marks the native
    // view as loading until finishLoad is called.
    page()->followLink(std::string(store_test::kMobileBase) + "/game/2");
    EXPECT_TRUE(bridge->isIndicatorShown());
    EXPECT_TRUE(Native_natv::sharedInstance()->webViews().begin()->second.loading);
    page()->finishLoad();
    EXPECT_FALSE(bridge->isIndicatorShown());
}

TEST_F(WebPagesTest, PagesMarkedForTheBrowserGoThereAndNeverLoadInTheGame) {
    // The license opens in the system browser as the argument list {"xdg-open", url}. The view is
    // created under the hall itself but loads nothing.
    hall->onLicenseClicked(nullptr);
    ASSERT_EQ(launches.size(), 1u);
    ASSERT_EQ(launches[0].size(), 2u);
    EXPECT_EQ(launches[0][0], "xdg-open");
    const std::string service = launches[0][1];
    const std::string prefix =
        std::string(store_test::kMainBase) + "/service/service?target=openbrowser?KindID=218&rand=";
    EXPECT_EQ(service.compare(0, prefix.size(), prefix), 0) << service;
    ASSERT_NE(page(), nullptr);
    EXPECT_TRUE(page()->loads().empty());
    EXPECT_EQ(hall->webView()->getParent(), hall);

    // A link in a page: marked ones go to the browser (http and https only); other schemes
    // never load.
    main(27);
    const std::string notice = loaded();
    launches.clear();
    const struct {
        const char* url;
        bool launched;
    } links[] = {
        {"https://127.0.0.1:9/main/service/service?target=openbrowser", true},
        {"http://example.org/?target=openbrowser", true},
        {"file:///etc/passwd?target=openbrowser", false},
        {"javascript:alert(1)//target=openbrowser", false},
        {"file:///etc/passwd", false},
        {"ddz://pay", false},
    };
    // Every one of these links is refused in the view, so the notice stays loaded. Only the http
    // and https links marked for the browser are launched, with the URL unchanged; the file,
    // javascript and custom-scheme links go nowhere.
    for (const auto& link : links) {
        SCOPED_TRACE(link.url);
        const std::size_t before = launches.size();
        page()->followLink(link.url);
        EXPECT_EQ(launches.size(), before + (link.launched ? 1 : 0));
        if (link.launched) {
            EXPECT_EQ(launches.back()[1], link.url);
        }
        EXPECT_EQ(loaded(), notice);
        EXPECT_FALSE(page()->decisions().back().allowed);
    }
    // An ordinary link on the mobile base still loads in the view.
    page()->followLink(std::string(store_test::kMobileBase) + "/notice/2");
    EXPECT_EQ(loaded(), std::string(store_test::kMobileBase) + "/notice/2");
}

// The password "p&ss word" must appear form-encoded as p%26ss+word, and only for an https base or
// the http loopback base. For the plain-http outside host no "password" text may appear at all.
// The captured standard output must never hold the password, raw or encoded.
TEST_F(WebPagesTest, ThePasswordGoesOnlyToPagesOverHttpsAndNeverToTheLogOrTheBrowser) {
    GlobalUserData::Instance()->m_strPassword = "p&ss word";
    struct Case {
        const char* base;
        bool withPassword;
    };
    const Case cases[] = {
        {"https://pages.example.org/mobile", true},
        {"http://127.0.0.1:9/mobile", true},  // the local servers, as the account interface
        {"http://pages.example.org/mobile", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.base);
        SystemSettings settings = store_test::testSettings();
        settings.webMobileBase = c.base;
        installSystemSettings(settings);
        test_support::StandardOutputCapture log;
        main(27);
        const std::string notice = loaded();
        // The payment press with tag 53 loads a second page under the same settings. That payment
        // panel is closed at the end of each case, so the next case starts without it.
        press(&LoginLayer::onPayMentItemClicked, 53);
        const std::string payment = loaded();
        const std::string text = log.text();
        EXPECT_EQ(text.find("p&ss"), std::string::npos) << text;
        EXPECT_EQ(text.find("p%26ss"), std::string::npos) << text;
        const std::string encoded = "&password=p%26ss+word&";
        EXPECT_EQ(notice.find(encoded) != std::string::npos, c.withPassword) << notice;
        EXPECT_EQ(payment.find(encoded) != std::string::npos, c.withPassword) << payment;
        if (!c.withPassword) {
            EXPECT_EQ(notice.find("password"), std::string::npos) << notice;
            EXPECT_EQ(payment.find("password"), std::string::npos) << payment;
        }
        press(&LoginLayer::onCloseRegClicked, LoginLayer::kCloseNetPaymentPanel);
    }

    // A page's link for the browser that carries the password leaves it behind.
    installSystemSettings(store_test::testSettings());
    main(27);
    launches.clear();
    const struct {
        const char* link;
        const char* opened;
    } links[] = {
        {"https://a.example/x?target=openbrowser&password=p%26ss&rand=1",
         "https://a.example/x?target=openbrowser&rand=1"},
        {"https://a.example/x?password=p&target=openbrowser",
         "https://a.example/x?target=openbrowser"},
        {"https://a.example/x?new=1?userid=42&password=p?target=openbrowser#password=p",
         "https://a.example/x?new=1?userid=42?target=openbrowser#password=p"},
    };
    // The password parameter is cut out together with one of its separators. The other parameters
    // keep their order, and a fragment after "#" stays even when it names a password.
    for (const auto& link : links) {
        SCOPED_TRACE(link.link);
        page()->followLink(link.link);
        ASSERT_FALSE(launches.empty());
        EXPECT_EQ(launches.back()[1], link.opened);
    }
}

// Each page's close button, and signing out (closeTag 0), must destroy the view, its bridge and
// the native view.
TEST_F(WebPagesTest, SignOutAndThePanelsCloseButtonsCloseTheWebView) {
    const struct {
        int openTag;
        int closeTag;  // 0: sign out
    } cases[] = {{27, LoginLayer::kCloseGameInfo},
                 {29, LoginLayer::kCloseYuanbaoPanel},
                 {34, LoginLayer::kCloseMoregamePanel},
                 {27, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.closeTag);
        main(c.openTag);
        ASSERT_NE(hall->webView(), nullptr);
        if (c.closeTag == 0) {
            hall->logout();
        } else {
            press(&LoginLayer::onCloseRegClicked, c.closeTag);
        }
        EXPECT_EQ(hall->webView(), nullptr);
        EXPECT_EQ(UIWebViewBridge::liveCount(), 0);
        EXPECT_TRUE(Native_natv::sharedInstance()->webViews().empty());
    }
    // The web payment page, closed with its panel (32).
    press(&LoginLayer::onPayMentItemClicked, 52);
    EXPECT_EQ(hall->paymentMode(), LoginLayer::kPayModeBank);
    EXPECT_TRUE(shown("netPayMentPanel"));
    // The bank payment page puts userid and password before type=bankpay, and it has no KindID,
    // unlike the user query of the other pages.
    const std::string payment = loaded();
    const std::string prefix = std::string(store_test::kMobileBase) +
                               "/payment/?userid=42&password=" + store_test::kPassword +
                               "&type=bankpay&rand=";
    EXPECT_EQ(payment.compare(0, prefix.size(), prefix), 0) << payment;
    press(&LoginLayer::onCloseRegClicked, LoginLayer::kCloseNetPaymentPanel);
    EXPECT_EQ(hall->webView(), nullptr);
    // A close that is not a page's leaves the view.
    main(27);
    // kCloseRegPanel closes no page panel, so the notice view must survive it.
    press(&LoginLayer::onCloseRegClicked, LoginLayer::kCloseRegPanel);
    EXPECT_NE(hall->webView(), nullptr);
}

// The notice's close button stays hidden for two seconds: it is still hidden at 1.9 s and shown by
// 2.1 s.
TEST_F(WebPagesTest, TheNoticePanelsCloseButtonComesBackAfterTwoSeconds) {
    main(27);
    const auto* close = dynamic_cast<engine::MenuItemImage*>(hall->boundNode("PopNotice_Close"));
    ASSERT_NE(close, nullptr);
    EXPECT_FALSE(close->isVisible());
    advance(1.9f);
    EXPECT_FALSE(close->isVisible());
    advance(0.2f);
    EXPECT_TRUE(close->isVisible());
}

}  // namespace
