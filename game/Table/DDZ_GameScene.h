#pragma once
// DDZ_GameScene: the screen of the classic game (three players, one deck). The hall makes it
// with the rooms of the chosen class (DDZ_GameScene::scene); it shows the loading screen,
// builds the classic table layer and the panel between games, logs on to the first suitable
// room and then lives on the room's commands: the room protocol (GameRoomScene) and the
// classic game commands (main 100) here, which keep the rule engine (DDZ_GameLogic::Instance)
// in step with the server and show it through the table layer (ClassicTableView). The layer
// sends the player's requests back through ClassicTableActions, which the scene implements.
//
// Main thread only.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "game/Rules/CardRecords.h"
#include "game/Table/ClassicTableActions.h"
#include "game/Table/GameRoomScene.h"

class ClassicTableView;

class DDZ_GameScene : public GameRoomScene, public ClassicTableActions {
  public:
    static constexpr const char* kOtherRoomText =
        "您已经在其他场的斗地主房间，您不能在进当前级别的斗地主房间！";
    // A classic room with this many users is passed over.
    static constexpr std::uint32_t kFullRoom = 270;

    // The table layer the scene builds: DDZ_GameLayer (told the scene's actions) unless a
    // maker is set.
    // Tests put their own here; an empty maker restores the default.
    using TableMaker = std::function<ClassicTableView*()>;
    static void setTableMaker(TableMaker maker);

    // The hall's door: a new scene holding a new classic game scene (see the class comment).
    static engine::Scene* scene(const char* roomFlag, const char* prevIp, const char* prevPort,
                                int scoreLimit, const std::vector<tagGameServer>& rooms);
    // Puts scene() in the hall's door of the classic game (GameSceneFactory).
    static void installInHall();

    // ---- The classic commands the table sends (ClassicTableActions; only while connected) ----
    void sendCallScore(std::uint8_t bid) override;
    void sendDao() override;
    void sendNoDao() override;
    void sendOutCard(const std::vector<int>& cards) override;
    void sendPassCard() override;
    // The type of the cards the table's last hint selected; the table resets and reads it.
    tagCardTypeInfo& getHintInfo() override { return m_HintInfo; }

    ClassicTableView* getGameLayer() const { return m_pGameLayer; }

  protected:
    DDZ_GameScene();
    // Forgets this scene as the report dialogs' scene.
    ~DDZ_GameScene() override;

    RoomTableView* makeTableLayer() override;
    void registerGameCommands() override;
    void onGameCommand(std::uint16_t sub, const std::uint8_t* body, std::size_t size) override;
    void onSceneRecord(const std::uint8_t* body, std::size_t size) override;

  private:
    // Whether the own chair is one of the table's; a game command while it is not (standing,
    // or before the seat is known) is logged and dropped.
    bool ownChairKnown(const char* command) const;

    void onSendCard(const std::uint8_t* body, std::size_t size);
    void onCallScore(const std::uint8_t* body, std::size_t size);
    void onCallScoreRet(const std::uint8_t* body, std::size_t size);
    void onBanker(const std::uint8_t* body, std::size_t size);
    void onDaoRet(const std::uint8_t* body, std::size_t size);
    void onCurUser(const std::uint8_t* body, std::size_t size);
    void onOutCard(const std::uint8_t* body, std::size_t size);
    void onPassCard(const std::uint8_t* body, std::size_t size);
    void onGameEnd(const std::uint8_t* body, std::size_t size);
    void onReportState(const std::uint8_t* body, std::size_t size);
    // The running game of a scene record, by the game status.
    void restoreRunningGame();

    ClassicTableView* m_pGameLayer = nullptr;  // a child (the node tree holds it)
    tagCardTypeInfo m_HintInfo;
};
