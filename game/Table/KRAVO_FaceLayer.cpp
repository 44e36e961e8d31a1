/*
 * Builds one seat's panel as a node whose children are made once in init and then shown, hidden or
 * replaced by the setters the table layer calls. The call badge and the face-up card are destroyed
 * and recreated on each show, and those setters end in relayout, which moves the extras to the
 * seat's side, so the seat index has to be set first. The score change may be moved into another
 * parent, so its positions go through scorePoint and its hiding runs on a timer that cancels
 * itself.
 */
#include "game/Table/KRAVO_FaceLayer.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <new>

#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/actions/MoveActions.h"
#include "game/Table/KRAVO_SmallCardSprite.h"
#include "game/Table/LiftedNode.h"
#include "game/Table/TableArt.h"

namespace {

constexpr const char* kBlankAvatarFrame = "blankavatar.png";
constexpr const char* kReadyFrame = "ok.png";
constexpr const char* kCardBackFrame = "smallCardBack.png";
constexpr const char* kBadgePattern = "%d_d.png";
constexpr const char* kAvatarPattern = "avatar/head%d.png";
constexpr const char* kBankerPattern = "GameIconright%d1.png";
constexpr const char* kFarmerPattern = "GameIconright%d0.png";
constexpr const char* kTextFont = "Thonburi";
constexpr float kTextFontSize = 18.0f;
constexpr float kCounterFontSize = 20.0f;
const engine::Size kTextBox(164.0f, 32.0f);
const engine::Size kCounterBox(36.0f, 0.0f);
const engine::Color4B kCoinsColour(255, 255, 0, 255);
constexpr const char* kScoreDigits = "fonts/number.png";
constexpr int kScoreDigitWidth = 21;
constexpr int kScoreDigitHeight = 31;
constexpr float kScoreScale = 1.2f;

constexpr int kHighestFaceId = 9;
// With kHighestFaceId 9, face ids 0..4 take role picture 0 and 5..9 take picture 1.
constexpr int kSecondPictureFrom = 5;  // face ids from here take the second role picture
constexpr int kHighestCall = 3;

// Placement of the panel's parts.
const engine::Vec2 kBlankAvatarPosition(8.0f, 8.0f);
constexpr float kBlankAvatarScale = 0.86f;
const engine::Vec2 kHeadPosition(5.0f, 5.0f);
constexpr float kHeadScale = 0.75f;
const engine::Vec2 kBankerPosition(12.0f, 12.0f);
const engine::Vec2 kFarmerPosition(10.0f, 12.0f);
constexpr float kRoleScale = 0.85f;
const engine::Vec2 kNicknamePosition(0.0f, 100.0f);
const engine::Vec2 kCoinsPosition(0.0f, 84.0f);
const engine::Vec2 kBadgePosition(110.0f, -4.0f);
// Only the own and top seats override the badge's y in relayout; the left and right seats keep the
// -4 of kBadgePosition.
constexpr float kOwnBadgeY = 24.0f;
// The top seat's badge stands over the left seat's row of cards, whose first line's top edge lies
// 19.8 points below the panel's origin: at -4 the badge lay 6 points over a row of three cards or
// more. At 3 it clears the row and stays below the digits of the count above it.
constexpr float kTopBadgeY = 3.0f;
const engine::Vec2 kMingCardPosition(96.0f, 50.0f);
constexpr int kMingCardTag = 0;
const engine::Vec2 kReadyPosition(180.0f, 60.0f);
const engine::Vec2 kCardBackPosition(110.0f, 30.0f);
constexpr float kCardBackScale = 1.1f;
const engine::Vec2 kCounterPosition(92.0f, 20.0f);
// With a zero score base the change starts at y -26 and rises 72 points to y 46; a base of (18, 0)
// moves both points 18 to the right.
const engine::Vec2 kScoreStart(0.0f, -26.0f);
// The rise ends over the picture, just under the coins (from 84): the 100 it once reached laid
// the digits (37 points high) over the coins and the nickname.
const engine::Vec2 kScoreEnd(0.0f, 46.0f);

// x of the extras: right of the picture, or left of it on the right seat.
struct ExtrasX {
    // Only x is stored: relayout changes each extra's x and leaves the y set in init or when the
    // sprite was recreated.
    float mingCard, ready, cardBack, counter, badge;
};
constexpr ExtrasX kExtrasRightOfPicture{96.0f, 180.0f, 110.0f, 92.0f, 110.0f};
// Negative x puts the extras left of the panel's origin on the right seat, e.g. the ready mark at
// -80 instead of 180.
constexpr ExtrasX kExtrasLeftOfPicture{-37.0f, -80.0f, -23.0f, -41.0f, -23.0f};

// When the system-font label cannot be made, a plain default label is tried instead.
engine::Label* textLabel(float fontSize, const engine::Size& box,
                         engine::TextHAlignment alignment) {
    engine::Label* label =
        engine::Label::createWithSystemFont("", kTextFont, fontSize, box, alignment);
    return label ? label : engine::Label::create();
}

}  // namespace

// Two-step construction: a failed allocation or init deletes the object and returns null;
// otherwise it is autoreleased for the node tree to own once added.
KRAVO_FaceLayer* KRAVO_FaceLayer::create() {
    auto* panel = new (std::nothrow) KRAVO_FaceLayer();
    if (panel && panel->init()) {
        panel->autorelease();
        return panel;
    }
    delete panel;
    return nullptr;
}

// Each child is configured and then added; the closing calls put the panel into its empty state
// (hidden, no badge, no counter, no face-up card, no ready mark). Only a failed card sprite makes
// init return false.
bool KRAVO_FaceLayer::init() {
    if (!Node::init()) return false;
    m_pAvatar = createFrameSprite(kBlankAvatarFrame);
    m_pAvatar->setAnchorPoint(engine::Vec2::ANCHOR_BOTTOM_LEFT);
    m_pAvatar->setPosition(kBlankAvatarPosition);
    m_pAvatar->setScale(kBlankAvatarScale);

    m_pNickname = textLabel(kTextFontSize, kTextBox, engine::TextHAlignment::LEFT);
    m_pNickname->setAnchorPoint(engine::Vec2::ANCHOR_BOTTOM_LEFT);
    m_pNickname->setPosition(kNicknamePosition);
    m_pCoins = textLabel(kTextFontSize, kTextBox, engine::TextHAlignment::LEFT);
    m_pCoins->setTextColor(kCoinsColour);
    m_pCoins->setAnchorPoint(engine::Vec2::ANCHOR_BOTTOM_LEFT);
    m_pCoins->setPosition(kCoinsPosition);

    // A placeholder badge for value 1; showCallScore replaces this sprite before any badge is
    // shown, and clearMarks below hides it.
    m_pCallBadge = createFrameSprite(formatName(kBadgePattern, 1));
    m_pCallBadge->setPosition(kBadgePosition);

    m_pMingCard = KRAVO_SmallCardSprite::create();
    if (m_pMingCard == nullptr) return false;
    m_pMingCard->setCard(0, false, false);
    m_pMingCard->setAnchorPoint(engine::Vec2::ANCHOR_BOTTOM_LEFT);
    m_pMingCard->setPosition(kMingCardPosition);
    m_pMingCard->setTag(kMingCardTag);

    m_pReadyMark = createFrameSprite(kReadyFrame);
    m_pReadyMark->setVisible(false);
    m_pReadyMark->setPosition(kReadyPosition);
    m_pCardBack = createFrameSprite(kCardBackFrame);
    m_pCardBack->setVisible(false);
    m_pCardBack->setScale(kCardBackScale);
    m_pCardBack->setPosition(kCardBackPosition);

    m_pCardCounter = textLabel(kCounterFontSize, kCounterBox, engine::TextHAlignment::CENTER);
    m_pCardCounter->setAnchorPoint(engine::Vec2::ANCHOR_BOTTOM_LEFT);
    m_pCardCounter->setPosition(kCounterPosition);
    m_pScoreChange = createCharMapLabel(kScoreDigits, kScoreDigitWidth, kScoreDigitHeight, '-');
    m_pScoreChange->setScale(kScoreScale);
    m_pScoreChange->setAnchorPoint(engine::Vec2::ANCHOR_BOTTOM_LEFT);
    m_pScoreChange->setPosition(kScoreStart);
    m_pScoreChange->setVisible(false);

    m_ScoreBase = engine::Vec2::ZERO;
    addChild(m_pNickname);
    addChild(m_pCoins);
    addChild(m_pAvatar);
    addChild(m_pCallBadge);
    addChild(m_pMingCard);
    addChild(m_pReadyMark);
    addChild(m_pCardBack);
    addChild(m_pCardCounter);
    addChild(m_pScoreChange);

    // Hides the whole panel; because this also hides the score change, the label starts hidden
    // wherever it is lifted to later.
    setUserInfo(false, 0, kNoRole, "", "");
    clearMarks();
    showReady(false);
    showCallScore(false, -1);
    return true;
}

void KRAVO_FaceLayer::setUserInfo(bool show, int faceId, int role, const std::string& nickname,
                                  const std::string& coins) {
    // These three are made visible in both branches, undoing hideUser, so the next show true
    // brings picture, nickname and coins back with the panel.
    m_pNickname->setVisible(true);
    m_pAvatar->setVisible(true);
    m_pCoins->setVisible(true);
    if (!show) {
        // Hiding the node hides its children, but the score change may live under another parent
        // after liftScoreChange, so it is hidden on its own; badge, card and counter are hidden
        // too so they do not come back with the next show.
        setVisible(false);
        hideScoreChange(0.0f);
        m_pCallBadge->setVisible(false);
        m_pMingCard->setVisible(false);
        m_pCardBack->setVisible(false);
        m_pCardCounter->setVisible(false);
        return;
    }
    // Out-of-range face ids are clamped: 12 becomes 9 (picture 1), -2 becomes 0 (picture 0, avatar
    // "avatar/head0.png").
    const int face = std::clamp(faceId, 0, kHighestFaceId);
    const int picture = face >= kSecondPictureFrom ? 1 : 0;
    // Banker and farmer use sprite frames with their own position and scale; role 0 loads the
    // avatar as a texture file instead.
    if (role == kBanker) {
        m_pAvatar->setSpriteFrame(formatName(kBankerPattern, picture));
        m_pAvatar->setPosition(kBankerPosition);
        m_pAvatar->setScale(kRoleScale);
    } else if (role == kNoRole) {
        m_pAvatar->setTexture(formatName(kAvatarPattern, face));
        m_pAvatar->setPosition(kHeadPosition);
        m_pAvatar->setScale(kHeadScale);
    } else {
        m_pAvatar->setSpriteFrame(formatName(kFarmerPattern, picture));
        m_pAvatar->setPosition(kFarmerPosition);
        m_pAvatar->setScale(kRoleScale);
    }
    m_pNickname->setString(nickname);
    m_pCoins->setString(coins);
    setVisible(true);
}

// Unlike setUserInfo(false) the panel node stays visible, so badge, counter and face-up card keep
// their state.
void KRAVO_FaceLayer::hideUser() {
    m_pNickname->setVisible(false);
    m_pAvatar->setVisible(false);
    m_pCoins->setVisible(false);
    m_pReadyMark->setVisible(false);
}

void KRAVO_FaceLayer::clearMarks() {
    showCallScore(false, -1);
    showCardCount(false, 0);
    showMingCard(false, 0);
}

void KRAVO_FaceLayer::showReady(bool show) {
    m_pReadyMark->setVisible(show);
    relayout();
}

// Cast example: -1 becomes a very large unsigned value and 255 stays 255, both above 3, so either
// hides the badge; 0..3 with show true recreates it.
void KRAVO_FaceLayer::showCallScore(bool show, int value) {
    // Taken as unsigned: negative values are no call either.
    if (!show || static_cast<unsigned int>(value) > kHighestCall) {
        m_pCallBadge->setVisible(false);
        return;
    }
    // The old badge is removed and cleaned up before the new one takes the member, so m_pCallBadge
    // names the badge now in the tree.
    removeChild(m_pCallBadge, true);
    m_pCallBadge = createFrameSprite(formatName(kBadgePattern, value));
    m_pCallBadge->setPosition(kBadgePosition);
    m_pCallBadge->setVisible(true);
    addChild(m_pCallBadge);
    relayout();
}

void KRAVO_FaceLayer::showCardCount(bool show, int count) {
    // Only a shown count is written and relaid out; hiding leaves the last text in place. A count
    // of 12 shows "12".
    if (show) {
        m_pCardCounter->setString(formatName("%d", count));
        relayout();
    }
    m_pCardCounter->setVisible(show);
    m_pCardBack->setVisible(show);
}

void KRAVO_FaceLayer::showMingCard(bool show, int cardId) {
    if (!show) {
        m_pMingCard->setVisible(false);
        return;
    }
    // The new card is made before the old one is removed, so if creation fails the old card stays
    // as it was and nothing else changes.
    KRAVO_SmallCardSprite* card = KRAVO_SmallCardSprite::create();
    if (card == nullptr) return;
    removeChild(m_pMingCard, true);
    m_pMingCard = card;
    m_pMingCard->setCard(cardId, false, false);
    m_pMingCard->setAnchorPoint(engine::Vec2::ANCHOR_BOTTOM_LEFT);
    m_pMingCard->setPosition(kMingCardPosition);
    m_pMingCard->setTag(kMingCardTag);
    addChild(m_pMingCard);
    m_pMingCard->setVisible(true);
    relayout();
}

void KRAVO_FaceLayer::relayout() {
    // Only the right seat (1) takes the left-of-picture x values; seats 0, 2 and 3 share the
    // right-of-picture ones.
    const ExtrasX& x = m_nSeatIndex == kRightSeat ? kExtrasLeftOfPicture : kExtrasRightOfPicture;
    m_pMingCard->setPositionX(x.mingCard);
    m_pReadyMark->setPositionX(x.ready);
    m_pCardBack->setPositionX(x.cardBack);
    m_pCardCounter->setPositionX(x.counter);
    m_pCallBadge->setPositionX(x.badge);
    if (m_nSeatIndex == kOwnSeat) m_pCallBadge->setPositionY(kOwnBadgeY);
    if (m_nSeatIndex == kTopSeat) m_pCallBadge->setPositionY(kTopBadgeY);
}

void KRAVO_FaceLayer::showScoreChange(int64_t change) {
    char text[32];
    // Formats the full 64-bit value, e.g. -1500 becomes "-1500"; 32 bytes hold any int64_t with
    // its sign.
    std::snprintf(text, sizeof text, "%" PRId64, change);
    m_pScoreChange->setString(text);
    // A change shown while the last one still floats replaces it: its rise and its hiding
    // timer start again.
    m_pScoreChange->stopAllActions();
    unschedule(engine::scheduleSelector(&KRAVO_FaceLayer::hideScoreChange));
    // Both points are in panel space and are converted into the space of the label's current
    // parent, so the rise looks the same whether or not the label has been lifted.
    m_pScoreChange->setPosition(scorePoint(m_ScoreBase + kScoreStart));
    m_pScoreChange->setVisible(true);
    m_pScoreChange->runAction(
        engine::MoveTo::create(kScoreRiseSeconds, scorePoint(m_ScoreBase + kScoreEnd)));
    // A repeating schedule, but hideScoreChange unschedules it on its first firing, so the label
    // hides once, 10 s after the latest change.
    schedule(engine::scheduleSelector(&KRAVO_FaceLayer::hideScoreChange), kScoreChangeSeconds);
}

void KRAVO_FaceLayer::liftScoreChange(engine::Node* parent, int zOrder) {
    liftNode(m_pScoreChange, this, parent, zOrder);
}

engine::Vec2 KRAVO_FaceLayer::scorePoint(const engine::Vec2& inPanel) const {
    return panelPointForNode(m_pScoreChange, this, inPanel);
}

// The time argument is unused; setUserInfo calls this with 0 to hide at once, and the unschedule
// leaves no timer behind either way.
void KRAVO_FaceLayer::hideScoreChange(float) {
    m_pScoreChange->setVisible(false);
    unschedule(engine::scheduleSelector(&KRAVO_FaceLayer::hideScoreChange));
}
