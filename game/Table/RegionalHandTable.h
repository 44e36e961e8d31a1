#pragma once
// RegionalHandTable: the smallest regional table, the one the scene builds until the full
// table layer (KRAVO_GameLayer) takes its place. From the rule engine's state and the user
// records the scene passes it draws the table's background, the four player panels
// (KRAVO_FaceLayer: the user, the banker's and the farmers' pictures, the call badges, the
// face-up card, the remaining-card counts), the bid marks, the player's own hand (CardLayer),
// the plays in each seat's area and the banker's open hand or reported cards as a row of small
// cards. It keeps the own seat, answers the
// automatic readiness by making the player ready, and offers the player no choices: the
// answer panels, the clocks and the sounds are accepted and left undrawn, so the room answers
// for the player when its clocks run out (an own play then comes from the room, and its cards
// leave the hand here).
//
// Main thread only.

#include <array>
#include <cstdint>

#include "game/Table/RegionalTableView.h"

class CallFlagLayer;
class KRAVO_FaceLayer;
class KRAVO_GameScene;

class RegionalHandTable : public RegionalTableView {
  public:
    // Seats, in the order the panels are made: own (bottom), right, top, left.
    static constexpr int kSeatCount = 4;
    static constexpr int kOwnSeat = 0;
    static constexpr int kRightSeat = 1;
    static constexpr int kTopSeat = 2;
    static constexpr int kLeftSeat = 3;
    static constexpr int kNoSeat = -1;

    // Autoreleased; null when the layer cannot be made.
    static RegionalHandTable* create();
    bool init() override;

    // The scene the table answers to and whose users it shows (not retained: it is the
    // table's parent).
    void setScene(KRAVO_GameScene* scene) { m_pScene = scene; }

    // The seat (kOwnSeat..kLeftSeat) of a chair, or kNoSeat.
    int seatOfChair(std::uint32_t chair) const;
    // The nodes, for the demo and tests.
    KRAVO_FaceLayer* getPanel(int seat) const;
    CallFlagLayer* getCallFlag(int seat) const;
    engine::Node* getOutCardArea(int seat) const;
    engine::Node* getShownCardArea() const { return m_pShownCards; }

    // ---- RoomTableView ----
    void setOwnTable(std::uint32_t table) override { m_dwOwnTable = table; }
    void setOwnChair(std::uint32_t chair) override { m_dwOwnChair = chair; }
    void setSeatTable(std::uint32_t table) override { m_dwSeatTable = table; }
    void setOwnUserId(std::uint32_t userId) override { m_dwOwnUserId = userId; }
    std::uint32_t getLeftChair() const override { return m_SeatChairs[kLeftSeat]; }
    std::uint32_t getRightChair() const override { return m_SeatChairs[kRightSeat]; }
    std::uint32_t getLeftUserId() const override { return m_SeatUsers[kLeftSeat].dwUserID; }
    std::uint32_t getRightUserId() const override { return m_SeatUsers[kRightSeat].dwUserID; }
    void hideReadyButton() override {}
    void showReadyButtons() override {}
    void setChangeTableButtonVisible(bool) override {}
    void setBaseScore(std::int64_t) override {}
    void onUserReady(float delta) override;

    // ---- RegionalTableView ----
    void updateSeatChairs() override;
    std::uint32_t getTopChair() const override { return m_SeatChairs[kTopSeat]; }
    std::uint32_t getTopUserId() const override { return m_SeatUsers[kTopSeat].dwUserID; }
    void updateUser(const tagRoomUserInfo& user) override;
    void showOfflineClock(bool, std::uint32_t, int) override {}
    void showPlayCountBox(std::uint32_t, std::uint32_t) override {}
    void showRoles() override;
    void showClock(int, int) override {}
    void showCallFlag(std::uint32_t chair, int mark) override;
    void showCallValue(std::uint32_t chair, int value) override;
    void showMingCard(std::uint32_t chair, int cardId) override;
    void hideReadyMarks() override;
    void updateCardCounts(bool show) override;
    void updateRuleMarks() override {}
    void playSound(int) override {}
    void onSendCard(std::uint32_t ownChair) override;
    void onCallTurn(std::uint32_t) override {}
    void hideCallPanel() override {}
    void showBaseCards() override;
    void onTandaTurn(std::uint32_t) override {}
    void hideTandaPanel() override {}
    void showBankerCards(bool show) override;
    void onBaoDaoTurn(std::uint32_t) override {}
    void hideBaoDaoPanel() override {}
    void onDaTurn(std::uint32_t) override {}
    void onPlayerTurn(std::uint32_t chair, int seconds) override;
    bool isOwnTurnOpen() const override { return m_bOwnTurn; }
    void hidePlayPanel() override { m_bOwnTurn = false; }
    void showOutCards(std::uint32_t chair) override;
    void clearOutCards() override;
    CardLayer* getCardLayer() const override { return m_pHand; }
    using RegionalTableView::onGameEnd;
    void onGameEnd(const regional::tagGameEndInfo& end, bool leaving) override;
    void onCallTimeout(float) override {}
    void onTandaTimeout(float) override {}
    void onBaoDaoTimeout(float) override {}
    void onDaTimeout(float) override {}
    void onPlayTimeout(float) override {}

  protected:
    RegionalHandTable() = default;
    ~RegionalHandTable() override = default;

  private:
    // The seat's panel from the user last shown there (none: the panel shows nobody).
    void showSeatUser(int seat);

    KRAVO_GameScene* m_pScene = nullptr;  // the parent, not retained
    // Children (the node tree holds them).
    CardLayer* m_pHand = nullptr;
    std::array<KRAVO_FaceLayer*, kSeatCount> m_pPanels{};
    std::array<CallFlagLayer*, kSeatCount> m_pCallFlags{};
    std::array<engine::Node*, kSeatCount> m_pOutCards{};
    engine::Node* m_pShownCards = nullptr;
    // The chair of each seat and the record of its user as last passed (user id 0: none).
    std::array<std::uint32_t, kSeatCount> m_SeatChairs{};
    std::array<tagRoomUserInfo, kSeatCount> m_SeatUsers{};
    std::uint32_t m_dwOwnUserId = 0;
    std::uint32_t m_dwOwnTable = 0;
    std::uint32_t m_dwSeatTable = 0;
    std::uint32_t m_dwOwnChair = 0;
    // The room gave the player the turn and the table has not seen the play yet.
    bool m_bOwnTurn = false;
};
