// The hall layer as the program builds it from ui/login.scnb: the binding tables, what it
// builds when the file is read, which panels are on the screen, the shop check before sign-in,
// the close buttons, updateUserInfo, and every bound node released once with the layer.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "engine/app/Director.h"
#include "engine/core/AffineTransform.h"
#include "engine/core/EventListenerTouchOneByOne.h"
#include "engine/core/FileUtils.h"
#include "engine/core/RefPtr.h"
#include "engine/renderer/TextureCache.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/Label.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/MenuItemImage.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteBatchNode.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/ui/Button.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/Text.h"
#include "game/Login/IndexScene.h"
#include "game/Login/LoginLayer.h"
#include "game/Login/MaskTouchLayer.h"
#include "game/Login/PanelPicture.h"
#include "game/Login/Tips.h"
#include "game/Net/GlobalUserData.h"
#include "tests/game/Login/HallTest.h"
#include "tests/support/StandardOutputCapture.h"

namespace {

using engine::Vec2;
using hall_test::HallTest;

// The seventeen panels that carry a mask; all but the sign-in panel leave the layer.
const std::vector<std::string> kMaskedPanels = {
    "mainPanel",       "regPanel",       "PayMentPanel",  "iosPayMentPanel",  "wxPayMentPanel",
    "netPayMentPanel", "Layer_GameInfo", "Layer_YuanBao", "Layer_MoreGame",   "changeheadPanel",
    "resetpwdpanel",   "chgNickpanel",   "userpanel",     "chgPasswordpanel", "bdmobilepanel",
    "messagepaypanel", "loginPanel"};

// Where the root's shop and order items are.
const Vec2 kShopItem(60, 585);
const Vec2 kOrderItem(165, 585);
// A point on the layer that no item of the sign-in screen covers.
const Vec2 kOpenPoint(480, 20);

// Looks only at direct children, so a MaskTouchLayer nested deeper inside the panel does not count
// as the panel's mask.
bool hasMask(const engine::Node* panel) {
    for (engine::Node* child : panel->getChildren()) {
        if (dynamic_cast<MaskTouchLayer*>(child)) return true;
    }
    return false;
}

// Finds the tip by kTipTag on the given layer and returns the string of its first Label child. The
// two fallback strings make a failing expectation show whether the tip was missing or had no
// label.
std::string tipText(const engine::Node* layer) {
    const engine::Node* tip = layer->getChildByTag(kTipTag);
    if (tip == nullptr) return "(no tip)";
    for (engine::Node* child : tip->getChildren()) {
        if (auto* label = dynamic_cast<engine::Label*>(child)) return label->getString();
    }
    return "(no text)";
}

// A listener below the whole hall that counts the touches reaching it.
struct TouchProbe {
    // The node goes in at z -1 of the running scene, so it sits under the hall, and scene-graph
    // priority lets everything above it see a touch first. onTouchBegan returns true, so the probe
    // claims every touch it gets and counts each tap once. The lambda captures this, so a probe
    // must stay where it was built and outlive the taps it counts.
    explicit TouchProbe(engine::Scene* scene) {
        node = engine::Node::create();
        scene->addChild(node.get(), -1);
        auto* listener = engine::EventListenerTouchOneByOne::create();
        listener->onTouchBegan = [this](engine::Touch*, engine::Event*) {
            ++touches;
            return true;
        };
        node->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, node.get());
    }
    // Keeps the probe's node, and with it the listener bound to it, alive for as long as the probe
    // exists.
    engine::RefPtr<engine::Node> node;
    int touches = 0;
};

class LoginLayerTest : public HallTest {
  protected:
    // Clears the GlobalUserData singleton fields that updateUserInfo writes, so a later test never
    // starts with a previous test's face, score, id or name. The base TearDown runs last.
    void TearDown() override {
        GlobalUserData* user = GlobalUserData::Instance();
        user->m_dwFaceID = 0;
        user->m_lScore = 0;
        user->m_dwUserID = 0;
        user->m_strNickname.clear();
        user->m_strUserID.clear();
        HallTest::TearDown();
    }
};

// The masked panel loop checks that each panel is bound, has its mask and is visible. Each is
// detached except loginPanel, whose parent must be the hall.
TEST_F(LoginLayerTest, OnlyTheSignInPanelIsOnTheLayerAndEachHeldPanelIsModalOnceShown) {
    LoginLayer* hall = runHall();
    ASSERT_NE(hall, nullptr);
    for (const std::string& name : kMaskedPanels) {
        SCOPED_TRACE(name);
        engine::Node* panel = hall->boundNode(name);
        ASSERT_NE(panel, nullptr);
        EXPECT_TRUE(hasMask(panel));
        EXPECT_TRUE(panel->isVisible());
        EXPECT_EQ(panel->getParent(), name == "loginPanel" ? hall : nullptr);
    }
    // ddzPanel and kravoPanel are also held off the layer, while gamelistPanel stays a child of
    // mainPanel rather than of the hall.
    EXPECT_EQ(hall->boundNode("ddzPanel")->getParent(), nullptr);
    EXPECT_EQ(hall->boundNode("kravoPanel")->getParent(), nullptr);
    EXPECT_EQ(hall->boundNode("gamelistPanel")->getParent(), hall->boundNode("mainPanel"));

    // With the sign-in panel off, a touch reaches what lies below the hall; each held panel,
    // once added, takes it.
    TouchProbe probe(engine::Director::getInstance()->getRunningScene());
    // Holding a reference keeps the sign-in panel valid after the hall lets go of it as a child.
    engine::RefPtr<engine::Node> signIn = hall->boundNode("loginPanel");
    // Passing false for cleanup removes the panel without cleaning it up.
    hall->removeChild(signIn.get(), false);
    tap(kOpenPoint);
    // With no panel on the hall, the tap falls through to the probe: count 1.
    ASSERT_EQ(probe.touches, 1);
    for (const std::string& name : kMaskedPanels) {
        SCOPED_TRACE(name);
        engine::Node* panel = hall->boundNode(name);
        // The count staying at 1 after this tap means the panel's mask swallowed the touch before
        // it reached the probe.
        hall->addChild(panel);
        tap(kOpenPoint);
        EXPECT_EQ(probe.touches, 1);
        // Taken off again so that the next panel is checked with no other panel's mask in front of
        // it.
        hall->removeChild(panel, false);
    }
    tap(kOpenPoint);
    // Once every panel is off again the tap reaches the probe, which takes the count to 2. A
    // removed panel leaves no mask behind.
    EXPECT_EQ(probe.touches, 2);
}

TEST_F(LoginLayerTest, BindsItsTablesForItselfAloneAndShowsItsVersion) {
    LoginLayer* hall = runHall();
    ASSERT_NE(hall, nullptr);
    const std::vector<std::string> members = LoginLayer::memberNames();
    // 74 names, and each must resolve to a non-null bound node in the loop below.
    EXPECT_EQ(members.size(), 74u);
    // A name twice in the table would leave the member of its second row unbound.
    EXPECT_EQ(std::set<std::string>(members.begin(), members.end()).size(), members.size());
    for (const std::string& name : members) {
        EXPECT_NE(hall->boundNode(name), nullptr) << name;
    }
    EXPECT_NE(dynamic_cast<engine::Label*>(hall->boundNode("version")), nullptr);
    EXPECT_NE(dynamic_cast<engine::MenuItemImage*>(hall->boundNode("autoLoginBtn")), nullptr);
    EXPECT_EQ(hall->boundNode("kravo_btnMainSelect2")->getTag(), 2003);
    // The avatar choices are items tagged 0 to 9 holding the list's sprites.
    for (int i = 0; i < 10; ++i) {
        for (const char* list : {"regAvatarList", "chgAvatarList"}) {
            engine::Node* icon = hall->boundNode(list + std::to_string(i));
            ASSERT_NE(dynamic_cast<engine::Sprite*>(icon), nullptr) << list << i;
            auto* item = dynamic_cast<engine::MenuItemImage*>(icon->getParent());
            ASSERT_NE(item, nullptr) << list << i;
            EXPECT_EQ(item->getTag(), i);
        }
    }
    EXPECT_EQ(dynamic_cast<engine::Label*>(hall->boundNode("version"))->getString(), "Ver: 1.43");

    // Each of the 19 selector names resolves only when the hall itself is the target. A stranger
    // node gets null, and the control-selector resolver returns null for every name, so these are
    // menu-item selectors only.
    const std::vector<std::string> selectors = LoginLayer::selectorNames();
    EXPECT_EQ(selectors.size(), 19u);
    engine::RefPtr<engine::Node> stranger = engine::Node::create();
    for (const std::string& name : selectors) {
        EXPECT_NE(hall->onResolveSceneMenuItemSelector(hall, name.c_str()), nullptr) << name;
        EXPECT_EQ(hall->onResolveSceneMenuItemSelector(stranger.get(), name.c_str()), nullptr)
            << name;
        EXPECT_EQ(hall->onResolveSceneControlSelector(hall, name.c_str()), nullptr) << name;
    }
    EXPECT_EQ(hall->onResolveSceneMenuItemSelector(hall, "onNoSuchClick"), nullptr);

    // Another target, an unknown name or a node of the wrong kind leaves the member alone.
    engine::Node* mainPanel = hall->boundNode("mainPanel");
    engine::RefPtr<engine::Layer> other = engine::Layer::create();
    // Each bad assignment returns false: a different target, then a name absent from the table.
    EXPECT_FALSE(hall->onAssignSceneMemberVariable(stranger.get(), "mainPanel", other.get()));
    EXPECT_FALSE(hall->onAssignSceneMemberVariable(hall, "noSuchMember", other.get()));
    // Standard output is captured because assigning a node of the wrong kind prints a line that
    // quotes the member name.
    test_support::StandardOutputCapture capture;
    // "version" is bound as a Label, so a Layer is the wrong kind for it.
    EXPECT_FALSE(hall->onAssignSceneMemberVariable(hall, "version", other.get()));
    EXPECT_NE(capture.text().find("\"version\""), std::string::npos) << capture.text();
    // After the refused assignments, mainPanel still points at the original node and version is
    // still a Label.
    EXPECT_EQ(hall->boundNode("mainPanel"), mainPanel);
    EXPECT_NE(dynamic_cast<engine::Label*>(hall->boundNode("version")), nullptr);
}

// Describes one expected edit box: the name of its parent panel, its placeholder, content size,
// max length and position, whether it uses the password flag, and whether it takes digits only.
struct BoxRow {
    const char* panel;
    const char* placeholder;
    engine::Size size;
    int maxLength;
    Vec2 position;
    bool password;
    bool digits;
};

TEST_F(LoginLayerTest, BuildsTheEditBoxesOfItsTable) {
    LoginLayer* hall = runHall();
    ASSERT_NE(hall, nullptr);
    // Rows follow the order editBoxes() returns. Several rows share a placeholder, such as the two
    // code boxes in each form, so the index identifies a box, not the text.
    const BoxRow rows[] = {
        {"loginPanel", "账号", {360, 40}, 30, {550, 417}, false, false},
        {"loginPanel", "密码", {360, 40}, 18, {550, 340}, true, false},
        {"regPanel", "账号", {200, 40}, 18, {274, 509}, false, false},
        {"regPanel", "昵称", {200, 40}, 18, {274, 459}, false, false},
        {"regPanel", "密码", {200, 40}, 18, {274, 410}, true, false},
        {"regPanel", "重复密码", {200, 40}, 18, {274, 359}, true, false},
        {"regPanel", "手机号码", {200, 40}, 18, {603, 509}, false, true},
        {"regPanel", "验证码", {130, 40}, 4, {603, 459}, false, true},
        {"regPanel", "验证码", {130, 40}, 4, {603, 410}, false, true},
        {"bdmobilepanel", "密码", {300, 40}, 18, {390, 402}, true, false},
        {"bdmobilepanel", "手机号码", {300, 40}, 18, {390, 344}, false, true},
        {"bdmobilepanel", "验证码", {130, 40}, 18, {390, 285}, false, true},
        {"bdmobilepanel", "验证码", {130, 40}, 18, {390, 228}, false, true},
        {"chgPasswordpanel", "旧密码", {300, 40}, 18, {385, 400}, true, false},
        {"chgPasswordpanel", "新密码", {300, 40}, 18, {385, 334}, true, false},
        {"chgPasswordpanel", "新密码重复", {300, 40}, 18, {385, 267}, true, false},
        {"resetpwdpanel", "账号", {310, 35}, 18, {355, 479}, false, false},
        {"resetpwdpanel", "密码", {310, 35}, 18, {355, 424}, true, false},
        {"resetpwdpanel", "密码", {310, 35}, 18, {355, 369}, true, false},
        {"resetpwdpanel", "验证码", {130, 40}, 4, {260, 165}, false, true},
        {"resetpwdpanel", "验证码", {100, 30}, 4, {260, 117}, false, true},
    };
    const std::vector<engine::ui::EditBox*> boxes = hall->editBoxes();
    // The counts must match exactly before rows are paired with boxes by index.
    ASSERT_EQ(boxes.size(), std::size(rows));
    for (size_t i = 0; i < boxes.size(); ++i) {
        SCOPED_TRACE(std::to_string(i) + " " + rows[i].panel + " " + rows[i].placeholder);
        engine::ui::EditBox* box = boxes[i];
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->getParent(), hall->boundNode(rows[i].panel));
        EXPECT_STREQ(box->getPlaceHolder(), rows[i].placeholder);
        EXPECT_EQ(box->getContentSize(), rows[i].size);
        EXPECT_EQ(box->getMaxLength(), rows[i].maxLength);
        EXPECT_EQ(box->getPosition(), rows[i].position);
        // Every box is anchored at its left edge, halfway up, so each row's position marks the
        // start of the field.
        EXPECT_EQ(box->getAnchorPoint(), Vec2(0, 0.5f));
        // Compared as booleans, so a password row must have the PASSWORD flag and every other row
        // must not.
        EXPECT_EQ(box->getInputFlag() == engine::ui::EditBox::InputFlag::PASSWORD,
                  rows[i].password);
        // Digit rows must be NUMERIC and all others SINGLE_LINE, with no other mode accepted.
        EXPECT_EQ(box->getInputMode(), rows[i].digits
                                           ? engine::ui::EditBox::InputMode::NUMERIC
                                           : engine::ui::EditBox::InputMode::SINGLE_LINE);
        // The hall is the delegate of every box, so it receives their editing events.
        EXPECT_EQ(box->getDelegate(), hall);
    }
}

TEST_F(LoginLayerTest, BuildsTabsHelpPictureCoinLabelBindPanelPartsAndLoadingAnimation) {
    LoginLayer* hall = runHall();
    ASSERT_NE(hall, nullptr);
    const struct {
        const char* panel;
        Vec2 position;
    } tabs[] = {{"Layer_GameInfo", {74, 460}}, {"Layer_GameInfo", {74, 320}},
                {"Layer_GameInfo", {76, 180}}, {"Layer_YuanBao", {73, 475}},
                {"Layer_YuanBao", {73, 350}},  {"Layer_YuanBao", {73, 225}},
                {"Layer_YuanBao", {73, 100}}};
    // tabButtons() returns the seven tabs in table order: three on Layer_GameInfo, then four on
    // Layer_YuanBao. Each tab is checked by index against its row.
    const std::vector<engine::ui::Button*> buttons = hall->tabButtons();
    ASSERT_EQ(buttons.size(), std::size(tabs));
    for (size_t i = 0; i < buttons.size(); ++i) {
        ASSERT_NE(buttons[i], nullptr) << i;
        EXPECT_EQ(buttons[i]->getParent(), hall->boundNode(tabs[i].panel)) << i;
        EXPECT_EQ(buttons[i]->getPosition(), tabs[i].position) << i;
    }

    // The help button sits directly on the hall at its own z order, hidden, centred at 480,320.
    engine::ui::Button* help = hall->helpButton();
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->getParent(), hall);
    EXPECT_EQ(help->getLocalZOrder(), LoginLayer::kHelpZOrder);
    EXPECT_FALSE(help->isVisible());
    EXPECT_EQ(help->getPosition(), Vec2(480, 320));

    // The coin label lives on mainPanel and is left-anchored, so long numbers grow to the right
    // from 210,522.
    engine::Label* coins = hall->coinLabel();
    ASSERT_NE(coins, nullptr);
    EXPECT_EQ(coins->getParent(), hall->boundNode("mainPanel"));
    EXPECT_EQ(coins->getPosition(), Vec2(210, 522));
    EXPECT_EQ(coins->getAnchorPoint(), Vec2(0, 0.5f));

    // The bound-number label and both phone pictures start hidden inside bdmobilepanel.
    engine::Node* bind = hall->boundNode("bdmobilepanel");
    for (engine::Node* part : std::vector<engine::Node*>{
             hall->boundNumberLabel(), hall->phoneNumberPicture(), hall->noPhoneNumberPicture()}) {
        ASSERT_NE(part, nullptr);
        EXPECT_EQ(part->getParent(), bind);
        EXPECT_FALSE(part->isVisible());
    }

    // The loading batch starts hidden on the hall. Its sprite must point at the very frame the
    // frame cache holds under loading0001.png.
    ASSERT_NE(hall->loadingBatch(), nullptr);
    EXPECT_EQ(hall->loadingBatch()->getParent(), hall);
    EXPECT_FALSE(hall->loadingBatch()->isVisible());
    engine::Sprite* loading = hall->loadingSprite();
    EXPECT_EQ(loading->getPosition(), Vec2(480, 150));
    EXPECT_EQ(loading->getAnchorPoint(), Vec2(0.5f, 1));
    EXPECT_EQ(loading->getSpriteFrame(),
              engine::SpriteFrameCache::getInstance()->getSpriteFrameByName("loading0001.png"));
    // Before any user info arrives, the hall reports face id 0 and gender 0.
    EXPECT_EQ(hall->faceId(), 0u);
    EXPECT_EQ(hall->gender(), 0u);
}

TEST_F(LoginLayerTest, UpdateUserInfoShowsTheUsersDataAndAvatarPage) {
    LoginLayer* hall = runHall();
    ASSERT_NE(hall, nullptr);
    engine::Node* reg = hall->boundNode("regPanel");
    // With regPanel on the layer, its avatar list is the shown one that updateUserInfo refreshes,
    // and the change-head list stays hidden.
    hall->addChild(reg);

    // Face "23" gives avatar page 23 / 10 = 2 and sprite tag 23 % 10 = 3, as the next expectations
    // check.
    hall->updateUserInfo("avatar", "23");
    GlobalUserData* user = GlobalUserData::Instance();
    EXPECT_EQ(user->m_dwFaceID, 23u);
    EXPECT_EQ(hall->avatarPage(), 2u);
    auto* avatar = dynamic_cast<engine::Sprite*>(hall->boundNode("mp_avatar"));
    EXPECT_EQ(avatar->getTag(), 3);
    engine::TextureCache* textures = engine::Director::getInstance()->getTextureCache();
    // addImage returns the texture already cached for a path, so pointer equality proves which
    // file the sprite shows.
    EXPECT_EQ(avatar->getTexture(), textures->addImage("avatar/head23.png"));
    EXPECT_EQ(dynamic_cast<engine::Sprite*>(hall->boundNode("user_head_icon"))->getTexture(),
              textures->addImage("avatar/head23.png"));
    // The shown list holds page 2's avatars; the hidden one is left alone.
    for (int i = 0; i < 10; ++i) {
        auto* icon =
            dynamic_cast<engine::Sprite*>(hall->boundNode("regAvatarList" + std::to_string(i)));
        EXPECT_EQ(icon->getTexture(),
                  textures->addImage("avatar/head" + std::to_string(20 + i) + ".png"))
            << i;
        auto* hidden =
            dynamic_cast<engine::Sprite*>(hall->boundNode("chgAvatarList" + std::to_string(i)));
        EXPECT_EQ(hidden->getTexture(),
                  textures->addImage("avatar/head" + std::to_string(i) + ".png"))
            << i;
    }

    hall->updateUserInfo("name", "玩家一");
    // 4294967295 is the largest 32-bit unsigned value. It must reach m_dwUserID and the id label
    // unchanged.
    hall->updateUserInfo("uid", "4294967295");
    hall->updateUserInfo("score", "5999");
    hall->updateUserInfo("level", "9");
    EXPECT_EQ(user->m_strNickname, "玩家一");
    EXPECT_EQ(dynamic_cast<engine::Label*>(hall->boundNode("mp_name"))->getString(), "玩家一");
    EXPECT_EQ(dynamic_cast<engine::Label*>(hall->boundNode("userpanel_name"))->getString(),
              "玩家一");
    EXPECT_EQ(user->m_strUserID, "4294967295");
    EXPECT_EQ(user->m_dwUserID, 4294967295u);
    EXPECT_EQ(dynamic_cast<engine::Label*>(hall->boundNode("userpanel_id"))->getString(),
              "4294967295");
    // The score updates the global user data, the coin label on mainPanel and the user panel's
    // coin text.
    EXPECT_EQ(user->m_lScore, 5999);
    EXPECT_EQ(hall->coinLabel()->getString(), "5999");
    EXPECT_EQ(dynamic_cast<engine::Label*>(hall->boundNode("userpanel_coin"))->getString(), "5999");
}

TEST_F(LoginLayerTest, TheShopAndOrderItemsBeforeSignInSayPleaseSignInForTwoSeconds) {
    LoginLayer* hall = runHall();
    ASSERT_NE(hall, nullptr);
    // Both items are tapped at their screen points, so the layer's real touch path is exercised.
    for (const Vec2& item : {kShopItem, kOrderItem}) {
        tap(item);
        EXPECT_EQ(tipText(hall), "请先登陆");
        // The tip is still there at 1.9 s and gone by 2.1 s, which brackets its lifetime around
        // two seconds.
        advance(1.9f);
        EXPECT_EQ(tipText(hall), "请先登陆");
        advance(0.2f);
        EXPECT_EQ(hall->getChildByTag(kTipTag), nullptr);
    }
    // Signed in (the main panel on the layer): nothing.
    hall->addChild(hall->boundNode("mainPanel"));
    hall->onShopClicked(nullptr);
    hall->onOrderClicked(nullptr);
    EXPECT_EQ(hall->getChildByTag(kTipTag), nullptr);
}

TEST_F(LoginLayerTest, CloseButtonsTakeTheirPanelsOffTheLayer) {
    LoginLayer* hall = runHall();
    ASSERT_NE(hall, nullptr);
    const struct {
        int tag;
        const char* panel;
    } rows[] = {{21, "regPanel"},       {25, "GiftPanel"},       {29, "messagepaypanel"},
                {30, "PayMentPanel"},   {31, "iosPayMentPanel"}, {32, "netPayMentPanel"},
                {33, "resetpwdpanel"},  {34, "Layer_GameInfo"},  {35, "Layer_YuanBao"},
                {36, "Layer_MoreGame"}, {41, "wxPayMentPanel"}};
    // One sender is reused, and onCloseRegClicked picks the panel to close from the sender's tag.
    engine::RefPtr<engine::MenuItem> sender = engine::MenuItem::create();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.tag);
        engine::Node* panel = hall->boundNode(row.panel);
        // GiftPanel already starts on the hall, so only panels that are off the layer get added.
        if (panel->getParent() == nullptr) hall->addChild(panel);
        sender->setTag(row.tag);
        hall->onCloseRegClicked(sender.get());
        EXPECT_EQ(panel->getParent(), nullptr);
        // Kept, not cleaned up: it can be shown again.
        hall->addChild(panel);
        EXPECT_EQ(panel->getParent(), hall);
    }
    // The SMS-code tag and unknown tags close nothing.
    for (int tag : {37, 26, 0}) {
        sender->setTag(tag);
        hall->onCloseRegClicked(sender.get());
        for (const auto& row : rows) EXPECT_EQ(hall->boundNode(row.panel)->getParent(), hall);
    }
}

TEST_F(LoginLayerTest, TheGiftPanelStartsShownUnmaskedAndCoversNothingOfTheSignInPanel) {
    LoginLayer* hall = runHall();
    ASSERT_NE(hall, nullptr);
    // The gift panel is on the hall from the start with no mask, so it does not block touches.
    engine::Node* gift = hall->boundNode("GiftPanel");
    EXPECT_EQ(gift->getParent(), hall);
    EXPECT_FALSE(hasMask(gift));

    // Everything the sign-in panel offers, as world rectangles.
    std::vector<engine::Rect> signIn;
    // Collects the two sign-in edit boxes' bounding boxes as they come.
    for (engine::ui::EditBox* box : {hall->loginAccountBox(), hall->loginPasswordBox()}) {
        signIn.push_back(box->getBoundingBox());
    }
    // A depth-first walk over the sign-in panel. It records each menu item's rectangle with its
    // origin converted to world space through the parent, keeping width and height as given.
    std::vector<engine::Node*> pending = {hall->boundNode("loginPanel")};
    while (!pending.empty()) {
        engine::Node* node = pending.back();
        pending.pop_back();
        if (dynamic_cast<engine::MenuItem*>(node)) {
            const engine::Rect box = node->getBoundingBox();
            const Vec2 origin = node->getParent()->convertToWorldSpace(box.origin);
            signIn.emplace_back(origin.x, origin.y, box.size.width, box.size.height);
        }
        for (engine::Node* child : node->getChildren()) pending.push_back(child);
    }
    // At least eight rectangles: the two boxes plus six or more menu items.
    ASSERT_GE(signIn.size(), 8u);
    // Every node under the gift panel is checked, whether or not it takes touches, against every
    // sign-in rectangle. Only the gift panel itself is left out.
    pending = {gift};
    while (!pending.empty()) {
        engine::Node* node = pending.back();
        pending.pop_back();
        if (node != gift) {
            const engine::Rect box = node->getBoundingBox();
            const Vec2 origin = node->getParent()->convertToWorldSpace(box.origin);
            const engine::Rect world(origin.x, origin.y, box.size.width, box.size.height);
            for (const engine::Rect& taken : signIn) {
                EXPECT_FALSE(world.intersectsRect(taken))
                    << "a gift panel node at " << world.origin.x << "," << world.origin.y;
            }
        }
        for (engine::Node* child : node->getChildren()) pending.push_back(child);
    }
}

// The panel's picture among its children, or null.
PanelPicture* pictureOf(engine::Node* panel) {
    // Returns the first direct PanelPicture child, so a picture nested deeper is not found.
    for (engine::Node* child : panel->getChildren()) {
        if (auto* picture = dynamic_cast<PanelPicture*>(child)) return picture;
    }
    return nullptr;
}

TEST_F(LoginLayerTest, APanelOffTheScreenLoadsItsPictureWhenFirstShown) {
    LoginLayer* hall = runHall();
    ASSERT_NE(hall, nullptr);
    engine::TextureCache* textures = engine::Director::getInstance()->getTextureCache();
    // The texture cache is keyed by full path, so the missing key shows the picture was not loaded
    // while the panel was off the screen.
    const std::string file =
        engine::FileUtils::getInstance()->fullPathForFilename("ui/bg/panel_user.png");
    engine::Node* user = hall->boundNode("userpanel");
    PanelPicture* picture = pictureOf(user);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->pictureFile(), "ui/bg/panel_user.png");
    EXPECT_FALSE(picture->isPictureLoaded());
    EXPECT_EQ(textures->getTextureForKey(file), nullptr);

    // Adding the panel to the running hall loads the picture. The texture then equals the cached
    // one, and the size and position come from the file.
    hall->addChild(user);
    EXPECT_TRUE(picture->isPictureLoaded());
    EXPECT_EQ(picture->getTexture(), textures->getTextureForKey(file));
    EXPECT_EQ(picture->getContentSize(), engine::Size(640, 440));
    EXPECT_EQ(picture->getPosition(), Vec2(480, 320));

    // A picture that cannot be loaded: one line, an empty sprite, no second try.
    PanelPicture* missing = PanelPicture::create();
    missing->setPictureFile("ui/bg/no_such_panel.png");
    test_support::StandardOutputCapture capture;
    hall->addChild(missing);
    hall->removeChild(missing, false);
    hall->addChild(missing);
    EXPECT_EQ(capture.lines().size(), 1u) << capture.text();
    EXPECT_EQ(missing->getContentSize(), engine::Size(0, 0));
}

// A node's rectangle on the screen.
engine::Rect worldRect(const engine::Node* node) {
    // Transforms the whole content rectangle with the node-to-world transform, so parent offsets
    // and scaling are all counted.
    const engine::Size size = node->getContentSize();
    return engine::RectApplyTransform(engine::Rect(0, 0, size.width, size.height),
                                      node->getNodeToWorldTransform());
}

// The forms' controls, pictures and texts sit on the parchment of their panel's picture: not
// on its wooden frame, not beyond it, not under its title bar. (The pictures are ours: a plate
// 8 points in from the sides, 30 below the top and 12 above the bottom, with a 9-point frame,
// and a title bar reaching 76 points below the picture's top.)
TEST_F(LoginLayerTest, EveryControlOfTheFormsSitsInsideItsPanel) {
    LoginLayer* hall = runHall();
    ASSERT_NE(hall, nullptr);
    // The close buttons sit on a corner of the frame on purpose.
    const std::set<int> cornerTags = {21, 140, 199};
    for (const char* name : {"regPanel", "changeheadPanel", "resetpwdpanel", "bdmobilepanel",
                             "chgPasswordpanel", "userpanel"}) {
        SCOPED_TRACE(name);
        engine::Node* panel = hall->boundNode(name);
        ASSERT_NE(panel, nullptr);
        // Each panel is added first, since its picture only loads, and gains a non-zero size, once
        // it is on the running hall.
        hall->addChild(panel);
        PanelPicture* picture = pictureOf(panel);
        ASSERT_NE(picture, nullptr);
        const engine::Rect whole = worldRect(picture);
        ASSERT_GT(whole.size.width, 0);
        // The parchment insets add the 9-point frame to the plate margins. That is 8+9 = 17 from
        // each side, 12+9 = 21 from the bottom, and 30+9 = 39 from the top.
        const engine::Rect parchment(whole.getMinX() + 17, whole.getMinY() + 21,
                                     whole.size.width - 34, whole.size.height - 21 - 39);
        // For a 640-wide picture, (640 − 16) × 0.62 = 386.88, so the bar is capped at 360. The bar
        // spans from 76 to 24 points below the picture's top.
        const float barWidth = std::min(360.0f, (whole.size.width - 16) * 0.62f);
        const engine::Rect titleBar(whole.getMidX() - barWidth / 2, whole.getMaxY() - 76, barWidth,
                                    52);
        size_t checked = 0;
        std::vector<engine::Node*> pending(panel->getChildren().begin(),
                                           panel->getChildren().end());
        while (!pending.empty()) {
            engine::Node* node = pending.back();
            pending.pop_back();
            // Skips the picture, the mask and hidden nodes. A hidden node's whole subtree goes
            // unchecked.
            if (node == picture || dynamic_cast<MaskTouchLayer*>(node) || !node->isVisible())
                continue;
            // Items, boxes, sprites, labels and widgets are checked as whole rectangles, and their
            // children are not walked.
            const bool leaf =
                dynamic_cast<engine::MenuItem*>(node) || dynamic_cast<engine::ui::EditBox*>(node) ||
                dynamic_cast<engine::Sprite*>(node) || dynamic_cast<engine::Label*>(node) ||
                dynamic_cast<engine::ui::Widget*>(node);
            if (!leaf) {  // a menu or a layer: what it holds counts
                pending.insert(pending.end(), node->getChildren().begin(),
                               node->getChildren().end());
                continue;
            }
            if (cornerTags.count(node->getTag()) != 0) continue;
            const engine::Rect rect = worldRect(node);
            // Zero-sized nodes are skipped and not counted.
            if (rect.size.width <= 0 || rect.size.height <= 0) continue;
            ++checked;
            const auto where = [&rect] {
                return std::to_string(rect.getMinX()) + "," + std::to_string(rect.getMinY()) + " " +
                       std::to_string(rect.size.width) + "x" + std::to_string(rect.size.height);
            };
            EXPECT_TRUE(
                rect.getMinX() >= parchment.getMinX() && rect.getMaxX() <= parchment.getMaxX() &&
                rect.getMinY() >= parchment.getMinY() && rect.getMaxY() <= parchment.getMaxY())
                << "off the parchment: " << where();
            EXPECT_FALSE(rect.intersectsRect(titleBar)) << "under the title: " << where();
        }
        // At least three checked nodes per panel, so a panel whose nodes were all skipped cannot
        // pass.
        EXPECT_GE(checked, 3u);
        // Taken off without cleanup before the next panel is added.
        hall->removeChild(panel, false);
    }
}

TEST_F(LoginLayerTest, AHallBuiltAndReplacedTwiceReleasesEachBoundNodeOnce) {
    LoginLayer* first = runHall();
    ASSERT_NE(first, nullptr);
    // Bound nodes on the screen, off it, and inside panels off it; none inside another, so
    // each is held by nothing but the test once the halls are gone.
    const std::vector<std::string> names = {"loginPanel", "version",        "ddzPanel",
                                            "mp_name",    "regAvatarList0", "userpanel_coin"};
    std::vector<engine::RefPtr<engine::Node>> held;
    // Each RefPtr adds one reference. After both halls are gone, a count of exactly 1 means the
    // halls released each node once.
    for (const std::string& name : names) held.emplace_back(first->boundNode(name));
    // Index 2 is the first regPanel box, the account field, in editBoxes() order.
    engine::RefPtr<engine::ui::EditBox> box = first->editBoxes()[2];

    engine::Director* director = engine::Director::getInstance();
    for (int round = 0; round < 2; ++round) {
        // Each round replaces the running scene with a new hall scene and runs the main loop
        // twice.
        director->replaceScene(IndexScene::scene(false, true));
        director->mainLoop();
        director->mainLoop();
    }
    for (size_t i = 0; i < held.size(); ++i) {
        EXPECT_EQ(held[i]->getReferenceCount(), 1u) << names[i];
    }
    EXPECT_EQ(box->getReferenceCount(), 1u);
    // The hall of the last replacement is running and reports that it is not a first start.
    ASSERT_NE(hallOf(director->getRunningScene()), nullptr);
    EXPECT_FALSE(hallOf(director->getRunningScene())->isFirstStart());
}

TEST_F(LoginLayerTest, WithoutAReadableSceneFileTheHallIsAnEmptyLayer) {
    // A resource root without the scene file, then one with a damaged file.
    engine::FileUtils::destroyInstance();
    setenv("DDZ_RESOURCES", scratch.path("res").c_str(), 1);
    engine::FileUtils::getInstance()->addSearchPath("ui", false);
    // The empty string writes nothing, so the first pass has no scene file; the second pass writes
    // bytes that are not a scene.
    for (const char* bytes : {"", "not a scene file at all"}) {
        if (*bytes) scratch.write("res/ui/login.scnb", bytes);
        engine::Scene* scene = IndexScene::scene(true, false);
        ASSERT_NE(scene, nullptr);
        int layers = 0;
        for (engine::Node* child : scene->getChildren()) {
            // Only IndexScene children are counted. There must be exactly one, and it must have no
            // children.
            if (dynamic_cast<IndexScene*>(child) == nullptr) continue;
            ++layers;
            EXPECT_EQ(child->getChildrenCount(), 0);
        }
        EXPECT_EQ(layers, 1);
    }
}

}  // namespace
