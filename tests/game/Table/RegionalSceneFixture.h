#pragma once
// The regional scene's tests: a KRAVO_GameScene running in the table harness (the engine in
// virtual time, the regional art) against a room scripted by the test on a loopback server,
// with a table layer that records what the scene asks of it.
//
// The regional records are built here by hand (the builders below, on RoomBody of the classic
// fixture), not with the client's records library, so that a misreading on either side shows.
// Packets the scene sends are read on the server's end of the connection (RoomSceneTest).

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "game/Login/GameSceneFactory.h"
#include "game/Table/KRAVO_GameScene.h"
#include "game/Table/RegionalTableView.h"
#include "tests/game/Table/ClassicSceneFixture.h"
#include "tests/game/Table/RecordingRoomTable.h"

namespace test_support {

// ---- Regional records, as the room writes them ----

// CMD_SC_SEND_CARD, 31 bytes.
std::vector<std::uint8_t> regionalDeal(const std::vector<int>& cards, std::uint16_t firstChair,
                                       std::uint16_t receiver, std::uint8_t mingCard = 7,
                                       std::uint8_t hh = 0);
// CMD_SC_JIAOZHUANG, 6 bytes.
std::vector<std::uint8_t> regionalCall(std::uint8_t value, std::uint16_t chair, std::uint16_t next);
// CMD_SC_SEND_BASECARD, 12 bytes.
std::vector<std::uint8_t> regionalBaseCards(const std::vector<int>& cards, std::uint16_t banker,
                                            std::uint8_t tl = 0);
// CMD_SC_TANDA and CMD_SC_BAODAO, 2 bytes.
std::vector<std::uint8_t> regionalChair(std::uint16_t chair);
// CMD_SC_TANDA_RET, 35 bytes: the banker's whole hand.
std::vector<std::uint8_t> regionalOpenHand(const std::vector<int>& cards, std::uint16_t banker);
// tagBaoDaoInfo, 37 bytes.
std::vector<std::uint8_t> regionalReport(const std::vector<int>& cards, std::uint8_t groups,
                                         std::uint16_t chair);
// tagoutcardbuf, 53 bytes; a pass is type 0 with no cards, the start of play a pass by 65535.
std::vector<std::uint8_t> regionalPlay(std::uint16_t chair, std::uint16_t next, std::uint32_t type,
                                       const std::vector<int>& cards, std::uint32_t value = 0,
                                       std::uint32_t length = 1);
// tagGameEndInfo, 265 bytes.
struct RegionalEnd {
    std::vector<int> cards[4];
    std::int64_t score[4] = {};
    // Counts written instead of the sizes of `cards` (for counts past the slots).
    std::optional<std::uint8_t> counts[4];
};
std::vector<std::uint8_t> regionalGameEnd(const RegionalEnd& end);

// The regional scene restore.
struct RegionalRestoreChair {
    std::uint8_t call = 255;
    std::uint8_t bombs = 0;
    std::uint8_t limit = 255;
    std::uint8_t done = 0;
    std::vector<int> hand;
    std::optional<std::uint32_t> count;  // K written instead of the hand's size
};
struct RegionalRestorePlay {
    std::uint32_t type = 1;
    std::uint16_t chair = 0;
    std::uint32_t length = 1;
    std::uint32_t value = 0;
    std::uint16_t next = 1;
    std::vector<int> cards;
};
struct RegionalRestore {
    std::int64_t baseScore = 0;
    std::uint16_t banker = 65535;
    std::uint16_t current = 65535;
    std::uint16_t lastOut = 65535;
    std::uint16_t first = 65535;
    std::uint8_t ming = 255;
    std::uint8_t tl = 0, tanda = 0, hh = 0, baodao = 0;
    // Written after the head only when set (the play phase carries them).
    std::optional<std::vector<int>> reported;
    std::optional<std::uint32_t> reportedCount;  // N written instead of the list's size
    RegionalRestoreChair chairs[4];
    std::vector<RegionalRestorePlay> plays;
    std::optional<std::uint32_t> playCount;  // M written instead of the number of plays
};
std::vector<std::uint8_t> regionalRestore(const RegionalRestore& restore);

// ---- The recording table ----

// Every call the scene makes, as text ("onCallTurn 2"), with the virtual time of the timed
// answers ("onUserReady @10.00"). Each turn call arms the matching time-out as the table
// layer does (the call, tanda and report turns 21 s, the fight 16 s, a play turn its seconds
// and 3), so a test sees whether the scene cancels it.
class RecordingRegionalTable : public RecordingRoomTable<RegionalTableView> {
  public:
    static RecordingRegionalTable* create(std::function<double()> clock);

    std::uint32_t seatChairs[4] = {};  // own, right, top, left
    std::uint32_t rightUserId = 0, topUserId = 0, leftUserId = 0;
    std::vector<tagRoomUserInfo> users;  // every record passed to updateUser
    std::vector<int> sounds;
    regional::tagGameEndInfo lastEnd;

    std::uint32_t getLeftChair() const override { return seatChairs[3]; }
    std::uint32_t getRightChair() const override { return seatChairs[1]; }
    std::uint32_t getLeftUserId() const override { return leftUserId; }
    std::uint32_t getRightUserId() const override { return rightUserId; }

    void updateSeatChairs() override;
    std::uint32_t getTopChair() const override { return seatChairs[2]; }
    std::uint32_t getTopUserId() const override { return topUserId; }
    void updateUser(const tagRoomUserInfo& user) override;
    void showOfflineClock(bool show, std::uint32_t chair, int seconds) override;
    void showPlayCountBox(std::uint32_t playCount, std::uint32_t boxCount) override;
    void showRoles() override;
    void showClock(int chair, int seconds) override;
    void showCallFlag(std::uint32_t chair, int mark) override;
    void showCallValue(std::uint32_t chair, int value) override;
    void showMingCard(std::uint32_t chair, int cardId) override;
    void hideReadyMarks() override;
    void updateCardCounts(bool show) override;
    void updateRuleMarks() override;
    void playSound(int id) override;
    void onSendCard(std::uint32_t ownChair) override;
    void onCallTurn(std::uint32_t chair) override;
    void hideCallPanel() override;
    void showBaseCards() override;
    void onTandaTurn(std::uint32_t chair) override;
    void hideTandaPanel() override;
    void showBankerCards(bool show) override;
    void onBaoDaoTurn(std::uint32_t chair) override;
    void hideBaoDaoPanel() override;
    void onDaTurn(std::uint32_t chair) override;
    void onPlayerTurn(std::uint32_t chair, int seconds) override;
    void hidePlayPanel() override;
    void showOutCards(std::uint32_t chair) override;
    void clearOutCards() override;
    using RegionalTableView::onGameEnd;
    void onGameEnd(const regional::tagGameEndInfo& end, bool leaving) override;
    void onCallTimeout(float delta) override;
    void onTandaTimeout(float delta) override;
    void onBaoDaoTimeout(float delta) override;
    void onDaTimeout(float delta) override;
    void onPlayTimeout(float delta) override;
};

// The harness with a loopback room and the regional scene's seams pointed at the test.
class RegionalSceneTest : public RoomSceneTest {
  protected:
    static constexpr std::uint32_t kOwnId = 2001;
    static constexpr std::uint32_t kRightId = 2002;
    static constexpr std::uint32_t kTopId = 2003;
    static constexpr std::uint32_t kLeftId = 2004;
    static constexpr const char* kPassword = "四人密码";

    void SetUp() override;
    void TearDown() override;
    TableSheet tableSheet() const override { return TableSheet::Regional; }
    GameRoomScene* roomScene() const override;
    void forgetScene() override;

    // A regional room of the list on the loopback interface.
    static tagGameServer room(std::uint16_t port, std::uint32_t users = 0,
                              std::uint16_t serverId = 1, std::uint16_t kind = 218);

    // Makes the scene with these rooms (score limit 600) and runs it from the next frame.
    void start(const std::vector<tagGameServer>& rooms);
    // start() with the test's room, accepting the connection; the logon is read.
    void startAndAccept();
    // Logs on and seats the player at `table`, chair `chair`, with the three others seated;
    // the voices are seeded with 1.
    void seat(std::uint16_t table = 7, std::uint16_t chair = 1);
    // The game option (101,100) that puts the scene in a phase.
    void setPhase(int phase);
    // Virtual time as advance() runs it, with the scene's layer hidden meanwhile so that the
    // long waits for the table's clocks draw nothing (the scheduler runs as in every frame).
    void wait(double seconds);

    KRAVO_GameScene* game = nullptr;  // valid until the hall replaces it
    RecordingRegionalTable* table = nullptr;
};

}  // namespace test_support
