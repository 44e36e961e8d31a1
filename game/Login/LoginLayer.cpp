#include "game/Login/LoginLayer.h"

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

const Color3B kTextColour(79, 21, 6);
constexpr const char* kEditBackground = "editback.png";
constexpr const char* kCoinFont = "fonts/gamescore.png";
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
constexpr float kLoadingY = 150.0f;
constexpr const char* kAvatarFormat = "avatar/head%d.png";
constexpr const char* kPleaseSignIn = "请先登陆";
// The bind panel's masked-number label.
constexpr const char* kNumberFont = "Thonburi";
constexpr float kNumberFontSize = 25.0f;
const Vec2 kNumberPosition(480, 465);
const Vec2 kPhoneNumberPosition(290, 465);

std::string avatarFile(unsigned number) {
    char name[32];
    std::snprintf(name, sizeof name, kAvatarFormat, number);
    return name;
}

// Shows the avatar picture `file` on a sprite, the whole picture.
void showPicture(engine::Sprite* sprite, const std::string& file) {
    if (sprite == nullptr) return;
    engine::Texture2D* texture = engine::Director::getInstance()->getTextureCache()->addImage(file);
    if (texture == nullptr) return;
    sprite->setTexture(texture);
    const Size size = texture->getContentSize();
    sprite->setTextureRect(engine::Rect(0, 0, size.width, size.height));
}

template <class T>
bool assignMember(engine::RefPtr<T>& member, engine::Node* node, const char* name,
                  const char* kind) {
    T* typed = dynamic_cast<T*>(node);
    if (typed == nullptr) {
        engine::log("LoginLayer: the scene file's \"%s\" is not a %s", name, kind);
        return false;
    }
    member = typed;
    return true;
}

// How a box of the layer's table looks and takes input.
enum class BoxMode { Line, Digits };
enum class BoxFont { Default, Size16, Arial16, Arial28 };
struct EditBoxPlace {
    engine::RefPtr<EditBox> LoginLayer::*box;
    engine::RefPtr<engine::Layer> LoginLayer::*panel;
    Size size;
    BoxMode mode;
    int maxLength;
    const char* placeholder;
    Vec2 position;
    BoxFont font;
    bool hidden;
};

void applyFont(EditBox* box, BoxFont font) {
    switch (font) {
        case BoxFont::Default:
            break;
        case BoxFont::Size16:
            box->setFontSize(16);
            box->setPlaceholderFontSize(16);
            break;
        case BoxFont::Arial16:
            box->setFont("Arial", 16);
            box->setPlaceholderFont("Arial", 16);
            break;
        case BoxFont::Arial28:
            box->setFont("Arial", 28);
            box->setPlaceholderFont("Arial", 28);
            break;
    }
}

}  // namespace

// ---- Creation and destruction ------------------------------------------------------------------

LoginLayer* LoginLayer::create() {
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
    if (_socket) {
        _socket->setDelegate(nullptr);
        _socket->close(true, false);
    }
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

bool LoginLayer::init() {
    if (!engine::Layer::init()) return false;
    _socket = std::make_unique<NetSocket>();
    _socket->setDelegate(this);
    scheduleUpdate();
    engine::extension::Store::sharedStore()->postInitWithTransactionObserver(this);
    return true;
}

// ---- Binding tables ----------------------------------------------------------------------------

const std::map<std::string, LoginLayer::Binder>& LoginLayer::memberBinders() {
    static const std::map<std::string, Binder> table = [] {
        std::map<std::string, Binder> t;
        const auto panel = [&t](const char* name, engine::RefPtr<engine::Layer> LoginLayer::*m) {
            t[name] = [m](LoginLayer& l, engine::Node* n, const char* key) {
                return assignMember(l.*m, n, key, "layer");
            };
        };
        const auto image = [&t](const char* name,
                                engine::RefPtr<engine::MenuItemImage> LoginLayer::*m) {
            t[name] = [m](LoginLayer& l, engine::Node* n, const char* key) {
                return assignMember(l.*m, n, key, "menu item image");
            };
        };
        const auto item = [&t](const char* name, engine::RefPtr<engine::MenuItem> LoginLayer::*m) {
            t[name] = [m](LoginLayer& l, engine::Node* n, const char* key) {
                return assignMember(l.*m, n, key, "menu item");
            };
        };
        const auto label = [&t](const char* name, engine::RefPtr<engine::Label> LoginLayer::*m) {
            t[name] = [m](LoginLayer& l, engine::Node* n, const char* key) {
                return assignMember(l.*m, n, key, "label");
            };
        };
        const auto sprite = [&t](const char* name, engine::RefPtr<engine::Sprite> LoginLayer::*m) {
            t[name] = [m](LoginLayer& l, engine::Node* n, const char* key) {
                return assignMember(l.*m, n, key, "sprite");
            };
        };
        panel("mainPanel", &LoginLayer::_mainPanel);
        panel("PayMentPanel", &LoginLayer::_paymentPanel);
        panel("iosPayMentPanel", &LoginLayer::_iosPaymentPanel);
        panel("wxPayMentPanel", &LoginLayer::_wxPaymentPanel);
        panel("netPayMentPanel", &LoginLayer::_netPaymentPanel);
        panel("Layer_GameInfo", &LoginLayer::_gameInfo);
        panel("Layer_YuanBao", &LoginLayer::_yuanbaoPanel);
        panel("Layer_MoreGame", &LoginLayer::_moregamePanel);
        panel("changeheadPanel", &LoginLayer::_changeHeadPanel);
        panel("resetpwdpanel", &LoginLayer::_resetPwdPanel);
        panel("userpanel", &LoginLayer::_userPanel);
        panel("chgPasswordpanel", &LoginLayer::_chgPasswordPanel);
        panel("chgNickpanel", &LoginLayer::_chgNickPanel);
        panel("bdmobilepanel", &LoginLayer::_bdMobilePanel);
        panel("messagepaypanel", &LoginLayer::_messagePayPanel);
        panel("GiftPanel", &LoginLayer::_giftPanel);
        panel("loginPanel", &LoginLayer::_loginPanel);
        panel("regPanel", &LoginLayer::_regPanel);
        panel("gamelistPanel", &LoginLayer::_gameListPanel);
        panel("ddzPanel", &LoginLayer::_ddzPanel);
        panel("kravoPanel", &LoginLayer::_kravoPanel);
        image("rememberPasswordBtn", &LoginLayer::_rememberPasswordBtn);
        image("autoLoginBtn", &LoginLayer::_autoLoginBtn);
        image("mainitem_0", &LoginLayer::_mainitem_0);
        image("mainitem_1", &LoginLayer::_mainitem_1);
        image("mainitem_2", &LoginLayer::_mainitem_2);
        image("mainitem_3", &LoginLayer::_mainitem_3);
        label("version", &LoginLayer::_lblVersion);
        image("Main_GongGao", &LoginLayer::_btnGongGao);
        image("Main_HuoDong", &LoginLayer::_btnHuoDong);
        image("Main_ShangCheng", &LoginLayer::_btnShop);
        image("Main_PaiHang", &LoginLayer::_btnPaiHang);
        image("PopNotice_Close", &LoginLayer::_popNoticeClose);
        item("gamelist_btnMainSelect0", &LoginLayer::_btnGameListMainSelect0);
        item("gamelist_btnMainSelect1", &LoginLayer::_btnGameListMainSelect1);
        item("gamelist_btnMainSelect2", &LoginLayer::_btnGameListMainSelect2);
        item("gamelist_btnMainSelect0_button", &LoginLayer::_btnGameListMainSelectBtn0);
        item("gamelist_btnMainSelect1_button", &LoginLayer::_btnGameListMainSelectBtn1);
        item("gamelist_btnMainSelect2_button", &LoginLayer::_btnGameListMainSelectBtn2);
        item("ddz_btnMainSelect0", &LoginLayer::_btnDDZMainSelect0);
        item("ddz_btnMainSelect1", &LoginLayer::_btnDDZMainSelect1);
        item("ddz_btnMainSelect2", &LoginLayer::_btnDDZMainSelect2);
        item("kravo_btnMainSelect0", &LoginLayer::_btnKRAVOMainSelect0);
        item("kravo_btnMainSelect1", &LoginLayer::_btnKRAVOMainSelect1);
        item("kravo_btnMainSelect2", &LoginLayer::_btnKRAVOMainSelect2);
        sprite("regAvatar", &LoginLayer::_regAvatar);
        sprite("chgAvatar", &LoginLayer::_chgAvatar);
        label("mp_name", &LoginLayer::_mpName);
        sprite("mp_avatar", &LoginLayer::_mpAvatar);
        for (int i = 0; i < kAvatarsPerPage; ++i) {
            t["regAvatarList" + std::to_string(i)] = [i](LoginLayer& l, engine::Node* n,
                                                         const char* key) {
                return assignMember(l._regAvatarIcon[i], n, key, "sprite");
            };
            t["chgAvatarList" + std::to_string(i)] = [i](LoginLayer& l, engine::Node* n,
                                                         const char* key) {
                return assignMember(l._chgAvatarIcon[i], n, key, "sprite");
            };
        }
        sprite("user_head_icon", &LoginLayer::_sprUserIcon);
        label("userpanel_name", &LoginLayer::_lblUserName);
        label("userpanel_account", &LoginLayer::_lblUserAccount);
        label("userpanel_coin", &LoginLayer::_lblUserCoin);
        label("userpanel_id", &LoginLayer::_lblUserID);
        return t;
    }();
    return table;
}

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
    for (const auto& entry : memberBinders()) names.push_back(entry.first);
    return names;
}

std::vector<std::string> LoginLayer::selectorNames() {
    std::vector<std::string> names;
    for (const auto& entry : selectorHandlers()) names.push_back(entry.first);
    return names;
}

scenefile::MenuHandler LoginLayer::onResolveSceneMenuItemSelector(engine::Ref* target,
                                                                  const char* selectorName) {
    if (target != this || selectorName == nullptr) return nullptr;
    const auto& table = selectorHandlers();
    const auto found = table.find(selectorName);
    return found == table.end() ? nullptr : found->second;
}

scenefile::ControlHandler LoginLayer::onResolveSceneControlSelector(engine::Ref*, const char*) {
    return nullptr;
}

bool LoginLayer::onAssignSceneMemberVariable(engine::Ref* target, const char* memberName,
                                             engine::Node* node) {
    if (target != this || memberName == nullptr || node == nullptr) return false;
    const auto& table = memberBinders();
    const auto found = table.find(memberName);
    return found != table.end() && found->second(*this, node, memberName);
}

engine::Node* LoginLayer::boundNode(const std::string& name) const {
    const std::map<std::string, engine::Node*> nodes = {
        {"mainPanel", _mainPanel.get()},
        {"PayMentPanel", _paymentPanel.get()},
        {"iosPayMentPanel", _iosPaymentPanel.get()},
        {"wxPayMentPanel", _wxPaymentPanel.get()},
        {"netPayMentPanel", _netPaymentPanel.get()},
        {"Layer_GameInfo", _gameInfo.get()},
        {"Layer_YuanBao", _yuanbaoPanel.get()},
        {"Layer_MoreGame", _moregamePanel.get()},
        {"changeheadPanel", _changeHeadPanel.get()},
        {"resetpwdpanel", _resetPwdPanel.get()},
        {"userpanel", _userPanel.get()},
        {"chgPasswordpanel", _chgPasswordPanel.get()},
        {"chgNickpanel", _chgNickPanel.get()},
        {"bdmobilepanel", _bdMobilePanel.get()},
        {"messagepaypanel", _messagePayPanel.get()},
        {"GiftPanel", _giftPanel.get()},
        {"loginPanel", _loginPanel.get()},
        {"regPanel", _regPanel.get()},
        {"gamelistPanel", _gameListPanel.get()},
        {"ddzPanel", _ddzPanel.get()},
        {"kravoPanel", _kravoPanel.get()},
        {"rememberPasswordBtn", _rememberPasswordBtn.get()},
        {"autoLoginBtn", _autoLoginBtn.get()},
        {"mainitem_0", _mainitem_0.get()},
        {"mainitem_1", _mainitem_1.get()},
        {"mainitem_2", _mainitem_2.get()},
        {"mainitem_3", _mainitem_3.get()},
        {"version", _lblVersion.get()},
        {"Main_GongGao", _btnGongGao.get()},
        {"Main_HuoDong", _btnHuoDong.get()},
        {"Main_ShangCheng", _btnShop.get()},
        {"Main_PaiHang", _btnPaiHang.get()},
        {"PopNotice_Close", _popNoticeClose.get()},
        {"gamelist_btnMainSelect0", _btnGameListMainSelect0.get()},
        {"gamelist_btnMainSelect1", _btnGameListMainSelect1.get()},
        {"gamelist_btnMainSelect2", _btnGameListMainSelect2.get()},
        {"gamelist_btnMainSelect0_button", _btnGameListMainSelectBtn0.get()},
        {"gamelist_btnMainSelect1_button", _btnGameListMainSelectBtn1.get()},
        {"gamelist_btnMainSelect2_button", _btnGameListMainSelectBtn2.get()},
        {"ddz_btnMainSelect0", _btnDDZMainSelect0.get()},
        {"ddz_btnMainSelect1", _btnDDZMainSelect1.get()},
        {"ddz_btnMainSelect2", _btnDDZMainSelect2.get()},
        {"kravo_btnMainSelect0", _btnKRAVOMainSelect0.get()},
        {"kravo_btnMainSelect1", _btnKRAVOMainSelect1.get()},
        {"kravo_btnMainSelect2", _btnKRAVOMainSelect2.get()},
        {"regAvatar", _regAvatar.get()},
        {"chgAvatar", _chgAvatar.get()},
        {"mp_name", _mpName.get()},
        {"mp_avatar", _mpAvatar.get()},
        {"user_head_icon", _sprUserIcon.get()},
        {"userpanel_name", _lblUserName.get()},
        {"userpanel_account", _lblUserAccount.get()},
        {"userpanel_coin", _lblUserCoin.get()},
        {"userpanel_id", _lblUserID.get()},
    };
    const auto found = nodes.find(name);
    if (found != nodes.end()) return found->second;
    for (int i = 0; i < kAvatarsPerPage; ++i) {
        if (name == "regAvatarList" + std::to_string(i)) return _regAvatarIcon[i].get();
        if (name == "chgAvatarList" + std::to_string(i)) return _chgAvatarIcon[i].get();
    }
    return nullptr;
}

// ---- What onNodeLoaded builds ------------------------------------------------------------------

void LoginLayer::onNodeLoaded(engine::Node* /*node*/, scenefile::NodeLoader* /*loader*/) {
    addPanelMasks();
    buildCoinLabel();
    buildEditBoxes();
    buildBindPanelParts();
    buildCodeImages();
    buildTabButtons();
    buildLoadingAnimation();
    _faceId = 0;
    _gender = 0;
    detachPanels();
    buildHelpPicture();
    if (_lblVersion) {
        char text[32];
        std::snprintf(text, sizeof text, "Ver: %s", kVersion);
        _lblVersion->setString(text);
    }
}

void LoginLayer::addPanelMasks() {
    engine::Layer* panels[] = {
        _mainPanel.get(),       _regPanel.get(),         _paymentPanel.get(),
        _iosPaymentPanel.get(), _wxPaymentPanel.get(),   _netPaymentPanel.get(),
        _gameInfo.get(),        _yuanbaoPanel.get(),     _moregamePanel.get(),
        _changeHeadPanel.get(), _resetPwdPanel.get(),    _chgNickPanel.get(),
        _userPanel.get(),       _chgPasswordPanel.get(), _bdMobilePanel.get(),
        _messagePayPanel.get(), _loginPanel.get()};
    for (engine::Layer* panel : panels) {
        if (panel == nullptr) continue;
        if (MaskTouchLayer* mask = MaskTouchLayer::create()) panel->addChild(mask, -1);
    }
    if (_loginPanel) _loginPanel->setVisible(true);
}

void LoginLayer::buildCoinLabel() {
    _coinLabel = engine::Label::createWithCharMap(kCoinFont, kCoinCellWidth, kCoinCellHeight,
                                                  kCoinFirstCharacter);
    if (!_coinLabel) {
        engine::log("LoginLayer: the coin digits \"%s\" cannot be loaded", kCoinFont);
        return;
    }
    _coinLabel->setAnchorPoint(Vec2(0.0f, 0.5f));
    _coinLabel->setPosition(kCoinPosition);
    if (_mainPanel) _mainPanel->addChild(_coinLabel.get());
}

void LoginLayer::buildEditBoxes() {
    using L = LoginLayer;
    const BoxMode line = BoxMode::Line;
    const BoxMode digits = BoxMode::Digits;
    const BoxFont plain = BoxFont::Default;
    const BoxFont s16 = BoxFont::Size16;
    const EditBoxPlace places[] = {
        {&L::_loginAccountBox,
         &L::_loginPanel,
         {360, 40},
         line,
         30,
         "账号",
         {550, 417},
         plain,
         false},
        {&L::_loginPasswordBox,
         &L::_loginPanel,
         {360, 40},
         line,
         18,
         "密码",
         {550, 340},
         plain,
         true},
        {&L::_regAccountBox, &L::_regPanel, {200, 40}, line, 18, "账号", {274, 509}, s16, false},
        {&L::_regNicknameBox, &L::_regPanel, {200, 40}, line, 18, "昵称", {274, 459}, s16, false},
        {&L::_regPasswordBox,
         &L::_regPanel,
         {200, 40},
         line,
         18,
         "密码",
         {274, 410},
         BoxFont::Arial16,
         true},
        {&L::_regPasswordAgainBox,
         &L::_regPanel,
         {200, 40},
         line,
         18,
         "重复密码",
         {274, 359},
         BoxFont::Arial16,
         true},
        {&L::_regPhoneBox,
         &L::_regPanel,
         {200, 40},
         digits,
         18,
         "手机号码",
         {603, 509},
         s16,
         false},
        {&L::_regImageCodeBox,
         &L::_regPanel,
         {130, 40},
         digits,
         4,
         "验证码",
         {603, 459},
         s16,
         false},
        {&L::_regSmsCodeBox, &L::_regPanel, {130, 40}, digits, 4, "验证码", {603, 410}, s16, false},
        {&L::_bindPasswordBox,
         &L::_bdMobilePanel,
         {300, 40},
         line,
         18,
         "密码",
         {390, 402},
         BoxFont::Arial28,
         true},
        {&L::_bindPhoneBox,
         &L::_bdMobilePanel,
         {300, 40},
         digits,
         18,
         "手机号码",
         {390, 344},
         plain,
         false},
        {&L::_bindImageCodeBox,
         &L::_bdMobilePanel,
         {130, 40},
         digits,
         18,
         "验证码",
         {390, 285},
         plain,
         false},
        {&L::_bindSmsCodeBox,
         &L::_bdMobilePanel,
         {130, 40},
         digits,
         18,
         "验证码",
         {390, 228},
         plain,
         false},
        {&L::_oldPasswordBox,
         &L::_chgPasswordPanel,
         {300, 40},
         line,
         18,
         "旧密码",
         {385, 400},
         plain,
         true},
        {&L::_newPasswordBox,
         &L::_chgPasswordPanel,
         {300, 40},
         line,
         18,
         "新密码",
         {385, 334},
         plain,
         true},
        {&L::_newPasswordAgainBox,
         &L::_chgPasswordPanel,
         {300, 40},
         line,
         18,
         "新密码重复",
         {385, 267},
         plain,
         true},
        {&L::_resetAccountBox,
         &L::_resetPwdPanel,
         {310, 35},
         line,
         18,
         "账号",
         {355, 479},
         plain,
         false},
        {&L::_resetPasswordBox,
         &L::_resetPwdPanel,
         {310, 35},
         line,
         18,
         "密码",
         {355, 424},
         plain,
         true},
        {&L::_resetPasswordAgainBox,
         &L::_resetPwdPanel,
         {310, 35},
         line,
         18,
         "密码",
         {355, 369},
         plain,
         true},
        {&L::_resetImageCodeBox,
         &L::_resetPwdPanel,
         {130, 40},
         digits,
         4,
         "验证码",
         {260, 165},
         s16,
         false},
        {&L::_resetSmsCodeBox,
         &L::_resetPwdPanel,
         {100, 30},
         digits,
         4,
         "验证码",
         {260, 117},
         plain,
         false},
    };
    for (const EditBoxPlace& place : places) {
        engine::Layer* panel = (this->*place.panel).get();
        EditBox* box = EditBox::create(
            place.size, engine::ui::Scale9Sprite::createWithSpriteFrameName(kEditBackground),
            nullptr, nullptr);
        if (box == nullptr || panel == nullptr) continue;
        box->setFontColor(kTextColour);
        box->setPlaceholderFontColor(kTextColour);
        applyFont(box, place.font);
        box->setAnchorPoint(Vec2(0.0f, 0.5f));
        box->setReturnType(EditBox::KeyboardReturnType::DONE);
        box->setDelegate(this);
        box->setInputMode(place.mode == BoxMode::Digits ? EditBox::InputMode::NUMERIC
                                                        : EditBox::InputMode::SINGLE_LINE);
        if (place.hidden) box->setInputFlag(EditBox::InputFlag::PASSWORD);
        box->setMaxLength(place.maxLength);
        box->setPlaceHolder(place.placeholder);
        box->setPosition(place.position);
        panel->addChild(box);
        this->*place.box = box;
    }
}

std::vector<EditBox*> LoginLayer::editBoxes() const {
    return {_loginAccountBox.get(),       _loginPasswordBox.get(),  _regAccountBox.get(),
            _regNicknameBox.get(),        _regPasswordBox.get(),    _regPasswordAgainBox.get(),
            _regPhoneBox.get(),           _regImageCodeBox.get(),   _regSmsCodeBox.get(),
            _bindPasswordBox.get(),       _bindPhoneBox.get(),      _bindImageCodeBox.get(),
            _bindSmsCodeBox.get(),        _oldPasswordBox.get(),    _newPasswordBox.get(),
            _newPasswordAgainBox.get(),   _resetAccountBox.get(),   _resetPasswordBox.get(),
            _resetPasswordAgainBox.get(), _resetImageCodeBox.get(), _resetSmsCodeBox.get()};
}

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
        button->addTouchEventListener([this](engine::Ref* sender, Widget::TouchEventType type) {
            onNoticeTabTouch(sender, type);
        });
        if (place.panel) place.panel->addChild(button);
        *place.button = button;
    }
}

std::vector<engine::ui::Button*> LoginLayer::tabButtons() const {
    return {_gameInfoTab[0].get(), _gameInfoTab[1].get(), _gameInfoTab[2].get(),
            _yuanbaoTab[0].get(),  _yuanbaoTab[1].get(),  _yuanbaoTab[2].get(),
            _yuanbaoTab[3].get()};
}

void LoginLayer::buildLoadingAnimation() {
    engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
    if (frames->getSpriteFrameByName(kLoadingFirstFrame) == nullptr) {
        frames->addSpriteFramesWithFile(kLoadingSheet);
    }
    _loadingBatch = engine::SpriteBatchNode::create(kLoadingTexture, kLoadingCapacity);
    _loadingSprite = engine::Sprite::createWithSpriteFrameName(kLoadingFirstFrame);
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
    _loadingBatch->setVisible(false);
    addChild(_loadingBatch.get());
}

void LoginLayer::detachPanels() {
    engine::Layer* panels[] = {
        _mainPanel.get(),       _regPanel.get(),         _paymentPanel.get(),
        _iosPaymentPanel.get(), _wxPaymentPanel.get(),   _netPaymentPanel.get(),
        _gameInfo.get(),        _yuanbaoPanel.get(),     _moregamePanel.get(),
        _changeHeadPanel.get(), _resetPwdPanel.get(),    _chgNickPanel.get(),
        _userPanel.get(),       _chgPasswordPanel.get(), _bdMobilePanel.get(),
        _messagePayPanel.get()};
    for (engine::Layer* panel : panels) {
        if (panel == nullptr) continue;
        hidePanel(panel);
        panel->setVisible(true);
    }
    // The two room panels wait off _mainPanel, where the game list stands in their place.
    for (engine::Layer* panel : {_ddzPanel.get(), _kravoPanel.get()}) {
        if (panel == nullptr) continue;
        if (panel->getParent() != nullptr) panel->getParent()->removeChild(panel, false);
        panel->setVisible(true);
    }
}

void LoginLayer::buildHelpPicture() {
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
    addChild(_helpButton.get(), kHelpZOrder);

    // The picture says a tap anywhere closes it, and nothing of the hall beneath may take
    // that tap: the mask under it claims and swallows every touch the picture does not.
    _helpMask = engine::LayerColor::create(engine::Color4B(0, 0, 0, MaskTouchLayer::kOpacity));
    if (!_helpMask) return;
    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [](engine::Touch*, engine::Event*) { return true; };
    listener->onTouchEnded = [this](engine::Touch*, engine::Event*) { setHelpShown(false); };
    _helpMask->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener,
                                                                            _helpMask.get());
}

void LoginLayer::setHelpShown(bool shown) {
    if (!_helpButton) return;
    _helpButton->setVisible(shown);
    if (!_helpMask) return;
    if (shown && _helpMask->getParent() == nullptr) addChild(_helpMask.get(), kHelpZOrder - 1);
    if (!shown && _helpMask->getParent() != nullptr) removeChild(_helpMask.get(), false);
}

// ---- Panels and tips ---------------------------------------------------------------------------

void LoginLayer::showPanel(engine::Node* panel) {
    if (panel != nullptr && panel->getParent() == nullptr) addChild(panel);
}

void LoginLayer::hidePanel(engine::Node* panel) {
    if (panel != nullptr && panel->getParent() == this) removeChild(panel, false);
}

bool LoginLayer::isShown(const engine::Node* panel) const {
    return panel != nullptr && panel->getParent() != nullptr;
}

void LoginLayer::showTimedTip(const std::string& text, int kind, float seconds) {
    // A removal still pending for an earlier tip would otherwise keep its own time (the
    // scheduler only changes a pending timer's interval).
    const auto remove = static_cast<engine::ScheduleSelector>(&LoginLayer::removeTip);
    unschedule(remove);
    showTip(this, text, kind);
    _ringShown = false;
    scheduleOnce(remove, seconds);
}

void LoginLayer::showInputTip(const std::string& text) {
    showTimedTip(text, kTipKindInputCheck, kTipSecondsInputCheck);
}

void LoginLayer::removeTip(float /*delta*/) {
    ::removeTip(this);
    _ringShown = false;
}

// ---- Handlers ----------------------------------------------------------------------------------

void LoginLayer::onShopClicked(engine::Ref* /*sender*/) {
    if (isShown(_mainPanel.get())) return;
    showTimedTip(kPleaseSignIn, kTipKindInputCheck, kTipSecondsServerMessage);
}

void LoginLayer::onOrderClicked(engine::Ref* sender) { onShopClicked(sender); }

void LoginLayer::onCloseRegClicked(engine::Ref* sender) {
    auto* node = dynamic_cast<engine::Node*>(sender);
    if (node == nullptr) return;
    if (node->getTag() == kRequestRegistrationCode) {
        requestRegistrationCode();
        return;
    }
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
    closeWebViewOfPanel(node->getTag());
}

// The registration and recovery panels and the account actions are in
// LoginLayerAccount.cpp.

// The shop is in LoginLayerStore.cpp, the web pages in LoginLayerPages.cpp.

void LoginLayer::editBoxReturn(EditBox* /*box*/) {}

// ---- The user's data on screen -----------------------------------------------------------------

void LoginLayer::updateUserInfo(const std::string& field, const std::string& text) {
    GlobalUserData* user = GlobalUserData::Instance();
    if (field == "name") {
        if (_mpName) _mpName->setString(text);
        if (_lblUserName) _lblUserName->setString(text);
        user->m_strNickname = text;
    } else if (field == "uid") {
        user->m_strUserID = text;
        user->m_dwUserID = static_cast<std::uint32_t>(std::strtoul(text.c_str(), nullptr, 10));
        if (_lblUserID) _lblUserID->setString(text);
    } else if (field == "score") {
        if (_coinLabel) _coinLabel->setString(text);
        if (_lblUserCoin) _lblUserCoin->setString(text);
        user->m_lScore = std::strtoll(text.c_str(), nullptr, 10);
        updateDDZRoomButtons();
        updateKRAVORoomButtons();
    } else if (field == "avatar") {
        const unsigned number = static_cast<unsigned>(std::strtoul(text.c_str(), nullptr, 10));
        user->m_dwFaceID = number;
        const std::string file = avatarFile(number);
        if (_mpAvatar) {
            _mpAvatar->setTag(static_cast<int>(number % kAvatarsPerPage));
            showPicture(_mpAvatar.get(), file);
        }
        showPicture(_sprUserIcon.get(), file);
        showPicture(_chgAvatar.get(), file);
        _avatarPage = number / kAvatarsPerPage;
        fillAvatarLists();
    }
}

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
