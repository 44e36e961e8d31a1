#pragma once
// The classic scene's tests: a DDZ_GameScene running in the table harness (the engine in
// virtual time) against a room scripted by the test on a loopback server (RoomSceneTest),
// with a table layer that records what the scene asks of it.
//
// The room's records are built here by hand (RoomBody and the builders below), not with the
// client's records library, so that a misreading on either side shows. Packets the scene
// sends are read on the server's end of the connection (PeerConnection).

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "game/Login/GameSceneFactory.h"
#include "game/Table/ClassicTableView.h"
#include "game/Table/DDZ_GameScene.h"
#include "game/Table/Records/ClassicRecords.h"
#include "tests/game/Table/RecordingRoomTable.h"
#include "tests/game/Table/RoomSceneFixture.h"
#include "tests/support/ScratchDirectory.h"

namespace test_support {

// A body of the room's records, little-endian, zero where nothing is written.
class RoomBody {
  public:
    explicit RoomBody(std::size_t size = 0) : _bytes(size, 0) {}
    RoomBody& u8(std::size_t offset, std::uint8_t value);
    RoomBody& u16(std::size_t offset, std::uint16_t value);
    RoomBody& u32(std::size_t offset, std::uint32_t value);
    RoomBody& i64(std::size_t offset, std::int64_t value);
    RoomBody& bytes(std::size_t offset, const std::string& text);
    // Appends at the end (growing the body).
    RoomBody& append8(std::uint8_t value);
    RoomBody& append16(std::uint16_t value);
    RoomBody& append32(std::uint32_t value);
    RoomBody& appendBytes(const std::vector<std::uint8_t>& values);
    // An item: u16 size, u16 type, then the data.
    RoomBody& item(std::uint16_t type, const std::string& data);
    const std::vector<std::uint8_t>& data() const { return _bytes; }
    operator const std::vector<std::uint8_t>&() const { return _bytes; }

  private:
    std::vector<std::uint8_t> _bytes;
};

// UTF-8 text in GBK (the rooms' encoding of nicknames and refusals).
std::string gbk(const std::string& utf8);

// A user of the room as (2,100) announces it.
struct RoomUser {
    std::uint32_t id = 0;
    std::uint16_t table = 65535;
    std::uint16_t chair = 65535;
    std::uint8_t status = 1;
    std::int64_t score = 10000;
    std::uint16_t face = 1;
    std::string nicknameGbk;
    std::uint32_t playCount = 0;
    std::uint32_t boxCount = 0;
};
std::vector<std::uint8_t> userCome(const RoomUser& user);
// A logon refusal (1,101): code, then the GBK text and the zero that ends it.
std::vector<std::uint8_t> logonError(std::uint32_t code, const std::string& textUtf8);
// (2,101): user id, table, chair, status.
std::vector<std::uint8_t> userStatus(std::uint32_t id, std::uint16_t table, std::uint16_t chair,
                                     std::uint8_t status);

// ---- Classic game records, as the room writes them ----

// CMD_SC_SEND_CARD, 22 bytes: the own cards at 4.
std::vector<std::uint8_t> classicDeal(const std::vector<int>& cards);
// CMD_SC_BANKER, 8 bytes: the three base cards, u8 decided at 4, u16 chair at 6.
std::vector<std::uint8_t> classicBanker(std::uint16_t banker, std::uint8_t decided,
                                        const std::vector<int>& base);
// CMD_SC_OUT_CARD, 34 bytes: the cards at 0, u8 count at 20, u16 chair at 22, u16 next at 32.
std::vector<std::uint8_t> classicPlay(std::uint16_t chair, const std::vector<int>& cards,
                                      std::uint16_t next);
// CMD_SC_PASS_CARD, 6 bytes: the passing chair, the next one, the chair whose play stands.
std::vector<std::uint8_t> classicPass(std::uint16_t chair, std::uint16_t next,
                                      std::uint16_t lastOut);

// One chair's block of the classic scene record.
struct RestoreChair {
    std::uint8_t acted = 0;
    std::uint8_t bid = 0;
    std::uint8_t dbl = 0;
    std::vector<std::uint8_t> hand;
    std::vector<std::uint8_t> played;
};
struct RestorePlay {
    std::uint16_t chair = 0;
    std::uint16_t second = 0;
    std::vector<std::uint8_t> cards;
};
struct Restore {
    std::int64_t baseScore = 0;
    std::uint8_t baseCards[3] = {54, 54, 54};
    std::uint16_t banker = 65535;
    std::uint16_t lastOut = 65535;
    std::uint16_t current = 65535;
    RestoreChair chairs[3];
    std::vector<RestorePlay> plays;
    // The count written before the plays; the number of plays unless set.
    std::optional<std::int32_t> count;
};
std::vector<std::uint8_t> sceneRecord(const Restore& restore);

// The table layer of the tests: every call the scene makes, as text ("showCallScore 2"), with
// the virtual time of the timed answers ("onUserReady @10.00").
class RecordingClassicTable : public RecordingRoomTable<ClassicTableView> {
  public:
    static RecordingClassicTable* create(std::function<double()> clock);

    // Seconds the recorder's own time-outs wait (the table's call and play clocks).
    static constexpr float kCallSeconds = 10.0f;
    static constexpr float kPlaySeconds = 20.0f;

    std::uint32_t leftChair = 0, rightChair = 0;
    std::uint32_t leftUserId = 0, rightUserId = 0;
    // Records whose panel was refreshed, as the scene passed them.
    std::vector<tagRoomUserInfo> panels;
    // The game-end record the scene handed over last.
    classic::tagGameEndInfo lastEnd;

    void setSeats() override;
    std::uint32_t getLeftChair() const override { return leftChair; }
    std::uint32_t getRightChair() const override { return rightChair; }
    std::uint32_t getLeftUserId() const override { return leftUserId; }
    std::uint32_t getRightUserId() const override { return rightUserId; }
    void updateUserPanel(const tagRoomUserInfo& user) override;
    void showPlayerState(bool show, std::uint32_t chair, int seconds, bool offline) override;
    void showTreasureBox(std::uint32_t playCount, std::uint32_t boxCount) override;
    void onGameEnd(const classic::tagGameEndInfo& end, bool leaving) override;

    void onSendCard(std::uint32_t ownChair, std::uint32_t chair) override;
    void showCallScore(std::uint32_t chair) override;
    void hideCallPanel() override;
    void showCallFlag(std::uint8_t bid, std::uint32_t chair, bool show) override;
    void onBankerDecided() override;
    void showDaoButtons(std::uint32_t chair, bool canDouble, bool redouble) override;
    void hideDaoPanel() override;
    void showDaoFlags() override;
    void onPlayerTurn(std::uint32_t chair) override;
    void hidePlayPanel() override;
    void onOutCard(std::uint32_t chair) override;
    void onPassCard(std::uint32_t chair) override;
    void restoreTable() override;
    void onCallScoreTimeout(float delta) override;
    void onDaoTimeout(float delta) override;
    void onPlayTimeout(float delta) override;
};

// The harness with a loopback room and the scene's seams pointed at the test.
class ClassicSceneTest : public RoomSceneTest {
  protected:
    static constexpr std::uint32_t kOwnId = 1001;
    static constexpr std::uint32_t kRightId = 1002;
    static constexpr std::uint32_t kLeftId = 1003;
    static constexpr const char* kPassword = "密码1";

    void SetUp() override;
    void TearDown() override;
    GameRoomScene* roomScene() const override;
    void forgetScene() override;

    // A room of the list on the loopback interface.
    static tagGameServer room(std::uint16_t port, std::uint32_t users = 0,
                              std::uint16_t serverId = 1, std::uint16_t kind = 211);

    // Makes the scene with these rooms (score limit 600) and runs it from the next frame.
    // The scene connects and sends its logon while it is made.
    void start(const std::vector<tagGameServer>& rooms, const char* roomFlag = "1");
    // start() with the test's room, accepting the connection; the logon is read.
    void startAndAccept();
    // Logs on and seats the player at `table`, chair `chair`, with both opponents seated
    // (the right one at the next chair, the left one at the chair after).
    void seat(std::uint16_t table = 5, std::uint16_t chair = 1);

    // The settings the scene writes go to a directory of the test's own; the variables that
    // point there are put back afterwards.
    static constexpr const char* kHomeVariables[] = {"XDG_CONFIG_HOME", "XDG_DATA_HOME",
                                                     "XDG_CACHE_HOME"};
    ScratchDirectory home;
    std::vector<std::pair<std::string, std::optional<std::string>>> savedHome;
    DDZ_GameScene* game = nullptr;  // valid until the hall replaces it
    RecordingClassicTable* table = nullptr;
    std::vector<std::string> openedUrls;
};

}  // namespace test_support
