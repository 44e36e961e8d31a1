#pragma once
// KRAVO_GameScene: the screen of the regional game (four players, two decks). The hall makes
// it with the rooms of the chosen class (KRAVO_GameScene::scene); it shows the loading screen,
// builds the regional table layer and the panel between games, logs on to the first room with
// fewer than 320 users and then lives on the room's commands: the room protocol
// (GameRoomScene, with four chairs a table) and the regional game commands (main 100) here.
//
// The regional commands move the hand through its phases (playStatus): 0 free, 1 dealt,
// 2 calls, 3 base cards, 4 the open-hand question, 5 its acknowledgement, 6 the report
// question, 7 the fight decision, 8 play. Each command is taken only in the phases that admit
// it: out of phase it is logged and dropped. A command of the wrong length, from the wrong
// chair, naming a chair or a count outside the table, or of an unknown sub is rejected: the
// scene closes the connection, shows the command's text and goes back to the hall 1.0 s
// later, and handles nothing more of that connection. Taken commands keep the rule engine
// (KRAVO_GameLogic::Instance) in step with the server and show it through the table layer
// (RegionalTableView). The layer sends the player's requests back through
// RegionalTableActions, which the scene implements.
//
// The pass and follow voices choose between two clips by the parity of a draw from the
// scene's own generator (std::minstd_rand), seeded once when the scene is made; tests seed it
// again with seedVoices.
//
// Main thread only.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

#include "game/Rules/CardRecords.h"
#include "game/Table/GameRoomScene.h"
#include "game/Table/Records/RegionalRecords.h"
#include "game/Table/RegionalTableActions.h"

class RegionalTableView;

class KRAVO_GameScene : public GameRoomScene, public RegionalTableActions {
  public:
    static constexpr const char* kOtherRoomText =
        "您已经在其他场的斗地主房间，您不能再进当前级别的斗地主房间！";
    // A regional room with this many users is passed over.
    static constexpr std::uint32_t kFullRoom = 320;
    // How long the tip of a room held elsewhere shows before the hall.
    static constexpr float kOtherRoomSeconds = 2.0f;
    // The deal's acknowledgement goes out this long after the deal.
    static constexpr float kSendCardOverSeconds = 4.0f;
    // Turn clocks: the first play of a hand, every later turn.
    static constexpr int kFirstPlaySeconds = 45;
    static constexpr int kPlaySeconds = 25;

    // The table layer the scene builds: the maker's when one is set, else KRAVO_GameLayer.
    // Tests, the demo and the program's autoplay put their own here; an empty maker restores
    // the default.
    using TableMaker = std::function<RegionalTableView*()>;
    static void setTableMaker(TableMaker maker);

    // The hall's door: a new scene holding a new regional game scene (see the class comment).
    static engine::Scene* scene(const char* roomFlag, const char* prevIp, const char* prevPort,
                                int scoreLimit, const std::vector<tagGameServer>& rooms);
    // Puts scene() in the hall's door of the regional game (GameSceneFactory).
    static void installInHall();

    // Every packet of the connection, until the scene has rejected one.
    void OnRecv(const tagPacketHead* head, void* body, int bodySize) override;

    // The deal's acknowledgement (100,2) with the own chair; a one-shot timer of every deal.
    void sendSendCardOver(float delta = 0.0f);

    // ---- The regional commands the table sends (RegionalTableActions; only while connected) ----
    void sendJiaoZhuang(std::uint32_t value) override;
    void sendTanDa(std::uint32_t choice) override;
    void sendBaoDao(const regional::tagBaoDaoInfo& report) override;
    void sendDa(std::uint32_t choice) override;
    void sendPassCard() override;
    // The play with the given chair; at most 33 of its cards (and no more than it holds).
    void sendOutCard(const tagOutCardInfo& info, std::uint16_t chair) override;
    // Claims the next daily box of the own record (the table has raised its count).
    void sendClaimPlayReward(const tagRoomUserInfo& own) override { sendOpenTreasureBox(own); }

    // The open-hand and fight turns of the current chair.
    void startTanda();
    void startDa();
    // The report turn: the banker's reportable cards preselected in the own hand when the
    // player is the one to report.
    void DoBaoDaoAction();

    // ---- State the table and tests read ----
    RegionalTableView* getGameLayer() const { return m_pGameLayer; }
    int getPlayStatus() const { return static_cast<int>(getGameStatus()); }
    // The first 32 bytes of the last scene restore (the base score in its first eight).
    const std::array<std::uint8_t, regional::RESTORE_HEAD_SIZE>& getRestoreHead() const {
        return m_RestoreHead;
    }
    // Whether the scene has rejected a command of its connection.
    bool hasRejected() const { return m_bRejected; }
    // Seeds the voices' generator again.
    void seedVoices(std::uint32_t seed) { m_VoiceRandom.seed(seed); }

  protected:
    KRAVO_GameScene();
    ~KRAVO_GameScene() override;

    RoomTableView* makeTableLayer() override;
    void registerGameCommands() override;
    void onGameCommand(std::uint16_t sub, const std::uint8_t* body, std::size_t size) override;
    void onSceneRecord(const std::uint8_t* body, std::size_t size) override;
    bool opponentChair(std::uint32_t userId, std::uint32_t* chair) const override;

  private:
    void setPlayStatus(int status) { m_dwGameStatus = static_cast<std::uint32_t>(status); }
    // Closes the connection and leaves with the text (logged first).
    void reject(const char* text);
    bool isOwnChair(std::uint16_t chair) const { return chair == m_dwChairID; }
    // One voice of two by the parity of the next draw: odd gives `odd`, even `even`.
    int drawVoice(int odd, int even);

    void onSendCard(const std::uint8_t* body, std::size_t size);
    void onJiaoZhuang(const std::uint8_t* body, std::size_t size);
    // The banker and the bomb limits once the calls are over.
    void decideBanker();
    void onSendBaseCard(const std::uint8_t* body, std::size_t size);
    void onTanDa(const std::uint8_t* body, std::size_t size);
    void onTanDaRet(const std::uint8_t* body, std::size_t size);
    void onBaoDao(const std::uint8_t* body, std::size_t size);
    void onBaoDaoRet(const std::uint8_t* body, std::size_t size);
    void onOutCard(const std::uint8_t* body, std::size_t size);
    // The kinds of CMD_SC_OUT_CARD; false when the record was rejected.
    bool onStartOfPlay(const tagOutCardInfo& info);
    bool onPass(const tagOutCardInfo& info);
    void onPlay(const tagOutCardInfo& info);
    int playVoice(const tagOutCardInfo& info);
    // The turn after a start, a pass or a play.
    void startTurn(const tagOutCardInfo& info, int seconds);
    // Keeps the banker's reported cards in step with his plays.
    void DelBaoDaoCard(std::uint16_t chair, const tagOutCardInfo& info);
    // The play's cards out of the chair's hand in the rule engine; the cards it held.
    std::vector<int> removePlayedCards(const tagOutCardInfo& info);
    void onGameEnd(const std::uint8_t* body, std::size_t size);
    void onReportState(const std::uint8_t* body, std::size_t size);
    // The running game of a scene restore, by playStatus.
    void restoreRunningGame();
    void restorePhase();

    RegionalTableView* m_pGameLayer = nullptr;  // a child (the node tree holds it)
    std::array<std::uint8_t, regional::RESTORE_HEAD_SIZE> m_RestoreHead{};
    bool m_bRejected = false;
    std::minstd_rand m_VoiceRandom;
};
