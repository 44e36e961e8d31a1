/*
 * The hall's layer as the scene reader builds it. The reader fills named members through the
 * boundMembers table and resolves menu selectors through selectorHandlers. onNodeLoaded then adds
 * the parts the file lacks and takes the panels off the layer. A panel counts as shown while it
 * has a parent, and showPanel and hidePanel add it to or remove it from this layer. The layer owns
 * its socket, registers with the store at init, and leaves the store and the payment wrapper when
 * destroyed. updateUserInfo writes each field to its labels and to GlobalUserData together.
 */
#include "game/Login/LoginLayer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "engine/app/Director.h"
#include "engine/core/EventListenerTouchOneByOne.h"
#include "engine/log/Log.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/MenuItemImage.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteBatchNode.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/ui/Button.h"
#include "engine/ui/Scale9Sprite.h"
#include "engine/ui/Text.h"
#include "game/Login/LayerWebView.h"
#include "game/Login/MaskTouchLayer.h"
#include "game/Login/NetImage.h"
#include "game/Login/Tips.h"
#include "game/Login/WXPayWrapper.h"
#include "game/Net/GlobalUserData.h"

namespace {

using engine::Color3B;
using engine::Size;
using engine::Vec2;
using engine::ui::EditBox;

// One colour for the edit boxes' text and placeholders and for the bind panel's number.
const Color3B kTextColour(79, 21, 6);
constexpr const char* kEditBackground = "editback.png";
constexpr const char* kCoinFont = "fonts/gamescore.png";
// The coin label's character map: cells of 18 × 23 pixels taken in character order from '-', so
// '0' (three characters after '-') is the fourth cell.
constexpr int kCoinCellWidth = 18;
constexpr int kCoinCellHeight = 23;
constexpr int kCoinFirstCharacter = '-';
const Vec2 kCoinPosition(210, 522);
constexpr const char* kHelpPicture = "ui/bg/help_bg.png";
constexpr const char* kLoadingTexture = "ui/loading.pvr.ecz";
// The loading frames' sheet, preloaded at launch; loaded here when it was not.
constexpr const char* kLoadingSheet = "ui/loading.plist";
constexpr const char* kLoadingFirstFrame = "loading0001.png";
constexpr int kLoadingCapacity = 29;
// Height of the loading sprite's top edge; the sprite is anchored at its top middle and centred
// across the window.
constexpr float kLoadingY = 150.0f;
constexpr const char* kAvatarFormat = "avatar/head%d.png";
constexpr const char* kPleaseSignIn = "请先登陆";
// The bind panel's masked-number label.
constexpr const char* kNumberFont = "Thonburi";
constexpr float kNumberFontSize = 25.0f;
const Vec2 kNumberPosition(480, 465);
const Vec2 kPhoneNumberPosition(290, 465);

// Worked: number 7 gives "avatar/head7.png"; any unsigned number fits the 32-byte buffer.
std::string avatarFile(unsigned number) {
    char name[32];
    std::snprintf(name, sizeof name, kAvatarFormat, number);
    return name;
}

// Shows the avatar picture `file` on a sprite, the whole picture.
void showPicture(engine::Sprite* sprite, const std::string& file) {
    if (sprite == nullptr) return;
    // A file that yields no texture leaves the sprite as it was.
    engine::Texture2D* texture = engine::Director::getInstance()->getTextureCache()->addImage(file);
    if (texture == nullptr) return;
    sprite->setTexture(texture);
    const Size size = texture->getContentSize();
    // The rectangle is reset to the whole new texture, so a rectangle left from an earlier frame
    // or texture does not crop the new picture.
    sprite->setTextureRect(engine::Rect(0, 0, size.width, size.height));
}

// The kind of node a member of type RefPtr<T> takes, as the log line names it.
template <class T>
constexpr const char* kindName();
// Only these five node types have a name; member<> for a RefPtr of any other type has no
// definition to call.
template <>
constexpr const char* kindName<engine::Layer>() {
    return "layer";
}
template <>
constexpr const char* kindName<engine::MenuItemImage>() {
    return "menu item image";
}
template <>
constexpr const char* kindName<engine::MenuItem>() {
    return "menu item";
}
template <>
constexpr const char* kindName<engine::Label>() {
    return "label";
}
template <>
constexpr const char* kindName<engine::Sprite>() {
    return "sprite";
}

// The node type T of a member pointer to a RefPtr<T>.
template <class MemberPointer>
struct NodeOf;
// Matches only pointers to LoginLayer members of RefPtr type, so member<> refuses any other kind
// of member at compile time.
template <class T>
struct NodeOf<engine::RefPtr<T> LoginLayer::*> {
    using Type = T;
};

// The dynamic_cast refuses a node of another class and leaves the member unchanged; for example, a
// Sprite offered to a Label member returns false. A MenuItem member accepts any MenuItem subclass,
// MenuItemImage included.
template <class T>
bool keepAs(engine::RefPtr<T>& member, engine::Node* node) {
    T* typed = dynamic_cast<T*>(node);
    if (typed == nullptr) return false;
    member = typed;
    return true;
}

// How the member table reaches one member: the kind of node it takes, its node, and keeping a
// node in it (false, and the member left alone, for a node of another kind).
struct MemberAccess {
    const char* kind;
    engine::Node* (*read)(const LoginLayer& layer);
    bool (*keep)(LoginLayer& layer, engine::Node* node);
};

// The member `Member` of the layer.
template <auto Member>
MemberAccess member() {
    using T = typename NodeOf<decltype(Member)>::Type;
    // Member is a template argument, so neither lambda captures anything, and both convert to the
    // plain function pointers MemberAccess holds.
    return {kindName<T>(),
            [](const LoginLayer& layer) -> engine::Node* { return (layer.*Member).get(); },
            [](LoginLayer& layer, engine::Node* node) { return keepAs(layer.*Member, node); }};
}

// The sprite `Index` of the avatar list `List`.
template <auto List, int Index>
MemberAccess avatar() {
    // Index is fixed at compile time and must be below the size of the list `List`; the table uses
    // 0 to 9.
    return {
        kindName<engine::Sprite>(),
        [](const LoginLayer& layer) -> engine::Node* { return (layer.*List)[Index].get(); },
        [](LoginLayer& layer, engine::Node* node) { return keepAs((layer.*List)[Index], node); }};
}

// How a box of the edit-box table shows and takes its text: a line of text, digits or a hidden
// password, in the box's own font or at size 16; kArial16 and kArial28 are hidden passwords in
// Arial at that size.
enum BoxLook { kText, kText16, kDigits, kDigits16, kSecret, kArial16, kArial28 };

// Digit looks get the numeric keyboard; every other look is a single line of text.
bool takesDigits(BoxLook look) { return look == kDigits || look == kDigits16; }

// The three password looks differ only in font; all of them hide their text.
bool hidesText(BoxLook look) { return look == kSecret || look == kArial16 || look == kArial28; }

// kText, kDigits and kSecret keep the edit box's default font; the placeholder always gets the
// same font as the text.
void applyFont(EditBox* box, BoxLook look) {
    switch (look) {
        case kText16:
        case kDigits16:
            box->setFontSize(16);
            box->setPlaceholderFontSize(16);
            break;
        case kArial16:
            box->setFont("Arial", 16);
            box->setPlaceholderFont("Arial", 16);
            break;
        case kArial28:
            box->setFont("Arial", 28);
            box->setPlaceholderFont("Arial", 28);
            break;
        default:
            break;
    }
}

}  // namespace

// One row of the member table: the name the scene file uses, and how to read and fill that member.
struct LoginLayer::BoundMember {
    const char* name;
    MemberAccess member;
};

// A box of the table: kept in `box`, on `panel`, its anchor (the middle of its left edge) at
// (x, y), its size width × height, at most maxLength characters, `placeholder` while empty.
struct LoginLayer::EditBoxPlace {
    // Member pointers let one static table serve any LoginLayer; `panel` is the box's parent.
    engine::RefPtr<EditBox> LoginLayer::*box;
    engine::RefPtr<engine::Layer> LoginLayer::*panel;
    BoxLook look;
    int maxLength;
    float x;
    float y;
    float width;
    float height;
    const char* placeholder;
};

// ---- Creation and destruction ------------------------------------------------------------------

LoginLayer* LoginLayer::create() {
    // A failed init deletes the layer directly, since it has not been autoreleased yet.
    auto* layer = new (std::nothrow) LoginLayer();
    if (layer && layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

LoginLayer::LoginLayer() = default;

LoginLayer::~LoginLayer() {
    // The delegate is cleared before the close, so the socket has no layer to call while it
    // closes.
    if (_socket) {
        _socket->setDelegate(nullptr);
        _socket->close(true, false);
    }
    // Stops the per-frame update before the socket is released.
    unscheduleUpdate();
    _socket.reset();
    // The store and the payment hold the layer without owning it: they let it go now.
    if (auto* store = engine::extension::Store::instanceIfAny()) {
        store->removeTransactionObserver(this);
        store->forgetProductsDelegate(this);
    }
    WXPayWrapper::getInstance()->clearTipHost(this);
    // Every RefPtr member lets its node go once, on the screen or not (the layer's children
    // hold their own references, released with the layer's child list).
}

// The order matters: the socket and its delegate exist and update is scheduled before the layer
// registers as the store's transaction observer. Registering is when the store hands back any
// purchase it still keeps (HallShop).
bool LoginLayer::init() {
    if (!engine::Layer::init()) return false;
    _socket = std::make_unique<NetSocket>();
    _socket->setDelegate(this);
    scheduleUpdate();
    engine::extension::Store::sharedStore()->postInitWithTransactionObserver(this);
    return true;
}

// ---- Binding tables ----------------------------------------------------------------------------

const std::vector<LoginLayer::BoundMember>& LoginLayer::boundMembers() {
    using L = LoginLayer;
    // Built once, on first use. Each name must match the scene file's member name exactly; a name
    // listed twice would only ever reach its first row.
    static const std::vector<BoundMember> table = {
        {"mainPanel", member<&L::_mainPanel>()},
        {"PayMentPanel", member<&L::_paymentPanel>()},
        {"iosPayMentPanel", member<&L::_iosPaymentPanel>()},
        {"wxPayMentPanel", member<&L::_wxPaymentPanel>()},
        {"netPayMentPanel", member<&L::_netPaymentPanel>()},
        {"Layer_GameInfo", member<&L::_gameInfo>()},
        {"Layer_YuanBao", member<&L::_yuanbaoPanel>()},
        {"Layer_MoreGame", member<&L::_moregamePanel>()},
        {"changeheadPanel", member<&L::_changeHeadPanel>()},
        {"resetpwdpanel", member<&L::_resetPwdPanel>()},
        {"userpanel", member<&L::_userPanel>()},
        {"chgPasswordpanel", member<&L::_chgPwdPanel>()},
        {"chgNickpanel", member<&L::_chgNickPanel>()},
        {"bdmobilepanel", member<&L::_bdMobilePanel>()},
        {"messagepaypanel", member<&L::_messagePayPanel>()},
        {"GiftPanel", member<&L::_giftPanel>()},
        {"loginPanel", member<&L::_loginPanel>()},
        {"regPanel", member<&L::_regPanel>()},
        {"gamelistPanel", member<&L::_gameListPanel>()},
        {"ddzPanel", member<&L::_ddzPanel>()},
        {"kravoPanel", member<&L::_kravoPanel>()},
        {"rememberPasswordBtn", member<&L::_rememberPasswordBtn>()},
        {"autoLoginBtn", member<&L::_autoLoginBtn>()},
        {"mainitem_0", member<&L::_mainitem_0>()},
        {"mainitem_1", member<&L::_mainitem_1>()},
        {"mainitem_2", member<&L::_mainitem_2>()},
        {"mainitem_3", member<&L::_mainitem_3>()},
        {"version", member<&L::_lblVersion>()},
        {"Main_GongGao", member<&L::_btnGongGao>()},
        {"Main_HuoDong", member<&L::_btnHuoDong>()},
        {"Main_ShangCheng", member<&L::_btnShop>()},
        {"Main_PaiHang", member<&L::_btnPaiHang>()},
        {"PopNotice_Close", member<&L::_popNoticeClose>()},
        {"gamelist_btnMainSelect0", member<&L::_btnGameListMainSelect0>()},
        {"gamelist_btnMainSelect1", member<&L::_btnGameListMainSelect1>()},
        {"gamelist_btnMainSelect2", member<&L::_btnGameListMainSelect2>()},
        {"gamelist_btnMainSelect0_button", member<&L::_btnGameListMainSelectBtn0>()},
        {"gamelist_btnMainSelect1_button", member<&L::_btnGameListMainSelectBtn1>()},
        {"gamelist_btnMainSelect2_button", member<&L::_btnGameListMainSelectBtn2>()},
        {"ddz_btnMainSelect0", member<&L::_btnDDZMainSelect0>()},
        {"ddz_btnMainSelect1", member<&L::_btnDDZMainSelect1>()},
        {"ddz_btnMainSelect2", member<&L::_btnDDZMainSelect2>()},
        {"kravo_btnMainSelect0", member<&L::_btnKRAVOMainSelect0>()},
        {"kravo_btnMainSelect1", member<&L::_btnKRAVOMainSelect1>()},
        {"kravo_btnMainSelect2", member<&L::_btnKRAVOMainSelect2>()},
        {"regAvatar", member<&L::_regAvatar>()},
        {"chgAvatar", member<&L::_chgAvatar>()},
        {"mp_name", member<&L::_mpName>()},
        {"mp_avatar", member<&L::_mpAvatar>()},
        {"regAvatarList0", avatar<&L::_regAvatarIcon, 0>()},
        {"regAvatarList1", avatar<&L::_regAvatarIcon, 1>()},
        {"regAvatarList2", avatar<&L::_regAvatarIcon, 2>()},
        {"regAvatarList3", avatar<&L::_regAvatarIcon, 3>()},
        {"regAvatarList4", avatar<&L::_regAvatarIcon, 4>()},
        {"regAvatarList5", avatar<&L::_regAvatarIcon, 5>()},
        {"regAvatarList6", avatar<&L::_regAvatarIcon, 6>()},
        {"regAvatarList7", avatar<&L::_regAvatarIcon, 7>()},
        {"regAvatarList8", avatar<&L::_regAvatarIcon, 8>()},
        {"regAvatarList9", avatar<&L::_regAvatarIcon, 9>()},
        {"chgAvatarList0", avatar<&L::_chgAvatarIcon, 0>()},
        {"chgAvatarList1", avatar<&L::_chgAvatarIcon, 1>()},
        {"chgAvatarList2", avatar<&L::_chgAvatarIcon, 2>()},
        {"chgAvatarList3", avatar<&L::_chgAvatarIcon, 3>()},
        {"chgAvatarList4", avatar<&L::_chgAvatarIcon, 4>()},
        {"chgAvatarList5", avatar<&L::_chgAvatarIcon, 5>()},
        {"chgAvatarList6", avatar<&L::_chgAvatarIcon, 6>()},
        {"chgAvatarList7", avatar<&L::_chgAvatarIcon, 7>()},
        {"chgAvatarList8", avatar<&L::_chgAvatarIcon, 8>()},
        {"chgAvatarList9", avatar<&L::_chgAvatarIcon, 9>()},
        {"user_head_icon", member<&L::_sprUserIcon>()},
        {"userpanel_name", member<&L::_lblUserName>()},
        {"userpanel_account", member<&L::_lblUserAccount>()},
        {"userpanel_coin", member<&L::_lblUserCoin>()},
        {"userpanel_id", member<&L::_lblUserID>()},
    };
    return table;
}

// A linear search over the table on each call; null for a name not in it.
const LoginLayer::BoundMember* LoginLayer::findBoundMember(const std::string& name) {
    const std::vector<BoundMember>& table = boundMembers();
    const auto found = std::find_if(table.begin(), table.end(),
                                    [&name](const BoundMember& row) { return name == row.name; });
    return found == table.end() ? nullptr : &*found;
}

// A sorted map keyed by the selector's name as the scene file writes it; each handler is cast to
// the reader's MenuHandler type.
const std::map<std::string, scenefile::MenuHandler>& LoginLayer::selectorHandlers() {
    using scenefile::MenuHandler;
    static const std::map<std::string, MenuHandler> table = {
        {"onRegClicked", static_cast<MenuHandler>(&LoginLayer::onRegClicked)},
        {"onLoginClicked", static_cast<MenuHandler>(&LoginLayer::onLoginClicked)},
        {"onCloseRegClicked", static_cast<MenuHandler>(&LoginLayer::onCloseRegClicked)},
        {"onAvatarClicked", static_cast<MenuHandler>(&LoginLayer::onAvatarClicked)},
        {"onAutoLoginClicked", static_cast<MenuHandler>(&LoginLayer::onAutoLoginClicked)},
        {"onRememberPasswordClicked",
         static_cast<MenuHandler>(&LoginLayer::onRememberPasswordClicked)},
        {"onQuickStartClicked", static_cast<MenuHandler>(&LoginLayer::onQuickStartClicked)},
        {"onQuickInClicked", static_cast<MenuHandler>(&LoginLayer::onQuickInClicked)},
        {"onFindPasswordClicked", static_cast<MenuHandler>(&LoginLayer::onFindPasswordClicked)},
        {"onRegOKClicked", static_cast<MenuHandler>(&LoginLayer::onRegOKClicked)},
        {"onChangeInfoClicked", static_cast<MenuHandler>(&LoginLayer::onChangeInfoClicked)},
        {"onMainItemClicked", static_cast<MenuHandler>(&LoginLayer::onMainItemClicked)},
        {"onGameClicked", static_cast<MenuHandler>(&LoginLayer::onGameClicked)},
        {"onDDZGameClicked", static_cast<MenuHandler>(&LoginLayer::onDDZGameClicked)},
        {"onKRAVOGameClicked", static_cast<MenuHandler>(&LoginLayer::onKRAVOGameClicked)},
        {"onPayMentItemClicked", static_cast<MenuHandler>(&LoginLayer::onPayMentItemClicked)},
        {"onShopClicked", static_cast<MenuHandler>(&LoginLayer::onShopClicked)},
        {"onOrderClicked", static_cast<MenuHandler>(&LoginLayer::onOrderClicked)},
        {"onLicenseClicked", static_cast<MenuHandler>(&LoginLayer::onLicenseClicked)},
    };
    return table;
}

std::vector<std::string> LoginLayer::memberNames() {
    std::vector<std::string> names;
    for (const BoundMember& row : boundMembers()) names.push_back(row.name);
    return names;
}

// The names come out in the map's sorted order, not the order of the table.
std::vector<std::string> LoginLayer::selectorNames() {
    std::vector<std::string> names;
    for (const auto& entry : selectorHandlers()) names.push_back(entry.first);
    return names;
}

scenefile::MenuHandler LoginLayer::onResolveSceneMenuItemSelector(engine::Ref* target,
                                                                  const char* selectorName) {
    // Only selectors aimed at this layer are resolved; an unknown name gives null.
    if (target != this || selectorName == nullptr) return nullptr;
    const auto& table = selectorHandlers();
    const auto found = table.find(selectorName);
    return found == table.end() ? nullptr : found->second;
}

// The file's controls get no handlers: every control selector resolves to null.
scenefile::ControlHandler LoginLayer::onResolveSceneControlSelector(engine::Ref*, const char*) {
    return nullptr;
}

bool LoginLayer::onAssignSceneMemberVariable(engine::Ref* target, const char* memberName,
                                             engine::Node* node) {
    // Refuses other targets, null names and null nodes. An unknown name also returns false. A node
    // of the wrong kind is logged and refused, and the member keeps its earlier value.
    if (target != this || memberName == nullptr || node == nullptr) return false;
    const BoundMember* row = findBoundMember(memberName);
    if (row == nullptr) return false;
    if (row->member.keep(*this, node)) return true;
    engine::log("LoginLayer: the scene file's \"%s\" is not a %s", memberName, row->member.kind);
    return false;
}

// Null both for a name outside the table and for a member the file never filled.
engine::Node* LoginLayer::boundNode(const std::string& name) const {
    const BoundMember* row = findBoundMember(name);
    return row == nullptr ? nullptr : row->member.read(*this);
}

// ---- What onNodeLoaded builds ------------------------------------------------------------------

void LoginLayer::onNodeLoaded(engine::Node* /*node*/, scenefile::NodeLoader* /*loader*/) {
    // Runs after the reader has filled the members; each step below skips any member the file did
    // not provide.
    addPanelMasks();
    buildCoinLabel();
    buildEditBoxes();
    buildBindPanelParts();
    buildCodeImages();
    buildTabButtons();
    buildLoadingAnimation();
    _faceId = 0;
    _gender = 0;
    // The panels are taken off only after every part has been added to them. They are made visible
    // again, so showPanel alone brings each one back.
    detachPanels();
    buildHelpPicture();
    if (_lblVersion) {
        char text[32];
        // "Ver: " takes five of the 32 bytes, so a version of up to 26 characters shows whole and
        // a longer one is cut.
        std::snprintf(text, sizeof text, "Ver: %s", kVersion);
        _lblVersion->setString(text);
    }
}

// Each listed panel gets a MaskTouchLayer at z -1, under its own content. The gift, game list and
// two room panels get none.
void LoginLayer::addPanelMasks() {
    engine::Layer* panels[] = {
        _mainPanel.get(),      _regPanel.get(),        _paymentPanel.get(),  _iosPaymentPanel.get(),
        _wxPaymentPanel.get(), _netPaymentPanel.get(), _gameInfo.get(),      _yuanbaoPanel.get(),
        _moregamePanel.get(),  _changeHeadPanel.get(), _resetPwdPanel.get(), _chgNickPanel.get(),
        _userPanel.get(),      _chgPwdPanel.get(),     _bdMobilePanel.get(), _messagePayPanel.get(),
        _loginPanel.get()};
    for (engine::Layer* panel : panels) {
        if (panel == nullptr) continue;
        if (MaskTouchLayer* mask = MaskTouchLayer::create()) panel->addChild(mask, -1);
    }
    // The login panel is not in detachPanels' list, so it stays on the layer; here it is made
    // visible as the panel shown first.
    if (_loginPanel) _loginPanel->setVisible(true);
}

void LoginLayer::buildCoinLabel() {
    _coinLabel = engine::Label::createWithCharMap(kCoinFont, kCoinCellWidth, kCoinCellHeight,
                                                  kCoinFirstCharacter);
    // Without the coin font the layer runs without a coin label; every later use checks for null.
    if (!_coinLabel) {
        engine::log("LoginLayer: the coin digits \"%s\" cannot be loaded", kCoinFont);
        return;
    }
    _coinLabel->setAnchorPoint(Vec2(0.0f, 0.5f));
    _coinLabel->setPosition(kCoinPosition);
    // Anchored at its left middle, so the digits grow rightward from (210, 522). The label lives
    // on the main panel and shows only while that panel does.
    if (_mainPanel) _mainPanel->addChild(_coinLabel.get());
}

// x and y are each box's left-middle anchor. Worked: the login account box, 360 × 40 at (550,
// 417), spans x 550 to 910 and y 397 to 437. The registration and reset code boxes take 4
// characters; the bind panel's code boxes take 18.
const std::vector<LoginLayer::EditBoxPlace>& LoginLayer::editBoxPlaces() {
    using L = LoginLayer;
    static const std::vector<EditBoxPlace> table = {
        {&L::_loginAccountBox, &L::_loginPanel, kText, 30, 550, 417, 360, 40, "账号"},
        {&L::_loginPasswordBox, &L::_loginPanel, kSecret, 18, 550, 340, 360, 40, "密码"},
        {&L::_regAccountBox, &L::_regPanel, kText16, 18, 274, 509, 200, 40, "账号"},
        {&L::_regNicknameBox, &L::_regPanel, kText16, 18, 274, 459, 200, 40, "昵称"},
        {&L::_regPasswordBox, &L::_regPanel, kArial16, 18, 274, 410, 200, 40, "密码"},
        {&L::_regPasswordAgainBox, &L::_regPanel, kArial16, 18, 274, 359, 200, 40, "重复密码"},
        {&L::_regPhoneBox, &L::_regPanel, kDigits16, 18, 603, 509, 200, 40, "手机号码"},
        {&L::_regImageCodeBox, &L::_regPanel, kDigits16, 4, 603, 459, 130, 40, "验证码"},
        {&L::_regSmsCodeBox, &L::_regPanel, kDigits16, 4, 603, 410, 130, 40, "验证码"},
        {&L::_bindPasswordBox, &L::_bdMobilePanel, kArial28, 18, 390, 402, 300, 40, "密码"},
        {&L::_bindPhoneBox, &L::_bdMobilePanel, kDigits, 18, 390, 344, 300, 40, "手机号码"},
        {&L::_bindImageCodeBox, &L::_bdMobilePanel, kDigits, 18, 390, 285, 130, 40, "验证码"},
        {&L::_bindSmsCodeBox, &L::_bdMobilePanel, kDigits, 18, 390, 228, 130, 40, "验证码"},
        {&L::_oldPasswordBox, &L::_chgPwdPanel, kSecret, 18, 385, 400, 300, 40, "旧密码"},
        {&L::_newPasswordBox, &L::_chgPwdPanel, kSecret, 18, 385, 334, 300, 40, "新密码"},
        {&L::_newPasswordAgainBox, &L::_chgPwdPanel, kSecret, 18, 385, 267, 300, 40, "新密码重复"},
        {&L::_resetAccountBox, &L::_resetPwdPanel, kText, 18, 355, 479, 310, 35, "账号"},
        {&L::_resetPasswordBox, &L::_resetPwdPanel, kSecret, 18, 355, 424, 310, 35, "密码"},
        {&L::_resetPasswordAgainBox, &L::_resetPwdPanel, kSecret, 18, 355, 369, 310, 35, "密码"},
        {&L::_resetImageCodeBox, &L::_resetPwdPanel, kDigits16, 4, 260, 165, 130, 40, "验证码"},
        {&L::_resetSmsCodeBox, &L::_resetPwdPanel, kDigits, 4, 260, 117, 100, 30, "验证码"},
    };
    return table;
}

void LoginLayer::buildEditBoxes() {
    for (const EditBoxPlace& place : editBoxPlaces()) {
        engine::Layer* panel = (this->*place.panel).get();
        // The box is made even when its panel is missing; it is then dropped unkept, and the
        // member stays null.
        EditBox* box = EditBox::create(
            Size(place.width, place.height),
            engine::ui::Scale9Sprite::createWithSpriteFrameName(kEditBackground), nullptr, nullptr);
        if (box == nullptr || panel == nullptr) continue;
        box->setFontColor(kTextColour);
        box->setPlaceholderFontColor(kTextColour);
        applyFont(box, place.look);
        box->setAnchorPoint(Vec2(0.0f, 0.5f));
        box->setReturnType(EditBox::KeyboardReturnType::DONE);
        // Every box reports to this layer, and editBoxReturn ignores the return key.
        box->setDelegate(this);
        box->setInputMode(takesDigits(place.look) ? EditBox::InputMode::NUMERIC
                                                  : EditBox::InputMode::SINGLE_LINE);
        if (hidesText(place.look)) box->setInputFlag(EditBox::InputFlag::PASSWORD);
        box->setMaxLength(place.maxLength);
        box->setPlaceHolder(place.placeholder);
        box->setPosition(Vec2(place.x, place.y));
        panel->addChild(box);
        // The member keeps its own reference through the member pointer, alongside the panel's.
        this->*place.box = box;
    }
}

// Table order, with null for any box that was not built.
std::vector<EditBox*> LoginLayer::editBoxes() const {
    std::vector<EditBox*> boxes;
    for (const EditBoxPlace& place : editBoxPlaces()) boxes.push_back((this->*place.box).get());
    return boxes;
}

// The masked number, the phone picture and the no-number picture start hidden on the bind panel.
// The number and the no-number picture share the position (480, 465).
void LoginLayer::buildBindPanelParts() {
    _bdMobileNumber = engine::ui::Text::create("", kNumberFont, kNumberFontSize);
    _phoneNumberPicture = engine::Sprite::createWithSpriteFrameName("phone_number.png");
    _noPhoneNumberPicture = engine::Sprite::createWithSpriteFrameName("no_phone_number.png");
    if (_bdMobileNumber) {
        _bdMobileNumber->setColor(kTextColour);
        _bdMobileNumber->setAnchorPoint(Vec2(0.5f, 0.5f));
        _bdMobileNumber->setPosition(kNumberPosition);
    }
    if (_phoneNumberPicture) _phoneNumberPicture->setPosition(kPhoneNumberPosition);
    if (_noPhoneNumberPicture) _noPhoneNumberPicture->setPosition(kNumberPosition);
    engine::Node* parts[] = {_bdMobileNumber.get(), _phoneNumberPicture.get(),
                             _noPhoneNumberPicture.get()};
    for (engine::Node* part : parts) {
        if (part == nullptr) continue;
        part->setVisible(false);
        if (_bdMobilePanel) _bdMobilePanel->addChild(part);
    }
}

void LoginLayer::buildTabButtons() {
    struct TabPlace {
        engine::RefPtr<engine::ui::Button>* button;
        engine::Layer* panel;
        const char* normal;
        const char* selected;
        Vec2 position;
    };
    // The game-info tabs stand at y 460, 320 and 180, 140 apart; the yuanbao tabs stand at 475 to
    // 100, 125 apart.
    const TabPlace places[] = {
        {&_gameInfoTab[0], _gameInfo.get(), "tab_01.png", "tab_01_selected.png", {74, 460}},
        {&_gameInfoTab[1], _gameInfo.get(), "tab_02.png", "tab_02_selected.png", {74, 320}},
        {&_gameInfoTab[2], _gameInfo.get(), "tab_03.png", "tab_03_selected.png", {76, 180}},
        {&_yuanbaoTab[0], _yuanbaoPanel.get(), "ybbar_01.png", "ybbar_01_selected.png", {73, 475}},
        {&_yuanbaoTab[1], _yuanbaoPanel.get(), "ybbar_02.png", "ybbar_02_selected.png", {73, 350}},
        {&_yuanbaoTab[2], _yuanbaoPanel.get(), "ybbar_03.png", "ybbar_03_selected.png", {73, 225}},
        {&_yuanbaoTab[3], _yuanbaoPanel.get(), "ybbar_04.png", "ybbar_04_selected.png", {73, 100}},
    };
    using engine::ui::Widget;
    for (const TabPlace& place : places) {
        // The pressed and the disabled look are both the selected frame: a tab shows as
        // selected by being disabled.
        engine::ui::Button* button = engine::ui::Button::create(
            place.normal, place.selected, place.selected, Widget::TextureResType::PLIST);
        if (button == nullptr) continue;
        button->setPosition(place.position);
        // Every tab and the help picture share onNoticeTabTouch, which has only the sender to tell
        // them apart.
        button->addTouchEventListener([this](engine::Ref* sender, Widget::TouchEventType type) {
            onNoticeTabTouch(sender, type);
        });
        if (place.panel) place.panel->addChild(button);
        *place.button = button;
    }
}

// Fixed order: the three game-info tabs, then the four yuanbao tabs, with null for any not built.
std::vector<engine::ui::Button*> LoginLayer::tabButtons() const {
    return {_gameInfoTab[0].get(), _gameInfoTab[1].get(), _gameInfoTab[2].get(),
            _yuanbaoTab[0].get(),  _yuanbaoTab[1].get(),  _yuanbaoTab[2].get(),
            _yuanbaoTab[3].get()};
}

void LoginLayer::buildLoadingAnimation() {
    engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
    // The sheet is read only when its first frame is not already cached, that is, when it was not
    // preloaded.
    if (frames->getSpriteFrameByName(kLoadingFirstFrame) == nullptr) {
        frames->addSpriteFramesWithFile(kLoadingSheet);
    }
    _loadingBatch = engine::SpriteBatchNode::create(kLoadingTexture, kLoadingCapacity);
    _loadingSprite = engine::Sprite::createWithSpriteFrameName(kLoadingFirstFrame);
    // The batch and the sprite exist together or not at all, so a test of either one is enough
    // later.
    if (!_loadingBatch || !_loadingSprite) {
        engine::log("LoginLayer: the loading animation's pictures cannot be loaded");
        _loadingBatch = nullptr;
        _loadingSprite = nullptr;
        return;
    }
    const Size window = engine::Director::getInstance()->getWinSize();
    _loadingSprite->setAnchorPoint(Vec2(0.5f, 1.0f));
    _loadingSprite->setPosition(Vec2(window.width / 2, kLoadingY));
    _loadingBatch->addChild(_loadingSprite.get());
    // The ring sits hidden on the layer until shown; its sprite's top is at y 150, centred across
    // the window.
    _loadingBatch->setVisible(false);
    addChild(_loadingBatch.get());
}

void LoginLayer::detachPanels() {
    engine::Layer* panels[] = {
        _mainPanel.get(),       _regPanel.get(),       _paymentPanel.get(),
        _iosPaymentPanel.get(), _wxPaymentPanel.get(), _netPaymentPanel.get(),
        _gameInfo.get(),        _yuanbaoPanel.get(),   _moregamePanel.get(),
        _changeHeadPanel.get(), _resetPwdPanel.get(),  _chgNickPanel.get(),
        _userPanel.get(),       _chgPwdPanel.get(),    _bdMobilePanel.get(),
        _messagePayPanel.get()};
    // hidePanel removes a panel only when this layer is its parent; a panel under another parent
    // stays where it is.
    for (engine::Layer* panel : panels) {
        if (panel == nullptr) continue;
        hidePanel(panel);
        panel->setVisible(true);
    }
    // The two room panels wait off _mainPanel, where the game list stands in their place.
    for (engine::Layer* panel : {_ddzPanel.get(), _kravoPanel.get()}) {
        if (panel == nullptr) continue;
        // The room panels leave whatever parent they have. The RefPtr members keep them alive
        // after that parent lets go.
        if (panel->getParent() != nullptr) panel->getParent()->removeChild(panel, false);
        panel->setVisible(true);
    }
}

void LoginLayer::buildHelpPicture() {
    // The empty names give the help picture no separate pressed or disabled look.
    _helpButton = engine::ui::Button::create(kHelpPicture, "", "");
    if (!_helpButton) {
        engine::log("LoginLayer: the help picture \"%s\" cannot be loaded", kHelpPicture);
        return;
    }
    using engine::ui::Widget;
    _helpButton->addTouchEventListener([this](engine::Ref* sender, Widget::TouchEventType type) {
        onNoticeTabTouch(sender, type);
    });
    const Size window = engine::Director::getInstance()->getWinSize();
    _helpButton->setPosition(Vec2(window.width / 2, window.height / 2));
    _helpButton->setVisible(false);
    // kHelpZOrder puts the picture over the hall; setHelpShown puts its mask one below it.
    addChild(_helpButton.get(), kHelpZOrder);

    // The picture says a tap anywhere closes it, and nothing of the hall beneath may take
    // that tap: the mask under it claims and swallows every touch the picture does not.
    _helpMask = engine::LayerColor::create(engine::Color4B(0, 0, 0, MaskTouchLayer::kOpacity));
    if (!_helpMask) return;
    auto* listener = engine::EventListenerTouchOneByOne::create();
    // Swallowing together with a began handler that always returns true means the mask takes every
    // touch that reaches it.
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [](engine::Touch*, engine::Event*) { return true; };
    // Any touch that ends on the mask closes the help.
    listener->onTouchEnded = [this](engine::Touch*, engine::Event*) { setHelpShown(false); };
    _helpMask->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener,
                                                                            _helpMask.get());
}

// Repeated calls change nothing. Without the picture nothing happens, and without the mask only
// the picture is toggled.
void LoginLayer::setHelpShown(bool shown) {
    if (!_helpButton) return;
    _helpButton->setVisible(shown);
    if (!_helpMask) return;
    if (shown && _helpMask->getParent() == nullptr) addChild(_helpMask.get(), kHelpZOrder - 1);
    if (!shown && _helpMask->getParent() != nullptr) removeChild(_helpMask.get(), false);
}

// ---- Panels and tips ---------------------------------------------------------------------------

void LoginLayer::showPanel(engine::Node* panel) {
    // A panel that already has a parent, even one other than this layer, is left untouched; a new
    // one goes on top of the layer's earlier children.
    if (panel != nullptr && panel->getParent() == nullptr) addChild(panel);
}

void LoginLayer::hidePanel(engine::Node* panel) {
    if (panel != nullptr && panel->getParent() == this) removeChild(panel, false);
}

// Any parent counts, so a room panel placed on another panel also counts as shown.
bool LoginLayer::isShown(const engine::Node* panel) const {
    return panel != nullptr && panel->getParent() != nullptr;
}

void LoginLayer::showTimedTip(const std::string& text, int kind, float seconds) {
    // A removal still pending for an earlier tip would otherwise keep its own time (the
    // scheduler only changes a pending timer's interval).
    const auto remove = static_cast<engine::ScheduleSelector>(&LoginLayer::removeTip);
    unschedule(remove);
    // Every tip shown through here or removed by removeTip clears _ringShown.
    showTip(this, text, kind);
    _ringShown = false;
    scheduleOnce(remove, seconds);
}

void LoginLayer::showInputTip(const std::string& text) {
    // An input check's tip stays for kTipSecondsInputCheck seconds, then removeTip takes it down.
    showTimedTip(text, kTipKindInputCheck, kTipSecondsInputCheck);
}

void LoginLayer::removeTip(float /*delta*/) {
    ::removeTip(this);
    _ringShown = false;
}

// ---- Handlers ----------------------------------------------------------------------------------

void LoginLayer::onShopClicked(engine::Ref* /*sender*/) {
    // With the main panel shown nothing happens. Otherwise the sign-in tip stays for the
    // server-message time.
    if (isShown(_mainPanel.get())) return;
    showTimedTip(kPleaseSignIn, kTipKindInputCheck, kTipSecondsServerMessage);
}

void LoginLayer::onOrderClicked(engine::Ref* sender) { onShopClicked(sender); }

void LoginLayer::onCloseRegClicked(engine::Ref* sender) {
    // The tag says which close button was pressed; a sender that is not a node is ignored.
    auto* node = dynamic_cast<engine::Node*>(sender);
    if (node == nullptr) return;
    // This one tag requests the registration code instead of closing anything.
    if (node->getTag() == kRequestRegistrationCode) {
        requestRegistrationCode();
        return;
    }
    // The map is built per click from the current members, so a panel that was never filled maps
    // to null, and hidePanel ignores null.
    const std::map<int, engine::Node*> panels = {
        {kCloseRegPanel, _regPanel.get()},
        {kCloseGiftPanel, _giftPanel.get()},
        {kCloseMessagePayPanel, _messagePayPanel.get()},
        {kClosePaymentPanel, _paymentPanel.get()},
        {kCloseIosPaymentPanel, _iosPaymentPanel.get()},
        {kCloseNetPaymentPanel, _netPaymentPanel.get()},
        {kCloseResetPwdPanel, _resetPwdPanel.get()},
        {kCloseGameInfo, _gameInfo.get()},
        {kCloseYuanbaoPanel, _yuanbaoPanel.get()},
        {kCloseMoregamePanel, _moregamePanel.get()},
        {kCloseWxPaymentPanel, _wxPaymentPanel.get()},
    };
    const auto found = panels.find(node->getTag());
    if (found != panels.end()) hidePanel(found->second);
    // Called for every tag, including tags that closed no panel.
    closeWebViewOfPanel(node->getTag());
}

// The registration and recovery panels and the account actions are in
// LoginLayerAccount.cpp.

// The shop is HallShop's, the web pages are in LoginLayerPages.cpp.

void LoginLayer::editBoxReturn(EditBox* /*box*/) {}

// ---- The user's data on screen -----------------------------------------------------------------

void LoginLayer::updateUserInfo(const std::string& field, const std::string& text) {
    // Only the fields name, uid, score and avatar are known; any other field changes nothing.
    GlobalUserData* user = GlobalUserData::Instance();
    if (field == "name") {
        if (_mpName) _mpName->setString(text);
        if (_lblUserName) _lblUserName->setString(text);
        user->m_strNickname = text;
    } else if (field == "uid") {
        user->m_strUserID = text;
        // strtoul reads base-10 digits up to the first non-digit ("123ab" gives 123, "ab" gives
        // 0). Where unsigned long is 64 bits, a value above 4294967295 keeps only its low 32 bits.
        user->m_dwUserID = static_cast<std::uint32_t>(std::strtoul(text.c_str(), nullptr, 10));
        if (_lblUserID) _lblUserID->setString(text);
    } else if (field == "score") {
        if (_coinLabel) _coinLabel->setString(text);
        if (_lblUserCoin) _lblUserCoin->setString(text);
        // strtoll clamps out-of-range text to the long long limits. The room buttons are refreshed
        // only after m_lScore holds the new score.
        user->m_lScore = std::strtoll(text.c_str(), nullptr, 10);
        updateDDZRoomButtons();
        updateKRAVORoomButtons();
    } else if (field == "avatar") {
        const unsigned number = static_cast<unsigned>(std::strtoul(text.c_str(), nullptr, 10));
        user->m_dwFaceID = number;
        const std::string file = avatarFile(number);
        if (_mpAvatar) {
            // The tag is the avatar's place on its page and _avatarPage is its page. With ten to a
            // page, avatar 23 is place 3 of page 2.
            _mpAvatar->setTag(static_cast<int>(number % kAvatarsPerPage));
            showPicture(_mpAvatar.get(), file);
        }
        showPicture(_sprUserIcon.get(), file);
        showPicture(_chgAvatar.get(), file);
        _avatarPage = number / kAvatarsPerPage;
        fillAvatarLists();
    }
}

// Only the grids of panels shown right now are filled; a hidden panel keeps its old pictures until
// a later call while it is shown. Page p shows avatars p × kAvatarsPerPage through p ×
// kAvatarsPerPage + kAvatarsPerPage − 1.
void LoginLayer::fillAvatarLists() {
    const bool regShown = isShown(_regPanel.get());
    const bool chgShown = isShown(_changeHeadPanel.get());
    for (int i = 0; i < kAvatarsPerPage; ++i) {
        const std::string file =
            avatarFile(_avatarPage * kAvatarsPerPage + static_cast<unsigned>(i));
        if (regShown) showPicture(_regAvatarIcon[i].get(), file);
        if (chgShown) showPicture(_chgAvatarIcon[i].get(), file);
    }
}
