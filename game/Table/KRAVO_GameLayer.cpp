/*
 * Builds the regional table's scene layer and keeps it in step with the round: the scene calls in
 * with seats, users, deals, turns and the end of a hand, and the layer answers through m_pActions.
 * Seats are screen positions and chairs are the rules' player numbers; m_SeatChairs maps seats to
 * chairs from the own chair, and seatOf maps back. Hand state lives in the KRAVO_GameLogic
 * singleton, which this layer reads and partly writes (own hand, hints, banker). Each own turn
 * arms a timer that sends a default answer, and each way out of the turn unschedules it.
 */
#include "game/Table/KRAVO_GameLayer.h"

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
#include "game/Rules/KRAVO_GameLogic.h"
#include "game/Table/CallFlagLayer.h"
#include "game/Table/CardLayer.h"
#include "game/Table/CardRows.h"
#include "game/Table/ClockSprite.h"
#include "game/Table/KRAVO_CAlertJuBaoZuoBi.h"
#include "game/Table/KRAVO_FaceLayer.h"
#include "game/Table/KRAVO_MingCardArea.h"
#include "game/Table/KRAVO_OutCardArea.h"
#include "game/Table/RegionalTableActions.h"
#include "game/Table/TableArt.h"
#include "game/Table/TableSound.h"

namespace {

using TextureResType = engine::ui::Widget::TextureResType;
using TouchEventType = engine::ui::Widget::TouchEventType;
using Seat = KRAVO_GameLayer::Seat;

// The side clocks show the off-line mark, never the telephone one.
constexpr bool kOfflineMark = true;

// Chair numbers run 0..kChairCount-1; isChair checks that range and updateSeatChairs wraps by it.
constexpr int kChairCount = KRAVO_GameLogic::GAME_PLAYER;

// ---- Pictures and places (design points on the 960 × 640 window; W × H the window) ----
constexpr const char* kBackgroundFile = "ui/bg/kravo_playingbg.png";
constexpr const char* kHelpPageFile = "ui/bg/kravo_help_bg.png";
// The box bar is centred on its position and shared with the classic table, whose glow and
// label fix where its chest and capsule lie: the glow stands over the chest, 170 points from
// the bar's left edge, and the counter starts 50 points in, as the classic label does. Placed
// 20 points left of the bar's centre, the counter would run under the chest from its fourth
// character on ("1/10").
const engine::Vec2 kGlowFromBarLeft(170.0f, 8.0f);
// Measured from the bar's left edge (boxBarLeft), so the counter follows the bar whatever its
// width and anchor.
constexpr float kBoxCounterFromBarLeft = 50.0f;

constexpr const char* kScoreDigits = "fonts/gamescore.png";
constexpr int kScoreDigitWidth = 18;
constexpr int kScoreDigitHeight = 23;

// Panels: own, then offsets from the window's right and top edges.
const engine::Vec2 kOwnFacePosition(12.0f, 148.0f);
constexpr float kRightFaceFromRight = 101.0f;
// Side panels are placed from the window's edges: on the 960 × 640 design window the right panel
// stands at (859, 309) and the left at (12, 309).
constexpr float kSideFaceBelowTop = 331.0f;
constexpr float kTopFaceX = 158.0f;
// On the design window the top panel stands at (158, 419).
constexpr float kTopFaceBelowTop = 221.0f;
constexpr float kLeftFaceX = 12.0f;
const engine::Vec2 kRightScoreBase(-30.0f, 0.0f);
// The top seat's score change rises right of the left seat's nickname and coins (their boxes
// end at x 176), which from the panel's own edge (158) it crossed on its way up.
const engine::Vec2 kTopScoreBase(18.0f, 0.0f);
// Bid marks.
const engine::Vec2 kOwnFlagPosition(442.0f, 200.0f);
// On the design window the right seat's bid mark stands at (742, 330), the left's at (214, 330)
// and the top's at (359, 438).
constexpr float kRightFlagFromRight = 218.0f;
constexpr float kSideFlagBelowTop = 310.0f;
constexpr float kLeftFlagX = 214.0f;
constexpr float kTopFlagX = 359.0f;
constexpr float kTopFlagBelowTop = 202.0f;
// Turn clocks (own, left, top, right) and side clocks.
const engine::Vec2 kOwnClockPosition(180.0f, 214.0f);
const engine::Vec2 kLeftClockPosition(200.0f, 360.0f);
const engine::Vec2 kTopClockPosition(360.0f, 480.0f);
const engine::Vec2 kRightClockPosition(760.0f, 360.0f);
constexpr float kLeftSideClockX = 57.0f;
// The left and right side clocks stand 285 below the top, y 355 on the design window; the own seat
// has no side clock.
constexpr float kSideClockBelowTop = 285.0f;
constexpr float kTopSideClockX = 203.0f;
constexpr float kTopSideClockBelowTop = 174.0f;
constexpr float kRightSideClockFromRight = 56.0f;
// The box and its counter, 16 points under the bar's middle. The bar stands under the banker's
// open hand (small cards from 530, to x 747), which at 526 ran into its left end; the glow
// over its chest leaves it no room to the right.
const engine::Vec2 kBoxPosition(840.0f, 502.0f);
constexpr float kBoxCounterY = 486.0f;
// The answer panels and the gap between their buttons.
const engine::Vec2 kCallPanelPosition(280.0f, 240.0f);
// Call buttons 0..3 and the four play buttons sit 180 apart from their panel's origin, x 0, 180,
// 360 and 540, so from x 280 to 820 on the window.
constexpr float kCallStep = 180.0f;
// The yes/no answer panels start 100 left of the middle, x 380 on a 960 window, with their second
// button 200 further right at 580.
constexpr float kAnswerPanelFromMiddle = 100.0f;
constexpr float kAnswerPanelY = 240.0f;
constexpr float kAnswerStep = 200.0f;
const engine::Vec2 kSoundPanelPosition(76.0f, 480.0f);
// Other places.
constexpr float kRuleErrorY = 100.0f;
const engine::Vec2 kBaseScorePosition(814.0f, 583.0f);
constexpr float kMenuY = 584.0f;
constexpr float kLeaveX = 110.0f;
constexpr float kHostingX = 186.0f;
constexpr float kHelpX = 260.0f;
// The middle of the table is the one place a hand of 27 (which spans the window), the answer
// row (top edge 271) and every seat's cards and marks leave free: the cancel-hosting button
// stands there just above the own played cards (top edge 285), where at 100 it covered the
// middle of the hand, and boxed tips (the box's, the gift's) stand small above it, under the
// top seat's bid mark (from 410), instead of the middle of the window, where they covered the
// play buttons while the player's clock ran.
constexpr float kCancelHostingY = 306.0f;
const engine::Vec2 kTipPosition(480.0f, 367.0f);
// Applied by placeTip to the tip node after showTip has made it.
constexpr float kTipScale = 0.5f;
const engine::Vec2 kHelpPagePosition(480.0f, 300.0f);
constexpr int kCancelHostingZOrder = 5;
constexpr int kHelpPageZOrder = 10;
constexpr float kRuleMarkY = 602.0f;
constexpr float kReadyFromMiddle = 100.0f;
constexpr float kReadyY = 180.0f;
// The report button shows only in the seconds after a hand, when the banker's open hand (up to
// 33 small cards from the top middle) is still in view: at the top it covered the open hand from
// its fourteenth card. It stands in the middle above the ready row instead, which the own last
// play has left by then, clear of the other seats' remaining cards.
constexpr float kReportY = 242.0f;

// Z orders of the layer's children.
constexpr int kBackgroundZOrder = -1;
constexpr int kPanelZOrder = 1;
constexpr int kMarkZOrder = 10;
// Order of what the layer adds: answer panels (1) under bid marks and the glow (10), those under
// seat panels and clocks (20), score changes (30), then the menu (50); children added without a z
// order sit at 0.
constexpr int kSeatZOrder = 20;
// The seats' score changes float over every seat's cards, marks and clocks, yet under the menu
// (with its help page) and the dialogs.
constexpr int kScoreChangeZOrder = 30;
constexpr int kMenuZOrder = 50;

// Settings.
constexpr const char* kSoundSetFlagKey = "soundSetFlag";
constexpr const char* kSoundOnKey = "soundon";
// Sound clips by id: voices 0..18, 23 and 24 (in the chosen voice), effects 19..22.
constexpr const char* kManVoicePattern = "kravo_sound/man_%d.mp3";
constexpr const char* kWomanVoicePattern = "kravo_sound/wm_%d.mp3";
constexpr const char* kEffectPattern = "kravo_sound/%d.wav";
constexpr int kFirstEffect = 19;
constexpr int kLastEffect = 22;
constexpr int kLastSoundId = 24;

// Room statuses.
constexpr std::uint8_t kStatusSeated = 2;
constexpr std::uint8_t kStatusReady = 3;

// A call entry still at 255 is skipped when the highest call is sought.
constexpr std::uint8_t kNoCall = 255;
constexpr int kHighestCall = 3;
// Panel roles: none before the banker is known, then the banker's and the farmers'.
constexpr int kRoleNone = 0;
constexpr int kRoleBanker = 1;
constexpr int kRoleFarmer = 2;
// The treasure box: the targets by boxes taken today, and how many there are.
constexpr std::uint32_t kBoxTargets[] = {10, 25, 50};
constexpr std::uint32_t kBoxesPerDay = 3;
// A face-up card id of 52 or 53 lights the mw rule mark.
constexpr int kJokerLow = 52;
constexpr int kJokerHigh = 53;

// The timers name methods through the view base classes; schedule and unschedule must receive the
// same selector, so each timer has one function that builds it.
engine::ScheduleSelector autoReadySelector() {
    return engine::scheduleSelector(&RoomTableView::onUserReady);
}
engine::ScheduleSelector callTimeoutSelector() {
    return engine::scheduleSelector(&RegionalTableView::onCallTimeout);
}
engine::ScheduleSelector tandaTimeoutSelector() {
    return engine::scheduleSelector(&RegionalTableView::onTandaTimeout);
}
engine::ScheduleSelector baoDaoTimeoutSelector() {
    return engine::scheduleSelector(&RegionalTableView::onBaoDaoTimeout);
}
engine::ScheduleSelector daTimeoutSelector() {
    return engine::scheduleSelector(&RegionalTableView::onDaTimeout);
}
engine::ScheduleSelector playTimeoutSelector() {
    return engine::scheduleSelector(&RegionalTableView::onPlayTimeout);
}
engine::ScheduleSelector ruleErrorSelector() {
    return engine::scheduleSelector(&KRAVO_GameLayer::hideRuleError);
}
engine::ScheduleSelector reportSelector() {
    return engine::scheduleSelector(&KRAVO_GameLayer::hideReportDialog);
}

// All hand state is read from and written to this one rules object, shared with the scene;
// resetTable and onSendCard reset parts of it.
KRAVO_GameLogic& logic() { return KRAVO_GameLogic::Instance(); }

// Chairs held as uint32 are cast to int32 before this check, so a value wrapped from a negative
// number fails as negative.
bool isChair(std::int32_t chair) { return chair >= 0 && chair < kChairCount; }

std::string numberText(std::int64_t value) {
    char text[32];
    // Enough for any int64_t with its sign; used for coins and the base score.
    std::snprintf(text, sizeof text, "%" PRId64, value);
    return text;
}

// An empty node in place of art that is missing, so no pointer of the table is ever null.
engine::Sprite* pictureOrEmpty(const char* file) {
    // A failed load is logged and an empty sprite takes its place, so init goes on and the
    // background slot still gets a node.
    if (engine::Sprite* sprite = engine::Sprite::create(file)) return sprite;
    engine::log("KRAVO_GameLayer: '%s' cannot be loaded, an empty node stands in", file);
    return engine::Sprite::create();
}

// A bare widget at the given position; the call, answer, sound and action rows are each built on
// one so a single setVisible shows or hides the row.
engine::ui::Widget* panelWidget(const engine::Vec2& position) {
    engine::ui::Widget* panel = engine::ui::Widget::create();
    panel->setPosition(position);
    return panel;
}

}  // namespace

KRAVO_GameLayer* KRAVO_GameLayer::create() {
    auto* layer = new (std::nothrow) KRAVO_GameLayer();
    if (layer && layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

KRAVO_GameLayer::~KRAVO_GameLayer() = default;

// ---- Building ----

engine::ui::Button* KRAVO_GameLayer::makeButton(const char* normal, const char* pressed,
                                                const char* disabled, bool handled) {
    // Buttons made with handled false get no listener, so a tap on a grey call face does nothing.
    // Every handled button reports to onButtonTouch, which picks the action by comparing the
    // sender with the stored pointers.
    engine::ui::Button* button = createFrameButton(normal, pressed, disabled);
    if (handled) {
        button->addTouchEventListener(
            [this](engine::Ref* sender, TouchEventType type) { onButtonTouch(sender, type); });
    }
    return button;
}

bool KRAVO_GameLayer::init() {
    if (!engine::Layer::init()) return false;
    // A banker of -1 is no chair, so roleMarkOf shows no roles until the rules name a banker.
    logic().m_Banker = -1;
    m_bInGame = false;
    m_bHosting = false;

    engine::Sprite* background = pictureOrEmpty(kBackgroundFile);
    background->setAnchorPoint(engine::Vec2::ANCHOR_BOTTOM_LEFT);
    background->setPosition(engine::Vec2::ZERO);
    addChild(background, kBackgroundZOrder);

    // Later builders read what earlier ones made: buildBox places the glow from the box button,
    // and applySoundSetting below needs the buttons from buildSoundPanel.
    buildSeats();
    buildBox();
    buildAnswerPanels();
    buildSoundPanel();
    buildActionPanel();
    buildAreas();
    buildMenu();
    buildRuleMarks();
    buildBetweenHands();

    m_bCanPlay = false;
    engine::UserDefault* settings = engine::UserDefault::getInstance();
    // "soundon" is shared with the classic table and applying the choice writes it back, so
    // the choice must agree with it: sound off is silence whatever the stored voice; sound on
    // with no voice chosen yet (or silence chosen here before the sound was switched on again
    // elsewhere) is the man's voice, so a visit here never mutes the other game by itself.
    m_SoundSetFlag = settings->getIntegerForKey(kSoundSetFlagKey, kSoundSilent);
    // Worked cases: soundon false gives silence whatever was stored; soundon true with nothing
    // stored reads the default kSoundSilent and turns it into the man's voice; soundon true with
    // the woman stored keeps the woman.
    if (!settings->getBoolForKey(kSoundOnKey, true))
        m_SoundSetFlag = kSoundSilent;
    else if (m_SoundSetFlag == kSoundSilent)
        m_SoundSetFlag = kSoundMan;
    applySoundSetting();
    return true;
}

void KRAVO_GameLayer::buildSeats() {
    const engine::Size window = engine::Director::getInstance()->getWinSize();
    // Indexed by seat value, so the entries stand in the order own, right, top, left.
    const engine::Vec2 facePositions[kSeatCount] = {
        kOwnFacePosition,
        engine::Vec2(window.width - kRightFaceFromRight, window.height - kSideFaceBelowTop),
        engine::Vec2(kTopFaceX, window.height - kTopFaceBelowTop),
        engine::Vec2(kLeftFaceX, window.height - kSideFaceBelowTop)};
    for (int seat : {kOwnSeat, kRightSeat, kTopSeat, kLeftSeat}) {
        KRAVO_FaceLayer* face = KRAVO_FaceLayer::create();
        face->setSeatIndex(seat);
        // Only the right and top seats move their score base; own and left keep the zero base set
        // in the panel's init.
        if (seat == kRightSeat) face->setScoreBase(kRightScoreBase);
        if (seat == kTopSeat) face->setScoreBase(kTopScoreBase);
        // relayout runs once the seat is known, so the extras start on the seat's side before any
        // setter runs.
        face->relayout();
        face->setPosition(facePositions[seat]);
        addChild(face, kSeatZOrder);
        // The score change leaves the panel for this layer at z 30, above the panels' 20, so it
        // draws over every seat's cards, marks and clocks.
        face->liftScoreChange(this, kScoreChangeZOrder);
        m_pFaces[seat] = face;
    }

    const engine::Vec2 flagPositions[kSeatCount] = {
        kOwnFlagPosition,
        engine::Vec2(window.width - kRightFlagFromRight, window.height - kSideFlagBelowTop),
        engine::Vec2(kTopFlagX, window.height - kTopFlagBelowTop),
        engine::Vec2(kLeftFlagX, window.height - kSideFlagBelowTop)};
    for (int seat : {kOwnSeat, kRightSeat, kLeftSeat, kTopSeat}) {
        m_pCallFlags[seat] = CallFlagLayer::create();
        m_pCallFlags[seat]->setPosition(flagPositions[seat]);
        addChild(m_pCallFlags[seat], kMarkZOrder);
    }

    m_pCardLayer = CardLayer::create();
    m_pCardLayer->setAnchorPoint(engine::Vec2::ANCHOR_BOTTOM_LEFT);
    m_pCardLayer->setDelegate(this);
    addChild(m_pCardLayer);

    const std::pair<Seat, engine::Vec2> turnClocks[] = {{kOwnSeat, kOwnClockPosition},
                                                        {kLeftSeat, kLeftClockPosition},
                                                        {kTopSeat, kTopClockPosition},
                                                        {kRightSeat, kRightClockPosition}};
    for (const auto& clock : turnClocks) {
        m_pTurnClocks[clock.first] = ClockSprite::create();
        m_pTurnClocks[clock.first]->setPosition(clock.second);
        m_pTurnClocks[clock.first]->setVisible(false);
        addChild(m_pTurnClocks[clock.first], kSeatZOrder);
    }
    const std::pair<Seat, engine::Vec2> sideClocks[] = {
        {kLeftSeat, engine::Vec2(kLeftSideClockX, window.height - kSideClockBelowTop)},
        {kTopSeat, engine::Vec2(kTopSideClockX, window.height - kTopSideClockBelowTop)},
        {kRightSeat, engine::Vec2(window.width - kRightSideClockFromRight,
                                  window.height - kSideClockBelowTop)}};
    // Side clocks exist for the three other seats only; showOfflineClock returns before reaching
    // the own seat, the one slot this loop leaves unset.
    for (const auto& clock : sideClocks) {
        m_pSideClocks[clock.first] = ClockSprite::create();
        m_pSideClocks[clock.first]->setPosition(clock.second);
        m_pSideClocks[clock.first]->setVisible(false);
        addChild(m_pSideClocks[clock.first], kSeatZOrder);
    }
}

void KRAVO_GameLayer::buildBox() {
    m_pBoxButton = makeButton("bxbox_01.png", "bxbox_02.png", "bxbox_03.png", true);
    m_pBoxButton->setPosition(kBoxPosition);
    m_pBoxButton->setVisible(false);
    addChild(m_pBoxButton);
    m_pBoxCounter = createCharMapLabel(kScoreDigits, kScoreDigitWidth, kScoreDigitHeight, '-');
    m_pBoxCounter->setAnchorPoint(engine::Vec2::ANCHOR_BOTTOM_LEFT);
    // Placed after the button exists, since the bar's left edge comes from the button's size and
    // anchor.
    m_pBoxCounter->setPosition(boxBarLeft().x + kBoxCounterFromBarLeft, kBoxCounterY);
    addChild(m_pBoxCounter);
    m_pBoxCounter->setVisible(false);
    createBoxSprite();
}

engine::Vec2 KRAVO_GameLayer::boxBarLeft() const {
    const engine::Size bar = m_pBoxButton->getContentSize();
    // Example: a bar 200 wide with anchor x 0.5 at x 840 has its left edge at 740, putting the
    // counter at x 790 and the glow at (910, 510).
    return m_pBoxButton->getPosition() -
           engine::Vec2(bar.width * m_pBoxButton->getAnchorPoint().x, 0.0f);
}

void KRAVO_GameLayer::createBoxSprite() {
    m_BoxGlow.build(this, boxBarLeft() + kGlowFromBarLeft, kMarkZOrder, "KRAVO_GameLayer");
}

void KRAVO_GameLayer::buildAnswerPanels() {
    const engine::Size window = engine::Director::getInstance()->getWinSize();
    m_pCallPanel = panelWidget(kCallPanelPosition);
    // Rows by call value: normal, pressed and disabled faces; only value 0 has a disabled face.
    static const char* const kCallFaces[4][3] = {
        {"Room_Land0Btn0.png", "Room_Land0Btn1.png", "Room_Land0Btn2.png"},
        {"Room_Land1Btn0.png", "Room_Land1Btn1.png", ""},
        {"Room_Land2Btn0.png", "Room_Land2Btn1.png", ""},
        {"Room_Land3Btn0.png", "Room_Land3Btn1.png", ""}};
    // Grey faces exist for values 0..2 only; a call of 3 is never greyed.
    static const char* const kGreyFaces[3] = {"Room_Land0Btn2.png", "Room_Land1Btn2.png",
                                              "Room_Land2Btn2.png"};
    for (int value = 0; value <= kHighestCall; ++value) {
        const engine::Vec2 place(kCallStep * static_cast<float>(value), 0.0f);
        engine::ui::Button* button =
            makeButton(kCallFaces[value][0], kCallFaces[value][1], kCallFaces[value][2], true);
        button->setTag(value);
        button->setPosition(place);
        m_pCallPanel->addChild(button, 1, value);
        m_pCallButtons[value] = button;
        // The highest call gets no grey twin, so the loop stops before reading past the three grey
        // faces.
        if (value == kHighestCall) break;
        // A grey face: a button without a handler standing in the active one's place.
        engine::ui::Button* grey = makeButton(kGreyFaces[value], "", "", false);
        grey->setPosition(place);
        grey->setVisible(false);
        if (value == 0)
            m_pCallPanel->addChild(grey, 1, 0);
        else
            m_pCallPanel->addChild(grey, 1);
        m_pGreyCallButtons[value] = grey;
    }
    m_pCallPanel->setVisible(false);
    addChild(m_pCallPanel, kPanelZOrder);

    const engine::Vec2 answerPosition(window.width / 2.0f - kAnswerPanelFromMiddle, kAnswerPanelY);
    const engine::Vec2 second(kAnswerStep, 0.0f);
    m_pTandaPanel = panelWidget(answerPosition);
    // On each answer panel the first button stands at the panel's origin and the second at (200,
    // 0); the handlers send 1 for the first and 0 for the second.
    m_pTandaOpenButton = makeButton("tandabtn0.png", "tandabtn1.png", "", true);
    m_pTandaOpenButton->setTag(1);
    m_pTandaClosedButton = makeButton("tandabtn2.png", "tandabtn3.png", "", true);
    m_pTandaClosedButton->setTag(0);
    m_pTandaClosedButton->setPosition(second);

    m_pBaoDaoPanel = panelWidget(answerPosition);
    m_pBaoDaoReportButton = makeButton("baodaobtn0.png", "baodaobtn1.png", "baodaobtn4.png", true);
    m_pBaoDaoReportButton->setTag(1);
    m_pBaoDaoDeclineButton = makeButton("baodaobtn2.png", "baodaobtn3.png", "", true);
    m_pBaoDaoDeclineButton->setTag(0);
    m_pBaoDaoDeclineButton->setPosition(second);

    m_pDaPanel = panelWidget(answerPosition);
    m_pDaButton = makeButton("dabtn0.png", "dabtn1.png", "", true);
    m_pDaButton->setTag(1);
    m_pBuDaButton = makeButton("budabtn0.png", "budabtn1.png", "", true);
    m_pBuDaButton->setTag(0);
    m_pBuDaButton->setPosition(second);

    struct AnswerPanel {
        engine::ui::Widget* panel;
        engine::ui::Button* buttons[2];
    };
    const AnswerPanel panels[] = {{m_pTandaPanel, {m_pTandaOpenButton, m_pTandaClosedButton}},
                                  {m_pBaoDaoPanel, {m_pBaoDaoReportButton, m_pBaoDaoDeclineButton}},
                                  {m_pDaPanel, {m_pDaButton, m_pBuDaButton}}};
    for (const AnswerPanel& entry : panels) {
        // The buttons go in at z 0, and each panel stays hidden until a turn asks for it.
        for (engine::ui::Button* button : entry.buttons) entry.panel->addChild(button, 0);
        entry.panel->setVisible(false);
        addChild(entry.panel, kPanelZOrder);
    }
}

void KRAVO_GameLayer::buildSoundPanel() {
    m_pSoundPanel = panelWidget(kSoundPanelPosition);
    addChild(m_pSoundPanel, kPanelZOrder);
    // Added in this order, all at the panel's origin; the one shown gives the next choice.
    struct SoundButton {
        int tag;
        const char* normal;
        const char* pressed;
    };
    const SoundButton buttons[] = {{kSoundWoman, "soundbtn_21.png", "soundbtn_22.png"},
                                   {kSoundSilent, "soundbtn_11.png", "soundbtn_12.png"},
                                   {kSoundMan, "soundbtn_01.png", "soundbtn_02.png"}};
    for (const SoundButton& entry : buttons) {
        engine::ui::Button* button = makeButton(entry.normal, entry.pressed, "", true);
        button->setTag(entry.tag);
        m_pSoundPanel->addChild(button);
        // Indexed by tag, so the three tags must be 0..2: applySoundSetting and getSoundButton
        // only look at those slots.
        m_pSoundButtons[entry.tag] = button;
    }
}

void KRAVO_GameLayer::buildActionPanel() {
    // Shares the call panel's position and its 180-point step: pass, reselect, hint and play at x
    // 0, 180, 360 and 540.
    m_pActionPanel = panelWidget(kCallPanelPosition);
    m_pPassButton = makeButton("Room_Action0Btn0.png", "Room_Action0Btn1.png", "", true);
    m_pReselectButton = makeButton("Room_Action1Btn0.png", "Room_Action1Btn1.png", "", true);
    m_pHintButton = makeButton("Room_Action2Btn0.png", "Room_Action2Btn1.png", "", true);
    m_pPlayButton =
        makeButton("Room_Action3Btn0.png", "Room_Action3Btn1.png", "Room_Action3Btn2.png", true);
    engine::ui::Button* buttons[] = {m_pPassButton, m_pReselectButton, m_pHintButton,
                                     m_pPlayButton};
    for (int i = 0; i < 4; ++i) {
        buttons[i]->setPosition(engine::Vec2(kCallStep * static_cast<float>(i), 0.0f));
        m_pActionPanel->addChild(buttons[i]);
    }
    m_pActionPanel->setVisible(false);
    addChild(m_pActionPanel, kPanelZOrder);
}

void KRAVO_GameLayer::buildAreas() {
    m_pMingCardArea = KRAVO_MingCardArea::create();
    m_pMingCardArea->setAnchorPoint(engine::Vec2::ANCHOR_BOTTOM_LEFT);
    addChild(m_pMingCardArea);
    for (int seat : {kOwnSeat, kRightSeat, kTopSeat, kLeftSeat}) {
        m_pOutCardAreas[seat] = KRAVO_OutCardArea::create();
        addChild(m_pOutCardAreas[seat]);
    }

    const engine::Size window = engine::Director::getInstance()->getWinSize();
    m_pRuleError = createFrameSprite("ruleerror.png");
    // Centred at y 100 and hidden until showRuleError puts it up for kRuleErrorSeconds.
    m_pRuleError->setPosition(engine::Vec2(window.width / 2.0f, kRuleErrorY));
    m_pRuleError->setVisible(false);
    addChild(m_pRuleError);

    m_pBaseScoreLabel = createCharMapLabel(kScoreDigits, kScoreDigitWidth, kScoreDigitHeight, '-');
    m_pBaseScoreLabel->setAnchorPoint(engine::Vec2::ANCHOR_BOTTOM_LEFT);
    m_pBaseScoreLabel->setPosition(kBaseScorePosition);
    addChild(m_pBaseScoreLabel);
}

void KRAVO_GameLayer::buildMenu() {
    const engine::Size window = engine::Director::getInstance()->getWinSize();
    m_pMenuPanel = engine::ui::Widget::create();
    addChild(m_pMenuPanel, kMenuZOrder);
    m_pLeaveButton = makeButton("gameexit01.png", "gameexit02.png", "", true);
    m_pLeaveButton->setPosition(engine::Vec2(kLeaveX, kMenuY));
    m_pMenuPanel->addChild(m_pLeaveButton);
    m_pHostingButton = makeButton("ico_tuo01.png", "ico_tuo02.png", "", true);
    m_pHostingButton->setPosition(engine::Vec2(kHostingX, kMenuY));
    m_pMenuPanel->addChild(m_pHostingButton);
    m_pHelpButton = makeButton("help_01.png", "help_02.png", "", true);
    m_pHelpButton->setPosition(engine::Vec2(kHelpX, kMenuY));
    m_pMenuPanel->addChild(m_pHelpButton);
    m_pCancelHostingButton = makeButton("Room_CancelAIBtn.png", "", "", true);
    // At z 5 in the menu it draws over the row's other buttons; it shows only while hosting.
    m_pCancelHostingButton->setPosition(engine::Vec2(window.width / 2.0f, kCancelHostingY));
    m_pCancelHostingButton->setVisible(false);
    m_pMenuPanel->addChild(m_pCancelHostingButton, kCancelHostingZOrder);

    m_pHelpPage = engine::ui::Button::create(kHelpPageFile, "", "", TextureResType::LOCAL);
    // A missing help picture is logged and replaced by an empty button, so the listener and toggle
    // below still have a node.
    if (!m_pHelpPage) {
        engine::log("KRAVO_GameLayer: '%s' cannot be loaded, an empty help page stands in",
                    kHelpPageFile);
        m_pHelpPage = engine::ui::Button::create();
    }
    m_pHelpPage->addTouchEventListener(
        [this](engine::Ref* sender, TouchEventType type) { onButtonTouch(sender, type); });
    m_pHelpPage->setPosition(kHelpPagePosition);
    m_pHelpPage->setVisible(false);
    // At z 10 the page covers the menu's buttons; a tap on the page toggles it like the help
    // button, which closes it.
    m_pMenuPanel->addChild(m_pHelpPage, kHelpPageZOrder);
}

void KRAVO_GameLayer::buildRuleMarks() {
    // Indexed by mark, so the entries stand in the order of the kTlMark..kBdMark values
    // updateRuleMarks uses; the marks run 84 apart, x 372 to 708.
    static const std::pair<const char*, float> kMarks[kRuleMarkCount] = {{"button_tl.png", 372.0f},
                                                                         {"button_mw.png", 456.0f},
                                                                         {"button_hh.png", 540.0f},
                                                                         {"button_td.png", 624.0f},
                                                                         {"button_bd.png", 708.0f}};
    for (int mark = 0; mark < kRuleMarkCount; ++mark) {
        m_pRuleMarks[mark] = createFrameSprite(kMarks[mark].first);
        m_pRuleMarks[mark]->setPosition(engine::Vec2(kMarks[mark].second, kRuleMarkY));
        m_pRuleMarks[mark]->setVisible(false);
        addChild(m_pRuleMarks[mark]);
    }
}

void KRAVO_GameLayer::buildBetweenHands() {
    const engine::Size window = engine::Director::getInstance()->getWinSize();
    m_pReadyButton = makeButton("readybtn0.png", "readybtn1.png", "readybtn0.png", true);
    // Ready stands 100 left of the middle and change-table 100 right, x 380 and 580 on the design
    // window, both at y 180.
    m_pReadyButton->setPosition(engine::Vec2(window.width / 2.0f - kReadyFromMiddle, kReadyY));
    m_pReadyButton->setVisible(false);
    addChild(m_pReadyButton);
    m_pChangeTableButton =
        makeButton("changtable_01.png", "changtable_02.png", "changtable_01.png", true);
    m_pChangeTableButton->setPosition(
        engine::Vec2(window.width / 2.0f + kReadyFromMiddle, kReadyY));
    m_pChangeTableButton->setVisible(false);
    addChild(m_pChangeTableButton);
    m_pReportButton = makeButton("jubao01.png", "jubao02.png", "", true);
    m_pReportButton->setPosition(engine::Vec2(window.width / 2.0f, kReportY));
    m_pReportButton->setVisible(false);
    addChild(m_pReportButton);
}

// ---- Nodes by seat ----

KRAVO_FaceLayer* KRAVO_GameLayer::getFace(Seat seat) const {
    // kNoSeat yields null; callers pass seats from seatOf or the seat constants.
    return seat == kNoSeat ? nullptr : m_pFaces[seat];
}
CallFlagLayer* KRAVO_GameLayer::getCallFlag(Seat seat) const {
    return seat == kNoSeat ? nullptr : m_pCallFlags[seat];
}
ClockSprite* KRAVO_GameLayer::getTurnClock(Seat seat) const {
    return seat == kNoSeat ? nullptr : m_pTurnClocks[seat];
}
ClockSprite* KRAVO_GameLayer::getSideClock(Seat seat) const {
    return seat == kNoSeat ? nullptr : m_pSideClocks[seat];
}
KRAVO_OutCardArea* KRAVO_GameLayer::getOutCardArea(Seat seat) const {
    return seat == kNoSeat ? nullptr : m_pOutCardAreas[seat];
}
engine::ui::Button* KRAVO_GameLayer::getCallButton(int value) const {
    return value >= 0 && value <= kHighestCall ? m_pCallButtons[value] : nullptr;
}
engine::ui::Button* KRAVO_GameLayer::getGreyCallButton(int value) const {
    return value >= 0 && value < kHighestCall ? m_pGreyCallButtons[value] : nullptr;
}
engine::ui::Button* KRAVO_GameLayer::getSoundButton(int tag) const {
    return tag >= 0 && tag < 3 ? m_pSoundButtons[tag] : nullptr;
}

// ---- Seats ----

void KRAVO_GameLayer::setOwnChair(std::uint32_t chair) { m_SeatChairs[kOwnSeat] = chair; }

void KRAVO_GameLayer::updateSeatChairs() {
    const std::uint32_t own = m_SeatChairs[kOwnSeat];
    // Seats go round in chair order from the own one: with four chairs and own chair 2, right is
    // 3, top 0 and left 1.
    m_SeatChairs[kRightSeat] = (own + 1) % kChairCount;
    m_SeatChairs[kTopSeat] = (own + 2) % kChairCount;
    m_SeatChairs[kLeftSeat] = (own + 3) % kChairCount;
}

KRAVO_GameLayer::Seat KRAVO_GameLayer::seatOf(std::uint32_t chair) const {
    // A chair outside 0..kChairCount-1 returns kNoSeat at once; otherwise the four seats are
    // searched in turn.
    if (!isChair(static_cast<std::int32_t>(chair))) return kNoSeat;
    for (int seat = 0; seat < kSeatCount; ++seat)
        if (m_SeatChairs[seat] == chair) return static_cast<Seat>(seat);
    return kNoSeat;
}

std::uint32_t KRAVO_GameLayer::userIdOf(Seat seat) const {
    const std::int64_t id = m_SeatUserIds[seat];
    // An empty seat stores -1, which reads as user id 0 here.
    return id < 0 ? 0 : static_cast<std::uint32_t>(id);
}

tagRoomUserInfo* KRAVO_GameLayer::getChairUser(std::uint32_t chair) const {
    const Seat seat = seatOf(chair);
    // Null for a chair with no seat, with no scene attached, or for an empty seat; otherwise the
    // record comes from the scene's user list, and callers such as onBoxButton write to it.
    if (seat == kNoSeat || !m_pActions || m_SeatUserIds[seat] < 0) return nullptr;
    return m_pActions->findUser(static_cast<std::uint32_t>(m_SeatUserIds[seat]));
}

int KRAVO_GameLayer::roleMarkOf(Seat seat) const {
    const std::int16_t banker = logic().m_Banker;
    if (!isChair(banker)) return kRoleNone;
    // Example: banker chair 1 with own chair 0 marks the right seat as banker and the other three
    // as farmers.
    return m_SeatChairs[seat] == static_cast<std::uint32_t>(banker) ? kRoleBanker : kRoleFarmer;
}

void KRAVO_GameLayer::fillSeat(Seat seat, const tagRoomUserInfo* user) {
    KRAVO_FaceLayer* face = m_pFaces[seat];
    if (!user) {
        // -1 marks the seat empty for userIdOf, getChairUser and updateUser's search.
        m_SeatUserIds[seat] = -1;
        face->setUserInfo(false, 0, kRoleNone, "", "");
        return;
    }
    // A ready mark would lie over the cards the seat shows after a hand: it waits until the
    // table is cleared.
    if (user->cbUserStatus == kStatusReady && !m_bShowsRemaining[seat]) face->showReady(true);
    m_SeatUserIds[seat] = user->dwUserID;
    face->setUserInfo(true, user->wFaceID, roleMarkOf(seat), user->szNickName,
                      numberText(user->lScore));
    if (seat == kOwnSeat) GlobalUserData::Instance()->m_lScore = user->lScore;
}

void KRAVO_GameLayer::updateUser(const tagRoomUserInfo& user) {
    // A status below seated empties a seat: only the other three seats are searched by user id,
    // and between hands the change-table button is offered again.
    if (user.cbUserStatus < kStatusSeated) {
        for (Seat seat : {kLeftSeat, kRightSeat, kTopSeat}) {
            if (m_SeatUserIds[seat] != static_cast<std::int64_t>(user.dwUserID)) continue;
            fillSeat(seat, nullptr);
            if (!m_bInGame) {
                engine::log("showChangeTalbe");
                m_pChangeTableButton->setVisible(true);
            }
            return;
        }
        return;
    }
    // Users at other tables are ignored; the own user is matched by id, others by chair, and
    // another user whose chair maps to the own seat is not shown there.
    if (user.wTableID != m_OwnTableId) return;
    Seat seat = kNoSeat;
    if (user.dwUserID == m_dwOwnUserId) {
        seat = kOwnSeat;
    } else {
        const Seat bySeat = seatOf(user.wChairID);
        if (bySeat != kOwnSeat) seat = bySeat;
    }
    if (seat != kNoSeat) fillSeat(seat, &user);
}

void KRAVO_GameLayer::showRoles() {
    // Before a banker is known every seat is refilled and empty ones cleared; once it is known,
    // seats without a user keep their panel as it is and only seated users are redrawn with their
    // role.
    const bool bankerKnown = isChair(logic().m_Banker);
    for (Seat seat : {kOwnSeat, kRightSeat, kTopSeat, kLeftSeat}) {
        const tagRoomUserInfo* user = getChairUser(m_SeatChairs[seat]);
        if (bankerKnown && !user) continue;
        fillSeat(seat, user);
    }
}

void KRAVO_GameLayer::showOfflineClock(bool show, std::uint32_t chair, int seconds) {
    const Seat seat = seatOf(chair);
    if (seat == kNoSeat || seat == kOwnSeat) return;
    ClockSprite* clock = m_pSideClocks[seat];
    // Stopped first, so showing again restarts the count and hiding leaves no clock running.
    clock->stop();
    clock->setVisible(show);
    if (show) clock->start(seconds, kOfflineMark, !kOfflineMark);
}

void KRAVO_GameLayer::hideReadyButton() {
    m_pReadyButton->setVisible(false);
    m_pReportButton->setVisible(false);
}

void KRAVO_GameLayer::showReadyButtons() {
    // An idle table's offer that arrives behind a deal is stale: the hand runs.
    if (m_bInGame) return;
    m_pReadyButton->setVisible(true);
    m_pChangeTableButton->setVisible(true);
}

void KRAVO_GameLayer::setChangeTableButtonVisible(bool visible) {
    m_pChangeTableButton->setVisible(visible);
}

void KRAVO_GameLayer::setBaseScore(std::int64_t baseScore) {
    m_BaseScore = baseScore;
    m_pBaseScoreLabel->setString(numberText(baseScore));
}

void KRAVO_GameLayer::updateCardCounts(bool show) {
    // Only the other three seats show counts; a seat without a valid chair shows 0.
    for (Seat seat : {kRightSeat, kTopSeat, kLeftSeat}) {
        const std::uint32_t chair = m_SeatChairs[seat];
        const int count = isChair(static_cast<std::int32_t>(chair))
                              ? static_cast<int>(logic().m_PlayerCard[chair].size())
                              : 0;
        m_pFaces[seat]->showCardCount(show, count);
    }
}

void KRAVO_GameLayer::showMingCard(std::uint32_t chair, int cardId) {
    // Each panel is told in turn, so only the seat holding the chair shows the card and the others
    // hide theirs.
    const Seat shown = seatOf(chair);
    for (int seat = 0; seat < kSeatCount; ++seat)
        m_pFaces[seat]->showMingCard(seat == shown, cardId);
}

void KRAVO_GameLayer::hideReadyMarks() {
    for (KRAVO_FaceLayer* face : m_pFaces) face->showReady(false);
}

void KRAVO_GameLayer::updateRuleMarks() {
    const KRAVO_GameLogic& rules = logic();
    m_pRuleMarks[kHhMark]->setVisible(rules.m_HhFlag != 0);
    m_pRuleMarks[kTlMark]->setVisible(rules.m_TlFlag != 0);
    m_pRuleMarks[kMwMark]->setVisible(rules.m_MingCard == kJokerLow ||
                                      rules.m_MingCard == kJokerHigh);
    m_pRuleMarks[kTdMark]->setVisible(rules.m_TanDa != 0);
    m_pRuleMarks[kBdMark]->setVisible(rules.m_BaoDao != 0);
}

void KRAVO_GameLayer::showCallFlag(std::uint32_t chair, int mark) {
    const Seat seat = seatOf(chair);
    if (seat == kNoSeat) return;
    // Marks outside 0..kMarkCount-1 fall back to kNone.
    m_pCallFlags[seat]->showFlag(
        mark >= 0 && mark < CallFlagLayer::kMarkCount ? mark : CallFlagLayer::kNone);
}

void KRAVO_GameLayer::showCallValue(std::uint32_t chair, int value) {
    const Seat seat = seatOf(chair);
    // The value goes to the panel's badge unchecked; the panel hides values outside 0..3 itself.
    if (seat != kNoSeat) m_pFaces[seat]->showCallScore(true, value);
}

void KRAVO_GameLayer::hideTurnClocks() {
    for (ClockSprite* clock : m_pTurnClocks) clock->stopAndHide();
}

void KRAVO_GameLayer::showClock(int chair, int seconds) {
    // Every turn clock is stopped and hidden first, so at most one runs; a negative chair only
    // hides them.
    hideTurnClocks();
    if (chair < 0) return;
    const Seat seat = seatOf(static_cast<std::uint32_t>(chair));
    if (seat != kNoSeat) m_pTurnClocks[seat]->restart(seconds);
}

// ---- Sound ----

void KRAVO_GameLayer::applySoundSetting() {
    for (int tag = 0; tag < 3; ++tag) m_pSoundButtons[tag]->setVisible(false);
    // The button shown is the one that gives the next choice.
    const int next = m_SoundSetFlag == kSoundSilent ? kSoundMan
                     : m_SoundSetFlag == kSoundMan  ? kSoundWoman
                                                    : kSoundSilent;
    m_pSoundButtons[next]->setVisible(true);
    // Writes the shared soundon flag on every apply, the one at init included.
    engine::UserDefault::getInstance()->setBoolForKey(kSoundOnKey, m_SoundSetFlag != kSoundSilent);
    playTableEffect(kClickSound);
    // Silence is volume 0 for effects and music, not a stop.
    const float volume = m_SoundSetFlag != kSoundSilent ? 1.0f : 0.0f;
    sound::SimpleAudioEngine* audio = sound::SimpleAudioEngine::getInstance();
    audio->setEffectsVolume(volume);
    audio->setBackgroundMusicVolume(volume);
}

void KRAVO_GameLayer::onSoundButton(int choice) {
    m_SoundSetFlag = choice;
    engine::UserDefault* settings = engine::UserDefault::getInstance();
    settings->setIntegerForKey(kSoundSetFlagKey, choice);
    settings->flush();
    applySoundSetting();
}

void KRAVO_GameLayer::playSound(int id) {
    // Silent returns before any check, so bad ids are logged only while sound is on.
    if (m_SoundSetFlag == kSoundSilent) return;
    if (id < 0) {
        engine::log("播放声音错误1");
        return;
    }
    if (id > kLastSoundId) {
        engine::log("播放声音错误3");
        return;
    }
    if (id >= kFirstEffect && id <= kLastEffect) {
        playTableEffect(formatName(kEffectPattern, id));
        return;
    }
    // Example: id 5 with the man's voice plays "kravo_sound/man_5.mp3", with the woman's
    // "kravo_sound/wm_5.mp3".
    if (m_SoundSetFlag == kSoundMan)
        playTableEffect(formatName(kManVoicePattern, id));
    else if (m_SoundSetFlag == kSoundWoman)
        playTableEffect(formatName(kWomanVoicePattern, id));
}

// ---- Buttons ----

void KRAVO_GameLayer::onButtonTouch(engine::Ref* sender, TouchEventType type) {
    // Only a finished touch acts; the other touch stages are ignored.
    if (type != TouchEventType::ENDED) return;
    if (sender == m_pReadyButton) {
        onUserReady(0.0f);
    } else if (sender == m_pChangeTableButton) {
        onChangeTable();
    } else if (sender == m_pReportButton) {
        onReport();
    } else if (sender == m_pTandaOpenButton || sender == m_pTandaClosedButton) {
        onTandaButton(sender == m_pTandaOpenButton ? 1 : 0);
    } else if (sender == m_pBaoDaoReportButton) {
        onBaoDaoReport();
    } else if (sender == m_pBaoDaoDeclineButton) {
        // The decline acts only while the panel shows, so a tap after the answer or the timeout
        // sends nothing.
        if (m_pBaoDaoPanel->isVisible()) declineBaoDao();
    } else if (sender == m_pDaButton || sender == m_pBuDaButton) {
        onDaButton(sender == m_pDaButton ? 1 : 0);
    } else if (sender == m_pBoxButton) {
        onBoxButton();
    } else if (sender == m_pLeaveButton) {
        onLeave();
    } else if (sender == m_pHelpButton || sender == m_pHelpPage) {
        // The help button opens or closes the page, and a tap on the page closes it.
        m_pHelpPage->setVisible(!m_pHelpPage->isVisible());
    } else if (sender == m_pCancelHostingButton) {
        cancelHosting();
    } else if (sender == m_pPassButton) {
        passCard();
    } else if (sender == m_pReselectButton) {
        m_pCardLayer->unselectAll();
    } else if (sender == m_pPlayButton) {
        outCard();
    } else if (sender == m_pHintButton) {
        tipCard();
    } else if (sender == m_pHostingButton) {
        toggleHosting();
    } else {
        // Call and sound buttons come last, matched through their arrays; an unknown sender does
        // nothing.
        for (int value = 0; value <= kHighestCall; ++value)
            if (sender == m_pCallButtons[value]) return onCallButton(value);
        for (int tag = 0; tag < 3; ++tag)
            if (sender == m_pSoundButtons[tag]) return onSoundButton(tag);
    }
}

// Both answers of the leave dialog go to m_Leave together with the scene.
void KRAVO_GameLayer::onConfirmYes() { m_Leave.answer(m_pActions, true); }

void KRAVO_GameLayer::onConfirmNo() { m_Leave.answer(m_pActions, false); }

void KRAVO_GameLayer::onLeave() { m_Leave.leave(m_pActions, this, this, kLeaveDialogZOrder); }

void KRAVO_GameLayer::onChangeTable() {
    // The rules and every area are cleared and the other seats hidden and then emptied; the score
    // changes, which live in this layer, are hidden, and the report offer is withdrawn before the
    // scene is asked to change.
    resetTable(PanelReset::Opponents);
    for (Seat seat : {kLeftSeat, kRightSeat, kTopSeat}) fillSeat(seat, nullptr);
    for (KRAVO_FaceLayer* face : m_pFaces) face->getScoreChange()->setVisible(false);
    m_pChangeTableButton->setVisible(false);
    // The report offered after the last hand belongs to the table being left.
    hideReportDialog(0.0f);
    if (m_pActions) m_pActions->changeTable();
}

void KRAVO_GameLayer::onReport() {
    m_pReportButton->setVisible(false);
    // One dialog at a time: an earlier one is removed and cleaned up before the new one is made; a
    // failed create leaves none.
    if (m_pReportDialog) m_pReportDialog->removeFromParentAndCleanup(true);
    m_pReportDialog = KRAVO_CAlertJuBaoZuoBi::create();
    if (!m_pReportDialog) return;
    addChild(m_pReportDialog, ReportCheatDialog::kZOrder);
    // setText also records m_pActions as the scene reports go to.
    m_pReportDialog->setText(ReportCheatDialog::messageForPlayer(), m_pActions);
}

void KRAVO_GameLayer::hideReportDialog(float) {
    // Also the target of the one-shot timer armed at the end of a hand; unscheduling first keeps a
    // direct call from leaving it armed.
    unschedule(reportSelector());
    m_pReportButton->setVisible(false);
    if (m_pReportDialog) m_pReportDialog->hide();
}

// ---- The treasure box ----

void KRAVO_GameLayer::showPlayCountBox(std::uint32_t playCount, std::uint32_t boxCount) {
    // Box feature off, or three boxes taken, hides button, counter and glow; otherwise the counter
    // shows plays over the next target, e.g. 30 plays with 1 box taken reads "30/25" and lights
    // the glow.
    if (logic().m_BaoXiangEnable == 0) {
        m_pBoxButton->setVisible(false);
        m_pBoxCounter->setVisible(false);
        playBoxAnimation(false);
        return;
    }
    m_pBoxButton->setVisible(true);
    m_pBoxCounter->setVisible(true);
    if (boxCount >= kBoxesPerDay) {
        m_pBoxButton->setVisible(false);
        m_pBoxCounter->setVisible(false);
        playBoxAnimation(false);
        return;
    }
    const std::uint32_t target = kBoxTargets[boxCount];
    char text[32];
    std::snprintf(text, sizeof text, "%u/%u", playCount, target);
    m_pBoxCounter->setString(text);
    playBoxAnimation(playCount >= target);
}

void KRAVO_GameLayer::playBoxAnimation(bool on) { m_BoxGlow.play(on); }

void KRAVO_GameLayer::onBoxButton() {
    tagRoomUserInfo* own = getChairUser(m_SeatChairs[kOwnSeat]);
    if (!own) return;
    const std::uint32_t taken = own->dwBoxCount;
    const std::uint32_t plays = own->dwPlayCount;
    // Claimable when the plays reach the target of a box not yet taken: 1 taken and 30 plays
    // passes the second test (30 ≥ 25); 0 taken and 9 plays fails all three.
    const bool claimable = (taken < 1 && plays >= kBoxTargets[0]) ||
                           (taken < 2 && plays >= kBoxTargets[1]) ||
                           (taken <= 2 && plays >= kBoxTargets[2]);
    playBoxAnimation(false);
    if (claimable) {
        // The count is raised locally before the claim is sent, and the counter moves on to the
        // next target at once.
        ++own->dwBoxCount;
        if (m_pActions) m_pActions->sendClaimPlayReward(*own);
        showPlayCountBox(own->dwPlayCount, own->dwBoxCount);
        return;
    }
    // Not claimable: a tip is shown at kTipPosition at half size and removed by tag after
    // kBoxTipSeconds.
    showTip(this, kBoxTipText, kTipKindServerMessage);
    placeTip(getChildByTag(kTipTag));
    scheduleOnce(engine::scheduleSelector(&KRAVO_GameLayer::removeBoxTip), kBoxTipSeconds);
}

void KRAVO_GameLayer::removeBoxTip(float) { removeChildByTag(kTipTag); }

void KRAVO_GameLayer::placeTip(engine::Node* tip) const {
    // Null when no child carries kTipTag.
    if (tip == nullptr) return;
    tip->setPosition(kTipPosition);
    tip->setScale(kTipScale);
}

// ---- The deal and the declarations ----

void KRAVO_GameLayer::onSendCard(std::uint32_t ownChair) {
    // The deal marks the hand running; showReadyButtons and onUserReady do nothing while this is
    // set.
    m_bInGame = true;
    // A hand has started: a readiness still pending from the last one, or the ready button
    // the idle table showed, would clear it.
    unschedule(autoReadySelector());
    m_pReadyButton->setVisible(false);
    // No seat shows last-hand cards any more, so ready marks may show again.
    m_bShowsRemaining.fill(false);
    hideTurnClocks();
    // A deal opens a new round of calls (after four passes the room deals again without a
    // new start): the marks of the last round are gone with it.
    for (CallFlagLayer* flag : m_pCallFlags) flag->showFlag(CallFlagLayer::kNone);
    // The old hand is cleared before the chair check, so an out-of-range chair leaves an empty
    // hand rather than the last one.
    m_pCardLayer->removeAllChildrenWithCleanup(true);
    m_pCardLayer->setCards({});
    if (!isChair(static_cast<std::int32_t>(ownChair))) return;
    // The rules sort the own hand in place before the card layer is given it.
    logic().SortCard(static_cast<std::uint16_t>(ownChair));
    m_pCardLayer->setCards(logic().m_PlayerCard[ownChair]);
}

void KRAVO_GameLayer::prepareCallButtons() {
    int highest = 0;
    // Entries still at 255 are skipped: calls {255, 1, 2, 255} give a highest of 2.
    for (std::uint8_t value : logic().m_CallScore)
        if (value != kNoCall) highest = std::max(highest, static_cast<int>(value));
    // Passing (0) and the top call (3) are offered on every call turn.
    m_pCallButtons[0]->setVisible(true);
    m_pCallButtons[kHighestCall]->setVisible(true);
    m_pGreyCallButtons[0]->setVisible(false);
    // After a call of 1 the 1 is grey; after 2 (or 3) the 1 and the 2 are.
    for (int value = 1; value < kHighestCall; ++value) {
        // Example: highest 2 greys 1 and 2, leaving 0 and 3 live; highest 0 greys nothing.
        const bool grey = value <= highest;
        m_pCallButtons[value]->setVisible(!grey);
        m_pGreyCallButtons[value]->setVisible(grey);
    }
}

void KRAVO_GameLayer::onCallTurn(std::uint32_t chair) {
    // Every seat's call gets the turn clock; only the own turn arms the timeout, which calls 0,
    // and shows the buttons.
    showClock(static_cast<int>(chair), kCallSeconds);
    if (seatOf(chair) != kOwnSeat) return;
    schedule(callTimeoutSelector(), kCallTimeout);
    prepareCallButtons();
    // The own mark stands where the call buttons do: the answer being asked replaces it.
    m_pCallFlags[kOwnSeat]->showFlag(CallFlagLayer::kNone);
    m_pCallPanel->setVisible(true);
}

void KRAVO_GameLayer::hideCallPanel() { m_pCallPanel->setVisible(false); }

void KRAVO_GameLayer::onCallButton(int value) {
    // Unscheduled first so the timeout cannot send a second answer after the button's.
    unschedule(callTimeoutSelector());
    m_pCallPanel->setVisible(false);
    if (m_pActions) m_pActions->sendJiaoZhuang(static_cast<std::uint32_t>(value));
}

void KRAVO_GameLayer::onCallTimeout(float) {
    unschedule(callTimeoutSelector());
    m_pCallPanel->setVisible(false);
    if (m_pActions) m_pActions->sendJiaoZhuang(0);
}

void KRAVO_GameLayer::showBaseCards() {
    const KRAVO_GameLogic& rules = logic();
    // Nothing happens before the banker is known.
    if (!isChair(rules.m_Banker)) return;
    const auto banker = static_cast<std::uint32_t>(rules.m_Banker);
    if (seatOf(banker) == kOwnSeat) {
        // An own banker takes the base cards into the hand, which is laid out again; another
        // banker's panel shows kBankerCardCount as its count.
        for (std::uint8_t card : rules.m_BaseCard) m_pCardLayer->addCards(card);
        m_pCardLayer->relayout();
        return;
    }
    if (KRAVO_FaceLayer* face = getFace(seatOf(banker)))
        face->showCardCount(true, kBankerCardCount);
}

void KRAVO_GameLayer::onTandaTurn(std::uint32_t chair) {
    // As with calls: the clock for every seat, the panel and the timeout only for the own seat,
    // and a timeout answers 0.
    showClock(static_cast<int>(chair), kCallSeconds);
    if (seatOf(chair) != kOwnSeat) return;
    schedule(tandaTimeoutSelector(), kTandaTimeout);
    m_pTandaPanel->setVisible(true);
}

void KRAVO_GameLayer::hideTandaPanel() { m_pTandaPanel->setVisible(false); }

void KRAVO_GameLayer::onTandaButton(int choice) {
    unschedule(tandaTimeoutSelector());
    m_pTandaPanel->setVisible(false);
    if (m_pActions) m_pActions->sendTanDa(static_cast<std::uint32_t>(choice));
}

void KRAVO_GameLayer::onTandaTimeout(float) {
    unschedule(tandaTimeoutSelector());
    m_pTandaPanel->setVisible(false);
    if (m_pActions) m_pActions->sendTanDa(0);
}

void KRAVO_GameLayer::showBankerCards(bool show) {
    // The open row is emptied each time, so hiding, or a banker not yet known, leaves it empty.
    m_pMingCardArea->removeAllChildrenWithCleanup(true);
    const KRAVO_GameLogic& rules = logic();
    if (!show || !isChair(rules.m_Banker)) return;
    // With tanda the banker's whole hand is laid out, with baodao only the baodao cards;
    // m_BaoDaoCard is the second list in both.
    if (rules.m_TanDa != 0)
        layoutSmallCardRow(m_pMingCardArea, rules.m_PlayerCard[rules.m_Banker], rules.m_BaoDaoCard);
    else if (rules.m_BaoDao != 0)
        layoutSmallCardRow(m_pMingCardArea, rules.m_BaoDaoCard, rules.m_BaoDaoCard);
}

void KRAVO_GameLayer::onBaoDaoTurn(std::uint32_t chair) {
    showClock(static_cast<int>(chair), kCallSeconds);
    if (seatOf(chair) != kOwnSeat) return;
    schedule(baoDaoTimeoutSelector(), kBaoDaoTimeout);
    m_pBaoDaoPanel->setVisible(true);
    // The report button answers the selection the scene has made.
    onCardSelectChanged();
}

void KRAVO_GameLayer::hideBaoDaoPanel() { m_pBaoDaoPanel->setVisible(false); }

void KRAVO_GameLayer::onBaoDaoReport() {
    // A tap is ignored once the panel has closed.
    if (!m_pBaoDaoPanel->isVisible()) return;
    const std::vector<int> selected = m_pCardLayer->getSelectedCards();
    std::uint32_t groups = 0;
    // More than MAX_COUNT cards, or a set IsBaoDaoCard refuses, disables the button and sends
    // nothing; IsBaoDaoCard also fills the group count.
    if (selected.size() > regional::MAX_COUNT || !KRAVO_GameLogic::IsBaoDaoCard(selected, groups)) {
        m_pBaoDaoReportButton->setEnabled(false);
        return;
    }
    regional::tagBaoDaoInfo report;
    report.cbCardCount = static_cast<std::uint8_t>(selected.size());
    report.cbGroupCount = static_cast<std::uint8_t>(groups);
    for (std::size_t i = 0; i < selected.size(); ++i)
        report.cbCardData[i] = static_cast<std::uint8_t>(selected[i]);
    // The report carries the own chair and the selected cards in selection order.
    report.wChairID = static_cast<std::uint16_t>(m_SeatChairs[kOwnSeat]);
    unschedule(baoDaoTimeoutSelector());
    m_pBaoDaoPanel->setVisible(false);
    if (m_pActions) m_pActions->sendBaoDao(report);
    m_pCardLayer->unselectAll();
}

void KRAVO_GameLayer::declineBaoDao() {
    unschedule(baoDaoTimeoutSelector());
    m_pBaoDaoPanel->setVisible(false);
    regional::tagBaoDaoInfo report;
    // A decline is a report with only the chair set here: no cards and no groups are filled in.
    report.wChairID = static_cast<std::uint16_t>(m_SeatChairs[kOwnSeat]);
    if (m_pActions) m_pActions->sendBaoDao(report);
    m_pCardLayer->unselectAll();
}

void KRAVO_GameLayer::onBaoDaoTimeout(float) { declineBaoDao(); }

void KRAVO_GameLayer::onDaTurn(std::uint32_t chair) {
    showClock(static_cast<int>(chair), kDaSeconds);
    if (seatOf(chair) != kOwnSeat) return;
    schedule(daTimeoutSelector(), kDaTimeout);
    m_pDaPanel->setVisible(true);
}

void KRAVO_GameLayer::onDaButton(int choice) {
    unschedule(daTimeoutSelector());
    // The timer is stopped before the check, so a tap after the panel closed still cancels it but
    // sends nothing.
    if (!m_pDaPanel->isVisible()) return;
    m_pDaPanel->setVisible(false);
    if (m_pActions) m_pActions->sendDa(static_cast<std::uint32_t>(choice));
}

void KRAVO_GameLayer::onDaTimeout(float) {
    unschedule(daTimeoutSelector());
    m_pDaPanel->setVisible(false);
    if (m_pActions) m_pActions->sendDa(0);
}

// ---- The play ----

bool KRAVO_GameLayer::ownLeads() const { return !isChair(logic().m_LastOutPlayer); }

bool KRAVO_GameLayer::isOwnTurnOpen() const { return m_bCanPlay && m_pActionPanel->isVisible(); }

void KRAVO_GameLayer::hidePlayPanel() { m_pActionPanel->setVisible(false); }

void KRAVO_GameLayer::clearHints() {
    logic().m_HintList.clear();
    logic().m_HintIndex = 0;
}

tagOutCardInfo KRAVO_GameLayer::selectedPlay() const {
    tagOutCardInfo play;
    // The type is computed only for a non-empty selection, so an empty one keeps the default type.
    play.chair = static_cast<std::int16_t>(m_SeatChairs[kOwnSeat]);
    play.cards = m_pCardLayer->getSelectedCards();
    play.cardcount = static_cast<std::int32_t>(play.cards.size());
    if (!play.cards.empty()) KRAVO_GameLogic::GetCardType(play);
    return play;
}

void KRAVO_GameLayer::logLastPlayDiagnostics() const {
    const KRAVO_GameLogic& rules = logic();
    if (rules.m_OutCardList.empty()) {
        engine::log("tipCard() : CGameLogic::Instance().m_OutCardList.size() <= 0");
        return;
    }
    if (rules.m_OutCardList.back().chair != rules.m_LastOutPlayer)
        engine::log("tipCard() :oldinfo.chair != CGameLogic::Instance().m_LastOutPlayer");
}

// Whether the play (typed, not nothing) may be made now: as a lead, or over the last play.
bool KRAVO_GameLayer::playAllowed(const tagOutCardInfo& play) const {
    const KRAVO_GameLogic& rules = logic();
    // A lead is compared with an empty default play; a follow must beat the last entry of the
    // out-card list, and an empty list refuses it.
    if (ownLeads()) return rules.CompareCard(play, tagOutCardInfo());
    logLastPlayDiagnostics();
    if (rules.m_OutCardList.empty()) return false;
    return rules.CompareCard(play, rules.m_OutCardList.back());
}

void KRAVO_GameLayer::onCardSelectChanged() {
    const std::int16_t current = logic().m_CurrentPlayer;
    // Only the own turn acts, so selections at other times change no button.
    if (!isChair(current) || static_cast<std::uint32_t>(current) != m_SeatChairs[kOwnSeat]) return;
    if (m_pActionPanel->isVisible()) {
        const tagOutCardInfo play = selectedPlay();
        // Play is enabled only for a typed, non-empty selection that may be made now.
        const bool allowed = !play.cards.empty() &&
                             play.cardtype != KRAVO_CardType::CardTypeNothing && playAllowed(play);
        m_pPlayButton->setEnabled(allowed);
    }
    if (m_pBaoDaoPanel->isVisible()) {
        std::uint32_t groups = 0;
        const std::vector<int> selected = m_pCardLayer->getSelectedCards();
        // While the baodao panel shows, the report button follows the selection by the same test
        // onBaoDaoReport makes.
        m_pBaoDaoReportButton->setEnabled(selected.size() <= regional::MAX_COUNT &&
                                          KRAVO_GameLogic::IsBaoDaoCard(selected, groups));
    }
}

void KRAVO_GameLayer::onPlayerTurn(std::uint32_t chair, int seconds) {
    hideTurnClocks();
    const Seat seat = seatOf(chair);
    if (seat == kNoSeat) return;
    // Another seat's turn clears that seat's last play and bid mark and starts its clock; nothing
    // else is armed.
    if (seat != kOwnSeat) {
        m_pOutCardAreas[seat]->removeAllChildrenWithCleanup(true);
        m_pTurnClocks[seat]->restart(seconds);
        m_pCallFlags[seat]->showFlag(CallFlagLayer::kNone);
        return;
    }
    m_bCanPlay = true;
    m_pOutCardAreas[kOwnSeat]->removeAllChildrenWithCleanup(true);
    // While hosting the turn is taken at once with no panel or timer: tipCard picks a play and
    // outCard sends it; when tipCard finds none, autoLead runs.
    if (m_bHosting) {
        if (tipCard())
            outCard();
        else
            autoLead();
        return;
    }
    // The timeout runs kPlayTimeoutGrace past the clock, e.g. a 15-second turn times out at 15
    // plus the grace.
    schedule(playTimeoutSelector(), static_cast<float>(seconds) + kPlayTimeoutGrace);
    m_pTurnClocks[kOwnSeat]->restart(seconds);
    m_pCallFlags[kOwnSeat]->showFlag(CallFlagLayer::kNone);
    // Hints from the last turn are dropped, so the first hint press searches afresh.
    clearHints();
    m_pPassButton->setVisible(!ownLeads());
    m_pActionPanel->setVisible(true);
    // Sets the play button for whatever is already selected.
    onCardSelectChanged();
}

bool KRAVO_GameLayer::tipCard() {
    KRAVO_GameLogic& rules = logic();
    const auto own = static_cast<std::uint16_t>(m_SeatChairs[kOwnSeat]);
    std::vector<tagOutCardInfo>& hints = rules.m_HintList;
    bool valid = false;
    // The stored list is reused only while its current entry is a typed play that may be made now;
    // an index out of range wraps to 0.
    if (!hints.empty()) {
        if (rules.m_HintIndex < 0 || static_cast<std::size_t>(rules.m_HintIndex) >= hints.size())
            rules.m_HintIndex = 0;
        const tagOutCardInfo& candidate = hints[static_cast<std::size_t>(rules.m_HintIndex)];
        if (candidate.cardtype != KRAVO_CardType::CardTypeNothing) {
            if (ownLeads()) {
                valid = true;
            } else {
                logLastPlayDiagnostics();
                valid = !rules.m_OutCardList.empty() &&
                        rules.CompareCard(candidate, rules.m_OutCardList.back());
            }
        }
    }
    bool found = valid;
    // Otherwise the list is rebuilt from the own hand by SearchOutCard, starting again at index 0.
    if (!valid) {
        rules.m_HintIndex = 0;
        hints.clear();
        found = rules.SearchOutCard(own, hints);
    }
    std::vector<int> toSelect;
    if (found) {
        if (rules.m_HintIndex < 0 || static_cast<std::size_t>(rules.m_HintIndex) >= hints.size())
            rules.m_HintIndex = 0;
        tagOutCardInfo taken = hints[static_cast<std::size_t>(rules.m_HintIndex)];
        // Each call advances the index, so pressing hint again offers the next candidate and wraps
        // to the first past the end.
        ++rules.m_HintIndex;
        KRAVO_GameLogic::GetCardType(taken);
        const std::size_t count =
            std::min(static_cast<std::size_t>(std::max(taken.cardcount, 0)), taken.cards.size());
        toSelect.assign(taken.cards.begin(), taken.cards.begin() + static_cast<long>(count));
    } else {
        if (ownLeads()) engine::log("不能选择放弃的时候放弃!");
        clearHints();
    }
    // When nothing can be selected the turn is passed, and false tells hosting callers no play was
    // picked.
    if (toSelect.empty()) {
        passCard();
        return false;
    }
    m_pCardLayer->selectCards(toSelect);
    return true;
}

void KRAVO_GameLayer::outCard() {
    // Checks run in order and any failure shows the rule error and sends nothing: own turn,
    // non-empty selection (an empty one goes to autoLead), a typed play, the last play's owner and
    // the comparison with it, and the play as a lead.
    if (!m_bCanPlay) return;
    KRAVO_GameLogic& rules = logic();
    const std::uint32_t own = m_SeatChairs[kOwnSeat];
    if (rules.m_CurrentPlayer != static_cast<std::int16_t>(own)) {
        engine::log("outCard() : 不是自己出牌，怎么可能!");
        showRuleError();
        return;
    }
    if (m_pCardLayer->getSelectedCards().empty()) {
        autoLead();
        return;
    }
    unschedule(playTimeoutSelector());
    // From here the play timer and every turn clock are stopped, before the remaining checks.
    showClock(RegionalTableView::kNoChair, 0);

    tagOutCardInfo play = selectedPlay();
    if (play.cardtype == KRAVO_CardType::CardTypeNothing) {
        engine::log("outCard() : info.cardtype != CardTypeNothing");
        showRuleError();
        return;
    }
    if (!ownLeads()) {
        if (rules.m_OutCardList.empty()) {
            engine::log("outCard() : 不是第一个出牌，却找不到前面出牌的人!");
            showRuleError();
            return;
        }
        const tagOutCardInfo& last = rules.m_OutCardList.back();
        if (last.chair != rules.m_LastOutPlayer) {
            engine::log("outCard() : 前面出牌的人不是最后一个出牌的人!");
            showRuleError();
            return;
        }
        if (!rules.CompareCard(play, last)) {
            engine::log("outCard() : 出牌检查错误!");
            showRuleError();
            return;
        }
    }
    // Even when following, the play must also pass as a lead against an empty play.
    if (!rules.CompareCard(play, tagOutCardInfo())) {
        engine::log("outCard() : 出牌检查错误1!");
        showRuleError();
        return;
    }
    // Every card must be in the own hand before anything leaves it: a selection the hand
    // does not hold is refused whole, and nothing is sent.
    std::vector<int> remaining = rules.m_PlayerCard[own];
    // Example: selecting 5, 5 with one 5 in hand matches the first and fails on the second,
    // because each match is erased from the copy.
    for (int card : play.cards) {
        const auto found = std::find(remaining.begin(), remaining.end(), card);
        if (found == remaining.end()) {
            engine::log("outCard() : 删除手里的牌错误！");
            showRuleError();
            return;
        }
        remaining.erase(found);
    }
    // Only after every check does the card layer drop its cards and the rules' hand take the
    // reduced copy.
    m_pCardLayer->removeCards();
    rules.m_PlayerCard[own] = std::move(remaining);
    m_bCanPlay = false;
    m_pActionPanel->setVisible(false);
    if (m_pActions) m_pActions->sendOutCard(play, static_cast<std::uint16_t>(own));
    clearHints();
}

void KRAVO_GameLayer::passCard() {
    // The panel is hidden and the selection cleared on every call, but a pass is sent only while
    // the own turn is open, so a second call sends nothing.
    unschedule(playTimeoutSelector());
    m_pActionPanel->setVisible(false);
    m_pCardLayer->unselectAll();
    if (!m_bCanPlay) return;
    clearHints();
    m_bCanPlay = false;
    if (m_pActions) m_pActions->sendPassCard();
}

void KRAVO_GameLayer::onPlayTimeout(float) {
    unschedule(playTimeoutSelector());
    // A leader has no pass button, so the timeout leads automatically; a follower passes.
    if (ownLeads())
        autoLead();
    else
        passCard();
}

void KRAVO_GameLayer::autoLead() {
    if (!ownLeads()) return;
    std::vector<tagOutCardInfo> candidates;
    // SearchOutCard only confirms that a play exists; the cards come from selectLast, and outCard
    // then runs its full checks.
    if (!logic().SearchOutCard(static_cast<std::uint16_t>(m_SeatChairs[kOwnSeat]), candidates)) {
        engine::log("获取提示出牌错误1");
        return;
    }
    m_pCardLayer->selectLast();
    outCard();
}

void KRAVO_GameLayer::showRuleError() {
    m_pRuleError->setVisible(true);
    // A repeating schedule that hideRuleError unschedules on its first firing.
    schedule(ruleErrorSelector(), kRuleErrorSeconds);
}

void KRAVO_GameLayer::hideRuleError(float) {
    unschedule(ruleErrorSelector());
    m_pRuleError->setVisible(false);
}

void KRAVO_GameLayer::toggleHosting() {
    // Touches on the hand are switched off before either branch; cancelHosting switches them back
    // on.
    m_pCardLayer->getTouchListener()->setEnabled(false);
    m_bHosting = !m_bHosting;
    if (!m_bHosting) {
        cancelHosting();
        return;
    }
    m_pCancelHostingButton->setVisible(true);
    // Turned on outside the own turn it only shows the cancel button; inside it plays at once.
    if (!m_pActionPanel->isVisible()) return;
    if (tipCard())
        outCard();
    else if (ownLeads())
        autoLead();
}

void KRAVO_GameLayer::cancelHosting() {
    m_pCardLayer->getTouchListener()->setEnabled(true);
    m_bHosting = false;
    m_pCancelHostingButton->setVisible(false);
}

void KRAVO_GameLayer::showOutCards(std::uint32_t chair) {
    // Shows the last entry of the out-card list, at most cardcount of its cards; a chair without a
    // seat draws in the own area.
    m_ShownCards.clear();
    const KRAVO_GameLogic& rules = logic();
    if (!rules.m_OutCardList.empty()) {
        const tagOutCardInfo& last = rules.m_OutCardList.back();
        const std::size_t count =
            std::min(static_cast<std::size_t>(std::max(last.cardcount, 0)), last.cards.size());
        m_ShownCards.assign(last.cards.begin(), last.cards.begin() + static_cast<long>(count));
    }
    const Seat found = seatOf(chair);
    const Seat seat = found == kNoSeat ? kOwnSeat : found;
    m_pOutCardAreas[seat]->removeAllChildrenWithCleanup(true);
    layoutCardRow(m_pOutCardAreas[seat], m_ShownCards, seat);
}

void KRAVO_GameLayer::clearOutCards() {
    for (KRAVO_OutCardArea* area : m_pOutCardAreas) area->removeAllChildrenWithCleanup(true);
    // With the areas cleared, every seat may show its ready mark again.
    m_bShowsRemaining.fill(false);
}

// ---- The end of a hand ----

void KRAVO_GameLayer::layoutRemainingCards(Seat seat, const regional::tagGameEndInfo& end) {
    const std::uint32_t chair = m_SeatChairs[seat];
    if (!isChair(static_cast<std::int32_t>(chair))) return;
    // Counts above MAX_COUNT are cut to it before the copy; a seat with no cards keeps its last
    // play in view.
    const std::size_t count = std::min<std::size_t>(end.cbCardCount[chair], regional::MAX_COUNT);
    m_ShownCards.assign(end.cbCardData[chair], end.cbCardData[chair] + count);
    if (m_ShownCards.empty()) return;
    // Sorted with MySortCard; stable_sort keeps equal cards in the order the end record gave them.
    std::stable_sort(m_ShownCards.begin(), m_ShownCards.end(), [](int a, int b) {
        return KRAVO_GameLogic::MySortCard(static_cast<unsigned char>(a),
                                           static_cast<unsigned char>(b));
    });
    // The hand takes the place of the seat's last play: laid over it, the two rows would
    // read as one.
    m_pOutCardAreas[seat]->removeAllChildrenWithCleanup(true);
    layoutCardRow(m_pOutCardAreas[seat], m_ShownCards, seat);
}

void KRAVO_GameLayer::onGameEnd(const regional::tagGameEndInfo& end, bool leaving) {
    m_bInGame = false;
    // Everything the hand could still act on is shut: touches, selection, hosting button, clocks,
    // hints, the five answer panels and every pending answer timer.
    m_pCardLayer->getTouchListener()->setEnabled(false);
    // A selection left from the last turn means nothing now, and raised cards would reach the
    // ready row.
    m_pCardLayer->unselectAll();
    m_pCancelHostingButton->setVisible(false);
    hideTurnClocks();
    m_bCanPlay = false;
    clearHints();
    for (engine::ui::Widget* panel :
         {m_pActionPanel, m_pTandaPanel, m_pBaoDaoPanel, m_pDaPanel, m_pCallPanel})
        panel->setVisible(false);
    unschedule(autoReadySelector());
    // An answer left pending from the hand would answer in the next one.
    for (const engine::ScheduleSelector& timeout :
         {callTimeoutSelector(), tandaTimeoutSelector(), baoDaoTimeoutSelector(),
          daTimeoutSelector(), playTimeoutSelector()})
        unschedule(timeout);
    if (leaving) {
        // Leaving clears table and panels completely and skips the between-hands display.
        resetTable(PanelReset::All);
        return;
    }

    // The ready row stands where the own last play lies; the hand is over, and the score
    // change tells how it went.
    m_pOutCardAreas[kOwnSeat]->removeAllChildrenWithCleanup(true);
    showReadyButtons();
    // The ready button comes with an automatic ready after kAutoReadySeconds; onSendCard cancels
    // it if a deal comes first.
    scheduleOnce(autoReadySelector(), kAutoReadySeconds);
    // The last round's pass marks would lie over the remaining cards.
    for (CallFlagLayer* flag : m_pCallFlags) flag->showFlag(CallFlagLayer::kNone);
    for (int seat = 0; seat < kSeatCount; ++seat) {
        const std::uint32_t chair = m_SeatChairs[seat];
        // Each seated chair's panel floats its score from the end record, the own seat included.
        if (isChair(static_cast<std::int32_t>(chair)))
            m_pFaces[seat]->showScoreChange(end.lScore[chair]);
    }
    for (Seat seat : {kLeftSeat, kTopSeat, kRightSeat}) {
        layoutRemainingCards(seat, end);
        // A ready mark would lie over the cards the seat shows (its remaining cards, or the
        // last play of a seat that went out) until the table is cleared.
        m_bShowsRemaining[seat] = m_pOutCardAreas[seat]->getChildrenCount() != 0;
        if (m_bShowsRemaining[seat]) m_pFaces[seat]->showReady(false);
    }

    // When reports are enabled the own user id goes to the scene first, then the report button
    // shows for kReportButtonSeconds.
    if (logic().m_JuBaoEnable != 0) {
        if (m_pActions) m_pActions->setReportUserId(m_dwOwnUserId);
        m_pReportButton->setVisible(true);
        unschedule(reportSelector());
        scheduleOnce(reportSelector(), kReportButtonSeconds);
    }
    tagRoomUserInfo* own = getChairUser(m_SeatChairs[kOwnSeat]);
    if (own) {
        const std::uint32_t chair = m_SeatChairs[kOwnSeat];
        // Only a hand with a non-zero own score counts as a play for the box; the counter is
        // redrawn either way.
        if (isChair(static_cast<std::int32_t>(chair)) && end.lScore[chair] != 0) ++own->dwPlayCount;
        showPlayCountBox(own->dwPlayCount, own->dwBoxCount);
    }
    GlobalUserData::Instance()->m_dwStatus = kStatusSeated;
}

// ---- Between hands ----

void KRAVO_GameLayer::resetTable(PanelReset panels) {
    // Clears the rules and forgets the banker (so showRoles shows no roles), then empties the
    // hand, the open row and every out-card area.
    logic().Reset();
    logic().m_Banker = -1;
    m_ShownCards.clear();
    m_pCardLayer->removeAllChildrenWithCleanup(true);
    m_pCardLayer->setCards({});
    m_pMingCardArea->removeAllChildrenWithCleanup(true);
    clearOutCards();
    showRoles();
    updateRuleMarks();
    for (KRAVO_FaceLayer* face : m_pFaces) {
        face->clearMarks();
        face->getScoreChange()->setVisible(false);
    }
    // None keeps every user shown; Opponents hides the other three and the own ready mark; All
    // hides the own user too.
    if (panels != PanelReset::None) {
        if (panels == PanelReset::All) m_pFaces[kOwnSeat]->hideUser();
        m_pFaces[kOwnSeat]->showReady(false);
        for (Seat seat : {kRightSeat, kTopSeat, kLeftSeat}) m_pFaces[seat]->hideUser();
    }
    for (CallFlagLayer* flag : m_pCallFlags) flag->showFlag(CallFlagLayer::kNone);
}

void KRAVO_GameLayer::onUserReady(float) {
    // Runs from the ready button or the automatic ready timer; both paths stop the timer and hide
    // the button first.
    unschedule(autoReadySelector());
    m_pReadyButton->setVisible(false);
    // Getting ready clears the table: never under a running hand (a readiness armed by an idle
    // table's record that came behind the deal).
    if (m_bInGame) {
        engine::log("KRAVO_GameLayer: a hand is running, the readiness is dropped");
        return;
    }
    engine::log("game ready!");
    unschedule(reportSelector());
    m_pReportButton->setVisible(false);
    // The table is cleared before the ready is sent, with the users' panels left in place.
    resetTable(PanelReset::None);
    if (m_pActions) m_pActions->sendUserReady();
    // The table is about to start when everyone else seated is ready: changing tables then
    // would only leave them waiting.
    bool anyone = false;
    bool allReady = true;
    for (Seat seat : {kLeftSeat, kRightSeat, kTopSeat}) {
        const tagRoomUserInfo* user = getChairUser(m_SeatChairs[seat]);
        if (!user) continue;
        anyone = true;
        // Example: two others seated, one ready and one not, keeps the button; both ready hides
        // it; nobody else seated keeps it too.
        allReady = allReady && user->cbUserStatus == kStatusReady;
    }
    if (anyone && allReady) {
        engine::log("hideChangeTable");
        m_pChangeTableButton->setVisible(false);
    }
}
