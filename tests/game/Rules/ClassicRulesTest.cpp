/*
 * Checks the classic rule engine, DDZ_GameLogic: its reset state, play classification, the beats
 * check, the hand checks and the hint searches. It works first on worked examples written as rank
 * text, then as properties over random deals. deal() stores ids in a chair's hand and sorts them
 * with the engine's SortCard. For the random deals the file has its own readPlay() and beats(),
 * worked out from how many cards each value holds, so the engine's answers are judged against a
 * second reading. Several tests capture standard output and compare the exact lines the engine
 * logs on odd input.
 */
#include "game/Rules/DDZ_GameLogic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <numeric>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/StandardOutputCapture.h"

namespace {

using Cards = std::vector<int>;

// ---- Writing hands the way players say them ----

int rankValue(const std::string& rank) {
    // Ranks map to values 0 (3) through 12 (2), 13 (SJ) and 14 (BJ), the same values GetCardInfo
    // returns.
    static const std::map<std::string, int> kValues = {
        {"3", 0}, {"4", 1}, {"5", 2},  {"6", 3},  {"7", 4},  {"8", 5},   {"9", 6},   {"10", 7},
        {"J", 8}, {"Q", 9}, {"K", 10}, {"A", 11}, {"2", 12}, {"SJ", 13}, {"BJ", 14},
    };
    // at() throws on a mistyped rank, so a bad case fails instead of becoming a card.
    return kValues.at(rank);
}

// "3 3 4 SJ" -> card ids; repeated ranks take the next suit, starting at `firstSuit`.
Cards cards(const std::string& text, int firstSuit = 0) {
    Cards ids;
    std::map<int, int> used;
    std::istringstream in(text);
    std::string rank;
    while (in >> rank) {
        const int value = rankValue(rank);
        if (value == 13) {
            ids.push_back(SMALL_JOKER_CARD);
        } else if (value == 14) {
            ids.push_back(BIG_JOKER_CARD);
        } else {
            // id = suit * 13 + value, where each repeat of a rank moves one suit further. For
            // example, "3 3" gives 0 and 13, or 13 and 26 with firstSuit 1. A fifth copy would
            // wrap to the first suit again.
            ids.push_back((firstSuit + used[value]++) % 4 * 13 + value);
        }
    }
    return ids;
}

// The values of a list, sorted: compares plays regardless of suits and order.
std::vector<int> values(const Cards& ids) {
    std::vector<int> v;
    // Plays are compared by sorted values because the engine picks suits and order itself.
    for (int id : ids) v.push_back(GetCardInfo(static_cast<uint8_t>(id)).value);
    std::sort(v.begin(), v.end());
    return v;
}

tagCardTypeInfo typeInfo(DDZ_CardType type, int value, int length, int width) {
    tagCardTypeInfo info;
    info.type = type;
    info.value = static_cast<uint8_t>(value);
    info.length = static_cast<uint8_t>(length);
    info.width = static_cast<uint8_t>(width);
    return info;
}

std::string describe(const tagCardTypeInfo& info) {
    std::ostringstream out;
    out << "{type " << static_cast<int>(info.type) << ", value " << int(info.value) << ", length "
        << int(info.length) << ", width " << int(info.width) << "}";
    return out.str();
}

bool sameInfo(const tagCardTypeInfo& a, const tagCardTypeInfo& b) {
    return a.type == b.type && a.value == b.value && a.length == b.length && a.width == b.width;
}

// kTextA, kTextB and kTextC are the exact lines the engine prints when a hand holds an id outside
// 0..53. The tests expect them word for word.
constexpr const char* kTextA =
    "if(m_HandCardList[chair][i] < 0 || m_HandCardList[chair][i] >= 54)\n";
constexpr const char* kTextB = "m_HandCardList[chair][i] >= 0 && m_HandCardList[chair][i] < 54\n";
constexpr const char* kTextC =
    "Assert(m_HandCardList[chair][i] >= 0 && m_HandCardList[chair][i] < 54);\n";

using Type = DDZ_CardType;

class ClassicRules : public testing::Test {
  protected:
    void deal(uint16_t chair, const Cards& hand) {
        // Writes the hand directly, then sorts it the way the engine orders hands.
        logic.m_HandCardList[chair] = hand;
        logic.SortCard(chair);
    }
    void deal(uint16_t chair, const std::string& hand) { deal(chair, cards(hand)); }

    // Each test gets its own engine, apart from the one Instance() returns.
    DDZ_GameLogic logic;
};

// ---- State ----

TEST_F(ClassicRules, InstanceIsOneEngineForTheProcess) {
    // Instance() returns the same object on every call.
    EXPECT_EQ(&DDZ_GameLogic::Instance(), &DDZ_GameLogic::Instance());
}

TEST_F(ClassicRules, NewEngineIsInTheResetState) {
    EXPECT_EQ(logic.m_Banker, INVALID_CHAIR);
    EXPECT_EQ(logic.m_LastOutPlayer, -1);
    EXPECT_EQ(logic.m_CurrentPlayer, -1);
    EXPECT_EQ(logic.m_StateBytes[0], 0);
    // A new engine holds 1 in the middle state byte, not 0.
    EXPECT_EQ(logic.m_StateBytes[1], 1);
    EXPECT_EQ(logic.m_TreasureBox[0], 0);
    EXPECT_EQ(logic.m_TreasureBox[1], 0);
    for (int chair = 0; chair < 3; ++chair) {
        EXPECT_EQ(logic.m_BaseCard[chair], 0xFF);
        EXPECT_EQ(logic.m_CallScore[chair], 0xFF);
        EXPECT_TRUE(logic.m_HandCardList[chair].empty());
    }
}

TEST_F(ClassicRules, ResetClearsTheGameButKeepsTableSwitchesAndGameEnd) {
    for (int chair = 0; chair < 3; ++chair) {
        logic.m_BaseCard[chair] = static_cast<uint8_t>(10 + chair);
        logic.m_CallFlag[chair] = 1;
        logic.m_CallScore[chair] = 2;
        logic.m_DaoChoice[chair] = 1;
        logic.m_HandCardList[chair] = {1, 2, 3};
        logic.m_LastOutCard[chair] = {4};
    }
    logic.m_DealHead = {7, 8, 9};
    logic.m_Banker = 1;
    logic.m_StateBytes[0] = 5;
    logic.m_StateBytes[1] = 6;
    logic.m_StateBytes[2] = 7;
    logic.m_TreasureBox[0] = 1;
    logic.m_TreasureBox[1] = 1;
    logic.m_LastOutPlayer = 2;
    logic.m_CurrentPlayer = 0;
    // A value wider than 32 bits, so a partial clear of m_OutCardExtra would show.
    logic.m_OutCardExtra = 123456789012345;
    logic.m_OutCardHistory.resize(3);
    logic.m_GameEndInfo[0] = 42;

    logic.Reset();

    for (int chair = 0; chair < 3; ++chair) {
        EXPECT_EQ(logic.m_BaseCard[chair], 0xFF);
        EXPECT_EQ(logic.m_CallFlag[chair], 0);
        EXPECT_EQ(logic.m_CallScore[chair], 0xFF);
        EXPECT_EQ(logic.m_DaoChoice[chair], 0);
        EXPECT_TRUE(logic.m_HandCardList[chair].empty());
        EXPECT_TRUE(logic.m_LastOutCard[chair].empty());
    }
    EXPECT_EQ(logic.m_DealHead.word0, 0xFFFF);
    EXPECT_EQ(logic.m_DealHead.byte2, 0xFF);
    EXPECT_EQ(logic.m_DealHead.byte3, 0xFF);
    EXPECT_EQ(logic.m_Banker, INVALID_CHAIR);
    EXPECT_EQ(logic.m_LastOutPlayer, -1);
    EXPECT_EQ(logic.m_CurrentPlayer, -1);
    EXPECT_EQ(logic.m_OutCardExtra, 0);
    EXPECT_TRUE(logic.m_OutCardHistory.empty());
    // Kept: the scene's first and last state bytes, the table switches, the game end.
    EXPECT_EQ(logic.m_StateBytes[0], 5);
    // The middle state byte is not kept: it goes back to the 1 a new engine holds.
    EXPECT_EQ(logic.m_StateBytes[1], 1);
    EXPECT_EQ(logic.m_StateBytes[2], 7);
    EXPECT_EQ(logic.m_TreasureBox[0], 1);
    EXPECT_EQ(logic.m_TreasureBox[1], 1);
    EXPECT_EQ(logic.m_GameEndInfo[0], 42);
}

// ---- Analysis ----

TEST_F(ClassicRules, GetCardTypeClassifiesPlays) {
    struct Case {
        const char* hand;
        Type type;
        int value, length, width;
    };
    // value is the top group's value, length the number of main groups, width the cards per group.
    // "3 3 3 4 4 4 5 6" gives value 1 (the 4s), length 2, width 3, because the added singles count
    // in neither.
    const Case cases[] = {
        {"3", Type::CardTypeSingle, 0, 1, 1},
        {"2", Type::CardTypeSingle, 12, 1, 1},
        {"SJ", Type::CardTypeSingle, 13, 1, 1},
        {"BJ", Type::CardTypeSingle, 14, 1, 1},
        {"3 4 5 6 7", Type::CardTypeSingle, 4, 5, 1},
        {"7 3 6 4 5", Type::CardTypeSingle, 4, 5, 1},
        {"10 J Q K A", Type::CardTypeSingle, 11, 5, 1},
        {"3 4 5 6 7 8 9 10 J Q K A", Type::CardTypeSingle, 11, 12, 1},
        {"9 9", Type::CardTypeDouble, 6, 1, 2},
        {"2 2", Type::CardTypeDouble, 12, 1, 2},
        {"3 3 4 4 5 5", Type::CardTypeDouble, 2, 3, 2},
        {"Q Q K K A A", Type::CardTypeDouble, 11, 3, 2},
        {"8 8 8", Type::CardTypeThree, 5, 1, 3},
        {"3 3 3 4 4 4", Type::CardTypeThree, 1, 2, 3},
        {"3 3 3 5", Type::CardTypeThreeTakeSingle, 0, 1, 3},
        {"2 2 2 3", Type::CardTypeThreeTakeSingle, 12, 1, 3},
        {"3 3 3 4 4 4 5 6", Type::CardTypeThreeTakeSingle, 1, 2, 3},
        {"3 3 3 4 4 4 SJ BJ", Type::CardTypeThreeTakeSingle, 1, 2, 3},
        {"K K K A A A 2 SJ", Type::CardTypeThreeTakeSingle, 11, 2, 3},
        {"3 3 3 5 5", Type::CardTypeThreeTakeDouble, 0, 1, 3},
        {"3 3 3 4 4 4 5 5 6 6", Type::CardTypeThreeTakeDouble, 1, 2, 3},
        {"4 4 4 4 5 6", Type::CardTypeFourTakeTwoSingle, 1, 1, 4},
        {"4 4 4 4 SJ BJ", Type::CardTypeFourTakeTwoSingle, 1, 1, 4},
        {"4 4 4 4 5 5 6 6", Type::CardTypeFourTakeTwoDouble, 1, 1, 4},
        {"4 4 4 4", Type::CardTypeBomb, 1, 1, 4},
        {"2 2 2 2", Type::CardTypeBomb, 12, 1, 4},
        {"SJ BJ", Type::CardTypeBomb, 13, 1, 2},
    };
    // Order inside the text does not matter, as the shuffled straight "7 3 6 4 5" shows.
    for (const Case& c : cases) {
        const tagCardTypeInfo info = DDZ_GameLogic::GetCardType(cards(c.hand));
        EXPECT_TRUE(sameInfo(info, typeInfo(c.type, c.value, c.length, c.width)))
            << c.hand << " gave " << describe(info);
    }
}

TEST_F(ClassicRules, GetCardTypeRefusesShapesThatAreNoPlay) {
    const char* const nothing[] = {
        "",                     // no cards
        "J Q K A 2",            // a 2 never joins a run
        "3 4 5 6",              // straights start at five
        "3 4 5 6 8",            // a gap
        "3 3 4 4",              // two pairs
        "K K A A 2 2",          // pairs run into the 2
        "A A A 2 2 2",          // triples run into the 2
        "3 3 3 5 5 5",          // triples apart
        "3 3 3 4 4 4 5 5",      // two triples with one pair
        "3 3 3 5 6",            // one triple, two singles
        "4 4 4 4 5 5",          // four with one pair
        "4 4 4 4 5 5 5 5",      // two fours
        "4 4 4 4 5",            // four with one single
        "3 3 3 4 4 4 5 5 5 5",  // a four among the added cards
    };
    for (const char* hand : nothing) {
        const tagCardTypeInfo info = DDZ_GameLogic::GetCardType(cards(hand));
        EXPECT_EQ(info.type, Type::CardTypeNothing) << hand << " gave " << describe(info);
        // IsValidCardType agrees with GetCardType on every refused shape.
        EXPECT_FALSE(DDZ_GameLogic::IsValidCardType(cards(hand))) << hand;
    }
}

TEST_F(ClassicRules, TriplesWithAddedCardsReachingTheTwoAreLoggedAndRefused) {
    test_support::StandardOutputCapture log;
    // Triples that reach the 2, with added cards, are refused. Each is logged once with the line
    // below.
    EXPECT_EQ(DDZ_GameLogic::GetCardType(cards("A A A 2 2 2 4 5")).type, Type::CardTypeNothing);
    EXPECT_EQ(DDZ_GameLogic::GetCardType(cards("A A A 2 2 2 4 4 5 5")).type, Type::CardTypeNothing);
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"if(endpos > 12)\n", "if(endpos > 12)\n"}));
}

TEST_F(ClassicRules, IdsOutsideTheDeckMakeNoPlay) {
    // Ids are decoded as bytes: 256 would pass for the 3 of the first suit, -204 and -203 for
    // the two jokers. None of them is a card of this deck.
    const Cards lists[] = {
        {HIDDEN_CARD},        {0, 13, 26, 39, HIDDEN_CARD}, {-1}, {256}, {-204, -203},
        {256 + 52, 256 + 53}, {0, 13, 26, 39 + 256},
    };
    for (const Cards& list : lists) {
        EXPECT_EQ(DDZ_GameLogic::GetCardType(list).type, Type::CardTypeNothing);
        // Against the default record only a bomb wins, so the last list, whose ids decode to four
        // 3s, shows that an alias is not taken as a card.
        EXPECT_FALSE(DDZ_GameLogic::CompareCard(list, tagCardTypeInfo()));
    }
}

// ---- Comparison ----

TEST_F(ClassicRules, CompareCardFollowsTypeLengthAndValue) {
    struct Case {
        const char* previous;
        Cards play;
        bool beats;
    };
    // A second argument to cards() picks other suits, so "3 3 3" against itself compares equal
    // values, not identical ids.
    const Case cases[] = {
        {"3 3 3", cards("4 4 4"), true},
        {"3 3 3", cards("3 3 3", 1), false},  // equal value never beats
        {"3 3 3", cards("4 4 4 4"), true},    // a bomb beats any other play
        {"3 3 3", cards("3 4 5 6 7"), false},
        {"3 4 5 6 7", cards("4 5 6 7 8"), true},
        {"3 4 5 6 7", cards("4 5 6 7 8 9"), false},  // length differs
        {"3 4 5 6 7", cards("3 4 5 6 7", 1), false},
        {"3 3 3 4 4 4 5 6", cards("4 4 4 5 5 5 3 3"), false},  // no play at all
        {"3 3 3 4 4 4 5 6", cards("4 4 4 5 5 5 7 8"), true},
        {"3 3 3 5", cards("4 4 4 3"), true},  // the added card plays no part
        {"3 3 3 5", cards("4 4 4 3 3"), false},
        {"4 4 4 4", cards("5 5 5 5"), true},
        {"4 4 4 4", cards("3 3 3 3"), false},
        {"4 4 4 4", cards("SJ BJ"), true},
        {"4 4 4 4", cards("5 5 5 5 6 7"), false},  // four with singles is no bomb
        {"SJ BJ", cards("2 2 2 2"), false},
        {"2", cards("SJ"), true},
        {"SJ", cards("BJ"), true},
        {"BJ", cards("SJ"), false},
        {"3", cards("3 4"), false},
    };
    for (const Case& c : cases) {
        const tagCardTypeInfo previous = DDZ_GameLogic::GetCardType(cards(c.previous));
        EXPECT_EQ(DDZ_GameLogic::CompareCard(c.play, previous), c.beats)
            << "previous " << c.previous;
    }
}

// The default record has type Nothing, so ordinary plays cannot follow it and only bombs beat it.
TEST_F(ClassicRules, NothingButABombBeatsTheDefaultRecord) {
    EXPECT_FALSE(DDZ_GameLogic::CompareCard(cards("3"), tagCardTypeInfo()));
    EXPECT_FALSE(DDZ_GameLogic::CompareCard(cards("3 4 5 6 7"), tagCardTypeInfo()));
    EXPECT_TRUE(DDZ_GameLogic::CompareCard(cards("4 4 4 4"), tagCardTypeInfo()));
    EXPECT_TRUE(DDZ_GameLogic::CompareCard(cards("SJ BJ"), tagCardTypeInfo()));
}

// ---- Hand checks ----

TEST_F(ClassicRules, HasCardsNeedsEveryIdInTheChairsHand) {
    deal(1, "3 4 4 K");
    const Cards hand = logic.m_HandCardList[1];
    // An empty list is held by any chair, even one with an empty hand.
    EXPECT_TRUE(logic.HasCards(0, {}));
    EXPECT_TRUE(logic.HasCards(1, {}));
    EXPECT_TRUE(logic.HasCards(1, hand));
    EXPECT_TRUE(logic.HasCards(1, {hand[2], hand[2]}));  // one copy serves a repeated id
    // 51 (the 2 of the last suit) is not in the hand, so the list fails.
    EXPECT_FALSE(logic.HasCards(1, {hand[0], 51}));
    EXPECT_FALSE(logic.HasCards(0, {hand[0]}));
}

TEST_F(ClassicRules, MustCallScoreWithBothJokersOrFourTwos) {
    struct Case {
        const char* hand;
        bool must;
    };
    const Case cases[] = {
        {"3 5 SJ BJ K", true}, {"2 2 2 2 3", true}, {"SJ 2 2 2 A", false},
        {"BJ 4 4 4 4", false}, {"", false},
    };
    for (const Case& c : cases) {
        deal(0, c.hand);
        EXPECT_EQ(logic.MustCallScore(0), c.must) << c.hand;
    }
}

TEST_F(ClassicRules, MustCallScoreRefusesAHandWithHiddenOrForeignIds) {
    test_support::StandardOutputCapture log;
    logic.m_HandCardList[0] = {SMALL_JOKER_CARD, BIG_JOKER_CARD, HIDDEN_CARD};
    // The jokers are there, but the hidden card makes the engine log kTextC and refuse the hand.
    EXPECT_FALSE(logic.MustCallScore(0));
    // Byte aliases of the two jokers are no jokers.
    logic.m_HandCardList[0] = {256 + 52, 256 + 53};
    EXPECT_FALSE(logic.MustCallScore(0));
    EXPECT_EQ(log.lines(), (std::vector<std::string>{kTextC, kTextC}));
}

TEST_F(ClassicRules, SortCardPutsHighValuesFirstThenHighIds) {
    logic.m_HandCardList[2] = {0, 53, 13, 12, 52, 11};
    logic.SortCard(2);
    // Values descend (BJ, SJ, 2, A), and the two 3s keep higher id first: 13 before 0.
    EXPECT_EQ(logic.m_HandCardList[2], (Cards{53, 52, 12, 11, 13, 0}));
    EXPECT_TRUE(DDZ_GameLogic::MySortCard(13, 0));
    EXPECT_FALSE(DDZ_GameLogic::MySortCard(0, 13));
}

TEST_F(ClassicRules, ChairOutsideTheTableIsLoggedAndHoldsNothing) {
    test_support::StandardOutputCapture log;
    deal(0, "3 3 4 4 4 4");
    EXPECT_FALSE(logic.HasCards(3, {0}));
    EXPECT_FALSE(logic.MustCallScore(0xFFFF));
    // Chair 3 is outside the 3-seat table. Each call logs one line and returns an empty or false
    // result.
    EXPECT_TRUE(logic.SearchFirstOutCard(3).empty());
    EXPECT_TRUE(logic.SearchOutCard(3, tagCardTypeInfo()).empty());
    Cards out = {1};
    EXPECT_EQ(logic.SearchBomb(7, tagCardTypeInfo(), out), 0);
    // SearchBomb also clears the output list it was given.
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(logic.GetCardsByValue(3, {0}).empty());
    logic.SortCard(3);
    // Seven calls, seven lines.
    EXPECT_EQ(log.lines().size(), 7u);
    EXPECT_EQ(log.lines()[0], "DDZ_GameLogic: chair 3 is not at the table\n");
}

// ---- Hint search: worked examples ----

TEST_F(ClassicRules, SearchFirstOutCardLeadsWholeHandOrLowestSmallGroup) {
    struct Case {
        const char* hand;
        const char* lead;
    };
    const Case cases[] = {
        {"3 3 5 K K K", "3 3"},     {"4 4 4 4 8 8 8 8 SJ", "SJ"}, {"4 4 4 4 5 5 5 5", "4 4 4 4"},
        {"3 4 5 6 7", "3 4 5 6 7"}, {"2 2 2 2 BJ", "BJ"},         {"", ""},
    };
    for (const Case& c : cases) {
        deal(0, c.hand);
        const Cards lead = logic.SearchFirstOutCard(0);
        EXPECT_EQ(values(lead), values(cards(c.lead))) << c.hand;
        // The lead must be cards the chair really holds.
        EXPECT_TRUE(logic.HasCards(0, lead)) << c.hand;
    }
}

TEST_F(ClassicRules, SearchOutCardProposesTheSmallestAnswer) {
    struct Case {
        const char* previous;
        const char* hand;
        const char* hint;  // empty: nothing proposed
    };
    const Case cases[] = {
        {"9", "5 10 10 J K K", "J"},  // a value held once comes first
        {"9", "10 10 K K", "10"},
        {"2", "BJ 3", "BJ"},
        {"BJ", "2 2 2 2 3", "2 2 2 2"},
        {"BJ", "SJ 3 4", ""},
        {"3 4 5 6 7", "4 5 6 7 8 9", "4 5 6 7 8"},
        {"4 5 6 7 8", "4 5 6 7 8 9", "5 6 7 8 9"},
        {"10 J Q K A", "J Q K A 2 3 3 3 3", "3 3 3 3"},  // no window past the A
        {"8 8", "9 9 9 J J", "J J"},
        {"8 8", "9 9 9", "9 9"},
        {"3 3 3 5", "6 6 6 7 7", "6 6 6 7"},
        {"3 3 3 5 5", "6 6 6 7 7 7", "6 6 6 7 7"},
        {"3 3 3 4 4 4 5 5 6 6", "7 7 7 8 8 8 9 9 9 J J J", "7 7 7 8 8 8 9 9 J J"},
        {"4 4 4 4 5 6", "7 7 7 7 9 J J", "7 7 7 7"},  // one lone card: only the bomb
        {"4 4 4 4 5 6", "7 7 7 7 9 J Q", "7 7 7 7 9 J"},
        {"4 4 4 4 5 5 6 6", "7 7 7 7 9 9 J J J", "7 7 7 7 9 9 J J"},
        {"SJ BJ", "2 2 2 2 A", ""},
        {"9 9 9 9", "3 3 3 3 K K K K SJ BJ", "K K K K"},
        {"K K K K", "3 3 3 3 K K K K SJ BJ", "SJ BJ"},
        {"3", "SJ BJ", "SJ BJ"},  // the whole hand beats it
        {"3 3", "4 6 8", ""},
    };
    for (const Case& c : cases) {
        deal(0, c.hand);
        const tagCardTypeInfo previous = DDZ_GameLogic::GetCardType(cards(c.previous));
        // Every previous play must be a real shape, or the case would test the fallback instead.
        ASSERT_NE(previous.type, Type::CardTypeNothing) << c.previous;
        const Cards hint = logic.SearchOutCard(0, previous);
        EXPECT_EQ(values(hint), values(cards(c.hint)))
            << "previous " << c.previous << ", hand " << c.hand;
    }
}

TEST_F(ClassicRules, PerTypeSearchesReportFoundOrEmpty) {
    deal(0, "5 5 5 6 6 6 8 9 10 J Q");
    // Preset to a non-card value to show that the search clears the list.
    Cards out = {99};
    // No triple above value 3 (the 6s) is held.
    EXPECT_EQ(logic.SearchThree(0, typeInfo(Type::CardTypeThree, 3, 1, 3), out), 0);
    EXPECT_TRUE(out.empty());
    // A triple run topped above the 4s is found: 5 5 5 6 6 6.
    EXPECT_EQ(logic.SearchThree(0, typeInfo(Type::CardTypeThree, 1, 2, 3), out), 1);
    EXPECT_EQ(values(out), values(cards("5 5 5 6 6 6")));
    EXPECT_EQ(logic.SearchThreeTakeSingle(0, typeInfo(Type::CardTypeThreeTakeSingle, 1, 2, 3), out),
              1);
    EXPECT_EQ(values(out), values(cards("5 5 5 6 6 6 8 9")));
    // The only straight is 8..Q, with top value 9, which does not beat top 9.
    EXPECT_EQ(logic.SearchSingle(0, typeInfo(Type::CardTypeSingle, 9, 5, 1), out), 0);
    EXPECT_TRUE(out.empty());
    // Against top 7, 8..Q (top 9) is the answer.
    EXPECT_EQ(logic.SearchSingle(0, typeInfo(Type::CardTypeSingle, 7, 5, 1), out), 1);
    EXPECT_EQ(values(out), values(cards("8 9 10 J Q")));
}

TEST_F(ClassicRules, LoneTripleWithNothingToAddIsNoAnswer) {
    deal(0, "6 6 6");
    Cards out;
    // A triple with no other card cannot take a single.
    EXPECT_EQ(logic.SearchThreeTakeSingle(0, typeInfo(Type::CardTypeThreeTakeSingle, 0, 1, 3), out),
              0);
    EXPECT_TRUE(out.empty());
    deal(0, "6 6 6 6");
    // Breaking the four would leave 6 6 6 6, a bomb: the bomb search proposes that instead.
    EXPECT_EQ(values(logic.SearchOutCard(0, typeInfo(Type::CardTypeThreeTakeSingle, 0, 1, 3))),
              values(cards("6 6 6 6")));
}

TEST_F(ClassicRules, GetCardsByValueTakesEachCardOnceInHandOrder) {
    deal(0, "3 3 3 5 SJ");
    const Cards hand = logic.m_HandCardList[0];  // SJ 5 3(suit 2) 3(suit 1) 3(suit 0)
    // The hand is sorted SJ, 5, then the 3s with ids 26, 13 and 0, and each requested value takes
    // the next unused card of that value in this order.
    EXPECT_EQ(logic.GetCardsByValue(0, {0, 0}), (Cards{26, 13}));
    // Only three 3s are held, so four requests yield three ids.
    EXPECT_EQ(logic.GetCardsByValue(0, {0, 0, 0, 0}), (Cards{26, 13, 0}));
    // A value the hand lacks (7, the 10) is skipped.
    EXPECT_EQ(logic.GetCardsByValue(0, {13, 2, 7}), (Cards{52, 2}));
    // GetCardsByValue leaves the hand unchanged.
    EXPECT_EQ(logic.m_HandCardList[0], hand);
}

TEST_F(ClassicRules, GetCardsByValueSkipsIdsOutsideTheDeck) {
    logic.m_HandCardList[0] = {256, HIDDEN_CARD, 0};  // 256 and 54 decode like a 3 and a 5
    // The alias 256 and the hidden card are skipped. Only id 0 answers the request for 3s, and
    // nothing answers the request for a 5.
    EXPECT_EQ(logic.GetCardsByValue(0, {0, 0, 2}), (Cards{0}));
}

TEST_F(ClassicRules, SearchesOnAHandWithForeignIdsLogTheirTextAndFindNothing) {
    struct Case {
        int (DDZ_GameLogic::*search)(uint16_t, const tagCardTypeInfo&, Cards&) const;
        tagCardTypeInfo previous;
        std::vector<std::string> log;
    };
    const Case cases[] = {
        {&DDZ_GameLogic::SearchSingle, typeInfo(Type::CardTypeSingle, 0, 1, 1), {kTextA}},
        {&DDZ_GameLogic::SearchDouble, typeInfo(Type::CardTypeDouble, 0, 1, 2), {kTextA}},
        {&DDZ_GameLogic::SearchThree, typeInfo(Type::CardTypeThree, 0, 1, 3), {kTextB}},
        {&DDZ_GameLogic::SearchThreeTakeSingle,
         typeInfo(Type::CardTypeThreeTakeSingle, 0, 1, 3),
         {kTextB}},
        {&DDZ_GameLogic::SearchThreeTakeDouble,
         typeInfo(Type::CardTypeThreeTakeDouble, 0, 1, 3),
         {kTextC}},
        {&DDZ_GameLogic::SearchFourTakeTwoSingle,
         typeInfo(Type::CardTypeFourTakeTwoSingle, 0, 1, 4),
         {}},
        {&DDZ_GameLogic::SearchFourTakeTwoDouble,
         typeInfo(Type::CardTypeFourTakeTwoDouble, 0, 1, 4),
         {}},
        {&DDZ_GameLogic::SearchBomb, typeInfo(Type::CardTypeBomb, 0, 1, 4), {kTextC}},
    };
    // A strong hand, spoilt by one id that is not a card (a byte alias of the 2 of suit 0).
    Cards hand = cards("4 4 4 4 5 5 5 5 6 6 6 7 7 8 SJ BJ");
    // Added after sorting, so it stays last in the hand.
    hand.push_back(256 + 12);
    for (const Case& c : cases) {
        logic.m_HandCardList[0] = hand;
        test_support::StandardOutputCapture log;
        Cards out = {1};
        // Every search fails and clears out. The expected log shows which text, if any, each
        // search prints.
        EXPECT_EQ((logic.*c.search)(0, c.previous, out), 0) << describe(c.previous);
        EXPECT_TRUE(out.empty());
        EXPECT_EQ(log.lines(), c.log) << describe(c.previous);
    }
}

TEST_F(ClassicRules, SearchOutCardOnAHandWithHiddenCardsProposesNothing) {
    logic.m_HandCardList[1] = Cards(17, HIDDEN_CARD);
    test_support::StandardOutputCapture log;
    EXPECT_TRUE(logic.SearchOutCard(1, typeInfo(Type::CardTypeSingle, 0, 1, 1)).empty());
    // The single search logs kTextA, then the bomb fallback logs kTextC, and nothing is proposed.
    EXPECT_EQ(log.lines(), (std::vector<std::string>{kTextA, kTextC}));
}

TEST_F(ClassicRules, SearchFirstOutCardUsesTheCardsCountedBeforeAForeignId) {
    logic.m_HandCardList[0] = {0, 13, HIDDEN_CARD, 1};
    test_support::StandardOutputCapture log;
    // Counting stops at the hidden card, so the pair of 3s before it is led and the 4 after it is
    // never seen.
    EXPECT_EQ(logic.SearchFirstOutCard(0), (Cards{0, 13}));
    EXPECT_EQ(log.lines(), (std::vector<std::string>{kTextC}));
}

TEST_F(ClassicRules, UnexpectedShapesAreLogged) {
    deal(0, "3 4 4 4 4 5 6 6 7 7 8 8 9 SJ BJ");
    Cards out;
    {
        test_support::StandardOutputCapture log;
        // A four-with-two-singles record of length 2 has no answer and logs a blank line.
        EXPECT_EQ(logic.SearchFourTakeTwoSingle(
                      0, typeInfo(Type::CardTypeFourTakeTwoSingle, 0, 2, 4), out),
                  0);
        EXPECT_EQ(log.lines(), (std::vector<std::string>{" \n"}));
    }
    {
        test_support::StandardOutputCapture log;
        EXPECT_EQ(logic.SearchFourTakeTwoDouble(
                      0, typeInfo(Type::CardTypeFourTakeTwoDouble, 0, 2, 4), out),
                  0);
        EXPECT_EQ(log.lines(), (std::vector<std::string>{"Assert(0);\n"}));
    }
    {
        // A bomb record of two groups: logged, and only the jokers can answer it.
        test_support::StandardOutputCapture log;
        EXPECT_EQ(logic.SearchBomb(0, typeInfo(Type::CardTypeBomb, 0, 2, 4), out), 1);
        EXPECT_EQ(values(out), values(cards("SJ BJ")));
        EXPECT_EQ(log.lines(), (std::vector<std::string>{"Assert(0);\n"}));
    }
    {
        // No type to follow: logged, then the lowest bomb.
        test_support::StandardOutputCapture log;
        EXPECT_EQ(values(logic.SearchOutCard(0, tagCardTypeInfo())), values(cards("4 4 4 4")));
        EXPECT_EQ(log.lines(), (std::vector<std::string>{"1 Assert(0);\n"}));
    }
    {
        // A triple-run record of the wrong width still finds the triples, with a note.
        deal(0, "5 5 5 6 6 6");
        test_support::StandardOutputCapture log;
        EXPECT_EQ(logic.SearchThree(0, typeInfo(Type::CardTypeThree, 1, 2, 2), out), 1);
        EXPECT_EQ(
            log.lines(),
            (std::vector<std::string>{"(int)templist.size() == oldtype.length*oldtype.width\n"}));
    }
}

// Each hint is fed back as the play to beat, walking up through the straights of one length.
TEST_F(ClassicRules, HintsClimbThroughCandidatesOfOneShape) {
    deal(0, "4 5 6 7 8 9 10 J 3 3");
    const tagCardTypeInfo real = DDZ_GameLogic::GetCardType(cards("3 4 5 6 7"));
    std::vector<int> tops;
    tagCardTypeInfo previous = real;
    for (;;) {
        const Cards hint = logic.SearchOutCard(0, previous);
        // Stops on an empty hint, or on a hint that does not beat the real play, such as a bomb
        // fallback.
        if (hint.empty() || !DDZ_GameLogic::CompareCard(hint, real)) break;
        previous = DDZ_GameLogic::GetCardType(hint);
        tops.push_back(previous.value);
        // A cap that stops the loop if a hint never climbs.
        ASSERT_LT(tops.size(), 20u);
    }
    // 4..8 through 7..J. The 3..7 straight does not beat top 7, and no straight past J is held.
    EXPECT_EQ(tops, (std::vector<int>{5, 6, 7, 8}));  // straights topped by 8, 9, 10, J
}

// ---- Properties over random deals ----

// Every shape a classic play can take, with a sample play for it.
struct Shape {
    tagCardTypeInfo info;
    Cards sample;
};

// width cards of one value, from suit 0 up. A joker value gives its single joker whatever the
// width.
Cards groupCards(int value, int count) {
    Cards ids;
    if (value == 13) return {SMALL_JOKER_CARD};
    if (value == 14) return {BIG_JOKER_CARD};
    for (int suit = 0; suit < count; ++suit) ids.push_back(suit * 13 + value);
    return ids;
}

// Main groups run from top - length + 1 to top. Then addedPerGroup groups of addedWidth cards are
// taken from the lowest values outside the run. For example, ThreeTakeSingle with top 1 and length
// 2 gives 3 3 3 4 4 4 5 6.
Shape makeShape(Type type, int top, int length, int width, int addedPerGroup, int addedWidth) {
    Shape shape{typeInfo(type, top, length, width), {}};
    const int first = top - length + 1;
    for (int v = first; v <= top; ++v) {
        const Cards group = groupCards(v, width);
        shape.sample.insert(shape.sample.end(), group.begin(), group.end());
    }
    int added = 0;
    for (int v = 0; v <= 12 && added < addedPerGroup; ++v) {
        if (v >= first && v <= top) continue;
        const Cards group = groupCards(v, addedWidth);
        shape.sample.insert(shape.sample.end(), group.begin(), group.end());
        ++added;
    }
    return shape;
}

std::vector<Shape> allShapes() {
    std::vector<Shape> shapes;
    // Runs are topped from length - 1 up to 11 (the A). A nonzero addedWidth adds one group per
    // main group.
    const auto runs = [&](Type type, int width, int minLength, int maxLength, int addedWidth) {
        for (int length = minLength; length <= maxLength; ++length)
            for (int top = length - 1; top <= 11; ++top)
                shapes.push_back(
                    makeShape(type, top, length, width, addedWidth ? length : 0, addedWidth));
    };
    // Single cards run through 14, so both jokers are included.
    for (int v = 0; v <= 14; ++v) shapes.push_back(makeShape(Type::CardTypeSingle, v, 1, 1, 0, 0));
    runs(Type::CardTypeSingle, 1, 5, 12, 0);
    for (int v = 0; v <= 12; ++v) {
        shapes.push_back(makeShape(Type::CardTypeDouble, v, 1, 2, 0, 0));
        shapes.push_back(makeShape(Type::CardTypeThree, v, 1, 3, 0, 0));
        shapes.push_back(makeShape(Type::CardTypeThreeTakeSingle, v, 1, 3, 1, 1));
        shapes.push_back(makeShape(Type::CardTypeThreeTakeDouble, v, 1, 3, 1, 2));
        shapes.push_back(makeShape(Type::CardTypeFourTakeTwoSingle, v, 1, 4, 2, 1));
        shapes.push_back(makeShape(Type::CardTypeFourTakeTwoDouble, v, 1, 4, 2, 2));
        shapes.push_back(makeShape(Type::CardTypeBomb, v, 1, 4, 0, 0));
    }
    runs(Type::CardTypeDouble, 2, 3, 10, 0);
    runs(Type::CardTypeThree, 3, 2, 6, 0);
    runs(Type::CardTypeThreeTakeSingle, 3, 2, 5, 1);
    runs(Type::CardTypeThreeTakeDouble, 3, 2, 4, 2);
    // The joker bomb has top 13 and width 2.
    shapes.push_back({typeInfo(Type::CardTypeBomb, 13, 1, 2), {SMALL_JOKER_CARD, BIG_JOKER_CARD}});
    return shapes;
}

// The test's own reading of a play, written apart from the engine's detectors so that a
// fault in them (or in CompareCard) shows against it. The cards are counted by value; the
// shape follows from how many values hold one, two, three or four cards. Runs end at the A
// (value 11) and need 5 singles, 3 pairs or 2 triples; each triple takes one single or one
// pair of its own value, a four two of them.
struct Reading {
    Type type = Type::CardTypeNothing;
    int top = -1;    // the value that ranks the play: its (highest) main group
    int groups = 0;  // main groups in the run
    int width = 0;   // cards in each main group
};

int cardValue(int id) {
    if (id == SMALL_JOKER_CARD) return 13;
    if (id == BIG_JOKER_CARD) return 14;
    // For ids 0..51 the value is id % 13.
    return id % 13;
}

// Ascending values without a gap, ending at the A at the latest.
bool isRun(const std::vector<int>& values) {
    for (size_t i = 1; i < values.size(); ++i) {
        if (values[i] != values[i - 1] + 1) return false;
    }
    // An empty list is no run, and a run must end at the A or below.
    return !values.empty() && values.back() <= 11;
}

Reading readPlay(const Cards& ids) {
    std::map<int, int> perValue;
    for (int id : ids) {
        // Any id outside the deck makes the whole play nothing.
        if (id < 0 || id > BIG_JOKER_CARD) return {};
        ++perValue[cardValue(id)];
    }
    // Deck ids give at most four cards per value, and one per joker, so counts 1..4 cover every
    // value.
    std::vector<int> byCount[5];  // values holding 1..4 cards, ascending
    for (const auto& [value, count] : perValue) byCount[count].push_back(value);
    const std::vector<int>& ones = byCount[1];
    const std::vector<int>& pairs = byCount[2];
    const std::vector<int>& triples = byCount[3];
    const std::vector<int>& fours = byCount[4];
    const size_t kinds = perValue.size();
    const auto reading = [](Type type, const std::vector<int>& main, int width) {
        return Reading{type, main.back(), static_cast<int>(main.size()), width};
    };

    // The jokers as the only two values, one card each, form the joker bomb.
    if (kinds == 2 && ones == std::vector<int>{13, 14}) return {Type::CardTypeBomb, 13, 1, 2};
    if (fours.size() == 1) {
        if (kinds == 1) return reading(Type::CardTypeBomb, fours, 4);
        // One four takes either two single values or two pair values. "4 4 4 4 SJ BJ" reads as two
        // singles.
        if (kinds == 3 && ones.size() == 2)
            return reading(Type::CardTypeFourTakeTwoSingle, fours, 4);
        if (kinds == 3 && pairs.size() == 2)
            return reading(Type::CardTypeFourTakeTwoDouble, fours, 4);
        return {};
    }
    // Two or more fours are no play.
    if (!fours.empty()) return {};
    if (!triples.empty()) {
        const size_t t = triples.size();
        // Triples that do not run, or that reach the 2, are no play.
        if (t > 1 && !isRun(triples)) return {};
        if (kinds == t) return reading(Type::CardTypeThree, triples, 3);
        // Each triple takes exactly one single value or one pair value, so kinds is twice the
        // number of triples.
        if (kinds == 2 * t && ones.size() == t)
            return reading(Type::CardTypeThreeTakeSingle, triples, 3);
        if (kinds == 2 * t && pairs.size() == t)
            return reading(Type::CardTypeThreeTakeDouble, triples, 3);
        return {};
    }
    // A pair run needs at least three pairs. A single pair stands alone.
    if (kinds == pairs.size() && (kinds == 1 || (kinds >= 3 && isRun(pairs)))) {
        return reading(Type::CardTypeDouble, pairs, 2);
    }
    // A straight needs at least five values.
    if (kinds == ones.size() && (kinds == 1 || (kinds >= 5 && isRun(ones)))) {
        return reading(Type::CardTypeSingle, ones, 1);
    }
    return {};
}

// Whether a play may follow the play to beat: any bomb beats any other play; otherwise the
// same shape with a higher top; bombs among themselves by their top (the jokers count 13).
bool beats(const Reading& play, const tagCardTypeInfo& previous) {
    if (play.type == Type::CardTypeNothing) return false;
    const bool bomb = play.type == Type::CardTypeBomb;
    // Against a bomb only a higher bomb wins. The joker bomb, top 13, beats every four of a kind.
    if (previous.type == Type::CardTypeBomb) return bomb && play.top > previous.value;
    if (bomb) return true;
    // Otherwise type, group count and width must all match, with a strictly higher top.
    return play.type == previous.type && play.groups == previous.length &&
           play.width == previous.width && play.top > previous.value;
}

bool sameShape(const Reading& play, const tagCardTypeInfo& info) {
    return play.type == info.type && play.top == info.value && play.groups == info.length &&
           play.width == info.width;
}

std::string describe(const Reading& play) {
    return describe(typeInfo(play.type, play.top, play.groups, play.width));
}

// Every id of `ids` is in the hand, none twice.
bool heldOnce(const Cards& hand, Cards ids) {
    // Sorting a copy brings duplicates side by side for adjacent_find.
    std::sort(ids.begin(), ids.end());
    if (std::adjacent_find(ids.begin(), ids.end()) != ids.end()) return false;
    return std::all_of(ids.begin(), ids.end(), [&](int id) {
        return std::find(hand.begin(), hand.end(), id) != hand.end();
    });
}

Cards randomHand(std::mt19937& rng, size_t size) {
    Cards deck(54);
    std::iota(deck.begin(), deck.end(), 0);
    std::shuffle(deck.begin(), deck.end(), rng);
    // The first size ids of a shuffled deck, so no duplicates and no hidden card.
    deck.resize(size);
    return deck;
}

bool holdsBomb(const Cards& hand) {
    int counts[15] = {};
    for (int id : hand) ++counts[cardValue(id)];
    // A four of any value 0..12, or both jokers.
    return std::count(counts, counts + 13, 4) > 0 || (counts[13] == 1 && counts[14] == 1);
}

TEST_F(ClassicRules, EveryShapeSampleIsClassifiedAsItsShape) {
    for (const Shape& shape : allShapes()) {
        const tagCardTypeInfo info = DDZ_GameLogic::GetCardType(shape.sample);
        // Each sample must agree with both the engine and the test's own reading.
        EXPECT_TRUE(sameInfo(info, shape.info))
            << describe(shape.info) << " sample gave " << describe(info);
        // The test's own reading, which judges the random deals below, agrees.
        EXPECT_TRUE(sameShape(readPlay(shape.sample), shape.info))
            << describe(shape.info) << " sample read as " << describe(readPlay(shape.sample));
    }
}

TEST_F(ClassicRules, RandomDealsHintsAreHeldValidAndBeatThePlay) {
    const std::vector<Shape> shapes = allShapes();
    // A fixed seed, so every run deals the same hands.
    std::mt19937 rng(20261214);
    for (int deal_ = 0; deal_ < 300; ++deal_) {
        // Alternates 17- and 20-card hands.
        deal(0, randomHand(rng, deal_ % 2 ? 20 : 17));
        const Cards& hand = logic.m_HandCardList[0];

        const Cards lead = logic.SearchFirstOutCard(0);
        ASSERT_FALSE(lead.empty());
        ASSERT_TRUE(heldOnce(hand, lead));
        // The lead must be non-empty, held, and a real play.
        ASSERT_NE(readPlay(lead).type, Type::CardTypeNothing);

        for (const Shape& shape : shapes) {
            const tagCardTypeInfo& previous = shape.info;
            const Cards hint = logic.SearchOutCard(0, previous);
            SCOPED_TRACE(describe(previous) + " deal " + std::to_string(deal_));
            if (hint.empty()) {
                // The bomb fallback answers every non-bomb whenever the hand holds a bomb.
                if (previous.type != Type::CardTypeBomb) {
                    // For a non-bomb previous play, an empty hint is allowed only when the hand
                    // holds no bomb.
                    ASSERT_FALSE(holdsBomb(hand));
                }
                continue;
            }
            ASSERT_TRUE(heldOnce(hand, hint));
            // Whatever is proposed must be held once and beat the previous play.
            ASSERT_TRUE(beats(readPlay(hint), previous)) << describe(readPlay(hint));
        }
    }
}

TEST_F(ClassicRules, RandomDealsPerTypeSearchesKeepTheShapeAndClimb) {
    using Search = int (DDZ_GameLogic::*)(uint16_t, const tagCardTypeInfo&, Cards&) const;
    // Bombs have their own climbing test below.
    const std::map<Type, Search> searches = {
        {Type::CardTypeSingle, &DDZ_GameLogic::SearchSingle},
        {Type::CardTypeDouble, &DDZ_GameLogic::SearchDouble},
        {Type::CardTypeThree, &DDZ_GameLogic::SearchThree},
        {Type::CardTypeThreeTakeSingle, &DDZ_GameLogic::SearchThreeTakeSingle},
        {Type::CardTypeThreeTakeDouble, &DDZ_GameLogic::SearchThreeTakeDouble},
        {Type::CardTypeFourTakeTwoSingle, &DDZ_GameLogic::SearchFourTakeTwoSingle},
        {Type::CardTypeFourTakeTwoDouble, &DDZ_GameLogic::SearchFourTakeTwoDouble},
    };
    const std::vector<Shape> shapes = allShapes();
    std::mt19937 rng(7);
    for (int deal_ = 0; deal_ < 300; ++deal_) {
        deal(0, randomHand(rng, 20));
        for (const Shape& shape : shapes) {
            const auto it = searches.find(shape.info.type);
            if (it == searches.end()) continue;
            SCOPED_TRACE(describe(shape.info) + " deal " + std::to_string(deal_));
            Cards out = {1};
            // A failed search must leave out empty.
            if ((logic.*(it->second))(0, shape.info, out) == 0) {
                ASSERT_TRUE(out.empty());
                continue;
            }
            ASSERT_TRUE(heldOnce(logic.m_HandCardList[0], out));
            const Reading found = readPlay(out);
            ASSERT_EQ(found.type, shape.info.type) << describe(found);
            ASSERT_EQ(found.groups, shape.info.length);
            ASSERT_EQ(found.width, shape.info.width);
            // Each found play keeps the searched shape with a strictly higher top.
            ASSERT_GT(found.top, shape.info.value);
        }
    }
}

TEST_F(ClassicRules, RandomDealsBombSearchClimbsToTheJokers) {
    std::mt19937 rng(99);
    for (int deal_ = 0; deal_ < 300; ++deal_) {
        deal(0, randomHand(rng, 20));
        Cards bomb;
        // Starts from the default record, which any bomb beats.
        tagCardTypeInfo previous;
        int found = 0;
        while (logic.SearchBomb(0, previous, bomb)) {
            const Reading next = readPlay(bomb);
            ASSERT_EQ(next.type, Type::CardTypeBomb) << describe(next);
            ASSERT_TRUE(beats(next, previous)) << describe(next) << " after " << describe(previous);
            ASSERT_TRUE(heldOnce(logic.m_HandCardList[0], bomb));
            // The found bomb becomes the next play to beat, so the search must keep climbing.
            previous = typeInfo(next.type, next.top, next.groups, next.width);
            // A cap that stops a search that never climbs.
            ASSERT_LE(++found, 6);
        }
        // The search finds something exactly when the hand holds a bomb.
        EXPECT_EQ(found > 0, holdsBomb(logic.m_HandCardList[0]));
    }
}

}  // namespace
