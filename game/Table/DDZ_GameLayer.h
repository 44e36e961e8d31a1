#pragma once
// DDZ_GameLayer: the screen of the classic (three-player) table. DDZ_GameScene makes one,
// tells it the own seat and calls its game steps (ClassicTableView) as the room's commands
// arrive; the layer shows them and turns the player's buttons into requests it sends through
// the scene's actions (ClassicTableActions), the only way it has to its scene.
//
// What it shows, on the 960 × 640 design surface: the table pictures and the base-card
// plate; per seat a player panel (DDZ_FaceLayer), a bid mark (CallFlagLayer), a turn clock
// (ClockSprite) and a played-card area (DDZ_OutCardArea); the opponents' remaining-card
// counters and state clocks; the own hand (CardLayer); the call, play, doubling and
// redoubling panels; the ready and change-table buttons; the report button and dialog
// (DDZ_CAlertJuBaoZuoBi); the treasure box with its label and glow; the base score, multiple
// and gold labels; and the top bar (leave, help, hosting, sound) with the help page.
//
// Seats: the own chair, the right opponent (own + 1) mod 3, who plays next, and the left
// opponent (own + 2) mod 3. A chair that is none of the three is ignored wherever a seat is
// looked up.
//
// The game state lives in the rule engine (DDZ_GameLogic::Instance), which the scene keeps in
// step with the server; the layer reads it and asks it the rule questions (the play check,
// the hints). Its own state is the flow's: the banker chair, the in-game, hosting and
// own-turn flags and the count of play clocks that ran out in a row.
//
// Timers are scheduled members that cancel themselves: the call (10 s), doubling (10 s) and
// play (20 s, 5 s after two time-outs in a row) time-outs, the rule-error picture (2 s), the
// report button (8 s) and the automatic readiness (10 s after a game). The scene cancels a
// pending time-out when the server's answer comes first. Sounds go through playTableEffect.
//
// The layer does not make itself the hand's delegate: the play check reads the selection
// when a button asks.
//
// Main thread only.

#include <cstdint>
#include <vector>

#include "engine/core/IMEDispatcher.h"
#include "engine/ui/Widget.h"
#include "game/Login/ConfirmLayer.h"
#include "game/Rules/CardRecords.h"
#include "game/Table/BoxGlow.h"
#include "game/Table/CardLayerDelegate.h"
#include "game/Table/ClassicTableView.h"
#include "game/Table/LeaveTable.h"
#include "game/Table/ReportCheatDialog.h"

namespace engine {
class Label;
class Sprite;
class SpriteBatchNode;
namespace ui {
class Button;
}
}  // namespace engine

class CallFlagLayer;
class CardLayer;
class CardSprite;
class ClockSprite;
class DDZ_CAlertJuBaoZuoBi;
class DDZ_FaceLayer;
class ClassicTableActions;
class DDZ_OutCardArea;
class LeftCardNumber;

class DDZ_GameLayer : public ClassicTableView,
                      public engine::IMEDelegate,
                      public CardLayerDelegate,
                      public ConfirmLayerDelegate {
  public:
    // No banker yet.
    static constexpr std::uint32_t kNoBanker = 65535;
    // Clocks, in seconds.
    static constexpr int kCallSeconds = 10;
    static constexpr int kDaoSeconds = 10;
    static constexpr int kPlaySeconds = 20;
    static constexpr int kShortPlaySeconds = 5;
    // After this many play time-outs in a row the clock is the short one.
    static constexpr int kTimeoutsBeforeShortClock = 2;
    static constexpr float kRuleErrorSeconds = 2.0f;
    static constexpr float kReportButtonSeconds = 8.0f;
    static constexpr float kAutoReadySeconds = 10.0f;
    static constexpr float kBoxTipSeconds = 2.0f;
    // The banker's hand.
    static constexpr int kBankerCount = 20;
    // Call buttons carry their score as tag; every play button carries this one.
    static constexpr int kPlayButtonTag = 3;
    // The treasure box's targets, by boxes opened today.
    static constexpr int kBoxTargets[] = {10, 25, 50};
    // Z orders above the table.
    static constexpr int kLeaveDialogZOrder = 100;
    static constexpr int kHelpPageZOrder = 99999;
    static constexpr int kBoxGlowZOrder = 10;

    static constexpr const char* kBoxTipText =
        "每天打满10局、25局、50局的时候可以领取一定额度的金豆奖励！";
    static constexpr const char* kNoPhoneReportText = ReportCheatDialog::kNoPhoneText;
    static constexpr const char* kReportThanksText = ReportCheatDialog::kThanksText;

    // Sounds.
    static constexpr const char* kDealSound = "ddz_sound/allready.wav";
    static constexpr const char* kOutCardSound = "ddz_sound/Audio_Out_Card.wav";
    static constexpr const char* kBankerSoundPattern = "ddz_sound/%d%df.mp3";
    static constexpr const char* kPassSoundPattern = "ddz_sound/%dpass.wav";

    // Autoreleased; null when the layer cannot be made.
    static DDZ_GameLayer* create();
    // Builds the table (every element hidden but the pictures, panels, marks, hand, areas
    // and labels). False only when the layer's own init fails.
    bool init() override;

    // The actions of the scene the layer answers to (not retained: the scene is the layer's
    // parent); null: the buttons send nothing.
    void setActions(ClassicTableActions* actions) { m_pActions = actions; }
    ClassicTableActions* getActions() const { return m_pActions; }

    // ---- RoomTableView ----
    void setOwnTable(std::uint32_t table) override { m_dwOwnTable = table; }
    void setOwnChair(std::uint32_t chair) override { m_dwOwnChair = chair; }
    void setSeats() override;
    void setSeatTable(std::uint32_t table) override { m_dwSeatTable = table; }
    void setOwnUserId(std::uint32_t userId) override { m_dwOwnUserId = userId; }
    std::uint32_t getLeftChair() const override { return m_dwLeftChair; }
    std::uint32_t getRightChair() const override { return m_dwRightChair; }
    std::uint32_t getLeftUserId() const override { return m_dwLeftUserId; }
    std::uint32_t getRightUserId() const override { return m_dwRightUserId; }
    void updateUserPanel(const tagRoomUserInfo& user) override;
    // The opponent's state clock: shown and counting with the off-line mark when `offline`,
    // else the on-phone mark; hidden, and when `offline` still counting hidden with the
    // off-line mark. Its turn clock stays as it is (both sit at the same place).
    void showPlayerState(bool show, std::uint32_t chair, int seconds, bool offline) override;
    void showTreasureBox(std::uint32_t playCount, std::uint32_t boxCount) override;
    void hideReadyButton() override;
    void showReadyButtons() override;
    void setChangeTableButtonVisible(bool visible) override;
    void setBaseScore(std::int64_t baseScore) override;
    using ClassicTableView::onGameEnd;
    void onGameEnd(const classic::tagGameEndInfo& end, bool leaving) override;
    void onUserReady(float delta) override;
    void placeTip(engine::Node* tip) const override;

    // ---- ClassicTableView ----
    void onSendCard(std::uint32_t ownChair, std::uint32_t chair) override;
    void showCallScore(std::uint32_t chair) override;
    void hideCallPanel() override;
    void showCallFlag(std::uint8_t bid, std::uint32_t chair, bool show) override;
    void onBankerDecided() override;
    void showDaoButtons(std::uint32_t chair, bool canDouble, bool redouble) override;
    void hideDaoPanel() override;
    void showDaoFlags() override;
    void onPlayerTurn(std::uint32_t chair) override;
    bool isOwnTurnOpen() const override;
    CardLayer* getCardLayer() const override { return m_pCardLayer; }
    void hidePlayPanel() override;
    void onOutCard(std::uint32_t chair) override;
    void onPassCard(std::uint32_t chair) override;
    void restoreTable() override;
    void onCallScoreTimeout(float delta) override;
    void onDaoTimeout(float delta) override;
    void onPlayTimeout(float delta) override;

    // ---- Buttons (touch-ended only) ----
    void onButtonTouch(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    void onActionButtonTouch(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    void onCardSelectChanged() override {}
    void onConfirmYes() override;
    void onConfirmNo() override;

    // ---- The own moves ----
    // The play check on the selection; an accepted play leaves the hand and is sent.
    void outCard();
    // Sends a pass when the own turn is open.
    void passCard();
    // Selects the hint's cards (true), or passes when there are none (false).
    bool autoPlay();
    void cancelHosting();

    // ---- Between games ----
    // Which players' panels a reset of the table draws again from the room's users: none, the
    // opponents', or the own one too.
    enum class PanelReset { None, Opponents, All };
    void resetTable(PanelReset panels);
    // The restore's base cards, face down or up, and the opponents' counters.
    void showBaseCards(bool faceDown);
    void playBoxAnimation(bool on);
    // Hides the report button and the report dialog (8 s after a game end).
    void hideDialogs(float delta = 0.0f);
    void hideRuleError(float delta = 0.0f);

    // ---- Seats ----
    // The record of the user on that chair, or null.
    tagRoomUserInfo* getChairUser(std::uint32_t chair) const;
    void setOwnUser(const tagRoomUserInfo* user);
    void setLeftUser(const tagRoomUserInfo* user);
    void setRightUser(const tagRoomUserInfo* user);
    void refreshHeads();

    // ---- State, for the scene and tests ----
    std::uint32_t getOwnChair() const { return m_dwOwnChair; }
    std::uint32_t getBankerChair() const { return m_dwBankerChair; }
    bool isInGame() const { return m_bInGame; }
    bool isHosting() const { return m_bHosting; }
    bool isOwnTurn() const { return m_bOwnTurn; }
    int getTimeoutCount() const { return m_nTimeoutCount; }

    // Per seat: 0 own, 1 right, 2 left.
    enum Seat { kOwnSeat = 0, kRightSeat = 1, kLeftSeat = 2, kNoSeat = -1 };
    Seat seatOf(std::uint32_t chair) const;
    DDZ_FaceLayer* getFace(Seat seat) const;
    CallFlagLayer* getCallFlag(Seat seat) const;
    ClockSprite* getTurnClock(Seat seat) const;
    ClockSprite* getStateClock(Seat seat) const;
    DDZ_OutCardArea* getOutCardArea(Seat seat) const;
    LeftCardNumber* getCounter(Seat seat) const;

    // The elements, for tests.
    engine::ui::Widget* getCallPanel() const { return m_pCallPanel; }
    engine::ui::Widget* getPlayPanel() const { return m_pPlayPanel; }
    engine::ui::Widget* getDaoPanel() const { return m_pDaoPanel; }
    engine::ui::Widget* getFanDaoPanel() const { return m_pFanDaoPanel; }
    engine::ui::Button* getCallButton(int score) const;
    engine::ui::Button* getGreyCallButton(int score) const;
    engine::ui::Button* getPassButton() const { return m_pPassButton; }
    engine::ui::Button* getReselectButton() const { return m_pReselectButton; }
    engine::ui::Button* getHintButton() const { return m_pHintButton; }
    engine::ui::Button* getOutButton() const { return m_pOutButton; }
    engine::ui::Button* getDaoButton() const { return m_pDaoButton; }
    engine::ui::Button* getNoDaoButton() const { return m_pNoDaoButton; }
    engine::ui::Button* getFanDaoButton() const { return m_pFanDaoButton; }
    engine::ui::Button* getNoFanDaoButton() const { return m_pNoFanDaoButton; }
    engine::ui::Button* getReadyButton() const { return m_pReadyButton; }
    engine::ui::Button* getChangeTableButton() const { return m_pChangeTableButton; }
    engine::ui::Button* getReportButton() const { return m_pReportButton; }
    engine::ui::Button* getBoxButton() const { return m_pBoxButton; }
    engine::Label* getBoxLabel() const { return m_pBoxLabel; }
    engine::Sprite* getBoxGlow() const { return m_BoxGlow.getSprite(); }
    engine::SpriteBatchNode* getBoxGlowBatch() const { return m_BoxGlow.getBatch(); }
    engine::ui::Button* getLeaveButton() const { return m_pLeaveButton; }
    engine::ui::Button* getHelpButton() const { return m_pHelpButton; }
    engine::ui::Button* getHelpPage() const { return m_pHelpPage; }
    engine::ui::Button* getHostingButton() const { return m_pHostingButton; }
    engine::ui::Button* getCancelHostingButton() const { return m_pCancelHostingButton; }
    engine::ui::Button* getSoundOnButton() const { return m_pSoundOnButton; }
    engine::ui::Button* getSoundOffButton() const { return m_pSoundOffButton; }
    engine::ui::Widget* getTopBar() const { return m_pTopBar; }
    engine::Sprite* getBaseCardPanel() const { return m_pBaseCardPanel; }
    CardSprite* getBaseCard(int index) const;
    engine::Sprite* getRuleError() const { return m_pRuleError; }
    engine::Sprite* getWaitBanker() const { return m_pWaitBanker; }
    engine::Sprite* getWaitFarmer() const { return m_pWaitFarmer; }
    engine::Label* getBaseScoreLabel() const { return m_pBaseScoreLabel; }
    engine::Label* getMultipleLabel() const { return m_pMultipleLabel; }
    engine::Label* getGoldLabel() const { return m_pGoldLabel; }
    ConfirmLayer* getLeaveDialog() const { return m_Leave.getDialog(); }
    DDZ_CAlertJuBaoZuoBi* getReportDialog() const { return m_pReportDialog; }

  protected:
    DDZ_GameLayer() = default;
    ~DDZ_GameLayer() override = default;

  private:
    // ---- Building (init) ----
    void buildTable();
    void buildSeats();
    void buildCallPanel();
    void buildPlayPanel();
    void buildDaoPanels();
    void buildLabels();
    void buildTopBar();
    void createBoxSprite();
    // A button of the sheet's frames (createFrameButton) that answers onActionButtonTouch when
    // `action`, else onButtonTouch.
    engine::ui::Button* makeButton(const char* normal, const char* pressed, const char* disabled,
                                   bool action);

    // ---- Buttons ----
    void onLeave();
    void onChangeTable();
    void onReport();
    void onBoxClaim();
    void removeBoxTip(float delta);
    void switchSound(bool on);
    void toggleHosting();
    void onHint();

    // ---- The turn ----
    void hideTurnClocks();
    void startOwnClock(int seconds);
    void playOwnTurnHosted();
    // The candidates of the hint (and of automatic play), the hint state updated.
    std::vector<int> hintCandidates();
    void showRuleError();
    void addBaseCardsToHand();
    void showRemainingCards(Seat seat, int mode, const classic::tagGameEndInfo& end);
    void showLastPlay(std::uint32_t chair, int mode);
    int voiceDigit(std::uint32_t chair) const;
    // Whether the own chair leads: no play to beat (or the one named is the own, or none of
    // the table's chairs).
    bool ownLeads() const;
    // The hint state: the scene's, or the layer's own while it has no actions.
    tagCardTypeInfo& hintState();
    void setOpponentUser(Seat seat, const tagRoomUserInfo* user);

    // The scene's actions (the scene is the parent; not retained).
    ClassicTableActions* m_pActions = nullptr;
    // The own seat and the opponents.
    std::uint32_t m_dwOwnUserId = 0;
    std::uint32_t m_dwOwnTable = 0;
    std::uint32_t m_dwSeatTable = 0;
    std::uint32_t m_dwOwnChair = 0;
    std::uint32_t m_dwLeftChair = 0;
    std::uint32_t m_dwRightChair = 0;
    std::uint32_t m_dwLeftUserId = 0;
    std::uint32_t m_dwRightUserId = 0;
    // The flow.
    std::uint32_t m_dwBankerChair = kNoBanker;
    bool m_bInGame = false;
    bool m_bHosting = false;
    int m_nTimeoutCount = 0;
    bool m_bOwnTurn = false;
    std::vector<int> m_OutCards;  // scratch of a row being shown
    std::int64_t m_lBaseScore = 0;
    tagCardTypeInfo m_HintFallback;

    // Every node below is a child (or deeper) of the layer: the node tree holds them.
    LeaveTable m_Leave;
    DDZ_FaceLayer* m_pFaces[3] = {};
    CallFlagLayer* m_pCallFlags[3] = {};
    ClockSprite* m_pTurnClocks[3] = {};
    ClockSprite* m_pStateClocks[3] = {};              // the opponents' only
    DDZ_CAlertJuBaoZuoBi* m_pReportDialog = nullptr;  // from the first report on
    BoxGlow m_BoxGlow;
    engine::ui::Button* m_pReportButton = nullptr;
    engine::ui::Button* m_pBoxButton = nullptr;
    engine::Label* m_pBoxLabel = nullptr;
    engine::ui::Button* m_pCallButtons[4] = {};
    engine::ui::Button* m_pGreyCall1 = nullptr;
    engine::ui::Button* m_pGreyCall2 = nullptr;
    engine::ui::Button* m_pPassButton = nullptr;
    engine::ui::Button* m_pReselectButton = nullptr;
    engine::ui::Button* m_pHintButton = nullptr;
    engine::ui::Button* m_pOutButton = nullptr;
    engine::Sprite* m_pBaseCardPanel = nullptr;
    CardSprite* m_pBaseCards[3] = {};  // null when none
    engine::ui::Button* m_pNoDaoButton = nullptr;
    engine::ui::Button* m_pDaoButton = nullptr;
    engine::ui::Button* m_pNoFanDaoButton = nullptr;
    engine::ui::Button* m_pFanDaoButton = nullptr;
    DDZ_OutCardArea* m_pOutAreas[3] = {};
    engine::Sprite* m_pWaitBanker = nullptr;
    engine::Sprite* m_pWaitFarmer = nullptr;
    LeftCardNumber* m_pCounters[3] = {};  // the opponents' only
    engine::Sprite* m_pRuleError = nullptr;
    engine::Label* m_pBaseScoreLabel = nullptr;
    engine::Label* m_pMultipleLabel = nullptr;
    engine::Label* m_pGoldLabel = nullptr;
    engine::ui::Widget* m_pTopBar = nullptr;
    engine::ui::Button* m_pLeaveButton = nullptr;
    engine::ui::Button* m_pHostingButton = nullptr;
    engine::ui::Button* m_pCancelHostingButton = nullptr;
    engine::ui::Button* m_pHelpButton = nullptr;
    engine::ui::Button* m_pHelpPage = nullptr;
    engine::ui::Button* m_pSoundOnButton = nullptr;
    engine::ui::Button* m_pSoundOffButton = nullptr;
    engine::ui::Button* m_pReadyButton = nullptr;
    engine::ui::Button* m_pChangeTableButton = nullptr;
    engine::ui::Widget* m_pCallPanel = nullptr;
    engine::ui::Widget* m_pPlayPanel = nullptr;
    engine::ui::Widget* m_pDaoPanel = nullptr;
    engine::ui::Widget* m_pFanDaoPanel = nullptr;
    CardLayer* m_pCardLayer = nullptr;
};
