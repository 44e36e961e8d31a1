/*
 * The room side of a game scene: it logs on to one room of the list it is given, keeps the room's
 * users and tables, and leaves for the hall when the visit ends. init builds the loading layer,
 * then initGame builds the table layer (makeTableLayer), the hidden lobby layer and the commands.
 * registerCommands starts the first connection through RealLogin and tryRoom, and update pumps the
 * socket while a connection is open or opening. OnRecv sends each command by its main number to
 * the logon, user, system, frame or derived game handlers. The handlers either seat the player or
 * end in onLogonFailed and backToHall, which replaces the scene with the hall.
 */
#include "game/Table/GameRoomScene.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <optional>
#include <utility>

#include "engine/app/Director.h"
#include "engine/core/Timer.h"
#include "engine/core/UserDefault.h"
#include "engine/log/Log.h"
#include "engine/renderer/TextureCache.h"
#include "engine/scene/Animation.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteBatchNode.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/actions/Animate.h"
#include "engine/scene/actions/RepeatForever.h"
#include "engine/ui/Button.h"
#include "game/Login/IndexScene.h"
#include "game/Login/MaskTouchLayer.h"
#include "game/Login/Native.h"
#include "game/Login/Tips.h"
#include "game/Net/Charset.h"
#include "game/Net/GlobalUserData.h"
#include "game/Net/MD5.h"
#include "game/Table/LobbyLayer.h"
#include "game/Table/RoomTableView.h"

namespace {

// The hall a visit goes back to: not the program's first start, and its login delayed.
constexpr bool kHallFirstStart = false;
constexpr bool kHallDelayedLogin = true;

// The loading screen.
constexpr const char* kLoadingBackground = "ui/bg/mainbg.png";
constexpr const char* kLoadingText = "正在载入，请稍候...";
constexpr const char* kLoadingFont = "Helvetica-Bold";
constexpr float kLoadingFontSize = 24.0f;
constexpr float kLoadingTextY = 120.0f;
constexpr const char* kSpinnerSheet = "ui/loading.plist";
constexpr const char* kSpinnerTexture = "ui/loading.pvr.ecz";
constexpr const char* kSpinnerFirstFrame = "loading0001.png";
constexpr int kSpinnerBatchCapacity = 29;
constexpr float kSpinnerY = 300.0f;
// The spinner's animation: frames 1, 3, 5, 7 and 9, a tenth of a second each.
constexpr int kSpinnerFrames[] = {1, 3, 5, 7, 9};
constexpr float kSpinnerSecondsPerFrame = 0.1f;

// The "previous room" settings a logon through the hall writes (never read back).
constexpr const char* kRoomFlagFromHall = "1";
constexpr const char* kPrevIpKey = "previp";
constexpr const char* kPrevPortKey = "prevport";
constexpr const char* kPrevScoreLimitKey = "prevscorelimit";

// Converted texts: a logon refusal into at most 128 bytes, a message into at most 1024, a
// gift tip formatted into at most 64.
constexpr std::size_t kLogonTextBytes = 128;
constexpr std::size_t kMessageTextBytes = 1024;
constexpr std::size_t kGiftTextBytes = 64;
constexpr const char* kGiftText = "您成功领取%d金豆";

// The bound telephone number of a report: at most this many bytes converted.
constexpr std::size_t kReportPhoneBytes = 63;

// An opponent who lost the connection: its state clock counts down from this.
constexpr int kOfflineSeconds = 90;

// One maker shared by every room scene, held in a function-local static; while it is empty,
// backToHall builds IndexScene instead.
GameRoomScene::HallSceneMaker& hallSceneMaker() {
    static GameRoomScene::HallSceneMaker maker;
    return maker;
}

// Shared by every scene; while it is empty, a version error opens no page and only logs.
std::string& downloadPage() {
    static std::string url;
    return url;
}

// A text of the servers converted to UTF-8 into a buffer of `bytes` (its last byte always the
// end), as much as converted when the conversion stops early.
std::string convertedText(int (*convert)(const char*, std::size_t, char*, std::size_t),
                          const std::string& text, std::size_t bytes) {
    // The buffer is one byte longer than the size handed to the converter, so the byte after the
    // converted text stays zero whatever the conversion writes.
    std::vector<char> buffer(bytes + 1, '\0');
    convert(text.data(), text.size(), buffer.data(), bytes);
    return textOfField(buffer.data(), bytes);
}

// Only sitting, ready and playing users are entered in a table's chairs; a free, null or offline
// status leaves the chairs as they are.
bool occupiesChair(std::uint8_t status) {
    return status == room::US_SIT || status == room::US_READY || status == room::US_PLAY;
}

}  // namespace

// Static: the maker holds for every scene that leaves after the call, not only for this one.
void GameRoomScene::setHallSceneMaker(HallSceneMaker maker) { hallSceneMaker() = std::move(maker); }

void GameRoomScene::setDownloadPage(std::string url) { downloadPage() = std::move(url); }

// Each of the kTableCount tables gets the chair count of the traits' rules. The socket's delegate
// is this scene, so its connect, receive and close callbacks reach the handlers below.
GameRoomScene::GameRoomScene(const RuleSetTraits& traits)
    : m_Traits(traits), m_pNetSocket(std::make_unique<NetSocket>()) {
    const int chairs = room::chairCountOf(traits.rules);
    m_Tables.reserve(kTableCount);
    for (int i = 0; i < kTableCount; ++i)
        m_Tables.push_back(std::make_unique<TableInfo>(static_cast<std::uint32_t>(i), chairs));
    m_pNetSocket->setDelegate(this);
}

// The delegate is cleared before the socket is released, so no socket callback reaches a scene
// that is being destroyed. The shared user status goes back to 0 on the way out.
GameRoomScene::~GameRoomScene() {
    unscheduleUpdate();
    // The spinner's animation runs from init on; a scene that never entered the screen was
    // never cleaned up, and the running animation would keep the spinner (and the engine's
    // services it holds) alive for good.
    if (m_pSpinner) m_pSpinner->stopAllActions();
    m_pNetSocket->setDelegate(nullptr);
    m_pNetSocket.reset();
    m_UserList.clear();
    GlobalUserData::Instance()->m_dwStatus = 0;
}

// The caller creates the layer; here it is initialised, autoreleased and added to the new scene. A
// null layer yields an empty scene. The activity indicator is shown only while the scene is being
// built.
engine::Scene* GameRoomScene::sceneHolding(GameRoomScene* layer, const char* roomFlag,
                                           const char* prevIp, const char* prevPort, int scoreLimit,
                                           const std::vector<tagGameServer>& rooms) {
    Native::showActivityIndicator();
    engine::Scene* scene = engine::Scene::create();
    if (layer) {
        layer->init(roomFlag, prevIp, prevPort, scoreLimit, rooms);
        layer->autorelease();
        if (scene) scene->addChild(layer);
    }
    Native::hideActivityIndicator();
    return scene;
}

// Null texts are stored as empty strings. The init count is cleared just before initGame, so that
// initGame's guard lets this first call through. The table texture is loaded into the cache before
// the table layer is built.
bool GameRoomScene::init(const char* roomFlag, const char* prevIp, const char* prevPort,
                         int scoreLimit, const std::vector<tagGameServer>& rooms) {
    if (!engine::Layer::init()) return false;
    m_strRoomFlag = roomFlag ? roomFlag : "";
    m_strPrevIp = prevIp ? prevIp : "";
    m_strPrevPort = prevPort ? prevPort : "";
    m_RoomList = rooms;
    m_nRoomIndex = 0;
    m_nScoreLimit = scoreLimit;
    buildLoadingLayer();
    showLoading();
    m_nGameInitCount = 0;
    engine::Director::getInstance()->getTextureCache()->addImage(m_Traits.tableTexture);
    initGame();
    return true;
}

// initGame runs from init, after construction, so the virtual makeTableLayer and
// registerGameCommands reach the derived scene. Only the first call after init builds anything;
// each later call only raises the count.
void GameRoomScene::initGame() {
    if (m_nGameInitCount++ != 0) return;
    engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
    // The sheet's frames are removed and then added again, so they are read fresh from the file
    // and replace any cached frames of the same names.
    frames->removeSpriteFramesFromFile(m_Traits.tableSheet);
    frames->addSpriteFramesWithFile(m_Traits.tableSheet);

    m_pTableView = makeTableLayer();
    if (m_pTableView) addChild(m_pTableView);
    m_pLobbyLayer = LobbyLayer::create(m_Traits.gameKind);
    if (m_pLobbyLayer) {
        m_pLobbyLayer->setDelegate(this);
        addChild(m_pLobbyLayer);
        m_pLobbyLayer->setVisible(false);
    }
    // The lobby and table layers must exist before this call, because registerCommands at once
    // starts the first logon.
    registerCommands();
}

void GameRoomScene::buildLoadingLayer() {
    const engine::Size window = engine::Director::getInstance()->getWinSize();
    m_pLoadingLayer = engine::Layer::create();

    if (engine::Sprite* background = engine::Sprite::create(kLoadingBackground)) {
        background->setAnchorPoint(engine::Vec2(0.0f, 0.0f));
        background->setPosition(engine::Vec2(0.0f, 0.0f));
        m_pLoadingLayer->addChild(background);
    }
    if (engine::Label* text =
            engine::Label::createWithSystemFont(kLoadingText, kLoadingFont, kLoadingFontSize)) {
        text->setPosition(engine::Vec2(window.width * 0.5f, kLoadingTextY));
        m_pLoadingLayer->addChild(text);
    }
    if (m_Traits.loadingLogo) {
        if (engine::Sprite* logo = engine::Sprite::create(m_Traits.loadingLogo)) {
            logo->setAnchorPoint(engine::Vec2(0.5f, 1.0f));
            logo->setPosition(engine::Vec2(window.width * 0.5f, window.height));
            m_pLoadingLayer->addChild(logo);
        }
    }

    // The spinner sheet is loaded only when its first frame is not cached yet, so a cache that
    // already holds the frames is reused.
    engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
    if (!frames->getSpriteFrameByName(kSpinnerFirstFrame))
        frames->addSpriteFramesWithFile(kSpinnerSheet);
    m_pSpinnerBatch = engine::SpriteBatchNode::create(kSpinnerTexture, kSpinnerBatchCapacity);
    m_pSpinner = engine::Sprite::createWithSpriteFrameName(kSpinnerFirstFrame);
    // When either the batch node or the sprite cannot be made, both pointers are cleared.
    // showLoading, hideLoading and the destructor check m_pSpinner, so they skip the spinner in
    // that case.
    if (m_pSpinnerBatch && m_pSpinner) {
        m_pSpinner->setAnchorPoint(engine::Vec2(0.5f, 1.0f));
        m_pSpinner->setPosition(engine::Vec2(window.width * 0.5f, kSpinnerY));
        m_pSpinnerBatch->addChild(m_pSpinner);
        m_pLoadingLayer->addChild(m_pSpinnerBatch);
    } else {
        engine::log("GameRoomScene: the loading spinner's pictures cannot be loaded");
        m_pSpinner = nullptr;
        m_pSpinnerBatch = nullptr;
    }

    m_pLoadingLayer->setAnchorPoint(engine::Vec2(0.0f, 0.0f));
    m_pLoadingLayer->setPosition(engine::Vec2(0.0f, 0.0f));
    m_pLoadingLayer->setVisible(false);
    addChild(m_pLoadingLayer);
}

// ---- Loading, leaving ----

void GameRoomScene::showLoading() {
    // Each call builds a new animation from the frames listed in kSpinnerFrames, named like
    // "loading0001.png" for frame 1. A frame missing from the cache is skipped, and the animation
    // runs with the frames that are left.
    if (m_pSpinner) {
        engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
        engine::Animation* animation = engine::Animation::create();
        animation->setDelayPerUnit(kSpinnerSecondsPerFrame);
        char name[32];
        for (int n : kSpinnerFrames) {
            std::snprintf(name, sizeof name, "loading%04d.png", n);
            if (engine::SpriteFrame* frame = frames->getSpriteFrameByName(name))
                animation->addSpriteFrame(frame);
        }
        m_pSpinner->runAction(engine::RepeatForever::create(engine::Animate::create(animation)));
        m_pSpinner->setVisible(true);
    }
    m_pLoadingLayer->setVisible(false);
}

// Stops every action of the spinner, its animation included, and hides it.
void GameRoomScene::hideLoading() {
    if (m_pSpinner) {
        m_pSpinner->stopAllActions();
        m_pSpinner->setVisible(false);
    }
    m_pLoadingLayer->setVisible(true);
}

// Drops the player's table and chair (0 on both sides), ends the table's game, hides the table and
// shows the lobby with both of its buttons enabled again and the gold brought up to date.
void GameRoomScene::showLobby() {
    hideLoading();
    m_dwTableID = 0;
    m_dwChairID = 0;
    if (m_pTableView) {
        m_pTableView->setOwnTable(0);
        m_pTableView->setOwnChair(0);
        m_pTableView->onGameEnd(true);
        m_pTableView->setVisible(false);
    }
    if (m_pLobbyLayer) {
        m_pLobbyLayer->setVisible(true);
        if (auto* button = m_pLobbyLayer->getContinueButton()) button->setEnabled(true);
        if (auto* button = m_pLobbyLayer->getExitButton()) button->setEnabled(true);
        m_pLobbyLayer->updateGold();
    }
}

// A one-shot timer that calls backToHall after the given delay; the default delay is declared with
// the method.
void GameRoomScene::scheduleBackToHall(float seconds) {
    scheduleOnce(engine::scheduleSelector(&GameRoomScene::backToHall), seconds);
}

void GameRoomScene::showTipAndLeave(const char* text, float seconds) {
    showTip(this, text, kTipKindServerMessage);
    scheduleBackToHall(seconds);
}

// All of the scene's timers are cancelled first, so a pending gift-tip removal or a second
// scheduled return cannot fire while the scene is being replaced. The mask then blocks touches
// until the hall scene takes over.
void GameRoomScene::backToHall(float) {
    unscheduleAllCallbacks();
    removeTip(this);
    if (MaskTouchLayer* mask = MaskTouchLayer::create()) addChild(mask, kLeaveMaskZOrder);
    showLoading();
    engine::Scene* hall = hallSceneMaker() ? hallSceneMaker()()
                                           : IndexScene::scene(kHallFirstStart, kHallDelayedLogin);
    if (hall) engine::Director::getInstance()->replaceScene(hall);
}

// Unlike onExitGame, which leaves at once, this leaves through the timer and hides the table in
// the meantime.
void GameRoomScene::exitGame() {
    scheduleBackToHall();
    showLoading();
    if (m_pTableView) m_pTableView->setVisible(false);
}

void GameRoomScene::onExitGame() { backToHall(); }

void GameRoomScene::onContinueGame() {
    showLoading();
    // records::NONE as the table: the room picks the table for the player.
    sendSitDown(records::NONE);
}

// Allowed only between games (game status 0) and while connected. The flag makes the US_FREE
// status that follows skip showLobby, because a new sit-down has already been requested.
void GameRoomScene::sendChangeTable() {
    if (m_dwGameStatus != 0 || !m_bConnected) return;
    m_bChangeTable = true;
    sendSitDownPassword(records::NONE, "");
}

// ---- Connection ----

void GameRoomScene::registerCommands() {
    // Pairs of main and sub command numbers handed to the socket's registerCommand before the
    // derived scene registers its own game commands.
    static constexpr std::uint16_t kHeadOnly[][2] = {
        {1, 100},   {1, 101},   {1, 102}, {2, 101},   {2, 100},   {4, 100},   {2, 102},
        {101, 101}, {101, 100}, {2, 103}, {101, 200}, {101, 300}, {101, 401}, {10, 100},
    };
    for (const auto& command : kHeadOnly) m_pNetSocket->registerCommand(command[0], command[1]);
    registerGameCommands();
    // The room index and the count of attempts are reset only here, so kMostRoomsTried limits the
    // attempts over the whole visit.
    m_nRoomIndex = 0;
    m_nRoomsTried = 0;
    RealLogin();
}

// The option flag is cleared for the new connection. When an earlier refusal named a room of this
// game, the search starts at that room's place in the list: with servers 5, 7 and 9 and room 7
// named, the index becomes 1. Otherwise the index stays where it was.
void GameRoomScene::RealLogin() {
    m_bOptionSent = false;
    const bool roomNamed = m_wInRoomKind == m_Traits.gameKind && m_wInRoomServerId != 0;
    if (roomNamed && !m_RoomList.empty()) {
        for (std::size_t i = 0; i < m_RoomList.size(); ++i) {
            if (m_RoomList[i].wKindID == m_Traits.gameKind &&
                m_RoomList[i].wServerID == m_wInRoomServerId) {
                m_nRoomIndex = static_cast<int>(i);
                break;
            }
        }
    }
    tryRoom();
}

void GameRoomScene::tryRoom() {
    const int rooms = static_cast<int>(m_RoomList.size());
    while (m_nRoomIndex < rooms) {
        const tagGameServer& server = m_RoomList[static_cast<std::size_t>(m_nRoomIndex)];
        engine::log("index=%d, ip=%d, port=%d", m_nRoomIndex, static_cast<int>(server.dwServerAddr),
                    server.wServerPort);
        // A full room (for instance 270 or more users when fullRoom is 270) is skipped only while
        // no room is named; a named room is tried however full it is.
        if (server.dwOnLineCount >= m_Traits.fullRoom && m_wInRoomServerId == 0) {
            ++m_nRoomIndex;
            continue;
        }
        if (m_nRoomsTried >= kMostRoomsTried) {
            engine::log("RealLogin: %d rooms tried; the other %d of the list are not",
                        m_nRoomsTried, rooms - m_nRoomIndex);
            break;
        }
        ++m_nRoomsTried;
        // The scene keeps drawing while the room is tried; the pump hands over the outcome
        // (OnConnectSuccess or OnConnectFailed). Until then nothing is sent: the room logon
        // goes first on a new connection.
        m_bConnected = false;
        m_strTriedIp = NetSocket::ipToString(server.dwServerAddr);
        m_wTriedPort = server.wServerPort;
        m_pNetSocket->startConnect(m_strTriedIp.c_str(), m_wTriedPort);
        // The pump (update) drives the connection from here on; once the list is used up or the
        // limit is reached, the fall-through after the loop ends the visit with kNoServerText.
        scheduleUpdate();
        return;
    }
    onLogonFailed(kNoServerText, 1);
}

// A stop of 1 or more always ends the visit with the text. With stop 0, a refusal naming this game
// either logs on again (now starting at the named room) or, when the named room is 0 or missing
// from the list, leaves with the other-room tip after otherRoomSeconds.
void GameRoomScene::onLogonFailed(const char* text, int stop) {
    engine::log("%s", text);
    // A new attempt schedules the pump again (RealLogin).
    if (m_Traits.stopsPumpOnFailure) unscheduleUpdate();
    if (stop >= 1) {
        showTipAndLeave(text);
        return;
    }
    if (m_wInRoomKind == m_Traits.gameKind) {
        bool listed = false;
        for (const tagGameServer& server : m_RoomList)
            listed = listed ||
                     (server.wKindID == m_Traits.gameKind && server.wServerID == m_wInRoomServerId);
        if (m_wInRoomServerId == 0 || !listed) {
            showTipAndLeave(m_Traits.otherRoomText, m_Traits.otherRoomSeconds);
            return;
        }
        RealLogin();
        return;
    }
    // A refusal that names no room of this game: logging on again would reach the room that
    // refused (the index is back at its first room), so the visit ends with the text.
    showTipAndLeave(otherGameRefusalTip(text).c_str());
}

// Example: "211_1_words" has its first underscore at 3 and its second at 5, so "words" is shown;
// "211_1" has no second underscore, so the other-room tip is shown. When no room kind was named,
// the text is returned unchanged.
std::string GameRoomScene::otherGameRefusalTip(const std::string& text) const {
    if (m_wInRoomKind == 0) return text;
    // The refusal begins with the room the user plays in ("211_1"), which tells the player
    // nothing: the words after it are shown, or, when the room sent none, the tip for a room
    // the player cannot join from here.
    const std::size_t kindEnd = text.find('_');
    const std::size_t serverEnd =
        kindEnd == std::string::npos ? kindEnd : text.find('_', kindEnd + 1);
    const std::string words =
        serverEnd == std::string::npos ? std::string() : text.substr(serverEnd + 1);
    return words.empty() ? m_Traits.otherRoomText : words;
}

// Nothing is pumped once the connection is neither open nor opening, so a closed socket delivers
// no further callbacks.
void GameRoomScene::update(float) {
    if (m_bConnected || m_pNetSocket->isConnecting()) m_pNetSocket->processMessages();
}

// m_bConnected is set before the logon is sent, because sendRoomData refuses while it is false.
// The index goes back to 0, so a later RealLogin without a named room starts again at the head of
// the list.
void GameRoomScene::OnConnectSuccess() {
    m_bConnected = true;
    engine::log("game net OnConnectSuccess");
    engine::log("s=%d, index=%d, ip=%s, port=%d", m_pNetSocket->descriptor(), m_nRoomIndex,
                m_strTriedIp.c_str(), m_wTriedPort);
    m_nRoomIndex = 0;
    GlobalUserData* user = GlobalUserData::Instance();
    m_dwUserID = user->m_dwUserID;
    char digest[MD5_TEXT_SIZE];
    passwordDigestText(user->m_strPassword.data(), user->m_strPassword.size(), digest);
    sendRoomData(room::MDM_GR_LOGON, room::SUB_GR_LOGON_USERID,
                 room::buildLogonUserId(m_dwUserID, digest));
}

// While a room is named, no other room is tried: a failed connection ends the visit with the
// network error. Otherwise the next room of the list is tried.
void GameRoomScene::OnConnectFailed(int result) {
    engine::log("s=%d, index=%d, ip=%s, port=%d", result, m_nRoomIndex, m_strTriedIp.c_str(),
                m_wTriedPort);
    engine::log("RealLogin fail: index=%d", m_nRoomIndex);
    if (m_wInRoomKind != 0 && m_wInRoomServerId != 0) {
        onLogonFailed(kNetworkErrorText, 1);
        return;
    }
    ++m_nRoomIndex;
    tryRoom();
}

void GameRoomScene::OnError(const char* text) { engine::log("game net error : %s", text); }

// The closing tip is shown only when no tip is on screen already. The pump stops, and the visit
// ends after the default delay.
void GameRoomScene::OnClose(const tagPacketHead*) {
    if (MaskTouchLayer* mask = MaskTouchLayer::create()) addChild(mask, kCloseMaskZOrder);
    if (getChildByTag(kTipTag) == nullptr) showTip(this, kLeftGameText, kTipKindServerMessage);
    m_bConnected = false;
    unscheduleUpdate();
    scheduleBackToHall();
}

// Returns false and sends nothing while not connected; nothing is kept to be sent later.
bool GameRoomScene::sendRoomData(std::uint16_t main, std::uint16_t sub,
                                 const std::vector<std::uint8_t>& body) {
    if (!m_bConnected) return false;
    return m_pNetSocket->sendData(main, sub, body.data(), static_cast<int>(body.size()));
}

bool GameRoomScene::sendHeadOnly(std::uint16_t main, std::uint16_t sub) {
    if (!m_bConnected) return false;
    return m_pNetSocket->sendData(main, sub, nullptr, 0);
}

// An empty body goes out as a header without data.
bool GameRoomScene::sendGameData(std::uint16_t sub, const std::vector<std::uint8_t>& body) {
    if (body.empty()) return sendHeadOnly(room::MDM_GF_GAME, sub);
    return sendRoomData(room::MDM_GF_GAME, sub, body);
}

// The phone number is cut to at most 63 bytes before conversion, then converted to GB2312 into a
// zeroed field. An empty number sends an empty text. The report names m_dwReportUserId.
void GameRoomScene::sendReportCheat() {
    const std::string& phone = GlobalUserData::Instance()->m_strPhone;
    std::string phoneGb2312;
    if (!phone.empty()) {
        char converted[room::REPORT_PHONE_FIELD] = {};
        utf8ToGb2312(phone.data(), std::min(phone.size(), kReportPhoneBytes), converted,
                     sizeof converted);
        phoneGb2312 = textOfField(converted, sizeof converted);
    }
    sendGameData(m_Traits.reportSub, room::buildReportCheat(m_dwReportUserId, phoneGb2312));
}

// ---- Requests ----

void GameRoomScene::sendSitDown(std::uint16_t table) { sendSitDownPassword(table, ""); }

// The player's table and chair stay records::NONE until the room's status or user record seats the
// player (onOwnStatus, onUserCome).
void GameRoomScene::sendSitDownPassword(std::uint16_t table, const std::string& password) {
    m_dwTableID = records::NONE;
    m_dwChairID = records::NONE;
    sendRoomData(room::MDM_GR_USER, room::SUB_GR_USER_SITDOWN, room::buildSitDown(table, password));
}

void GameRoomScene::sendStandUp() {
    showLoading();
    sendHeadOnly(room::MDM_GR_USER, room::SUB_GR_USER_STANDUP);
}

// Sent at most once until the flag is cleared again by RealLogin or a new US_SIT. The flag is set
// whether or not the data went out.
void GameRoomScene::sendGameOption() {
    if (m_bConnected && !m_bOptionSent)
        sendRoomData(room::MDM_GF_FRAME, room::SUB_GF_INFO, room::buildGameInfo());
    m_bOptionSent = true;
}

void GameRoomScene::sendUserReady() { sendHeadOnly(room::MDM_GF_FRAME, room::SUB_GF_USER_READY); }

void GameRoomScene::sendOpenTreasureBox(const tagRoomUserInfo& own) {
    sendRoomData(room::MDM_GF_FRAME, room::SUB_GF_OPEN_BOX,
                 room::buildOpenBox(m_dwUserID, own.dwPlayCount, own.dwBoxCount));
}

// ---- Dispatch ----

void GameRoomScene::OnRecv(const tagPacketHead* head, void* body, int bodySize) {
    const auto* bytes = static_cast<const std::uint8_t*>(body);
    // A negative size from the socket is treated as an empty body.
    const std::size_t size = bodySize > 0 ? static_cast<std::size_t>(bodySize) : 0;
    switch (head->wMainCmdID) {
        case room::MDM_GR_LOGON:
            onLogonCommand(head->wSubCmdID, bytes, size);
            break;
        case room::MDM_GR_USER:
            onUserCommand(head->wSubCmdID, bytes, size);
            break;
        case room::MDM_GR_STATUS:
            if (head->wSubCmdID == room::SUB_GR_TABLE_INFO) room::readTableInfo(bytes, size);
            break;
        case room::MDM_GR_SYSTEM:
            if (head->wSubCmdID == room::SUB_GR_MESSAGE) onSystemMessage(bytes, size);
            break;
        case room::MDM_GF_GAME:
            onGameCommand(head->wSubCmdID, bytes, size);
            break;
        case room::MDM_GF_FRAME:
            onFrameCommand(head->wSubCmdID, bytes, size);
            break;
        default:
            engine::log("unkown wMainCmdID");
            break;
    }
}

// ---- Logon (main 1) ----

void GameRoomScene::onLogonCommand(std::uint16_t sub, const std::uint8_t* body, std::size_t size) {
    switch (sub) {
        case room::SUB_GR_LOGON_SUCCESS:
            room::checkLogonSuccess(size);
            hideLoading();
            break;
        case room::SUB_GR_LOGON_ERROR:
            onLogonError(body, size);
            break;
        case room::SUB_GR_LOGON_FINISH:
            onLogonFinish(size);
            break;
        default:
            break;
    }
}

// A refusal that is not about another room clears the named room, so the next logon names none,
// and only the duplicate-logon text stops the visit outright. A refusal about another room records
// its kind and server, then picks one of four paths by whether its text ends with the recharge
// text and whether the kind is this game's.
void GameRoomScene::onLogonError(const std::uint8_t* body, std::size_t size) {
    const std::optional<room::CMD_GR_LogonError> error = room::readLogonError(body, size);
    if (!error) return;
    const std::string text = convertedText(gbkToUtf8, error->text, kLogonTextBytes);
    engine::log("登陆失败,code:%s", text.c_str());

    if (error->lErrorCode != room::LOGON_ERROR_IN_OTHER_ROOM) {
        m_wInRoomKind = 0;
        m_wInRoomServerId = 0;
        m_pNetSocket->close(kNotifyClose, !kWaitForReceiver);
        onLogonFailed(text.c_str(), text == kDuplicateLogonText ? 1 : 0);
        return;
    }

    m_wInRoomKind = error->wKindID;
    m_wInRoomServerId = error->wServerID;
    const std::string recharge(kRechargeRoomText);
    const bool isRecharge =
        text.size() >= recharge.size() &&
        text.compare(text.size() - recharge.size(), recharge.size(), recharge) == 0;
    const bool ownKind = m_wInRoomKind == m_Traits.gameKind;
    // The paths that may log on again close without the close notice, waiting for the receiver;
    // the leaving paths ask for the notice and do not wait.
    if (isRecharge && ownKind) {
        m_pNetSocket->close(!kNotifyClose, kWaitForReceiver);
        onLogonFailed(recharge.c_str(), 0);
    } else if (isRecharge) {
        m_pNetSocket->close(kNotifyClose, !kWaitForReceiver);
        onLogonFailed(recharge.c_str(), 1);
    } else if (m_wInRoomServerId != 0 && ownKind) {
        m_pNetSocket->close(!kNotifyClose, kWaitForReceiver);
        onLogonFailed(text.c_str(), 0);
    } else {
        m_pNetSocket->close(kNotifyClose, !kWaitForReceiver);
        onLogonFailed(text.c_str(), 0);
    }
}

// A logon through the hall (room flag "1") stores the previous room's address and score limit. A
// player who already sits at a table gets the game option at once.
void GameRoomScene::onLogonFinish(std::size_t size) {
    room::checkLogonFinish(size);
    const bool fromHall = m_strRoomFlag == kRoomFlagFromHall;
    if (fromHall) {
        engine::UserDefault* settings = engine::UserDefault::getInstance();
        settings->setStringForKey(kPrevIpKey, m_strPrevIp);
        settings->setStringForKey(kPrevPortKey, m_strPrevPort);
        settings->setIntegerForKey(kPrevScoreLimitKey, m_nScoreLimit);
        settings->flush();
    }
    tagRoomUserInfo* own = ownUser();
    if (own && own->wTableID != records::NONE) {
        if (m_pTableView) m_pTableView->setOwnUserId(m_dwUserID);
        sendGameOption();
    }
    // Only a logon through the hall checks the gold: with a limit of 1000 and a score of 800, the
    // connection closes and the visit fails with kNotEnoughGoldText.
    if (own && own->lScore < m_nScoreLimit && fromHall) {
        m_pNetSocket->close(kNotifyClose, !kWaitForReceiver);
        onLogonFailed(kNotEnoughGoldText, 0);
        return;
    }
    if (fromHall)
        sendSitDown(records::NONE);
    else
        sendSitDownPassword(records::NONE, "");
}

// ---- Users (main 2) ----

void GameRoomScene::onUserCommand(std::uint16_t sub, const std::uint8_t* body, std::size_t size) {
    switch (sub) {
        case room::SUB_GR_USER_COME:
            onUserCome(body, size);
            break;
        case room::SUB_GR_USER_STATUS:
            onUserStatus(body, size);
            break;
        case room::SUB_GR_USER_SCORE:
            onUserScore(body, size);
            break;
        case room::SUB_GR_SIT_FAILED:
            engine::log("__坐下失败");
            break;
        default:
            engine::log("OnSocketMainUser() UNKNOW = %d", sub);
            break;
    }
}

// Null for a user id the scene holds no record of.
tagRoomUserInfo* GameRoomScene::findUser(std::uint32_t userId) const {
    const auto found = m_UserList.find(userId);
    return found != m_UserList.end() ? found->second.get() : nullptr;
}

// Updates the scene's own table and chair, then tells the table view about the seats, the table
// and the player's id.
void GameRoomScene::seatOwnUser(std::uint32_t table, std::uint32_t chair) {
    m_dwTableID = table;
    m_dwChairID = chair;
    if (!m_pTableView) return;
    m_pTableView->setOwnTable(table);
    m_pTableView->setOwnChair(chair);
    m_pTableView->setSeats();
    m_pTableView->setSeatTable(table);
    m_pTableView->setOwnUserId(m_dwUserID);
}

// A second record with the same id replaces the first. The reference to the record stays valid
// after the move, because the map takes over the same heap object.
void GameRoomScene::onUserCome(const std::uint8_t* body, std::size_t size) {
    const std::optional<room::tagUserCome> come = room::readUserCome(body, size, m_Traits.rules);
    if (!come) return;
    auto user = std::make_unique<tagRoomUserInfo>();
    user->wFaceID = come->wFaceID;
    user->wChairID = come->wChairID;
    user->wTableID = come->wTableID;
    user->dwUserID = come->dwUserID;
    user->dwSecondValue = come->dwSecondValue;
    user->cbUserStatus = come->cbUserStatus;
    user->cbVoice = come->cbVoice;
    user->lScore = come->lScore;
    user->dwPlayCount = come->dwPlayCount;
    user->dwBoxCount = come->dwBoxCount;
    // An empty nickname leaves the record's default name; any other is converted from GBK into a
    // buffer of NICKNAME_BUFFER bytes.
    if (!come->nickname.empty()) {
        char converted[room::NICKNAME_BUFFER] = {};
        gbkToUtf8(come->nickname.data(), come->nickname.size(), converted, sizeof converted);
        user->szNickName = room::nicknameOfConverted(converted, sizeof converted);
    }
    tagRoomUserInfo& record = *user;
    m_UserList[come->dwUserID] = std::move(user);

    if (record.dwUserID == m_dwUserID) {
        seatOwnUser(record.wTableID, record.wChairID);
        if (m_pTableView) m_pTableView->showTreasureBox(record.dwPlayCount, record.dwBoxCount);
    }
    if (record.wTableID != records::NONE && occupiesChair(record.cbUserStatus))
        m_Tables[record.wTableID]->setChair(record.wChairID, record.dwUserID);
    updateUserView(record);
}

// Only the table view's right and left users count as opponents; user 0 never matches, and the
// chair is left untouched when false is returned.
bool GameRoomScene::opponentChair(std::uint32_t userId, std::uint32_t* chair) const {
    if (!m_pTableView || userId == 0) return false;
    if (userId == m_pTableView->getRightUserId()) {
        *chair = m_pTableView->getRightChair();
        return true;
    }
    if (userId == m_pTableView->getLeftUserId()) {
        *chair = m_pTableView->getLeftChair();
        return true;
    }
    return false;
}

// An offline opponent gets a state clock of kOfflineSeconds (90) with the off-line mark; any other
// status clears the clock.
void GameRoomScene::showOpponentState(const tagRoomUserInfo& user) {
    std::uint32_t chair = 0;
    if (!opponentChair(user.dwUserID, &chair)) return;
    // The state clock of an opponent who lost the connection carries the off-line mark.
    if (user.cbUserStatus == room::US_OFFLINE)
        m_pTableView->showPlayerState(true, chair, kOfflineSeconds, true);
    else
        m_pTableView->showPlayerState(false, chair, 0, false);
}

void GameRoomScene::removeFromTables(std::uint32_t userId) {
    for (const auto& table : m_Tables) table->removeUser(userId);
}

// A table id of kTableCount or more (as while a sit-down is pending) refreshes nothing. Otherwise
// each chair's user is drawn again when the scene holds its record.
void GameRoomScene::refreshOwnTable() {
    if (m_dwTableID >= static_cast<std::uint32_t>(kTableCount)) return;
    const TableInfo& table = *m_Tables[m_dwTableID];
    for (int chair = 0; chair < table.getChairCount(); ++chair) {
        if (tagRoomUserInfo* user = findUser(table.getChair(chair))) updateUserView(*user);
    }
}

// Only US_SIT acts: it shows the table, hides the lobby and seats the player. The option flag is
// cleared so that the new seat gets the option once more, and then the table's users are redrawn.
void GameRoomScene::onOwnStatus(const room::CMD_GR_UserStatus& status) {
    GlobalUserData* global = GlobalUserData::Instance();
    engine::log("self stat change %d to %d", static_cast<int>(global->m_dwStatus),
                status.cbUserStatus);
    global->m_dwStatus = status.cbUserStatus;
    if (status.cbUserStatus == room::US_SIT) {
        if (m_pTableView) m_pTableView->setVisible(true);
        if (m_pLobbyLayer) m_pLobbyLayer->setVisible(false);
        m_dwTableID = status.wTableID;
        m_dwChairID = status.wChairID;
        if (m_pTableView) {
            m_pTableView->setOwnChair(m_dwChairID);
            m_pTableView->setSeats();
            m_pTableView->setSeatTable(m_dwTableID);
            m_pTableView->setOwnUserId(m_dwUserID);
        }
        m_bOptionSent = false;
        sendGameOption();
        refreshOwnTable();
        hideLoading();
    }
}

void GameRoomScene::onUserStatus(const std::uint8_t* body, std::size_t size) {
    const std::optional<room::CMD_GR_UserStatus> status =
        room::readUserStatus(body, size, m_Traits.rules);
    if (!status) return;
    const std::uint8_t newStatus = status->cbUserStatus;

    // The player's own US_FREE clears the seat. After a table change the flag is only consumed,
    // because the sit-down has already been requested; otherwise the lobby is shown. Any other own
    // status also goes through onOwnStatus and then through the common handling below.
    if (status->dwUserID == m_dwUserID) {
        if (newStatus == room::US_FREE) {
            GlobalUserData* global = GlobalUserData::Instance();
            engine::log("self stat change %d to %d", static_cast<int>(global->m_dwStatus),
                        newStatus);
            global->m_dwStatus = newStatus;
            m_dwTableID = 0;
            m_dwChairID = 0;
            if (m_pTableView) {
                m_pTableView->setOwnTable(0);
                m_pTableView->setOwnChair(0);
            }
            if (m_bChangeTable)
                m_bChangeTable = false;
            else
                showLobby();
            return;
        }
        onOwnStatus(*status);
    }

    // A user who leaves (free) or is gone (null) loses the opponent clock and every chair. Only
    // null erases the record, so a free user stays known. A blank record with the new status
    // clears the user's panel.
    if (newStatus == room::US_NULL || newStatus == room::US_FREE) {
        std::uint32_t chair = 0;
        if (opponentChair(status->dwUserID, &chair))
            m_pTableView->showPlayerState(false, chair, 0, false);
        removeFromTables(status->dwUserID);
        if (newStatus == room::US_NULL) m_UserList.erase(status->dwUserID);
        tagRoomUserInfo blank;
        blank.dwUserID = status->dwUserID;
        blank.cbUserStatus = newStatus;
        updateUserView(blank);
        return;
    }

    const auto found = m_UserList.find(status->dwUserID);
    // For a status of an unknown user, the room is asked for the user at that status's table and
    // chair, and the status is not applied.
    if (found == m_UserList.end()) {
        sendRoomData(room::MDM_GR_USER, room::SUB_GR_USER_INFO_REQ,
                     room::buildUserInfoRequest(status->wTableID, status->wChairID));
        return;
    }
    tagRoomUserInfo& user = *found->second;
    user.cbUserStatus = newStatus;
    user.wChairID = status->wChairID;
    user.wTableID = status->wTableID;
    if (user.wTableID != records::NONE && occupiesChair(newStatus))
        m_Tables[user.wTableID]->setChair(user.wChairID, user.dwUserID);
    // The panel is redrawn only for users at the player's own table; the opponent clock is updated
    // in every case.
    if (user.wTableID == m_dwTableID) updateUserView(user);
    showOpponentState(user);
}

void GameRoomScene::onUserScore(const std::uint8_t* body, std::size_t size) {
    const room::CMD_GR_UserScore score = room::readUserScore(body, size);
    if (tagRoomUserInfo* user = findUser(score.dwUserID)) {
        user->lScore = score.lScore;
        updateUserView(*user);
        return;
    }
    // An unknown user's score asks for the user at the player's own table and chair, not at the
    // table of the user the score belongs to.
    sendRoomData(room::MDM_GR_USER, room::SUB_GR_USER_INFO_REQ,
                 room::buildUserInfoRequest(static_cast<std::uint16_t>(m_dwTableID),
                                            static_cast<std::uint16_t>(m_dwChairID)));
}

void GameRoomScene::updateUserView(tagRoomUserInfo& user) {
    // Face ids of 10 or more are stored back into the record as 0 before the panel is drawn.
    if (user.wFaceID >= 10) user.wFaceID = 0;
    if (m_pTableView) m_pTableView->updateUserPanel(user);
}

// ---- System message (main 10) ----

void GameRoomScene::onSystemMessage(const std::uint8_t* body, std::size_t size) {
    const room::CMD_GR_Message message = room::readSystemMessage(body, size);
    // Only messages that close the game or the room act; they close the connection and end the
    // visit with the converted text, at most 1024 bytes.
    if ((message.wMessageType & (room::SMT_CLOSE_GAME | room::SMT_CLOSE_ROOM)) == 0) return;
    m_pNetSocket->close(kNotifyClose, !kWaitForReceiver);
    engine::log("进入房间失败！！");
    const std::string text = convertedText(gb2312ToUtf8, message.text, kMessageTextBytes);
    onLogonFailed(text.c_str(), 1);
}

// ---- Game frame (main 101) ----

void GameRoomScene::onFrameCommand(std::uint16_t sub, const std::uint8_t* body, std::size_t size) {
    switch (sub) {
        case room::SUB_GF_OPTION: {
            // The game status from the option sets whether sendChangeTable is allowed; a running
            // game (nonzero) also hides the ready button.
            m_dwGameStatus = room::readGameOption(body, size).cbGameStatus;
            if (m_dwGameStatus != 0 && m_pTableView) m_pTableView->hideReadyButton();
            break;
        }
        case room::SUB_GF_SCENE:
            onSceneRecord(body, size);
            break;
        case room::SUB_GF_USER_CHAT:
            room::checkUserChat(size, m_Traits.rules);
            break;
        case room::SUB_GF_MESSAGE:
            onGameMessage(body, size);
            break;
        case room::SUB_GF_GIFT_SCORE:
            onGiftScore(body, size);
            break;
        default:
            break;
    }
}

void GameRoomScene::onGameMessage(const std::uint8_t* body, std::size_t size) {
    const room::CMD_GF_Message message = room::readGameMessage(body, size);
    // Only messages that close the game act. The version-error text turns into the upgrade tip and
    // opens the download page when one is set; any other text ends the visit.
    if ((message.wMessageType & room::SMT_CLOSE_GAME) == 0) return;
    const std::string text = convertedText(gb2312ToUtf8, message.text, kMessageTextBytes);
    m_pNetSocket->close(kNotifyClose, !kWaitForReceiver);
    if (text == kVersionErrorText) {
        onLogonFailed(kUpgradeText, 0);
        if (downloadPage().empty())
            engine::log("GameRoomScene: no download page is set, none opened");
        else
            Native::openURL(downloadPage().c_str());
        return;
    }
    onLogonFailed(text.c_str(), 1);
}

void GameRoomScene::onGiftScore(const std::uint8_t* body, std::size_t size) {
    const std::optional<room::tagMBPlayGiveScore> gift = room::readGiftScore(body, size);
    if (!gift) return;
    char text[kGiftTextBytes];
    // The gift's score is formatted into a 64-byte text, placed by the table view and removed
    // after kGiftTipSeconds, unless backToHall cancels the timer first.
    std::snprintf(text, sizeof text, kGiftText, static_cast<int>(gift->dwScore));
    showTip(this, text, kTipKindServerMessage);
    if (m_pTableView) m_pTableView->placeTip(getChildByTag(kTipTag));
    scheduleOnce(engine::scheduleSelector(&GameRoomScene::removeGiftTip), kGiftTipSeconds);
}

void GameRoomScene::removeGiftTip(float) { removeTip(this); }

// Sends the client code, then the report-state command without data; nothing is sent while not
// connected.
void GameRoomScene::answerSceneRecord(std::uint32_t clientCode, std::uint16_t reportStateSub) {
    if (!isConnected()) return;
    sendRoomData(room::MDM_GF_FRAME, room::SUB_GF_CLIENT_CODE, room::buildClientCode(clientCode));
    sendGameData(reportStateSub, {});
}

// True only when the player's record says playing, its chair is below the number of players (with
// 3 players, chair 3 fails) and a table view exists; otherwise the idle table is armed.
bool GameRoomScene::ownUserPlays(std::uint32_t players) {
    const tagRoomUserInfo* own = ownUser();
    if (own && own->cbUserStatus == room::US_PLAY && own->wChairID < players && m_pTableView)
        return true;
    if (own == nullptr) engine::log("SUB_GF_SCENE: no record of the own user, not playing");
    armIdleTable();
    return false;
}

// Dereferences ownUser without a check, so it is only for a player whose record exists, as after
// ownUserPlays returned true. Offline users at the table get their off-line clocks shown again.
void GameRoomScene::reseatOwnTable() {
    const tagRoomUserInfo& own = *ownUser();
    seatOwnUser(own.wTableID, own.wChairID);
    sendGameOption();
    refreshOwnTable();
    for (const auto& entry : m_UserList) {
        if (entry.second->wTableID == m_dwTableID && entry.second->cbUserStatus == room::US_OFFLINE)
            showOpponentState(*entry.second);
    }
}

void GameRoomScene::armIdleTable() {
    if (!m_pTableView) return;
    m_pTableView->showReadyButtons();
    const engine::ScheduleSelector ready = engine::scheduleSelector(&RoomTableView::onUserReady);
    // The pending auto-ready is cancelled before it is scheduled again, so repeated arming leaves
    // one timer that counts the full kAutoReadySeconds from the latest call.
    m_pTableView->unschedule(ready);
    m_pTableView->scheduleOnce(ready, kAutoReadySeconds);
    m_pTableView->setBaseScore(m_lBaseScore);
}
