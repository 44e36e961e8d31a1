/*
 * Builds and tears down the world each store test runs in. The system settings point every login
 * host at the loopback address and take the test's products, endpoints and phone number. SetUp
 * installs, in this order, the settings, the account interface, a recording sender, recorders for
 * launches and opened URLs, and a fake store, then the hall if one is wanted, and only then signs
 * the user in. TearDown purges both shared stores and clears the user's fields. The remaining
 * helpers press a hall handler with a tagged node and read back alerts, panels and requests.
 */
#include "tests/game/Login/StoreTestSupport.h"

#include <gtest/gtest.h>

#include "engine/scene/Node.h"
#include "game/Login/AccountInterface.h"
#include "game/Login/InstalledSettings.h"
#include "game/Login/LoginLayer.h"
#include "game/Login/Store.h"
#include "game/Login/WXPayWrapper.h"
#include "game/Login/linux/Native_natv.h"
#include "game/Login/linux/Store_natv.h"
#include "game/Login/linux/WXApi.h"
#include "game/Login/linux/WXApiManager.h"
#include "game/Net/GlobalUserData.h"

namespace store_test {

SystemSettings testSettings() {
    SystemSettings settings;
    settings.loginHosts = {"127.0.0.1", "127.0.0.1", "127.0.0.1"};
    settings.loginPort = 9;
    settings.accountEndpoint = kEndpoint;
    settings.webMobileBase = kMobileBase;
    settings.webMainBase = kMainBase;
    for (int i = 0; i < 4; ++i) settings.storeProducts[static_cast<std::size_t>(i)] = kProducts[i];
    settings.storeVerifySandbox = kVerifySandbox;
    settings.storeVerifyProduction = kVerifyProduction;
    settings.servicePhone = kServicePhone;
    return settings;
}

// Each alphabet character adds 6 bits, and a byte is taken out once 8 bits are held. Anything
// else, such as '=' or a line feed, is skipped, and bits left over at the end are dropped. For
// example, "QQ==" holds 12 bits, gives 0x41 ('A'), and drops 4 bits. Only the low bits of the
// accumulator are read, so bits shifted out at the top do not matter.
std::string decodeBase64(const std::string& text) {
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string bytes;
    unsigned bits = 0;
    int held = 0;
    for (const char c : text) {
        const std::size_t value = alphabet.find(c);
        if (value == std::string::npos) continue;
        bits = (bits << 6) | static_cast<unsigned>(value);
        held += 6;
        if (held >= 8) {
            held -= 8;
            bytes += static_cast<char>((bits >> held) & 0xFF);
        }
    }
    return bytes;
}

void StoreTest::SetUp() {
    HallTest::SetUp();
    // If the base hall setup failed fatally, nothing more is installed.
    if (HasFatalFailure()) return;
    installSystemSettings(testSettings());
    installAccountInterface(kEndpoint, "");
    sender = std::make_unique<account_test::RecordingSender>();
    Native_natv::sharedInstance()->setLauncher([this](const std::vector<std::string>& argv) {
        launches.push_back(argv);
        return true;
    });
    WXApi::reset();
    WXApi::setConfirmWithAlert(false);
    WXApi::setApplicationOpenURL([this](const std::string& url) {
        openedUrls.push_back(url);
        return WXApi::handleOpenURL(url, WXApiManager::getInstance());
    });
    // The fake store is installed before the hall starts, so the hall finds it.
    installStore();
    if (makeHall) {
        hall = startHall();
        ASSERT_NE(hall, nullptr);
    }
    // Signed in after the hall is made, so that it does not sign in itself.
    GlobalUserData* user = GlobalUserData::Instance();
    user->m_strUserID = std::to_string(kUserId);
    user->m_dwUserID = kUserId;
    user->m_strAccount = "player01";
    user->m_strPassword = kPassword;
}

void StoreTest::TearDown() {
    WXApi::reset();
    WXPayWrapper::getInstance()->setTipHost(nullptr);
    engine::extension::Store::purgeSharedStore();
    Store_natv::purgeSharedStore();
    // The fake was owned by Store_natv's backend and has just been purged, so the raw pointer is
    // cleared with it.
    store = nullptr;
    sender.reset();
    clearAccountInterface();
    clearInstalledSystemSettings();
    GlobalUserData* user = GlobalUserData::Instance();
    user->m_lScore = 0;
    user->m_dwUserID = 0;
    for (std::string* text : {&user->m_strAccount, &user->m_strUserID, &user->m_strPassword})
        text->clear();
    HallTest::TearDown();
}

LoginLayer* StoreTest::startHall() {
    LoginLayer* layer = runHall();
    settle();
    return layer;
}

FakeStore* StoreTest::installStore() {
    // Ownership of the fake passes to Store_natv, and store keeps only a raw pointer to it. The
    // fake's products are the four kProducts.
    auto fake = std::make_unique<FakeStore>(queuePath(), [] {
        return std::vector<std::string>(std::begin(kProducts), std::end(kProducts));
    });
    // The default outcome is scripted so that each test begins from the same payment behaviour
    // until it calls script itself.
    fake->script(FakeStore::Outcome{});
    store = fake.get();
    Store_natv::sharedStore()->setBackend(std::move(fake));
    return store;
}

void StoreTest::press(void (LoginLayer::*handler)(engine::Ref*), int tag) {
    // A fresh node carrying the tag stands in for the pressed item, and the RefPtr releases it
    // after the call.
    const engine::RefPtr<engine::Node> item(engine::Node::create());
    item->setTag(tag);
    (hall->*handler)(item.get());
}

account_test::SentRequest StoreTest::last(const std::string& tag) const {
    const std::vector<account_test::SentRequest> found = sender->tagged(tag);
    // A missing request fails the test but returns an empty SentRequest, so the test can go on.
    EXPECT_FALSE(found.empty()) << "no request tagged " << tag;
    return found.empty() ? account_test::SentRequest{} : found.back();
}

std::string StoreTest::alertTitle() const {
    const Native_natv::Alert* alert = Native_natv::sharedInstance()->alert();
    // An alert counts only while it is shown; otherwise the title is empty.
    return alert && alert->shown ? alert->title : "";
}

std::string StoreTest::alertMessage() const {
    const Native_natv::Alert* alert = Native_natv::sharedInstance()->alert();
    return alert && alert->shown ? alert->message : "";
}

bool StoreTest::shown(const char* panel) const {
    const engine::Node* node = hall->boundNode(panel);
    // A panel counts as shown only while its bound node is attached to a parent.
    return node != nullptr && node->getParent() != nullptr;
}

}  // namespace store_test
