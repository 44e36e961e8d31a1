/*
 * Builds a playing card as a node of stacked sprites and rebuilds its face from the card id each
 * time it enters the scene. init makes the front, three empty face sprites and the hidden grey
 * mark once. onEnter then runs decodeCardId, which turns the id into value, suit, colour and frame
 * names, and then showBigImage and showCorner, which only read those fields. select and unselect
 * move the card only vertically, relative to the base position onEnter records, and both hide the
 * mark.
 */
#include "game/Table/CardSprite.h"

#include <new>

#include "engine/core/Touch.h"
#include "engine/scene/Sprite.h"
#include "game/Rules/CardRecords.h"
#include "game/Table/TableArt.h"

namespace {

constexpr const char* kFrontFrame = "cardfront.png";
constexpr const char* kBackFrame = "card_bg.png";
constexpr const char* kMarkFrame = "graybg.png";

constexpr int kCardsPerSuit = 13;
// Ids 0..51 are suit cards, thirteen per suit block; anything else is a joker or a back.
constexpr int kSuitCardCount = 52;
// Values of the court cards, whose big picture is the same for every suit.
constexpr int kJackValue = 8;
constexpr int kQueenValue = 9;
constexpr int kKingValue = 10;
constexpr int kHighestSuitValue = 13;

// Where the parts of the face sit on the 114 × 142 front.
const engine::Vec2 kSmallSuitPosition(16.0f, 70.0f);
const engine::Vec2 kPipOffset(12.0f, -24.0f);  // a suit picture, off centre
constexpr float kCornerTop = 124.0f;
constexpr float kCornerLeft = 4.0f;

bool isCourtValue(int value) {
    return value == kJackValue || value == kQueenValue || value == kKingValue;
}

// Called only after isCourtValue, so the default case is the king's value.
const char* courtImage(int value) {
    switch (value) {
        case kJackValue:
            return "blackjack";
        case kQueenValue:
            return "blackqueen";
        default:
            return "blackking";
    }
}

}  // namespace

// Allocation without exceptions; a failed init deletes the half-made card and returns null,
// otherwise the card is handed to the autorelease pool.
CardSprite* CardSprite::create() {
    auto* card = new (std::nothrow) CardSprite();
    if (card && card->init()) {
        card->autorelease();
        return card;
    }
    delete card;
    return nullptr;
}

bool CardSprite::init() {
    if (!Node::init()) return false;
    m_pFront = createFrameSprite(kFrontFrame);
    m_pFront->setAnchorPoint(engine::Vec2::ANCHOR_BOTTOM_LEFT);
    addChild(m_pFront);
    // The node takes the front's size, so the face sprites below are placed in the front's
    // coordinates.
    setContentSize(m_pFront->getContentSize());
    m_pBigImage = engine::Sprite::create();
    m_pSmallSuit = engine::Sprite::create();
    m_pValue = engine::Sprite::create();
    addChild(m_pBigImage);
    addChild(m_pSmallSuit);
    addChild(m_pValue);
    // Made once and kept on top; each entry hides it again.
    m_pMark = createFrameSprite(kMarkFrame);
    m_pMark->setAnchorPoint(engine::Vec2::ANCHOR_BOTTOM_LEFT);
    m_pMark->setVisible(false);
    addChild(m_pMark);
    return true;
}

void CardSprite::onEnter() {
    Node::onEnter();
    // Each entry starts unselected and rebuilds the face, so a card whose id changed while it was
    // off the scene shows its new id.
    m_nState = kUnselected;
    decodeCardId();
    showBigImage();
    showCorner();
    m_pMark->setVisible(false);
    // Taken last, from wherever the card was placed before addChild; select and unselect measure
    // their heights from it.
    m_BasePosition = getPosition();
}

// Example: id 21 gives block 1, value 8 and suit 3, so black, big image "blackjack" (a court
// value) and small suit "b03s"; id 3 gives block 0, suit 4, red, big image "b04".
void CardSprite::decodeCardId() {
    // Cleared first so that jokers and backs keep suit 0, colour 0 and no small-suit name.
    m_szSmallSuit.clear();
    m_nSuit = 0;
    m_nColour = 0;
    if (m_nCardId >= 0 && m_nCardId < kSuitCardCount) {
        const int block = m_nCardId / kCardsPerSuit;  // 0 diamonds .. 3 spades
        m_nValue = m_nCardId % kCardsPerSuit;
        m_nSuit = 4 - block;
        m_nColour = block % 2 == 0 ? kRed : kBlack;
        const std::string suitImage = formatName("b0%d", m_nSuit);
        m_szBigImage = isCourtValue(m_nValue) ? courtImage(m_nValue) : suitImage;
        m_szSmallSuit = suitImage + "s";
    } else if (m_nCardId == SMALL_JOKER_CARD) {
        m_nValue = kSmallJokerValue;
        m_szBigImage = "blackjoker";
    } else if (m_nCardId == BIG_JOKER_CARD) {
        m_nValue = kBigJokerValue;
        m_szBigImage = "redjoker";
    } else {
        m_nValue = kBackValue;
        m_szBigImage = "smallCardBack";
    }
}

void CardSprite::showBigImage() {
    m_pBigImage->setSpriteFrame(m_szBigImage + ".png");
    const engine::Size& size = m_pFront->getContentSize();
    engine::Vec2 centre(size.width * 0.5f, size.height * 0.5f);
    // Only non-court suit cards are shifted. On the 114 × 142 front, value 1 goes from the centre
    // (57, 71) to (69, 47); jokers and backs, whose values are 20 and above, stay centred.
    if (m_nValue < kSmallJokerValue && !isCourtValue(m_nValue)) centre += kPipOffset;
    m_pBigImage->setPosition(centre);
}

void CardSprite::showCorner() {
    // Suit values run 0..12, so this branch takes every suit card and none of the joker or back
    // values.
    if (m_nValue <= kHighestSuitValue) {
        m_pValue->setSpriteFrame(formatName(m_nColour == kBlack ? "b%d.png" : "r%d.png", m_nValue));
        m_pSmallSuit->setSpriteFrame(m_szSmallSuit + ".png");
        m_pSmallSuit->setPosition(kSmallSuitPosition);
    } else if (m_nValue == kSmallJokerValue) {
        m_pValue->setSpriteFrame("bjoker.png");
    } else if (m_nValue == kBigJokerValue) {
        m_pValue->setSpriteFrame("rjoker.png");
    } else {
        m_pValue->setSpriteFrame(kBackFrame);
    }
    m_pValue->setAnchorPoint(engine::Vec2::ANCHOR_TOP_LEFT);
    // The back frame sits flush at x 0 and every other corner at x 4, all hanging down from y 124.
    m_pValue->setPosition(m_nValue == kBackValue ? 0.0f : kCornerLeft, kCornerTop);
}

void CardSprite::setBack(bool back) {
    m_pFront->setSpriteFrame(back ? kBackFrame : kFrontFrame);
    // Turning a card face up shows its face again; a face-down card hides it.
    m_pBigImage->setVisible(!back);
    m_pSmallSuit->setVisible(!back);
    m_pValue->setVisible(!back);
}

engine::Rect CardSprite::cardRect(int width) const {
    // The rectangle starts at the node's position, so it is in the parent's space and assumes a
    // bottom-left anchor.
    return engine::Rect(getPosition().x, getPosition().y, static_cast<float>(width), kCardHeight);
}

bool CardSprite::hitTest(engine::Touch* touch, int width) const {
    const engine::Node* parent = getParent();
    if (parent == nullptr || touch == nullptr) return false;
    // Half-open on the right and at the top, so a touch on the line between two visible
    // strips hits one card only.
    const engine::Rect rect = cardRect(width);
    // The touch is converted into the parent's space because cardRect is expressed there.
    const engine::Vec2 point = parent->convertTouchToNodeSpace(touch);
    return point.x >= rect.origin.x && point.x < rect.origin.x + rect.size.width &&
           point.y >= rect.origin.y && point.y < rect.origin.y + rect.size.height;
}

void CardSprite::showMark() { m_pMark->setVisible(true); }

void CardSprite::hideMark() { m_pMark->setVisible(false); }

bool CardSprite::isMarked() const { return m_pMark->isVisible(); }

void CardSprite::select() {
    m_nState = kSelected;
    // x is kept and y is set from the base rather than added, so selecting an already selected
    // card does not raise it again.
    setPosition(getPosition().x, m_BasePosition.y + kSelectedRise);
    hideMark();
}

void CardSprite::unselect() {
    m_nState = kUnselected;
    setPosition(getPosition().x, m_BasePosition.y);
    hideMark();
}
