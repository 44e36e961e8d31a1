/*
 * Decodes card ids and builds on that decoding. GetCardInfo turns an id into colour, id and value,
 * and the hand order, the hand sort, the single-card value and both histograms all go through it.
 * tagOutCardInfo::Reset returns a regional play record to its empty state.
 */
#include "game/Rules/CardRecords.h"

#include <algorithm>

namespace {
constexpr uint8_t CARDS_PER_SUIT = 13;
constexpr uint8_t SMALL_JOKER_COLOR = 4;
constexpr uint8_t BIG_JOKER_COLOR = 5;
// What a reset regional play holds as its value; it ranks below every other value.
constexpr uint32_t RESET_PLAY_VALUE = 255;
}  // namespace

tagCardInfo GetCardInfo(uint8_t id) {
    // Plain division gives suit and rank, e.g. id 27 decodes to colour 2, value 1; the jokers
    // would decode as 4/0 and 4/1, so they are overwritten below.
    tagCardInfo info{static_cast<uint8_t>(id / CARDS_PER_SUIT), id,
                     static_cast<uint8_t>(id % CARDS_PER_SUIT)};
    if (id == SMALL_JOKER_CARD) {
        info.color = SMALL_JOKER_COLOR;
        info.value = CARD_VALUE_SMALL_JOKER;
    } else if (id == BIG_JOKER_CARD) {
        info.color = BIG_JOKER_COLOR;
        info.value = CARD_VALUE_BIG_JOKER;
    }
    return info;
}

bool CompareCardInfo(const tagCardInfo& a, const tagCardInfo& b) {
    if (a.value != b.value) return a.value > b.value;
    return a.id > b.id;
}

void SortHand(std::vector<int>& hand) {
    std::stable_sort(hand.begin(), hand.end(), [](int a, int b) {
        return CompareCardInfo(GetCardInfo(static_cast<uint8_t>(a)),
                               GetCardInfo(static_cast<uint8_t>(b)));
    });
}

int CardValueOf(int id) { return GetCardInfo(static_cast<uint8_t>(id)).value; }

CardValueCounts CountCardValues(const std::vector<int>& cards) {
    CardValueCounts counts{};
    // The index stays in range for any int: a low byte's value is at most 12, or 13 and 14 for the
    // two joker ids.
    for (int id : cards) ++counts[static_cast<std::size_t>(CardValueOf(id))];
    return counts;
}

bool CountCardIds(const std::vector<int>& cards, CardValueCounts& counts) {
    counts.fill(0);
    for (int id : cards) {
        if (!IsCardId(id)) return false;
        ++counts[static_cast<std::size_t>(CardValueOf(id))];
    }
    return true;
}

void tagOutCardInfo::Reset() {
    // The cast stores -1, the signed "no chair" that chair fields use.
    chair = static_cast<int16_t>(INVALID_CHAIR);
    nextchair = static_cast<int16_t>(INVALID_CHAIR);
    cardtype = KRAVO_CardType::CardTypeNothing;
    cardcount = 0;
    length = 0;
    value = RESET_PLAY_VALUE;
    cards.clear();
}
