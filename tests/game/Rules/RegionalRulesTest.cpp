/*
 * Tests the rule engine KRAVO_GameLogic for a four-chair game played with two decks. It covers
 * play analysis and the per-type detectors, hand reset, sorting, comparison of plays under the
 * bomb limit and the banker's report rule, and the hint search. Helpers turn rank-letter strings
 * into card ids (cardsOf) and back into value-sorted letters (ranksOf), so each case reads as
 * cards rather than ids. Fixed tables pin the documented examples. Two seeded property tests then
 * deal thousands of random hands, run SearchOutCard and check each candidate against CompareCard,
 * a fresh analysis, the report rule, the documented order and a brute-force list of same-kind
 * plays. Every test builds its own engine, except the one that checks Instance.
 */
#include "game/Rules/KRAVO_GameLogic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "tests/support/StandardOutputCapture.h"

namespace {

using CardType = KRAVO_CardType;

// Rank letters in value order: 3..9, T for the 10, J Q K A 2, S the small joker, B the big.
const std::string RANKS = "3456789TJQKA2SB";

// The position in RANKS is the card value the engine uses: '3' is 0, 'A' is 11, '2' is 12, 'S' is
// 13 and 'B' is 14. A letter not in RANKS gives a negative result, which cardsOf reports as a
// failure.
int valueOfRank(char rank) { return static_cast<int>(RANKS.find(rank)); }

// Reads the value from the engine's card table, so comparisons go by value and never by suit or
// deck copy. It undoes cardsOf for every id cardsOf makes.
int valueOfId(int id) { return GetCardInfo(static_cast<uint8_t>(id)).value; }

// Cards from rank letters ("333 44" is three 3s and two 4s). Repeated ranks take the suits in
// turn, and after four suits the second deck's copies, as in a two-deck game.
std::vector<int> cardsOf(const std::string& text) {
    std::vector<int> cards;
    // Counts how many copies of each value have been handed out so far. That count modulo 4 picks
    // a suit block of 13 ids, so "333 44" gives ids 0, 13, 26 and 1, 14. A fifth 3 is id 0 again,
    // which is the second deck's copy of the first.
    int seen[CARD_VALUE_COUNT] = {};
    for (char rank : text) {
        if (rank == ' ') continue;
        const int value = valueOfRank(rank);
        if (value < 0) ADD_FAILURE() << "unknown rank " << rank;
        // Jokers have a single id per deck, so every S yields the same id, and so does every B.
        if (value == CARD_VALUE_SMALL_JOKER) {
            cards.push_back(SMALL_JOKER_CARD);
        } else if (value == CARD_VALUE_BIG_JOKER) {
            cards.push_back(BIG_JOKER_CARD);
        } else {
            cards.push_back(value + 13 * (seen[value] % 4));
        }
        ++seen[value];
    }
    return cards;
}

// Rank letters of cards, lowest value first, so that a candidate reads independent of order.
std::string ranksOf(const std::vector<int>& cards) {
    // Sorts by value, not by id, so suits and deck copies read alike: cardsOf("A2345") reads back
    // as "345A2". Because of this, hint lists can be compared as text.
    std::vector<int> values;
    for (int id : cards) values.push_back(valueOfId(id));
    std::sort(values.begin(), values.end());
    std::string text;
    for (int v : values) text += RANKS[static_cast<std::size_t>(v)];
    return text;
}

// Gives one text per candidate and keeps the engine's order, so a hint list compares as an ordered
// vector of strings.
std::vector<std::string> ranksOf(const std::vector<tagOutCardInfo>& plays) {
    std::vector<std::string> texts;
    for (const auto& play : plays) texts.push_back(ranksOf(play.cards));
    return texts;
}

// Runs the full analysis, which fills type, value, length and card count. The boolean result is
// dropped, so a refused play shows only as CardTypeNothing in the record.
tagOutCardInfo analysed(const std::vector<int>& cards) {
    tagOutCardInfo info;
    info.cards = cards;
    KRAVO_GameLogic::GetCardType(info);
    return info;
}

tagOutCardInfo analysed(const std::string& text) { return analysed(cardsOf(text)); }

// ---------------------------------------------------------------- analysis

TEST(RegionalRules, AnalysisNamesEachPlayTypeWithValueAndLength) {
    struct Case {
        std::string cards;
        CardType type;
        uint32_t value;
        uint32_t length;
    };
    // This is the value the cases expect the analysis to leave in a refused play.
    const uint32_t none = 0xFFFFFFFE;
    // Each case pins type, value and length. Value is the top value: for runs it is the highest
    // card, the A and the 2 may sit below the 3 ("A2345" is value 2, its 5), and nothing may sit
    // above the A ("JQKA2" is refused). Length counts values for runs (three for "33 44 55"),
    // cards for bombs (8 for eight 7s), and is 1 otherwise. Any stray card ("7777 8", "34567 S")
    // refuses the whole play.
    const std::vector<Case> cases = {
        {"", CardType::CardTypeNothing, none, 0},
        {"7777", CardType::CardTypeBomb, 4, 4},
        {"77777777", CardType::CardTypeBomb, 4, 8},
        {"22222", CardType::CardTypeBomb, 12, 5},
        {"SSBB", CardType::CardTypeBomb, 14, 4},
        {"7777 8", CardType::CardTypeNothing, none, 0},
        {"SSB", CardType::CardTypeNothing, none, 0},
        {"34567", CardType::CardTypeSingleLine, 4, 5},
        {"TJQKA", CardType::CardTypeSingleLine, 11, 5},
        {"JQKA2", CardType::CardTypeNothing, none, 0},
        {"23456", CardType::CardTypeSingleLine, 3, 5},
        {"A2345", CardType::CardTypeSingleLine, 2, 5},
        {"A3456", CardType::CardTypeNothing, none, 0},
        {"3456789TJQKA2", CardType::CardTypeSingleLine, 11, 13},
        {"34567 S", CardType::CardTypeNothing, none, 0},
        {"334567", CardType::CardTypeNothing, none, 0},
        {"33 44 55", CardType::CardTypeDoubleLine, 2, 3},
        {"AA 22 33", CardType::CardTypeDoubleLine, 0, 3},
        {"KK AA 22", CardType::CardTypeNothing, none, 0},
        {"QQ KK AA", CardType::CardTypeDoubleLine, 11, 3},
        {"22 33 44 55", CardType::CardTypeDoubleLine, 2, 4},
        {"33 44 66", CardType::CardTypeNothing, none, 0},
        {"333 444", CardType::CardTypeThreeLine, 1, 2},
        {"222 333 444", CardType::CardTypeThreeLine, 1, 3},
        {"AAA 222", CardType::CardTypeThreeLine, 255, 2},
        {"AAA 222 333", CardType::CardTypeThreeLine, 0, 3},
        {"QQQ KKK AAA", CardType::CardTypeThreeLine, 11, 3},
        {"KKK AAA 222", CardType::CardTypeNothing, none, 0},
        {"333 555", CardType::CardTypeNothing, none, 0},
        {"333 444 55 66", CardType::CardTypeThreeLineTakeDouble, 1, 2},
        {"333 444 55 77", CardType::CardTypeNothing, none, 0},
        {"333 444 AA 22", CardType::CardTypeThreeLineTakeDouble, 1, 2},
        {"AAA 222 55 66", CardType::CardTypeThreeLineTakeDouble, 255, 2},
        {"555 666 777 33 44 88", CardType::CardTypeNothing, none, 0},
        {"555 666 777 33 44 TT", CardType::CardTypeNothing, none, 0},
        {"555 666 777 88 99 TT", CardType::CardTypeThreeLineTakeDouble, 4, 3},
        {"333 55", CardType::CardTypeThreeTakeDouble, 0, 1},
        {"333 SS", CardType::CardTypeThreeTakeDouble, 0, 1},
        {"333 SB", CardType::CardTypeNothing, none, 0},
        {"222", CardType::CardTypeThree, 12, 1},
        {"88", CardType::CardTypeDouble, 5, 1},
        {"SS", CardType::CardTypeDouble, 13, 1},
        {"SB", CardType::CardTypeNothing, none, 0},
        {"S", CardType::CardTypeSingle, 13, 1},
        {"B", CardType::CardTypeSingle, 14, 1},
        {"3", CardType::CardTypeSingle, 0, 1},
    };
    // chair and nextchair get non-default values, so the checks below prove that the analysis
    // leaves them and the cards untouched. The card count equals the number of cards only for a
    // valid play and is 0 otherwise.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cards);
        tagOutCardInfo info;
        info.chair = 2;
        info.nextchair = 3;
        info.cards = cardsOf(c.cards);
        const bool valid = KRAVO_GameLogic::GetCardType(info);
        EXPECT_EQ(valid, c.type != CardType::CardTypeNothing);
        EXPECT_EQ(info.cardtype, c.type);
        EXPECT_EQ(info.value, c.value);
        EXPECT_EQ(info.length, c.length);
        EXPECT_EQ(info.cardcount, valid ? static_cast<int32_t>(info.cards.size()) : 0);
        EXPECT_EQ(info.cards, cardsOf(c.cards));
        EXPECT_EQ(info.chair, 2);
        EXPECT_EQ(info.nextchair, 3);
    }
}

// A refusing detector must write no field, so a caller can try detectors in turn on one record.
// Only an accepting detector overwrites the record, here with the 9's value 6 and five cards.
TEST(RegionalRules, RefusingDetectorLeavesRecordUntouched) {
    tagOutCardInfo info = analysed("88");
    const tagOutCardInfo before = info;
    EXPECT_FALSE(KRAVO_GameLogic::CheckBomb(cardsOf("333 44"), info));
    EXPECT_FALSE(KRAVO_GameLogic::CheckSingleLine(cardsOf("3457"), info));
    EXPECT_FALSE(KRAVO_GameLogic::CheckThree(cardsOf("334"), info));
    EXPECT_EQ(info.cardtype, before.cardtype);
    EXPECT_EQ(info.value, before.value);
    EXPECT_EQ(info.length, before.length);
    EXPECT_EQ(info.cardcount, before.cardcount);
    EXPECT_EQ(info.cards, before.cards);

    ASSERT_TRUE(KRAVO_GameLogic::CheckThreeTakeDouble(cardsOf("999 44"), info));
    EXPECT_EQ(info.cardtype, CardType::CardTypeThreeTakeDouble);
    EXPECT_EQ(info.value, 6u);
    EXPECT_EQ(info.cardcount, 5);
    EXPECT_EQ(info.cards, cardsOf("999 44"));
}

TEST(RegionalRules, EveryDetectorAgreesWithTheAnalysisOnItsOwnType) {
    // A later detector may accept cards an earlier one named first (a bomb is not a pair run),
    // so each is checked on a play of its own type only.
    struct Case {
        // Every detector shares this shape: the cards to test and a record to fill, returning
        // whether the cards are of that detector's type.
        bool (*detector)(const std::vector<int>&, tagOutCardInfo&);
        std::string cards;
    };
    const std::vector<Case> cases = {
        {KRAVO_GameLogic::CheckBomb, "55555"},
        {KRAVO_GameLogic::CheckThreeLineTakeDouble, "333 444 AA 22"},
        {KRAVO_GameLogic::CheckThreeLine, "AAA 222"},
        {KRAVO_GameLogic::CheckDoubleLine, "AA 22 33"},
        {KRAVO_GameLogic::CheckThreeTakeDouble, "333 SS"},
        {KRAVO_GameLogic::CheckSingleLine, "A2345"},
        {KRAVO_GameLogic::CheckThree, "QQQ"},
        {KRAVO_GameLogic::CheckDouble, "BB"},
        {KRAVO_GameLogic::CheckSingle, "2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cards);
        tagOutCardInfo info;
        // ASSERT ends the whole test on the first refusal, because the comparison after it would
        // only show an empty record.
        ASSERT_TRUE(c.detector(cardsOf(c.cards), info));
        const tagOutCardInfo expected = analysed(c.cards);
        EXPECT_EQ(info.cardtype, expected.cardtype);
        EXPECT_EQ(info.value, expected.value);
        EXPECT_EQ(info.length, expected.length);
        EXPECT_EQ(info.cardcount, expected.cardcount);
        EXPECT_EQ(info.cards, expected.cards);
    }
}

// ---------------------------------------------------------------- state, sort

TEST(RegionalRules, ResetClearsTheHandButKeepsTheTableSettings) {
    // Checks the defaults of a fresh engine before any field is changed.
    KRAVO_GameLogic rules;
    EXPECT_EQ(rules.m_FirstPlayer, 0xFFFF);
    EXPECT_EQ(rules.m_JuBaoEnable, 0);
    EXPECT_EQ(rules.m_BaoXiangEnable, 0);
    EXPECT_EQ(rules.m_HintIndex, 0);

    // Every field gets a non-default value, including both ends of the fixed arrays, so Reset
    // passes only if it rewrites each one.
    rules.m_Banker = 1;
    rules.m_CurrentPlayer = 2;
    rules.m_LastOutPlayer = 3;
    rules.m_FirstPlayer = 1;
    rules.m_MingCard = 7;
    rules.m_BaseCard[0] = 9;
    rules.m_BaseCard[KRAVO_GameLogic::BASE_CARD_COUNT - 1] = 9;
    rules.m_UnreadBlock[0] = 9;
    rules.m_UnreadBlock[KRAVO_GameLogic::UNREAD_BLOCK_SIZE - 1] = 9;
    rules.m_CallScore[0] = 2;
    rules.m_BombCount[1] = 2;
    rules.m_BombLimit[2] = 1;
    rules.m_ChairValueA[0] = 5;
    rules.m_ChairValueB[3] = -5;
    rules.m_ChairByte[1] = 6;
    rules.m_TlFlag = 1;
    rules.m_TanDa = 1;
    rules.m_HhFlag = 1;
    rules.m_JuBaoEnable = 1;
    rules.m_BaoXiangEnable = 1;
    rules.m_BaoDao = 2;
    rules.m_ChairDone[2] = 1;
    rules.m_PlayerCard[0] = cardsOf("345");
    rules.m_BaoDaoCard = cardsOf("SSBB");
    rules.m_OutCardList.push_back(analysed("3"));
    rules.m_HintIndex = 4;
    rules.m_HintList.push_back(analysed("4"));

    // Reset sets the chairs back to -1. m_MingCard, m_CallScore and m_BombLimit go back to their
    // marker values, counters and arrays go to 0, and every card list is emptied.
    rules.Reset();
    EXPECT_EQ(rules.m_Banker, -1);
    EXPECT_EQ(rules.m_CurrentPlayer, -1);
    EXPECT_EQ(rules.m_LastOutPlayer, -1);
    EXPECT_EQ(rules.m_MingCard, 0xFF);
    EXPECT_EQ(rules.m_BaseCard[0], 0);
    EXPECT_EQ(rules.m_BaseCard[KRAVO_GameLogic::BASE_CARD_COUNT - 1], 0);
    EXPECT_EQ(rules.m_UnreadBlock[0], 0);
    EXPECT_EQ(rules.m_UnreadBlock[KRAVO_GameLogic::UNREAD_BLOCK_SIZE - 1], 0);
    // Each of the GAME_PLAYER chairs is checked, not just the ones set above, so a reset that
    // stops early fails.
    for (int chair = 0; chair < KRAVO_GameLogic::GAME_PLAYER; ++chair) {
        EXPECT_EQ(rules.m_CallScore[chair], 0xFF);
        EXPECT_EQ(rules.m_BombCount[chair], 0);
        EXPECT_EQ(rules.m_BombLimit[chair], 0xFF);
        EXPECT_EQ(rules.m_ChairValueA[chair], 0);
        EXPECT_EQ(rules.m_ChairValueB[chair], 0);
        EXPECT_EQ(rules.m_ChairDone[chair], 0);
        EXPECT_TRUE(rules.m_PlayerCard[chair].empty());
    }
    EXPECT_EQ(rules.m_TlFlag, 0);
    EXPECT_EQ(rules.m_TanDa, 0);
    EXPECT_EQ(rules.m_BaoDao, 0);
    EXPECT_TRUE(rules.m_BaoDaoCard.empty());
    EXPECT_TRUE(rules.m_OutCardList.empty());
    // Settings of the table and the hint state outlive a hand.
    EXPECT_EQ(rules.m_FirstPlayer, 1);
    EXPECT_EQ(rules.m_ChairByte[1], 6);
    EXPECT_EQ(rules.m_HhFlag, 1);
    EXPECT_EQ(rules.m_JuBaoEnable, 1);
    EXPECT_EQ(rules.m_BaoXiangEnable, 1);
    EXPECT_EQ(rules.m_HintIndex, 4);
    EXPECT_EQ(rules.m_HintList.size(), 1u);
}

TEST(RegionalRules, InstanceIsOneEngine) {
    // The two calls are compared by address, which proves Instance returns one shared engine. Its
    // last player is -1, as on a reset engine.
    EXPECT_EQ(&KRAVO_GameLogic::Instance(), &KRAVO_GameLogic::Instance());
    EXPECT_EQ(KRAVO_GameLogic::Instance().m_LastOutPlayer, -1);
}

// Chairs run from 0 to 3, and the chair after 3 is 0.
TEST(RegionalRules, NextPlayerGoesRoundFourChairs) {
    EXPECT_EQ(KRAVO_GameLogic::GetNextPlayer(0), 1);
    EXPECT_EQ(KRAVO_GameLogic::GetNextPlayer(2), 3);
    EXPECT_EQ(KRAVO_GameLogic::GetNextPlayer(3), 0);
}

TEST(RegionalRules, SortCardOrdersHighValueFirstAndKeepsCopiesInPlace) {
    KRAVO_GameLogic rules;
    // SortCard orders by value, highest first: ids 53 and 52 go ahead of the 2 (id 12) and the A
    // (id 11). Of the two 3s, id 13 goes before id 0, against input order, so equal values do not
    // keep their input order; equal ids do, as the next case shows.
    rules.m_PlayerCard[1] = {0, 53, 13, 12, 52, 11};
    rules.SortCard(1);
    EXPECT_EQ(rules.m_PlayerCard[1], (std::vector<int>{53, 52, 12, 11, 13, 0}));

    // Both copies of one id compare equal; a stable sort must not swap them. The high bits
    // tell the copies apart here only for the test (the engine looks at the low byte).
    rules.m_PlayerCard[2] = {5, 256 + 5, 40, 512 + 5};
    rules.SortCard(2);
    EXPECT_EQ(rules.m_PlayerCard[2], (std::vector<int>{5, 256 + 5, 512 + 5, 40}));
    // MySortCard is a strict ordering. It returns true when the first card goes before the second
    // and false for equal cards, as a predicate for std::sort must.
    EXPECT_TRUE(KRAVO_GameLogic::MySortCard(53, 52));
    EXPECT_FALSE(KRAVO_GameLogic::MySortCard(7, 7));
}

// ---------------------------------------------------------------- comparison

TEST(RegionalRules, CompareCardRanksPlaysOfOneKindAndBombs) {
    // Each case holds the play to beat (empty for a lead) and whether the play beats it.
    struct Case {
        std::string previous;
        std::string play;
        bool beats;
    };
    // The cases pin these rules. A lead takes any valid play. A bomb beats any non-bomb, and no
    // non-bomb beats a bomb. Between bombs, more cards win ("33333" over "2222"), and on an equal
    // count the higher value wins. The four jokers beat every bomb, eight-card bombs included.
    // Other plays must match the type and length of the play to beat and be strictly higher; the
    // pairs of a take-double do not count ("TTT 33" beats "999 44").
    const std::vector<Case> cases = {
        {"", "34567", true},
        {"", "9999", true},
        {"2222", "33333", true},
        {"33333", "2222", false},
        {"44444", "55555", true},
        {"55555", "44444", false},
        {"55555", "55555", false},
        {"SSBB", "88888888", false},
        {"SSBB", "3", false},
        {"88888888", "SSBB", true},
        {"2222", "SSBB", true},
        {"2222", "3", false},
        {"2", "3333", true},
        {"34567", "456789", false},
        {"34567", "45678", true},
        {"A2345", "23456", true},
        {"23456", "A2345", false},
        {"AAA 222", "333 444", true},
        {"333 444", "AAA 222", false},
        {"AAA 222 55 66", "333 444 55 66", true},
        {"7", "77", false},
        {"K", "A", true},
        {"A", "K", false},
        {"B", "S", false},
        {"S", "B", true},
        {"999 44", "TTT 33", true},
        {"99", "TTT", false},
        // Equal value, same type: a play must be strictly higher.
        {"8", "8", false},
        {"SS", "SS", false},
        {"34567", "34567", false},
        {"A2345", "A2345", false},
        {"333 444", "333 444", false},
        {"AAA 222", "AAA 222", false},
        {"999 44", "999 TT", false},
        {"333 444 55 66", "333 444 77 88", false},
    };
    // One engine serves every case. Its current player is -1, so neither the bomb limit nor the
    // report rule applies to these comparisons.
    KRAVO_GameLogic rules;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.previous + " then " + c.play);
        // A default record stands for nothing to beat. The tests treat its CardTypeNothing type as
        // a lead.
        const tagOutCardInfo previous =
            c.previous.empty() ? tagOutCardInfo() : analysed(c.previous);
        EXPECT_EQ(rules.CompareCard(analysed(c.play), previous), c.beats);
    }
}

// The limit is checked against the current chair's own count. With count 1 and limit 1, chair 2
// may not bomb, not even as a lead and not over a single, while non-bombs still pass.
TEST(RegionalRules, BombLimitRefusesBombsOfTheCurrentChairAlsoWhenLeading) {
    KRAVO_GameLogic rules;
    rules.m_CurrentPlayer = 2;
    rules.m_BombCount[2] = 1;
    rules.m_BombLimit[2] = 1;
    const tagOutCardInfo lead;
    EXPECT_FALSE(rules.CompareCard(analysed("9999"), lead));
    EXPECT_FALSE(rules.CompareCard(analysed("SSBB"), analysed("3")));
    EXPECT_TRUE(rules.CompareCard(analysed("99"), lead));

    // Another chair's count does not bind the current one; 255 never binds in practice.
    rules.m_CurrentPlayer = 1;
    // A count of 200 is below the limit a fresh engine gives chair 1, so the bomb passes.
    rules.m_BombCount[1] = 200;
    EXPECT_TRUE(rules.CompareCard(analysed("9999"), lead));
}

TEST(RegionalRules, CompareCardWithoutCurrentChairSkipsTheBombLimit) {
    KRAVO_GameLogic rules;  // m_CurrentPlayer is none after a reset
    ASSERT_EQ(rules.m_CurrentPlayer, -1);
    // With no current chair there is no count to check, so a higher bomb simply beats a lower one.
    EXPECT_TRUE(rules.CompareCard(analysed("9999"), analysed("8888")));
    rules.m_BaoDao = 1;  // the banker (none) is the current player (none): no banker's rule
    rules.m_BaoDaoCard = cardsOf("SSBB");
    EXPECT_TRUE(rules.CompareCard(analysed("S"), tagOutCardInfo()));
}

// One case of the report rule: the banker's hand, the reported cards, a play, and whether the
// banker may lead that play.
struct ReportCase {
    std::string hand;
    std::string reported;
    std::string play;
    bool allowed;
};

// Each case gets a fresh engine with chair 0 as both banker and current player and the report
// active. The play is compared against a default record, that is, as a lead.
void expectReportRule(const std::vector<ReportCase>& cases) {
    for (const auto& c : cases) {
        // The trace names the reported cards, the play and the hand, so a failing row can be found
        // in the table.
        SCOPED_TRACE(c.reported + " reported, " + c.play + " played from " + c.hand);
        KRAVO_GameLogic rules;
        rules.m_Banker = 0;
        rules.m_CurrentPlayer = 0;
        rules.m_BaoDao = 1;
        rules.m_PlayerCard[0] = cardsOf(c.hand);
        rules.m_BaoDaoCard = cardsOf(c.reported);
        EXPECT_EQ(rules.CompareCard(analysed(c.play), tagOutCardInfo()), c.allowed);
        // The rule binds the banker only.
        rules.m_CurrentPlayer = 1;
        EXPECT_TRUE(rules.CompareCard(analysed(c.play), tagOutCardInfo()));
    }
}

// A reported group may go only whole and alone. Seven reported 8s may go as the seven, and a held
// eighth 8 may go as a single. No pair may go, nor the all-eight bomb, nor a mix with other cards.
// When only the seven are held, even a single 8 is refused. With several reported groups, each
// goes alone, and unreported cards are free.
TEST(RegionalRules, ReportedGroupsMayOnlyBePlayedWhole) {
    expectReportRule({
        {"88888888 3", "8888888", "8888888", true},
        {"88888888 3", "8888888", "8", true},
        {"88888888 3", "8888888", "88", false},
        {"88888888 3", "8888888", "88888888", false},
        {"88888888 3", "8888888", "888 33", false},
        {"8888888 33", "8888888", "8", false},
        {"8888888 33", "8888888", "33", true},
        {"99999999", "99999999", "99999999", true},
        {"99999999", "99999999", "9", false},
        {"SSBB 4", "SSBB", "S", false},
        {"SSBB 4", "SSBB", "SS", false},
        {"SSBB 4", "SSBB", "SSBB", true},
        {"SSBB 4", "SSBB", "4", true},
        {"SSBB 5555555", "SSBB 5555555", "SSBB", true},
        {"SSBB 5555555", "SSBB 5555555", "5555555", true},
    });
}

// IsBaoDaoCard accepts a list only when all of it splits into reportable groups. The four jokers
// count as one group, seven copies of a value as one, and eight copies as two, so "9999999
// 44444444" makes 3. Fewer copies, three jokers, an extra card or a raw id list like the last two
// refuse the whole list.
TEST(RegionalRules, IsBaoDaoCardCountsReportableGroups) {
    struct Case {
        std::vector<int> cards;
        bool reportable;
        uint32_t groups;
    };
    const std::vector<Case> cases = {
        {cardsOf("SSBB"), true, 1},
        {cardsOf("99999999"), true, 2},
        {cardsOf("9999999"), true, 1},
        {cardsOf("9999999 SSBB"), true, 2},
        {cardsOf("9999999 44444444"), true, 3},
        {cardsOf("999999"), false, 0},
        {cardsOf("SSB"), false, 0},
        {cardsOf("9999999 3"), false, 0},
        {{}, false, 0},
        {{52, 52, 53, 54}, false, 0},
        {{52, 52, 53, 53, -1}, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(ranksOf(c.cards));
        // groups starts at 99 so that a pass shows the function wrote it. On a refusal its value
        // is not checked.
        uint32_t groups = 99;
        EXPECT_EQ(KRAVO_GameLogic::IsBaoDaoCard(c.cards, groups), c.reportable);
        if (c.reportable) {
            EXPECT_EQ(groups, c.groups);
        }
    }
}

// GetBaoDaoCard replaces the output: the 1 and 2 placed there first are gone. It fills the output
// with the banker's reportable groups, here the four jokers and seven 5s, while the three 3s and
// the single 4 stay out. Since the hand is sorted first, the jokers come first and the 5s start at
// index 4.
TEST(RegionalRules, GetBaoDaoCardCollectsTheBankersReportableCards) {
    KRAVO_GameLogic rules;
    rules.m_Banker = 3;
    rules.m_PlayerCard[3] = cardsOf("B 5555 S 333 B 555 S 4");
    rules.SortCard(3);
    std::vector<int> cards = {1, 2};
    rules.GetBaoDaoCard(3, cards);
    EXPECT_EQ(ranksOf(cards), "5555555SSBB");
    ASSERT_EQ(cards.size(), 11u);
    EXPECT_EQ(cards[0], BIG_JOKER_CARD);  // jokers first, in hand order
    EXPECT_EQ(valueOfId(cards[4]), 2);

    // With no reportable group at all (three jokers, six 5s), the output is left empty rather than
    // partly filled.
    rules.m_PlayerCard[3] = cardsOf("SSB 555555 3");
    rules.GetBaoDaoCard(3, cards);
    EXPECT_TRUE(cards.empty());

    // A HIDDEN_CARD in the hand also leaves the output empty, even though all four jokers are
    // held.
    rules.m_PlayerCard[3] = cardsOf("SSBB");
    rules.m_PlayerCard[3].push_back(HIDDEN_CARD);
    rules.GetBaoDaoCard(3, cards);
    EXPECT_TRUE(cards.empty());

    // Without a banker there is no hand to look at.
    rules.m_Banker = -1;
    rules.m_PlayerCard[0] = cardsOf("SSBB");
    rules.GetBaoDaoCard(0, cards);
    EXPECT_TRUE(cards.empty());
}

// ---------------------------------------------------------------- hint search

class RegionalHints : public testing::Test {
  protected:
    // The own chair 0 holds `hand`; chair 1 made `previous` (nothing: chair 0 leads).
    std::vector<std::string> hints(const std::string& hand, const std::string& previous) {
        // The hand is sorted as a dealt hand would be. Chair 0 is made current so that its bomb
        // count and the report rule apply to the search.
        rules.m_PlayerCard[0] = cardsOf(hand);
        rules.SortCard(0);
        rules.m_CurrentPlayer = 0;
        // Clearing the list and the last player makes each call independent of the one before. A
        // previous play is recorded as chair 1's, as the last play made.
        rules.m_OutCardList.clear();
        rules.m_LastOutPlayer = -1;
        if (!previous.empty()) {
            tagOutCardInfo play = analysed(previous);
            play.chair = 1;
            rules.m_OutCardList.push_back(play);
            rules.m_LastOutPlayer = 1;
        }
        // out starts with one stale entry. Since the expected lists never contain it, the checks
        // show that SearchOutCard replaces the list rather than appending, and that its result
        // means the list is non-empty.
        std::vector<tagOutCardInfo> out(1);
        const bool found = rules.SearchOutCard(0, out);
        EXPECT_EQ(found, !out.empty());
        return ranksOf(out);
    }

    KRAVO_GameLogic rules;
};

using Texts = std::vector<std::string>;

// Expected lists are in search order. For groups, values held exactly as often as the play needs
// come first, then the rest from lowest up: over a T, "4JJKS" gives K and S, then J broken from
// the pair. Bombs follow the plays of the own type, shortest first, then lowest, the four jokers
// last. A lead offers singles, or the whole hand when it forms one play ("88").
TEST_F(RegionalHints, ListsThePlaysOfTheDocumentedExamplesInOrder) {
    struct Case {
        std::string hand;
        std::string previous;
        Texts expected;
    };
    // Single runs and take-double plays are listed lowest first, while pair runs and triple runs
    // are listed highest first ("556677" before "445566"). A 2 held in a bomb can still go as a
    // pair ("22" after "77"), ahead of the bombs.
    const std::vector<Case> cases = {
        {"", "", {}},
        {"", "9", {}},
        {"559", "", {"9", "5"}},
        {"88", "", {"88"}},
        {"4JJKS", "T", {"K", "S", "J"}},
        {"4JJKS 7777", "T", {"K", "S", "J", "7777"}},
        {"TTT QQ", "99", {"QQ", "TT"}},
        {"456789", "34567", {"45678", "56789"}},
        {"222 333 444", "AAA 222", {"333444", "333222"}},
        {"TTTT 33333 SSBB", "9999", {"TTTT", "33333", "SSBB"}},
        {"666 777 SS", "333 55", {"666SS", "777SS"}},
        {"33 44 55 66 77", "33 44 55", {"556677", "445566"}},
        {"AA 22 33 44", "AA 22 33", {"334422"}},
        {"555 666 777 88 99 TT JJ", "333 444 55 66", {"5556667788", "6667778899"}},
        {"AAA 222 333 44 55 J", "AAA 222 55 66", {"3334455222"}},
        {"333 444 555 666 AA 22 K", "AAA 222 55 66", {"3334445566", "444555AA22", "3344555666"}},
        {"2222 33333 4444", "77", {"22", "4444", "2222", "33333"}},
        {"3 4 5 6 7 8 8888", "SSBB", {}},
        {"SSBB 9999", "2222", {"SSBB"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hand + " after " + c.previous);
        EXPECT_EQ(hints(c.hand, c.previous), c.expected);
    }
}

TEST_F(RegionalHints, ReachedBombLimitLeavesNoBombToOffer) {
    // With the count equal to the limit, chair 0 is offered no bomb at all, not even over a bomb.
    // The four 10s can still break up into a single over a 4, listed after the exactly held 5.
    rules.m_BombCount[0] = 2;
    rules.m_BombLimit[0] = 2;
    EXPECT_EQ(hints("TTTT 33333 SSBB", "9999"), Texts{});
    EXPECT_EQ(hints("TTTT 5", "4"), (Texts{"5", "T"}));
}

TEST_F(RegionalHints, WholeHandLeadStillObeysTheBombLimit) {
    rules.m_BombCount[0] = 1;
    rules.m_BombLimit[0] = 1;
    // The whole hand is a bomb the chair may not play; its cards still lead as singles.
    EXPECT_EQ(hints("9999", ""), Texts{"9"});
    EXPECT_EQ(hints("SSBB", ""), (Texts{"S", "B"}));
}

TEST_F(RegionalHints, BankerAfterReportOffersReportedGroupsOnlyWhole) {
    // As banker under an active report, chair 0 may not lead either reported group as singles, so
    // the lead offers only the 3. Over a single 2, both groups go whole as bombs, the seven 6s
    // before the jokers.
    rules.m_Banker = 0;
    rules.m_BaoDao = 1;
    rules.m_BaoDaoCard = cardsOf("SSBB 6666666");
    EXPECT_EQ(hints("SSBB 6666666 3", ""), Texts{"3"});
    EXPECT_EQ(hints("SSBB 6666666 3", "2"), (Texts{"6666666", "SSBB"}));
    // The eighth 6 is not reported and may go alone.
    rules.m_BaoDaoCard = cardsOf("6666666");
    // Over a 5, only the spare single 6 is listed.
    EXPECT_EQ(hints("66666666 3", "5"), (Texts{"6"}));
}

TEST_F(RegionalHints, SearchesOfOtherTypesFindNothing) {
    // The hand holds triples, pairs and runs, so each search below has material of its own type.
    // The only reason it finds nothing is that the play to beat is of another type.
    rules.m_PlayerCard[0] = cardsOf("333 444 555 66 77 88 99 TT");
    // out starts with two entries; the check after SearchDouble shows that a failed search empties
    // it.
    std::vector<tagOutCardInfo> out(2);
    const tagOutCardInfo single = analysed("3");
    EXPECT_FALSE(rules.SearchDouble(0, out, single));
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(rules.SearchThree(0, out, single));
    EXPECT_FALSE(rules.SearchSingleLine(0, out, single));
    EXPECT_FALSE(rules.SearchThreeTakeDouble(0, out, single));
    EXPECT_FALSE(rules.SearchDoubleLine(0, out, single));
    EXPECT_FALSE(rules.SearchThreeLine(0, out, single));
    EXPECT_FALSE(rules.SearchThreeLineTakeDouble(0, out, single));
    // Runs topped by the A cannot be beaten and are not searched.
    EXPECT_FALSE(rules.SearchSingleLine(0, out, analysed("TJQKA")));
    // A hand smaller than the play cannot follow it.
    rules.m_PlayerCard[0] = cardsOf("3456");
    // Four cards cannot follow a five-card run, so the search returns false before looking for
    // runs.
    EXPECT_FALSE(rules.SearchSingleLine(0, out, analysed("34567")));
}

TEST_F(RegionalHints, ChairOutOfRangeFindsNothing) {
    // Chair 4 and INVALID_CHAIR both lie outside the table, and both searches return nothing.
    // SortCard(9) is called only to show that it returns.
    std::vector<tagOutCardInfo> out(1);
    // The capture collects standard output, where SearchOutCard writes its refusal, so the text
    // can be checked after the calls.
    test_support::StandardOutputCapture capture;
    EXPECT_FALSE(rules.SearchOutCard(4, out));
    EXPECT_FALSE(rules.SearchSingle(INVALID_CHAIR, out, tagOutCardInfo()));
    rules.SortCard(9);
    const std::string log = capture.text();
    EXPECT_TRUE(out.empty());
    EXPECT_NE(log.find("KRAVO_GameLogic::SearchOutCard: chair 4 is not a chair of the table"),
              std::string::npos);
}

TEST_F(RegionalHints, MissingRecordedPlaySearchesALead) {
    rules.m_PlayerCard[0] = cardsOf("559");
    // A last player with no recorded play makes the search fall back to a lead, as the lead order
    // 9 then 5 shows.
    rules.m_LastOutPlayer = 2;  // a chair to beat, but no play recorded
    std::vector<tagOutCardInfo> out;
    {
        // This capture swallows anything the engine prints during the search.
        test_support::StandardOutputCapture quiet;
        EXPECT_TRUE(rules.SearchOutCard(0, out));
    }
    EXPECT_EQ(ranksOf(out), (Texts{"9", "5"}));
}

// ---------------------------------------------------------------- random deals

// Cards of a play from values (positions below the 3 give the 2 and the A, as in runs).
std::vector<int> playOfValues(const std::vector<std::pair<int, int>>& groups) {
    // Each (value, count) pair adds that many letters, so {{4, 3}, {2, 2}} becomes "77755" before
    // it is turned into cards.
    std::string text;
    for (auto [value, cards] : groups)
        text +=
            std::string(static_cast<std::size_t>(cards), RANKS[static_cast<std::size_t>(value)]);
    return cardsOf(text);
}

// Run positions count from the 3. Position -1 maps to the 2 and -2 to the A, so a run can start A,
// 2, 3 as the analysis allows. randomPlay never goes below -2.
int runPosition(int p) { return p >= 0 ? p : (p == -1 ? CARD_VALUE_TWO : CARD_VALUE_ACE); }

// A random valid play of a random type, the play to beat of a deal.
tagOutCardInfo randomPlay(std::mt19937& rng) {
    // pick draws uniformly from lo to hi inclusive, from the shared generator, so a seed fixes the
    // whole sequence.
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (;;) {
        std::vector<std::pair<int, int>> groups;
        // Kinds 1 to 3 are one, two or three of a value; three jokers are excluded because the
        // value is capped at 12. Kind 4 is a single run, 5 a three with a pair, 6 a pair run, 7 a
        // triple run and 8 a triple run with a pair run. Kind 9 is a bomb, which is the four
        // jokers one time in ten.
        const int kind = pick(1, 9);
        if (kind <= 3) {
            groups.push_back({pick(0, kind == 3 ? 12 : 14), kind});
        } else if (kind == 5) {
            const int three = pick(0, 12);
            int two = pick(0, 14);
            // A three and a pair of the same value is not a take-double, so the draw is repeated.
            if (two == three) continue;
            groups = {{three, 3}, {two, 2}};
        } else if (kind == 9) {
            if (pick(0, 9) == 0) {
                groups = {{CARD_VALUE_SMALL_JOKER, 2}, {CARD_VALUE_BIG_JOKER, 2}};
            } else {
                // Other bombs are four to eight copies of one value from the 3 to the 2.
                groups.push_back({pick(0, 12), pick(4, 8)});
            }
        } else {
            const int width = kind == 4 ? 1 : kind == 6 ? 2 : 3;
            const int length = kind == 4 ? pick(5, 10) : kind == 6 ? pick(3, 6) : pick(2, 4);
            // The top runs from length-3 to 11 (the A), so the lowest position is never below -2.
            // For example, a 5-run with top 2 covers the A, 2, 3, 4 and 5.
            const int top = pick(length - 3, 11);
            for (int p = top - length + 1; p <= top; ++p) groups.push_back({runPosition(p), width});
            if (kind == 8) {
                // The pair run is drawn on its own, so it may overlap the triples. The analysis
                // refuses such plays, and the loop below then draws again.
                const int pairTop = pick(length - 3, 11);
                for (int p = pairTop - length + 1; p <= pairTop; ++p)
                    groups.push_back({runPosition(p), 2});
            }
        }
        tagOutCardInfo play = analysed(playOfValues(groups));
        // Only a play the analysis accepts is returned, so every deal has a valid play to beat.
        if (play.cardtype != CardType::CardTypeNothing) return play;
    }
}

// Ids 0 to BIG_JOKER_CARD twice, one copy per deck, numbered as cardsOf numbers them.
std::vector<int> twoDecks() {
    std::vector<int> deck;
    for (int copy = 0; copy < 2; ++copy) {
        for (int id = 0; id <= BIG_JOKER_CARD; ++id) deck.push_back(id);
    }
    return deck;
}

// Multiset containment: each id in cards must be matched by a copy of its own in hand. Two equal
// ids therefore need both deck copies to be held.
bool isSubset(const std::vector<int>& cards, const std::vector<int>& hand) {
    std::map<int, int> left;
    for (int id : hand) ++left[id];
    for (int id : cards) {
        if (--left[id] < 0) return false;
    }
    return true;
}

struct Counts {
    explicit Counts(const std::vector<int>& cards) {
        // Counts cards per value, indexed like RANKS, so 13 and 14 are the two jokers.
        for (int id : cards) ++n[valueOfId(id)];
    }
    int jokers() const { return n[13] + n[14]; }
    int n[CARD_VALUE_COUNT] = {};
};

// One deal: four hands from two shuffled decks, the banker with the eight base cards; the
// banker sometimes holds rigged reportable groups and has reported them.
struct Deal {
    KRAVO_GameLogic rules;
    // chair is both the chair searched and the engine's current player.
    uint16_t chair = 0;
    tagOutCardInfo previous;  // reset when leading
};

void dealRandom(Deal& deal, std::mt19937& rng) {
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    KRAVO_GameLogic& rules = deal.rules;
    std::vector<int> deck = twoDecks();
    std::shuffle(deck.begin(), deck.end(), rng);
    const uint16_t banker = static_cast<uint16_t>(pick(0, 3));
    std::vector<int> rigged;
    const int rig = pick(0, 3);
    // rig 1 adds the four jokers, rig 2 seven or eight copies of one value, and rig 3 both. Rig 0
    // adds nothing.
    if (rig == 1 || rig == 3) rigged = cardsOf("SSBB");
    if (rig >= 2) {
        const int value = pick(0, 12);
        const int copies = pick(7, 8);
        // Copies take the suits in turn, so eight copies use each id of the value twice, once per
        // deck. The deck holds exactly two of each id, so every erase below finds its id.
        for (int i = 0; i < copies; ++i) rigged.push_back(value + 13 * (i % 4));
    }
    // Each rigged id is removed from the deck once and all of them are put on top. The banker's
    // hand is dealt from the top.
    for (int id : rigged) deck.erase(std::find(deck.begin(), deck.end(), id));
    deck.insert(deck.begin(), rigged.begin(), rigged.end());
    std::size_t next = 0;
    // Dealing starts at the banker, who takes 33 cards (25 plus the eight base cards); the others
    // take 25 each.
    for (uint16_t c = 0; c < 4; ++c) {
        const uint16_t chair = static_cast<uint16_t>((banker + c) % 4);
        const std::size_t size = chair == banker ? 33 : 25;
        rules.m_PlayerCard[chair].assign(deck.begin() + static_cast<long>(next),
                                         deck.begin() + static_cast<long>(next + size));
        next += size;
        rules.SortCard(chair);
    }
    rules.m_Banker = banker;
    // Three deals in four that hold rigged cards report them. GetBaoDaoCard may also pick up
    // reportable groups the shuffle happened to make.
    if (!rigged.empty() && pick(0, 3) != 0) {
        rules.m_BaoDao = 1;
        rules.GetBaoDaoCard(banker, rules.m_BaoDaoCard);
        // Now and then seven of eight were reported, which frees the eighth as a single.
        if (pick(0, 1) == 0) {
            // Only values 3 to 2 can have eight copies. Removing one card of each such value
            // leaves seven reported, with the eighth held free.
            for (int v = 0; v <= 12; ++v) {
                if (Counts(rules.m_BaoDaoCard).n[v] == 8) {
                    auto it = std::find_if(rules.m_BaoDaoCard.begin(), rules.m_BaoDaoCard.end(),
                                           [&](int id) { return valueOfId(id) == v; });
                    rules.m_BaoDaoCard.erase(it);
                }
            }
        }
    }
    // The searched chair is the banker at least a third of the time, so the report rule is often
    // in force for the searching chair.
    deal.chair = pick(0, 2) == 0 ? banker : static_cast<uint16_t>(pick(0, 3));
    rules.m_CurrentPlayer = deal.chair;
    for (int c = 0; c < 4; ++c) {
        rules.m_BombCount[c] = static_cast<uint8_t>(pick(0, 2));
        // Limits of 1, 2 or 255, against counts from 0 to 2, leave bombs spent in some deals and
        // free in others.
        const int limits[] = {1, 2, 255};
        rules.m_BombLimit[c] = static_cast<uint8_t>(limits[pick(0, 2)]);
    }
    // A small hand now and then, so that whole-hand leads occur.
    if (pick(0, 5) == 0)
        rules.m_PlayerCard[deal.chair].resize(static_cast<std::size_t>(pick(0, 6)));
    // One deal in five is a lead. The others get a random play from the chair before this one in
    // turn order, recorded as the last play.
    if (pick(0, 4) == 0) {
        rules.m_LastOutPlayer = -1;
        deal.previous = tagOutCardInfo();
    } else {
        deal.previous = randomPlay(rng);
        deal.previous.chair = static_cast<int16_t>((deal.chair + 3) % 4);
        rules.m_OutCardList.push_back(deal.previous);
        rules.m_LastOutPlayer = deal.previous.chair;
    }
}

bool isBomb(const tagOutCardInfo& play) { return play.cardtype == CardType::CardTypeBomb; }

// Bombs: shortest first, lowest first within a length, the four jokers last.
std::tuple<int, uint32_t, uint32_t> bombRank(const tagOutCardInfo& bomb) {
    // Tuples compare element by element: the four jokers (value 14) come after every other bomb,
    // then card count decides, then value. So "TTTT" < "33333" < "SSBB".
    return {bomb.value == CARD_VALUE_BIG_JOKER ? 1 : 0, bomb.length, bomb.value};
}

// Groups of one value: values held exactly that often first, then the others, lowest first.
std::pair<int, uint32_t> groupRank(const tagOutCardInfo& play, const Counts& hand) {
    // The first element is 0 when the hand holds exactly as many of the value as the play uses. So
    // "9" from "559" ranks (0, 6), ahead of "5" at (1, 2).
    return {hand.n[play.value] == play.cardcount ? 0 : 1, play.value};
}

void expectDocumentedOrder(const std::vector<tagOutCardInfo>& out, const tagOutCardInfo& previous,
                           const std::vector<int>& hand) {
    const Counts held(hand);
    const bool leading = previous.cardtype == CardType::CardTypeNothing;
    // A lead that plays the whole hand at once is exempt from the order rules.
    if (leading && out.size() == 1 && out[0].cards.size() == hand.size()) return;  // whole hand
    const CardType own = leading ? CardType::CardTypeSingle : previous.cardtype;
    // firstBomb becomes the length of the opening stretch of own-type plays. When the own type is
    // a bomb it stays 0, so every candidate goes through the bomb checks.
    std::size_t firstBomb = 0;
    while (firstBomb < out.size() && out[firstBomb].cardtype == own &&
           !(own == CardType::CardTypeBomb))
        ++firstBomb;
    // On a lead, once any single is listed, the whole list must be singles.
    if (leading && firstBomb != 0) {
        EXPECT_EQ(firstBomb, out.size())
            << "a lead offers singles, or bombs when no single is allowed";
    }
    for (std::size_t i = firstBomb; i < out.size(); ++i) {
        ASSERT_TRUE(isBomb(out[i])) << "plays of the own type come first, then the bombs";
        if (i > firstBomb) {
            // Bombs must rise strictly by bombRank, so no two listed bombs rank alike.
            EXPECT_LT(bombRank(out[i - 1]), bombRank(out[i]));
        }
    }
    for (std::size_t i = 1; i < firstBomb; ++i) {
        const tagOutCardInfo& a = out[i - 1];
        const tagOutCardInfo& b = out[i];
        // Group kinds follow groupRank, single runs and take-double plays go lowest first, and
        // pair runs and triple runs go highest first.
        switch (own) {
            case CardType::CardTypeSingle:
            case CardType::CardTypeDouble:
            case CardType::CardTypeThree:
                EXPECT_LT(groupRank(a, held), groupRank(b, held));
                break;
            case CardType::CardTypeSingleLine:
            case CardType::CardTypeThreeLineTakeDouble:
            case CardType::CardTypeThreeTakeDouble:
                EXPECT_LT(a.value, b.value);
                break;
            case CardType::CardTypeDoubleLine:
            case CardType::CardTypeThreeLine:
                EXPECT_GT(a.value, b.value);
                break;
            default:
                ADD_FAILURE() << "unexpected own type";
        }
    }
}

// Each reported group appears in a candidate only whole and alone; of seven reported with the
// eighth in the hand, that eighth card may also go into any play.
void expectReportedCardsRespected(const KRAVO_GameLogic& rules, const tagOutCardInfo& play) {
    // The check applies only while a report is active and the banker is the current chair.
    if (rules.m_BaoDao == 0 || rules.m_Banker != rules.m_CurrentPlayer) return;
    const Counts reported(rules.m_BaoDaoCard);
    const Counts played(play.cards);
    const Counts held(rules.m_PlayerCard[rules.m_Banker]);
    const int size = static_cast<int>(play.cards.size());
    // With all four jokers reported, any joker in a play means the play must be exactly the four
    // jokers.
    if (reported.jokers() == 4 && played.jokers() > 0) {
        EXPECT_EQ(ranksOf(play.cards), "SSBB");
    }
    for (int v = 0; v <= 12; ++v) {
        if (reported.n[v] == 0 || played.n[v] == 0) continue;
        // whole means the play is the reported group and nothing else. spare means a single card
        // of a value reported seven times, when the hand holds eight of that value or only that
        // one card.
        const bool whole = played.n[v] == reported.n[v] && size == reported.n[v];
        const bool spare =
            reported.n[v] == 7 && played.n[v] == 1 && (held.n[v] == 8 || held.n[v] == 1);
        EXPECT_TRUE(whole || spare) << ranksOf(play.cards);
    }
}

// Every play of the searched kind a brute force finds (any choice of values, first cards of
// each) that the analysis accepts and that beats the play: the plays the hint must list.
std::set<std::string> playsOfKind(const KRAVO_GameLogic& rules, const std::vector<int>& hand,
                                  const tagOutCardInfo& previous) {
    std::set<std::string> plays;
    std::vector<std::vector<int>> byValue(CARD_VALUE_COUNT);
    // Ids are grouped by value in hand order. Each play takes the first ids of its values, since
    // ranksOf ignores which copies were taken.
    for (int id : hand) byValue[static_cast<std::size_t>(valueOfId(id))].push_back(id);
    auto consider = [&](const std::vector<int>& cards) {
        tagOutCardInfo play = analysed(cards);
        // A bomb may differ in length from the play to beat. Any other kind must match the card
        // count, which also fixes the run length.
        const bool sameShape = play.cardtype == previous.cardtype &&
                               (isBomb(play) || play.cardcount == previous.cardcount);
        if (sameShape && rules.CompareCard(play, previous)) plays.insert(ranksOf(cards));
    };
    int width = 0;
    int groups = 0;
    switch (previous.cardtype) {
        case CardType::CardTypeSingle:
            width = 1;
            groups = 1;
            break;
        case CardType::CardTypeDouble:
            width = 2;
            groups = 1;
            break;
        case CardType::CardTypeThree:
            width = 3;
            groups = 1;
            break;
        case CardType::CardTypeSingleLine:
            width = 1;
            // For runs, groups is the number of values: the card count divided by the width.
            groups = previous.cardcount;
            break;
        case CardType::CardTypeDoubleLine:
            width = 2;
            groups = previous.cardcount / 2;
            break;
        case CardType::CardTypeThreeLine:
            width = 3;
            groups = previous.cardcount / 3;
            break;
        case CardType::CardTypeBomb:
            // Bombs are tried whole: all held copies of any value held four or more times, plus
            // the four jokers when all four are held. The equality check in the property test
            // therefore requires the search to list exactly these bombs.
            for (int v = 0; v <= 12; ++v) {
                if (byValue[static_cast<std::size_t>(v)].size() >= 4)
                    consider(byValue[static_cast<std::size_t>(v)]);
            }
            if (byValue[13].size() + byValue[14].size() == 4) {
                std::vector<int> jokers = byValue[13];
                jokers.insert(jokers.end(), byValue[14].begin(), byValue[14].end());
                consider(jokers);
            }
            return plays;
        // Pair-taking types and leads get no brute-force list; the caller skips the pair-taking
        // types.
        default:
            return plays;
    }
    // Every set of `groups` values (bit masks over the 15 values).
    for (unsigned mask = 1; mask < (1u << CARD_VALUE_COUNT); ++mask) {
        if (__builtin_popcount(mask) != groups) continue;
        std::vector<int> cards;
        bool held = true;
        for (int v = 0; v < CARD_VALUE_COUNT && held; ++v) {
            if ((mask & (1u << v)) == 0) continue;
            const auto& ids = byValue[static_cast<std::size_t>(v)];
            held = static_cast<int>(ids.size()) >= width;
            if (held) cards.insert(cards.end(), ids.begin(), ids.begin() + width);
        }
        if (held) consider(cards);
    }
    return plays;
}

// For each of 3000 deals, every candidate must be held by the chair, re-analyse to the same type,
// value, length and count, and beat the play under the deal's bomb limit and report rule. It must
// not be a bomb once the chair's bombs are spent, must respect the report, and must appear in
// documented order. On a follow, the own-kind candidates must equal the brute-force set.
TEST(RegionalRulesProperty, HintsOfRandomDealsAreHeldValidBeatingAndInOrder) {
    // A fixed seed makes every deal repeatable, and the deal number in the trace identifies a
    // failing one.
    std::mt19937 rng(20261214);
    int candidates = 0;
    int bankerRuleDeals = 0;
    for (int round = 0; round < 3000; ++round) {
        SCOPED_TRACE("deal " + std::to_string(round));
        Deal deal;
        dealRandom(deal, rng);
        const KRAVO_GameLogic& rules = deal.rules;
        const std::vector<int>& hand = rules.m_PlayerCard[deal.chair];
        std::vector<tagOutCardInfo> out;
        const bool found = rules.SearchOutCard(deal.chair, out);
        ASSERT_EQ(found, !out.empty());
        if (rules.m_BaoDao != 0 && rules.m_Banker == deal.chair) ++bankerRuleDeals;

        const uint16_t c = deal.chair;
        // Bombs are spent once the count has reached the limit, the same rule the bomb-limit test
        // pins for CompareCard.
        const bool bombsSpent = rules.m_BombCount[c] >= rules.m_BombLimit[c];
        for (const auto& play : out) {
            SCOPED_TRACE(ranksOf(play.cards) + " from " + ranksOf(hand) + " after " +
                         ranksOf(deal.previous.cards));
            ++candidates;
            EXPECT_TRUE(isSubset(play.cards, hand));
            tagOutCardInfo again = analysed(play.cards);
            EXPECT_NE(again.cardtype, CardType::CardTypeNothing);
            EXPECT_EQ(again.cardtype, play.cardtype);
            EXPECT_EQ(again.value, play.value);
            EXPECT_EQ(again.length, play.length);
            EXPECT_EQ(again.cardcount, play.cardcount);
            // CompareCard runs with the deal's current chair, so this check also enforces the bomb
            // limit and the report rule.
            EXPECT_TRUE(rules.CompareCard(play, deal.previous));
            if (bombsSpent) {
                EXPECT_FALSE(isBomb(play));
            }
            expectReportedCardsRespected(rules, play);
        }
        expectDocumentedOrder(out, deal.previous, hand);

        // Nothing of the own kind is left out (bombs included).
        if (deal.previous.cardtype != CardType::CardTypeNothing) {
            std::set<std::string> listed;
            for (const auto& play : out) {
                if (play.cardtype == deal.previous.cardtype) listed.insert(ranksOf(play.cards));
            }
            const auto expected = playsOfKind(rules, hand, deal.previous);
            // The pair choice of the two searches with pairs is their own; not brute-forced.
            if (deal.previous.cardtype != CardType::CardTypeThreeTakeDouble &&
                deal.previous.cardtype != CardType::CardTypeThreeLineTakeDouble) {
                EXPECT_EQ(listed, expected);
            }
        }
    }
    // The deals must exercise what they claim to.
    EXPECT_GT(candidates, 10000);
    EXPECT_GT(bankerRuleDeals, 100);
}

// Over 1000 leads, a hand holding any single the rules allow must get at least one hint, and an
// empty hand must get none.
TEST(RegionalRulesProperty, EveryLeadingHandHasAHintUnlessNoPlayIsAllowed) {
    std::mt19937 rng(7);
    for (int round = 0; round < 1000; ++round) {
        Deal deal;
        dealRandom(deal, rng);
        KRAVO_GameLogic& rules = deal.rules;
        // Setting the last player to -1 makes each search run as a lead, whatever play dealRandom
        // recorded.
        rules.m_LastOutPlayer = -1;
        const std::vector<int>& hand = rules.m_PlayerCard[deal.chair];
        std::vector<tagOutCardInfo> out;
        rules.SearchOutCard(deal.chair, out);
        bool anySingle = false;
        // Each card is tried alone through CompareCard, so the bomb limit and the report rule
        // decide which singles count as allowed.
        for (int id : hand) {
            if (rules.CompareCard(analysed(std::vector<int>{id}), tagOutCardInfo()))
                anySingle = true;
        }
        if (anySingle) {
            EXPECT_FALSE(out.empty()) << ranksOf(hand);
        }
        if (hand.empty()) {
            EXPECT_TRUE(out.empty());
        }
    }
}

}  // namespace
