#pragma once
// Cards as both rule engines and the game tables see them: the card id scheme, the decoded
// card, the hand order, and the play records the engines return and the tables store.
//
// A card id is a small number: 0..51 are the four suits of thirteen cards (colour id / 13,
// value id % 13), 52 the small joker, 53 the big joker. Hands and plays hold ids as int; the
// wire carries them as one byte. The regional game plays two decks, so there an id may occur
// twice. Plain data and free functions only; no state.

#include <array>
#include <cstdint>
#include <vector>

// A card whose face this client is not shown (other chairs' hands, unrevealed base cards).
constexpr int HIDDEN_CARD = 54;
constexpr int SMALL_JOKER_CARD = 52;
constexpr int BIG_JOKER_CARD = 53;

// Chairs are 16-bit numbers. Signed 16-bit chair fields hold "no chair" as -1, so compare
// those against INVALID_CHAIR only after a cast to uint16_t.
constexpr uint16_t INVALID_CHAIR = 0xFFFF;

// True for a chair of a table with `chairCount` chairs (0 up to chairCount - 1). A signed
// chair field passes through uint16_t here, so its -1 is no chair.
constexpr bool IsChairOf(uint16_t chair, int chairCount) { return chair < chairCount; }

// The value scale shared by both rule sets, lowest first:
// 0..12 are the ranks 3 4 5 6 7 8 9 10 J Q K A 2, then the small and the big joker.
// Every analysis counts cards in a histogram indexed by value.
constexpr int CARD_VALUE_COUNT = 15;
constexpr uint8_t CARD_VALUE_ACE = 11;
constexpr uint8_t CARD_VALUE_TWO = 12;
constexpr uint8_t CARD_VALUE_SMALL_JOKER = 13;
constexpr uint8_t CARD_VALUE_BIG_JOKER = 14;

// Cards per value on the value scale, the histogram every analysis starts from.
using CardValueCounts = std::array<int, CARD_VALUE_COUNT>;

// A decoded card.
struct tagCardInfo {
    uint8_t color;  // 0..3 the suits, 4 the small joker, 5 the big joker
    uint8_t id;     // the card id itself
    uint8_t value;  // position on the value scale
};

// Decodes any byte; no id is refused. 54 and above decode to meaningless records, so callers
// that may hold such ids check them first.
tagCardInfo GetCardInfo(uint8_t id);

// Strict "sorts before" of a hand: higher value first, equal values by higher id. Two copies
// of one id compare false both ways, so a stable sort keeps them in their previous order.
bool CompareCardInfo(const tagCardInfo& a, const tagCardInfo& b);

// Stable sort of a hand into hand order (CompareCardInfo on each id's low byte).
void SortHand(std::vector<int>& hand);

// ---- Helpers of both rule engines ----

// True for the ids of one deck, 0..53. HIDDEN_CARD and anything else decode to no real card
// (or alias one), so the classic engine refuses them.
constexpr bool IsCardId(int id) { return id >= 0 && id <= BIG_JOKER_CARD; }

// The value of an id on the value scale; the id is decoded as its low byte, so every int
// lands on some value (meaningless for ids IsCardId refuses).
int CardValueOf(int id);

// The histogram of a list, ids unchecked.
CardValueCounts CountCardValues(const std::vector<int>& cards);

// The histogram of a list of one-deck ids. Stops with false at the first id IsCardId refuses,
// keeping the counts of the ids before it.
bool CountCardIds(const std::vector<int>& cards, CardValueCounts& counts);

// Small and big jokers together.
inline int JokerCount(const CardValueCounts& counts) {
    return counts[CARD_VALUE_SMALL_JOKER] + counts[CARD_VALUE_BIG_JOKER];
}

// Play types of the classic rules (the type of tagCardTypeInfo).
enum class DDZ_CardType : uint32_t {
    CardTypeNothing = 0,  // not a valid play
    CardTypeSingle = 1,   // one card, or a straight of 5..12 values from 3 to A
    CardTypeDouble = 2,   // one pair, or 3 or more consecutive pairs up to A
    CardTypeThree = 3,    // one triple, or 2 or more consecutive triples up to A
    CardTypeThreeTakeSingle = 4,
    CardTypeThreeTakeDouble = 5,
    CardTypeFourTakeTwoSingle = 6,
    CardTypeFourTakeTwoDouble = 7,
    CardTypeBomb = 8,  // four of a kind alone, or the two jokers
};

// Play types of the regional rules (the cardtype of tagOutCardInfo).
enum class KRAVO_CardType : uint32_t {
    CardTypeNothing = 0,
    CardTypeSingle = 1,
    CardTypeDouble = 2,
    CardTypeThree = 3,
    CardTypeSingleLine = 4,
    CardTypeThreeTakeDouble = 5,
    CardTypeDoubleLine = 6,
    CardTypeThreeLine = 7,
    CardTypeThreeLineTakeDouble = 8,
    CardTypeBomb = 9,
};

// A classic play's type. The default is the "no valid play" record, also what the analysis
// returns for cards that form no play.
struct tagCardTypeInfo {
    DDZ_CardType type = DDZ_CardType::CardTypeNothing;
    uint8_t value = 0xFF;   // the single group's value, or the highest group's of a run; jokers 13
    uint8_t length = 0xFF;  // number of consecutive groups
    uint8_t width = 0xFF;   // cards per group: 1..4; 2 for the pair of jokers
};

// One play of the classic history, as restored from the server.
struct tagOutCardRecord {
    tagCardTypeInfo typeInfo;  // computed from the cards by the classic engine
    uint16_t word1 = 0;        // the two words heading the server's record, kept as received
    uint16_t word2 = 0;
    uint8_t cardcount = 0;
    std::vector<int> cards;
};

// One play of the regional game.
struct tagOutCardInfo {
    tagOutCardInfo() { Reset(); }

    // No chairs, no type, no cards, value 255.
    void Reset();

    int16_t chair;      // chair that played; -1 for none
    int16_t nextchair;  // chair whose turn follows; -1 for none
    KRAVO_CardType cardtype;
    int32_t cardcount;
    uint32_t length;  // 1 for one group; cards of a bomb or straight; pairs or triples of a run
    uint32_t value;   // ranking value of the play
    std::vector<int> cards;
};
