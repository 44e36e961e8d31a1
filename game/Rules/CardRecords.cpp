#include "game/Rules/CardRecords.h"

namespace {
constexpr uint8_t kCardsPerSuit = 13;
}

tagCardInfo GetCardInfo(uint8_t id) {
    tagCardInfo info{static_cast<uint8_t>(id / kCardsPerSuit), id,
                     static_cast<uint8_t>(id % kCardsPerSuit)};
    if (id == SMALL_JOKER_CARD) {
        info.color = 4;
        info.value = CARD_VALUE_SMALL_JOKER;
    } else if (id == BIG_JOKER_CARD) {
        info.color = 5;
        info.value = CARD_VALUE_BIG_JOKER;
    }
    return info;
}

bool CompareCardInfo(const tagCardInfo& a, const tagCardInfo& b) {
    if (a.value != b.value) return a.value > b.value;
    return a.id > b.id;
}

void tagOutCardInfo::Reset() {
    chair = static_cast<int16_t>(INVALID_CHAIR);
    nextchair = static_cast<int16_t>(INVALID_CHAIR);
    cardtype = KRAVO_CardType::CardTypeNothing;
    cardcount = 0;
    length = 0;
    value = 255;
    cards.clear();
}
