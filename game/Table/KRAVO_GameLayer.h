#pragma once
// KRAVO_GameLayer: the screen of the regional (four-player, two-deck) table. KRAVO_GameScene
// makes one, tells it the own seat and calls its steps (RegionalTableView) as the room's
// commands arrive; the layer shows them and turns the player's buttons, touches and time-outs
// into requests it sends through the scene's actions (RegionalTableActions), the only way it
// has to its scene. It is the own hand's delegate: every change of the selection sets the
// play button and, while the report question is open, the report button.
//
// What it shows, on the 960 × 640 design surface: the background; per seat (own, right, top,
// left) a player panel (KRAVO_FaceLayer), a bid mark (CallFlagLayer), a turn clock
// (ClockSprite) and a played-card area (KRAVO_OutCardArea); the other seats' off-line clocks;
// the own hand (CardLayer); the banker's open hand or reported cards (KRAVO_MingCardArea);
// the call, open-hand (tanda), report (bao-dao), fight (da) and play panels; the five marks of
// the hand; the base score; the ready, change-table and report buttons with the report dialog
// (KRAVO_CAlertJuBaoZuoBi); the daily play-count box with its counter and glow; the sound
// button; and the menu (leave, hosting, help) with the help page and the cancel-hosting
// button.
//
// Seats: right = own + 1, top = own + 2, left = own + 3 (mod 4). A chair that is none of the
// four (65535, -1) selects no seat and changes nothing.
//
// The hand's state lives in the rule engine (KRAVO_GameLogic::Instance), which the scene keeps
// in step with the server; the layer reads it and asks it the rule questions (play type, the
// comparison with bomb limits and reported cards, hints, reportable groups). The hint list and
// its cursor are the engine's too.
//
// Timers are scheduled members that cancel themselves when they fire: the call, open-hand and
// report answers (21 s), the fight answer (16 s), the play (the turn's seconds + 3), the
// rule-error picture (2 s), the report button (8 s), the automatic readiness (10 s after a
// hand) and the box tip (2 s). The scene cancels a pending answer when the server's comes
// first. Sounds go through playTableEffect.
//
// Missing art never leaves a node null: a frame that is not loaded gives an empty node (one
// log line each), so every pointer below is set after init.
//
// Main thread only.

#include <array>
#include <cstdint>
#include <vector>

#include "engine/ui/Widget.h"
#include "game/Login/ConfirmLayer.h"
#include "game/Rules/CardRecords.h"
#include "game/Table/BoxGlow.h"
#include "game/Table/CardLayerDelegate.h"
#include "game/Table/LeaveTable.h"
#include "game/Table/RegionalTableView.h"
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
class ClockSprite;
class KRAVO_CAlertJuBaoZuoBi;
class KRAVO_FaceLayer;
class RegionalTableActions;
class KRAVO_MingCardArea;
class KRAVO_OutCardArea;

class KRAVO_GameLayer : public RegionalTableView,
                        public CardLayerDelegate,
                        public ConfirmLayerDelegate {
  public:
    // Seats, in the order of the panels, bid marks and played-card areas.
    enum Seat { kOwnSeat = 0, kRightSeat = 1, kTopSeat = 2, kLeftSeat = 3, kNoSeat = -1 };
    static constexpr int kSeatCount = 4;

    // Clocks (seconds shown) and the answers' time-outs (seconds until they answer).
    static constexpr int kCallSeconds = 19;
    static constexpr int kDaSeconds = 14;
    static constexpr float kCallTimeout = 21.0f;
    static constexpr float kTandaTimeout = 21.0f;
    static constexpr float kBaoDaoTimeout = 21.0f;
    static constexpr float kDaTimeout = 16.0f;
    // A play turn answers this long after its clock runs out.
    static constexpr float kPlayTimeoutGrace = 3.0f;
    static constexpr float kRuleErrorSeconds = 2.0f;
    static constexpr float kReportButtonSeconds = 8.0f;
    static constexpr float kAutoReadySeconds = 10.0f;
    static constexpr float kBoxTipSeconds = 2.0f;
    // The seconds of the other seats' off-line clocks.
    static constexpr int kOfflineSeconds = 90;

    // Sound choices.
    static constexpr int kSoundSilent = 0;
    static constexpr int kSoundMan = 1;
    static constexpr int kSoundWoman = 2;
    // The banker's hand once the base cards are in it.
    static constexpr int kBankerCardCount = 33;
    // Z orders.
    static constexpr int kLeaveDialogZOrder = 100;

    static constexpr const char* kBoxTipText =
        "每天打满10局、25局、50局的时候可以领取一定额度的金豆奖励！";
    static constexpr const char* kNoPhoneReportText = ReportCheatDialog::kNoPhoneText;
    static constexpr const char* kReportThanksText = ReportCheatDialog::kThanksText;
    static constexpr const char* kClickSound = "ddz_sound/Audio_Out_Card.wav";

    // Autoreleased; null when the layer cannot be made.
    static KRAVO_GameLayer* create();
    // Builds the table. False only when the layer's own init fails.
    bool init() override;
    ~KRAVO_GameLayer() override;

    // The actions of the scene the layer answers to (not retained: the scene is the layer's
    // parent); null: the buttons send nothing.
    void setActions(RegionalTableActions* actions) { m_pActions = actions; }
    RegionalTableActions* getActions() const { return m_pActions; }

    // ---- RoomTableView ----
    void setOwnTable(std::uint32_t table) override { m_dwFirstOwnTable = table; }
    void setOwnChair(std::uint32_t chair) override;
    void setSeatTable(std::uint32_t table) override { m_OwnTableId = table; }
    void setOwnUserId(std::uint32_t userId) override { m_dwOwnUserId = userId; }
    std::uint32_t getLeftChair() const override { return chairOf(kLeftSeat); }
    std::uint32_t getRightChair() const override { return chairOf(kRightSeat); }
    std::uint32_t getLeftUserId() const override { return userIdOf(kLeftSeat); }
    std::uint32_t getRightUserId() const override { return userIdOf(kRightSeat); }
    void hideReadyButton() override;
    void showReadyButtons() override;
    void setChangeTableButtonVisible(bool visible) override;
    void setBaseScore(std::int64_t baseScore) override;
    // The ready button, and 10 s after a hand: the player gets ready.
    void onUserReady(float delta) override;
    void placeTip(engine::Node* tip) const override;

    // ---- RegionalTableView: seats, panels and marks ----
    void updateSeatChairs() override;
    std::uint32_t getTopChair() const override { return chairOf(kTopSeat); }
    std::uint32_t getTopUserId() const override { return userIdOf(kTopSeat); }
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

    // ---- RegionalTableView: the hand ----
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
    bool isOwnTurnOpen() const override;
    void hidePlayPanel() override;
    void showOutCards(std::uint32_t chair) override;
    void clearOutCards() override;
    CardLayer* getCardLayer() const override { return m_pCardLayer; }
    using RegionalTableView::onGameEnd;
    void onGameEnd(const regional::tagGameEndInfo& end, bool leaving) override;
    void onCallTimeout(float delta) override;
    void onTandaTimeout(float delta) override;
    void onBaoDaoTimeout(float delta) override;
    void onDaTimeout(float delta) override;
    void onPlayTimeout(float delta) override;

    // ---- Touches and delegates ----
    // Every button's handler: acts on the ended touch only.
    void onButtonTouch(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    void onCardSelectChanged() override;
    void onConfirmYes() override;
    void onConfirmNo() override;

    // ---- The own moves ----
    // Selects the next hint candidate (true), or passes when nothing can be played (false).
    bool tipCard();
    // Checks the selection and, when the rules take it, plays it: out of the hand and sent.
    void outCard();
    // Sends a pass while the own turn is open; always closes the play panel.
    void passCard();
    // Leading only: the lowest card.
    void autoLead();
    void showRuleError();
    void hideRuleError(float delta = 0.0f);

    // ---- Between hands ----
    // Which players' panels a reset of the table clears: none, the other seats' (the own one
    // only loses its ready mark), or the own one too.
    enum class PanelReset { None, Opponents, All };
    void resetTable(PanelReset panels);
    // Hides the report button and the report dialog.
    void hideReportDialog(float delta = 0.0f);
    void applySoundSetting();
    void playBoxAnimation(bool on);

    // ---- Seats ----
    Seat seatOf(std::uint32_t chair) const;
    // The record of the user on that chair, or null (no seat, an empty seat, not in the
    // scene's users, or no scene).
    tagRoomUserInfo* getChairUser(std::uint32_t chair) const;
    std::uint32_t getOwnChair() const { return m_SeatChairs[kOwnSeat]; }
    std::uint32_t getOwnUserId() const { return m_dwOwnUserId; }

    // ---- State and nodes, for the scene, the autoplay driver and tests ----
    bool isInGame() const { return m_bInGame; }
    bool isHosting() const { return m_bHosting; }
    bool canPlay() const { return m_bCanPlay; }
    int getSoundSetFlag() const { return m_SoundSetFlag; }
    std::int64_t getBaseScore() const { return m_BaseScore; }
    KRAVO_FaceLayer* getFace(Seat seat) const;
    CallFlagLayer* getCallFlag(Seat seat) const;
    ClockSprite* getTurnClock(Seat seat) const;
    // The off-line clock of the right, top or left seat (null for the own).
    ClockSprite* getSideClock(Seat seat) const;
    KRAVO_OutCardArea* getOutCardArea(Seat seat) const;
    KRAVO_MingCardArea* getMingCardArea() const { return m_pMingCardArea; }
    engine::ui::Widget* getCallPanel() const { return m_pCallPanel; }
    // Values 0..3; the grey faces of 0..2.
    engine::ui::Button* getCallButton(int value) const;
    engine::ui::Button* getGreyCallButton(int value) const;
    engine::ui::Widget* getTandaPanel() const { return m_pTandaPanel; }
    engine::ui::Button* getTandaButton(bool open) const {
        return open ? m_pTandaOpenButton : m_pTandaClosedButton;
    }
    engine::ui::Widget* getBaoDaoPanel() const { return m_pBaoDaoPanel; }
    engine::ui::Button* getBaoDaoReportButton() const { return m_pBaoDaoReportButton; }
    engine::ui::Button* getBaoDaoDeclineButton() const { return m_pBaoDaoDeclineButton; }
    engine::ui::Widget* getDaPanel() const { return m_pDaPanel; }
    engine::ui::Button* getDaButton(bool fight) const {
        return fight ? m_pDaButton : m_pBuDaButton;
    }
    engine::ui::Widget* getActionPanel() const { return m_pActionPanel; }
    engine::ui::Button* getPassButton() const { return m_pPassButton; }
    engine::ui::Button* getReselectButton() const { return m_pReselectButton; }
    engine::ui::Button* getHintButton() const { return m_pHintButton; }
    engine::ui::Button* getPlayButton() const { return m_pPlayButton; }
    engine::ui::Widget* getSoundPanel() const { return m_pSoundPanel; }
    // The sound button that sets the choice `tag` (0, 1, 2).
    engine::ui::Button* getSoundButton(int tag) const;
    engine::ui::Button* getReadyButton() const { return m_pReadyButton; }
    engine::ui::Button* getChangeTableButton() const { return m_pChangeTableButton; }
    engine::ui::Button* getReportButton() const { return m_pReportButton; }
    engine::ui::Button* getBoxButton() const { return m_pBoxButton; }
    engine::Label* getBoxCounter() const { return m_pBoxCounter; }
    engine::SpriteBatchNode* getBoxGlowBatch() const { return m_BoxGlow.getBatch(); }
    engine::Sprite* getBoxGlow() const { return m_BoxGlow.getSprite(); }
    engine::Sprite* getRuleError() const { return m_pRuleError; }
    engine::Label* getBaseScoreLabel() const { return m_pBaseScoreLabel; }
    engine::ui::Widget* getMenuPanel() const { return m_pMenuPanel; }
    engine::ui::Button* getLeaveButton() const { return m_pLeaveButton; }
    engine::ui::Button* getHostingButton() const { return m_pHostingButton; }
    engine::ui::Button* getCancelHostingButton() const { return m_pCancelHostingButton; }
    engine::ui::Button* getHelpButton() const { return m_pHelpButton; }
    engine::ui::Button* getHelpPage() const { return m_pHelpPage; }
    // The marks in the order tl, mw, hh, td, bd.
    enum RuleMark { kTlMark = 0, kMwMark, kHhMark, kTdMark, kBdMark, kRuleMarkCount };
    engine::Sprite* getRuleMark(RuleMark mark) const { return m_pRuleMarks[mark]; }
    KRAVO_CAlertJuBaoZuoBi* getReportDialog() const { return m_pReportDialog; }
    ConfirmLayer* getLeaveDialog() const { return m_Leave.getDialog(); }

  protected:
    KRAVO_GameLayer() = default;

  private:
    // ---- Building (init) ----
    // A button of the sheet's frames (createFrameButton) that answers onButtonTouch when
    // `handled`.
    engine::ui::Button* makeButton(const char* normal, const char* pressed, const char* disabled,
                                   bool handled);
    void buildSeats();
    void buildBox();
    void createBoxSprite();
    // The left edge of the box bar, in the layer's space.
    engine::Vec2 boxBarLeft() const;
    void buildAnswerPanels();
    void buildSoundPanel();
    void buildActionPanel();
    void buildAreas();
    void buildMenu();
    void buildRuleMarks();
    void buildBetweenHands();

    // ---- Buttons ----
    void onCallButton(int value);
    void onTandaButton(int choice);
    void onBaoDaoReport();
    void declineBaoDao();
    void onDaButton(int choice);
    void onSoundButton(int choice);
    void onBoxButton();
    void removeBoxTip(float delta);
    void onLeave();
    void onChangeTable();
    void onReport();
    void toggleHosting();
    void cancelHosting();

    // ---- Seats ----
    std::uint32_t chairOf(Seat seat) const { return m_SeatChairs[seat]; }
    std::uint32_t userIdOf(Seat seat) const;
    // Fills the seat's panel from the record, or clears the seat (null).
    void fillSeat(Seat seat, const tagRoomUserInfo* user);
    int roleMarkOf(Seat seat) const;

    // ---- The turn ----
    void hideTurnClocks();
    void prepareCallButtons();
    // Whether the own chair leads (no play to beat).
    bool ownLeads() const;
    // The play the selection makes, typed; type nothing when empty or no play.
    tagOutCardInfo selectedPlay() const;
    bool playAllowed(const tagOutCardInfo& play) const;
    void logLastPlayDiagnostics() const;
    void clearHints();
    void layoutRemainingCards(Seat seat, const regional::tagGameEndInfo& end);

    RegionalTableActions* m_pActions = nullptr;  // the scene's (the parent), not retained
    // The chair of each seat (own, right, top, left) and the user id shown there (-1: none).
    std::array<std::uint32_t, kSeatCount> m_SeatChairs{};
    std::array<std::int64_t, kSeatCount> m_SeatUserIds{{-1, -1, -1, -1}};
    std::uint32_t m_dwOwnUserId = 0;
    std::uint32_t m_dwFirstOwnTable = 0;
    std::uint32_t m_OwnTableId = 0;
    bool m_bInGame = false;
    bool m_bHosting = false;
    bool m_bCanPlay = false;
    int m_SoundSetFlag = kSoundMan;
    std::int64_t m_BaseScore = 0;
    std::vector<int> m_ShownCards;  // scratch list of a card row
    // Seats whose areas show cards of the last hand (no ready mark over them until cleared).
    std::array<bool, kSeatCount> m_bShowsRemaining{};

    // Every node below is a child (or deeper) of the layer: the node tree holds them.
    engine::ui::Button* m_pReadyButton = nullptr;
    engine::ui::Button* m_pChangeTableButton = nullptr;
    engine::ui::Button* m_pReportButton = nullptr;
    engine::ui::Button* m_pBoxButton = nullptr;
    engine::Label* m_pBoxCounter = nullptr;
    engine::ui::Widget* m_pCallPanel = nullptr;
    engine::ui::Button* m_pCallButtons[4] = {};
    engine::ui::Button* m_pGreyCallButtons[3] = {};
    engine::ui::Widget* m_pTandaPanel = nullptr;
    engine::ui::Button* m_pTandaOpenButton = nullptr;
    engine::ui::Button* m_pTandaClosedButton = nullptr;
    engine::ui::Widget* m_pBaoDaoPanel = nullptr;
    engine::ui::Button* m_pBaoDaoReportButton = nullptr;
    engine::ui::Button* m_pBaoDaoDeclineButton = nullptr;
    engine::ui::Widget* m_pDaPanel = nullptr;
    engine::ui::Button* m_pDaButton = nullptr;
    engine::ui::Button* m_pBuDaButton = nullptr;
    engine::ui::Widget* m_pSoundPanel = nullptr;
    engine::ui::Button* m_pSoundButtons[3] = {};  // by tag
    CardLayer* m_pCardLayer = nullptr;
    engine::ui::Widget* m_pActionPanel = nullptr;
    engine::ui::Button* m_pPassButton = nullptr;
    engine::ui::Button* m_pReselectButton = nullptr;
    engine::ui::Button* m_pHintButton = nullptr;
    engine::ui::Button* m_pPlayButton = nullptr;
    KRAVO_MingCardArea* m_pMingCardArea = nullptr;
    KRAVO_OutCardArea* m_pOutCardAreas[kSeatCount] = {};
    engine::Sprite* m_pRuleError = nullptr;
    engine::Label* m_pBaseScoreLabel = nullptr;
    engine::ui::Widget* m_pMenuPanel = nullptr;
    engine::ui::Button* m_pLeaveButton = nullptr;
    engine::ui::Button* m_pHostingButton = nullptr;
    engine::ui::Button* m_pCancelHostingButton = nullptr;
    engine::ui::Button* m_pHelpButton = nullptr;
    engine::ui::Button* m_pHelpPage = nullptr;
    BoxGlow m_BoxGlow;
    engine::Sprite* m_pRuleMarks[kRuleMarkCount] = {};
    KRAVO_CAlertJuBaoZuoBi* m_pReportDialog = nullptr;  // from the first report on
    LeaveTable m_Leave;
    KRAVO_FaceLayer* m_pFaces[kSeatCount] = {};
    CallFlagLayer* m_pCallFlags[kSeatCount] = {};
    ClockSprite* m_pTurnClocks[kSeatCount] = {};
    ClockSprite* m_pSideClocks[kSeatCount] = {};  // none for the own seat
};
