/*
 * Classic rules engine and the table state it reads: one shared instance holds each chair's hand,
 * the base cards, the calling state, the last plays and the play history, and Reset clears them.
 * GetCardType counts a card list into a value histogram and runs ordered detectors over it;
 * CompareCard and the hint searches build on that result. Every hint search works the same way:
 * count the chair's hand, choose the values of an answer from the histogram, then TakeCards picks
 * real ids for those values out of the hand. A search yields 1 with the cards, or 0 with an empty
 * list, and SearchOutCard falls back to a bomb when no answer of the same type is found.
 */
#include "game/Rules/DDZ_GameLogic.h"

#include <algorithm>

#include "engine/log/Log.h"

namespace {

using CardCounts = DDZ_GameLogic::CardCounts;

// Diagnostic lines, kept word for word because people grep field logs for them.
constexpr const char* RUN_PAST_ACE_LOG = "if(endpos > 12)";
constexpr const char* STRAIGHT_PAST_ACE_LOG = "sdfsd";
constexpr const char* BAD_CARD_IF_LOG =
    "if(m_HandCardList[chair][i] < 0 || m_HandCardList[chair][i] >= 54)";
constexpr const char* BAD_CARD_CHECK_LOG =
    "m_HandCardList[chair][i] >= 0 && m_HandCardList[chair][i] < 54";
constexpr const char* BAD_CARD_ASSERT_LOG =
    "Assert(m_HandCardList[chair][i] >= 0 && m_HandCardList[chair][i] < 54);";
constexpr const char* UNKNOWN_TYPE_LOG = "1 Assert(0);";
constexpr const char* ASSERT_LOG = "Assert(0);";
constexpr const char* FOUR_TAKE_SINGLES_RUN_LOG = " ";
constexpr const char* THREE_RUN_SIZE_LOG = "(int)templist.size() == oldtype.length*oldtype.width";

// Runs never reach the 2: a run of n groups starting at `start` ends (exclusive) at most here.
constexpr int RUN_END_LIMIT = CARD_VALUE_TWO;
// Most cards one value can hold in one deck; onlyCounts refuses any bigger count, which also keeps
// its mask shift small.
constexpr int MAX_GROUP_COUNT = 4;

// ---- Detector helpers ----

// True when every slot holds one of the allowed counts; `slotsWith[c]` then tells how many
// slots hold c.
bool onlyCounts(const CardCounts& counts, std::initializer_list<int> allowed,
                int (&slotsWith)[MAX_GROUP_COUNT + 1]) {
    // Allowed counts become bits, e.g. {0, 1, 4} gives 0b10011, so each slot is checked with one
    // shift.
    unsigned allowedMask = 0;
    for (int c : allowed) allowedMask |= 1u << c;
    std::fill(std::begin(slotsWith), std::end(slotsWith), 0);
    for (int c : counts) {
        // The range check comes first so a count above 4 is never used as a shift or an index.
        if (c > MAX_GROUP_COUNT || !(allowedMask >> c & 1u)) return false;
        ++slotsWith[c];
    }
    return true;
}

int lowestSlotWith(const CardCounts& counts, int count) {
    for (int v = 0; v < CARD_VALUE_COUNT; ++v)
        if (counts[v] == count) return v;
    return -1;
}

bool holdsTwoOrJoker(const CardCounts& counts) {
    return counts[CARD_VALUE_TWO] || counts[CARD_VALUE_SMALL_JOKER] || counts[CARD_VALUE_BIG_JOKER];
}

// Places `groups` groups of `width` cards on consecutive values from the lowest such group.
// A run that would reach the 2 is logged with `pastAceLog`. `top` gets the highest value.
bool consecutiveGroups(const CardCounts& counts, int width, int groups, const char* pastAceLog,
                       uint8_t& top) {
    // Callers reach here only when at least one slot holds `width`. Example: triples of 5, 6, 7
    // sit at values 2..4, so start 2, end 5, top 4; a run ending at the A has end 12, still
    // allowed, while one starting at the K (value 10) with 3 groups has end 13 and is refused.
    const int start = lowestSlotWith(counts, width);
    const int end = start + groups;
    if (end > RUN_END_LIMIT) {
        engine::log("%s", pastAceLog);
        return false;
    }
    // Since onlyCounts already limited the counts and the group count matches, exact counts across
    // the window prove the groups are consecutive.
    for (int v = start; v < end; ++v)
        if (counts[v] != width) return false;
    top = static_cast<uint8_t>(end - 1);
    return true;
}

void fill(tagCardTypeInfo& info, DDZ_CardType type, int value, int length, int width) {
    info.type = type;
    info.value = static_cast<uint8_t>(value);
    info.length = static_cast<uint8_t>(length);
    info.width = static_cast<uint8_t>(width);
}

// Triples with one added group (single cards or pairs) of other values per triple.
bool checkThreeTake(const CardCounts& counts, int addedWidth, DDZ_CardType type,
                    tagCardTypeInfo& info) {
    int slotsWith[MAX_GROUP_COUNT + 1];
    // Two added singles of the same value count as a pair and fail here, so added groups are
    // always of distinct values; jokers may serve as added singles.
    if (!onlyCounts(counts, {0, addedWidth, 3}, slotsWith)) return false;
    const int triples = slotsWith[3];
    // Each triple needs exactly one added group, e.g. 333 4 passes with value 0, while 333 444 5
    // fails.
    if (triples < 1 || slotsWith[addedWidth] != triples) return false;
    if (triples == 1) {
        fill(info, type, lowestSlotWith(counts, 3), 1, 3);
        return true;
    }
    uint8_t top = 0;
    if (!consecutiveGroups(counts, 3, triples, RUN_PAST_ACE_LOG, top)) return false;
    fill(info, type, top, triples, 3);
    return true;
}

// One group of `width` cards, or a run of them (2s and jokers never join a run).
bool checkGroupsOrRun(const CardCounts& counts, int width, int groups, DDZ_CardType type,
                      const char* pastAceLog, tagCardTypeInfo& info) {
    // A lone group may be of any value, 2s and jokers included.
    if (groups == 1) {
        fill(info, type, lowestSlotWith(counts, width), 1, width);
        return true;
    }
    if (holdsTwoOrJoker(counts)) return false;
    uint8_t top = 0;
    if (!consecutiveGroups(counts, width, groups, pastAceLog, top)) return false;
    fill(info, type, top, groups, width);
    return true;
}

// ---- Search helpers ----

// The lowest value in from..to (inclusive) whose count satisfies `pred`, or -1.
template <typename Pred>
int lowestValue(const CardCounts& counts, int from, int to, Pred pred) {
    // The range is clamped to the histogram, so callers may pass `above + 1` past the top or a
    // negative start.
    for (int v = std::max(from, 0); v <= to && v < CARD_VALUE_COUNT; ++v)
        if (pred(counts[v])) return v;
    return -1;
}

// A single group: the lowest value above `above` up to `highest` held exactly `width` times
// (so no bigger group is broken), else the lowest held at least `width` times.
int pickGroup(const CardCounts& counts, int above, int highest, int width) {
    // Example: answering a single of value 5 with a pair at 6 and one card at 7, the exact pass
    // picks 7 and keeps the pair whole.
    int v = lowestValue(counts, above + 1, highest, [&](int c) { return c == width; });
    if (v < 0) v = lowestValue(counts, above + 1, highest, [&](int c) { return c >= width; });
    return v;
}

// Window starts for a run answering `previous`: from one above the previous run's lowest
// value, ending at the A at the latest. `first > last` means there is no window.
struct WindowRange {
    int first;
    int last;
};

WindowRange windowsAbove(const tagCardTypeInfo& previous) {
    const int length = previous.length;
    // The previous run's lowest value is value - length + 1, so one above it is value - length +
    // 2; e.g. a straight 3..7 (value 4, length 5) gives starts 1 through 7, the last window ending
    // at the A.
    const int first = std::max(previous.value - length + 2, 0);
    return {first, RUN_END_LIMIT - length};
}

bool windowHolds(const CardCounts& counts, int start, int length, int width) {
    for (int v = start; v < start + length; ++v)
        if (counts[v] < width) return false;
    return true;
}

bool inWindow(int v, int start, int length) { return v >= start && v < start + length; }

void appendValue(std::vector<int>& values, int value, int times) {
    values.insert(values.end(), times, value);
}

// Added groups for a run of triples: `length` values outside the window, first among those
// held exactly `width` times, else among those held at least `width` times; lowest first.
bool pickAddedForWindow(const CardCounts& counts, int start, int length, int width,
                        std::vector<int>& values) {
    // Each pass starts over, so the second pass (breaking bigger groups) runs only when exact
    // groups cannot fill all `length` slots.
    for (bool exact : {true, false}) {
        std::vector<int> added;
        for (int v = 0; v < CARD_VALUE_COUNT && static_cast<int>(added.size()) < length; ++v) {
            // Values inside the run's own window are never added, so an added group cannot reuse a
            // triple.
            if (inWindow(v, start, length)) continue;
            if (exact ? counts[v] == width : counts[v] >= width) added.push_back(v);
        }
        // A partial set is dropped; only `length` added groups make an answer.
        if (static_cast<int>(added.size()) == length) {
            for (int v : added) appendValue(values, v, width);
            return true;
        }
    }
    return false;
}

bool isBomb(const tagCardTypeInfo& info) { return info.type == DDZ_CardType::CardTypeBomb; }

}  // namespace

// ---- Engine and state ----

DDZ_GameLogic& DDZ_GameLogic::Instance() {
    // A function-local static: one instance, built on the first call.
    static DDZ_GameLogic instance;
    return instance;
}

DDZ_GameLogic::DDZ_GameLogic()
    : m_BaseCard{},
      m_DealHead{},
      m_Banker(INVALID_CHAIR),
      m_StateBytes{},
      m_TreasureBox{0, 0},
      m_LastOutPlayer(-1),
      m_CurrentPlayer(-1),
      m_OutCardExtra(0),
      m_CallFlag{},
      m_CallScore{},
      m_DaoChoice{},
      m_GameEndInfo{} {
    Reset();
    // Reset sets only the second state byte, so the first is cleared here alone and keeps any
    // later value across Resets, as do the treasure box and the end-of-game info.
    m_StateBytes[0] = 0;
}

DDZ_GameLogic::~DDZ_GameLogic() = default;

void DDZ_GameLogic::Reset() {
    std::fill(std::begin(m_BaseCard), std::end(m_BaseCard), 0xFF);
    m_DealHead = {0xFFFF, 0xFF, 0xFF};
    m_Banker = INVALID_CHAIR;
    m_StateBytes[1] = 1;
    m_LastOutPlayer = -1;
    m_CurrentPlayer = -1;
    m_OutCardExtra = 0;
    std::fill(std::begin(m_CallFlag), std::end(m_CallFlag), 0);
    std::fill(std::begin(m_CallScore), std::end(m_CallScore), 0xFF);
    std::fill(std::begin(m_DaoChoice), std::end(m_DaoChoice), 0);
    // Hands, last plays and history are emptied, not resized, so every chair's slot stays present.
    for (auto& hand : m_HandCardList) hand.clear();
    for (auto& play : m_LastOutCard) play.clear();
    m_OutCardHistory.clear();
}

const std::vector<int>* DDZ_GameLogic::HandOf(uint16_t chair) const {
    // Any chair not below CHAIR_COUNT, INVALID_CHAIR included, is logged and yields null; every
    // chair lookup here goes through this check.
    if (!IsChairOf(chair, CHAIR_COUNT)) {
        engine::log("DDZ_GameLogic: chair %u is not at the table", static_cast<unsigned>(chair));
        return nullptr;
    }
    return &m_HandCardList[chair];
}

// ---- Analysis ----

tagCardTypeInfo DDZ_GameLogic::GetCardType(const std::vector<int>& cards) {
    CardCounts counts;
    // Any id outside 0..53, HIDDEN_CARD included, makes the whole list no play. An empty list also
    // ends as no play, since every detector needs at least one card.
    if (!CountCardIds(cards, counts)) return tagCardTypeInfo();
    // Order matters: a four with both jokers is a four with two singles, not a bomb, and
    // the combined shapes must be tried before their parts.
    using Detector = bool (*)(const CardCounts&, tagCardTypeInfo&);
    static constexpr Detector DETECTORS[] = {
        CheckBomb,
        CheckFourTakeTwoSingle,
        CheckFourTakeTwoDouble,
        CheckThreeTakeSingle,
        CheckThreeTakeDouble,
        CheckThree,
        CheckDouble,
        CheckSingle,
    };
    // One record serves every detector; each one resets it first, so a failed detector leaves no
    // partial fields behind.
    tagCardTypeInfo info;
    for (Detector detect : DETECTORS)
        if (detect(counts, info)) return info;
    return tagCardTypeInfo();
}

bool DDZ_GameLogic::CheckBomb(const CardCounts& counts, tagCardTypeInfo& info) {
    info = tagCardTypeInfo();
    int four = -1;
    // Every non-empty value from 3 to 2 must be a four, and only one such four may exist.
    for (int v = 0; v <= CARD_VALUE_TWO; ++v) {
        if (counts[v] == 0) continue;
        if (counts[v] != 4 || four >= 0) return false;
        four = v;
    }
    const int smallJoker = counts[CARD_VALUE_SMALL_JOKER];
    const int bigJoker = counts[CARD_VALUE_BIG_JOKER];
    if (four >= 0 && smallJoker == 0 && bigJoker == 0) {
        fill(info, DDZ_CardType::CardTypeBomb, four, 1, 4);
        return true;
    }
    // Both jokers with nothing else form the top bomb, valued 13 with width 2.
    if (four < 0 && smallJoker == 1 && bigJoker == 1) {
        fill(info, DDZ_CardType::CardTypeBomb, CARD_VALUE_SMALL_JOKER, 1, 2);
        return true;
    }
    return false;
}

bool DDZ_GameLogic::CheckFourTakeTwoSingle(const CardCounts& counts, tagCardTypeInfo& info) {
    info = tagCardTypeInfo();
    int slotsWith[MAX_GROUP_COUNT + 1];
    if (!onlyCounts(counts, {0, 1, 4}, slotsWith)) return false;
    // One four and two lone cards of different values; e.g. four 7s with both jokers lands here.
    if (slotsWith[4] != 1 || slotsWith[1] != 2) return false;
    fill(info, DDZ_CardType::CardTypeFourTakeTwoSingle, lowestSlotWith(counts, 4), 1, 4);
    return true;
}

bool DDZ_GameLogic::CheckFourTakeTwoDouble(const CardCounts& counts, tagCardTypeInfo& info) {
    info = tagCardTypeInfo();
    int slotsWith[MAX_GROUP_COUNT + 1];
    if (!onlyCounts(counts, {0, 2, 4}, slotsWith)) return false;
    // The two pairs must be of different values, since four of one value would make a second four.
    if (slotsWith[4] != 1 || slotsWith[2] != 2) return false;
    fill(info, DDZ_CardType::CardTypeFourTakeTwoDouble, lowestSlotWith(counts, 4), 1, 4);
    return true;
}

bool DDZ_GameLogic::CheckThreeTakeSingle(const CardCounts& counts, tagCardTypeInfo& info) {
    info = tagCardTypeInfo();
    return checkThreeTake(counts, 1, DDZ_CardType::CardTypeThreeTakeSingle, info);
}

bool DDZ_GameLogic::CheckThreeTakeDouble(const CardCounts& counts, tagCardTypeInfo& info) {
    info = tagCardTypeInfo();
    return checkThreeTake(counts, 2, DDZ_CardType::CardTypeThreeTakeDouble, info);
}

bool DDZ_GameLogic::CheckThree(const CardCounts& counts, tagCardTypeInfo& info) {
    info = tagCardTypeInfo();
    int slotsWith[MAX_GROUP_COUNT + 1];
    if (!onlyCounts(counts, {0, 3}, slotsWith)) return false;
    const int triples = slotsWith[3];
    // A single triple may be of any value; runs of two or more triples are checked by
    // checkGroupsOrRun.
    if (triples == 0) return false;
    return checkGroupsOrRun(counts, 3, triples, DDZ_CardType::CardTypeThree, RUN_PAST_ACE_LOG,
                            info);
}

bool DDZ_GameLogic::CheckDouble(const CardCounts& counts, tagCardTypeInfo& info) {
    info = tagCardTypeInfo();
    int slotsWith[MAX_GROUP_COUNT + 1];
    if (!onlyCounts(counts, {0, 2}, slotsWith)) return false;
    const int pairs = slotsWith[2];
    // Two pairs are no play; pair runs start at three pairs.
    if (pairs == 0 || pairs == 2) return false;
    return checkGroupsOrRun(counts, 2, pairs, DDZ_CardType::CardTypeDouble, RUN_PAST_ACE_LOG, info);
}

bool DDZ_GameLogic::CheckSingle(const CardCounts& counts, tagCardTypeInfo& info) {
    info = tagCardTypeInfo();
    int slotsWith[MAX_GROUP_COUNT + 1];
    if (!onlyCounts(counts, {0, 1}, slotsWith)) return false;
    const int cards = slotsWith[1];
    // Straights start at five cards.
    if (cards == 0 || (cards >= 2 && cards <= 4)) return false;
    // A single card passes with its own value; straights of 5..12 cards must avoid the 2 and the
    // jokers and end at the A at most.
    return checkGroupsOrRun(counts, 1, cards, DDZ_CardType::CardTypeSingle, STRAIGHT_PAST_ACE_LOG,
                            info);
}

// ---- Comparison and hand checks ----

bool DDZ_GameLogic::CompareCard(const std::vector<int>& cards, const tagCardTypeInfo& previous) {
    const tagCardTypeInfo play = GetCardType(cards);
    if (play.type == DDZ_CardType::CardTypeNothing) return false;
    // Against a non-bomb play any bomb wins; otherwise type, length and width must all match.
    if (!isBomb(previous)) {
        if (isBomb(play)) return true;
        if (play.type != previous.type || play.length != previous.length ||
            play.width != previous.width)
            return false;
    } else if (!isBomb(play)) {
        // Against a bomb only a bomb can answer, the higher one winning; a previous record of type
        // Nothing is beaten only by a bomb.
        return false;
    }
    return play.value > previous.value;
}

bool DDZ_GameLogic::IsValidCardType(const std::vector<int>& cards) {
    return GetCardType(cards).type != DDZ_CardType::CardTypeNothing;
}

bool DDZ_GameLogic::HasCards(uint16_t chair, const std::vector<int>& cards) const {
    // An empty list passes even for a chair not at the table. Each id is only searched, not
    // consumed, so a list naming one id twice passes with one copy in the hand.
    if (cards.empty()) return true;
    const std::vector<int>* hand = HandOf(chair);
    if (!hand) return false;
    for (int id : cards)
        if (std::find(hand->begin(), hand->end(), id) == hand->end()) return false;
    return true;
}

bool DDZ_GameLogic::MustCallScore(uint16_t chair) const {
    CardCounts counts;
    // An unknown chair or a bad id in the hand gives false; the bad id is logged.
    if (!CountHand(chair, BAD_CARD_ASSERT_LOG, counts)) return false;
    const bool bothJokers =
        counts[CARD_VALUE_SMALL_JOKER] == 1 && counts[CARD_VALUE_BIG_JOKER] == 1;
    return bothJokers || counts[CARD_VALUE_TWO] == 4;
}

void DDZ_GameLogic::SortCard(uint16_t chair) {
    // HandOf logs an unknown chair, and nothing is sorted then.
    if (HandOf(chair)) SortHand(m_HandCardList[chair]);
}

bool DDZ_GameLogic::MySortCard(unsigned char a, unsigned char b) {
    return CompareCardInfo(GetCardInfo(a), GetCardInfo(b));
}

// ---- Hint search ----

bool DDZ_GameLogic::CountHand(uint16_t chair, const char* badCardLog, CardCounts& counts) const {
    // The counts are cleared even when the chair is unknown; a null log name keeps a bad id
    // silent.
    counts.fill(0);
    const std::vector<int>* hand = HandOf(chair);
    if (!hand) return false;
    if (CountCardIds(*hand, counts)) return true;
    if (badCardLog) engine::log("%s", badCardLog);
    return false;
}

int DDZ_GameLogic::TakeCards(uint16_t chair, const std::vector<int>& values, size_t expected,
                             std::vector<int>& out) const {
    out = GetCardsByValue(chair, values);
    // The size check turns any value GetCardsByValue could not find into a failed search.
    if (out.size() == expected) return 1;
    out.clear();
    return 0;
}

std::vector<int> DDZ_GameLogic::GetCardsByValue(uint16_t chair,
                                                const std::vector<int>& values) const {
    std::vector<int> cards;
    const std::vector<int>* hand = HandOf(chair);
    if (!hand) return cards;
    // A copy lets each found card be removed, so a value listed k times yields k different cards;
    // values not found are skipped, so the result may be shorter.
    std::vector<int> left = *hand;
    for (int value : values) {
        auto it = std::find_if(left.begin(), left.end(),
                               [&](int id) { return IsCardId(id) && CardValueOf(id) == value; });
        if (it == left.end()) continue;
        cards.push_back(*it);
        left.erase(it);
    }
    return cards;
}

std::vector<int> DDZ_GameLogic::SearchFirstOutCard(uint16_t chair) const {
    const std::vector<int>* hand = HandOf(chair);
    if (!hand) return {};
    // A hand that is itself one valid play goes out whole.
    if (IsValidCardType(*hand)) return *hand;

    CardCounts counts;
    // A bad id is only logged; the counts then cover just the ids before it and the search goes
    // on.
    if (!CountCardIds(*hand, counts)) engine::log("%s", BAD_CARD_ASSERT_LOG);

    // Lead the lowest small group, keeping fours of a kind together as long as possible.
    int lead = lowestValue(counts, 0, CARD_VALUE_BIG_JOKER, [](int c) { return c >= 1 && c <= 3; });
    if (lead < 0) lead = lowestValue(counts, 0, CARD_VALUE_TWO, [](int c) { return c != 0; });
    std::vector<int> cards;
    if (lead < 0) return cards;
    for (int id : *hand)
        if (IsCardId(id) && CardValueOf(id) == lead) cards.push_back(id);
    return cards;
}

std::vector<int> DDZ_GameLogic::SearchOutCard(uint16_t chair,
                                              const tagCardTypeInfo& previous) const {
    const std::vector<int>* hand = HandOf(chair);
    if (!hand) return {};
    // A hand that beats the previous play in one go is played whole.
    if (CompareCard(*hand, previous)) return *hand;

    std::vector<int> cards;
    switch (previous.type) {
        case DDZ_CardType::CardTypeSingle:
            SearchSingle(chair, previous, cards);
            break;
        case DDZ_CardType::CardTypeDouble:
            SearchDouble(chair, previous, cards);
            break;
        case DDZ_CardType::CardTypeThree:
            SearchThree(chair, previous, cards);
            break;
        case DDZ_CardType::CardTypeThreeTakeSingle:
            SearchThreeTakeSingle(chair, previous, cards);
            break;
        case DDZ_CardType::CardTypeThreeTakeDouble:
            SearchThreeTakeDouble(chair, previous, cards);
            break;
        case DDZ_CardType::CardTypeFourTakeTwoSingle:
            SearchFourTakeTwoSingle(chair, previous, cards);
            break;
        case DDZ_CardType::CardTypeFourTakeTwoDouble:
            SearchFourTakeTwoDouble(chair, previous, cards);
            break;
        case DDZ_CardType::CardTypeBomb:
            SearchBomb(chair, previous, cards);
            // SearchBomb already looked for every bomb above the previous one, so the fallback
            // below is skipped.
            return cards;
        default:
            // A previous record of any other type, Nothing included, is logged and answered only
            // by the bomb fallback.
            engine::log("%s", UNKNOWN_TYPE_LOG);
            break;
    }
    // Fallback: the lowest four of the hand, else both jokers.
    if (cards.empty()) SearchBomb(chair, tagCardTypeInfo(), cards);
    return cards;
}

namespace {

// Groups of `width` cards answering `previous`: a single group up to `highest`, or the first
// window of a run. The chosen values come back once per card.
std::vector<int> groupValues(const CardCounts& counts, const tagCardTypeInfo& previous, int width,
                             int highest) {
    std::vector<int> values;
    // A lone group looks above the previous value up to `highest`: jokers can answer singles,
    // while pairs and triples stop at the 2. A length of 0 gives no answer.
    if (previous.length == 1) {
        const int v = pickGroup(counts, previous.value, highest, width);
        if (v >= 0) appendValue(values, v, width);
        return values;
    }
    if (previous.length == 0) return values;
    const WindowRange windows = windowsAbove(previous);
    // Windows are tried from the lowest start, so the weakest run that still wins is chosen.
    for (int s = windows.first; s <= windows.last; ++s) {
        if (!windowHolds(counts, s, previous.length, width)) continue;
        for (int v = s; v < s + previous.length; ++v) appendValue(values, v, width);
        return values;
    }
    return values;
}

// Triples answering `previous` with one added group of `addedWidth` cards per triple.
std::vector<int> threeTakeValues(const CardCounts& counts, const tagCardTypeInfo& previous,
                                 int addedWidth) {
    std::vector<int> values;
    if (previous.length == 1) {
        const int triple = pickGroup(counts, previous.value, CARD_VALUE_TWO, 3);
        if (triple < 0) return values;
        appendValue(values, triple, 3);
        int added =
            lowestValue(counts, 0, CARD_VALUE_BIG_JOKER, [&](int c) { return c == addedWidth; });
        // Without an exact match the lowest other value holding enough cards is broken; when none
        // exists only the triple comes back, and the caller's size check rejects it.
        if (added < 0) {
            for (int v = 0; v < CARD_VALUE_COUNT && added < 0; ++v)
                if (v != triple && counts[v] >= addedWidth) added = v;
        }
        if (added >= 0) appendValue(values, added, addedWidth);
        return values;
    }
    if (previous.length == 0) return values;
    const WindowRange windows = windowsAbove(previous);
    for (int s = windows.first; s <= windows.last; ++s) {
        if (!windowHolds(counts, s, previous.length, 3)) continue;
        std::vector<int> added;
        // A window whose added groups cannot be filled is skipped and the next start is tried.
        if (!pickAddedForWindow(counts, s, previous.length, addedWidth, added)) continue;
        for (int v = s; v < s + previous.length; ++v) appendValue(values, v, 3);
        values.insert(values.end(), added.begin(), added.end());
        return values;
    }
    return values;
}

}  // namespace

int DDZ_GameLogic::SearchSingle(uint16_t chair, const tagCardTypeInfo& previous,
                                std::vector<int>& out) const {
    out.clear();
    CardCounts counts;
    if (!CountHand(chair, BAD_CARD_IF_LOG, counts)) return 0;
    // Singles search up to the big joker; a run of singles uses windows, which stop at the A.
    const std::vector<int> values = groupValues(counts, previous, 1, CARD_VALUE_BIG_JOKER);
    if (values.empty()) return 0;
    return TakeCards(chair, values, values.size(), out);
}

int DDZ_GameLogic::SearchDouble(uint16_t chair, const tagCardTypeInfo& previous,
                                std::vector<int>& out) const {
    out.clear();
    CardCounts counts;
    if (!CountHand(chair, BAD_CARD_IF_LOG, counts)) return 0;
    const std::vector<int> values = groupValues(counts, previous, 2, CARD_VALUE_TWO);
    if (values.empty()) return 0;
    return TakeCards(chair, values, values.size(), out);
}

int DDZ_GameLogic::SearchThree(uint16_t chair, const tagCardTypeInfo& previous,
                               std::vector<int>& out) const {
    out.clear();
    CardCounts counts;
    if (!CountHand(chair, BAD_CARD_CHECK_LOG, counts)) return 0;
    const std::vector<int> values = groupValues(counts, previous, 3, CARD_VALUE_TWO);
    if (values.empty()) return 0;
    if (previous.length != 1 && values.size() != size_t{previous.length} * previous.width)
        engine::log("%s", THREE_RUN_SIZE_LOG);
    return TakeCards(chair, values, values.size(), out);
}

int DDZ_GameLogic::SearchThreeTakeSingle(uint16_t chair, const tagCardTypeInfo& previous,
                                         std::vector<int>& out) const {
    out.clear();
    CardCounts counts;
    if (!CountHand(chair, BAD_CARD_CHECK_LOG, counts)) return 0;
    const std::vector<int> values = threeTakeValues(counts, previous, 1);
    if (values.empty()) return 0;
    // A lone triple with no other card to add is no answer.
    return TakeCards(chair, values, size_t{previous.length} * 4, out);
}

int DDZ_GameLogic::SearchThreeTakeDouble(uint16_t chair, const tagCardTypeInfo& previous,
                                         std::vector<int>& out) const {
    out.clear();
    CardCounts counts;
    if (!CountHand(chair, BAD_CARD_ASSERT_LOG, counts)) return 0;
    const std::vector<int> values = threeTakeValues(counts, previous, 2);
    if (values.empty()) return 0;
    // A triple with its pair makes 5 cards per triple, so a missing pair fails the size check.
    return TakeCards(chair, values, size_t{previous.length} * 5, out);
}

int DDZ_GameLogic::SearchFourTakeTwoSingle(uint16_t chair, const tagCardTypeInfo& previous,
                                           std::vector<int>& out) const {
    out.clear();
    CardCounts counts;
    if (!CountHand(chair, nullptr, counts)) return 0;
    // Fours with added cards come only as one group here; any other length gives no answer.
    if (previous.length != 1) {
        engine::log("%s", FOUR_TAKE_SINGLES_RUN_LOG);
        return 0;
    }
    // The four must be above the previous one and may be of 2s.
    const int four =
        lowestValue(counts, previous.value + 1, CARD_VALUE_TWO, [](int c) { return c == 4; });
    if (four < 0) return 0;

    std::vector<int> values(4, four);
    std::vector<int> singles;
    for (int v = 0; v < CARD_VALUE_COUNT; ++v)
        if (counts[v] == 1) singles.push_back(v);
    // With exactly one lone card the search would have to break a group for the second, and
    // gives up instead.
    if (singles.size() == 1) return 0;
    if (singles.empty()) {
        // With no lone cards the lowest two other values holding a card are broken, one card from
        // each.
        for (int v = 0; v < CARD_VALUE_COUNT && singles.size() < 2; ++v)
            if (v != four && counts[v] >= 1) singles.push_back(v);
    }
    // With more than two lone cards only the two lowest are added.
    for (size_t i = 0; i < singles.size() && i < 2; ++i) values.push_back(singles[i]);
    return TakeCards(chair, values, 6, out);
}

int DDZ_GameLogic::SearchFourTakeTwoDouble(uint16_t chair, const tagCardTypeInfo& previous,
                                           std::vector<int>& out) const {
    out.clear();
    CardCounts counts;
    if (!CountHand(chair, nullptr, counts)) return 0;
    if (previous.length != 1) {
        engine::log("%s", ASSERT_LOG);
        return 0;
    }
    const int four =
        lowestValue(counts, previous.value + 1, CARD_VALUE_TWO, [](int c) { return c == 4; });
    if (four < 0) return 0;

    std::vector<int> values(4, four);
    int pairs = 0;
    // Exact pairs cannot include the four, whose count is 4.
    for (int v = 0; v < CARD_VALUE_COUNT && pairs < 2; ++v) {
        if (counts[v] != 2) continue;
        appendValue(values, v, 2);
        ++pairs;
    }
    // Missing pairs are taken from bigger groups.
    for (int v = 0; v < CARD_VALUE_COUNT && pairs < 2; ++v) {
        if (v == four || counts[v] < 3) continue;
        appendValue(values, v, 2);
        ++pairs;
    }
    // A four plus two pairs is 8 cards; fewer found values fail the size check.
    return TakeCards(chair, values, 8, out);
}

int DDZ_GameLogic::SearchBomb(uint16_t chair, const tagCardTypeInfo& previous,
                              std::vector<int>& out) const {
    out.clear();
    CardCounts counts;
    if (!CountHand(chair, BAD_CARD_ASSERT_LOG, counts)) return 0;

    int four = -1;
    if (isBomb(previous)) {
        if (previous.value == CARD_VALUE_SMALL_JOKER) return 0;  // the jokers beat everything
        if (previous.length != 1)
            engine::log("%s", ASSERT_LOG);
        else
            four = lowestValue(counts, previous.value + 1, CARD_VALUE_TWO,
                               [](int c) { return c == 4; });
    } else {
        // Against a non-bomb play the lowest four of the hand is taken, whatever its value.
        four = lowestValue(counts, 0, CARD_VALUE_TWO, [](int c) { return c == 4; });
    }
    if (four >= 0) return TakeCards(chair, std::vector<int>(4, four), 4, out);

    // Both jokers, the top bomb, are kept as the last resort and also answer a four that no bigger
    // four beats.
    if (counts[CARD_VALUE_SMALL_JOKER] == 1 && counts[CARD_VALUE_BIG_JOKER] == 1)
        return TakeCards(chair, {CARD_VALUE_SMALL_JOKER, CARD_VALUE_BIG_JOKER}, 2, out);
    return 0;
}
