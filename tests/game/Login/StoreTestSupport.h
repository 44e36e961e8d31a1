#pragma once
// What the store, payment and page tests share: a hall on the program's scene file with the
// account requests recorded (account_test::RecordingSender), the settings file's values of a
// test installed (web bases, the four store products, the verification addresses, the
// customer-service number), a scripted sandbox store in a scratch file, the messaging SDK's
// stand-in answering through an application entry of the test, and the system browser's
// launches recorded.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/Login/linux/FakeStore.h"
#include "game/Settings/SystemSettings.h"
#include "tests/game/Login/AccountTestSupport.h"
#include "tests/game/Login/HallTest.h"

class LoginLayer;

namespace store_test {

constexpr const char* kEndpoint = "https://127.0.0.1:9/api/";
constexpr const char* kMobileBase = "https://127.0.0.1:9/mobile";
constexpr const char* kMainBase = "https://127.0.0.1:9/main";
constexpr const char* kVerifySandbox = "https://127.0.0.1:9/sandbox/verifyReceipt";
constexpr const char* kVerifyProduction = "https://127.0.0.1:9/verifyReceipt";
constexpr const char* kServicePhone = "400-000-0000";
constexpr const char* kProducts[] = {"test.coins61", "test.coins62", "test.coins63",
                                     "test.coins64"};
constexpr const char* kPassword = "secret1";
constexpr std::uint32_t kUserId = 42;

SystemSettings testSettings();

// The bytes of base64 text, line feeds (and anything else outside the alphabet) skipped: the
// receipts' own decoder, apart from the client's encoder and the account server's reader.
std::string decodeBase64(const std::string& text);

class StoreTest : public hall_test::HallTest {
  protected:
    void SetUp() override;
    void TearDown() override;

    // The hall (made by SetUp unless makeHall is false), the store it uses, and where that
    // store keeps its unfinished transactions.
    LoginLayer* startHall();
    std::string queuePath() const { return scratch.path("/store-transactions.json"); }
    // A sandbox store on queuePath(), installed in the bridge (replacing the one before).
    FakeStore* installStore();

    // Calls a scene-file handler as an item tagged `tag` would.
    void press(void (LoginLayer::*handler)(engine::Ref*), int tag);
    // The last request tagged `tag` (fails the test when there is none).
    account_test::SentRequest last(const std::string& tag) const;
    // The native alert's title and message, or "" when none is shown.
    std::string alertTitle() const;
    std::string alertMessage() const;
    bool shown(const char* panel) const;
    // Runs the frames that deliver the store's reports.
    void settle() { advance(0.1f); }

    bool makeHall = true;
    std::unique_ptr<account_test::RecordingSender> sender;
    LoginLayer* hall = nullptr;
    FakeStore* store = nullptr;  // owned by the bridge
    // The system browser's launches and the URLs that opened the application.
    std::vector<std::vector<std::string>> launches;
    std::vector<std::string> openedUrls;
};

}  // namespace store_test
