#pragma once
// ClassicHandTable: the smallest classic table, the one the scene builds until the full table
// layer (DDZ_GameLayer) takes its place: the table's background and the player's own hand
// (CardLayer), dealt from the rule engine's state. The table shows once the player is
// seated (before that the scene's loading screen shows through). It keeps the own seat, answers the
// automatic readiness by making the player ready, and shows nothing else of the game: the
// other steps are accepted and left undrawn.
//
// Main thread only.

#include <cstdint>

#include "game/Table/ClassicTableView.h"

class DDZ_GameScene;

namespace engine {
class Sprite;
}

class ClassicHandTable : public ClassicTableView {
  public:
    // Where the hand stands (its layer's origin) and its z order.
    static constexpr float kHandX = 0.0f;
    static constexpr float kHandY = 70.0f;
    static constexpr int kHandZOrder = 1;

    // Autoreleased; null when the layer cannot be made.
    static ClassicHandTable* create();
    bool init() override;

    // The scene the table answers to (not retained: it is the table's parent).
    void setScene(DDZ_GameScene* scene) { m_pScene = scene; }

    // ---- RoomTableView ----
    void setOwnTable(std::uint32_t table) override { m_dwOwnTable = table; }
    void setOwnChair(std::uint32_t chair) override { m_dwOwnChair = chair; }
    void setSeats() override;
    void setSeatTable(std::uint32_t table) override;
    void setOwnUserId(std::uint32_t userId) override { m_dwOwnUserId = userId; }
    std::uint32_t getLeftChair() const override { return m_dwLeftChair; }
    std::uint32_t getRightChair() const override { return m_dwRightChair; }
    std::uint32_t getLeftUserId() const override { return m_dwLeftUserId; }
    std::uint32_t getRightUserId() const override { return m_dwRightUserId; }
    void updateUserPanel(const tagRoomUserInfo& user) override;
    void showPlayerState(bool, std::uint32_t, int, bool) override {}
    void showTreasureBox(std::uint32_t, std::uint32_t) override {}
    void hideReadyButton() override {}
    void showReadyButtons() override {}
    void setChangeTableButtonVisible(bool) override {}
    void setBaseScore(std::int64_t) override {}
    void onGameEnd(bool reset) override;
    void onUserReady(float delta) override;

    // ---- ClassicTableView ----
    void onSendCard(std::uint32_t ownChair, std::uint32_t chair) override;
    void showCallScore(std::uint32_t) override {}
    void hideCallPanel() override {}
    void showCallFlag(std::uint8_t, std::uint32_t, bool) override {}
    void onBankerDecided() override {}
    void showDaoButtons(std::uint32_t, bool, bool) override {}
    void hideDaoPanel() override {}
    void showDaoFlags() override {}
    void onPlayerTurn(std::uint32_t) override {}
    bool isOwnTurnOpen() const override { return false; }
    CardLayer* getCardLayer() const override { return m_pHand; }
    void hidePlayPanel() override {}
    void onOutCard(std::uint32_t chair) override;
    void onPassCard(std::uint32_t) override {}
    void restoreTable() override {}
    void onCallScoreTimeout(float) override {}
    void onDaoTimeout(float) override {}
    void onPlayTimeout(float) override {}

  protected:
    ClassicHandTable() = default;
    ~ClassicHandTable() override = default;

  private:
    // The own hand from the rule engine, dealt in again.
    void dealOwnHand();

    DDZ_GameScene* m_pScene = nullptr;        // the parent, not retained
    CardLayer* m_pHand = nullptr;             // a child
    engine::Sprite* m_pBackground = nullptr;  // a child
    std::uint32_t m_dwOwnUserId = 0;
    std::uint32_t m_dwOwnTable = 0;
    std::uint32_t m_dwSeatTable = 0;
    std::uint32_t m_dwOwnChair = 0;
    std::uint32_t m_dwLeftChair = 0;
    std::uint32_t m_dwRightChair = 0;
    std::uint32_t m_dwLeftUserId = 0;
    std::uint32_t m_dwRightUserId = 0;
};
