// LoginLayer: the sign-in panel and the login-server session (see LoginLayer.h).

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "engine/core/UserDefault.h"
#include "engine/core/Vector.h"
#include "engine/log/Log.h"
#include "engine/scene/Animation.h"
#include "engine/scene/Label.h"
#include "engine/scene/MenuItemImage.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteBatchNode.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/actions/ActionInstant.h"
#include "engine/scene/actions/ActionInterval.h"
#include "engine/scene/actions/Animate.h"
#include "engine/scene/actions/RepeatForever.h"
#include "engine/scene/actions/Sequence.h"
#include "engine/ui/Button.h"
#include "game/Login/CredentialStore.h"
#include "game/Login/InstalledSettings.h"
#include "game/Login/LoginLayer.h"
#include "game/Login/MachineSerial.h"
#include "game/Login/MaskTouchLayer.h"
#include "game/Login/Tips.h"
#include "game/Net/GlobalUserData.h"

namespace {

// onLoginClicked checks the account before the password, so when both boxes are empty only this
// tip appears.
constexpr const char* kEnterAccount = "请填写登陆用户名";
// Said once per run where this machine has no keeper of passwords between runs.
constexpr const char* kPasswordNotKept = "本机不能保存密码，每次启动需重新输入密码";
// How long tellIfPasswordNotKept keeps its notice up, in seconds.
constexpr float kPasswordNotKeptSeconds = 3.0f;
constexpr const char* kEnterPassword = "请填写登陆密码";
// The tip startLogin shows with the loading ring; removeRing takes it down when the session closes
// normally.
constexpr const char* kSigningIn = "正在登陆请稍候...";
// Shown by showNetworkTip when no server is reached, when the system settings are missing, or when
// the connection closes while the logon is still unanswered.
constexpr const char* kNoNetwork = "无法连接网络，请稍后再试...";
// onLogonFinished fills this with _giftAmount; the PRId64 conversion matches the 64-bit number
// that the reply item carries.
constexpr const char* kGiftFormat = "因金豆不足进最小房间获赠金豆%" PRId64 "(每天最多2次)";
// Appended to the system's mobile web base for the first-start notice page; when the settings
// cannot be loaded, the path is opened on its own.
constexpr const char* kNoticePath = "/notice/?new=1";
// The loading animation: ten frames of 0.1 s.
constexpr const char* kLoadingFrameFormat = "loading%04d.png";
// snprintf pads each index to four digits, so the frames looked up run from loading0001.png to
// loading0010.png.
constexpr int kLoadingFrames = 10;
constexpr float kLoadingFrameSeconds = 0.1f;
// The sign-in button's mask: transparent, above the hall's panels.
constexpr int kSignInMaskZOrder = 99;
// The modulus in hostForTime and the bound that connectLoginServer checks a chosen index against.
constexpr int kLoginHostCount = SystemSettings::kLoginHostCount;

// The head-only commands of the login server that are delivered.
constexpr int kRegisteredCommands[][2] = {
    {MDM_GP_LOGON, SUB_GP_LOGON_SUCCESS},      {MDM_GP_LOGON, SUB_GP_LOGON_ERROR},
    {MDM_GP_LOGON, SUB_GP_LOGON_FINISH},       {MDM_GP_SERVER_LIST, SUB_GP_LIST_TYPE},
    {MDM_GP_SERVER_LIST, SUB_GP_LIST_KIND},    {MDM_GP_SERVER_LIST, SUB_GP_LIST_STATION},
    {MDM_GP_SERVER_LIST, SUB_GP_LIST_SERVER},  {MDM_GP_SERVER_LIST, SUB_GP_LIST_FINISH},
    {MDM_GP_SERVER_LIST, SUB_GP_LIST_PROCESS}, {MDM_GP_SYSTEM, SUB_GP_VERSION},
    {MDM_GP_SYSTEM, SUB_GP_SYSTEM_OTHER}};

// A function-local static is built on first use, so setHostChooser works before any LoginLayer
// exists; while it is empty, the time-based choice applies.
LoginLayer::HostChooser& hostChooser() {
    static LoginLayer::HostChooser chooser;
    return chooser;
}

// A chooser set through setHostChooser wins; otherwise the current time decides, so two starts
// within the same second pick the same host.
int chooseHost() {
    if (hostChooser()) return hostChooser()();
    return LoginLayer::hostForTime(std::time(nullptr));
}

engine::UserDefault* settings() { return engine::UserDefault::getInstance(); }

}  // namespace

// An empty chooser brings back the time-based choice, because chooseHost tests the chooser before
// calling it.
void LoginLayer::setHostChooser(HostChooser chooser) { hostChooser() = std::move(chooser); }

// Seeds the C generator with the time and takes one draw; rand() is never negative, so the result
// always lies in 0 to kLoginHostCount-1.
int LoginLayer::hostForTime(std::time_t seconds) {
    std::srand(static_cast<unsigned>(seconds));
    return std::rand() % kLoginHostCount;
}

// ---- Start -------------------------------------------------------------------------------------

void LoginLayer::setup(engine::Node* /*root*/, bool firstStart, bool delayedLogin) {
    // This runs before readRemembered, so a password from the earlier key is already in the
    // credential store when setup looks for it.
    moveLegacyPassword();
    // When never set, remembering defaults to on and auto-login to off.
    const bool remember = settings()->getBoolForKey(kRememberPasswordKey, true);
    const bool autoLogin = settings()->getBoolForKey(kAutoLoginKey, false);
    GlobalUserData* user = GlobalUserData::Instance();

    // A record already in GlobalUserData wins over the saved account and password.
    if (!user->m_strAccount.empty() && !user->m_strPassword.empty()) {
        // Back from a table (or registered just now): sign in again, whatever "autoLogin" says.
        if (remember) {
            // The boxes are filled only when remembering is on, but the sign-in below uses the
            // record either way.
            if (_loginPasswordBox) _loginPasswordBox->setText(user->m_strPassword.c_str());
            if (_loginAccountBox) _loginAccountBox->setText(user->m_strAccount.c_str());
            if (_rememberPasswordBtn) _rememberPasswordBtn->selected();
            if (autoLogin && _autoLoginBtn) _autoLoginBtn->selected();
        }
        signInWithRecord(delayedLogin);
    } else if (remember) {
        if (_rememberPasswordBtn) _rememberPasswordBtn->selected();
        std::string account;
        std::string password;
        // The account comes from the settings and the password from the credential store, looked
        // up under that account.
        readRemembered(&account, &password);
        if (!password.empty() && _loginPasswordBox) _loginPasswordBox->setText(password.c_str());
        if (!account.empty() && _loginAccountBox) _loginAccountBox->setText(account.c_str());
        // The account came back without its password: the player sees why at once.
        if (!account.empty() && password.empty()) tellIfPasswordNotKept();
        // Auto-login goes ahead only with both parts; an account alone leaves the panel filled for
        // the player to finish.
        if (autoLogin) {
            if (_autoLoginBtn) _autoLoginBtn->selected();
            if (!account.empty() && !password.empty()) {
                // sendLogon reads the account and password from GlobalUserData, not from the
                // boxes, so they are copied there first.
                user->m_strAccount = account;
                user->m_strPassword = password;
                signInWithRecord(delayedLogin);
            }
        }
    }
    // This flag is read only when the room list finishes, which arrives later through update's
    // pump, so setting it after a sign-in has started is still in time.
    _firstStart = firstStart;
}

void LoginLayer::moveLegacyPassword() {
    // An earlier version's password in the clear moves to the credential store once; the key
    // goes in every case, even when there is no account to keep it under or the store refuses.
    const std::string legacy = settings()->getStringForKey(kLegacyPasswordKey, "");
    settings()->deleteValueForKey(kLegacyPasswordKey);
    // A failed set in the credential store is not logged, and the settings key is already gone, so
    // the player then has to type the password again.
    if (legacy.empty()) return;
    const std::string account = settings()->getStringForKey(kUsernameKey, "");
    if (account.empty()) {
        engine::log("LoginLayer: a remembered password had no account to go with: it is dropped");
    } else if (CredentialStore::shared()->set(account, legacy)) {
        engine::log("LoginLayer: the remembered password moved to the credential store");
    }
}

// The password is looked up only under a non-empty account; an empty account gives two empty
// strings.
void LoginLayer::readRemembered(std::string* account, std::string* password) {
    *account = settings()->getStringForKey(kUsernameKey, "");
    *password = account->empty() ? std::string() : CredentialStore::shared()->get(*account);
}

// The loading view replaces the panel first; a delayed start waits kDelayedLoginSeconds on the
// scheduler before connecting.
void LoginLayer::signInWithRecord(bool delayed) {
    showLoading();
    if (delayed) {
        scheduleOnce(static_cast<engine::ScheduleSelector>(&LoginLayer::delayedConnect),
                     kDelayedLoginSeconds);
    } else {
        connectLoginServer();
    }
}

void LoginLayer::delayedConnect(float /*delta*/) { connectLoginServer(); }

// ---- The loading animation ---------------------------------------------------------------------

void LoginLayer::showLoading() {
    // Frames missing from the cache are skipped, so the animation runs on whatever of the ten are
    // found; stopping all actions first keeps a repeat call from stacking a second animation.
    if (_loadingSprite) {
        engine::SpriteFrameCache* cache = engine::SpriteFrameCache::getInstance();
        engine::Vector<engine::SpriteFrame*> frames;
        for (int i = 1; i <= kLoadingFrames; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, kLoadingFrameFormat, i);
            if (engine::SpriteFrame* frame = cache->getSpriteFrameByName(name))
                frames.pushBack(frame);
        }
        engine::Animation* animation =
            engine::Animation::createWithSpriteFrames(frames, kLoadingFrameSeconds);
        if (animation) {
            // When the animation stops, the sprite goes back to the frame it showed before.
            animation->setRestoreOriginalFrame(true);
            _loadingSprite->stopAllActions();
            _loadingSprite->runAction(
                engine::RepeatForever::create(engine::Animate::create(animation)));
        }
    }
    if (_loadingBatch) _loadingBatch->setVisible(true);
    if (_loginPanel) _loginPanel->setVisible(false);
}

// Undoes showLoading: the animation stops, the loading batch is hidden, and the sign-in panel
// comes back.
void LoginLayer::hideLoading() {
    if (_loadingSprite) _loadingSprite->stopAllActions();
    if (_loadingBatch) _loadingBatch->setVisible(false);
    if (_loginPanel) _loginPanel->setVisible(true);
}

// ---- The sign-in panel -------------------------------------------------------------------------

void LoginLayer::onLoginClicked(engine::Ref* /*sender*/) {
    const std::string account = _loginAccountBox ? _loginAccountBox->getText() : "";
    const std::string password = _loginPasswordBox ? _loginPasswordBox->getText() : "";
    if (account.empty()) {
        showInputTip(kEnterAccount);
        return;
    }
    if (password.empty()) {
        showInputTip(kEnterPassword);
        return;
    }
    // connectLoginServer and sendLogon read the record from GlobalUserData, so the box texts are
    // copied there before connecting.
    GlobalUserData* user = GlobalUserData::Instance();
    user->m_strAccount = account;
    user->m_strPassword = password;
    // For 2 s no touch reaches the hall, so a second press cannot start a second session.
    if (MaskTouchLayer* mask = MaskTouchLayer::create()) {
        // The mask is invisible at opacity 0 but still stops touches until RemoveSelf runs.
        mask->setOpacity(0);
        addChild(mask, kSignInMaskZOrder);
        mask->runAction(engine::Sequence::create(engine::DelayTime::create(kSignInMaskSeconds),
                                                 engine::RemoveSelf::create()));
    }
    startLogin();
}

// A pending removeTip is cancelled first, so the removal of an earlier timed tip cannot take down
// the ring shown next.
void LoginLayer::startLogin() {
    const auto remove = static_cast<engine::ScheduleSelector>(&LoginLayer::removeTip);
    unschedule(remove);
    showTip(this, kSigningIn, kTipKindLoadingRing);
    // removeRing acts only while this is set; sign-ins started by setup never set it, so their
    // close takes nothing down there.
    _ringShown = true;
    connectLoginServer();
}

// The stored value is toggled, not the button's state, and flush writes it at once, so the button
// and the setting flip together.
void LoginLayer::onRememberPasswordClicked(engine::Ref* /*sender*/) {
    const bool on = settings()->getBoolForKey(kRememberPasswordKey, true);
    if (_rememberPasswordBtn) {
        if (on) {
            _rememberPasswordBtn->unselected();
        } else {
            _rememberPasswordBtn->selected();
        }
    }
    settings()->setBoolForKey(kRememberPasswordKey, !on);
    settings()->flush();
    // The notice appears only when remembering is turned on, never when it is turned off.
    if (!on) tellIfPasswordNotKept();
}

void LoginLayer::tellIfPasswordNotKept() {
    // The credential store decides whether the notice is due; a false answer shows nothing.
    if (CredentialStore::shared()->firstNoticeOfForgetting())
        showTimedTip(kPasswordNotKept, kTipKindServerMessage, kPasswordNotKeptSeconds);
}

void LoginLayer::onAutoLoginClicked(engine::Ref* /*sender*/) {
    const bool on = settings()->getBoolForKey(kAutoLoginKey, false);
    if (_autoLoginBtn) {
        if (on) {
            _autoLoginBtn->unselected();
        } else {
            _autoLoginBtn->selected();
        }
    }
    settings()->setBoolForKey(kAutoLoginKey, !on);
    settings()->flush();
    // Signing in by itself at the next start needs the password kept until then.
    if (!on) tellIfPasswordNotKept();
}

// Called from onLogonAccepted once per session; with remembering off nothing is written, so
// earlier saved values stay.
void LoginLayer::rememberSignIn() {
    if (!settings()->getBoolForKey(kRememberPasswordKey, true)) {
        engine::log("not remember");
        return;
    }
    const std::string account = _loginAccountBox ? _loginAccountBox->getText() : "";
    const std::string password = _loginPasswordBox ? _loginPasswordBox->getText() : "";
    // The account key is written even when it is empty, which clears it; a password is stored only
    // under a non-empty account.
    settings()->setStringForKey(kUsernameKey, account);
    if (!account.empty()) CredentialStore::shared()->set(account, password);
    settings()->flush();
}

void LoginLayer::logout() {
    // The wait flag is cleared before the close, so if the close reaches OnClose it is not shown
    // as a lost server.
    _awaitingLogonReply = false;
    unschedule(static_cast<engine::ScheduleSelector>(&LoginLayer::onLogonTimeout));
    if (_socket) _socket->close(true, false);
    unschedule(static_cast<engine::ScheduleSelector>(&LoginLayer::removeTip));
    // Calling removeTip directly takes down any tip now instead of waiting for its timer.
    removeTip(0.0f);
    engine::Node* const panels[] = {
        _mainPanel.get(), _changeHeadPanel.get(), _resetPwdPanel.get(), _chgNickPanel.get(),
        _userPanel.get(), _giftPanel.get(),       _yuanbaoPanel.get(),  _moregamePanel.get()};
    for (engine::Node* panel : panels) hidePanel(panel);
    closeWebView();
    // Every hall panel and the web view go first, then only the sign-in panel is shown.
    showPanel(_loginPanel.get());
}

// ---- The session -------------------------------------------------------------------------------

void LoginLayer::update(float /*delta*/) {
    // The pump runs only while connected or still connecting; the outcome of startConnect and each
    // message reach this layer through it.
    if (_socket && (_connected || _socket->isConnecting())) _socket->processMessages();
}

void LoginLayer::connectLoginServer() {
    GlobalUserData* user = GlobalUserData::Instance();
    // The label shows the record's account before anything else, even when the attempt then fails.
    if (_lblUserAccount) _lblUserAccount->setString(user->m_strAccount);
    for (const auto& command : kRegisteredCommands)
        _socket->registerCommand(command[0], command[1]);

    const SystemSettings* system = installedSystemSettings();
    if (system == nullptr) {
        engine::log("LoginLayer: no login servers: the settings file of the system is missing");
        // Missing settings go through the same path as an unreachable server, so the loading view
        // is hidden and the network tip shown.
        OnConnectFailed(NetSocket::CONNECT_FAILED);
        return;
    }
    const int index = chooseHost();
    // An out-of-range index from a custom chooser, such as -1 or kLoginHostCount, falls back to
    // host 0.
    const std::string& host = system->loginHosts[static_cast<std::size_t>(
        index >= 0 && index < kLoginHostCount ? index : 0)];
    // The hall keeps drawing while the server is tried; the pump hands over the outcome. A
    // wait for an earlier session's reply ends with it.
    _awaitingLogonReply = false;
    unschedule(static_cast<engine::ScheduleSelector>(&LoginLayer::onLogonTimeout));
    _socket->startConnect(host.c_str(), system->loginPort);
}

// Builds the logon from the record in GlobalUserData and the machine identifier, and returns
// whether the socket accepted it.
bool LoginLayer::sendLogon() {
    GlobalUserData* user = GlobalUserData::Instance();
    const tagMachineID machine = buildMachineID();
    std::vector<std::uint8_t> body =
        buildLogonAccounts(user->m_strAccount, user->m_strPassword, machine);
    const bool sent = _socket->sendData(MDM_GP_LOGON, SUB_GP_LOGON_ACCOUNTS, body.data(),
                                        static_cast<int>(body.size()));
    // The body holds the password's digest: it does not outlive the send.
    std::fill(body.begin(), body.end(), 0);
    return sent;
}

void LoginLayer::onLogonTimeout(float /*delta*/) {
    // Only a logon still unanswered is closed; the flag stays set, so OnClose then shows the
    // network tip.
    if (!_awaitingLogonReply) return;
    engine::log("LoginLayer: the login server did not answer the logon in %.0f s",
                static_cast<double>(kLogonReplySeconds));
    if (_socket) _socket->close(true, false);
}

void LoginLayer::OnConnectSuccess() {
    engine::log("连接成功！！！");
    _connected = true;
    _awaitingLogonReply = true;
    // Reset on each connection, so onLogonAccepted stores the sign-in at most once per session.
    _signInRemembered = false;
    // A server that never answers would otherwise leave the loading screen up for good: the
    // connection's own silence rule only starts once something has arrived.
    const auto timeout = static_cast<engine::ScheduleSelector>(&LoginLayer::onLogonTimeout);
    unschedule(timeout);
    // The timer is armed before the send, so a failed send closes while the wait flag is set and
    // OnClose reports it.
    scheduleOnce(timeout, kLogonReplySeconds);
    // A logon that cannot be sent ends the session as a failure (OnClose shows why).
    if (!sendLogon()) _socket->close(true, false);
}

void LoginLayer::OnConnectFailed(int result) {
    // The wait flag is already clear here, because connectLoginServer reset it before connecting.
    hideLoading();
    engine::log("LoginLayer: no login server could be reached (%d)", result);
    showNetworkTip();
}

void LoginLayer::OnError(const char* text) {
    // Only logs; a null text is logged as empty, and no tip is shown.
    engine::log("login net error : %s", text ? text : "");
}

void LoginLayer::OnClose(const tagPacketHead* /*head*/) {
    _connected = false;
    unschedule(static_cast<engine::ScheduleSelector>(&LoginLayer::onLogonTimeout));
    // With the wait still open, the close counts as a lost server: the loading view goes and the
    // network tip is shown instead of the ring's removal.
    if (_awaitingLogonReply) {
        // The server went (a close, a reset, silence) before it answered the logon.
        _awaitingLogonReply = false;
        hideLoading();
        showNetworkTip();
        return;
    }
    // A message the session showed (a refusal, a gift) keeps its full time.
    removeRing();
}

// Any logon message ends the wait and the loading view before its sub is handled, so a malformed
// reply or an unknown sub still brings the panel back.
void LoginLayer::OnRecv(const tagPacketHead* head, void* body, int bodySize) {
    if (head == nullptr) return;
    switch (head->wMainCmdID) {
        case MDM_GP_LOGON:
            _awaitingLogonReply = false;
            unschedule(static_cast<engine::ScheduleSelector>(&LoginLayer::onLogonTimeout));
            hideLoading();
            OnSocketMainLogon(head->wSubCmdID, body, bodySize);
            break;
        case MDM_GP_SERVER_LIST:
            OnSocketMainServerList(head->wSubCmdID, body, bodySize);
            break;
        case MDM_GP_SYSTEM:
            OnSocketMainSystem(head->wSubCmdID, body, bodySize);
            break;
        default:
            engine::log("登录主消息存在！");
            break;
    }
}

// An unknown sub closes the session; OnRecv has already cleared the wait, so OnClose only takes
// down the ring.
void LoginLayer::OnSocketMainLogon(int subCmd, void* body, int bodySize) {
    switch (subCmd) {
        case SUB_GP_LOGON_SUCCESS:
            onLogonAccepted(body, bodySize);
            break;
        case SUB_GP_LOGON_ERROR:
            onLogonRefused(body, bodySize);
            break;
        case SUB_GP_LOGON_FINISH:
            onLogonFinished();
            break;
        default:
            engine::log("登录主消息不存在！");
            _socket->close(true, false);
            break;
    }
}

void LoginLayer::onLogonAccepted(void* body, int bodySize) {
    // The gift is reset first, so an amount from an earlier reply cannot carry over into this
    // session's finish.
    _giftAmount = 0;
    LogonSuccess reply;
    if (!readLogonSuccess(body, bodySize, &reply)) {
        engine::log("登录返回数据错误！");
        _socket->close(true, false);
        return;
    }
    // Any tip still up, and its scheduled removal, goes before the hall is filled.
    unschedule(static_cast<engine::ScheduleSelector>(&LoginLayer::removeTip));
    removeTip(0.0f);
    if (!_signInRemembered) {
        rememberSignIn();
        _signInRemembered = true;
    }
    // Items are applied in arrival order, and they come before the "name" update below because
    // that reads the nickname an item sets.
    for (const LogonReplyItem& item : reply.items) applyLogonItem(item);

    _faceId = reply.faceId;
    _gender = reply.gender;
    GlobalUserData* user = GlobalUserData::Instance();
    updateUserInfo("uid", std::to_string(reply.userId));
    updateUserInfo("name", user->m_strNickname);
    updateUserInfo("avatar", std::to_string(reply.faceId));
    updateUserInfo("gender", std::to_string(reply.gender));
    updateRoomButtons();
}

void LoginLayer::applyLogonItem(const LogonReplyItem& item) {
    GlobalUserData* user = GlobalUserData::Instance();
    if (!item.readable) {
        engine::log("LoginLayer: item %u of the logon reply has the wrong size; it is skipped",
                    static_cast<unsigned>(item.type));
        return;
    }
    switch (item.type) {
        case DTP_USER_NICKNAME:
            user->m_strNickname = item.text;
            break;
        case DTP_USER_SCORE:
            updateUserInfo("score", std::to_string(item.number));
            break;
        case DTP_LOGON_NOTE:
            engine::log("SUB_GP_LOGON_SUCCESS5");
            break;
        case DTP_GIFT_SCORE:
            _giftAmount = item.number;
            // The gift is only noted here; onLogonFinished shows it, and an amount of 0 or less
            // stays silent.
            if (_giftAmount >= 1) engine::log("金豆不够进最小房间，获赠%" PRId64, _giftAmount);
            break;
        case DTP_USER_MOBILE:
            user->m_strPhone = item.text;
            break;
        default:
            engine::log("SUB_GP_LOGON_SUCCESS7 %d", static_cast<int>(item.type));
            break;
    }
}

void LoginLayer::onLogonRefused(void* body, int bodySize) {
    engine::log("登陆失败");
    // The close comes before the tip; the wait is already cleared, so OnClose leaves the server's
    // text up instead of the network tip.
    _socket->close(true, false);
    // The server's own bytes first (escaped), then what the player is shown.
    engine::log("%s", logonErrorRawText(body, bodySize).c_str());
    const std::string text = readLogonErrorText(body, bodySize);
    engine::log("登陆失败,code:%s", text.c_str());
    showTimedTip(text, kTipKindServerMessage, kTipSecondsServerMessage);
}

// The normal end of a session: a gift of 1 or more is shown once, as in the message for 5000, then
// the amount is reset and the connection closed.
void LoginLayer::onLogonFinished() {
    if (_giftAmount >= 1) {
        char text[128];
        std::snprintf(text, sizeof text, kGiftFormat, _giftAmount);
        showTimedTip(text, kTipKindServerMessage, kTipSecondsServerMessage);
        _giftAmount = 0;
    }
    engine::log("登录完成！");
    _socket->close(true, false);
}

// A mismatch is only logged; the caller goes on whatever the size.
void LoginLayer::checkSize(const char* record, int expected, int bodySize) const {
    if (bodySize != expected) engine::log("__Err %s size=%d len=%d", record, expected, bodySize);
}

void LoginLayer::OnSocketMainServerList(int subCmd, void* body, int bodySize) {
    switch (subCmd) {
        case SUB_GP_LIST_SERVER:
            // A body that is not a whole number of 64-byte records is logged, but readServerList
            // still reads the whole ones.
            if (bodySize % kGameServerSize != 0) engine::log("获取房间列表错误！");
            engine::log("sizeof(tagGameServer)=%d", kGameServerSize);
            readServerList(body, bodySize, &_roomLists);
            // Both room-button sets are refreshed after the lists have been filled anew.
            updateDDZRoomButtons();
            updateKRAVORoomButtons();
            break;
        case SUB_GP_LIST_FINISH:
            checkSize("SUB_GP_LIST_FINISH", 0, bodySize);
            // The notice page opens only on a first start.
            if (_firstStart) {
                const SystemSettings* system = installedSystemSettings();
                openGameInfoPage(system ? system->webMobileBase + kNoticePath : kNoticePath);
            }
            // The first info tab is disabled after every finished list, first start or not.
            if (_gameInfoTab[0]) _gameInfoTab[0]->setEnabled(false);
            break;
        case SUB_GP_LIST_TYPE:
            checkSize("tagGameType", kGameTypeSize, bodySize);
            break;
        case SUB_GP_LIST_KIND:
            checkSize("tagGameKind", kGameKindSize, bodySize);
            break;
        case SUB_GP_LIST_STATION:
            checkSize("tagGameStation", kGameStationSize, bodySize);
            break;
        case SUB_GP_LIST_CONFIG:
            checkSize("CMD_GP_ListConfig", kListConfigSize, bodySize);
            break;
        case SUB_GP_LIST_PROCESS:
            checkSize("tagGameProcess", kGameProcessSize, bodySize);
            break;
        default:
            break;
    }
}

void LoginLayer::OnSocketMainSystem(int subCmd, void* /*body*/, int bodySize) {
    // Only the version's size is checked; other system subs are ignored.
    if (subCmd == SUB_GP_VERSION) checkSize("CMD_GP_Version", kVersionSize, bodySize);
}

// ---- Tips of the session -----------------------------------------------------------------------

void LoginLayer::showNetworkTip() {
    showTimedTip(kNoNetwork, kTipKindServerMessage, kTipSecondsServerMessage);
}

void LoginLayer::removeRing() {
    // Without the flag nothing is removed, so a tip shown by the session, such as a refusal or a
    // gift, keeps its full time.
    if (!_ringShown) return;
    ::removeTip(this);
    _ringShown = false;
}
