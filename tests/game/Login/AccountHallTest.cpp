// The hall's account web interface on the program's own scene file, with the requests
// recorded instead of sent: the registration and reset panels' checks, the account actions,
// the tabs and the help picture, the replies, the code pictures, and replies that come after
// their hall or picture is gone.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/app/Director.h"
#include "engine/core/AutoreleasePool.h"
#include "engine/core/PoolManager.h"
#include "engine/core/RefPtr.h"
#include "engine/core/UserDefault.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItemSprite.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteBatchNode.h"
#include "engine/ui/Button.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/Text.h"
#include "game/Login/AccountInterface.h"
#include "game/Login/CredentialStore.h"
#include "game/Login/LoginLayer.h"
#include "game/Login/NetImage.h"
#include "game/Login/ProcessCredentialStore.h"
#include "game/Login/Tips.h"
#include "game/Login/linux/Native_natv.h"
#include "game/Net/GlobalUserData.h"
#include "tests/game/Login/AccountTestSupport.h"
#include "tests/game/Login/HallTest.h"
#include "tests/support/ImageEncoders.h"
#include "tests/support/StandardOutputCapture.h"

namespace {

using account_test::answer;
using account_test::failedTransfer;
using account_test::RecordingSender;
using account_test::replyWith;
using account_test::SentRequest;
using account_test::tipText;
using engine::ui::Widget;

// The sender records requests instead of sending them, so this address is only ever compared, as
// the URL of recorded picture fetches; no test needs anything to answer at it.
constexpr const char* kEndpoint = "https://127.0.0.1:9/api/";
// The text the tests expect from tipText when the hall shows no tip; each refusal, reply and timer
// check is written against it.
constexpr const char* kNoTip = "(no tip)";
// The tip every unreadable reply must produce. The unreadable-replies test expects it to last
// three seconds and to leave the user record untouched.
constexpr const char* kUnreadable = "登录失败，用户名不存在或者密码错误！";
// Expected after a failed transfer, where it lasts two seconds. Also expected after a successful
// registration, because signing in then finds no login server in these settings.
constexpr const char* kNetworkFailure = "无法连接网络，请稍后再试...";

// The boxes in the order of LoginLayer::editBoxes().
enum Box {
    // The enumerators index hall->editBoxes() through box(), so their order must match that list.
    // A box added in the middle there shifts every later enumerator and silently points the tests
    // at the wrong boxes.
    kLoginAccount,
    kLoginPassword,
    kRegAccount,
    kRegNickname,
    kRegPassword,
    kRegPasswordAgain,
    kRegPhone,
    kRegImageCode,
    kRegSmsCode,
    kBindPassword,
    kBindPhone,
    kBindImageCode,
    kBindSmsCode,
    kOldPassword,
    kNewPassword,
    kNewPasswordAgain,
    kResetAccount,
    kResetPassword,
    kResetPasswordAgain,
    kResetImageCode,
    kResetSmsCode,
};
using Typing = std::vector<std::pair<Box, std::string>>;

// Builds a PNG body of width × height pixels, four bytes each, all set to 0x80, and returns the
// encoded bytes as a string so it can serve as a reply body. For example, png(100, 40) encodes
// 16000 pixel bytes, and the picture tests then expect a 100 × 40 node.
std::string png(int width, int height) {
    const test_support::Bytes pixels(static_cast<std::size_t>(width * height * 4), 0x80);
    const test_support::Bytes bytes = test_support::encodePng(width, height, 6, 8, pixels);
    return std::string(bytes.begin(), bytes.end());
}

// Starts a hall from the program's scene file with the account interface and a recording sender in
// place, and gives it a signed-in user record. Helpers type into its edit boxes, call its handlers
// the way tagged items would, and feed it replies.
class AccountHallTest : public hall_test::HallTest {
  protected:
    // The base setup runs first because it prepares what runHall needs. The interface is installed
    // and the sender made before the hall runs, so every request the hall makes is recorded.
    void SetUp() override {
        HallTest::SetUp();
        // After a fatal failure in the base setup there is nothing valid to build on, so the rest
        // is skipped and the test ends.
        if (HasFatalFailure()) return;
        installAccountInterface(kEndpoint, "");
        sender = std::make_unique<RecordingSender>();
        hall = runHall();
        ASSERT_NE(hall, nullptr);
        // The record's identity is what the tests later find in requests: userid "42" in binding
        // and avatar requests, and "secret1" as the password that binding must match (a "secret2"
        // case is refused). "player01" is the account whose remembered password may change.
        GlobalUserData* user = GlobalUserData::Instance();
        user->m_strUserID = "42";
        user->m_dwUserID = 42;
        user->m_strAccount = "player01";
        user->m_strPassword = "secret1";
    }

    // Teardown runs in the reverse order of SetUp: the sender goes first, then the interface and
    // the user record, and the base teardown runs last.
    void TearDown() override {
        sender.reset();
        clearAccountInterface();
        account_test::forgetUser();
        HallTest::TearDown();
    }

    // at() throws on an index past the list, rather than reading memory beyond it, if the
    // enumeration and editBoxes() drift apart.
    engine::ui::EditBox* box(Box which) const { return hall->editBoxes().at(which); }
    // Entries are applied in order, so a later entry for the same box overwrites an earlier one.
    // The with() helpers rely on this to change one value of a good form by appending it.
    void type(const Typing& typing) {
        for (const auto& entry : typing) box(entry.first)->setText(entry.second.c_str());
    }
    // Reads back what a box now holds; used to prove that opening or clearing a panel emptied it.
    std::string boxText(Box which) const { return box(which)->getText(); }

    // Calls a scene-file handler as an item tagged `tag` would.
    void press(void (LoginLayer::*handler)(engine::Ref*), int tag) {
        // A bare node that carries only the tag the handler reads from its sender. The RefPtr
        // keeps it alive for the length of the call.
        const engine::RefPtr<engine::Node> item(engine::Node::create());
        item->setTag(tag);
        (hall->*handler)(item.get());
    }
    // Tags seen in these tests: 21 user panel, 101 avatar panel, 102 binding panel, 103 password
    // panel, 104 sign out, 31 back, 32 help picture, 120/122 binding code and binding, 132
    // password change, and 141/142/143 the three resets. 110/111/130/140 leave panels; 121/131
    // clear boxes.
    void main(int tag) { press(&LoginLayer::onMainItemClicked, tag); }

    // The request argument is null, so the hall must tell one reply from another by its JSON
    // "action" alone. answer() is used where the request sent matters.
    void reply(const std::string& json) {
        hall->onHttpRequestCompleted(nullptr, replyWith(json).get());
    }
    // The last request tagged `tag`; fails the test when there is none.
    SentRequest last(const std::string& tag) const {
        const std::vector<SentRequest> found = sender->tagged(tag);
        EXPECT_FALSE(found.empty()) << "no request tagged " << tag;
        return found.empty() ? SentRequest{} : found.back();
    }
    // A panel counts as shown while it has a parent. An unknown name gives a null node and so
    // counts as hidden.
    bool shown(const char* panel) const {
        const engine::Node* node = hall->boundNode(panel);
        return node != nullptr && node->getParent() != nullptr;
    }
    // After the tip is removed, time runs on for 3.5 s, past the three-second life of the longest
    // tip used here. Removal timers left by an earlier case have then fired before the next case
    // checks the tip.
    void clearTip() {
        ::removeTip(hall);
        advance(3.5f);
    }

    // Owned by the fixture. It is destroyed in TearDown before the interface is cleared.
    std::unique_ptr<RecordingSender> sender;
    // The scene owns the layer; the fixture only points at it. The hall-gone test nulls it once
    // the scene is replaced.
    LoginLayer* hall = nullptr;
};

// ---- Registration -------------------------------------------------------------------------------

TEST_F(AccountHallTest, RegistrationChecksItsFormInOrderBeforeSending) {
    // One form typed into the registration panel, with either the tip expected or null when the
    // request must be sent.
    struct Case {
        const char* name;
        Typing typing;
        const char* message;  // null: sent
    };
    // Each value just meets a minimum: a five-byte account and a six-byte password. The empty
    // phone and code mean registering without a telephone.
    const Typing good = {{kRegAccount, "abcde"},   {kRegNickname, "Nick"},
                         {kRegPassword, "123456"}, {kRegPasswordAgain, "123456"},
                         {kRegPhone, ""},          {kRegSmsCode, ""}};
    // The changes are appended after the good entries, so type() applies them last and they win.
    const auto with = [&good](Typing changes) {
        Typing typing = good;
        typing.insert(typing.end(), changes.begin(), changes.end());
        return typing;
    };
    // The cases also fix the order of the checks. "account equal to nickname, password short"
    // expects the equality tip although the password "1" is too short, so equality is checked
    // before length. "张三" is two characters but six UTF-8 bytes, so the five-minimum counts bytes
    // and the account passes.
    const Case cases[] = {
        {"five-byte account, six-byte password, no telephone", good, nullptr},
        {"a Chinese account of two characters", with({{kRegAccount, "张三"}}), nullptr},
        {"eleven digits and a four-digit code",
         with({{kRegPhone, "13800138000"}, {kRegSmsCode, "0000"}}), nullptr},
        {"no nickname", with({{kRegNickname, ""}}), "帐号，昵称，密码必须填写"},
        {"four-byte account", with({{kRegAccount, "abcd"}}), "密码至少6位，用户名至少5位"},
        {"five-byte password", with({{kRegPassword, "12345"}, {kRegPasswordAgain, "12345"}}),
         "密码至少6位，用户名至少5位"},
        {"account equal to nickname, password short",
         with({{kRegNickname, "abcde"}, {kRegPassword, "1"}, {kRegPasswordAgain, "1"}}),
         "帐号和昵称不能相同，请修改！"},
        {"repetition differs", with({{kRegPasswordAgain, "1234567"}}), "您两次输入的密码不一致"},
        {"ten digits", with({{kRegPhone, "1380013800"}}), "手机号码输入错误，请重新输入！"},
        {"eleven digits, three-digit code",
         with({{kRegPhone, "13800138000"}, {kRegSmsCode, "000"}}), "验证码输入错误，请重新输入！"},
    };
    // The panel is opened once and shared by every case. Each case starts by clearing the recorded
    // requests and the tip, so results from earlier cases cannot leak into it.
    hall->onRegClicked(nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sender->clear();
        ::removeTip(hall);
        type(c.typing);
        // Tag 31 on this handler submits the registration; the avatar tests use tag 32 on the same
        // handler to send an avatar change.
        press(&LoginLayer::onRegOKClicked, 31);
        if (c.message != nullptr) {
            EXPECT_EQ(tipText(hall), c.message);
            EXPECT_TRUE(sender->tagged("reg").empty());
            continue;
        }
        // A sent registration shows a loading-ring tip, which tipText renders as "(ring)", in
        // place of a message.
        EXPECT_EQ(tipText(hall), "(ring)");
        const SentRequest sent = last("reg");
        EXPECT_EQ(sent.field("username"), boxText(kRegAccount));
        EXPECT_EQ(sent.field("MobilePhone"), boxText(kRegPhone));
        EXPECT_EQ(sent.field("captcha"), boxText(kRegSmsCode));
        // The reply signs in with the password sent.
        EXPECT_EQ(GlobalUserData::Instance()->m_strPassword, "123456");
    }
    // A refused input's tip goes after 1.5 s.
    ::removeTip(hall);
    // A four-byte account is refused again here to time the refusal tip: still present at 1.4 s,
    // gone by 1.6 s.
    type(with({{kRegAccount, "abcd"}}));
    press(&LoginLayer::onRegOKClicked, 31);
    advance(1.4f);
    EXPECT_NE(tipText(hall), kNoTip);
    advance(0.2f);
    EXPECT_EQ(tipText(hall), kNoTip);
}

// Checks the request for the registration SMS code: the phone must be eleven digits and the
// picture code four characters. A three-character code and an empty one get the same tip.
TEST_F(AccountHallTest, RegistrationSmsCodeNeedsElevenDigitsAndTheFourCharacterPictureCode) {
    const struct {
        const char* phone;
        const char* code;
        const char* message;  // null: sent
    } cases[] = {
        {"1380013800", "1234", "手机号码错误，请重新输入！"},
        {"13800138000", "123", "请输入验证码！"},
        {"13800138000", "", "请输入验证码！"},
        {"13800138000", "1234", nullptr},
    };
    hall->onRegClicked(nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.phone) + " " + c.code);
        sender->clear();
        ::removeTip(hall);
        // Only the phone and picture-code boxes are set here; the other registration boxes keep
        // whatever they held, since the code request does not read them.
        type({{kRegPhone, c.phone}, {kRegImageCode, c.code}});
        press(&LoginLayer::onCloseRegClicked, LoginLayer::kRequestRegistrationCode);
        if (c.message != nullptr) {
            EXPECT_EQ(tipText(hall), c.message);
            // A refusal sends nothing at all, not even a fresh code picture.
            EXPECT_TRUE(sender->sent().empty());
            continue;
        }
        // A sent code request shows no tip and leaves the registration panel open, so the SMS code
        // can then be typed in it.
        EXPECT_EQ(tipText(hall), kNoTip);
        const SentRequest sent = last("prereg");
        // Marked immediate, and the test expects the phone and picture code exactly as typed.
        EXPECT_TRUE(sent.immediate);
        EXPECT_EQ(sent.field("MobilePhone"), "13800138000");
        EXPECT_EQ(sent.field("checkStr"), "1234");
        EXPECT_TRUE(shown("regPanel"));
    }
}

// Every box starts at "1", so an empty box afterwards proves that opening the panel cleared it,
// not that it was never filled.
TEST_F(AccountHallTest, OpeningTheFormsEmptiesTheirBoxesAndFetchesANewCodePicture) {
    for (Box b : {kRegAccount, kRegNickname, kRegPassword, kRegPasswordAgain, kRegPhone,
                  kRegImageCode, kRegSmsCode, kResetAccount, kResetPassword, kResetPasswordAgain,
                  kResetImageCode, kResetSmsCode})
        box(b)->setText("1");
    hall->onRegClicked(nullptr);
    EXPECT_TRUE(shown("regPanel"));
    for (Box b : {kRegAccount, kRegNickname, kRegPassword, kRegPasswordAgain, kRegPhone,
                  kRegImageCode, kRegSmsCode})
        EXPECT_EQ(boxText(b), "") << b;
    // Opening the registration panel makes exactly one picture request. It is the last request
    // sent, which is why back() is read as the fetch.
    ASSERT_EQ(sender->tagged(NetImage::kRequestTag).size(), 1u);
    const SentRequest fetch = sender->sent().back();
    EXPECT_EQ(fetch.request->getUrl(), kEndpoint);
    EXPECT_TRUE(fetch.immediate);
    // The picture fetch is immediate, gives up after three seconds, starts with doaction=getcode
    // and ends with a "rand" field.
    EXPECT_EQ(fetch.timeoutSeconds, 3);
    EXPECT_EQ(fetch.fields().front(), (account_test::Field{"doaction", "getcode"}));
    EXPECT_EQ(fetch.fields().back().first, "rand");

    // The reset panel keeps the account typed before, twice over.
    for (int i = 0; i < 2; ++i) {
        box(kResetAccount)->setText("player01");
        box(kResetSmsCode)->setText("1");
        hall->onFindPasswordClicked(nullptr);
        EXPECT_TRUE(shown("resetpwdpanel"));
        EXPECT_EQ(boxText(kResetAccount), "player01");
        for (Box b : {kResetPassword, kResetPasswordAgain, kResetImageCode, kResetSmsCode})
            EXPECT_EQ(boxText(b), "") << b;
    }
    EXPECT_EQ(sender->tagged(NetImage::kRequestTag).size(), 3u);

    // Quick entry is the sign-in button once both sign-in boxes hold text, else registration.
    press(&LoginLayer::onCloseRegClicked, LoginLayer::kCloseRegPanel);
    ASSERT_FALSE(shown("regPanel"));
    // With an account but no password, quick entry opens the registration panel instead of signing
    // in.
    type({{kLoginAccount, "player01"}, {kLoginPassword, ""}});
    press(&LoginLayer::onQuickInClicked, 0);
    EXPECT_TRUE(shown("regPanel"));
    press(&LoginLayer::onCloseRegClicked, LoginLayer::kCloseRegPanel);
    // With both sign-in boxes filled, quick entry signs in, so the registration panel stays
    // closed.
    type({{kLoginAccount, "player01"}, {kLoginPassword, "secret1"}});
    press(&LoginLayer::onQuickInClicked, 0);
    EXPECT_FALSE(shown("regPanel"));
}

// The tag of the avatar item is taken as the face id, and the avatar sprite on the open panel
// switches texture with each choice.
TEST_F(AccountHallTest, AnAvatarChoiceBecomesTheFaceIdAndShowsOnTheShownPanel) {
    hall->onRegClicked(nullptr);
    press(&LoginLayer::onAvatarClicked, 7);
    EXPECT_EQ(hall->faceId(), 7u);
    const auto* regAvatar = dynamic_cast<engine::Sprite*>(hall->boundNode("regAvatar"));
    ASSERT_NE(regAvatar, nullptr);
    // Holding the old texture keeps it alive, so a new texture cannot be allocated at the same
    // address and fool the inequality check.
    const engine::RefPtr<engine::Texture2D> chosen(regAvatar->getTexture());
    press(&LoginLayer::onAvatarClicked, 2);
    EXPECT_EQ(hall->faceId(), 2u);
    EXPECT_NE(regAvatar->getTexture(), chosen.get());
    // A tag outside the ten choices is refused.
    press(&LoginLayer::onAvatarClicked, 10);
    EXPECT_EQ(hall->faceId(), 2u);
}

// The face set by an avatar change must be the one the registration panel shows and sends. Tags 21
// and 101 open the user and avatar panels, 32 sends face 4, and after the success reply 104 signs
// out.
TEST_F(AccountHallTest, TheRegistrationPanelOpensShowingTheFaceItWillRegister) {
    const auto* regAvatar = dynamic_cast<engine::Sprite*>(hall->boundNode("regAvatar"));
    ASSERT_NE(regAvatar, nullptr);
    engine::TextureCache* textures = engine::Director::getInstance()->getTextureCache();
    // A signed-in player changes the avatar to face 4, signs out and registers.
    main(21);
    main(101);
    press(&LoginLayer::onAvatarClicked, 4);
    press(&LoginLayer::onRegOKClicked, 32);
    answer(last("changeavatar"),
           replyWith(R"({"action":"changeavatar","result":true,"info":""})").get());
    main(104);
    // Opened twice to show that a sent registration and closing the panel do not reset the face
    // shown or sent.
    for (int opening = 0; opening < 2; ++opening) {
        SCOPED_TRACE(opening);
        hall->onRegClicked(nullptr);
        // Compares against the texture cache's entry for that file, so equality means the sprite
        // shows face 4's picture.
        EXPECT_EQ(regAvatar->getTexture(), textures->addImage("avatar/head4.png"));
        type({{kRegAccount, "abcde"},
              {kRegNickname, "Nick"},
              {kRegPassword, "123456"},
              {kRegPasswordAgain, "123456"}});
        press(&LoginLayer::onRegOKClicked, 31);
        EXPECT_EQ(last("reg").field("faceid"), "4");
        press(&LoginLayer::onCloseRegClicked, 21);
    }
}

// ---- The account actions ------------------------------------------------------------------------

TEST_F(AccountHallTest, EachActionChecksItsBoxesBeforeSending) {
    // A tag pressed through onMainItemClicked on a given typing. The test expects either the tip
    // (nothing sent) or the tag of the single request sent.
    struct Case {
        const char* name;
        int tag;
        Typing typing;
        const char* expected;  // the tip, or the tag of the request sent
        bool sent;
    };
    // A complete binding form. Its password equals the record's "secret1", which the binding
    // action compares against.
    const Typing bind = {{kBindPassword, "secret1"},
                         {kBindPhone, "13800138000"},
                         {kBindImageCode, "1234"},
                         {kBindSmsCode, "0000"}};
    const Typing password = {
        {kOldPassword, "secret1"}, {kNewPassword, "newpass"}, {kNewPasswordAgain, "newpass"}};
    const Typing reset = {{kResetAccount, "player01"},
                          {kResetPassword, "newpass"},
                          {kResetPasswordAgain, "newpass"},
                          {kResetImageCode, "1234"},
                          {kResetSmsCode, "0000"}};
    // The base is taken by value, so each case appends to its own copy and the shared forms stay
    // intact.
    const auto with = [](Typing base, Typing changes) {
        base.insert(base.end(), changes.begin(), changes.end());
        return base;
    };
    // Each action checks only its own boxes. The binding-code request checks the phone and picture
    // code but not the password, while binding checks the password against the record. The reset
    // cases expect the account check first, then the password length, then the repetition, then
    // the code.
    const Case cases[] = {
        {"binding code, ten digits", 120, with(bind, {{kBindPhone, "1380013800"}}),
         "手机号码错误，请重新输入！", false},
        {"binding code, three-character picture code", 120, with(bind, {{kBindImageCode, "123"}}),
         "验证码输入错误，请重新输入！", false},
        {"binding code", 120, bind, "prebindingmb", true},
        {"binding, wrong password", 122, with(bind, {{kBindPassword, "secret2"}}),
         "密码输入错误，请重新输入！", false},
        {"binding, ten digits", 122, with(bind, {{kBindPhone, "1380013800"}}),
         "手机号码输入错误，请重新输入！", false},
        {"binding, three-digit code", 122, with(bind, {{kBindSmsCode, "000"}}),
         "验证码输入错误，请重新输入！", false},
        {"binding", 122, bind, "bindingmb", true},
        {"password, old one of five", 132, with(password, {{kOldPassword, "12345"}}),
         "原密码输入错误，请重新输入（最少6位）！", false},
        {"password, new one of five", 132, with(password, {{kNewPassword, "12345"}}),
         "新密码输入错误，请重新输入（最少6位）！", false},
        {"password, repetition of five", 132, with(password, {{kNewPasswordAgain, "12345"}}),
         "确认密码输入错误，请重新输入（最少6位）！", false},
        {"password, repetition differs", 132, with(password, {{kNewPasswordAgain, "newpas5"}}),
         "两次输入新密码不一致，请重新输入！", false},
        {"password", 132, password, "change_password", true},
        {"reset code, no account", 141, with(reset, {{kResetAccount, ""}}), "必须填写游戏帐号！",
         false},
        {"reset code, three-character picture code", 141, with(reset, {{kResetImageCode, "123"}}),
         "验证码输入错误，请重新输入！", false},
        {"reset code", 141, reset, "prerest_password", true},
        {"reset by code, no account", 143, with(reset, {{kResetAccount, ""}}), "必须填写游戏帐号！",
         false},
        {"reset by code, short password", 143,
         with(reset, {{kResetPassword, "12345"}, {kResetPasswordAgain, "12345"}}),
         "密码输入错误，密码最小长度为6位！", false},
        {"reset by code, repetition differs", 143, with(reset, {{kResetPasswordAgain, "x"}}),
         "密码输入错误，两次密码输入不一致！", false},
        {"reset by code, three-digit code", 143, with(reset, {{kResetSmsCode, "000"}}),
         "验证码填写错误！", false},
        {"reset by code", 143, reset, "rest_password", true},
        {"reset by device, no account", 142, with(reset, {{kResetAccount, ""}}),
         "必须填写游戏帐号！", false},
        {"reset by device, short password", 142,
         with(reset, {{kResetPassword, "12345"}, {kResetPasswordAgain, "12345"}}),
         "密码输入错误，密码最小长度为6位！", false},
        {"reset by device, repetition differs", 142, with(reset, {{kResetPasswordAgain, "x"}}),
         "密码输入错误，两次密码输入不一致！", false},
        {"reset by device", 142, reset, "machinereset_password", true},
    };
    // With this identifier the device reset passes its serial check and reaches its other checks.
    // Compare the test where a different identifier refuses the device reset outright.
    Native_natv::sharedInstance()->setConfiguredDeviceIdentifier("0123456789ABCDEF01234");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sender->clear();
        ::removeTip(hall);
        type(c.typing);
        main(c.tag);
        if (!c.sent) {
            EXPECT_EQ(tipText(hall), c.expected);
            EXPECT_TRUE(sender->sent().empty());
            continue;
        }
        EXPECT_EQ(tipText(hall), kNoTip);
        // Exactly one request per sent action, so a send is never paired with a picture refresh.
        ASSERT_EQ(sender->sent().size(), 1u);
        EXPECT_EQ(sender->sent()[0].request->getTag(), c.expected);
    }
}

// One typing serves all three actions because each reads its own boxes. The binding request also
// carries the record's user id and the number typed.
TEST_F(AccountHallTest, ActionsSendTheRecordsIdentityAndTheValuesTyped) {
    Native_natv::sharedInstance()->setConfiguredDeviceIdentifier("0123456789ABCDEF01234");
    type({{kBindPassword, "secret1"},
          {kBindPhone, "13800138000"},
          {kBindSmsCode, "0000"},
          {kOldPassword, "secret1"},
          {kNewPassword, "new pass"},
          {kNewPasswordAgain, "new pass"},
          {kResetAccount, "player&01"},
          {kResetPassword, "newpass"},
          {kResetPasswordAgain, "newpass"}});
    main(122);
    main(132);
    main(142);
    const SentRequest bind = last("bindingmb");
    EXPECT_EQ(bind.field("userid"), "42");
    EXPECT_EQ(bind.field("password"), "secret1");
    EXPECT_EQ(bind.field("phonenum"), "13800138000");
    const SentRequest change = last("change_password");
    EXPECT_EQ(change.field("password"), "secret1");
    // The values go form-encoded: the space in "new pass" becomes "+", and the "&" in "player&01"
    // becomes "%26". The record keeps the new password unencoded before any reply comes.
    EXPECT_EQ(change.field("newpassword"), "new+pass");
    EXPECT_EQ(GlobalUserData::Instance()->m_strNewPassword, "new pass");
    const SentRequest reset = last("machinereset_password");
    EXPECT_EQ(reset.field("account"), "player%2601");
    // The serial is 32 uppercase hexadecimal characters, while the configured identifier has 21.
    // So it is not the identifier passed through, and it must not be all zeros.
    const std::string serial = reset.field("machineserial");
    EXPECT_EQ(serial.size(), 32u);
    EXPECT_EQ(serial.find_first_not_of("0123456789ABCDEF"), std::string::npos) << serial;
    EXPECT_NE(serial, std::string(32, '0'));
}

// The repetition differs here too ("x"), yet the tip is the device refusal. So with this
// identifier the device check runs before the password checks.
TEST_F(AccountHallTest, ResetByDeviceIsRefusedOnADeviceWithoutASerial) {
    Native_natv::sharedInstance()->setConfiguredDeviceIdentifier("000000000000000000000");
    type({{kResetAccount, "player01"}, {kResetPassword, "newpass"}, {kResetPasswordAgain, "x"}});
    main(142);
    EXPECT_EQ(tipText(hall),
              "您的目前不能通过常用设备重置密码，请通过手机短信找回或者联系游戏客服！");
    EXPECT_TRUE(sender->sent().empty());
}

// The mask keeps the first four characters, writes four asterisks, then keeps everything from the
// ninth character on. For example, "13800138000" becomes "1380" + "****" + "000", "138001380"
// becomes "1380****0", and "1380" becomes "1380****". An empty number shows the no-number picture
// instead of the label.
TEST_F(AccountHallTest, TheBindPanelShowsTheBoundNumberMasked) {
    const struct {
        const char* number;
        const char* label;  // null: no number bound
    } cases[] = {
        {"13800138000", "1380****000"},
        {"138001380", "1380****0"},
        {"1380", "1380****"},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        GlobalUserData::Instance()->m_strPhone = c.number;
        // Tag 102 swaps the user panel for the binding panel, so the user panel is opened first
        // each round.
        main(21);
        type({{kBindPassword, "x"}, {kBindPhone, "1"}, {kBindImageCode, "1"}, {kBindSmsCode, "1"}});
        sender->clear();
        main(102);
        EXPECT_FALSE(shown("userpanel"));
        EXPECT_TRUE(shown("bdmobilepanel"));
        const bool bound = c.label != nullptr;
        EXPECT_EQ(hall->boundNumberLabel()->isVisible(), bound);
        EXPECT_EQ(hall->phoneNumberPicture()->isVisible(), bound);
        EXPECT_EQ(hall->noPhoneNumberPicture()->isVisible(), !bound);
        if (bound) {
            EXPECT_EQ(hall->boundNumberLabel()->getString(), c.label);
        }
        for (Box b : {kBindPassword, kBindPhone, kBindImageCode, kBindSmsCode})
            EXPECT_EQ(boxText(b), "") << b;
        // Each opening of the binding panel fetches one code picture; sender was cleared just
        // before, so this counts only that fetch.
        EXPECT_EQ(sender->tagged(NetImage::kRequestTag).size(), 1u);
        main(111);
        EXPECT_TRUE(shown("userpanel"));
        EXPECT_FALSE(shown("bdmobilepanel"));
    }
}

// After each tag, the panels listed must be shown and the others listed hidden. The second 21
// shows the user panel beside the nickname panel, so opening the user panel does not close the
// nickname one.
TEST_F(AccountHallTest, ThePanelsOfTheUserPanelSwapWithIt) {
    const struct {
        int tag;
        std::vector<const char*> shownAfter;
        std::vector<const char*> hiddenAfter;
    } steps[] = {
        {21, {"userpanel"}, {}},
        {101, {"changeheadPanel"}, {"userpanel"}},
        {110, {"userpanel"}, {"changeheadPanel"}},
        {103, {"chgPasswordpanel"}, {"userpanel"}},
        {130, {"userpanel"}, {"chgPasswordpanel"}},
        {200, {"chgNickpanel"}, {"userpanel"}},
        {21, {"userpanel", "chgNickpanel"}, {}},
        {199, {"chgNickpanel"}, {"userpanel"}},
        {24, {"chgNickpanel"}, {"userpanel"}},
        {25, {"chgNickpanel"}, {"userpanel"}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.tag);
        main(step.tag);
        for (const char* panel : step.shownAfter) EXPECT_TRUE(shown(panel)) << panel;
        for (const char* panel : step.hiddenAfter) EXPECT_FALSE(shown(panel)) << panel;
    }
    // The clear buttons empty their panels' boxes.
    type({{kBindPassword, "1"},
          {kBindPhone, "1"},
          {kBindImageCode, "1"},
          {kBindSmsCode, "1"},
          {kOldPassword, "1"},
          {kNewPassword, "1"},
          {kNewPasswordAgain, "1"}});
    // 121 clears the binding boxes and 131 the password boxes; between them all seven are emptied.
    main(121);
    main(131);
    for (Box b : {kBindPassword, kBindPhone, kBindImageCode, kBindSmsCode, kOldPassword,
                  kNewPassword, kNewPasswordAgain})
        EXPECT_EQ(boxText(b), "") << b;
    hall->onFindPasswordClicked(nullptr);
    main(140);
    EXPECT_FALSE(shown("resetpwdpanel"));
}

// The main panel is put in place of the sign-in panel, and a room panel in place of the game list.
// Back (31) first restores the game list; pressed again with no room panel shown, it signs out.
TEST_F(AccountHallTest, BackLeavesARoomPanelForTheGameListElseSignsOut) {
    engine::Node* mainPanel = hall->boundNode("mainPanel");
    engine::Node* games = hall->boundNode("gamelistPanel");
    for (const char* rooms : {"ddzPanel", "kravoPanel"}) {
        SCOPED_TRACE(rooms);
        engine::Node* panel = hall->boundNode(rooms);
        // Removed without cleanup, so the same panel nodes can be attached again on the next
        // round.
        hall->removeChild(hall->boundNode("loginPanel"), false);
        hall->addChild(mainPanel);
        mainPanel->removeChild(games, false);
        mainPanel->addChild(panel);
        main(31);
        EXPECT_EQ(panel->getParent(), nullptr);
        EXPECT_EQ(games->getParent(), mainPanel);
        EXPECT_TRUE(shown("mainPanel"));
        // With neither room panel shown, back signs out.
        main(31);
        EXPECT_FALSE(shown("mainPanel"));
        EXPECT_TRUE(shown("loginPanel"));
    }
    hall->removeChild(hall->boundNode("loginPanel"), false);
    hall->addChild(mainPanel);
    main(104);
    EXPECT_FALSE(shown("mainPanel"));
    EXPECT_TRUE(shown("loginPanel"));
}

// The help picture puts a mask on the hall that takes the first tap anywhere. That tap only closes
// the picture; the user button beneath it reacts to the next tap.
TEST_F(AccountHallTest, ATapAnywhereClosesTheHelpPictureAndNothingBeneathTakesIt) {
    engine::Node* mainPanel = hall->boundNode("mainPanel");
    hall->removeChild(hall->boundNode("loginPanel"), false);
    hall->addChild(mainPanel);
    engine::ui::Button* help = hall->helpButton();
    ASSERT_NE(help, nullptr);
    main(32);
    ASSERT_TRUE(help->isVisible());
    ASSERT_NE(hall->helpMask(), nullptr);
    EXPECT_EQ(hall->helpMask()->getParent(), hall);

    // The user button (tag 21) lies under the mask, outside the picture.
    const engine::Vec2 userButton(560, 30);
    ASSERT_FALSE(help->getBoundingBox().containsPoint(userButton));
    tap(userButton);
    EXPECT_FALSE(help->isVisible());
    EXPECT_EQ(hall->helpMask()->getParent(), nullptr);
    EXPECT_FALSE(shown("userpanel"));
    // With the picture gone the same tap reaches the hall again.
    tap(userButton);
    EXPECT_TRUE(shown("userpanel"));
    // The user panel opened by the second tap is taken off again, so the later checks start from
    // the main panel alone.
    hall->removeChild(hall->boundNode("userpanel"), false);

    // A tap on the picture itself closes it too.
    main(32);
    ASSERT_TRUE(help->isVisible());
    tap(help->getPosition());
    EXPECT_FALSE(help->isVisible());
    EXPECT_EQ(hall->helpMask()->getParent(), nullptr);
}

// The help picture closes on a touch that ends, not on one that begins.
TEST_F(AccountHallTest, TheHelpPictureAndTheTabsAnswerTouchesThatEnd) {
    engine::ui::Button* help = hall->helpButton();
    ASSERT_NE(help, nullptr);
    ASSERT_FALSE(help->isVisible());
    main(32);
    EXPECT_TRUE(help->isVisible());
    hall->onNoticeTabTouch(help, Widget::TouchEventType::BEGAN);
    EXPECT_TRUE(help->isVisible());
    hall->onNoticeTabTouch(help, Widget::TouchEventType::ENDED);
    EXPECT_FALSE(help->isVisible());
    main(32);
    EXPECT_TRUE(help->isVisible());

    // A tab shows as selected by being disabled; the others of its panel are enabled.
    const std::vector<engine::ui::Button*> tabs = hall->tabButtons();
    // Seven tabs in two groups: touching tab 3 leaves tab 2 disabled, and touching tab 0 leaves
    // tab 6 disabled. So tabs 0–2 select among themselves and tabs 3–6 among themselves.
    ASSERT_EQ(tabs.size(), 7u);
    const struct {
        int touched;
        std::vector<bool> enabled;
    } cases[] = {
        {1, {true, false, true, true, true, true, true}},
        {2, {true, true, false, true, true, true, true}},
        {3, {true, true, false, false, true, true, true}},
        {6, {true, true, false, true, true, true, false}},
        {0, {false, true, true, true, true, true, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.touched);
        hall->onNoticeTabTouch(tabs[c.touched], Widget::TouchEventType::MOVED);
        hall->onNoticeTabTouch(tabs[c.touched], Widget::TouchEventType::ENDED);
        for (std::size_t i = 0; i < tabs.size(); ++i)
            EXPECT_EQ(tabs[i]->isEnabled(), c.enabled[i]) << i;
    }
}

// ---- Replies ------------------------------------------------------------------------------------

TEST_F(AccountHallTest, AnAvatarChangeShowsTheAvatarSentAndGoesBackToTheUserPanel) {
    // Face 7 is chosen and sent with tag 32 from the avatar panel.
    main(21);
    main(101);
    hall->setRegAvatar(7);
    press(&LoginLayer::onRegOKClicked, 32);
    EXPECT_EQ(tipText(hall), "(ring)");
    const SentRequest sent = last("changeavatar");
    EXPECT_EQ(sent.field("faceid"), "7");
    EXPECT_EQ(sent.field("userid"), "42");
    // Another choice before the reply: the reply shows the one sent.
    hall->setRegAvatar(3);
    answer(sent, replyWith(R"({"action":"changeavatar","result":true,"info":""})").get());
    EXPECT_EQ(tipText(hall), "头像修改成功");
    EXPECT_EQ(GlobalUserData::Instance()->m_dwFaceID, 7u);
    EXPECT_TRUE(shown("userpanel"));
    EXPECT_FALSE(shown("changeheadPanel"));

    // A refusal that comes with no request still shows the server's "info" text.
    reply(R"({"action":"changeavatar","result":false,"info":"头像错误"})");
    EXPECT_EQ(tipText(hall), "头像错误");
}

// The same request is answered twice. The refusal keeps the record's password and the panel open;
// the later success stores "newpass1", closes the panel and shows the user panel.
TEST_F(AccountHallTest, APasswordChangeReplacesTheRecordsPasswordOnSuccessOnly) {
    main(21);
    main(103);
    type({{kOldPassword, "secret1"}, {kNewPassword, "newpass1"}, {kNewPasswordAgain, "newpass1"}});
    main(132);
    const SentRequest sent = last("change_password");
    answer(sent,
           replyWith(R"({"action":"change_password","result":false,"info":"原密码错误"})").get());
    EXPECT_EQ(tipText(hall), "原密码错误");
    EXPECT_EQ(GlobalUserData::Instance()->m_strPassword, "secret1");
    EXPECT_TRUE(shown("chgPasswordpanel"));
    answer(sent, replyWith(R"({"action":"change_password","result":true,"info":"ok"})").get());
    EXPECT_EQ(tipText(hall), "密码修改成功！");
    EXPECT_EQ(GlobalUserData::Instance()->m_strPassword, "newpass1");
    EXPECT_FALSE(shown("chgPasswordpanel"));
    EXPECT_TRUE(shown("userpanel"));
}

// The remembered password of "player01" changes only when remembering is switched on and the
// remembered account is "player01". Otherwise the record changes but the store keeps "secret1".
TEST_F(AccountHallTest, AChangedPasswordReplacesTheRememberedOneOfThisAccountOnly) {
    const struct {
        bool remember;
        const char* rememberedAccount;
        const char* rememberedAfter;
    } cases[] = {
        {true, "player01", "newpass1"},
        {true, "someone", "secret1"},
        {false, "player01", "secret1"},
    };
    engine::UserDefault* defaults = engine::UserDefault::getInstance();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.rememberedAccount) + (c.remember ? " remembered" : ""));
        // A fresh store each round, so one case's update cannot satisfy the next. The raw pointer
        // stays valid because the shared slot owns the store until the next setShared.
        auto store = std::make_unique<ProcessCredentialStore>();
        CredentialStore* remembered = store.get();
        remembered->set("player01", "secret1");
        CredentialStore::setShared(std::move(store));
        defaults->setBoolForKey(LoginLayer::kRememberPasswordKey, c.remember);
        defaults->setStringForKey(LoginLayer::kUsernameKey, c.rememberedAccount);
        GlobalUserData::Instance()->m_strPassword = "secret1";
        type({{kOldPassword, "secret1"},
              {kNewPassword, "newpass1"},
              {kNewPasswordAgain, "newpass1"}});
        main(132);
        answer(last("change_password"),
               replyWith(R"({"action":"change_password","result":true,"info":"ok"})").get());
        EXPECT_EQ(GlobalUserData::Instance()->m_strPassword, "newpass1");
        EXPECT_EQ(remembered->get("player01"), c.rememberedAfter);
    }
    // The shared store is taken away so later tests do not see this test's remembered password.
    CredentialStore::setShared(nullptr);
}

// The granted coin is added to the score and to the coin label: 1000 + 0 = 1000 and 1000 + 500 =
// 1500.
TEST_F(AccountHallTest, ABindingStoresTheNumberSentAndAddsTheCoinsGranted) {
    const struct {
        std::int64_t coin;
        std::int64_t scoreAfter;
    } cases[] = {{0, 1000}, {500, 1500}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.coin);
        GlobalUserData* user = GlobalUserData::Instance();
        user->m_strPhone.clear();
        // The score and the phone are reset each round, so the second case starts from 1000 again
        // rather than 1000 plus the first case's grant.
        hall->updateUserInfo("score", "1000");
        main(21);
        main(102);
        type({{kBindPassword, "secret1"}, {kBindPhone, "13800138000"}, {kBindSmsCode, "0000"}});
        main(122);
        const SentRequest sent = last("bindingmb");
        // The boxes are emptied before the reply comes.
        main(121);
        answer(sent, replyWith(R"({"action":"bindingmb","result":true,"info":"绑定成功","coin":)" +
                               std::to_string(c.coin) + "}")
                         .get());
        EXPECT_EQ(user->m_strPhone, "13800138000");
        EXPECT_EQ(user->m_lScore, c.scoreAfter);
        EXPECT_EQ(hall->coinLabel()->getString(), std::to_string(c.scoreAfter));
        EXPECT_EQ(tipText(hall), "绑定成功");
        EXPECT_FALSE(shown("bdmobilepanel"));
    }
    // Refused: a new code picture and the server's text; nothing stored.
    GlobalUserData::Instance()->m_strPhone.clear();
    main(102);
    sender->clear();
    // A refused binding fetches one new code picture, shows the server's text and stores no
    // number.
    reply(R"({"action":"bindingmb","result":false,"info":"验证码错误"})");
    EXPECT_EQ(tipText(hall), "验证码错误");
    EXPECT_EQ(sender->tagged(NetImage::kRequestTag).size(), 1u);
    EXPECT_EQ(GlobalUserData::Instance()->m_strPhone, "");
}

// Code replies report to their own panel. machinereset_password refusals keep the picture, since
// device reset uses no picture code.
TEST_F(AccountHallTest, CodeRepliesTellTheirPanelAndRefusalsFetchANewPicture) {
    const struct {
        const char* action;
        bool resetPanel;  // else the registration panel
        bool refreshesPicture;
    } cases[] = {
        {"prereg", false, true},
        {"prerest_password", true, true},
        {"rest_password", true, true},
        {"machinereset_password", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        const std::string action = c.action;
        if (c.resetPanel) {
            hall->onFindPasswordClicked(nullptr);
        } else {
            hall->onRegClicked(nullptr);
        }
        reply(R"({"action":")" + action + R"(","result":true,"info":"已发送"})");
        EXPECT_EQ(tipText(hall), "已发送");
        sender->clear();
        reply(R"({"action":")" + action + R"(","result":false,"info":"验证码错误"})");
        EXPECT_EQ(tipText(hall), "验证码错误");
        EXPECT_EQ(sender->tagged(NetImage::kRequestTag).size(), c.refreshesPicture ? 1u : 0u);
        // Once the panel is closed, a success tells nothing.
        press(&LoginLayer::onCloseRegClicked, LoginLayer::kCloseRegPanel);
        press(&LoginLayer::onCloseRegClicked, LoginLayer::kCloseResetPwdPanel);
        ::removeTip(hall);
        reply(R"({"action":")" + action + R"(","result":true,"info":"已发送"})");
        EXPECT_EQ(tipText(hall), kNoTip);
    }
}

// A refused registration shows the server's text, fetches one new picture and stays on the first
// start.
TEST_F(AccountHallTest, ARegistrationSignsTheNewAccountIn) {
    hall->onRegClicked(nullptr);
    type({{kRegAccount, "player02"},
          {kRegNickname, "玩家二"},
          {kRegPassword, "pass02"},
          {kRegPasswordAgain, "pass02"}});
    press(&LoginLayer::onRegOKClicked, 31);
    const SentRequest sent = last("reg");
    sender->clear();
    answer(sent, replyWith(R"({"action":"reg","result":false,"info":"帐号已存在"})").get());
    EXPECT_EQ(tipText(hall), "帐号已存在");
    EXPECT_EQ(sender->tagged(NetImage::kRequestTag).size(), 1u);
    EXPECT_TRUE(hall->isFirstStart());

    // The success fills the record from "info". "4294967295" is the largest unsigned 32-bit value
    // and must arrive whole in m_dwUserID. The password is the "pass02" that was sent, since the
    // reply carries none.
    answer(sent, replyWith(R"({"action":"reg","result":true,"info":{"Nickname":"玩家二",)"
                           R"("Accounts":"player02","UserID":"4294967295","FaceID":"13",)"
                           R"("Gender":"0","Score":"2000","InsureScore":"0"}})")
                     .get());
    GlobalUserData* user = GlobalUserData::Instance();
    EXPECT_FALSE(shown("regPanel"));
    EXPECT_EQ(user->m_strNickname, "玩家二");
    EXPECT_EQ(user->m_strAccount, "player02");
    EXPECT_EQ(user->m_strPassword, "pass02");
    EXPECT_EQ(user->m_dwUserID, 4294967295u);
    EXPECT_EQ(user->m_dwFaceID, 13u);
    EXPECT_EQ(user->m_lScore, 2000);
    // setup(first start false, delayed login false) signs in with the new account at once;
    // with no login server in the settings here, that ends in the network tip.
    EXPECT_FALSE(hall->isFirstStart());
    EXPECT_EQ(tipText(hall), kNetworkFailure);
}

// Every case must show kUnreadable for three seconds, log exactly one line, and leave the password
// and phone unchanged. The cases cover: a result that is not a boolean or is missing, a reply that
// is not an object, an "info" of the wrong type, a registration "info" without all fields, and a
// binding whose "coin" is missing or a string.
TEST_F(AccountHallTest, RepliesThatCannotBeReadShowTheLoginFailureForThreeSeconds) {
    const std::string cases[] = {
        "not json",
        R"({"action":"unknown","result":true,"info":"x"})",
        R"({"action":"changeavatar","result":"true","info":"x"})",
        R"({"action":"change_password","info":"x"})",
        R"({"action":"prereg","result":false,"info":5})",
        R"({"action":"reg","result":true,"info":"not an object"})",
        // A user id that is no unsigned 32-bit number.
        (R"({"action":"reg","result":true,"info":{"Nickname":"n","Accounts":"a","UserID":"-1",)"
         R"("FaceID":"1","Gender":"0","Score":"0","InsureScore":"0"}})"),
        R"({"action":"reg","result":true,"info":{"Nickname":"n","Accounts":"a"}})",
        R"({"action":"bindingmb","result":true,"info":"ok"})",
        R"({"action":"bindingmb","result":true,"info":"ok","coin":"500"})",
        R"(["action","reg"])",
        // Two megabytes of opening brackets, deep enough to run a recursive parser off the
        // stack, and a reply whose "info" nests past the readers' limit.
        std::string(2 * 1000 * 1000, '['),
        R"({"action":"changeavatar","result":true,"info":)" + std::string(65, '[') +
            std::string(65, ']') + "}",
    };
    GlobalUserData* user = GlobalUserData::Instance();
    for (const std::string& json : cases) {
        SCOPED_TRACE(json.substr(0, 80));
        // Each case starts with no tip and no removal timer pending, so the timing checks below
        // see only this reply's tip.
        clearTip();
        // Captured per case, because an unreadable reply must not apply any part of a reply, such
        // as a password change.
        const std::string passwordBefore = user->m_strPassword;
        test_support::StandardOutputCapture log;
        reply(json);
        EXPECT_EQ(tipText(hall), kUnreadable);
        // Exactly one log line per reply, whatever its size or depth.
        EXPECT_EQ(log.lines().size(), 1u) << log.text();
        EXPECT_EQ(user->m_strPassword, passwordBefore);
        EXPECT_EQ(user->m_strPhone, "");
        // The unreadable tip is still shown at 2.9 s and gone by 3.1 s.
        advance(2.9f);
        EXPECT_EQ(tipText(hall), kUnreadable);
        advance(0.2f);
        EXPECT_EQ(tipText(hall), kNoTip);
    }
}

// The registration panel is opened and closed first, so the prereg success finds no open panel to
// report to.
TEST_F(AccountHallTest, RepliesThatNeedNothingLeaveTheHallAsItWas) {
    hall->onRegClicked(nullptr);
    press(&LoginLayer::onCloseRegClicked, LoginLayer::kCloseRegPanel);
    for (const char* json :
         {R"({"action":"login","result":true,"info":"x"})", R"({"action":"get_userinfo"})",
          R"({"action":"prereg","result":true,"info":"已发送"})"}) {
        SCOPED_TRACE(json);
        reply(json);
        EXPECT_EQ(tipText(hall), kNoTip);
    }
    // A null response is ignored: no tip and nothing else.
    hall->onHttpRequestCompleted(nullptr, nullptr);
    EXPECT_EQ(tipText(hall), kNoTip);
}

// The payment order reply hides the loading indicator either way. Only a refusal shows the
// server's text.
TEST_F(AccountHallTest, APaymentOrderReplyHidesTheLoadingAndTellsARefusal) {
    for (const bool result : {true, false}) {
        SCOPED_TRACE(result);
        ::removeTip(hall);
        hall->loadingBatch()->setVisible(true);
        reply(std::string(R"({"action":"foxcoon_pay_order","result":)") +
              (result ? "true" : "false") + R"(,"info":"支付失败"})");
        EXPECT_FALSE(hall->loadingBatch()->isVisible());
        EXPECT_EQ(tipText(hall), result ? kNoTip : "支付失败");
    }
}

// Tag 4 on this handler leaves the panel in place; only tag 5 closes it.
TEST_F(AccountHallTest, TheSmsPaymentPanelClosesWithItsOwnTagOnly) {
    engine::Node* panel = hall->boundNode("messagepaypanel");
    hall->addChild(panel);
    press(&LoginLayer::onChangeInfoClicked, 4);
    EXPECT_TRUE(shown("messagepaypanel"));
    press(&LoginLayer::onChangeInfoClicked, 5);
    EXPECT_FALSE(shown("messagepaypanel"));
}

// The network tip replaces the loading-ring tip and lives two seconds: present at 1.9 s, gone by
// 2.1 s.
TEST_F(AccountHallTest, AFailedTransferShowsTheNetworkTipForTwoSecondsAndHidesTheLoading) {
    hall->loadingBatch()->setVisible(true);
    showTip(hall, "wait", kTipKindLoadingRing);
    hall->onHttpRequestCompleted(nullptr, failedTransfer().get());
    EXPECT_EQ(tipText(hall), kNetworkFailure);
    EXPECT_FALSE(hall->loadingBatch()->isVisible());
    advance(1.9f);
    EXPECT_EQ(tipText(hall), kNetworkFailure);
    advance(0.2f);
    EXPECT_EQ(tipText(hall), kNoTip);
}

// ---- Code pictures ------------------------------------------------------------------------------

class NetImageTest : public AccountHallTest {
  protected:
    // adopt takes over the reference the create call returned, so the fixture is the only owner
    // (the count of 1 is checked below). The empty address means nothing is fetched at creation;
    // the true makes the picture tappable.
    void SetUp() override {
        AccountHallTest::SetUp();
        if (HasFatalFailure()) return;
        image = engine::RefPtr<NetImage>::adopt(NetImage::create("", true));
    }
    void TearDown() override {
        // The picture is released before the base teardown, while the sender and interface it used
        // still exist.
        image = nullptr;
        AccountHallTest::TearDown();
    }

    engine::RefPtr<NetImage> image;
};

TEST_F(NetImageTest, AFetchedPictureIsShownAndATapFetchesAgain) {
    ASSERT_TRUE(image);
    EXPECT_EQ(image->getReferenceCount(), 1u);
    EXPECT_TRUE(sender->sent().empty());
    image->fetch(kEndpoint);
    ASSERT_EQ(sender->sent().size(), 1u);
    const SentRequest fetch = sender->sent()[0];
    EXPECT_EQ(fetch.request->getTag(), "verifyCode");
    EXPECT_TRUE(fetch.immediate);
    EXPECT_EQ(fetch.timeoutSeconds, 3);
    // One fetch is counted as pending until its reply comes.
    EXPECT_EQ(image->pendingFetches(), 1);

    // The reply builds a menu at the picture's origin with one item the size of the decoded image
    // (100 × 40 here). Activating that item fetches again.
    answer(fetch, replyWith(png(100, 40)).get());
    EXPECT_EQ(image->pendingFetches(), 0);
    auto* menu = dynamic_cast<engine::Menu*>(image->shownNode());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->getParent(), image.get());
    EXPECT_EQ(menu->getPosition(), engine::Vec2::ZERO);
    ASSERT_EQ(menu->getChildrenCount(), 1u);
    auto* item = dynamic_cast<engine::MenuItemSprite*>(menu->getChildren().at(0));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->getContentSize(), engine::Size(100, 40));

    item->activate();
    ASSERT_EQ(sender->sent().size(), 2u);
    EXPECT_EQ(sender->sent()[1].request->getUrl(), kEndpoint);
    EXPECT_EQ(sender->sent()[1].field("doaction"), "getcode");
}

// A failed transfer leaves the previous picture shown, while a body that is not an image logs the
// decode failure and removes the picture.
TEST_F(NetImageTest, AFailedTransferKeepsThePictureAndABodyThatIsNoImageEmptiesIt) {
    image->fetch(kEndpoint);
    answer(sender->sent().back(), replyWith(png(100, 40)).get());
    engine::Node* first = image->shownNode();
    ASSERT_NE(first, nullptr);
    image->fetch(kEndpoint);
    answer(sender->sent().back(), failedTransfer().get());
    EXPECT_EQ(image->shownNode(), first);

    image->fetch(kEndpoint);
    test_support::StandardOutputCapture log;
    answer(sender->sent().back(), replyWith("<html>busy</html>").get());
    EXPECT_NE(log.text().find("NetImage initWithImageData failed!"), std::string::npos);
    EXPECT_EQ(image->shownNode(), nullptr);
    EXPECT_EQ(image->getChildrenCount(), 0u);
}

// The plain picture fetches once at creation and once more by fetch(). The replies come in reverse
// order, so the picture shown is that of the last reply to arrive (100 × 40), not that of the last
// request. Only one child remains.
TEST_F(NetImageTest, TwoFetchesLeaveOnePictureAndAPlainImageShowsItsSprite) {
    const auto plain = engine::RefPtr<NetImage>::adopt(NetImage::create(kEndpoint, false));
    ASSERT_EQ(sender->sent().size(), 1u);
    plain->fetch(kEndpoint);
    ASSERT_EQ(sender->sent().size(), 2u);
    answer(sender->sent()[1], replyWith(png(90, 30)).get());
    answer(sender->sent()[0], replyWith(png(100, 40)).get());
    EXPECT_EQ(plain->getChildrenCount(), 1u);
    auto* sprite = dynamic_cast<engine::Sprite*>(plain->shownNode());
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getContentSize(), engine::Size(100, 40));
}

// After cancelRequest the reply is ignored. After the fixture drops the only reference, a late
// reply is logged as dropped.
TEST_F(NetImageTest, RepliesAfterCancelOrReleaseAreDropped) {
    image->fetch(kEndpoint);
    image->cancelRequest();
    EXPECT_EQ(image->pendingFetches(), 0);
    answer(sender->sent().back(), replyWith(png(100, 40)).get());
    EXPECT_EQ(image->shownNode(), nullptr);

    image->fetch(kEndpoint);
    const SentRequest late = sender->sent().back();
    image = nullptr;
    test_support::StandardOutputCapture log;
    answer(late, replyWith(png(100, 40)).get());
    EXPECT_NE(log.text().find("dropped"), std::string::npos) << log.text();
}

// On the screen, cancelRequest runs the exit handling first. The callback sees the fetch still
// pending, and afterwards the node is not running and nothing is pending.
TEST_F(NetImageTest, ACancelOnTheScreenRunsTheNodesExitHandlingFirst) {
    hall->addChild(image.get());
    ASSERT_TRUE(image->isRunning());
    int exits = 0;
    bool droppedBeforeExit = true;
    image->setOnExitCallback([&] {
        ++exits;
        droppedBeforeExit = image->pendingFetches() == 0;
    });
    image->fetch(kEndpoint);
    image->cancelRequest();
    EXPECT_EQ(exits, 1);
    EXPECT_FALSE(droppedBeforeExit);  // the exit handling comes first
    EXPECT_FALSE(image->isRunning());
    EXPECT_EQ(image->pendingFetches(), 0);
    answer(sender->sent().back(), replyWith(png(100, 40)).get());
    EXPECT_EQ(image->shownNode(), nullptr);

    // Off the screen there is no exit handling to run.
    image->removeFromParent();
    exits = 0;
    image->cancelRequest();
    EXPECT_EQ(exits, 0);
}

TEST_F(NetImageTest, TheHallsThreePicturesSitOnTheirPanels) {
    const struct {
        NetImage* image;
        const char* panel;
        engine::Vec2 position;
        float scale;
    } cases[] = {
        {hall->regCodeImage(), "regPanel", {540, 459}, 1.0f},
        {hall->bindCodeImage(), "bdmobilepanel", {335, 285}, 1.0f},
        {hall->resetCodeImage(), "resetpwdpanel", {214, 165}, 0.8f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.panel);
        ASSERT_NE(c.image, nullptr);
        EXPECT_EQ(c.image->getParent(), hall->boundNode(c.panel));
        EXPECT_EQ(c.image->getPosition(), c.position);
        EXPECT_FLOAT_EQ(c.image->getScale(), c.scale);
        EXPECT_TRUE(c.image->isClickable());
        // Held by the layer and by its panel.
        EXPECT_EQ(c.image->getReferenceCount(), 2u);
    }
}

// The hall replaced while a reply and a picture are on their way: both are dropped, and the
// layer's pictures go exactly once with it.
TEST_F(NetImageTest, RepliesAfterTheHallIsGoneAreDropped) {
    hall->onRegClicked(nullptr);
    type({{kRegAccount, "player03"},
          {kRegNickname, "三"},
          {kRegPassword, "pass03"},
          {kRegPasswordAgain, "pass03"}});
    // Sends the registration; opening the panel has already fetched a code picture. Both are
    // answered after the hall is gone.
    press(&LoginLayer::onRegOKClicked, 31);
    const SentRequest registration = last("reg");
    const SentRequest picture = last(NetImage::kRequestTag);
    const engine::RefPtr<NetImage> regImage(hall->regCodeImage());
    engine::RefPtr<engine::Node> regPanel(hall->boundNode("regPanel"));

    // Running an empty scene removes the hall. Draining the current pool releases references still
    // held there, so the counts below show only real owners.
    test_support::runSceneNow(engine::Scene::create());
    engine::PoolManager::getInstance()->getCurrentPool()->clear();
    hall = nullptr;
    // Only this test holds the panel now, and the panel and the test the picture.
    EXPECT_EQ(regPanel->getReferenceCount(), 1u);
    // The picture is still held by the panel and the test, so the layer let go of it exactly once.
    // Releasing the panel leaves the test as its only owner.
    EXPECT_EQ(regImage->getReferenceCount(), 2u);
    regPanel = nullptr;
    EXPECT_EQ(regImage->getReferenceCount(), 1u);

    test_support::StandardOutputCapture log;
    // The registration reply has no hall to go to and is logged as dropped; the picture is still
    // alive and shows its reply.
    answer(registration, replyWith(R"({"action":"reg","result":false,"info":"帐号已存在"})").get());
    answer(picture, replyWith(png(100, 40)).get());
    const std::string text = log.text();
    EXPECT_NE(text.find("LoginLayer: an account reply arrived after the hall was gone; dropped"),
              std::string::npos)
        << text;
    // The picture outlives the layer here, so it shows its reply.
    EXPECT_NE(regImage->shownNode(), nullptr);
}

// Every path that handles a secret is run: registration, password change, device reset, binding
// code and binding, failed transfers for each, and a change_password success. The log must then
// contain no password, no derived serial and no configured identifier.
TEST_F(AccountHallTest, NoPasswordOrSerialReachesTheLog) {
    Native_natv::sharedInstance()->setConfiguredDeviceIdentifier("0123456789ABCDEF01234");
    test_support::StandardOutputCapture log;
    hall->onRegClicked(nullptr);
    type({{kRegAccount, "player04"},
          {kRegNickname, "四"},
          {kRegPassword, "regSecret4"},
          {kRegPasswordAgain, "regSecret4"}});
    press(&LoginLayer::onRegOKClicked, 31);
    type({{kOldPassword, "secret1"},
          {kNewPassword, "newSecret4"},
          {kNewPasswordAgain, "newSecret4"},
          {kResetAccount, "player04"},
          {kResetPassword, "resetSecret4"},
          {kResetPasswordAgain, "resetSecret4"},
          {kBindPassword, "regSecret4"},
          {kBindPhone, "13800138000"},
          {kBindSmsCode, "0000"},
          {kBindImageCode, "1234"}});
    main(132);
    main(142);
    main(120);
    main(122);
    const std::string serial = last("machinereset_password").field("machineserial");
    // Each recorded request gets a failed transfer, so the failure handling of every action also
    // runs while the log is captured.
    for (const SentRequest& sent : sender->sent()) answer(sent, failedTransfer().get());
    reply(R"({"action":"change_password","result":true,"info":"ok"})");
    const std::string text = log.text();
    for (const std::string& secret :
         {std::string("regSecret4"), std::string("newSecret4"), std::string("resetSecret4"),
          std::string("secret1"), serial, std::string("0123456789ABCDEF01234")}) {
        EXPECT_EQ(text.find(secret), std::string::npos) << secret;
    }
}

}  // namespace
