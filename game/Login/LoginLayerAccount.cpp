// The hall's side of the account web interface: the registration and reset panels with their
// input checks, the account actions of the user panel and its sub-panels (onMainItemClicked),
// the tabs and the help picture, the code pictures, and the one handler of the replies.
//
// Every input check shows its message for 1.5 s and sends nothing; lengths are byte lengths
// of the boxes' UTF-8 text. Values go to the request builders as typed (they encode them).

#include <cstdio>
#include <optional>
#include <string>

#include "engine/app/Director.h"
#include "engine/core/UserDefault.h"
#include "engine/log/Log.h"
#include "engine/network/HttpResponse.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/Login/AccountInterface.h"
#include "game/Login/AccountReplies.h"
#include "game/Login/AccountRequests.h"
#include "game/Login/CredentialStore.h"
#include "game/Login/LoginLayer.h"
#include "game/Login/MachineSerial.h"
#include "game/Login/NetImage.h"
#include "game/Login/Tips.h"
#include "game/Net/GlobalUserData.h"
#include "game/Net/MachineId.h"

namespace {

using engine::Vec2;
using engine::network::HttpClient;
using engine::network::HttpResponse;
using engine::ui::EditBox;

// onRegOKClicked's tags.
constexpr int kRegisterTag = 31;
// Tag 32 sends the face chosen in the change-avatar panel instead of registering. Any tag other
// than 31 or 32 does nothing.
constexpr int kConfirmAvatarTag = 32;
// onChangeInfoClicked's tag: the SMS payment panel's close button.
constexpr int kSmsPaymentCloseTag = 5;

// onMainItemClicked's tags. The payment panel and the pages (23, 26 to 30, 33, 34) are in
// LoginLayerPages.cpp.
enum MainItemTag : int {
    // onMainItemClicked reads these tags. Tags 31 and 32 also appear in onRegOKClicked, but the
    // two handlers are separate callbacks, so the values do not clash. Any tag not listed here,
    // including -1 for a sender that is not a node, goes to onPageItemClicked.
    kShowUserPanel = 21,
    kRecommend = 22,
    kBack = 31,
    kToggleHelp = 32,
    kOpenChangeHead = 101,
    kOpenBindPhone = 102,
    kOpenChangePassword = 103,
    kSignOut = 104,
    kCloseChangeHead = 110,
    kCloseBindPhone = 111,
    kRequestBindingCode = 120,
    kClearBindPanel = 121,
    kBindPhone = 122,
    kCloseChangePassword = 130,
    kClearPasswordPanel = 131,
    kChangePassword = 132,
    kCloseResetPanel = 140,
    kRequestResetCode = 141,
    kResetOnThisDevice = 142,
    kResetWithCode = 143,
    kCloseUserPanel = 199,
    kOpenChangeNick = 200,
};

// Where the code pictures sit on their panels.
const Vec2 kRegCodePosition(540, 459);
const Vec2 kBindCodePosition(335, 285);
const Vec2 kResetCodePosition(214, 165);
// Only the reset panel's code picture is scaled down; the other two keep their natural size (scale
// 1.0).
constexpr float kResetCodeScale = 0.8f;

// These are exact byte counts of the boxes' UTF-8 text. A phone number must be 11 bytes and a code
// 4 bytes, so one three-byte character plus eight digits also counts as 11.
constexpr std::size_t kPhoneBytes = 11;
constexpr std::size_t kCodeBytes = 4;
// These are lower bounds. A 6-byte password passes and a 5-byte one is refused; a 5-byte account
// passes and a 4-byte one is refused.
constexpr std::size_t kMinPasswordBytes = 6;
constexpr std::size_t kMinAccountBytes = 5;
// The masked bound number: its first four characters, then three from the ninth.
constexpr std::size_t kMaskHeadLength = 4;
// For "13800138000" the head is "1380" and substr(8, 3) gives "000". A number of 8 characters or
// fewer gets no tail at all.
constexpr std::size_t kMaskTailStart = 8;
constexpr std::size_t kMaskTailLength = 3;
// A serial of a device without an identifier: no reset from this device.
constexpr const char* kNoMachineSerial = "00000000000000000000000000000000";

// The server's messages stay up for 1.5 s, the same as the input checks; an unreadable reply gets
// twice as long.
constexpr float kReplyTipSeconds = 1.5f;
constexpr float kUnreadableReplySeconds = 3.0f;

// The face number fills the pattern, so face 7 loads "avatar/head7.png".
constexpr const char* kAvatarFormat = "avatar/head%d.png";
constexpr const char* kAvatarWaitText = "wait";
constexpr const char* kRegisteringText = "正在向服务器注册请稍候...";
constexpr const char* kUnreadableReplyText = "登录失败，用户名不存在或者密码错误！";
constexpr const char* kAvatarChangedText = "头像修改成功";
constexpr const char* kPasswordChangedText = "密码修改成功！";

// The input checks' messages.
constexpr const char* kRegFieldsMissing = "帐号，昵称，密码必须填写";
constexpr const char* kRegNicknameIsAccount = "帐号和昵称不能相同，请修改！";
constexpr const char* kRegTooShort = "密码至少6位，用户名至少5位";
constexpr const char* kRegPasswordsDiffer = "您两次输入的密码不一致";
constexpr const char* kPhoneWrong = "手机号码错误，请重新输入！";
constexpr const char* kPhoneInputWrong = "手机号码输入错误，请重新输入！";
constexpr const char* kCodeInputWrong = "验证码输入错误，请重新输入！";
constexpr const char* kImageCodeMissing = "请输入验证码！";
constexpr const char* kBindPasswordWrong = "密码输入错误，请重新输入！";
constexpr const char* kOldPasswordShort = "原密码输入错误，请重新输入（最少6位）！";
constexpr const char* kNewPasswordShort = "新密码输入错误，请重新输入（最少6位）！";
constexpr const char* kRepeatPasswordShort = "确认密码输入错误，请重新输入（最少6位）！";
constexpr const char* kNewPasswordsDiffer = "两次输入新密码不一致，请重新输入！";
constexpr const char* kAccountMissing = "必须填写游戏帐号！";
constexpr const char* kNoDeviceReset =
    "您的目前不能通过常用设备重置密码，请通过手机短信找回或者联系游戏客服！";
constexpr const char* kResetPasswordShort = "密码输入错误，密码最小长度为6位！";
constexpr const char* kResetPasswordsDiffer = "密码输入错误，两次密码输入不一致！";
constexpr const char* kSmsCodeWrong = "验证码填写错误！";

// The members of a registration's "info".
constexpr const char* kRegInfoMembers[] = {"Nickname", "Accounts", "UserID",     "FaceID",
                                           "Gender",   "Score",    "InsureScore"};

// A missing box reads as empty text, so every check treats it like an empty input. For example, a
// missing account box fails the "must fill in" checks.
std::string text(const engine::RefPtr<EditBox>& box) { return box ? box->getText() : ""; }

// Does nothing for a missing box, so the clearing loops can run over every box without null
// checks.
void clear(const engine::RefPtr<EditBox>& box) {
    if (box) box->setText("");
}

// A sender that is null or not a node gets -1, which matches none of the tags.
int tagOf(engine::Ref* sender) {
    auto* node = dynamic_cast<engine::Node*>(sender);
    return node ? node->getTag() : -1;
}

// The 32-byte buffer holds the longest unsigned face name (25 characters with the path). snprintf
// would truncate rather than overrun it.
std::string avatarFile(unsigned number) {
    char name[32];
    std::snprintf(name, sizeof name, kAvatarFormat, number);
    return name;
}

// The texture rect is reset to the new texture's full size, so a picture of another size is not
// cut to the previous rect. A null sprite or a failed load leaves the old picture in place.
void showAvatar(engine::Sprite* sprite, engine::Texture2D* texture) {
    if (sprite == nullptr || texture == nullptr) return;
    sprite->setTexture(texture);
    const engine::Size size = texture->getContentSize();
    sprite->setTextureRect(engine::Rect(0, 0, size.width, size.height));
}

// "1380****000" for "13800138000"; shorter numbers give what they have.
std::string maskedNumber(const std::string& number) {
    // substr copes with short input: "138" gives "138****", and "123456789" gives "1234****9".
    std::string masked = number.substr(0, kMaskHeadLength) + "****";
    if (number.size() > kMaskTailStart) masked += number.substr(kMaskTailStart, kMaskTailLength);
    return masked;
}

// This device's machine serial as the logons send it, in its text form. Authorises a reset:
// never logged.
std::string machineSerialText() {
    // The buffer for the text form is zero-initialised before machineIdToString writes into it.
    const tagMachineID id = buildMachineID();
    char serial[MACHINE_ID_TEXT_SIZE] = {};
    return machineIdToString(id, serial);
}

}  // namespace

// ---- The code pictures -------------------------------------------------------------------------

void LoginLayer::buildCodeImages() {
    // Each entry pairs a member slot with its panel, position and scale, so one loop builds all
    // three code pictures.
    struct ImagePlace {
        engine::RefPtr<NetImage>* image;
        engine::Layer* panel;
        Vec2 position;
        float scale;
    };
    const ImagePlace places[] = {
        {&_regCodeImage, _regPanel.get(), kRegCodePosition, 1.0f},
        {&_bindCodeImage, _bdMobilePanel.get(), kBindCodePosition, 1.0f},
        {&_resetCodeImage, _resetPwdPanel.get(), kResetCodePosition, kResetCodeScale},
    };
    for (const ImagePlace& place : places) {
        *place.image = engine::RefPtr<NetImage>::adopt(NetImage::create("", true));
        NetImage* image = place.image->get();
        // A failed create leaves the slot null. refreshCodeImage then does nothing for it, and the
        // panel simply shows no code picture.
        if (image == nullptr) continue;
        image->setPosition(place.position);
        image->setScale(place.scale);
        // Without its panel the image is not attached to anything and is held only by its slot.
        if (place.panel) place.panel->addChild(image);
    }
}

void LoginLayer::refreshCodeImage(NetImage* image) {
    // Every call fetches a new picture from the account endpoint, which is how each panel gets a
    // fresh code. A null image, as for the device reset, does nothing.
    if (image) image->fetch(accountEndpoint());
}

// ---- Tips --------------------------------------------------------------------------------------

void LoginLayer::showReplyTip(const std::string& message) {
    showTimedTip(message, kTipKindInputCheck, kReplyTipSeconds);
}

void LoginLayer::showNetworkFailure() {
    ::removeTip(this);
    hideLoading();
    showNetworkTip();
}

void LoginLayer::showUnreadableReply() {
    showTimedTip(kUnreadableReplyText, kTipKindInputCheck, kUnreadableReplySeconds);
}

// ---- Registration and reset panels ----------------------------------------------------------

void LoginLayer::onRegClicked(engine::Ref* /*sender*/) {
    // The panel is shown before setRegAvatar runs because setRegAvatar only updates the previews
    // of panels that are currently shown. In the other order the registration preview would keep
    // its old face.
    showPanel(_regPanel.get());
    for (const auto* box : {&_regAccountBox, &_regPasswordBox, &_regPasswordAgainBox,
                            &_regNicknameBox, &_regPhoneBox, &_regImageCodeBox, &_regSmsCodeBox})
        clear(*box);
    // The choices show the current avatar page (a signed-out player's may not be the first),
    // and the preview the face the registration will send: the one chosen last, here or in
    // the change-avatar panel of a player who has since signed out.
    fillAvatarLists();
    setRegAvatar(_faceId);
    refreshCodeImage(_regCodeImage.get());
}

void LoginLayer::onQuickInClicked(engine::Ref* sender) {
    // Signs in only when both sign-in boxes hold text; otherwise the tap opens registration.
    if (!text(_loginAccountBox).empty() && !text(_loginPasswordBox).empty()) {
        onLoginClicked(sender);
    } else {
        onRegClicked(sender);
    }
}

void LoginLayer::onFindPasswordClicked(engine::Ref* /*sender*/) {
    // The account box is not cleared, so an account typed earlier stays for the code request and
    // the reset.
    showPanel(_resetPwdPanel.get());
    for (const auto* box :
         {&_resetSmsCodeBox, &_resetPasswordBox, &_resetPasswordAgainBox, &_resetImageCodeBox})
        clear(*box);
    refreshCodeImage(_resetCodeImage.get());
}

// The phone is checked before the image code, so when both are wrong only the phone message shows.
// The "prereg" reply goes to onCodeReply with the registration panel.
void LoginLayer::requestRegistrationCode() {
    const std::string phone = text(_regPhoneBox);
    const std::string code = text(_regImageCodeBox);
    if (phone.size() != kPhoneBytes) return showInputTip(kPhoneWrong);
    if (code.size() != kCodeBytes) return showInputTip(kImageCodeMissing);
    requestPreReg(accountReplyCallback(), accountEndpoint(), phone, code);
}

void LoginLayer::onRegOKClicked(engine::Ref* sender) {
    const int tag = tagOf(sender);
    if (tag == kConfirmAvatarTag) {
        showTip(this, kAvatarWaitText, kTipKindLoadingRing);
        GlobalUserData* user = GlobalUserData::Instance();
        // The face sent is kept apart from _faceId, so the success reply applies this face even if
        // another choice is clicked before it arrives.
        _changedAvatar = _faceId;
        requestChangeAvatar(accountReplyCallback(), accountEndpoint(), user->m_strUserID,
                            user->m_strPassword, _faceId);
        return;
    }
    if (tag != kRegisterTag) return;
    const std::string account = text(_regAccountBox);
    const std::string nickname = text(_regNicknameBox);
    const std::string password = text(_regPasswordBox);
    // The checks run in a fixed order and the first failure is the only message shown. For
    // example, account "abcd", nickname "nick" and password "123456" fail on length, because the
    // account has only 4 bytes.
    if (password.empty() || account.empty() || nickname.empty())
        return showInputTip(kRegFieldsMissing);
    // The comparison is exact and byte-wise: "Abc12" and "abc12" count as different.
    if (account == nickname) return showInputTip(kRegNicknameIsAccount);
    if (password.size() < kMinPasswordBytes || account.size() < kMinAccountBytes)
        return showInputTip(kRegTooShort);
    // An empty repeat box fails whenever the password is set, because the two must match exactly.
    if (text(_regPasswordAgainBox) != password) return showInputTip(kRegPasswordsDiffer);
    // The telephone number is optional; given, it needs its SMS code.
    const std::string phone = text(_regPhoneBox);
    // With an empty phone both the phone and the SMS code are sent as typed, unchecked.
    if (!phone.empty()) {
        if (phone.size() != kPhoneBytes) return showInputTip(kPhoneInputWrong);
        if (text(_regSmsCodeBox).size() != kCodeBytes) return showInputTip(kCodeInputWrong);
    }
    // requestRegister reads the boxes again rather than taking the values checked here.
    requestRegister();
}

void LoginLayer::requestRegister() {
    showTip(this, kRegisteringText, kTipKindLoadingRing);
    GlobalUserData* user = GlobalUserData::Instance();
    // The registration's reply signs in with it.
    user->m_strPassword = text(_regPasswordBox);
    requestReg(accountReplyCallback(), accountEndpoint(), text(_regAccountBox),
               text(_regNicknameBox), user->m_strPassword, _faceId, _gender, text(_regPhoneBox),
               text(_regSmsCodeBox));
}

void LoginLayer::onAvatarClicked(engine::Ref* sender) {
    const int tag = tagOf(sender);
    // Only tags from 0 to kAvatarsPerPage - 1 are choices. A non-node sender (-1) or a tag past
    // the page is logged and ignored.
    if (tag < 0 || tag >= kAvatarsPerPage) {
        engine::log("LoginLayer: an avatar choice tagged %d; only 0 to %d are choices", tag,
                    kAvatarsPerPage - 1);
        return;
    }
    // The face number is the page's first face plus the tag. If a page held 8 faces, page 2 with
    // tag 3 would give face 19.
    setRegAvatar(_avatarPage * kAvatarsPerPage + static_cast<unsigned>(tag));
}

void LoginLayer::setRegAvatar(unsigned n) {
    _faceId = n;
    engine::Texture2D* texture =
        engine::Director::getInstance()->getTextureCache()->addImage(avatarFile(n));
    // Both previews can change in one call; a panel that is hidden keeps its old preview until it
    // is shown and filled again.
    if (isShown(_regPanel.get())) showAvatar(_regAvatar.get(), texture);
    if (isShown(_changeHeadPanel.get())) showAvatar(_chgAvatar.get(), texture);
}

void LoginLayer::onChangeInfoClicked(engine::Ref* sender) {
    const int tag = tagOf(sender);
    // Only the SMS payment panel's close button (tag 5) is handled here; every other tag is
    // ignored.
    if (tag != kSmsPaymentCloseTag) return;
    engine::log("onChangeInfoClicked%d", tag);
    engine::log("SMS_PayMent");
    hidePanel(_messagePayPanel.get());
}

// ---- The account actions -------------------------------------------------------------------

void LoginLayer::onMainItemClicked(engine::Ref* sender) {
    switch (tagOf(sender)) {
        case kShowUserPanel:
            showPanel(_userPanel.get());
            break;
        case kRecommend:
            engine::log("推荐给好友！");
            break;
        case kBack:
            goBack();
            break;
        case kToggleHelp:
            // The toggle follows the help button's current visibility; without the button nothing
            // happens.
            if (_helpButton) setHelpShown(!_helpButton->isVisible());
            break;
        case kOpenChangeHead:
            hidePanel(_userPanel.get());
            showPanel(_changeHeadPanel.get());
            // The lists are filled after the panel is shown, matching the order used by
            // onRegClicked.
            fillAvatarLists();
            break;
        case kOpenBindPhone:
            hidePanel(_userPanel.get());
            openBindPanel();
            break;
        case kOpenChangePassword:
            hidePanel(_userPanel.get());
            showPanel(_chgPwdPanel.get());
            break;
        case kSignOut:
            logout();
            break;
        case kCloseChangeHead:
            hidePanel(_changeHeadPanel.get());
            showPanel(_userPanel.get());
            break;
        case kCloseBindPhone:
            hidePanel(_bdMobilePanel.get());
            showPanel(_userPanel.get());
            break;
        case kRequestBindingCode:
            requestBindingCode();
            break;
        case kClearBindPanel:
            // Clearing does not fetch a new code picture; only opening the panel does that.
            for (const auto* box :
                 {&_bindPasswordBox, &_bindPhoneBox, &_bindSmsCodeBox, &_bindImageCodeBox})
                clear(*box);
            break;
        case kBindPhone:
            bindPhone();
            break;
        case kCloseChangePassword:
            hidePanel(_chgPwdPanel.get());
            showPanel(_userPanel.get());
            break;
        case kClearPasswordPanel:
            for (const auto* box : {&_oldPasswordBox, &_newPasswordBox, &_newPasswordAgainBox})
                clear(*box);
            break;
        case kChangePassword:
            changePassword();
            break;
        case kCloseResetPanel:
            hidePanel(_resetPwdPanel.get());
            break;
        case kRequestResetCode:
            requestResetCode();
            break;
        case kResetOnThisDevice:
            resetOnThisDevice();
            break;
        case kResetWithCode:
            resetWithCode();
            break;
        case kCloseUserPanel:
            hidePanel(_userPanel.get());
            break;
        case kOpenChangeNick:
            hidePanel(_userPanel.get());
            showPanel(_chgNickPanel.get());
            break;
        default:
            // The tag is read again here, so -1 from a non-node sender also reaches
            // onPageItemClicked.
            onPageItemClicked(tagOf(sender));
            break;
    }
}

// Only the first room panel found shown is handled. It is taken off the main panel and the game
// list is put back; signing out happens only when no room panel is shown.
void LoginLayer::goBack() {
    for (engine::Layer* rooms : {_ddzPanel.get(), _kravoPanel.get()}) {
        if (!isShown(rooms)) continue;
        if (_mainPanel) {
            _mainPanel->removeChild(rooms, false);
            // The game list is re-added only when it has no parent, so it is never attached twice.
            if (_gameListPanel && _gameListPanel->getParent() == nullptr)
                _mainPanel->addChild(_gameListPanel.get());
        }
        // Even without a main panel a shown room panel stops here, so it does not sign out.
        return;
    }
    logout();
}

void LoginLayer::openBindPanel() {
    const std::string& number = GlobalUserData::Instance()->m_strPhone;
    // An empty stored number means the account has no bound phone.
    const bool bound = !number.empty();
    // A bound account shows the masked number and its picture; an unbound one shows only the
    // no-number picture.
    if (_phoneNumberPicture) _phoneNumberPicture->setVisible(bound);
    if (_bdMobileNumber) {
        _bdMobileNumber->setVisible(bound);
        if (bound) _bdMobileNumber->setString(maskedNumber(number));
    }
    if (_noPhoneNumberPicture) _noPhoneNumberPicture->setVisible(!bound);
    showPanel(_bdMobilePanel.get());
    // Every opening gets a new code picture and empty boxes, so values from an earlier attempt are
    // never reused.
    refreshCodeImage(_bindCodeImage.get());
    for (const auto* box :
         {&_bindPhoneBox, &_bindPasswordBox, &_bindSmsCodeBox, &_bindImageCodeBox})
        clear(*box);
}

void LoginLayer::requestBindingCode() {
    engine::log("onChangeInfoClicked%d", 1);
    const std::string phone = text(_bindPhoneBox);
    const std::string code = text(_bindImageCodeBox);
    if (phone.size() != kPhoneBytes) return showInputTip(kPhoneWrong);
    // A wrong image code here shows the code-input message, unlike registration, which shows the
    // "enter the code" message.
    if (code.size() != kCodeBytes) return showInputTip(kCodeInputWrong);
    const GlobalUserData* user = GlobalUserData::Instance();
    // The request carries the stored user id and password. The "prebindingmb" reply goes to
    // onCodeReply with the bind panel.
    requestPreBindingMB(accountReplyCallback(), accountEndpoint(), user->m_strUserID,
                        user->m_strPassword, phone, code);
}

void LoginLayer::bindPhone() {
    engine::log("onChangeInfoClicked%d", 2);
    const GlobalUserData* user = GlobalUserData::Instance();
    const std::string phone = text(_bindPhoneBox);
    const std::string code = text(_bindSmsCodeBox);
    // The typed password must equal the stored one exactly. It is checked before the number and
    // the code, and nothing is sent on a mismatch.
    if (text(_bindPasswordBox) != user->m_strPassword) return showInputTip(kBindPasswordWrong);
    if (phone.size() != kPhoneBytes) return showInputTip(kPhoneInputWrong);
    if (code.size() != kCodeBytes) return showInputTip(kCodeInputWrong);
    // The reply stores the number sent, whatever the box holds by then.
    _bindingPhone = phone;
    requestBindingMB(accountReplyCallback(), accountEndpoint(), user->m_strUserID,
                     user->m_strPassword, phone, code);
}

void LoginLayer::changePassword() {
    engine::log("onChangeInfoClicked%d", 3);
    const std::string oldPassword = text(_oldPasswordBox);
    const std::string newPassword = text(_newPasswordBox);
    const std::string again = text(_newPasswordAgainBox);
    // All three boxes need at least 6 bytes, and only then are they compared. For example,
    // "abcdef" and "abcdeg" pass the lengths and fail on the mismatch.
    if (oldPassword.size() < kMinPasswordBytes) return showInputTip(kOldPasswordShort);
    if (newPassword.size() < kMinPasswordBytes) return showInputTip(kNewPasswordShort);
    if (again.size() < kMinPasswordBytes) return showInputTip(kRepeatPasswordShort);
    if (newPassword != again) return showInputTip(kNewPasswordsDiffer);
    // The server checks the old password; the reply makes the new one the record's.
    GlobalUserData* user = GlobalUserData::Instance();
    // The new password waits here until the reply; onChangePasswordReply copies it into
    // m_strPassword only on success.
    user->m_strNewPassword = newPassword;
    // The new password is passed before the old one.
    requestChangePassword(accountReplyCallback(), accountEndpoint(), user->m_strUserID, newPassword,
                          oldPassword);
}

void LoginLayer::requestResetCode() {
    const std::string account = text(_resetAccountBox);
    const std::string code = text(_resetImageCodeBox);
    // A missing account is reported before the image code. The "prerest_password" reply goes to
    // onCodeReply with the reset panel.
    if (account.empty()) return showInputTip(kAccountMissing);
    if (code.size() != kCodeBytes) return showInputTip(kCodeInputWrong);
    requestPreResetPassword(accountReplyCallback(), accountEndpoint(), account, code);
}

void LoginLayer::resetOnThisDevice() {
    const std::string account = text(_resetAccountBox);
    if (account.empty()) return showInputTip(kAccountMissing);
    // The serial is built before the password checks. A device whose serial equals
    // kNoMachineSerial is sent to the SMS route with a message.
    const std::string serial = machineSerialText();
    if (serial == kNoMachineSerial) return showInputTip(kNoDeviceReset);
    const std::string newPassword = text(_resetPasswordBox);
    if (newPassword.size() < kMinPasswordBytes) return showInputTip(kResetPasswordShort);
    if (text(_resetPasswordAgainBox) != newPassword) return showInputTip(kResetPasswordsDiffer);
    // The serial goes with the request in place of a code. The "machinereset_password" reply
    // refreshes no picture.
    requestMachineResetPassword(accountReplyCallback(), accountEndpoint(), account, newPassword,
                                serial);
}

void LoginLayer::resetWithCode() {
    const std::string account = text(_resetAccountBox);
    const std::string newPassword = text(_resetPasswordBox);
    const std::string code = text(_resetSmsCodeBox);
    // The checks run in order (account, password length, repeat, SMS code), and the first failure
    // is the only message shown.
    if (account.empty()) return showInputTip(kAccountMissing);
    if (newPassword.size() < kMinPasswordBytes) return showInputTip(kResetPasswordShort);
    if (text(_resetPasswordAgainBox) != newPassword) return showInputTip(kResetPasswordsDiffer);
    if (code.size() != kCodeBytes) return showInputTip(kSmsCodeWrong);
    requestResetPassword(accountReplyCallback(), accountEndpoint(), account, newPassword, code);
}

// ---- Tabs and the help picture -------------------------------------------------------------

void LoginLayer::selectTab(engine::RefPtr<engine::ui::Button>* tabs, int count,
                           const engine::ui::Button* selected) {
    // The selected tab is disabled so it cannot be pressed again, and the others are enabled. Null
    // slots are skipped; a selected button not in the array leaves every tab enabled.
    for (int i = 0; i < count; ++i) {
        if (tabs[i]) tabs[i]->setEnabled(tabs[i].get() != selected);
    }
}

void LoginLayer::onNoticeTabTouch(engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
    // Only finished touches count. The notice tabs are searched first, then the activity tabs,
    // then the help button, and the first match wins.
    if (type != engine::ui::Widget::TouchEventType::ENDED || sender == nullptr) return;
    for (int i = 0; i < 3; ++i) {
        if (_gameInfoTab[i].get() == sender) return openNoticeTab(i);
    }
    for (int i = 0; i < 4; ++i) {
        if (_yuanbaoTab[i].get() == sender) return openActivityTab(i);
    }
    if (_helpButton && _helpButton.get() == sender) setHelpShown(!_helpButton->isVisible());
}

// ---- The replies -------------------------------------------------------------------------------

AccountCallback LoginLayer::accountReplyCallback() {
    // The callback holds a view of _replyToken, so a reply that arrives after the layer is gone is
    // dropped without touching this.
    return [view = _replyToken.view(), this](HttpClient* /*client*/, HttpResponse* response) {
        if (view.expired()) {
            engine::log("LoginLayer: an account reply arrived after the hall was gone; dropped");
            return;
        }
        onAccountResponse(response, nullptr);
    };
}

AccountCallback LoginLayer::purchaseReportCallback(const PurchaseReport& report) {
    return
        [view = _replyToken.view(), this, report](HttpClient* /*client*/, HttpResponse* response) {
            if (view.expired()) {
                engine::log(
                    "LoginLayer: a purchase report's reply arrived after the hall was gone; "
                    "the purchase stays unfinished");
                return;
            }
            onAccountResponse(response, &report);
        };
}

void LoginLayer::onHttpRequestCompleted(HttpClient* /*client*/, HttpResponse* response) {
    // No report goes with replies arriving here, so an "orderStatus" reply reaches the shop with a
    // null report.
    onAccountResponse(response, nullptr);
}

void LoginLayer::onAccountResponse(HttpResponse* response, const PurchaseReport* report) {
    // A null response is dropped without any tip.
    if (response == nullptr) return;
    // A failed request shows the network message and hides any loading ring.
    if (!response->isSucceed()) return showNetworkFailure();
    const std::vector<char>& body = response->responseData();
    const std::optional<AccountReplyFields> reply = parseAccountReply(body.data(), body.size());
    if (!reply) {
        engine::log(
            "LoginLayer: an account reply that is not a JSON object with an action "
            "(%zu bytes, HTTP %lld); dropped",
            body.size(), static_cast<long long>(response->getResponseCode()));
        return showUnreadableReply();
    }
    // A false return means the action is unknown or a member it needs is missing. Both end in the
    // unreadable-reply tip below.
    if (applyAccountReply(*reply, report)) return;
    if (report != nullptr && reply->action == "orderStatus") {
        engine::log("LoginLayer: a purchase report's reply without a member it needs; dropped");
    } else {
        engine::log(
            "LoginLayer: an account reply to \"%.40s\" of an unknown action, or "
            "without a member it needs; dropped",
            reply->action.c_str());
    }
    showUnreadableReply();
}

bool LoginLayer::applyAccountReply(const AccountReplyFields& reply, const PurchaseReport* report) {
    const std::string& action = reply.action;
    if (action == "reg") return onRegReply(reply);
    if (action == "prereg") return onCodeReply(reply, _regPanel.get(), _regCodeImage.get());
    // Replies to these two actions are accepted and change nothing.
    if (action == "get_userinfo" || action == "login") return true;
    if (action == "changeavatar") return onChangeAvatarReply(reply);
    if (action == "change_password") return onChangePasswordReply(reply);
    if (action == "prebindingmb") {
        return onCodeReply(reply, _bdMobilePanel.get(), _bindCodeImage.get());
    }
    if (action == "bindingmb") return onBindingReply(reply);
    // A reset by device shows no code picture, and refreshes none.
    if (action == "machinereset_password") return onCodeReply(reply, _resetPwdPanel.get(), nullptr);
    if (action == "prerest_password" || action == "rest_password") {
        return onCodeReply(reply, _resetPwdPanel.get(), _resetCodeImage.get());
    }
    if (action == "foxcoon_pay_order") return onPayOrderReply(reply);
    // Order replies go to the shop along with the report, which may be null.
    if (action == "order" || action == "orderStatus") return _shop.applyReply(reply, report);
    return false;
}

bool LoginLayer::onRegReply(const AccountReplyFields& reply) {
    // A reply without a result is refused. A refused registration needs the server's text, and it
    // gets a fresh code picture along with that message.
    if (!reply.result) return false;
    if (!*reply.result) {
        if (!reply.infoText) return false;
        refreshCodeImage(_regCodeImage.get());
        showReplyTip(*reply.infoText);
        return true;
    }
    // All seven members and a readable UserID are checked before any state changes, so a partial
    // reply changes nothing.
    for (const char* member : kRegInfoMembers) {
        if (reply.infoMember(member) == nullptr) return false;
    }
    if (!parseUserId(*reply.infoMember("UserID"))) return false;
    hidePanel(_regPanel.get());
    GlobalUserData* user = GlobalUserData::Instance();
    user->m_strNickname = *reply.infoMember("Nickname");
    user->m_strAccount = *reply.infoMember("Accounts");
    // The scheduled removal is cancelled and the registering ring removed at once, before signing
    // in.
    unschedule(static_cast<engine::ScheduleSelector>(&LoginLayer::removeTip));
    ::removeTip(this);
    updateUserInfo("name", *reply.infoMember("Nickname"));
    updateUserInfo("uid", *reply.infoMember("UserID"));
    updateUserInfo("avatar", *reply.infoMember("FaceID"));
    updateUserInfo("gender", *reply.infoMember("Gender"));
    updateUserInfo("score", *reply.infoMember("Score"));
    updateUserInfo("insurescore", *reply.infoMember("InsureScore"));
    // Signs the new account in with the password the registration sent.
    setup(this, false, false);
    return true;
}

bool LoginLayer::onCodeReply(const AccountReplyFields& reply, engine::Node* panel,
                             NetImage* image) {
    if (!reply.result) return false;
    // On success, a panel that has already closed gets no tip and needs no text. On failure the
    // picture is refreshed (nothing for the device reset) and the server's text is shown.
    if (*reply.result) {
        // Its panel closed meanwhile: nothing to tell.
        if (!isShown(panel)) return true;
        if (!reply.infoText) return false;
        showReplyTip(*reply.infoText);
        return true;
    }
    if (!reply.infoText) return false;
    refreshCodeImage(image);
    showReplyTip(*reply.infoText);
    return true;
}

bool LoginLayer::onChangeAvatarReply(const AccountReplyFields& reply) {
    if (!reply.result) return false;
    if (!*reply.result) {
        if (!reply.infoText) return false;
        showReplyTip(*reply.infoText);
        return true;
    }
    showReplyTip(kAvatarChangedText);
    // The face applied is the one sent, kept in _changedAvatar, not the current choice.
    updateUserInfo("avatar", std::to_string(_changedAvatar));
    hidePanel(_changeHeadPanel.get());
    showPanel(_userPanel.get());
    return true;
}

bool LoginLayer::onChangePasswordReply(const AccountReplyFields& reply) {
    if (!reply.result) return false;
    if (!*reply.result) {
        if (!reply.infoText) return false;
        showReplyTip(*reply.infoText);
        return true;
    }
    // The panels switch only if the change-password panel is still open.
    if (isShown(_chgPwdPanel.get())) {
        hidePanel(_chgPwdPanel.get());
        showPanel(_userPanel.get());
    }
    GlobalUserData* user = GlobalUserData::Instance();
    // With no pending new password the stored one is kept, yet the success message still shows.
    if (!user->m_strNewPassword.empty()) {
        user->m_strPassword = user->m_strNewPassword;
        // The stored credentials are updated first, then a filled sign-in box is replaced.
        rememberChangedPassword(user->m_strAccount, user->m_strPassword);
        offerChangedPassword(user->m_strAccount, user->m_strPassword);
    }
    showReplyTip(kPasswordChangedText);
    return true;
}

bool LoginLayer::onBindingReply(const AccountReplyFields& reply) {
    if (!reply.result) return false;
    if (!*reply.result) {
        if (!reply.infoText) return false;
        refreshCodeImage(_bindCodeImage.get());
        showReplyTip(*reply.infoText);
        return true;
    }
    const bool panelShown = isShown(_bdMobilePanel.get());
    // The coin member is always required, but the text only when the panel is shown. Both are
    // checked before anything changes.
    if (!reply.coin || (panelShown && !reply.infoText)) return false;
    if (panelShown) {
        showReplyTip(*reply.infoText);
        hidePanel(_bdMobilePanel.get());
    }
    GlobalUserData* user = GlobalUserData::Instance();
    // The stored number is the one bindPhone sent, not what the box holds now.
    user->m_strPhone = _bindingPhone;
    // A reward of at least 1 is added to the score: a score of 100 and 50 coins give "150". A
    // reward of zero or less leaves the score unchanged.
    if (*reply.coin >= 1) {
        updateUserInfo("score", std::to_string(user->m_lScore + *reply.coin));
    }
    return true;
}

bool LoginLayer::onPayOrderReply(const AccountReplyFields& reply) {
    engine::log("foxcoon_pay_order");
    // The loading state is hidden before the result is checked, so it goes away even for a reply
    // that cannot be used.
    hideLoading();
    if (!reply.result) return false;
    // A successful order is silent.
    if (*reply.result) return true;
    if (!reply.infoText) return false;
    showReplyTip(*reply.infoText);
    return true;
}

void LoginLayer::rememberChangedPassword(const std::string& account, const std::string& password) {
    // Only where the sign-in remembers this very account: otherwise the next automatic
    // sign-in would send the old password and be refused.
    engine::UserDefault* defaults = engine::UserDefault::getInstance();
    // A remember flag that was never saved counts as set, through the default of true. An empty
    // account changes nothing.
    if (account.empty() || !defaults->getBoolForKey(kRememberPasswordKey, true)) return;
    // The stored user name must match the account exactly.
    if (defaults->getStringForKey(kUsernameKey, "") != account) return;
    CredentialStore::shared()->set(account, password);
}

void LoginLayer::offerChangedPassword(const std::string& account, const std::string& password) {
    // The sign-in panel comes back on signing out with what it held: a password of this account
    // there is the old one now, and signing in with it would be refused. An empty box stays
    // empty (nothing was offered), and boxes of another account are not this change's business.
    if (!_loginAccountBox || !_loginPasswordBox || account.empty()) return;
    // Only a sign-in box holding this very account is touched.
    if (_loginAccountBox->getText() != account) return;
    // A first character of '\0' means the password box is empty, and it stays empty.
    if (*_loginPasswordBox->getText() == '\0') return;
    _loginPasswordBox->setText(password.c_str());
}
