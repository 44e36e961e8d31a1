/*
 * Builds and drives the view of the classic three-seat table: background, base cards, three seat
 * panels, the own hand, played-card areas, counters, clocks, the call, play and doubling panels,
 * and the top bar. init builds these in order, and later builders read parts made earlier. The
 * scene (m_pActions) calls the show and on-event methods as the game moves. Each method reads the
 * rule state from the DDZ_GameLogic singleton, maps server chairs to seats through setSeats and
 * seatOf, and sends the player's choices back through m_pActions. Turn time-outs and automatic
 * readiness run on scheduler selectors shared with the scene.
 */
#include "game/Table/DDZ_GameLayer.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <new>
#include <string>

#include "engine/app/Director.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "engine/core/EventListenerTouchOneByOne.h"
#include "engine/core/Timer.h"
#include "engine/core/UserDefault.h"
#include "engine/log/Log.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "game/Login/Tips.h"
#include "game/Net/GlobalUserData.h"
#include "game/Rules/DDZ_GameLogic.h"
#include "game/Table/CallFlagLayer.h"
#include "game/Table/CardLayer.h"
#include "game/Table/CardSprite.h"
#include "game/Table/ClassicTableActions.h"
#include "game/Table/ClockSprite.h"
#include "game/Table/DDZ_CAlertJuBaoZuoBi.h"
#include "game/Table/DDZ_FaceLayer.h"
#include "game/Table/DDZ_OutCardArea.h"
#include "game/Table/LeftCardNumber.h"
#include "game/Table/TableArt.h"
#include "game/Table/TableSound.h"

namespace {

using TextureResType = engine::ui::Widget::TextureResType;
using TouchEventType = engine::ui::Widget::TouchEventType;

// The number of chairs at the table, taken from the rule engine. Chair-to-seat arithmetic wraps
// modulo this count.
constexpr int kChairCount = DDZ_GameLogic::CHAIR_COUNT;

// ---- Pictures and places (design points; W and H the window) ----
constexpr const char* kPlayingBackground = "ui/bg/ddz_playingbg.png";
constexpr const char* kTableTop = "ui/bg/ddz_table.png";
constexpr const char* kHelpPageFile = "ui/bg/ddz_help_bg.png";
const engine::Vec2 kGlowOffset(170.0f, 8.0f);

constexpr float kBaseCardPanelY = 570.0f;
constexpr float kBaseCardScale = 0.65f;
constexpr float kBaseCardDx[3] = {-65.0f, 0.0f, 65.0f};

const engine::Vec2 kOwnFacePosition(72.0f, 110.0f);
constexpr float kSideFaceX = 72.0f;  // from the left or right edge
constexpr float kSideFaceBelowTop = 215.0f;
// The answer rows (call, doubling, play) and the own bid mark, which stands in for the
// row once answered, share one line at 270, clear of the raised cards (whose tops reach 236)
// below and of the right counter (from 301) above.
constexpr float kAnswerRowY = 270.0f;
constexpr float kOwnCallFlagY = kAnswerRowY;
constexpr float kSideCallFlagX = 180.0f;  // from the left or right edge
constexpr float kSideCallFlagY = 464.0f;
// The hand stands low enough that a raised card (142 points high, raised 40) stays below the
// buttons of the call and play rows (their bottom edge at 239): 20 points below the 70 the
// layout once used, just above the bottom bar.
const engine::Vec2 kHandPosition(0.0f, 50.0f);
const engine::Vec2 kOwnClockPosition(72.0f, 260.0f);
constexpr float kSideClockX = 220.0f;  // from the left or right edge
constexpr float kSideClockY = 377.0f;
constexpr float kReportButtonY = 500.0f;
const engine::Vec2 kBoxButtonPosition(450.0f, 25.0f);
const engine::Vec2 kBoxLabelPosition(500.0f, 25.0f);
const engine::Vec2 kCallPanelPosition(310.0f, kAnswerRowY);
const engine::Vec2 kPlayPanelPosition(310.0f, kAnswerRowY);
constexpr float kPanelStep = 160.0f;  // between the buttons of the call and play panels
constexpr float kDaoPanelY = kAnswerRowY;
constexpr float kDaoButtonX = 100.0f;  // either side of the panel's centre
const engine::Vec2 kRightAreaPosition(481.0f, 325.0f);
const engine::Vec2 kLeftAreaPosition(130.0f, 325.0f);
const engine::Vec2 kOwnAreaPosition(170.0f, 225.0f);
const engine::Vec2 kWaitPosition(480.0f, 360.0f);
constexpr float kCounterX = 100.0f;  // from the left or right edge
constexpr float kCounterY = 334.0f;
constexpr float kRuleErrorY = 200.0f;
const engine::Vec2 kBaseScorePosition(735.0f, 25.0f);
const engine::Vec2 kMultiplePosition(910.0f, 25.0f);
const engine::Vec2 kGoldPosition(200.0f, 25.0f);
constexpr float kTopBarY = 585.0f;
constexpr float kLeaveX = 860.0f;
constexpr float kHelpX = 180.0f;
constexpr float kHostingX = 100.0f;
constexpr float kSoundX = 780.0f;
// Right of the hand, whose right edge reaches 864 with the banker's 20 cards: at 840 the button
// covered the rightmost cards.
const engine::Vec2 kCancelHostingPosition(912.0f, 56.0f);
// Boxed tips (the box's, the gift's) go to the top of the table, over the base cards and clear
// of the top bar's buttons and the report button, instead of the middle of the window, where
// they covered the play buttons while the player's clock ran.
const engine::Vec2 kTipPosition(480.0f, 584.0f);
constexpr float kTipScale = 0.7f;
constexpr float kReadyDx = 140.0f;  // either side of the window's centre
// The ready row shows between hands, when no card is raised (a hand's end lowers them) and the
// own last play has made way for it: there it stands clear of the top of a hand left at the end
// (192) and of the second line of an opponent's 20 remaining cards (from 299), which the answer
// rows' line at 270 would touch.
constexpr float kReadyY = 260.0f;

// The seats' score changes float over the panels, the counters and the played cards, yet under
// the dialogs and the help page.
constexpr int kScoreChangeZOrder = 30;

constexpr const char* kScoreDigits = "fonts/gamescore.png";
constexpr int kScoreDigitWidth = 18;
constexpr int kScoreDigitHeight = 23;

constexpr const char* kSoundOnKey = "soundon";
constexpr int kBoxOpenedAll = 3;
constexpr std::uint8_t kNoBid = 255;
constexpr std::uint8_t kHighestBid = 3;
constexpr std::uint8_t kStatusReady = 3;
constexpr std::uint8_t kStatusSeated = 2;

// The scene schedules the automatic readiness and cancels the time-outs through the views'
// members; the layer uses the same selectors, so either side finds the other's timer.
engine::ScheduleSelector autoReadySelector() {
    return engine::scheduleSelector(&RoomTableView::onUserReady);
}
engine::ScheduleSelector callTimeoutSelector() {
    return engine::scheduleSelector(&ClassicTableView::onCallScoreTimeout);
}
engine::ScheduleSelector daoTimeoutSelector() {
    return engine::scheduleSelector(&ClassicTableView::onDaoTimeout);
}
engine::ScheduleSelector playTimeoutSelector() {
    return engine::scheduleSelector(&ClassicTableView::onPlayTimeout);
}

// The rule engine's single instance, which holds the hands, bids, banker, last plays and
// treasure-box flags that this layer reads.
DDZ_GameLogic& logic() { return DDZ_GameLogic::Instance(); }

// Chairs are unsigned, so a -1 read from the rule engine wraps to a huge value and fails this
// test, just like any other value past the last chair.
bool isChair(std::uint32_t chair) { return chair < static_cast<std::uint32_t>(kChairCount); }

// A chair's remaining cards of the game-end record, never read past its slots (the reader
// clamps the count; a record made elsewhere may not).
std::vector<int> endRemainingCards(const classic::tagGameEndInfo& end, std::uint32_t chair) {
    const std::size_t count =
        std::min<std::size_t>(end.cbCardCount[chair], static_cast<std::size_t>(classic::MAX_COUNT));
    return std::vector<int>(end.cbCardData[chair], end.cbCardData[chair] + count);
}

// Prints any 64-bit value in decimal with its sign, for example -1500 becomes "-1500".
std::string numberText(std::int64_t value) {
    char text[32];
    std::snprintf(text, sizeof text, "%" PRId64, value);
    return text;
}

}  // namespace

// An out-of-class definition of the static array, which the language needs before C++17 when the
// array is indexed at run time.
constexpr int DDZ_GameLayer::kBoxTargets[];

// Same create pattern as the other nodes: autorelease only after init succeeds, and delete on
// failure or a null allocation.
DDZ_GameLayer* DDZ_GameLayer::create() {
    auto* layer = new (std::nothrow) DDZ_GameLayer();
    if (layer && layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

// ---- Building ----

engine::ui::Button* DDZ_GameLayer::makeButton(const char* normal, const char* pressed,
                                              const char* disabled, bool action) {
    // Action buttons (play and doubling) go to onActionButtonTouch, which also clears the time-out
    // count. All other buttons go to onButtonTouch. Both handlers tell buttons apart by pointer,
    // not by tag.
    engine::ui::Button* button = createFrameButton(normal, pressed, disabled);
    if (action) {
        button->addTouchEventListener([this](engine::Ref* sender, TouchEventType type) {
            onActionButtonTouch(sender, type);
        });
    } else {
        button->addTouchEventListener(
            [this](engine::Ref* sender, TouchEventType type) { onButtonTouch(sender, type); });
    }
    return button;
}

// Builders run in this order because buildTopBar places the state clocks on the turn clocks made
// in buildSeats. The sound buttons are read here, after buildTopBar has made them.
bool DDZ_GameLayer::init() {
    if (!engine::Layer::init()) return false;
    m_bInGame = false;
    m_bHosting = false;
    m_dwBankerChair = kNoBanker;
    buildTable();
    buildSeats();
    buildCallPanel();
    buildPlayPanel();
    buildDaoPanels();
    buildLabels();
    buildTopBar();

    // The sound setting defaults to on when nothing has been stored, and exactly one of the two
    // sound buttons is shown.
    const bool soundOn = engine::UserDefault::getInstance()->getBoolForKey(kSoundOnKey, true);
    m_pSoundOnButton->setVisible(soundOn);
    m_pSoundOffButton->setVisible(!soundOn);
    m_bOwnTurn = false;
    return true;
}

// Both full-window images fall back to an empty sprite when their file cannot load, and both
// anchor at the bottom left at the origin.
void DDZ_GameLayer::buildTable() {
    const engine::Size window = engine::Director::getInstance()->getWinSize();
    engine::Sprite* background = engine::Sprite::create(kPlayingBackground);
    if (!background) background = engine::Sprite::create();
    background->setPosition(engine::Vec2::ZERO);
    background->setAnchorPoint(engine::Vec2::ANCHOR_BOTTOM_LEFT);
    addChild(background, -1);

    // The base-card panel sits centred at the top, and showBaseCards lays the three cards out
    // inside it.
    m_pBaseCardPanel = createFrameSprite("dipai_bg.png");
    m_pBaseCardPanel->setPosition(engine::Vec2(window.width / 2.0f, kBaseCardPanelY));
    addChild(m_pBaseCardPanel, 0);

    engine::Sprite* tableTop = engine::Sprite::create(kTableTop);
    if (!tableTop) tableTop = engine::Sprite::create();
    tableTop->setPosition(engine::Vec2::ZERO);
    tableTop->setAnchorPoint(engine::Vec2::ANCHOR_BOTTOM_LEFT);
    addChild(tableTop, 0);
}

// The local arrays are indexed by seat in the own, right, left order that the chair arrays
// elsewhere also use. The right panel sits kSideFaceX in from the right edge and mirrors its
// marks. The own panel draws at z 2, and the side panels at -1, below the table top.
void DDZ_GameLayer::buildSeats() {
    const engine::Size window = engine::Director::getInstance()->getWinSize();
    const float sideY = window.height - kSideFaceBelowTop;
    const engine::Vec2 facePositions[3] = {kOwnFacePosition,
                                           engine::Vec2(window.width - kSideFaceX, sideY),
                                           engine::Vec2(kSideFaceX, sideY)};
    const int faceSides[3] = {DDZ_FaceLayer::kLeftSide, DDZ_FaceLayer::kRightSide,
                              DDZ_FaceLayer::kLeftSide};
    const int faceZ[3] = {2, -1, -1};
    for (int seat = 0; seat < 3; ++seat) {
        m_pFaces[seat] = DDZ_FaceLayer::create(faceSides[seat]);
        m_pFaces[seat]->setPosition(facePositions[seat]);
        addChild(m_pFaces[seat], faceZ[seat]);
        // Each panel's score change is moved into this layer at kScoreChangeZOrder, so it draws
        // above the counters and played cards while still floating from its panel's point.
        m_pFaces[seat]->liftScoreChange(this, kScoreChangeZOrder);
    }
    // Only the own panel hides its gold label, because the own gold shows in m_pGoldLabel at the
    // bottom.
    m_pFaces[kOwnSeat]->setSelf(true);

    const engine::Vec2 flagPositions[3] = {
        engine::Vec2(window.width / 2.0f, kOwnCallFlagY),
        engine::Vec2(window.width - kSideCallFlagX, kSideCallFlagY),
        engine::Vec2(kSideCallFlagX, kSideCallFlagY)};
    // The own bid mark draws at 1, on the answer-row line, and the side marks draw at 0.
    const int flagZ[3] = {1, 0, 0};
    for (int seat = 0; seat < 3; ++seat) {
        m_pCallFlags[seat] = CallFlagLayer::create();
        m_pCallFlags[seat]->setPosition(flagPositions[seat]);
        addChild(m_pCallFlags[seat], flagZ[seat]);
    }

    // The hand is anchored at its bottom left at kHandPosition. Its touch listener is switched on
    // and off by the banker, hosting and game-end handlers.
    m_pCardLayer = CardLayer::create();
    m_pCardLayer->setAnchorPoint(engine::Vec2::ANCHOR_BOTTOM_LEFT);
    m_pCardLayer->setPosition(kHandPosition);
    addChild(m_pCardLayer, 1);

    // Own, left, right, in the order they are added.
    const engine::Vec2 clockPositions[3] = {kOwnClockPosition,
                                            engine::Vec2(window.width - kSideClockX, kSideClockY),
                                            engine::Vec2(kSideClockX, kSideClockY)};
    for (int seat : {kOwnSeat, kLeftSeat, kRightSeat}) {
        m_pTurnClocks[seat] = ClockSprite::create();
        m_pTurnClocks[seat]->setPosition(clockPositions[seat]);
        m_pTurnClocks[seat]->setVisible(false);
        addChild(m_pTurnClocks[seat], 1);
    }

    // The report button shows only after a game, and only when onGameEnd finds the report flag
    // set.
    m_pReportButton = makeButton("jubao01.png", "jubao02.png", "", false);
    m_pReportButton->setPosition(engine::Vec2(window.width / 2.0f, kReportButtonY));
    m_pReportButton->setVisible(false);
    addChild(m_pReportButton, 1);

    // The box button and its "played/target" label start hidden, and showTreasureBox decides
    // whether they appear. createBoxSprite must follow, since it reads the button's position.
    m_pBoxButton = makeButton("bxbox_01.png", "bxbox_02.png", "bxbox_03.png", false);
    m_pBoxButton->setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE_LEFT);
    m_pBoxButton->setPosition(kBoxButtonPosition);
    m_pBoxButton->setVisible(false);
    addChild(m_pBoxButton, 1);
    m_pBoxLabel = createCharMapLabel(kScoreDigits, kScoreDigitWidth, kScoreDigitHeight, '-');
    m_pBoxLabel->setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE_LEFT);
    m_pBoxLabel->setPosition(kBoxLabelPosition);
    m_pBoxLabel->setVisible(false);
    addChild(m_pBoxLabel, 1);
    createBoxSprite();
}

// The glow sits at the box button's position plus kGlowOffset.
void DDZ_GameLayer::createBoxSprite() {
    m_BoxGlow.build(this, m_pBoxButton->getPosition() + kGlowOffset, kBoxGlowZOrder,
                    "DDZ_GameLayer");
}

// The call panel holds four bid buttons tagged 0 to 3, each placed kPanelStep apart: x 0, 160,
// 320, 480 from the panel origin.
void DDZ_GameLayer::buildCallPanel() {
    m_pCallPanel = engine::ui::Widget::create();
    m_pCallPanel->setPosition(kCallPanelPosition);
    m_pCallPanel->setVisible(false);
    addChild(m_pCallPanel, 1);

    m_pCallButtons[0] =
        makeButton("Room_Land0Btn0.png", "Room_Land0Btn1.png", "Room_Land0Btn2.png", false);
    m_pCallButtons[1] = makeButton("Room_Land1Btn0.png", "Room_Land1Btn1.png", "", false);
    // The grey 1 and 2 buttons are made without the layer's touch handler. They sit on top of
    // buttons 1 and 2, and showCallScore shows them in place of bids that cannot be made.
    m_pGreyCall1 = createFrameButton("Room_Land1Btn2.png", "", "");
    m_pCallButtons[2] = makeButton("Room_Land2Btn0.png", "Room_Land2Btn1.png", "", false);
    m_pGreyCall2 = createFrameButton("Room_Land2Btn2.png", "", "");
    m_pCallButtons[3] = makeButton("Room_Land3Btn0.png", "Room_Land3Btn1.png", "", false);

    for (int score = 0; score <= kHighestBid; ++score) {
        m_pCallButtons[score]->setTag(score);
        m_pCallButtons[score]->setPosition(engine::Vec2(kPanelStep * score, 0.0f));
    }
    m_pGreyCall1->setPosition(m_pCallButtons[1]->getPosition());
    m_pGreyCall2->setPosition(m_pCallButtons[2]->getPosition());
    m_pCallPanel->addChild(m_pCallButtons[0], 1);
    m_pCallPanel->addChild(m_pCallButtons[1], 1);
    m_pCallPanel->addChild(m_pGreyCall1, 1);
    m_pCallPanel->addChild(m_pCallButtons[2], 1);
    m_pCallPanel->addChild(m_pGreyCall2, 1);
    m_pCallPanel->addChild(m_pCallButtons[3], 1);
}

// All four play buttons share kPlayButtonTag, so onActionButtonTouch tells them apart by pointer.
// Left to right they are pass, reselect, hint and play.
void DDZ_GameLayer::buildPlayPanel() {
    m_pPlayPanel = engine::ui::Widget::create();
    m_pPlayPanel->setPosition(kPlayPanelPosition);
    m_pPlayPanel->setVisible(false);
    addChild(m_pPlayPanel, 1);
    m_pPassButton =
        makeButton("Room_Action0Btn0.png", "Room_Action0Btn1.png", "Room_Action0Btn2.png", true);
    m_pReselectButton =
        makeButton("Room_Action1Btn0.png", "Room_Action1Btn1.png", "Room_Action1Btn2.png", true);
    m_pHintButton =
        makeButton("Room_Action2Btn0.png", "Room_Action2Btn1.png", "Room_Action2Btn2.png", true);
    m_pOutButton =
        makeButton("Room_Action3Btn0.png", "Room_Action3Btn1.png", "Room_Action3Btn2.png", true);
    engine::ui::Button* buttons[] = {m_pPassButton, m_pReselectButton, m_pHintButton, m_pOutButton};
    for (int i = 0; i < 4; ++i) {
        buttons[i]->setTag(kPlayButtonTag);
        buttons[i]->setPosition(engine::Vec2(kPanelStep * i, 0.0f));
        m_pPlayPanel->addChild(buttons[i], 1);
    }
}

// Both doubling panels are centred on the answer-row line, with the yes button 100 points left of
// centre and the no button 100 points right. Only one panel shows at a time.
void DDZ_GameLayer::buildDaoPanels() {
    const engine::Size window = engine::Director::getInstance()->getWinSize();
    const engine::Vec2 centre(window.width / 2.0f, kDaoPanelY);
    m_pDaoPanel = engine::ui::Widget::create();
    m_pDaoPanel->setPosition(centre);
    m_pDaoPanel->setVisible(false);
    addChild(m_pDaoPanel, 1);
    m_pDaoButton = makeButton("daobtn0.png", "daobtn1.png", "daobtn2.png", true);
    m_pDaoButton->setPosition(engine::Vec2(-kDaoButtonX, 0.0f));
    m_pDaoPanel->addChild(m_pDaoButton, 1);
    m_pNoDaoButton = makeButton("budaobtn0.png", "budaobtn1.png", "budaobtn2.png", true);
    m_pNoDaoButton->setPosition(engine::Vec2(kDaoButtonX, 0.0f));
    m_pDaoPanel->addChild(m_pNoDaoButton, 1);

    m_pFanDaoPanel = engine::ui::Widget::create();
    m_pFanDaoPanel->setPosition(centre);
    m_pFanDaoPanel->setVisible(false);
    addChild(m_pFanDaoPanel, 1);
    m_pFanDaoButton = makeButton("fandaobtn0.png", "fandaobtn1.png", "fandaobtn2.png", true);
    m_pFanDaoButton->setPosition(engine::Vec2(-kDaoButtonX, 0.0f));
    m_pFanDaoPanel->addChild(m_pFanDaoButton, 1);
    m_pNoFanDaoButton = makeButton("budaobtn0.png", "budaobtn1.png", "budaobtn2.png", true);
    m_pNoFanDaoButton->setPosition(engine::Vec2(kDaoButtonX, 0.0f));
    m_pFanDaoPanel->addChild(m_pNoFanDaoButton, 1);
}

void DDZ_GameLayer::buildLabels() {
    const engine::Size window = engine::Director::getInstance()->getWinSize();
    const engine::Vec2 areaPositions[3] = {kOwnAreaPosition, kRightAreaPosition, kLeftAreaPosition};
    // The played-card areas are stored by seat, so the order in which they are created does not
    // matter to the lookups.
    for (int seat : {kRightSeat, kLeftSeat, kOwnSeat}) {
        m_pOutAreas[seat] = DDZ_OutCardArea::create();
        m_pOutAreas[seat]->setAnchorPoint(engine::Vec2::ANCHOR_BOTTOM_LEFT);
        m_pOutAreas[seat]->setPosition(areaPositions[seat]);
        addChild(m_pOutAreas[seat], 1);
    }

    m_pWaitBanker = createFrameSprite("waitbanker.png");
    m_pWaitBanker->setPosition(kWaitPosition);
    m_pWaitBanker->setVisible(false);
    addChild(m_pWaitBanker, 1);
    m_pWaitFarmer = createFrameSprite("waitfamer.png");
    m_pWaitFarmer->setPosition(kWaitPosition);
    m_pWaitFarmer->setVisible(false);
    addChild(m_pWaitFarmer, 1);

    // Only the two opponents have card counters, one kCounterX from each edge. They stay hidden
    // until the cards are dealt.
    m_pCounters[kLeftSeat] = LeftCardNumber::create();
    m_pCounters[kLeftSeat]->setPosition(engine::Vec2(kCounterX, kCounterY));
    m_pCounters[kRightSeat] = LeftCardNumber::create();
    m_pCounters[kRightSeat]->setPosition(engine::Vec2(window.width - kCounterX, kCounterY));
    for (int seat : {kLeftSeat, kRightSeat}) {
        m_pCounters[seat]->setVisible(false);
        addChild(m_pCounters[seat], 1);
    }

    m_pRuleError = createFrameSprite("ruleerror.png");
    m_pRuleError->setPosition(engine::Vec2(window.width / 2.0f, kRuleErrorY));
    m_pRuleError->setVisible(false);
    addChild(m_pRuleError, 1);

    // Each entry pairs a member pointer with its place, so one loop makes all three digit labels
    // and stores each into its member.
    const std::pair<engine::Label**, engine::Vec2> labels[] = {
        {&m_pBaseScoreLabel, kBaseScorePosition},
        {&m_pMultipleLabel, kMultiplePosition},
        {&m_pGoldLabel, kGoldPosition}};
    for (const auto& entry : labels) {
        engine::Label* label =
            createCharMapLabel(kScoreDigits, kScoreDigitWidth, kScoreDigitHeight, '-');
        label->setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE_LEFT);
        label->setPosition(entry.second);
        addChild(label, 1);
        *entry.first = label;
    }
    // The base score starts at "1" and the gold at "0". The multiple label is left empty until
    // setBaseScore or resetTable fills it.
    m_pBaseScoreLabel->setString("1");
    m_pGoldLabel->setString("0");
}

void DDZ_GameLayer::buildTopBar() {
    const engine::Size window = engine::Director::getInstance()->getWinSize();
    m_pTopBar = engine::ui::Widget::create();
    m_pTopBar->setPosition(engine::Vec2::ZERO);
    addChild(m_pTopBar, 1);

    // The top-bar buttons are children of m_pTopBar, a widget at the origin, so their positions
    // are window positions. Sound on and sound off share one spot, and only one of them shows.
    m_pLeaveButton = makeButton("gameexit01.png", "gameexit02.png", "", false);
    m_pLeaveButton->setPosition(engine::Vec2(kLeaveX, kTopBarY));
    m_pHelpButton = makeButton("help_01.png", "help_02.png", "", false);
    m_pHelpButton->setPosition(engine::Vec2(kHelpX, kTopBarY));
    m_pHostingButton = makeButton("ico_tuo01.png", "ico_tuo02.png", "", false);
    m_pHostingButton->setPosition(engine::Vec2(kHostingX, kTopBarY));
    m_pSoundOnButton = makeButton("music_on.png", "", "", false);
    m_pSoundOnButton->setPosition(engine::Vec2(kSoundX, kTopBarY));
    m_pSoundOffButton = makeButton("music_off.png", "", "", false);
    m_pSoundOffButton->setPosition(engine::Vec2(kSoundX, kTopBarY));
    m_pCancelHostingButton = makeButton("Room_CancelAIBtn.png", "", "", false);
    m_pCancelHostingButton->setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE_BOTTOM);
    m_pCancelHostingButton->setPosition(kCancelHostingPosition);
    // m_bHosting has just been set false in init, so the cancel button starts hidden.
    m_pCancelHostingButton->setVisible(m_bHosting);
    for (engine::ui::Button* button : {m_pLeaveButton, m_pHelpButton, m_pHostingButton,
                                       m_pSoundOnButton, m_pSoundOffButton, m_pCancelHostingButton})
        m_pTopBar->addChild(button, 0);

    // The ready and change-table buttons sit kReadyDx either side of the centre, on the ready row.
    m_pReadyButton = makeButton("readybtn0.png", "readybtn1.png", "", false);
    m_pReadyButton->setPosition(engine::Vec2(window.width / 2.0f - kReadyDx, kReadyY));
    m_pReadyButton->setVisible(false);
    addChild(m_pReadyButton, 1);
    m_pChangeTableButton = makeButton("changtable_01.png", "changtable_02.png", "", false);
    m_pChangeTableButton->setPosition(engine::Vec2(window.width / 2.0f + kReadyDx, kReadyY));
    m_pChangeTableButton->setVisible(false);
    addChild(m_pChangeTableButton, 1);

    // The opponents' state clocks sit on their turn clocks.
    for (int seat : {kLeftSeat, kRightSeat}) {
        // Each state clock copies its seat's turn clock position, so this needs buildSeats to have
        // run.
        m_pStateClocks[seat] = ClockSprite::create();
        m_pStateClocks[seat]->setPosition(m_pTurnClocks[seat]->getPosition());
        m_pStateClocks[seat]->setVisible(false);
        addChild(m_pStateClocks[seat], 1);
    }

    // The help page is itself a button: a touch anywhere on it reaches onButtonTouch, which
    // toggles it off again. It falls back to an empty button if its file cannot load.
    m_pHelpPage = engine::ui::Button::create(kHelpPageFile, "", "", TextureResType::LOCAL);
    if (!m_pHelpPage) m_pHelpPage = engine::ui::Button::create();
    m_pHelpPage->addTouchEventListener(
        [this](engine::Ref* sender, TouchEventType type) { onButtonTouch(sender, type); });
    m_pHelpPage->setPosition(engine::Vec2(window.width / 2.0f, window.height / 2.0f));
    m_pHelpPage->setVisible(false);
    addChild(m_pHelpPage, kHelpPageZOrder);
}

// ---- Seats ----

void DDZ_GameLayer::setSeats() {
    // Right is the next chair and left the one after it. With own chair 2 and three chairs: right
    // = 0, left = 1.
    m_dwRightChair = (m_dwOwnChair + 1) % kChairCount;
    m_dwLeftChair = (m_dwRightChair + 1) % kChairCount;
}

// Any non-chair value, or a chair not matched by the three stored chairs, gives kNoSeat. The
// getters below then return null for it.
DDZ_GameLayer::Seat DDZ_GameLayer::seatOf(std::uint32_t chair) const {
    if (!isChair(chair)) return kNoSeat;
    if (chair == m_dwOwnChair) return kOwnSeat;
    if (chair == m_dwRightChair) return kRightSeat;
    if (chair == m_dwLeftChair) return kLeftSeat;
    return kNoSeat;
}

DDZ_FaceLayer* DDZ_GameLayer::getFace(Seat seat) const {
    return seat == kNoSeat ? nullptr : m_pFaces[seat];
}
CallFlagLayer* DDZ_GameLayer::getCallFlag(Seat seat) const {
    return seat == kNoSeat ? nullptr : m_pCallFlags[seat];
}
ClockSprite* DDZ_GameLayer::getTurnClock(Seat seat) const {
    return seat == kNoSeat ? nullptr : m_pTurnClocks[seat];
}
ClockSprite* DDZ_GameLayer::getStateClock(Seat seat) const {
    return seat == kNoSeat ? nullptr : m_pStateClocks[seat];
}
DDZ_OutCardArea* DDZ_GameLayer::getOutCardArea(Seat seat) const {
    return seat == kNoSeat ? nullptr : m_pOutAreas[seat];
}
LeftCardNumber* DDZ_GameLayer::getCounter(Seat seat) const {
    return seat == kNoSeat ? nullptr : m_pCounters[seat];
}
// Scores from 0 to kHighestBid map to the four bid buttons, and any other score gives null.
engine::ui::Button* DDZ_GameLayer::getCallButton(int score) const {
    return score >= 0 && score <= kHighestBid ? m_pCallButtons[score] : nullptr;
}
engine::ui::Button* DDZ_GameLayer::getGreyCallButton(int score) const {
    return score == 1 ? m_pGreyCall1 : score == 2 ? m_pGreyCall2 : nullptr;
}
CardSprite* DDZ_GameLayer::getBaseCard(int index) const {
    return index >= 0 && index < 3 ? m_pBaseCards[index] : nullptr;
}

// Users are looked up by the user id last stored for the seat, not by chair. Without m_pActions,
// or for an unknown chair, the result is null.
tagRoomUserInfo* DDZ_GameLayer::getChairUser(std::uint32_t chair) const {
    if (!m_pActions) return nullptr;
    switch (seatOf(chair)) {
        case kOwnSeat:
            return m_pActions->findUser(m_dwOwnUserId);
        case kRightSeat:
            return m_pActions->findUser(m_dwRightUserId);
        case kLeftSeat:
            return m_pActions->findUser(m_dwLeftUserId);
        default:
            return nullptr;
    }
}

// The voice digit is 1 when the chair's user has a nonzero cbVoice, and 0 otherwise, including
// when no user is found. It fills the sound-name patterns.
int DDZ_GameLayer::voiceDigit(std::uint32_t chair) const {
    const tagRoomUserInfo* user = getChairUser(chair);
    return user && user->cbVoice != 0 ? 1 : 0;
}

// A status below seated means the user has left a seat. Only a known opponent's panel is cleared,
// and users matching neither opponent are ignored. Outside a game, an emptied seat also offers the
// change-table button.
void DDZ_GameLayer::updateUserPanel(const tagRoomUserInfo& user) {
    if (user.cbUserStatus < kStatusSeated) {
        if (user.dwUserID == m_dwLeftUserId)
            setLeftUser(nullptr);
        else if (user.dwUserID == m_dwRightUserId)
            setRightUser(nullptr);
        else
            return;
        if (!m_bInGame) {
            engine::log("showChangeTalbe");
            m_pChangeTableButton->setVisible(true);
        }
        return;
    }
    // From here on, only users at this table count. The own user is matched by id, and the
    // opponents by chair.
    if (user.wTableID != m_dwSeatTable) return;
    if (user.dwUserID == m_dwOwnUserId)
        setOwnUser(&user);
    else if (user.wChairID == m_dwRightChair)
        setRightUser(&user);
    else if (user.wChairID == m_dwLeftChair)
        setLeftUser(&user);
}

// A null user clears the seat's panel. A ready user turns the ready mark on; other statuses leave
// the mark as it is. The user id is stored for the seat so that getChairUser finds this user
// later.
void DDZ_GameLayer::setOpponentUser(Seat seat, const tagRoomUserInfo* user) {
    DDZ_FaceLayer* face = m_pFaces[seat];
    if (!user) {
        face->getNickname()->setString("");
        face->setGold(0);
        face->getAvatar()->setVisible(false);
        face->getReadyMark()->setVisible(false);
        return;
    }
    if (user->cbUserStatus == kStatusReady) face->getReadyMark()->setVisible(true);
    (seat == kLeftSeat ? m_dwLeftUserId : m_dwRightUserId) = user->dwUserID;
    face->getNickname()->setString(user->szNickName);
    face->setGold(user->lScore);
    face->setHead(user->wFaceID);
    face->getAvatar()->setVisible(true);
}

void DDZ_GameLayer::setLeftUser(const tagRoomUserInfo* user) { setOpponentUser(kLeftSeat, user); }

void DDZ_GameLayer::setRightUser(const tagRoomUserInfo* user) { setOpponentUser(kRightSeat, user); }

// The own user also updates the global score and the bottom gold label, which is the only place
// the own gold shows.
void DDZ_GameLayer::setOwnUser(const tagRoomUserInfo* user) {
    if (!user) return;
    DDZ_FaceLayer* face = m_pFaces[kOwnSeat];
    if (user->cbUserStatus == kStatusReady) face->getReadyMark()->setVisible(true);
    m_dwOwnUserId = user->dwUserID;
    face->getNickname()->setString(user->szNickName);
    face->setGold(user->lScore);
    face->setHead(user->wFaceID);
    face->getAvatar()->setVisible(true);
    GlobalUserData::Instance()->m_lScore = user->lScore;
    m_pGoldLabel->setString(numberText(user->lScore));
}

// Does nothing until the banker's chair maps to a seat. Then each seat shows its user's head
// again, or is cleared when no user is found.
void DDZ_GameLayer::refreshHeads() {
    if (seatOf(m_dwBankerChair) == kNoSeat) return;
    const std::uint32_t chairs[3] = {m_dwOwnChair, m_dwLeftChair, m_dwRightChair};
    for (std::uint32_t chair : chairs) {
        DDZ_FaceLayer* face = m_pFaces[seatOf(chair)];
        if (const tagRoomUserInfo* user = getChairUser(chair))
            face->setHead(user->wFaceID);
        else
            face->clear();
    }
}

// Only opponents have state clocks. The clock is always stopped first, so a new call never leaves
// two counts running.
void DDZ_GameLayer::showPlayerState(bool show, std::uint32_t chair, int seconds, bool offline) {
    const Seat seat = seatOf(chair);
    if (seat != kLeftSeat && seat != kRightSeat) return;
    ClockSprite* clock = m_pStateClocks[seat];
    clock->stop();
    clock->setVisible(show);
    // Hidden, an off-line opponent's clock still counts, with the off-line mark.
    if (show || offline) clock->start(seconds, offline, !offline);
}

// ---- Buttons ----

void DDZ_GameLayer::onButtonTouch(engine::Ref* sender, TouchEventType type) {
    // Acts only on a finished touch (ENDED), so a press dragged off the button does nothing.
    if (type != TouchEventType::ENDED) return;
    if (sender == m_pReportButton) {
        onReport();
    } else if (sender == m_pBoxButton) {
        onBoxClaim();
    } else if (sender == m_pLeaveButton) {
        onLeave();
    } else if (sender == m_pHelpButton || sender == m_pHelpPage) {
        m_pHelpPage->setVisible(!m_pHelpPage->isVisible());
    } else if (sender == m_pHostingButton) {
        // Any hosting change clears the run of time-outs, so the next own turn gets the full
        // clock.
        m_nTimeoutCount = 0;
        toggleHosting();
    } else if (sender == m_pCancelHostingButton) {
        m_nTimeoutCount = 0;
        cancelHosting();
    } else if (sender == m_pReadyButton) {
        onUserReady(0.0f);
    } else if (sender == m_pChangeTableButton) {
        onChangeTable();
    } else if (sender == m_pSoundOnButton) {
        switchSound(false);
    } else if (sender == m_pSoundOffButton) {
        switchSound(true);
    } else {
        // A bid button cancels the call time-out and hides the panel before the bid goes out, so
        // the time-out cannot send a second bid.
        for (int score = 0; score <= kHighestBid; ++score) {
            if (sender != m_pCallButtons[score]) continue;
            unschedule(callTimeoutSelector());
            m_pCallPanel->setVisible(false);
            if (m_pActions) m_pActions->sendCallScore(static_cast<std::uint8_t>(score));
        }
    }
}

void DDZ_GameLayer::onActionButtonTouch(engine::Ref* sender, TouchEventType type) {
    if (type != TouchEventType::ENDED) return;
    m_nTimeoutCount = 0;
    if (sender == m_pPassButton) {
        m_pCardLayer->unselectAll();
        passCard();
    } else if (sender == m_pReselectButton) {
        m_pCardLayer->unselectAll();
    } else if (sender == m_pHintButton) {
        onHint();
    } else if (sender == m_pOutButton) {
        outCard();
    } else if (sender == m_pDaoButton || sender == m_pFanDaoButton || sender == m_pNoDaoButton ||
               sender == m_pNoFanDaoButton) {
        // Dao and fandao both send the same doubling request, and the two no buttons send the same
        // refusal. The clock, the panel and the dao time-out are all cleared afterwards.
        const bool doubled = sender == m_pDaoButton || sender == m_pFanDaoButton;
        if (m_pActions) doubled ? m_pActions->sendDao() : m_pActions->sendNoDao();
        m_pTurnClocks[kOwnSeat]->stopAndHide();
        hideDaoPanel();
        unschedule(daoTimeoutSelector());
    }
}

// The leave flow goes through m_Leave. This layer passes itself twice, and onConfirmYes and
// onConfirmNo pass the answer back to it.
void DDZ_GameLayer::onLeave() { m_Leave.leave(m_pActions, this, this, kLeaveDialogZOrder); }

void DDZ_GameLayer::onConfirmYes() { m_Leave.answer(m_pActions, true); }

void DDZ_GameLayer::onConfirmNo() { m_Leave.answer(m_pActions, false); }

// Leaving the table empties both opponent panels and clears the board. The panels are cleared
// before resetTable, so its Opponents pass finds no users for them and clears their heads.
void DDZ_GameLayer::onChangeTable() {
    m_nTimeoutCount = 0;
    setRightUser(nullptr);
    setLeftUser(nullptr);
    resetTable(PanelReset::Opponents);
    m_pChangeTableButton->setVisible(false);
    // The report offered after the last game belongs to the table being left.
    unschedule(engine::scheduleSelector(&DDZ_GameLayer::hideDialogs));
    hideDialogs(0.0f);
    if (m_pActions) m_pActions->changeTable();
}

// The choice is stored under kSoundOnKey, so init finds it at the next start. Both volumes are
// then set to full or to zero together.
void DDZ_GameLayer::switchSound(bool on) {
    engine::UserDefault::getInstance()->setBoolForKey(kSoundOnKey, on);
    m_pSoundOnButton->setVisible(on);
    m_pSoundOffButton->setVisible(!on);
    // The click sounds before the volumes change.
    playTableEffect(kOutCardSound);
    const float volume = on ? 1.0f : 0.0f;
    sound::SimpleAudioEngine* audio = sound::SimpleAudioEngine::getInstance();
    audio->setEffectsVolume(volume);
    audio->setBackgroundMusicVolume(volume);
}

// ---- The treasure box ----

void DDZ_GameLayer::showTreasureBox(std::uint32_t playCount, std::uint32_t boxCount) {
    // The box stays disabled unless the target is reached. A zero m_TreasureBox[1] hides the box
    // and stops its glow.
    m_pBoxButton->setEnabled(false);
    if (logic().m_TreasureBox[1] == 0) {
        m_pBoxButton->setVisible(false);
        m_pBoxLabel->setVisible(false);
        playBoxAnimation(false);
        return;
    }
    // Once kBoxOpenedAll boxes are opened, the box is hidden. Below that, boxCount indexes
    // kBoxTargets.
    if (boxCount >= static_cast<std::uint32_t>(kBoxOpenedAll)) {
        m_pBoxButton->setVisible(false);
        m_pBoxLabel->setVisible(false);
        return;
    }
    m_pBoxButton->setVisible(true);
    m_pBoxLabel->setVisible(true);
    // The label shows the play count against the current target: with a target of 10, 7 plays show
    // "7/10" with the box disabled, and 10 plays enable it and start the glow.
    const std::uint32_t target = static_cast<std::uint32_t>(kBoxTargets[boxCount]);
    const bool claimable = playCount >= target;
    m_pBoxButton->setEnabled(claimable);
    char text[32];
    std::snprintf(text, sizeof text, "%d/%d", static_cast<int>(playCount),
                  static_cast<int>(target));
    m_pBoxLabel->setString(text);
    playBoxAnimation(claimable);
}

void DDZ_GameLayer::playBoxAnimation(bool on) { m_BoxGlow.play(on); }

// The claim is checked again against the locally held user. On success, the opened count rises
// before the request is sent and the box is redrawn for the next target. Otherwise a timed tip is
// shown.
void DDZ_GameLayer::onBoxClaim() {
    tagRoomUserInfo* own = getChairUser(m_dwOwnChair);
    if (!own) return;
    const std::uint32_t opened = own->dwBoxCount;
    if (opened < static_cast<std::uint32_t>(kBoxOpenedAll) &&
        own->dwPlayCount >= static_cast<std::uint32_t>(kBoxTargets[opened])) {
        ++own->dwBoxCount;
        playBoxAnimation(false);
        if (m_pActions) m_pActions->sendOpenTreasureBox(*own);
        showTreasureBox(own->dwPlayCount, own->dwBoxCount);
        return;
    }
    playBoxAnimation(false);
    showTip(this, kBoxTipText, kTipKindServerMessage);
    // placeTip moves the tip that showTip added under kTipTag to the top of the table and shrinks
    // it. removeBoxTip removes it again after kBoxTipSeconds.
    placeTip(getChildByTag(kTipTag));
    scheduleOnce(engine::scheduleSelector(&DDZ_GameLayer::removeBoxTip), kBoxTipSeconds);
}

void DDZ_GameLayer::removeBoxTip(float) { removeChildByTag(kTipTag); }

void DDZ_GameLayer::placeTip(engine::Node* tip) const {
    if (tip == nullptr) return;
    tip->setPosition(kTipPosition);
    tip->setScale(kTipScale);
}

// ---- The report ----

void DDZ_GameLayer::onReport() {
    // Any earlier dialog is removed first, so only one report dialog exists at a time. A failed
    // create leaves m_pReportDialog null, and the next report skips the removal.
    m_pReportButton->setVisible(false);
    if (m_pReportDialog) m_pReportDialog->removeFromParentAndCleanup(true);
    m_pReportDialog = DDZ_CAlertJuBaoZuoBi::create();
    if (!m_pReportDialog) return;
    addChild(m_pReportDialog, ReportCheatDialog::kZOrder);
    m_pReportDialog->setText(ReportCheatDialog::messageForPlayer(), m_pActions);
}

// Also a scheduler callback: onGameEnd schedules it so that the report button goes away after
// kReportButtonSeconds.
void DDZ_GameLayer::hideDialogs(float) {
    m_pReportButton->setVisible(false);
    if (m_pReportDialog) m_pReportDialog->hide();
}

// ---- The deal and the bidding ----

void DDZ_GameLayer::hideTurnClocks() {
    for (ClockSprite* clock : m_pTurnClocks) clock->stopAndHide();
}

// Only the first parameter is read. The hand is cleared and then refilled from the rule engine's
// sorted hand for the own chair. Dealing starts a game, so the ready row and the seats' marks go.
void DDZ_GameLayer::onSendCard(std::uint32_t ownChair, std::uint32_t) {
    m_bInGame = true;
    // A game has started: a readiness still pending from the last one would clear the new
    // hand, and so would the ready button.
    unschedule(autoReadySelector());
    m_pReadyButton->setVisible(false);
    hideTurnClocks();
    playTableEffect(kDealSound);
    for (DDZ_FaceLayer* face : m_pFaces) {
        face->getReadyMark()->setVisible(false);
        face->hideDaoMarks();
    }
    // The children are removed as well as the card list reset, so no card sprite from the last
    // hand stays on the layer.
    m_pCardLayer->removeAllChildrenWithCleanup(true);
    m_pCardLayer->setCards({});
    if (isChair(ownChair)) {
        logic().SortCard(static_cast<std::uint16_t>(ownChair));
        m_pCardLayer->setCards(logic().m_HandCardList[ownChair]);
    }
    showBaseCards(true);
}

// The three base cards are rebuilt on each call: face down at the deal, face up once the banker is
// known. Both opponents' counters are also set from the rule engine's hand sizes.
void DDZ_GameLayer::showBaseCards(bool faceDown) {
    const engine::Size panel = m_pBaseCardPanel->getContentSize();
    for (int i = 0; i < 3; ++i) {
        if (m_pBaseCards[i]) m_pBaseCards[i]->removeFromParent();
        m_pBaseCards[i] = CardSprite::create();
        if (!m_pBaseCards[i]) continue;
        CardSprite* card = m_pBaseCards[i];
        card->setCardId(logic().m_BaseCard[i]);
        card->setScale(kBaseCardScale);
        card->setAnchorPoint(engine::Vec2::ANCHOR_BOTTOM_LEFT);
        const engine::Size size = card->getContentSize();
        // Cards anchor at their bottom left, so half the scaled size is subtracted to centre each
        // card kBaseCardDx from the panel centre. For example, with a 100-point-wide card, the
        // middle card's left edge is at panel.width/2 - 32.5.
        card->setPosition(
            engine::Vec2(panel.width / 2.0f + kBaseCardDx[i] - size.width / 2.0f * kBaseCardScale,
                         panel.height / 2.0f - size.height / 2.0f * kBaseCardScale));
        m_pBaseCardPanel->addChild(card);
        card->setBack(faceDown);
    }
    for (Seat seat : {kLeftSeat, kRightSeat}) {
        const std::uint32_t chair = seat == kLeftSeat ? m_dwLeftChair : m_dwRightChair;
        if (isChair(chair))
            m_pCounters[seat]->setNumber(static_cast<int>(logic().m_HandCardList[chair].size()));
        m_pCounters[seat]->setVisible(true);
    }
}

// The multiple is 0 until the rule engine names a banker whose bid is at most kHighestBid, which
// leaves out kNoBid. A banker who bid 2 shows "2".
void DDZ_GameLayer::setBaseScore(std::int64_t baseScore) {
    m_lBaseScore = baseScore;
    m_pBaseScoreLabel->setString(numberText(baseScore));
    // The multiple is the banker's bid, once the rule engine knows the banker.
    int multiple = 0;
    const std::uint32_t banker = logic().m_Banker;
    if (isChair(banker) && logic().m_CallScore[banker] <= kHighestBid)
        multiple = logic().m_CallScore[banker];
    m_pMultipleLabel->setString(std::to_string(multiple));
}

// An opponent's turn to bid only starts their clock. The own turn starts the clock, arms the call
// time-out and picks the live buttons.
void DDZ_GameLayer::showCallScore(std::uint32_t chair) {
    hideTurnClocks();
    const Seat seat = seatOf(chair);
    if (seat == kLeftSeat || seat == kRightSeat) {
        m_pTurnClocks[seat]->restart(kCallSeconds);
        return;
    }
    if (seat != kOwnSeat) return;
    m_pTurnClocks[kOwnSeat]->restart(kCallSeconds);
    schedule(callTimeoutSelector(), static_cast<float>(kCallSeconds));
    m_pCallButtons[1]->setVisible(true);
    m_pCallButtons[2]->setVisible(true);
    m_pGreyCall1->setVisible(true);
    m_pGreyCall2->setVisible(true);

    // The highest bid so far ignores kNoBid entries.
    int highest = 0;
    for (std::uint8_t bid : logic().m_CallScore)
        if (bid != kNoBid) highest = std::max(highest, static_cast<int>(bid));
    const bool mustCall = logic().MustCallScore(static_cast<std::uint16_t>(m_dwOwnChair));
    m_pCallButtons[0]->setVisible(!mustCall);
    // Highest 0 offers pass, 1, 2 and 3. Highest 1 shows grey 1, live 2 and 3. Highest 2, or a
    // forced call, shows both greys; a forced call also hides pass. Bid 3 is never hidden here.
    if (highest != 2 && !mustCall) {
        if (highest == 1)
            m_pCallButtons[1]->setVisible(false);
        else
            m_pGreyCall1->setVisible(false);
        m_pGreyCall2->setVisible(false);
    } else {
        m_pCallButtons[1]->setVisible(false);
        m_pCallButtons[2]->setVisible(false);
    }
    m_pCallPanel->setVisible(true);
}

void DDZ_GameLayer::hideCallPanel() { m_pCallPanel->setVisible(false); }

// On time-out, a forced caller bids kHighestBid and anyone else passes with bid 0.
void DDZ_GameLayer::onCallScoreTimeout(float) {
    unschedule(callTimeoutSelector());
    m_pCallPanel->setVisible(false);
    const bool mustCall = logic().MustCallScore(static_cast<std::uint16_t>(m_dwOwnChair));
    if (m_pActions) m_pActions->sendCallScore(mustCall ? kHighestBid : 0);
}

// show false clears the seat's mark (kNone) instead of showing a bid. In both cases the seat's
// turn clock stops.
void DDZ_GameLayer::showCallFlag(std::uint8_t bid, std::uint32_t chair, bool show) {
    const Seat seat = seatOf(chair);
    if (seat == kNoSeat) return;
    m_pTurnClocks[seat]->stopAndHide();
    m_pCallFlags[seat]->showFlag(show ? bid : CallFlagLayer::kNone);
}

// ---- The banker and the doubling ----

void DDZ_GameLayer::onBankerDecided() {
    // Knowing the banker unlocks the hand for touches and shows both counters. The banker sound is
    // named from the voice digit and the banker's bid, with a bid of 0 when the chair is not
    // valid.
    m_dwBankerChair = logic().m_Banker;
    m_pCardLayer->getTouchListener()->setEnabled(true);
    m_pCounters[kLeftSeat]->setVisible(true);
    m_pCounters[kRightSeat]->setVisible(true);
    const int bid = isChair(m_dwBankerChair) ? logic().m_CallScore[m_dwBankerChair] : 0;
    char sound[64];
    std::snprintf(sound, sizeof sound, kBankerSoundPattern, voiceDigit(m_dwBankerChair), bid);
    playTableEffect(sound);
    hideTurnClocks();

    // Every non-banker seat gets the farmer icon and the banker's seat the landlord icon. The
    // chairs are in own, right, left order to match the seat index.
    const std::uint32_t chairs[3] = {m_dwOwnChair, m_dwRightChair, m_dwLeftChair};
    for (int seat = 0; seat < 3; ++seat)
        m_pFaces[seat]->setRoleIcon(chairs[seat] != m_dwBankerChair);
    const Seat bankerSeat = seatOf(m_dwBankerChair);
    if (bankerSeat != kNoSeat) {
        for (int seat = 0; seat < 3; ++seat) {
            if (const tagRoomUserInfo* user = getChairUser(chairs[seat]))
                m_pFaces[seat]->setHead(user->wFaceID);
        }
        // The banker's counter gets kBankerCount and the other opponent kDealtCount.
        // addBaseCardsToHand sets the same numbers when an opponent is the banker.
        for (Seat seat : {kLeftSeat, kRightSeat})
            m_pCounters[seat]->setNumber(seat == bankerSeat ? kBankerCount
                                                            : LeftCardNumber::kDealtCount);
    }
    // The base cards turn face up before the own banker's hand takes them, and the hand is laid
    // out again once after all three are added.
    showBaseCards(false);
    addBaseCardsToHand();
}

void DDZ_GameLayer::addBaseCardsToHand() {
    const Seat bankerSeat = seatOf(m_dwBankerChair);
    if (bankerSeat == kOwnSeat) {
        for (std::uint8_t card : logic().m_BaseCard) m_pCardLayer->addCards(card);
        m_pCardLayer->relayout();
    } else if (bankerSeat != kNoSeat) {
        const Seat other = bankerSeat == kLeftSeat ? kRightSeat : kLeftSeat;
        m_pCounters[bankerSeat]->setNumber(kBankerCount);
        m_pCounters[other]->setNumber(LeftCardNumber::kDealtCount);
    }
}

// In the first round, a non-banker gets the dao panel with its clock and time-out, and every seat
// sees the wait-for-farmers mark. In the redouble round, only the banker gets the fandao panel,
// and the mark changes to wait-for-banker. canDouble false only hides the panels.
void DDZ_GameLayer::showDaoButtons(std::uint32_t, bool canDouble, bool redouble) {
    hideDaoPanel();
    if (!canDouble) return;
    const bool ownBanker = m_dwBankerChair == m_dwOwnChair;
    if (!redouble) {
        if (!ownBanker) {
            m_pTurnClocks[kOwnSeat]->restart(kDaoSeconds);
            m_pDaoPanel->setVisible(true);
            m_pFanDaoPanel->setVisible(false);
            schedule(daoTimeoutSelector(), static_cast<float>(kDaoSeconds));
        }
        m_pWaitFarmer->setVisible(true);
        m_pWaitBanker->setVisible(false);
        return;
    }
    if (ownBanker) {
        m_pTurnClocks[kOwnSeat]->restart(kDaoSeconds);
        m_pDaoPanel->setVisible(false);
        m_pFanDaoPanel->setVisible(true);
        schedule(daoTimeoutSelector(), static_cast<float>(kDaoSeconds));
    }
    m_pWaitFarmer->setVisible(false);
    m_pWaitBanker->setVisible(true);
}

void DDZ_GameLayer::hideDaoPanel() {
    m_pDaoPanel->setVisible(false);
    m_pFanDaoPanel->setVisible(false);
}

// Running out of time counts as refusing: the panel and clock go, and a no is sent.
void DDZ_GameLayer::onDaoTimeout(float) {
    m_pTurnClocks[kOwnSeat]->stopAndHide();
    hideDaoPanel();
    unschedule(daoTimeoutSelector());
    if (m_pActions) m_pActions->sendNoDao();
}

// A nonzero m_DaoChoice shows the dao mark on a farmer's panel and the fandao mark on the banker's
// panel. An invalid chair shows neither.
void DDZ_GameLayer::showDaoFlags() {
    const std::uint32_t chairs[3] = {m_dwOwnChair, m_dwRightChair, m_dwLeftChair};
    for (int seat = 0; seat < 3; ++seat) {
        DDZ_FaceLayer* face = m_pFaces[seat];
        const std::uint32_t chair = chairs[seat];
        const bool doubled = isChair(chair) && logic().m_DaoChoice[chair] != 0;
        const bool banker = chair == m_dwBankerChair;
        face->getDaoMark()->setVisible(doubled && !banker);
        face->getFanDaoMark()->setVisible(doubled && banker);
    }
}

// ---- The turns ----

bool DDZ_GameLayer::isOwnTurnOpen() const { return m_bOwnTurn && m_pPlayPanel->isVisible(); }

void DDZ_GameLayer::hidePlayPanel() { m_pPlayPanel->setVisible(false); }

// lastOut of -1 fails isChair after the cast, so it counts as a lead, just as the own chair does.
// For example, with own chair 1: -1 leads, 1 leads, 0 follows.
bool DDZ_GameLayer::ownLeads() const {
    // The server names no play to beat (-1); one naming the own play is the same lead.
    const int lastOut = logic().m_LastOutPlayer;
    return !isChair(static_cast<std::uint32_t>(lastOut)) ||
           static_cast<std::uint32_t>(lastOut) == m_dwOwnChair;
}

// Without a scene, the hint state lives in m_HintFallback, so the hint cycle still works.
tagCardTypeInfo& DDZ_GameLayer::hintState() {
    return m_pActions ? m_pActions->getHintInfo() : m_HintFallback;
}

// An opponent's turn clears that seat's last play and mark and starts its clock. A chair matching
// no seat is only logged.
void DDZ_GameLayer::onPlayerTurn(std::uint32_t chair) {
    m_pWaitBanker->setVisible(false);
    m_pWaitFarmer->setVisible(false);
    hideTurnClocks();
    const Seat seat = seatOf(chair);
    if (seat == kLeftSeat || seat == kRightSeat) {
        m_pOutAreas[seat]->removeAllChildrenWithCleanup(true);
        m_pTurnClocks[seat]->restart(kPlaySeconds);
        m_pCallFlags[seat]->showFlag(CallFlagLayer::kNone);
        return;
    }
    if (seat != kOwnSeat) {
        engine::log("出牌椅子号错误 %d", static_cast<int>(chair));
        return;
    }
    m_bOwnTurn = true;
    m_pOutAreas[kOwnSeat]->removeAllChildrenWithCleanup(true);
    if (m_bHosting) {
        playOwnTurnHosted();
        return;
    }
    // After kTimeoutsBeforeShortClock time-outs in a row, the own clock drops to
    // kShortPlaySeconds. Any action button, hosting change, ready or table change resets the
    // count.
    const int seconds =
        m_nTimeoutCount >= kTimeoutsBeforeShortClock ? kShortPlaySeconds : kPlaySeconds;
    schedule(playTimeoutSelector(), static_cast<float>(seconds));
    m_pTurnClocks[kOwnSeat]->restart(seconds);
    m_pCallFlags[kOwnSeat]->showFlag(CallFlagLayer::kNone);
    // The hint cycle restarts each own turn, and pass is hidden while leading because a lead
    // cannot pass.
    hintState() = tagCardTypeInfo();
    m_pPassButton->setVisible(!ownLeads());
    m_pPlayPanel->setVisible(true);
}

// Hosting plays the first hint when one exists. When none exists, autoPlay has already passed, and
// a lead then selects the last card and tries to play it.
void DDZ_GameLayer::playOwnTurnHosted() {
    if (autoPlay()) {
        outCard();
    } else if (ownLeads()) {
        m_pCardLayer->selectLast();
        outCard();
    }
}

// The play is accepted only from the current player, with a nonempty selection held in hand and of
// a known type. A lead needs a valid type, and a follow must beat the last play's type.
void DDZ_GameLayer::outCard() {
    if (!m_bOwnTurn) return;
    unschedule(playTimeoutSelector());
    DDZ_GameLogic& rules = logic();
    const std::vector<int> selected = m_pCardLayer->getSelectedCards();
    const auto own = static_cast<std::uint16_t>(m_dwOwnChair);
    bool accepted = rules.m_CurrentPlayer == static_cast<std::int16_t>(own) && !selected.empty() &&
                    rules.HasCards(own, selected) &&
                    DDZ_GameLogic::GetCardType(selected).type != DDZ_CardType::CardTypeNothing;
    if (accepted) {
        if (ownLeads()) {
            accepted = DDZ_GameLogic::IsValidCardType(selected);
        } else {
            const tagCardTypeInfo last =
                DDZ_GameLogic::GetCardType(rules.m_LastOutCard[rules.m_LastOutPlayer]);
            accepted = last.type != DDZ_CardType::CardTypeNothing &&
                       DDZ_GameLogic::CompareCard(selected, last);
        }
    }
    // A rejected play keeps the turn and panel open and shows the rule error. The play time-out
    // was already cancelled above.
    if (!accepted) {
        showRuleError();
        return;
    }
    m_bOwnTurn = false;
    m_pPlayPanel->setVisible(false);
    m_pCardLayer->removeCards();
    if (m_pActions) m_pActions->sendOutCard(selected);
}

// The time-out is cancelled before the turn check, so a pass outside the own turn still stops any
// pending time-out.
void DDZ_GameLayer::passCard() {
    unschedule(playTimeoutSelector());
    if (!m_bOwnTurn) return;
    m_bOwnTurn = false;
    m_pPlayPanel->setVisible(false);
    if (m_pActions) m_pActions->sendPassCard();
}

// When leading, the first-play search is used. When following, the first hint beats the table, and
// each later press searches above the last hint. If that search finds nothing valid or nothing
// that beats the table, the cycle starts again from the table's play.
std::vector<int> DDZ_GameLayer::hintCandidates() {
    DDZ_GameLogic& rules = logic();
    const auto own = static_cast<std::uint16_t>(m_dwOwnChair);
    if (ownLeads()) return rules.SearchFirstOutCard(own);
    const tagCardTypeInfo target =
        DDZ_GameLogic::GetCardType(rules.m_LastOutCard[rules.m_LastOutPlayer]);
    tagCardTypeInfo& hint = hintState();
    std::vector<int> candidates;
    if (hint.type == DDZ_CardType::CardTypeNothing) {
        candidates = rules.SearchOutCard(own, target);
    } else {
        candidates = rules.SearchOutCard(own, hint);
        hint = DDZ_GameLogic::GetCardType(candidates);
        if (hint.type == DDZ_CardType::CardTypeNothing ||
            !DDZ_GameLogic::CompareCard(candidates, target))
            candidates = rules.SearchOutCard(own, target);
    }
    hint = DDZ_GameLogic::GetCardType(candidates);
    return candidates;
}

// Without a candidate, the hint passes the turn. Otherwise it only selects the cards and leaves
// the play to the player.
void DDZ_GameLayer::onHint() {
    const std::vector<int> candidates = hintCandidates();
    if (candidates.empty())
        passCard();
    else
        m_pCardLayer->selectCards(candidates);
}

bool DDZ_GameLayer::autoPlay() {
    const std::vector<int> candidates = hintCandidates();
    if (candidates.empty()) {
        passCard();
        return false;
    }
    m_pCardLayer->selectCards(candidates);
    return true;
}

// Each time-out adds to the run that shortens later clocks. A lead plays the last card and a
// follow passes.
void DDZ_GameLayer::onPlayTimeout(float) {
    ++m_nTimeoutCount;
    unschedule(playTimeoutSelector());
    if (ownLeads()) {
        m_pCardLayer->selectLast();
        outCard();
    } else {
        passCard();
    }
}

// The error hides again after kRuleErrorSeconds, and hideRuleError unschedules itself so that it
// runs only once.
void DDZ_GameLayer::showRuleError() {
    m_pRuleError->setVisible(true);
    schedule(engine::scheduleSelector(&DDZ_GameLayer::hideRuleError), kRuleErrorSeconds);
}

void DDZ_GameLayer::hideRuleError(float) {
    unschedule(engine::scheduleSelector(&DDZ_GameLayer::hideRuleError));
    m_pRuleError->setVisible(false);
}

// Turning hosting on locks the hand and, if the own play panel is open, plays the current turn at
// once.
void DDZ_GameLayer::toggleHosting() {
    if (m_bHosting) {
        cancelHosting();
        return;
    }
    m_bHosting = true;
    m_pCancelHostingButton->setVisible(true);
    m_pCardLayer->getTouchListener()->setEnabled(false);
    if (m_pPlayPanel->isVisible()) playOwnTurnHosted();
}

void DDZ_GameLayer::cancelHosting() {
    m_pCardLayer->getTouchListener()->setEnabled(true);
    m_bHosting = false;
    m_pCancelHostingButton->setVisible(false);
}

// The passing seat shows the not-out mark. If the rule engine has no last player after the pass,
// the round has restarted and all marks are cleared before the next turn opens.
void DDZ_GameLayer::onPassCard(std::uint32_t chair) {
    const Seat seat = seatOf(chair);
    if (seat == kOwnSeat) m_pPlayPanel->setVisible(false);
    char sound[64];
    std::snprintf(sound, sizeof sound, kPassSoundPattern, voiceDigit(chair));
    playTableEffect(sound);
    if (seat != kNoSeat) m_pCallFlags[seat]->showFlag(CallFlagLayer::kNotOut);
    if (logic().m_LastOutPlayer < 0)
        for (CallFlagLayer* flag : m_pCallFlags) flag->showFlag(CallFlagLayer::kNone);
    onPlayerTurn(static_cast<std::uint16_t>(logic().m_CurrentPlayer));
}

// The last play is copied from the rule engine and shown in the seat's mode. An opponent's counter
// drops by the number of cards played, for example 17 - 3 = 14. The own hand lost its cards in
// outCard.
void DDZ_GameLayer::onOutCard(std::uint32_t chair) {
    const Seat seat = seatOf(chair);
    m_OutCards.clear();
    if (isChair(chair)) m_OutCards = logic().m_LastOutCard[chair];
    const int count = static_cast<int>(m_OutCards.size());
    switch (seat) {
        case kLeftSeat:
            m_pOutAreas[kLeftSeat]->removeAllChildrenWithCleanup(true);
            m_pOutAreas[kLeftSeat]->showCards(m_OutCards, DDZ_OutCardArea::kLeftMode);
            m_pCounters[kLeftSeat]->subtractNumber(count);
            break;
        case kRightSeat:
            m_pOutAreas[kRightSeat]->removeAllChildrenWithCleanup(true);
            m_pOutAreas[kRightSeat]->showCards(m_OutCards, DDZ_OutCardArea::kRightMode);
            m_pCounters[kRightSeat]->subtractNumber(count);
            break;
        case kOwnSeat:
            m_pPlayPanel->setVisible(false);
            m_pOutAreas[kOwnSeat]->removeAllChildrenWithCleanup(true);
            m_pOutAreas[kOwnSeat]->showCards(m_OutCards, DDZ_OutCardArea::kOwnMode);
            break;
        default:
            break;
    }
    playTableEffect(kOutCardSound);
    onPlayerTurn(static_cast<std::uint16_t>(logic().m_CurrentPlayer));
}

// ---- Between games ----

void DDZ_GameLayer::hideReadyButton() { m_pReadyButton->setVisible(false); }

void DDZ_GameLayer::showReadyButtons() {
    m_pReadyButton->setVisible(true);
    m_pChangeTableButton->setVisible(true);
}

void DDZ_GameLayer::setChangeTableButtonVisible(bool visible) {
    m_pChangeTableButton->setVisible(visible);
}

// Reads only valid chairs and nonempty rows. The cards are stably sorted with the rule engine's
// order, so equal keys keep their end-record order.
void DDZ_GameLayer::showRemainingCards(Seat seat, int mode, const classic::tagGameEndInfo& end) {
    const std::uint32_t chair = seat == kLeftSeat ? m_dwLeftChair : m_dwRightChair;
    if (!isChair(chair)) return;
    m_OutCards = endRemainingCards(end, chair);
    if (m_OutCards.empty()) return;
    // The hand takes the place of the seat's last play: laid over it, the two rows would read
    // as one.
    m_pOutAreas[seat]->removeAllChildrenWithCleanup(true);
    std::stable_sort(m_OutCards.begin(), m_OutCards.end(), [](int a, int b) {
        return DDZ_GameLogic::MySortCard(static_cast<unsigned char>(a),
                                         static_cast<unsigned char>(b));
    });
    m_pOutAreas[seat]->showCards(m_OutCards, mode);
}

// Every game-state control and timer is cleared first, whether or not the player stays. A leaving
// player then gets a full reset and nothing else.
void DDZ_GameLayer::onGameEnd(const classic::tagGameEndInfo& end, bool leaving) {
    m_bInGame = false;
    m_bHosting = false;
    m_pCancelHostingButton->setVisible(false);
    m_pCardLayer->getTouchListener()->setEnabled(false);
    // A selection left from the last turn means nothing now, and raised cards would reach the
    // ready row.
    m_pCardLayer->unselectAll();
    hideTurnClocks();
    for (DDZ_FaceLayer* face : m_pFaces) face->resetRole();
    m_bOwnTurn = false;
    m_pPlayPanel->setVisible(false);
    hideDaoPanel();
    m_pCallPanel->setVisible(false);
    unschedule(autoReadySelector());
    // A time-out left from the game would count against the player in the next one.
    unschedule(callTimeoutSelector());
    unschedule(daoTimeoutSelector());
    unschedule(playTimeoutSelector());
    if (leaving) {
        resetTable(PanelReset::All);
        return;
    }

    // The ready row stands where the own last play lies; the hand is over, and the score
    // change tells how it went.
    m_pOutAreas[kOwnSeat]->removeAllChildrenWithCleanup(true);
    // The automatic readiness fires after kAutoReadySeconds unless the player is ready sooner.
    // onUserReady unschedules it in both cases.
    showReadyButtons();
    scheduleOnce(autoReadySelector(), kAutoReadySeconds);
    showRemainingCards(kLeftSeat, DDZ_OutCardArea::kLeftMode, end);
    showRemainingCards(kRightSeat, DDZ_OutCardArea::kRightMode, end);
    const std::uint32_t chairs[3] = {m_dwOwnChair, m_dwRightChair, m_dwLeftChair};
    for (int seat = 0; seat < 3; ++seat)
        if (isChair(chairs[seat])) m_pFaces[seat]->showScoreChange(end.lScore[chairs[seat]]);

    // When m_TreasureBox[0] is nonzero, the report button shows. Any earlier hide timer is
    // replaced, so the button lasts a full kReportButtonSeconds from this game.
    if (logic().m_TreasureBox[0] != 0) {
        if (m_pActions) m_pActions->setReportUserId(m_dwOwnUserId);
        m_pReportButton->setVisible(true);
        const engine::ScheduleSelector hide = engine::scheduleSelector(&DDZ_GameLayer::hideDialogs);
        unschedule(hide);
        scheduleOnce(hide, kReportButtonSeconds);
    }
    // Only a game with a nonzero own score change counts as played, and the box is redrawn with
    // the new count.
    if (tagRoomUserInfo* own = getChairUser(m_dwOwnChair)) {
        if (isChair(m_dwOwnChair) && end.lScore[m_dwOwnChair] != 0) ++own->dwPlayCount;
        showTreasureBox(own->dwPlayCount, own->dwBoxCount);
    }
    GlobalUserData::Instance()->m_dwStatus = kStatusSeated;
}

// Clears the board in every case. The panels choose which heads are reloaded: None keeps them,
// Opponents reloads the two side seats, and All includes the own seat. A seat without a user is
// cleared.
void DDZ_GameLayer::resetTable(PanelReset panels) {
    m_pMultipleLabel->setString("0");
    m_dwBankerChair = kNoBanker;
    for (CardSprite*& card : m_pBaseCards) {
        if (card) card->removeFromParent();
        card = nullptr;
    }
    m_OutCards.clear();
    m_pCardLayer->removeAllChildrenWithCleanup(true);
    m_pCardLayer->setCards({});
    m_pCounters[kLeftSeat]->setVisible(false);
    m_pCounters[kRightSeat]->setVisible(false);

    if (panels != PanelReset::None) {
        std::vector<Seat> seats;
        if (panels == PanelReset::All) seats.push_back(kOwnSeat);
        seats.push_back(kLeftSeat);
        seats.push_back(kRightSeat);
        const std::uint32_t chairs[3] = {m_dwOwnChair, m_dwRightChair, m_dwLeftChair};
        for (Seat seat : seats) {
            if (const tagRoomUserInfo* user = getChairUser(chairs[seat]))
                m_pFaces[seat]->setHead(user->wFaceID);
            else
                m_pFaces[seat]->clear();
        }
    }
    for (DDZ_OutCardArea* area : m_pOutAreas) area->removeAllChildrenWithCleanup(true);
    for (DDZ_FaceLayer* face : m_pFaces) {
        face->hideDaoMarks();
        face->getReadyMark()->setVisible(false);
        face->hideScoreChange();
    }
    for (CallFlagLayer* flag : m_pCallFlags) flag->showFlag(CallFlagLayer::kNone);
    m_pWaitBanker->setVisible(false);
    m_pWaitFarmer->setVisible(false);
}

// Also the automatic readiness callback. It clears the board and any pending report, and it sends
// readiness. If the right opponent is already ready, the change-table button goes.
void DDZ_GameLayer::onUserReady(float) {
    engine::log("game ready!");
    m_nTimeoutCount = 0;
    unschedule(autoReadySelector());
    m_pReadyButton->setVisible(false);
    unschedule(engine::scheduleSelector(&DDZ_GameLayer::hideDialogs));
    m_pReportButton->setVisible(false);
    resetTable(PanelReset::All);
    if (m_pActions) m_pActions->sendUserReady();
    const tagRoomUserInfo* right = getChairUser(m_dwRightChair);
    if (right && right->cbUserStatus == kStatusReady) {
        engine::log("hideChangeTable");
        m_pChangeTableButton->setVisible(false);
    }
}

// Shows the chair's last play only when its m_CallFlag entry is 1. The cards go to that chair's
// seat area in the given mode.
void DDZ_GameLayer::showLastPlay(std::uint32_t chair, int mode) {
    if (!isChair(chair) || logic().m_CallFlag[chair] != 1) return;
    m_OutCards = logic().m_LastOutCard[chair];
    m_pOutAreas[seatOf(chair)]->showCards(m_OutCards, mode);
}

// Rebuilds the table from the rule engine's state: the banker, role icons, dao marks, heads and
// face-up base cards. Then it shows the last plays of the seats other than the current player;
// when it is the own turn, these are shown only when the player is following.
void DDZ_GameLayer::restoreTable() {
    m_pChangeTableButton->setVisible(false);
    m_dwBankerChair = logic().m_Banker;
    m_pCardLayer->getTouchListener()->setEnabled(true);
    hideTurnClocks();

    // The role icons only once there is a banker: a game restored while bidding has none,
    // and every seat would show a farmer.
    if (seatOf(m_dwBankerChair) != kNoSeat) {
        const std::uint32_t chairs[3] = {m_dwOwnChair, m_dwRightChair, m_dwLeftChair};
        for (int seat = 0; seat < 3; ++seat)
            m_pFaces[seat]->setRoleIcon(chairs[seat] != m_dwBankerChair);
    }
    showDaoFlags();
    refreshHeads();
    showBaseCards(false);

    const auto current = static_cast<std::uint16_t>(logic().m_CurrentPlayer);
    switch (seatOf(current)) {
        case kOwnSeat:
            if (!ownLeads()) {
                showLastPlay(m_dwRightChair, DDZ_OutCardArea::kRightMode);
                showLastPlay(m_dwLeftChair, DDZ_OutCardArea::kLeftMode);
            }
            break;
        case kRightSeat:
            showLastPlay(m_dwOwnChair, DDZ_OutCardArea::kOwnMode);
            showLastPlay(m_dwLeftChair, DDZ_OutCardArea::kLeftMode);
            break;
        case kLeftSeat:
            showLastPlay(m_dwOwnChair, DDZ_OutCardArea::kOwnMode);
            showLastPlay(m_dwRightChair, DDZ_OutCardArea::kRightMode);
            break;
        default:
            break;
    }
}
