/*
 * Builds and draws the small card in two steps. init makes the background, two empty sprites for
 * suit and face, and the mark, once. setCard only records the id and flags. onEnter decodes the id
 * into suit name, suit number, colour and face index, then picks frames, scales and positions from
 * one of two layouts. The stored fields are the only state passed between setCard and onEnter.
 */
#include "game/Table/KRAVO_SmallCardSprite.h"

#include <new>

#include "engine/scene/Sprite.h"
#include "game/Rules/CardRecords.h"
#include "game/Table/TableArt.h"

namespace {

constexpr const char* kBackgroundFrame = "small_card.png";
constexpr const char* kMarkFrame = "td_icon.png";
constexpr const char* kBackFrame = "card_bg02.png";
constexpr const char* kSmallJokerFrame = "bjoker_small.png";
constexpr const char* kBigJokerFrame = "rjoker_small.png";

constexpr int kCardsPerSuit = 13;
constexpr int kSuitCardCount = 52;
constexpr float kBackgroundScale = 1.1f;
constexpr float kFaceScale = 0.5f;

// Placement of the suit and the face, compact (inside rows) or not.
struct Layout {
    float suitScale;
    engine::Vec2 suit;
    engine::Vec2 joker;
    engine::Vec2 face;  // values and the card back
};
// Both layouts use the same heights; compact moves the suit and face left and shrinks the suit
// from 0.6 to 0.5.
const Layout kCompactLayout{0.5f, {8.0f, 10.0f}, {2.0f, 4.0f}, {2.0f, 18.0f}};
const Layout kFullLayout{0.6f, {14.0f, 10.0f}, {4.0f, 4.0f}, {8.0f, 18.0f}};

}  // namespace

KRAVO_SmallCardSprite* KRAVO_SmallCardSprite::create() {
    auto* card = new (std::nothrow) KRAVO_SmallCardSprite();
    if (card && card->init()) {
        card->autorelease();
        return card;
    }
    delete card;
    return nullptr;
}

bool KRAVO_SmallCardSprite::init() {
    if (!Node::init()) return false;
    m_pBackground = createFrameSprite(kBackgroundFrame);
    // The node takes the frame's unscaled size, so the background, anchored bottom-left at 1.1,
    // overhangs it at the top and right.
    setContentSize(m_pBackground->getContentSize());
    m_pBackground->setAnchorPoint(engine::Vec2::ANCHOR_BOTTOM_LEFT);
    m_pBackground->setScale(kBackgroundScale);
    addChild(m_pBackground);
    m_pSuit = engine::Sprite::create();
    m_pFace = engine::Sprite::create();
    addChild(m_pSuit);
    addChild(m_pFace);
    m_pMark = createFrameSprite(kMarkFrame);
    m_pMark->setAnchorPoint(engine::Vec2::ANCHOR_BOTTOM_LEFT);
    addChild(m_pMark);
    return true;
}

void KRAVO_SmallCardSprite::setCard(int cardId, bool compact, bool marked) {
    m_nCardId = cardId;
    m_cbCompact = compact ? 1 : 0;
    m_cbMarked = marked ? 1 : 0;
}

void KRAVO_SmallCardSprite::decodeCardId() {
    // Every decoded field is reset first, so a joker or back never keeps the suit or colour of an
    // earlier id.
    m_szSuitName.clear();
    m_nSuit = 0;
    m_nColour = 0;
    if (m_nCardId >= 0 && m_nCardId < kSuitCardCount) {
        // Example: id 27 gives block 2, suit 2, red (even block), face index 1 and name "b02s"; id
        // 40 gives block 3, suit 1, black, face index 1.
        const int block = m_nCardId / kCardsPerSuit;  // 0 -> "b04s", 3 -> "b01s"
        m_nSuit = 4 - block;
        m_nColour = block % 2 == 0 ? kRed : kBlack;
        m_nFaceIndex = m_nCardId % kCardsPerSuit;
        m_szSuitName = formatName("b0%ds", m_nSuit);
    } else if (m_nCardId == SMALL_JOKER_CARD) {
        m_nFaceIndex = kSmallJokerFace;
    } else if (m_nCardId == BIG_JOKER_CARD) {
        m_nFaceIndex = kBigJokerFace;
    } else {
        m_nFaceIndex = kBackFace;
    }
}

void KRAVO_SmallCardSprite::onEnter() {
    Node::onEnter();
    decodeCardId();
    const Layout& layout = isCompact() ? kCompactLayout : kFullLayout;
    // Face indexes below 20 are only ever the values 0..12 set from ids 0..51.
    const bool ordinary = m_nFaceIndex < kSmallJokerFace;
    const bool joker = m_nFaceIndex == kSmallJokerFace || m_nFaceIndex == kBigJokerFace;
    if (ordinary) {
        // The colour picks the frame family: face index 1 becomes "r1.png" when red and "b1.png"
        // when black.
        m_pFace->setSpriteFrame(
            formatName(m_nColour == kBlack ? "b%d.png" : "r%d.png", m_nFaceIndex));
        m_pSuit->setSpriteFrame(m_szSuitName + ".png");
        m_pSuit->setScale(layout.suitScale);
        m_pSuit->setPosition(layout.suit);
    } else if (m_nFaceIndex == kBigJokerFace) {
        m_pFace->setSpriteFrame(kBigJokerFrame);
    } else if (m_nFaceIndex == kSmallJokerFace) {
        m_pFace->setSpriteFrame(kSmallJokerFrame);
    } else {
        m_pFace->setSpriteFrame(kBackFrame);
    }
    // Jokers and backs have no suit (a card given a new id keeps no old suit).
    m_pSuit->setVisible(ordinary);
    m_pFace->setScale(kFaceScale);
    m_pFace->setAnchorPoint(engine::Vec2::ANCHOR_BOTTOM_LEFT);
    m_pFace->setPosition(joker ? layout.joker : layout.face);
    m_pMark->setVisible(isMarked());
}
