/*
 * Keeps the player's hand as a retained, ordered list of card sprites and turns it into a row on
 * the window and a selection. setCards deals and spaces a new hand, relayout sorts and re-spaces
 * the current one, and addCards, removeCard and removeCards edit the list between layouts. The
 * touch handlers share m_MarkedList and the swipe fields across one gesture: began clears and
 * marks, moved adds or removes marks, ended toggles the marked cards and cancelled drops the
 * marks.
 */
#include "game/Table/CardLayer.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "engine/app/Director.h"
#include "engine/core/EventListenerTouchOneByOne.h"
#include "engine/core/Touch.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/actions/MoveActions.h"
#include "game/Rules/CardRecords.h"
#include "game/Table/CardLayerDelegate.h"

namespace {

// A dealt card waits this long behind the one before it.
constexpr float kDealInterval = 0.1f;
// Room kept free right of the last card: 8 points of margin and one card (half a card for the
// regional hand's longer rows).
constexpr float kMargin = 8.0f;
// A row longer than this keeps only half a card free at the right in relayout, leaving more room
// for spacing.
constexpr int kHalfCardReserveAbove = 25;

float windowWidth() { return engine::Director::getInstance()->getWinSize().width; }

int cardWidth() { return static_cast<int>(CardSprite::kCardWidth); }

// Orders two sprites by the rules' card info for their ids; relayout passes it to stable_sort, so
// cards that compare equal keep their current order.
bool sortsBefore(const CardSprite* a, const CardSprite* b) {
    return CompareCardInfo(GetCardInfo(static_cast<uint8_t>(a->getCardId())),
                           GetCardInfo(static_cast<uint8_t>(b->getCardId())));
}

}  // namespace

CardLayer* CardLayer::create() {
    auto* layer = new (std::nothrow) CardLayer();
    if (layer && layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

CardLayer::~CardLayer() = default;

bool CardLayer::init() {
    if (!Layer::init()) return false;
    auto* listener = engine::EventListenerTouchOneByOne::create();
    if (listener == nullptr) return false;
    // Not swallowing lets other listeners under the same touch still receive it.
    listener->setSwallowTouches(false);
    listener->onTouchBegan = [this](engine::Touch* touch, engine::Event* event) {
        return onTouchBegan(touch, event);
    };
    listener->onTouchMoved = [this](engine::Touch* touch, engine::Event* event) {
        onTouchMoved(touch, event);
    };
    listener->onTouchEnded = [this](engine::Touch* touch, engine::Event* event) {
        onTouchEnded(touch, event);
    };
    listener->onTouchCancelled = [this](engine::Touch* touch, engine::Event* event) {
        onTouchCancelled(touch, event);
    };
    m_pTouchListener = listener;
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
    return true;
}

// ---- the hand ----

void CardLayer::setCards(const std::vector<int>& ids) {
    // Old marks point at cards of the old hand and go with it.
    m_MarkedList.clear();
    m_CardList.clear();
    const float width = windowWidth();
    for (int id : ids) {
        CardSprite* card = CardSprite::create();
        if (card == nullptr) continue;
        card->setCardId(id);
        card->setAnchorPoint(engine::Vec2::ANCHOR_BOTTOM_LEFT);
        card->setPosition(width, kHandY);
        addChild(card);
        m_CardList.pushBack(card);
    }
    const auto n = m_CardList.size();
    m_nSpacing = kMaxSpacing;
    if (n > 1) {
        // The spacing fits the row into the window less an 8-point margin, capped at kMaxSpacing.
        // On a 960-point window 17 cards get min(838 / 16 = 52, 30) = 30 and start at (846 - 480)
        // / 2 = 183; 33 cards get 838 / 32 = 26 and start at 7.
        const int fit = static_cast<int>((width - kMargin - CardSprite::kCardWidth) /
                                         static_cast<float>(n - 1));
        m_nSpacing = std::min(fit, kMaxSpacing);
    }
    const int firstX = static_cast<int>(
        (width - CardSprite::kCardWidth - static_cast<float>(m_nSpacing * (n - 1))) * 0.5f);
    for (std::ptrdiff_t i = 0; i < n; ++i) {
        const float x = static_cast<float>(firstX + m_nSpacing * i);
        // Every move starts at once and card i's lasts i × 0.1 s, so the cards arrive one after
        // another; card 0 is placed at once.
        m_CardList.at(i)->runAction(
            engine::MoveTo::create(kDealInterval * static_cast<float>(i), engine::Vec2(x, kHandY)));
    }
}

void CardLayer::addCards(int id) {
    CardSprite* card = CardSprite::create();
    if (card == nullptr) return;
    card->setCardId(id);
    card->setAnchorPoint(engine::Vec2::ANCHOR_BOTTOM_LEFT);
    // The card is neither added as a child nor positioned: it appears only when relayout adds
    // every card again.
    m_CardList.pushBack(card);
}

void CardLayer::removeCard(int id) {
    auto found = std::find_if(m_CardList.begin(), m_CardList.end(),
                              [id](const CardSprite* card) { return card->getCardId() == id; });
    if (found == m_CardList.end()) return;
    CardSprite* card = *found;
    // The mark list does not retain its cards, so the card leaves it before the hand lets go of
    // it.
    forgetMarked(card);
    removeChild(card, true);
    m_CardList.erase(found);
}

void CardLayer::removeCards() {
    for (auto it = m_CardList.begin(); it != m_CardList.end();) {
        CardSprite* card = *it;
        if (card->isSelected()) {
            forgetMarked(card);
            removeChild(card, true);
            it = m_CardList.erase(it);
        } else {
            ++it;
        }
    }
    relayout();
}

void CardLayer::relayout() {
    for (CardSprite* card : m_CardList) {
        // Taking each card off without cleanup keeps it alive in the list, and stopping its
        // actions ends any deal move still running.
        card->stopAllActions();
        removeChild(card, false);
    }
    std::stable_sort(m_CardList.begin(), m_CardList.end(), sortsBefore);

    const float width = windowWidth();
    const auto n = m_CardList.size();
    int firstX = 0;
    if (n == 1) {
        firstX = static_cast<int>((width - CardSprite::kCardWidth) * 0.5f);
    } else if (n > 1) {
        // With a 960-point window and 33 cards: reserve 57, spacing (960 - 57 - 8) / 32 = 27,
        // start at 4; the right edge 4 + 27 × 32 + 114 = 982 passes 956, so the check below refits
        // to spacing 26 starting at 7.
        const float reserve =
            n > kHalfCardReserveAbove ? CardSprite::kCardWidth * 0.5f : CardSprite::kCardWidth;
        m_nSpacing = static_cast<int>((width - reserve - kMargin) / static_cast<float>(n - 1));
        if (m_nSpacing > kMaxSpacing) {
            m_nSpacing = kMaxSpacing;
            firstX = static_cast<int>((width - static_cast<float>(kMaxSpacing * n)) * 0.5f);
        } else {
            firstX = static_cast<int>(kHandY);
        }
        // Every card stays whole on the window: a row that would run past the right edge (a
        // banker's 27 to 33 cards) is spaced and centred as a deal is.
        const float right = static_cast<float>(firstX + m_nSpacing * static_cast<int>(n - 1)) +
                            CardSprite::kCardWidth;
        if (right > width - kMargin * 0.5f) {
            const int fit = static_cast<int>((width - kMargin - CardSprite::kCardWidth) /
                                             static_cast<float>(n - 1));
            m_nSpacing = std::min(fit, kMaxSpacing);
            firstX = static_cast<int>((width - CardSprite::kCardWidth -
                                       static_cast<float>(m_nSpacing * static_cast<int>(n - 1))) *
                                      0.5f);
        }
    }
    for (std::ptrdiff_t i = 0; i < n; ++i) {
        CardSprite* card = m_CardList.at(i);
        card->setPosition(static_cast<float>(firstX + m_nSpacing * i), kHandY);
        // Added again, the card enters again: face rebuilt, unselected, a new base.
        addChild(card);
    }
}

// ---- selection ----

void CardLayer::unselectAll() {
    for (CardSprite* card : m_CardList) {
        // The delegate hears once per card, selected or not; an empty hand tells it nothing.
        card->unselect();
        notifyDelegate();
    }
}

void CardLayer::selectLast() {
    if (m_CardList.empty()) return;
    unselectAll();
    // The delegate hears once per card from unselectAll and once more for this card.
    m_CardList.back()->select();
    notifyDelegate();
}

void CardLayer::selectCards(const std::vector<int>& ids) {
    unselectAll();
    for (int id : ids) {
        auto found = std::find_if(m_CardList.begin(), m_CardList.end(), [id](CardSprite* card) {
            // Skipping selected cards makes a repeated id select the next copy; an id with no free
            // copy selects nothing.
            return card->getCardId() == id && !card->isSelected();
        });
        if (found != m_CardList.end()) (*found)->select();
    }
    notifyDelegate();
}

std::vector<int> CardLayer::getSelectedCards() const {
    std::vector<int> ids;
    for (const CardSprite* card : m_CardList) {
        if (card->isSelected()) ids.push_back(card->getCardId());
    }
    return ids;
}

void CardLayer::notifyDelegate() {
    if (m_pDelegate) m_pDelegate->onCardSelectChanged();
}

// ---- touches ----

int CardLayer::hitWidth(std::ptrdiff_t index) const {
    // Every card but the last is covered by its right neighbour, so only m_nSpacing points of it
    // take touches; the last card is fully visible.
    return index == m_CardList.size() - 1 ? cardWidth() : m_nSpacing;
}

float CardLayer::touchX(engine::Touch* touch) const {
    return engine::Director::getInstance()->convertToGL(touch->getLocationInView()).x;
}

bool CardLayer::isMarked(const CardSprite* card) const {
    return std::find(m_MarkedList.begin(), m_MarkedList.end(), card) != m_MarkedList.end();
}

void CardLayer::mark(CardSprite* card) {
    if (isMarked(card)) return;
    card->showMark();
    m_MarkedList.push_back(card);
}

void CardLayer::unmark(CardSprite* card) {
    if (!isMarked(card)) return;
    card->hideMark();
    forgetMarked(card);
}

void CardLayer::forgetMarked(const CardSprite* card) {
    m_MarkedList.erase(std::remove(m_MarkedList.begin(), m_MarkedList.end(), card),
                       m_MarkedList.end());
}

bool CardLayer::onTouchBegan(engine::Touch* touch, engine::Event*) {
    // A gesture starts with no marks, the last x at the touch and the swipe taken as
    // same-direction until a move says otherwise.
    m_MarkedList.clear();
    m_fLastX = touchX(touch);
    m_nDirection = kNoDirection;
    m_bSameDirection = true;
    for (std::ptrdiff_t i = 0; i < m_CardList.size(); ++i) {
        CardSprite* card = m_CardList.at(i);
        if (card->hitTest(touch, hitWidth(i))) mark(card);
    }
    return true;
}

void CardLayer::onTouchMoved(engine::Touch* touch, engine::Event*) {
    const float x = touchX(touch);
    // m_fLastX advances only on moves past the threshold, so small steps add up: three 1-point
    // steps count as one 3-point move.
    if (std::fabs(x - m_fLastX) < kMoveThreshold) return;
    const int direction = x > m_fLastX ? kRightwards : kLeftwards;
    // The first real move fixes the gesture's direction until the finger lifts or the touch is
    // cancelled; moves the other way unmark the cards they cross, moves back the first way mark
    // them again.
    if (m_nFirstDirection == kNoDirection) m_nFirstDirection = direction;
    m_nDirection = direction;
    m_bSameDirection = direction == m_nFirstDirection;
    m_fLastX = x;
    for (std::ptrdiff_t i = 0; i < m_CardList.size(); ++i) {
        CardSprite* card = m_CardList.at(i);
        if (!card->hitTest(touch, hitWidth(i))) continue;
        if (m_bSameDirection) {
            mark(card);
        } else {
            unmark(card);
        }
    }
}

void CardLayer::onTouchEnded(engine::Touch*, engine::Event*) {
    m_nFirstDirection = kNoDirection;
    // A toggle may make the delegate change the hand: work on a copy of the marked cards,
    // each kept alive and still in the hand.
    const engine::Vector<CardSprite*> marked = [this] {
        engine::Vector<CardSprite*> cards;
        for (CardSprite* card : m_MarkedList) cards.pushBack(card);
        return cards;
    }();
    m_MarkedList.clear();
    for (CardSprite* card : marked) {
        // A card the delegate removed during an earlier toggle is no longer in the hand and is
        // skipped.
        if (!m_CardList.contains(card)) continue;
        if (card->isSelected()) {
            card->unselect();
        } else {
            card->select();
        }
        notifyDelegate();
    }
}

void CardLayer::onTouchCancelled(engine::Touch*, engine::Event*) {
    m_nFirstDirection = kNoDirection;
    // Cancelling only takes the grey marks off; selections stay as they were.
    for (CardSprite* card : m_MarkedList) card->hideMark();
    m_MarkedList.clear();
}
