/*
 * Checks the card records shared by the rule engines: decoding a card id into colour and value,
 * the order used to sort hands, the value histograms, the chair range check, and the defaults,
 * reset and copies of the play records. As the decode cases show, ids 0..51 are four suits of 13
 * values, from the 3 (value 0) to the 2 (value 12), and ids 52 and 53 are the small and big jokers
 * with values 13 and 14.
 */
#include "game/Rules/CardRecords.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

TEST(CardRecords, GetCardInfoDecodesSuitsAndJokers) {
    struct Case {
        uint8_t id;
        uint8_t color, value;
    };
    // Below 52, the colour is id / 13 and the value is id % 13. For example, 37 gives colour 2,
    // value 11. The jokers get colours 4 and 5.
    const Case cases[] = {
        {0, 0, 0},    // the 3 of the first suit
        {12, 0, 12},  // a 2
        {13, 1, 0},   // the 3 of the second suit
        {37, 2, 11},  // an A
        {51, 3, 12},  // the last 2
        {52, 4, 13},  // small joker
        {53, 5, 14},  // big joker
    };
    for (const Case& c : cases) {
        const tagCardInfo info = GetCardInfo(c.id);
        EXPECT_EQ(info.color, c.color) << int(c.id);
        EXPECT_EQ(info.id, c.id) << int(c.id);
        EXPECT_EQ(info.value, c.value) << int(c.id);
    }
}

TEST(CardRecords, CompareCardInfoPutsHigherValueThenHigherIdFirst) {
    // CompareCardInfo means "sorts before", so it must be a strict order.
    const auto before = [](int a, int b) {
        return CompareCardInfo(GetCardInfo(static_cast<uint8_t>(a)),
                               GetCardInfo(static_cast<uint8_t>(b)));
    };
    EXPECT_TRUE(before(53, 52));  // BJ before SJ
    EXPECT_TRUE(before(52, 12));  // SJ before a 2
    // Value decides first: a 2 (value 12) sorts before an A (value 11) even though id 12 is below
    // 50.
    EXPECT_TRUE(before(12, 50));  // a 2 before an A although its id is lower
    EXPECT_TRUE(before(13, 0));   // equal values: higher id first
    EXPECT_FALSE(before(0, 13));
    // Irreflexive, as the standard sort algorithms need.
    EXPECT_FALSE(before(20, 20));  // a card never sorts before itself
}

TEST(CardRecords, StableSortKeepsTwoCopiesOfOneIdInTheirOrder) {
    // Two decks: the same id twice. Tag each copy to see where it ends up.
    std::vector<std::pair<int, char>> hand = {{5, 'a'}, {53, 'x'}, {5, 'b'}, {0, 'y'}, {5, 'c'}};
    // The three copies of id 5 compare equal, so stable_sort keeps a, b, c in their input order.
    std::stable_sort(hand.begin(), hand.end(), [](const auto& a, const auto& b) {
        return CompareCardInfo(GetCardInfo(static_cast<uint8_t>(a.first)),
                               GetCardInfo(static_cast<uint8_t>(b.first)));
    });
    const std::vector<std::pair<int, char>> expected = {
        {53, 'x'}, {5, 'a'}, {5, 'b'}, {5, 'c'}, {0, 'y'}};
    EXPECT_EQ(hand, expected);
}

TEST(CardRecords, HistogramsCountByValueAndOnlyTheCheckedOneRefusesNonCards) {
    // Two 3s of different suits, a 2, both jokers.
    const std::vector<int> cards = {0, 13, 12, SMALL_JOKER_CARD, BIG_JOKER_CARD};
    // Counts are indexed by value, so the two 3s of different suits share slot 0.
    const CardValueCounts counts = CountCardValues(cards);
    EXPECT_EQ(counts[0], 2);
    EXPECT_EQ(counts[CARD_VALUE_TWO], 1);
    EXPECT_EQ(JokerCount(counts), 2);

    CardValueCounts checked;
    // The checked count gives the same histogram when every id is a card.
    ASSERT_TRUE(CountCardIds(cards, checked));
    EXPECT_EQ(checked, counts);

    // A hidden card stops the checked count; what came before it stays counted.
    EXPECT_FALSE(CountCardIds({0, HIDDEN_CARD, 13}, checked));
    EXPECT_EQ(checked[0], 1);
    // A negative id is refused as well.
    EXPECT_FALSE(CountCardIds({-1}, checked));
    EXPECT_EQ(CountCardValues({HIDDEN_CARD})[2], 1);  // unchecked: 54 lands on the 5
}

TEST(CardRecords, SignedNoChairIsNoChairOfAnyTable) {
    // Chairs 0..count-1 belong to the table.
    EXPECT_TRUE(IsChairOf(0, 3));
    EXPECT_TRUE(IsChairOf(2, 3));
    EXPECT_FALSE(IsChairOf(3, 3));
    // -1 as a 16-bit chair is 0xFFFF, outside a 4-seat table.
    EXPECT_FALSE(IsChairOf(static_cast<uint16_t>(int16_t{-1}), 4));
}

TEST(CardRecords, DefaultCardTypeInfoIsNothing) {
    const tagCardTypeInfo info;
    EXPECT_EQ(info.type, DDZ_CardType::CardTypeNothing);
    // 0xFF in value, length and width marks a record that holds no play.
    EXPECT_EQ(info.value, 0xFF);
    EXPECT_EQ(info.length, 0xFF);
    EXPECT_EQ(info.width, 0xFF);
}

TEST(CardRecords, OutCardRecordCopiesItsCards) {
    tagOutCardRecord record;
    EXPECT_EQ(record.typeInfo.type, DDZ_CardType::CardTypeNothing);
    EXPECT_TRUE(record.cards.empty());
    record.word1 = 7;
    record.word2 = 9;
    record.cardcount = 2;
    record.cards = {4, 17};
    tagOutCardRecord copy = record;
    // Growing the original's vector leaves the copy's cards as they were.
    record.cards.push_back(30);
    EXPECT_EQ(copy.word1, 7);
    EXPECT_EQ(copy.word2, 9);
    EXPECT_EQ(copy.cardcount, 2);
    EXPECT_EQ(copy.cards, (std::vector<int>{4, 17}));
}

void expectReset(const tagOutCardInfo& info) {
    EXPECT_EQ(info.chair, -1);
    EXPECT_EQ(info.nextchair, -1);
    // A reset chair of -1 equals INVALID_CHAIR once cast to 16 bits.
    EXPECT_EQ(static_cast<uint16_t>(info.chair), INVALID_CHAIR);
    EXPECT_EQ(info.cardtype, KRAVO_CardType::CardTypeNothing);
    EXPECT_EQ(info.cardcount, 0);
    EXPECT_EQ(info.length, 0u);
    EXPECT_EQ(info.value, 255u);
    EXPECT_TRUE(info.cards.empty());
}

TEST(CardRecords, OutCardInfoStartsResetAndResetClearsAFilledRecord) {
    tagOutCardInfo info;
    expectReset(info);
    info.chair = 2;
    info.nextchair = 3;
    info.cardtype = KRAVO_CardType::CardTypeBomb;
    info.cardcount = 4;
    info.length = 4;
    info.value = 6;
    info.cards = {6, 19, 32, 45};
    // Reset brings back the same state as a new record.
    info.Reset();
    expectReset(info);
}

TEST(CardRecords, OutCardInfoCopiesAreDeep) {
    tagOutCardInfo info;
    info.chair = 1;
    info.nextchair = 2;
    info.cardtype = KRAVO_CardType::CardTypeDouble;
    info.cardcount = 2;
    info.length = 1;
    info.value = 9;
    info.cards = {9, 22};

    tagOutCardInfo copied(info);
    tagOutCardInfo assigned;
    assigned = info;
    // Changing and resetting the original after copying must not reach either copy.
    info.cards[0] = 50;
    info.Reset();
    for (const tagOutCardInfo* c : {&copied, &assigned}) {
        EXPECT_EQ(c->chair, 1);
        EXPECT_EQ(c->nextchair, 2);
        EXPECT_EQ(c->cardtype, KRAVO_CardType::CardTypeDouble);
        EXPECT_EQ(c->cardcount, 2);
        EXPECT_EQ(c->length, 1u);
        EXPECT_EQ(c->value, 9u);
        EXPECT_EQ(c->cards, (std::vector<int>{9, 22}));
    }
}

}  // namespace
