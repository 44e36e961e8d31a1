/*
 * Makes the classic computer player's choices with its own rule engine. take() resets the engine,
 * puts the given hand into the robot's own chair slot and sorts it, and bid() and play() call it
 * before each engine query, so no state carries over between decisions. dao() uses only a count of
 * card values.
 */
#include "servers/ClassicRobot.h"

namespace servers {

namespace {

constexpr std::uint8_t kTopBid = 3;
// A hand with this many 2s and jokers together bids one above the highest.
constexpr int kStrongCards = 2;

// A bomb is four of one value below the small joker, or both jokers together.
bool holdsBomb(const std::vector<int>& hand) {
    const CardValueCounts counts = CountCardValues(hand);
    for (int value = 0; value < CARD_VALUE_SMALL_JOKER; ++value)
        if (counts[value] == 4) return true;
    return counts[CARD_VALUE_SMALL_JOKER] == 1 && counts[CARD_VALUE_BIG_JOKER] == 1;
}

}  // namespace

void ClassicRobot::take(const std::vector<int>& hand) {
    _engine.Reset();
    _engine.m_HandCardList[_chair] = hand;
    _engine.SortCard(_chair);
}

std::uint8_t ClassicRobot::bid(const std::vector<int>& hand, std::uint8_t highest) {
    take(hand);
    // A hand the engine says must bid gets 3 whatever was bid before.
    if (_engine.MustCallScore(_chair)) return kTopBid;
    const CardValueCounts counts = CountCardValues(hand);
    // For example, with highest 1 and a hand holding one 2 and one joker, the bid is 2. With
    // highest 3 it is 0.
    if (counts[CARD_VALUE_TWO] + JokerCount(counts) >= kStrongCards && highest < kTopBid)
        return static_cast<std::uint8_t>(highest + 1);
    return 0;
}

std::uint8_t ClassicRobot::dao(const std::vector<int>& hand, bool banker, std::uint8_t bankerBid) {
    if (!holdsBomb(hand)) return 0;
    return banker || bankerBid == kTopBid ? 1 : 0;
}

std::vector<int> ClassicRobot::play(const std::vector<int>& hand, const std::vector<int>& toBeat) {
    take(hand);
    if (toBeat.empty()) return _engine.SearchFirstOutCard(_chair);
    const tagCardTypeInfo previous = DDZ_GameLogic::GetCardType(toBeat);
    std::vector<int> cards = _engine.SearchOutCard(_chair, previous);
    // The search result is checked again with CompareCard, and cards that would not beat the play
    // are dropped, which turns the answer into a pass.
    if (!cards.empty() && !DDZ_GameLogic::CompareCard(cards, previous)) cards.clear();
    return cards;
}

}  // namespace servers
