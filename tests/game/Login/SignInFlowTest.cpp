// The sign-in panel: how a hall starts (boxes, toggles, and whether a session starts now,
// after 2.0 s or never), the remembered account and where its password goes, the move of an
// old clear-text password, the toggles, the checks of the sign-in button, its mask, and
// signing out, and the password a change leaves in the sign-in panel.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/RefPtr.h"
#include "engine/core/UserDefault.h"
#include "engine/scene/MenuItemImage.h"
#include "engine/scene/SpriteBatchNode.h"
#include "game/Login/AccountInterface.h"
#include "game/Login/CredentialStore.h"
#include "game/Login/LoginLayer.h"
#include "game/Net/GlobalUserData.h"
#include "game/Net/MD5.h"
#include "tests/game/Login/AccountTestSupport.h"
#include "tests/game/Login/SignInFixture.h"

namespace {

using hall_test::SignInTest;
using namespace servers;

// Where the toggles are (the program's scene file).
constexpr float kRememberX = 640;
constexpr float kAutoLoginX = 820;
constexpr float kTogglesY = 285;

// The engine's user defaults, which the fixture keeps under the scratch home; tests write keys
// here before a hall starts and read them back after taps and sign-ins.
engine::UserDefault* defaults() { return engine::UserDefault::getInstance(); }

// A null node or a node that is not a MenuItemImage reads as unselected, so a missing toggle fails
// an expectation of true instead of crashing the test.
bool selected(engine::Node* item) {
    auto* image = dynamic_cast<engine::MenuItemImage*>(item);
    return image != nullptr && image->isSelected();
}

// Clears the account interface before the harness tears down, because the changed-password test
// installs one for all of its cases.
class SignInFlowTest : public SignInTest {
  protected:
    void TearDown() override {
        clearAccountInterface();
        SignInTest::TearDown();
    }
};

TEST_F(SignInFlowTest, AHallStartsFromTheSettingsAndTheUserRecord) {
    // Now: the hall connects within the watchdog right after it starts. AfterTwoSeconds: nothing
    // by 1.9 s, a connection by 2.1 s. Never: nothing even at 2.5 s.
    enum class Session { Now, AfterTwoSeconds, Never };
    struct Case {
        const char* name;
        std::optional<bool> remember;  // unset: the default
        std::optional<bool> autoLogin;
        const char* rememberedAccount;  // "username" and the credential store
        const char* rememberedPassword;
        const char* recordAccount;  // still signed in (back from a table, registered)
        const char* recordPassword;
        bool delayed;
        const char* accountBox;
        const char* passwordBox;
        bool rememberSelected;
        bool autoSelected;
        Session session;
    };
    const std::vector<Case> cases = {
        {"first launch", {}, {}, "", "", "", "", false, "", "", true, false, Session::Never},
        {"remembered, automatic", true, true, "ann", "pw1", "", "", false, "ann", "pw1", true, true,
         Session::Now},
        {"remembered, by hand", true, false, "ann", "pw1", "", "", false, "ann", "pw1", true, false,
         Session::Never},
        {"automatic without a password", true, true, "ann", "", "", "", false, "ann", "", true,
         true, Session::Never},
        {"back from a table", true, false, "ann", "pw1", "bob", "secret", true, "bob", "secret",
         true, false, Session::AfterTwoSeconds},
        {"back from a table, nothing remembered", false, true, "", "", "bob", "secret", true, "",
         "", false, false, Session::AfterTwoSeconds},
        {"registered just now",
         {},
         {},
         "",
         "",
         "bob",
         "secret",
         false,
         "bob",
         "secret",
         true,
         false,
         Session::Now},
        {"remember off", false, true, "ann", "pw1", "", "", false, "", "", false, false,
         Session::Never},
    };
    // All cases share one fixture, so each case rewrites every input (both toggle keys, the
    // username, the store and the user record) before building its hall.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both keys are deleted first, so an unset optional means the layer's own default and not
        // the value a previous case left behind.
        defaults()->deleteValueForKey(LoginLayer::kRememberPasswordKey);
        defaults()->deleteValueForKey(LoginLayer::kAutoLoginKey);
        if (c.remember) defaults()->setBoolForKey(LoginLayer::kRememberPasswordKey, *c.remember);
        if (c.autoLogin) defaults()->setBoolForKey(LoginLayer::kAutoLoginKey, *c.autoLogin);
        defaults()->setStringForKey(LoginLayer::kUsernameKey, c.rememberedAccount);
        store->secrets.clear();
        // Only a non-empty remembered password goes into the store; the store was cleared above,
        // so an empty one leaves the account with no secret at all.
        if (*c.rememberedPassword) store->secrets[c.rememberedAccount] = c.rememberedPassword;
        GlobalUserData* user = GlobalUserData::Instance();
        // A non-empty record account stands for a player who is still signed in, such as one back
        // from a table or just registered.
        user->m_strAccount = c.recordAccount;
        user->m_strPassword = c.recordPassword;

        // Not a first start; `delayed` selects the delayed login, which the two back-from-a-table
        // cases use and which waits 2.0 s before connecting.
        runHall(false, c.delayed);
        ASSERT_NE(hall, nullptr);
        EXPECT_STREQ(hall->loginAccountBox()->getText(), c.accountBox);
        EXPECT_STREQ(hall->loginPasswordBox()->getText(), c.passwordBox);
        EXPECT_EQ(selected(hall->boundNode("rememberPasswordBtn")), c.rememberSelected);
        EXPECT_EQ(selected(hall->boundNode("autoLoginBtn")), c.autoSelected);
        // The loading ring shows exactly when a session will start, whether now or after the
        // delay.
        EXPECT_EQ(hall->loadingBatch()->isVisible(), c.session != Session::Never);
        switch (c.session) {
            case Session::Now:
                EXPECT_TRUE(accept());
                break;
            case Session::AfterTwoSeconds:
                // 1.9 s of virtual time plus a 100 ms wait must bring no connection; 0.2 s more
                // makes 2.1 s, past the 2.0 s delay, and the hall must connect.
                advance(1.9);
                EXPECT_FALSE(accept(std::chrono::milliseconds(100)));
                advance(0.2);
                EXPECT_TRUE(accept());
                break;
            case Session::Never:
                advance(2.5);
                EXPECT_FALSE(accept(std::chrono::milliseconds(100)));
                break;
        }
        // `logon` is set only when accept() read one. The request must name the record's account
        // as the hall left it, so "remembered, automatic" passes only if the hall copied "ann"
        // into the empty record.
        if (c.session != Session::Never && logon) {
            EXPECT_EQ(readLogonRequest(*logon).account, user->m_strAccount);
        }
        // Dropping the connection and the read logon keeps the next case's accept() and account
        // check from seeing this case's session.
        peer.reset();
        logon.reset();
    }
}

TEST_F(SignInFlowTest, AnAcceptedSignInIsRememberedOnlyWhenRememberIsOn) {
    // The settings directory under the scratch home; every regular file below it is read back to
    // check what the settings hold.
    const std::string defaultsFile = home.path("XDG_CONFIG_HOME");
    for (const bool remember : {true, false}) {
        SCOPED_TRACE(remember ? "remember on" : "remember off");
        defaults()->setBoolForKey(LoginLayer::kRememberPasswordKey, remember);
        defaults()->setStringForKey(LoginLayer::kUsernameKey, "old");
        store->secrets = {{"old", "oldpw"}};
        store->calls.clear();
        // Forgetting the user record keeps the hall from starting out signed in as the previous
        // iteration's account.
        forgetUser();
        runHall();
        signIn("bob", "s3cret-pw");
        ASSERT_TRUE(accept());
        serveSuccess(reply(), everyRoom());
        // Flushing writes the settings to disk before the file contents are inspected below.
        defaults()->flush();

        // With remember off the username stays "old": an accepted sign-in rewrites it only when
        // remember is on.
        EXPECT_EQ(defaults()->getStringForKey(LoginLayer::kUsernameKey), remember ? "bob" : "old");
        if (remember) {
            // Exactly one store call, "set bob", and no erase of "old", is expected when
            // remembering.
            EXPECT_EQ(store->calls, std::vector<std::string>{"set bob"});
            EXPECT_EQ(store->secrets["bob"], "s3cret-pw");
        } else {
            EXPECT_TRUE(store->calls.empty());
        }
        EXPECT_EQ(store->secrets["old"], "oldpw");  // nothing earlier is forgotten
        // The settings file never holds the password.
        std::string settingsText;
        // Each file's text is read through `home`, which takes a path relative to the scratch
        // root, so the home prefix is cut from the full path.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(defaultsFile)) {
            if (entry.is_regular_file())
                settingsText += home.read(entry.path().string().substr(home.path().size()));
        }
        // Finding the remember key proves the files read really are the settings, so the missing
        // password below is a real check and not an empty read.
        EXPECT_NE(settingsText.find("rememberPassword"), std::string::npos);
        EXPECT_EQ(settingsText.find("s3cret-pw"), std::string::npos);
        peer.reset();
    }
}

TEST_F(SignInFlowTest, AClearTextPasswordOfTheSettingsMovesToTheStoreOnceAndIsDeleted) {
    struct Case {
        const char* name;
        const char* account;
        bool remember;
        const char* expectedBox;
        std::vector<std::string> calls;
    };
    // Remember off still moves the legacy password into the store (set carol) but leaves the box
    // empty; with no account nothing is moved. In every case the key is deleted.
    const std::vector<Case> cases = {
        {"with its account", "carol", true, "legacy-pw", {"set carol"}},
        {"remember off", "carol", false, "", {"set carol"}},
        {"without an account", "", true, "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store->secrets.clear();
        store->calls.clear();
        defaults()->setBoolForKey(LoginLayer::kRememberPasswordKey, c.remember);
        defaults()->setStringForKey(LoginLayer::kUsernameKey, c.account);
        // The legacy key is written and flushed before the hall starts, so the hall finds it on
        // load.
        defaults()->setStringForKey(LoginLayer::kLegacyPasswordKey, "legacy-pw");
        defaults()->flush();
        runHall();
        // The "(gone)" fallback comes back only when the key no longer exists.
        EXPECT_EQ(defaults()->getStringForKey(LoginLayer::kLegacyPasswordKey, "(gone)"), "(gone)");
        EXPECT_EQ(store->calls, c.calls);
        EXPECT_STREQ(hall->loginPasswordBox()->getText(), c.expectedBox);
        // The next hall finds the key gone and moves nothing again.
        runHall();
        // The same call list as before: the second hall found no legacy key and called the store
        // again for nothing.
        EXPECT_EQ(store->calls, c.calls);
        EXPECT_STREQ(hall->loginPasswordBox()->getText(), c.expectedBox);
    }
}

TEST_F(SignInFlowTest, TheTogglesFlipTheirSettingAndTheirLook) {
    struct Case {
        const char* key;
        const char* member;
        float x;
        bool initially;
    };
    // Remember starts on and auto sign-in starts off in this fixture's fresh settings.
    const Case cases[] = {
        {LoginLayer::kRememberPasswordKey, "rememberPasswordBtn", kRememberX, true},
        {LoginLayer::kAutoLoginKey, "autoLoginBtn", kAutoLoginX, false}};
    runHall();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(selected(hall->boundNode(c.member)), c.initially);
        tap(c.x, kTogglesY);
        // The fallback is the initial value, so a key the tap never wrote reads as unchanged and
        // fails the check.
        EXPECT_EQ(defaults()->getBoolForKey(c.key, c.initially), !c.initially);
        EXPECT_EQ(selected(hall->boundNode(c.member)), !c.initially);
        tap(c.x, kTogglesY);
        // Here the fallback is the flipped value, so the second tap must write the setting back
        // rather than delete it.
        EXPECT_EQ(defaults()->getBoolForKey(c.key, !c.initially), c.initially);
        EXPECT_EQ(selected(hall->boundNode(c.member)), c.initially);
    }
}

// Where the credential store keeps nothing across runs, the player hears so once per run: when
// the remembered account comes back without its password, or on turning on a toggle that needs
// the password kept. Where it keeps, nothing is said.
TEST_F(SignInFlowTest, APasswordThatWillNotOutliveTheRunIsSaidSoOnce) {
    // The notice the hall shows when the store keeps nothing across runs.
    constexpr const char* kNotKept = "本机不能保存密码，每次启动需重新输入密码";
    enum class Trigger { kAccountWithoutPassword, kRememberTurnedOn, kAutoTurnedOn };
    struct Case {
        const char* name;
        bool storeKeeps;
        Trigger trigger;
        const char* firstTip;
    };
    const Case cases[] = {
        {"an account without its password, store forgets", false, Trigger::kAccountWithoutPassword,
         kNotKept},
        {"remember turned on, store forgets", false, Trigger::kRememberTurnedOn, kNotKept},
        {"auto sign-in turned on, store forgets", false, Trigger::kAutoTurnedOn, kNotKept},
        {"an account without its password, store keeps", true, Trigger::kAccountWithoutPassword,
         "(no tip)"},
        {"remember turned on, store keeps", true, Trigger::kRememberTurnedOn, "(no tip)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new store whose `keeps` is set before the hall asks; the shared slot
        // owns it and `store` only points at it.
        auto fresh = std::make_unique<hall_test::RecordingCredentialStore>();
        fresh->keeps = c.storeKeeps;
        store = fresh.get();
        CredentialStore::setShared(std::move(fresh));
        // Remember starts off only for the case whose trigger turns it on by a tap.
        const bool rememberAtStart = c.trigger != Trigger::kRememberTurnedOn;
        defaults()->setBoolForKey(LoginLayer::kRememberPasswordKey, rememberAtStart);
        defaults()->setBoolForKey(LoginLayer::kAutoLoginKey, false);
        // The remembered account "bob" has no secret in the new store, which sets off the
        // account-without-password trigger; the other cases remember no account.
        defaults()->setStringForKey(LoginLayer::kUsernameKey,
                                    c.trigger == Trigger::kAccountWithoutPassword ? "bob" : "");
        forgetUser();
        runHall();
        if (c.trigger == Trigger::kRememberTurnedOn) tap(kRememberX, kTogglesY);
        if (c.trigger == Trigger::kAutoTurnedOn) tap(kAutoLoginX, kTogglesY);
        // The notice lasts 3 s: still shown at 2.9 s and gone by 3.1 s.
        EXPECT_EQ(tip(), c.firstTip);
        advance(2.9);
        EXPECT_EQ(tip(), c.firstTip);
        advance(0.2);
        EXPECT_EQ(tip(), "(no tip)");
        // Once per run: the toggles off and on again, a sign-in, and a new hall whose remembered
        // account has no password say nothing more.
        for (const float toggle : {kRememberX, kAutoLoginX}) {
            tap(toggle, kTogglesY);
            tap(toggle, kTogglesY);
            if (!defaults()->getBoolForKey(toggle == kRememberX ? LoginLayer::kRememberPasswordKey
                                                                : LoginLayer::kAutoLoginKey,
                                           false))
                tap(toggle, kTogglesY);
        }
        EXPECT_EQ(tip(), "(no tip)");
        // A full successful sign-in must not bring the notice back either.
        signIn();
        ASSERT_TRUE(accept());
        serveSuccess(reply(), everyRoom());
        ASSERT_TRUE(onLayer("mainPanel"));
        EXPECT_EQ(tip(), "(no tip)");
        peer.reset();
        // Clearing the secrets leaves bob, remembered by the sign-in, without a password. Auto
        // sign-in is turned off so the new hall does not start a session at once.
        store->secrets.clear();
        defaults()->setBoolForKey(LoginLayer::kAutoLoginKey, false);
        forgetUser();
        runHall();
        EXPECT_EQ(tip(), "(no tip)");
    }
}

TEST_F(SignInFlowTest, EmptyBoxesAreToldForOneAndAHalfSecondsAndStartNothing) {
    struct Case {
        const char* account;
        const char* password;
        const char* tip;
    };
    const Case cases[] = {{"", "pw", "请填写登陆用户名"}, {"bob", "", "请填写登陆密码"}};
    runHall();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tip);
        signIn(c.account, c.password);
        EXPECT_EQ(tip(), c.tip);
        // The empty-box tip shows at 1.4 s and is gone at 1.6 s, so it lasts 1.5 s.
        advance(1.4);
        EXPECT_EQ(tip(), c.tip);
        advance(0.2);
        EXPECT_EQ(tip(), "(no tip)");
        // No logon reaches the server: an empty box starts no session.
        EXPECT_FALSE(accept(std::chrono::milliseconds(100)));
    }
}

TEST_F(SignInFlowTest, TwoPressesWithinTwoSecondsSignInOnce) {
    runHall();
    signIn();
    // The second press comes 0.5 s after the first, inside 2 s, so it is ignored: one connection
    // is accepted and no second one arrives within 300 ms.
    advance(0.5);
    signIn();
    ASSERT_TRUE(accept());
    EXPECT_FALSE(accept(std::chrono::milliseconds(300)));
}

TEST_F(SignInFlowTest, SigningOutShowsTheSignInPanelAndKeepsTheAccount) {
    runHall();
    signIn();
    ASSERT_TRUE(accept());
    serveSuccess(reply(), everyRoom());
    ASSERT_TRUE(onLayer("mainPanel"));
    // Signing out swaps the main panel for the sign-in panel; two frames let the swap take effect
    // before the checks.
    hall->logout();
    advanceFrames(2);
    EXPECT_TRUE(onLayer("loginPanel"));
    EXPECT_FALSE(onLayer("mainPanel"));
    // The account survives signing out, both in the sign-in box and in the user record.
    EXPECT_STREQ(hall->loginAccountBox()->getText(), "bob");
    EXPECT_EQ(GlobalUserData::Instance()->m_strAccount, "bob");
    EXPECT_EQ(tip(), "(no tip)");
}

// Signed in, the player changes the password, signs out and signs in again with what the panel
// offers: for the account that changed it, that is the new password, remembered or typed.
// Boxes that hold another account (a registration signed in past them) keep what they hold.
TEST_F(SignInFlowTest, AChangedPasswordIsWhatTheSignInPanelOffersAfterSigningOut) {
    // The change-password panel's boxes in LoginLayer::editBoxes().
    constexpr std::size_t kOldBox = 13;
    constexpr std::size_t kNewBox = 14;
    constexpr std::size_t kNewAgainBox = 15;
    // Drives the main panel's click handler by tag alone: a throwaway node carries the tag, and
    // the RefPtr keeps it alive through the call.
    const auto press = [this](int tag) {
        const engine::RefPtr<engine::Node> item(engine::Node::create());
        item->setTag(tag);
        hall->onMainItemClicked(item.get());
    };
    struct Case {
        const char* name;
        bool remember;
        const char* boxAccount;  // the boxes' account while signed in
        const char* boxPassword;
        const char* passwordAfter;  // the password box after signing out
    };
    const Case cases[] = {
        {"remembered", true, "bob", "demo123", "newpass99"},
        {"typed, not remembered", false, "bob", "demo123", "newpass99"},
        {"another account in the boxes", false, "ann", "pw1", "pw1"},
    };
    // One account interface on a loopback address serves every case; change-password requests are
    // caught by each case's sender and answered by hand.
    installAccountInterface("https://127.0.0.1:9/api/", "");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A sender per case, so tagged() sees only this case's requests.
        account_test::RecordingSender sender;
        defaults()->setBoolForKey(LoginLayer::kRememberPasswordKey, c.remember);
        store->secrets.clear();
        forgetUser();
        // Not a first start; sign-in is done by hand below with bob's old password.
        runHall(false);
        ASSERT_NE(hall, nullptr);
        signIn("bob", "demo123");
        ASSERT_TRUE(accept());
        serveSuccess(reply(), everyRoom());
        ASSERT_TRUE(onLayer("mainPanel"));
        // What the sign-in boxes hold while signed in decides what signing out leaves there.
        hall->loginAccountBox()->setText(c.boxAccount);
        hall->loginPasswordBox()->setText(c.boxPassword);

        // With the old password and the new one twice filled in, these presses must send exactly
        // one change_password request.
        press(21);
        press(103);
        hall->editBoxes().at(kOldBox)->setText("demo123");
        hall->editBoxes().at(kNewBox)->setText("newpass99");
        hall->editBoxes().at(kNewAgainBox)->setText("newpass99");
        press(132);
        const std::vector<account_test::SentRequest> sent = sender.tagged("change_password");
        ASSERT_EQ(sent.size(), 1u);
        // The server accepts the change; the hall must show its success tip.
        account_test::answer(
            sent.back(),
            account_test::replyWith(R"({"action":"change_password","result":true,"info":"ok"})")
                .get());
        EXPECT_EQ(tip(), "密码修改成功！");
        // These presses sign out; two frames later the sign-in panel shows.
        press(21);
        press(104);
        advanceFrames(2);
        ASSERT_TRUE(onLayer("loginPanel"));
        EXPECT_STREQ(hall->loginAccountBox()->getText(), c.boxAccount);
        // bob's boxes now offer newpass99 whether remembered or typed; boxes that held ann keep
        // pw1.
        EXPECT_STREQ(hall->loginPasswordBox()->getText(), c.passwordAfter);

        // The mask of the first sign-in is gone by now.
        advance(2.5);
        signInAsShown();
        ASSERT_TRUE(accept());
        // The logon must carry the boxes' account and the digest of the password the panel
        // offered; for ann, the digest of pw1.
        const LogonRequest request = readLogonRequest(*logon);
        char digest[MD5_TEXT_SIZE];
        passwordDigestText(c.passwordAfter, std::strlen(c.passwordAfter), digest);
        EXPECT_EQ(request.account, c.boxAccount);
        EXPECT_EQ(request.passwordDigest, digest);
        // Only in the remembered case is the session finished, to check the store now holds bob's
        // new password.
        if (c.remember) {
            serveSuccess(reply(), everyRoom());
            EXPECT_TRUE(onLayer("mainPanel"));
            EXPECT_EQ(store->get("bob"), "newpass99");
        }
        // Resetting the peer and the read logon keeps the next case's accept() clean.
        peer.reset();
        logon.reset();
    }
}

}  // namespace
