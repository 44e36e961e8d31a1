#pragma once
// GameRoomScene: what both game scenes share of a visit to a game room: the loading screen,
// the choice of a room and the connection, the room logon, the users and their seats on the
// room's 300 tables, system messages, the game frame (option, message, gift), the panel
// between games and the way back to the hall. DDZ_GameScene (classic) and KRAVO_GameScene
// (regional) derive from it and add their table layer, their scene record and their game
// commands (main 100). The table layer reaches the scene only through the room's actions
// (RoomTableActions, implemented here) and its rule set's.
//
// The scene owns its NetSocket and is its delegate; the per-frame callback pumps it while a
// room is tried and while the connection is up, so every packet (and the outcome of each
// attempt) is handled on the main thread before the frame draws. A room is tried on the
// connection's own thread: rooms that never answer cost the frame loop nothing.
//
// Records are read with the room records library (game/Table/Records): a refused record (a
// table, chair or count outside the room's arrays) has been logged there and is dropped here.
//
// Main thread only.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Layer.h"
#include "game/Login/GameSceneFactory.h"
#include "game/Login/LoginRecords.h"
#include "game/Net/NetSocket.h"
#include "game/Net/TableInfo.h"
#include "game/Table/LobbyLayerDelegate.h"
#include "game/Table/Records/RoomRecords.h"
#include "game/Table/RoomTableActions.h"
#include "game/Table/tagRoomUserInfo.h"

namespace engine {
class Scene;
class Sprite;
class SpriteBatchNode;
}  // namespace engine

class LobbyLayer;
class RoomTableView;

class GameRoomScene : public engine::Layer,
                      public NetSocket::Delegate,
                      public LobbyLayerDelegate,
                      public virtual RoomTableActions {
  public:
    // Texts the player sees (tips).
    static constexpr const char* kNoServerText = "无法连接服务器，请稍候再试";
    static constexpr const char* kNetworkErrorText = "网络异常，请稍候再试";
    static constexpr const char* kLeftGameText = "您已经离开游戏！";
    static constexpr const char* kDuplicateLogonText = "您已经在游戏中，不能重复登录！";
    static constexpr const char* kNotEnoughGoldText = "您的金币不够，无法加入游戏";
    static constexpr const char* kUpgradeText = "需要升级到新版本才能继续游戏，请先升级，谢谢！";
    static constexpr const char* kVersionErrorText =
        "游戏编译版本错误，请重新启动游戏大厅来更新游戏或联系客服人员！";
    static constexpr const char* kRechargeRoomText =
        "您已经在充值游戏房间了，不能同时在进入此游戏房间了！";

    // Tables of a room, and the room's seconds and z orders.
    static constexpr int kTableCount = records::ROOM_TABLE_COUNT;
    static constexpr float kBackToHallSeconds = 1.0f;
    static constexpr float kAutoReadySeconds = 10.0f;
    static constexpr float kGiftTipSeconds = 3.0f;
    static constexpr int kCloseMaskZOrder = 99;
    static constexpr int kLeaveMaskZOrder = 100;
    // The most rooms one visit tries. The login server sends its rooms in one packet, and
    // each list it sends replaces the last, so no list the hall hands over names more rooms
    // than one packet holds: every such list is tried whole. A longer list (only made by
    // joining several) is cut here, so that rooms that never answer, at 3 s each, end in the
    // tip within minutes, not hours.
    static constexpr int kMostRoomsTried = MAX_BODY_SIZE / kGameServerSize;

    // The hall the scene goes back to; IndexScene::scene(false, true) unless replaced (tests
    // put a scene of their own here; an empty maker restores the hall).
    using HallSceneMaker = std::function<engine::Scene*()>;
    static void setHallSceneMaker(HallSceneMaker maker);
    // The application's download page, opened when a room reports an old client version (the
    // settings file's "download_page"). Empty: nothing is opened (logged).
    static void setDownloadPage(std::string url);

    // ---- Socket events (NetSocket::Delegate) ----
    // The room tried took the connection: the room logon goes out.
    void OnConnectSuccess() override;
    // The room tried did not: the next room of the list, or the tip.
    void OnConnectFailed(int result) override;
    void OnError(const char* text) override;
    void OnClose(const tagPacketHead* head) override;
    void OnRecv(const tagPacketHead* head, void* body, int bodySize) override;

    // ---- The panel between games (LobbyLayerDelegate) ----
    void onContinueGame() override;
    void onExitGame() override;

    // ---- Making the scene ----
    // Keeps the arguments, builds and shows the loading screen, loads the table's texture and
    // builds the game (initGame). False only when the layer's own init fails.
    bool init(const char* roomFlag, const char* prevIp, const char* prevPort, int scoreLimit,
              const std::vector<tagGameServer>& rooms);
    using engine::Layer::init;
    // Loads the table's sprite sheet anew, builds the rule set's table layer and the hidden
    // panel between games, and logs on; on the first call only.
    void initGame();
    unsigned getGameInitCount() const { return m_nGameInitCount; }

    // ---- The visit ----
    // Chooses a room from the current index and tries it; the room logon goes out once it
    // takes the connection (see the class comment).
    void RealLogin();
    // A logon that failed: stop 0 asks for another attempt where one is possible (the room
    // the server named), any other value ends the visit with the text as a tip.
    void onLogonFailed(const char* text, int stop);
    // The per-frame pump.
    void update(float delta) override;
    void showLoading();
    void hideLoading();
    // The own user stood up without a table change pending: the panel between games.
    void showLobby() override;
    // Stops everything of the scene and replaces it with the hall.
    void backToHall(float delta = 0.0f);
    void returnToHall() override { backToHall(); }
    // The player confirmed leaving the table.
    void exitGame() override;
    // Forgets that the game option went out, so the next seat asks for it again (the tables
    // do this as they change tables).
    void clearGameOptionSent() { m_bOptionSent = false; }
    void sendChangeTable();
    void changeTable() override {
        clearGameOptionSent();
        sendChangeTable();
    }

    // ---- Requests to the room (sent only while connected) ----
    void sendSitDown(std::uint16_t table);
    void sendSitDownPassword(std::uint16_t table, const std::string& password);
    void sendStandUp() override;
    void sendGameOption();
    void sendUserReady() override;
    // Opens the next treasure box of the own record (the table has raised its count).
    void sendOpenTreasureBox(const tagRoomUserInfo& own) override;
    // A rule set's command (main 100); false when not connected or the send failed.
    bool sendGameData(std::uint16_t sub, const std::vector<std::uint8_t>& body);
    // The cheating report: the report's user id and the bound telephone number (none when
    // the player has none now, whatever an earlier report sent).
    void sendReportCheat() override;
    // Written by the table when a game end offers the report.
    void setReportUserId(std::uint32_t userId) override { m_dwReportUserId = userId; }

    // ---- State the table layer and tests read ----
    bool isConnected() const { return m_bConnected; }
    bool isGameOptionSent() const { return m_bOptionSent; }
    tagRoomUserInfo* findUser(std::uint32_t userId) const override;
    const std::map<std::uint32_t, std::unique_ptr<tagRoomUserInfo>>& getUsers() const {
        return m_UserList;
    }
    const TableInfo& getTable(int table) const {
        return *m_Tables[static_cast<std::size_t>(table)];
    }
    std::uint32_t getOwnUserId() const { return m_dwUserID; }
    std::uint32_t getOwnTable() const { return m_dwTableID; }
    std::uint32_t getOwnChair() const { return m_dwChairID; }
    std::uint32_t getGameStatus() const { return m_dwGameStatus; }
    std::int64_t getBaseScore() const { return m_lBaseScore; }
    int getRoomIndex() const { return m_nRoomIndex; }
    std::uint16_t getInRoomKind() const { return m_wInRoomKind; }
    std::uint16_t getInRoomServerId() const { return m_wInRoomServerId; }
    NetSocket* getSocket() const { return m_pNetSocket.get(); }
    LobbyLayer* getLobbyLayer() const { return m_pLobbyLayer; }
    engine::Layer* getLoadingLayer() const { return m_pLoadingLayer; }
    engine::Sprite* getSpinner() const { return m_pSpinner; }

  protected:
    struct RuleSetTraits {
        room::RuleSet rules;
        int gameKind;               // 211 classic, 218 regional
        std::uint32_t fullRoom;     // a room with this many users or more is passed over
        const char* otherRoomText;  // the tip when the room the server names is not listed
        float otherRoomSeconds;     // how long that tip shows before the hall
        const char* tableSheet;     // the table's sprite sheet
        const char* tableTexture;   // and its texture
        std::uint16_t reportSub;    // the cheating report's command (main 100)
        const char* loadingLogo;    // the logo over the loading screen; null: none
        bool stopsPumpOnFailure;    // a failed logon stops the per-frame pump first
    };

    // NetSocket::close's two choices by name: whether OnClose follows, and whether the call
    // returns only once the receive thread has ended.
    static constexpr bool kNotifyClose = true;
    static constexpr bool kWaitForReceiver = true;

    explicit GameRoomScene(const RuleSetTraits& traits);
    ~GameRoomScene() override;

    // The hall's door of a rule set: a new scene holding `layer` (a new game scene, or null),
    // which is initialised with the arguments and autoreleased.
    static engine::Scene* sceneHolding(GameRoomScene* layer, const char* roomFlag,
                                       const char* prevIp, const char* prevPort, int scoreLimit,
                                       const std::vector<tagGameServer>& rooms);

    // ---- What the rule set adds ----
    // Its table layer, told the scene's actions; null when it cannot be made.
    virtual RoomTableView* makeTableLayer() = 0;
    virtual void registerGameCommands() = 0;
    // A command of main 100.
    virtual void onGameCommand(std::uint16_t sub, const std::uint8_t* body, std::size_t size) = 0;
    // The rule set's scene record (101,101), after the scene has asked for the report state.
    virtual void onSceneRecord(const std::uint8_t* body, std::size_t size) = 0;

    // ---- Shared steps the rule sets use ----
    void updateUserView(tagRoomUserInfo& user);
    // Hands the own seat to the table layer as a user-come record does.
    void seatOwnUser(std::uint32_t table, std::uint32_t chair);
    // Every listed user at the own table has its view refreshed.
    void refreshOwnTable();
    // The own user's record, or null.
    tagRoomUserInfo* ownUser() const { return findUser(m_dwUserID); }
    // No game running for the player: ready and change-table buttons, the automatic
    // readiness (re)armed, the base score.
    void armIdleTable();
    // The state clock of the user, if an opponent: off-line from 90 s for status 6, else off.
    void showOpponentState(const tagRoomUserInfo& user);
    // What every scene record asks for, while connected: the rule set's client code, and its
    // report state (the command `reportStateSub`, empty).
    void answerSceneRecord(std::uint32_t clientCode, std::uint16_t reportStateSub);
    // After a scene record: whether the own user plays at one of the table's first `players`
    // chairs, with a table layer to show it. When not, the table is armed as idle.
    bool ownUserPlays(std::uint32_t players);
    // A running game taken up again after a scene record: the own seat and the game option,
    // the own table's users and the off-line clocks of the opponents who lost the connection.
    void reseatOwnTable();
    // Whether the user sits at one of the table's other seats (the left and right ones here; a
    // rule set with more seats adds its own), and that seat's chair.
    virtual bool opponentChair(std::uint32_t userId, std::uint32_t* chair) const;
    bool sendRoomData(std::uint16_t main, std::uint16_t sub, const std::vector<std::uint8_t>& body);
    bool sendHeadOnly(std::uint16_t main, std::uint16_t sub);

    const RuleSetTraits m_Traits;
    // The own seat: 65535 while a sit-down is pending, 0 after standing up.
    std::uint32_t m_dwUserID = 0;
    std::uint32_t m_dwTableID = 0;
    std::uint32_t m_dwChairID = 0;
    std::int64_t m_lBaseScore = 0;
    std::uint32_t m_dwGameStatus = 0;
    // The report record's user id, written by the table when it offers the report.
    std::uint32_t m_dwReportUserId = 0;

  private:
    // Registers the room's head-only commands, then the rule set's (registerGameCommands),
    // and logs on from the first room.
    void registerCommands();
    // Tries the room at the index, passing over full ones; the tip when none is left (or
    // kMostRoomsTried have been tried).
    void tryRoom();
    void buildLoadingLayer();
    void scheduleBackToHall(float seconds = kBackToHallSeconds);
    void removeGiftTip(float delta);
    void showTipAndLeave(const char* text, float seconds = kBackToHallSeconds);

    // The commands by main command.
    void onLogonCommand(std::uint16_t sub, const std::uint8_t* body, std::size_t size);
    void onLogonError(const std::uint8_t* body, std::size_t size);
    void onLogonFinish(std::size_t size);
    void onUserCommand(std::uint16_t sub, const std::uint8_t* body, std::size_t size);
    void onUserCome(const std::uint8_t* body, std::size_t size);
    void onUserStatus(const std::uint8_t* body, std::size_t size);
    void onOwnStatus(const room::CMD_GR_UserStatus& status);
    void onUserScore(const std::uint8_t* body, std::size_t size);
    void onSystemMessage(const std::uint8_t* body, std::size_t size);
    void onFrameCommand(std::uint16_t sub, const std::uint8_t* body, std::size_t size);
    void onGameMessage(const std::uint8_t* body, std::size_t size);
    void onGiftScore(const std::uint8_t* body, std::size_t size);
    // What the tip of a refusal naming a room of another game shows (see onLogonFailed).
    std::string otherGameRefusalTip(const std::string& text) const;
    void removeFromTables(std::uint32_t userId);

    unsigned m_nGameInitCount = 0;
    std::map<std::uint32_t, std::unique_ptr<tagRoomUserInfo>> m_UserList;
    bool m_bOptionSent = false;
    bool m_bChangeTable = false;
    // Children (the node tree holds them).
    RoomTableView* m_pTableView = nullptr;
    LobbyLayer* m_pLobbyLayer = nullptr;
    std::unique_ptr<NetSocket> m_pNetSocket;
    engine::Layer* m_pLoadingLayer = nullptr;
    engine::Sprite* m_pSpinner = nullptr;
    engine::SpriteBatchNode* m_pSpinnerBatch = nullptr;
    std::string m_strRoomFlag;
    std::string m_strPrevIp;
    std::string m_strPrevPort;
    int m_nScoreLimit = 0;
    int m_nRoomIndex = 0;
    std::vector<tagGameServer> m_RoomList;
    // Rooms tried since the scene started, and the one tried last.
    int m_nRoomsTried = 0;
    std::string m_strTriedIp;
    std::uint16_t m_wTriedPort = 0;
    std::vector<std::unique_ptr<TableInfo>> m_Tables;
    // The room the server said the user is already in (a refusal with code 4); 0 and 0: none.
    std::uint16_t m_wInRoomKind = 0;
    std::uint16_t m_wInRoomServerId = 0;
    // Set by OnConnectSuccess, cleared by OnClose and while a room is tried: this scene's
    // connection only.
    bool m_bConnected = false;
};
