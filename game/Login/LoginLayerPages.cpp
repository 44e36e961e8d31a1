// The hall's web pages: the openers of the operator's pages, the notice and activity panels'
// tabs, and the one in-app web view (LayerWebView) they show a page in. The customer-service
// page goes to the system browser (its address holds "target=openbrowser").
//
// The query an opener adds names the game kind, the user id, the password (the operator's
// pages sign the player in with it) and a number below 10000, each encoded. The password goes
// only to a page over https (http only on this machine, as for the account interface);
// another page gets the query without it. No address with the password is logged, and the
// bridge never hands one to the system browser.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/app/Director.h"
#include "engine/log/Log.h"
#include "engine/scene/GLView.h"
#include "engine/scene/MenuItemImage.h"
#include "engine/scene/actions/ActionInstant.h"
#include "engine/scene/actions/ActionInterval.h"
#include "engine/scene/actions/Sequence.h"
#include "engine/ui/Button.h"
#include "game/Login/AccountRequests.h"
#include "game/Login/InstalledSettings.h"
#include "game/Login/LayerWebView.h"
#include "game/Login/LoginLayer.h"
#include "game/Net/GlobalUserData.h"
#include "game/Settings/SystemSettings.h"

namespace {

// The pages' paths on the web bases.
constexpr const char* kNoticePage = "/notice/?new=1";
constexpr const char* kActivitiesPage = "/activities/?new=1";
constexpr const char* kMatchListPage = "/matchlist/?new=1";
constexpr const char* kActivityPanelPage = "/activities";
constexpr const char* kMoreGamesPage = "/game?target=ioshack";
constexpr const char* kPaymentPage = "/payment/";
constexpr const char* kServicePage = "/service/service?target=openbrowser";
// "rand" of the pages is below this.
constexpr int kPageRandLimit = 10000;
constexpr float kNoticeCloseSeconds = 2.0f;

// The account actions of the pages (onMainItemClicked): the payment panel, and the shop,
// which loads the store's products too.
constexpr int kPaymentItems[] = {23, 26};
constexpr int kShopItem = 33;
constexpr int kNoticeItem = 27;
constexpr int kActivitiesItem = 28;
constexpr int kActivityPanelItem = 29;
constexpr int kMatchListItem = 30;
constexpr int kMoreGamesItem = 34;
// The notice panel's tabs: notice, activities, match list.
constexpr const char* kNoticeTabPages[] = {kNoticePage, kActivitiesPage, kMatchListPage};

std::string mobileBase() {
    const SystemSettings* settings = installedSystemSettings();
    return settings ? settings->webMobileBase : std::string();
}

std::string mainBase() {
    const SystemSettings* settings = installedSystemSettings();
    return settings ? settings->webMainBase : std::string();
}

int pageRand() { return std::rand() % kPageRandLimit; }

// "&password=<password>" for a page the password may go to, else nothing.
std::string passwordParameter(const std::string& address) {
    if (address.empty() || !accountEndpointProblem(address).empty()) {
        engine::log("LoginLayer: a page that is not https gets no password");
        return std::string();
    }
    return "&password=" + urlEncode(GlobalUserData::Instance()->m_strPassword);
}

// "<address>?KindID=218&userid=<id>&password=<password>&rand=<n>": a second '?' where the
// address has one.
std::string withUserQuery(const std::string& address) {
    return address + "?KindID=" + std::to_string(LoginLayer::kGameKind) +
           "&userid=" + urlEncode(GlobalUserData::Instance()->m_strUserID) +
           passwordParameter(address) + "&rand=" + std::to_string(pageRand());
}

}  // namespace

// ---- The web view ------------------------------------------------------------------------------

void LoginLayer::openWebView(engine::Node* parent, const std::string& address, float x, float y,
                             float w, float h) {
    closeWebView();
    LayerWebView* page = LayerWebView::create();
    if (page == nullptr) return;
    const engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
    const LayerWebView::ViewRect rect =
        view ? LayerWebView::toViewPoints(x, y, w, h, view->getScaleX(), view->getScaleY(),
                                          view->getContentScaleFactor())
             : LayerWebView::toViewPoints(x, y, w, h, 1.0f, 1.0f, 2.0f);
    if (!page->initWithSizeAndURL(rect.x, rect.y, rect.width, rect.height, "")) return;
    _webView = page;
    (parent ? parent : this)->addChild(page);
    page->changeLocation(address);
}

void LoginLayer::closeWebView() {
    if (!_webView) return;
    // The native view leaves the screen now, not when the layer's last holder lets it go.
    _webView->close();
    _webView->removeFromParentAndCleanup(true);
    _webView = nullptr;
}

void LoginLayer::closeWebViewOfPanel(int closeTag) {
    if (closeTag == kCloseNetPaymentPanel || closeTag == kCloseGameInfo ||
        closeTag == kCloseYuanbaoPanel || closeTag == kCloseMoregamePanel)
        closeWebView();
}

// ---- The openers -------------------------------------------------------------------------------

void LoginLayer::openGameInfoPage(const std::string& address) {
    for (const auto& tab : _gameInfoTab) {
        if (tab) tab->setEnabled(true);
    }
    if (_popNoticeClose) {
        _popNoticeClose->setVisible(false);
        _popNoticeClose->runAction(engine::Sequence::create(
            engine::DelayTime::create(kNoticeCloseSeconds), engine::Show::create()));
    }
    showPanel(_gameInfo.get());
    const float* r = kNoticePageRect;
    openWebView(_gameInfo.get(), withUserQuery(address), r[0], r[1], r[2], r[3]);
}

void LoginLayer::openActivityPage(const std::string& address) {
    for (const auto& tab : _yuanbaoTab) {
        if (tab) tab->setEnabled(true);
    }
    showPanel(_yuanbaoPanel.get());
    const float* r = kActivityPageRect;
    openWebView(_yuanbaoPanel.get(), withUserQuery(address), r[0], r[1], r[2], r[3]);
}

void LoginLayer::showMoreGamePanel(const std::string& address) {
    showPanel(_moregamePanel.get());
    engine::log("showMoreGamePanel: %s", address.c_str());
    const float* r = kMoreGamesPageRect;
    openWebView(_moregamePanel.get(), address, r[0], r[1], r[2], r[3]);
}

void LoginLayer::openPaymentPage(const std::string& type) {
    hidePanel(_paymentPanel.get());
    showPanel(_netPaymentPanel.get());
    const std::string page = mobileBase() + kPaymentPage;
    const std::string address = page +
                                "?userid=" + urlEncode(GlobalUserData::Instance()->m_strUserID) +
                                passwordParameter(page) + "&type=" + urlEncode(type) +
                                "&rand=" + std::to_string(pageRand());
    const float* r = kPaymentPageRect;
    openWebView(_netPaymentPanel.get(), address, r[0], r[1], r[2], r[3]);
}

void LoginLayer::onLicenseClicked(engine::Ref* /*sender*/) {
    const std::string address = mainBase() + kServicePage + "?KindID=" + std::to_string(kGameKind) +
                                "&rand=" + std::to_string(pageRand());
    // The address's mark sends it to the system browser; the empty view shows nothing.
    openWebView(nullptr, address, 0, 0, 0, 0);
}

// ---- The account actions and the tabs ----------------------------------------------------------

bool LoginLayer::onPageItemClicked(int tag) {
    for (const int item : kPaymentItems) {
        if (tag == item) {
            showPaymentPanel();
            return true;
        }
    }
    switch (tag) {
        case kShopItem:
            showPaymentPanel();
            _shop.requestProducts();
            return true;
        case kNoticeItem:
            openGameInfoPage(mobileBase() + kNoticePage);
            if (_gameInfoTab[0]) _gameInfoTab[0]->setEnabled(false);
            return true;
        case kActivitiesItem:
            openGameInfoPage(mobileBase() + kActivitiesPage);
            if (_gameInfoTab[1]) _gameInfoTab[1]->setEnabled(false);
            return true;
        case kActivityPanelItem:
            openActivityPage(mobileBase() + kActivityPanelPage);
            if (_yuanbaoTab[0]) _yuanbaoTab[0]->setEnabled(false);
            return true;
        case kMatchListItem:
            openGameInfoPage(mobileBase() + kMatchListPage);
            if (_gameInfoTab[2]) _gameInfoTab[2]->setEnabled(false);
            return true;
        case kMoreGamesItem:
            showMoreGamePanel(mobileBase() + kMoreGamesPage);
            return true;
        default:
            return false;
    }
}

void LoginLayer::openNoticeTab(int index) {
    if (index < 0 || index >= 3) return;
    selectTab(_gameInfoTab, 3, _gameInfoTab[index].get());
    const float* r = kNoticePageRect;
    openWebView(_gameInfo.get(), mobileBase() + kNoticeTabPages[index], r[0], r[1], r[2], r[3]);
}

void LoginLayer::openActivityTab(int index) {
    if (index < 0 || index >= 4) return;
    selectTab(_yuanbaoTab, 4, _yuanbaoTab[index].get());
    const float* r = kActivityPageRect;
    openWebView(_yuanbaoPanel.get(), mobileBase() + kActivityPanelPage, r[0], r[1], r[2], r[3]);
}
