/*
 * Builds and updates one seat's panel at the card table: a background with the nickname and gold
 * labels on it, an avatar centred in its frame, ready, dao and fandao marks, a role icon and a
 * score change that floats up. init makes every part once and keeps raw pointers to them, and the
 * node tree owns them; the setters only show, hide or retext those parts, except the role icon,
 * which is made again on each setRoleIcon. Side 1 mirrors the marks' x positions through
 * mirrored(). The score change may be moved under another parent by liftScoreChange, so its
 * positions are always converted through scorePoint.
 */
#include "game/Table/DDZ_FaceLayer.h"

#include <cinttypes>
#include <cstdio>
#include <new>

#include "engine/core/Timer.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/actions/ActionEase.h"
#include "engine/scene/actions/ActionInstant.h"
#include "engine/scene/actions/ActionInterval.h"
#include "engine/scene/actions/ColorActions.h"
#include "engine/scene/actions/MoveActions.h"
#include "engine/scene/actions/Sequence.h"
#include "game/Table/LiftedNode.h"
#include "game/Table/TableArt.h"

namespace {

constexpr const char* kBackgroundFrame = "uesr_bg.png";
constexpr const char* kAvatarFrameFrame = "register_head_bg.png";
constexpr const char* kBlankAvatarFrame = "blankavatar.png";
constexpr const char* kReadyFrame = "ok.png";
constexpr const char* kDaoFrame = "dao.png";
constexpr const char* kFanDaoFrame = "fandao.png";
constexpr const char* kAvatarPattern = "avatar/head%d.png";
constexpr const char* kLeftRolePattern = "GameIconleft0%d.png";
constexpr const char* kRightRolePattern = "GameIconright0%d.png";

constexpr const char* kNicknameFont = "Thonburi";
constexpr float kNicknameFontSize = 20.0f;
constexpr float kLabelWidth = 104.0f;
const engine::Vec2 kNicknamePosition(0.0f, 108.0f);
constexpr const char* kGoldDigits = "fonts/coinnumber.png";
constexpr int kGoldDigitWidth = 12;
constexpr int kGoldDigitHeight = 22;
const engine::Vec2 kGoldPosition(0.0f, 78.0f);
constexpr const char* kScoreDigits = "fonts/number.png";
constexpr int kScoreDigitWidth = 21;
constexpr int kScoreDigitHeight = 31;
constexpr float kScoreScale = 1.2f;

// The marks sit right of the avatar on side 0 and mirrored left of it on side 1. The ready mark
// hangs from y 60, clear of the top of the side seats' played-card rows (2.4 points below its
// lower edge): from 50 it lay 7.6 points over the remaining cards an opponent shows at a game's
// end, when he gets ready.
const engine::Vec2 kReadyPosition(120.0f, 60.0f);
const engine::Vec2 kDaoPosition(130.0f, 110.0f);
constexpr float kReadyGlobalZ = 100.0f;

// The role icon: from (0, -5); the landlord's is 5 points further out, and the own panel's
// 5 points higher and 5 points further in.
const engine::Vec2 kRoleBase(0.0f, -5.0f);
constexpr float kLandlordShift = 5.0f;
const engine::Vec2 kOwnRoleShift(-5.0f, 5.0f);

// The background draws at 1, above the avatar frame at 0, so where the two overlap the background
// covers the frame.
constexpr int kBackgroundZOrder = 1;

// Only x flips, and only for kRightSide: (120, 60) becomes (-120, 60) on side 1, and any other
// side value keeps the point as it is.
engine::Vec2 mirrored(const engine::Vec2& position, int side) {
    return side == DDZ_FaceLayer::kRightSide ? engine::Vec2(-position.x, position.y) : position;
}

}  // namespace

// Autorelease happens only after init succeeds. A failed init deletes the object, and a failed
// nothrow allocation gives null, which delete ignores.
DDZ_FaceLayer* DDZ_FaceLayer::create(int side) {
    auto* panel = new (std::nothrow) DDZ_FaceLayer();
    if (panel && panel->init(side)) {
        panel->autorelease();
        return panel;
    }
    delete panel;
    return nullptr;
}

// Parts are made in a fixed order, and the avatar needs the frame's content size to find the
// frame's centre, so the frame must exist first. Marks and the score change go to the panel last,
// after their positions are set.
bool DDZ_FaceLayer::init(int side) {
    if (!engine::Node::init()) return false;
    m_nSide = side;

    m_pBackground = createFrameSprite(kBackgroundFrame);
    addChild(m_pBackground, kBackgroundZOrder);
    m_pAvatarFrame = createFrameSprite(kAvatarFrameFrame);
    addChild(m_pAvatarFrame, 0);

    // A system font that cannot be made falls back to a plain label, so the calls that follow
    // always have an object to work on.
    m_pNickname = engine::Label::createWithSystemFont("", kNicknameFont, kNicknameFontSize);
    if (!m_pNickname) m_pNickname = engine::Label::create();
    m_pNickname->setDimensions(kLabelWidth, 0.0f);
    m_pNickname->setPosition(kNicknamePosition);
    m_pNickname->setAlignment(engine::TextHAlignment::CENTER);
    m_pBackground->addChild(m_pNickname);

    // The gold label is centred on its anchor and bounded to kLabelWidth, like the nickname. '-'
    // is passed as the char map's first character.
    m_pGoldLabel = createCharMapLabel(kGoldDigits, kGoldDigitWidth, kGoldDigitHeight, '-');
    m_pGoldLabel->setDimensions(kLabelWidth, 0.0f);
    m_pGoldLabel->setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE);
    m_pGoldLabel->setPosition(kGoldPosition);
    m_pGoldLabel->setAlignment(engine::TextHAlignment::CENTER);
    m_pBackground->addChild(m_pGoldLabel);

    // The ready mark hangs from its top edge, and its global z of 100 lifts it above nodes outside
    // this panel that share ordinary z-orders.
    m_pReadyMark = createFrameSprite(kReadyFrame);
    m_pReadyMark->setVisible(false);
    m_pReadyMark->setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE_TOP);
    m_pReadyMark->setPosition(mirrored(kReadyPosition, side));
    m_pReadyMark->setGlobalZOrder(kReadyGlobalZ);
    m_pDaoMark = createFrameSprite(kDaoFrame);
    m_pDaoMark->setVisible(false);
    m_pDaoMark->setPosition(mirrored(kDaoPosition, side));
    m_pFanDaoMark = createFrameSprite(kFanDaoFrame);
    m_pFanDaoMark->setVisible(false);
    m_pFanDaoMark->setPosition(mirrored(kDaoPosition, side));

    // The avatar is a child of its frame, placed at the frame's centre in the frame's own space.
    // When the frame is hidden, the avatar is hidden with it.
    m_pAvatar = createFrameSprite(kBlankAvatarFrame);
    const engine::Size frameSize = m_pAvatarFrame->getContentSize();
    m_pAvatar->setPosition(engine::Vec2(frameSize.width * 0.5f, frameSize.height * 0.5f));
    m_pAvatarFrame->addChild(m_pAvatar);

    // The score change stays hidden until showScoreChange. It grows from its bottom edge, so the
    // rise starts at the panel point it is given.
    m_pScoreChange = createCharMapLabel(kScoreDigits, kScoreDigitWidth, kScoreDigitHeight, '-');
    m_pScoreChange->setVisible(false);
    m_pScoreChange->setScale(kScoreScale);
    m_pScoreChange->setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE_BOTTOM);

    addChild(m_pReadyMark, 0);
    addChild(m_pDaoMark, 0);
    addChild(m_pFanDaoMark, 0);
    addChild(m_pScoreChange, 1);
    return true;
}

// Hides the gold label for the own seat. A later setGold makes it visible again.
void DDZ_FaceLayer::setSelf(bool self) {
    m_bSelf = self;
    if (m_pGoldLabel) m_pGoldLabel->setVisible(!self);
}

// A zero value leaves the buffer empty, so the label shows nothing. 1200 shows "1200" and -5 shows
// "-5"; 32 bytes hold any 64-bit value.
void DDZ_FaceLayer::setGold(std::int64_t gold) {
    m_pGoldLabel->setVisible(true);
    char text[32] = "";
    if (gold != 0) std::snprintf(text, sizeof text, "%" PRId64, gold);
    m_pGoldLabel->setString(text);
}

void DDZ_FaceLayer::setHead(int faceId) {
    m_pAvatar->setVisible(true);
    m_pAvatar->setTexture(formatName(kAvatarPattern, faceId));
}

// The nickname and both dao marks are left as they are.
void DDZ_FaceLayer::clear() {
    m_pAvatar->setVisible(false);
    m_pGoldLabel->setVisible(false);
    m_pReadyMark->setVisible(false);
}

// The icon position starts at (0, -5) and moves outwards (+x on side 0, -x on side 1). For
// example, own side-0 farmer: (0,-5) + (-5,5) = (-5,0). Side-1 landlord, not own: (0,-5) + (-5,0)
// = (-5,-5). Role 0 picks the farmer frame and 1 the landlord frame.
void DDZ_FaceLayer::setRoleIcon(bool farmer) {
    m_pAvatarFrame->setVisible(false);
    const int role = farmer ? 0 : 1;
    const char* pattern = m_nSide == kRightSide ? kRightRolePattern : kLeftRolePattern;
    engine::Vec2 position = kRoleBase;
    const float outwards = m_nSide == kRightSide ? -1.0f : 1.0f;
    if (!farmer) position.x += outwards * kLandlordShift;
    if (m_bSelf) position += engine::Vec2(outwards * kOwnRoleShift.x, kOwnRoleShift.y);
    // Any earlier icon is removed first, so repeated calls never stack icons.
    if (m_pRoleIcon) m_pRoleIcon->removeFromParentAndCleanup(true);
    m_pRoleIcon = createFrameSprite(formatName(pattern, role));
    addChild(m_pRoleIcon, 0);
    m_pRoleIcon->setPosition(position);
}

void DDZ_FaceLayer::resetRole() {
    m_pAvatarFrame->setVisible(true);
    m_pAvatar->setVisible(true);
    if (m_pRoleIcon) {
        m_pRoleIcon->removeFromParentAndCleanup(true);
        m_pRoleIcon = nullptr;
    }
}

void DDZ_FaceLayer::hideDaoMarks() {
    m_pDaoMark->setVisible(false);
    m_pFanDaoMark->setVisible(false);
}

// The change rises kScoreRiseHeight points over kScoreRiseSeconds with an ease-in of rate
// kScoreRiseRate, waits kScorePauseSeconds, fades over kScoreFadeSeconds and hides: 3.5 seconds in
// all. Zero prints as "0", unlike setGold.
void DDZ_FaceLayer::showScoreChange(std::int64_t change) {
    char text[32];
    std::snprintf(text, sizeof text, "%" PRId64, change);
    // A change shown while the last one floats replaces it: the old fade and hide would
    // otherwise cut the new one short.
    m_pScoreChange->stopAllActions();
    // The start point is the panel centre expressed in the current parent's space, so the number
    // starts over the panel even after it has been lifted.
    m_pScoreChange->setPosition(scorePoint(engine::Vec2::ZERO));
    m_pScoreChange->setString(text);
    m_pScoreChange->setVisible(true);
    // A previous fade ends at zero opacity, so opacity is set back to full before each new show.
    m_pScoreChange->setOpacity(255);
    m_pScoreChange->runAction(engine::Sequence::create(
        engine::EaseIn::create(
            engine::MoveTo::create(kScoreRiseSeconds,
                                   scorePoint(engine::Vec2(0.0f, kScoreRiseHeight))),
            kScoreRiseRate),
        engine::DelayTime::create(kScorePauseSeconds), engine::FadeOut::create(kScoreFadeSeconds),
        engine::Hide::create(), nullptr));
}

// Works as a direct call and as a scheduler callback; in both cases the label ends hidden.
void DDZ_FaceLayer::hideScoreChange(float) {
    m_pScoreChange->setVisible(false);
    unschedule(engine::scheduleSelector(&DDZ_FaceLayer::hideScoreChange));
}

void DDZ_FaceLayer::liftScoreChange(engine::Node* parent, int zOrder) {
    liftNode(m_pScoreChange, this, parent, zOrder);
}

// Converts a point from panel space to the score change's parent space, which stops being the
// panel once the node is lifted.
engine::Vec2 DDZ_FaceLayer::scorePoint(const engine::Vec2& inPanel) const {
    return panelPointForNode(m_pScoreChange, this, inPanel);
}
