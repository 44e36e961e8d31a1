#include "game/Rules/KRAVO_GameLogic.h"

#include <algorithm>
#include <cstddef>

#include "engine/log/Log.h"

namespace {

using CardType = KRAVO_CardType;

constexpr int VALUE_KING = 10;
// Four cards of one value is the smallest bomb, eight (every copy of two decks) the largest.
constexpr int MIN_BOMB_CARDS = 4;
constexpr int MAX_BOMB_CARDS = 8;
constexpr int JOKER_COUNT = 4;
constexpr uint32_t JOKER_BOMB_VALUE = CARD_VALUE_BIG_JOKER;
// The value of a triple run made of A and 2 alone: below every other value of its kind.
constexpr uint32_t LOW_RUN_VALUE = 255;
// The value a failed analysis leaves behind (-2 as a signed number).
constexpr uint32_t NO_PLAY_VALUE = 0xFFFFFFFE;
// A banker may report seven or eight cards of one value.
constexpr int MIN_REPORTED_CARDS = 7;
constexpr int MAX_REPORTED_CARDS = 8;

// Straights hold 5 to 13 cards; pair runs at least 3 pairs; triple runs at least 2 triples.
constexpr std::size_t MIN_SINGLE_LINE = 5;
constexpr std::size_t MAX_SINGLE_LINE = 13;
constexpr std::size_t MIN_DOUBLE_LINE_CARDS = 6;
constexpr std::size_t MIN_THREE_LINE_CARDS = 6;
constexpr std::size_t MIN_THREE_LINE_TAKE_DOUBLE_CARDS = 10;

// The lowest value a run of each kind may start from without the 2 and A below the 3:
// a straight from the 10, a pair run from the Q, a triple run from the K.
constexpr int SINGLE_LINE_LOWEST_START = 7;
constexpr int DOUBLE_LINE_LOWEST_START = 9;
constexpr int THREE_LINE_LOWEST_START = 10;

// The highest value a run to beat may have for a higher run to exist (the top is the A).
constexpr int MAX_BEATABLE_RUN_VALUE = 10;

using Counts = CardValueCounts;

struct Shape {
    CardType type;
    uint32_t length;
    uint32_t value;
};

void store(const std::vector<int>& cards, const Shape& shape, tagOutCardInfo& info) {
    if (&cards != &info.cards) info.cards = cards;
    info.cardcount = static_cast<int32_t>(cards.size());
    info.length = shape.length;
    info.value = shape.value;
    info.cardtype = shape.type;
}

// The run of a straight, pair run or triple run: groups of exactly `width` cards from the
// lowest occupied value upward (stopping at the A), plus the 2 and then the A below the 3
// when the run starts at the 3. False when a value inside the run holds another count.
bool lineRun(const Counts& c, int width, int lowestStart, int& run, uint32_t& top) {
    int start = 0;
    for (int v = 0; v <= lowestStart; ++v) {
        if (c[v] != 0) {
            if (c[v] != width) return false;
            start = v;
            break;
        }
    }
    run = 0;
    top = 0;
    for (int v = start; v <= CARD_VALUE_ACE && c[v] != 0; ++v) {
        if (c[v] != width) return false;
        ++run;
        top = static_cast<uint32_t>(v);
    }
    if (start == 0 && c[CARD_VALUE_TWO] == width) {
        // The A joins below the 2 only when it is not the top of the run already.
        if (c[CARD_VALUE_ACE] == width && c[VALUE_KING] == 0) {
            if (run == 0) top = LOW_RUN_VALUE;
            run += 2;
        } else {
            run += 1;
        }
    }
    return true;
}

// The triple or pair run of a triple run with pairs (only counts 0, 2 and 3 occur there):
// at most `limit` groups of `width` from the lowest such value up to the A, plus the 2 and
// the A below the 3.
int takeDoubleRun(const Counts& c, int width, int limit, uint32_t& top) {
    int start = -1;
    for (int v = 0; v <= THREE_LINE_LOWEST_START; ++v) {
        if (c[v] == width) {
            start = v;
            break;
        }
    }
    int run = 0;
    top = 0;
    if (start >= 0) {
        for (int v = start; v <= CARD_VALUE_ACE && c[v] == width && run < limit; ++v) {
            ++run;
            top = static_cast<uint32_t>(v);
        }
    }
    if (start <= 0 && c[CARD_VALUE_TWO] == width) {
        if (c[CARD_VALUE_ACE] == width) {
            run += 2;
            if (start < 0) top = LOW_RUN_VALUE;
        } else {
            run += 1;
        }
    }
    return run;
}

bool detectBomb(const std::vector<int>& cards, const Counts& c, Shape& shape) {
    const int n = static_cast<int>(cards.size());
    if (n < MIN_BOMB_CARDS) return false;
    if (n == JOKER_COUNT && JokerCount(c) == JOKER_COUNT) {
        shape = {CardType::CardTypeBomb, JOKER_COUNT, JOKER_BOMB_VALUE};
        return true;
    }
    for (int v = 0; v <= CARD_VALUE_TWO; ++v) {
        if (c[v] == 0) continue;
        if (c[v] < MIN_BOMB_CARDS) return false;
        if (c[v] == n) {
            shape = {CardType::CardTypeBomb, static_cast<uint32_t>(n), static_cast<uint32_t>(v)};
            return true;
        }
    }
    return false;
}

bool detectThreeLineTakeDouble(const std::vector<int>& cards, const Counts& c, Shape& shape) {
    const std::size_t n = cards.size();
    if (n < MIN_THREE_LINE_TAKE_DOUBLE_CARDS || n % 5 != 0) return false;
    int triples = 0;
    int pairs = 0;
    for (int v = 0; v <= CARD_VALUE_TWO; ++v) {
        if (c[v] == 3) {
            ++triples;
        } else if (c[v] == 2) {
            ++pairs;
        } else if (c[v] != 0) {
            return false;
        }
    }
    if (triples != pairs) return false;
    uint32_t top = 0;
    if (takeDoubleRun(c, 3, triples, top) != triples) return false;
    uint32_t pairTop = 0;
    if (takeDoubleRun(c, 2, pairs, pairTop) != pairs) return false;
    shape = {CardType::CardTypeThreeLineTakeDouble, static_cast<uint32_t>(pairs), top};
    return true;
}

bool detectThreeLine(const std::vector<int>& cards, const Counts& c, Shape& shape) {
    const std::size_t n = cards.size();
    if (n < MIN_THREE_LINE_CARDS || n % 3 != 0 || JokerCount(c) != 0) return false;
    int run = 0;
    uint32_t top = 0;
    if (!lineRun(c, 3, THREE_LINE_LOWEST_START, run, top)) return false;
    if (static_cast<std::size_t>(run) != n / 3) return false;
    shape = {CardType::CardTypeThreeLine, static_cast<uint32_t>(n / 3), top};
    return true;
}

bool detectDoubleLine(const std::vector<int>& cards, const Counts& c, Shape& shape) {
    const std::size_t n = cards.size();
    if (n < MIN_DOUBLE_LINE_CARDS || n % 2 != 0 || JokerCount(c) != 0) return false;
    int run = 0;
    uint32_t top = 0;
    if (!lineRun(c, 2, DOUBLE_LINE_LOWEST_START, run, top)) return false;
    if (static_cast<std::size_t>(run) != n / 2) return false;
    shape = {CardType::CardTypeDoubleLine, static_cast<uint32_t>(n / 2), top};
    return true;
}

bool detectThreeTakeDouble(const std::vector<int>& cards, const Counts& c, Shape& shape) {
    if (cards.size() != 5) return false;
    int three = -1;
    int two = -1;
    for (int v = 0; v < CARD_VALUE_COUNT; ++v) {
        if (c[v] == 3) {
            three = v;
        } else if (c[v] == 2) {
            two = v;
        } else if (c[v] != 0) {
            return false;
        }
    }
    if (three < 0 || two < 0) return false;
    shape = {CardType::CardTypeThreeTakeDouble, 1, static_cast<uint32_t>(three)};
    return true;
}

bool detectSingleLine(const std::vector<int>& cards, const Counts& c, Shape& shape) {
    const std::size_t n = cards.size();
    if (n < MIN_SINGLE_LINE || n > MAX_SINGLE_LINE || JokerCount(c) != 0) return false;
    int run = 0;
    uint32_t top = 0;
    if (!lineRun(c, 1, SINGLE_LINE_LOWEST_START, run, top)) return false;
    if (static_cast<std::size_t>(run) != n) return false;
    shape = {CardType::CardTypeSingleLine, static_cast<uint32_t>(n), top};
    return true;
}

bool sameValues(const std::vector<int>& cards) {
    const tagCardInfo first = GetCardInfo(static_cast<uint8_t>(cards[0]));
    for (std::size_t i = 1; i < cards.size(); ++i) {
        if (!KRAVO_GameLogic::IsSameValue(first, GetCardInfo(static_cast<uint8_t>(cards[i]))))
            return false;
    }
    return true;
}

bool detectGroup(const std::vector<int>& cards, std::size_t size, CardType type, Shape& shape) {
    if (cards.size() != size || !sameValues(cards)) return false;
    shape = {type, 1, static_cast<uint32_t>(CardValueOf(cards[0]))};
    return true;
}

bool detectThree(const std::vector<int>& cards, const Counts&, Shape& shape) {
    return detectGroup(cards, 3, CardType::CardTypeThree, shape);
}

bool detectDouble(const std::vector<int>& cards, const Counts&, Shape& shape) {
    return detectGroup(cards, 2, CardType::CardTypeDouble, shape);
}

bool detectSingle(const std::vector<int>& cards, const Counts&, Shape& shape) {
    return detectGroup(cards, 1, CardType::CardTypeSingle, shape);
}

using Detector = bool (*)(const std::vector<int>&, const Counts&, Shape&);

// The order matters: the first detector that accepts names the play (a bomb before a run,
// a triple run with pairs before a triple run, and so on).
constexpr Detector DETECTORS[] = {
    detectBomb,
    detectThreeLineTakeDouble,
    detectThreeLine,
    detectDoubleLine,
    detectThreeTakeDouble,
    detectSingleLine,
    detectThree,
    detectDouble,
    detectSingle,
};

bool check(Detector detector, const std::vector<int>& cards, tagOutCardInfo& info) {
    Shape shape{};
    if (!detector(cards, CountCardValues(cards), shape)) return false;
    store(cards, shape, info);
    return true;
}

// A hand grouped by value, so that "the first k cards of a value" are at hand.
class HandView {
  public:
    explicit HandView(const std::vector<int>& hand)
        : _counts(CountCardValues(hand)), _grouped(hand.size()) {
        int next[CARD_VALUE_COUNT];
        int offset = 0;
        for (int v = 0; v < CARD_VALUE_COUNT; ++v) {
            _start[v] = offset;
            next[v] = offset;
            offset += _counts[v];
        }
        for (int id : hand) _grouped[static_cast<std::size_t>(next[CardValueOf(id)]++)] = id;
    }

    const Counts& counts() const { return _counts; }
    int count(int value) const { return _counts[value]; }

    // Appends the first `k` cards of `value` in hand order.
    void take(int value, int k, std::vector<int>& cards) const {
        const auto first = _grouped.begin() + _start[value];
        cards.insert(cards.end(), first, first + k);
    }

  private:
    Counts _counts;
    int _start[CARD_VALUE_COUNT] = {};
    std::vector<int> _grouped;
};

// Analyses `cards` and keeps them as a candidate when they form a play that beats `previous`.
void offer(const KRAVO_GameLogic& rules, std::vector<int>&& cards, const tagOutCardInfo& previous,
           std::vector<tagOutCardInfo>& out) {
    tagOutCardInfo candidate;
    candidate.cards = std::move(cards);
    if (KRAVO_GameLogic::GetCardType(candidate) && rules.CompareCard(candidate, previous))
        out.push_back(std::move(candidate));
}

// The groups of `width` cards: first the values held exactly `width` times, then the values
// held more often (their first `width` cards), each lowest first.
void offerGroups(const KRAVO_GameLogic& rules, const HandView& hand, int width,
                 const tagOutCardInfo& previous, std::vector<tagOutCardInfo>& out) {
    for (int v = 0; v < CARD_VALUE_COUNT; ++v) {
        if (hand.count(v) != width) continue;
        std::vector<int> cards;
        hand.take(v, width, cards);
        offer(rules, std::move(cards), previous, out);
    }
    for (int v = 0; v < CARD_VALUE_COUNT; ++v) {
        if (hand.count(v) <= width) continue;
        std::vector<int> cards;
        hand.take(v, width, cards);
        offer(rules, std::move(cards), previous, out);
    }
}

// A run position below the 3 stands for the 2 (-1) and then the A (-2).
constexpr int LOWEST_WINDOW_POSITION = -2;

int windowValue(int position) {
    if (position >= 0) return position;
    return position == -1 ? CARD_VALUE_TWO : CARD_VALUE_ACE;
}

bool windowHeld(const Counts& c, int low, int top, int width) {
    for (int p = low; p <= top; ++p) {
        if (c[windowValue(p)] < width) return false;
    }
    return true;
}

// The run value to beat as a signed number. Triple runs (with or without pairs) made of the A
// and the 2 carry 255, which ranks below the 3.
int runValue(const tagOutCardInfo& previous, bool tripleRun) {
    if (tripleRun && previous.value == LOW_RUN_VALUE) return -1;
    return previous.value > static_cast<uint32_t>(MAX_BEATABLE_RUN_VALUE) + 1
               ? MAX_BEATABLE_RUN_VALUE + 1
               : static_cast<int>(previous.value);
}

// The pair values of a triple run with pairs, after the triples took their values: the lowest
// run from the 3 upward, else a run that starts with the 2 (and the A) below the 3.
bool findPairRun(const Counts& rest, int groups, std::vector<int>& values) {
    values.clear();
    for (int start = 0; start <= CARD_VALUE_TWO - groups; ++start) {
        if (windowHeld(rest, start, start + groups - 1, 2)) {
            for (int v = start; v < start + groups; ++v) values.push_back(v);
            return true;
        }
    }
    if (rest[CARD_VALUE_TWO] < 2) return false;
    values.push_back(CARD_VALUE_TWO);
    if (rest[CARD_VALUE_ACE] >= 2 && static_cast<int>(values.size()) < groups)
        values.push_back(CARD_VALUE_ACE);
    for (int v = 0; v <= CARD_VALUE_ACE && static_cast<int>(values.size()) < groups && rest[v] >= 2;
         ++v)
        values.push_back(v);
    return static_cast<int>(values.size()) == groups;
}

const std::vector<int>* handOf(const KRAVO_GameLogic& rules, uint16_t chair,
                               const char* operation) {
    if (IsChairOf(chair, KRAVO_GameLogic::GAME_PLAYER)) return &rules.m_PlayerCard[chair];
    engine::log("KRAVO_GameLogic::%s: chair %u is not a chair of the table", operation,
                static_cast<unsigned>(chair));
    return nullptr;
}

}  // namespace

KRAVO_GameLogic& KRAVO_GameLogic::Instance() {
    static KRAVO_GameLogic instance;
    return instance;
}

KRAVO_GameLogic::KRAVO_GameLogic() { Reset(); }

KRAVO_GameLogic::~KRAVO_GameLogic() = default;

void KRAVO_GameLogic::Reset() {
    m_Banker = -1;
    m_CurrentPlayer = -1;
    m_LastOutPlayer = -1;
    m_MingCard = 0xFF;
    std::fill(std::begin(m_BaseCard), std::end(m_BaseCard), 0);
    std::fill(std::begin(m_UnreadBlock), std::end(m_UnreadBlock), 0);
    for (int chair = 0; chair < GAME_PLAYER; ++chair) {
        m_CallScore[chair] = 0xFF;
        m_BombCount[chair] = 0;
        m_BombLimit[chair] = 0xFF;
        m_ChairValueA[chair] = 0;
        m_ChairValueB[chair] = 0;
        m_ChairDone[chair] = 0;
        m_PlayerCard[chair].clear();
    }
    m_TlFlag = 0;
    m_TanDa = 0;
    m_BaoDao = 0;
    m_BaoDaoCard.clear();
    m_OutCardList.clear();
}

uint16_t KRAVO_GameLogic::GetNextPlayer(uint16_t chair) {
    return static_cast<uint16_t>((chair + 1) % GAME_PLAYER);
}

bool KRAVO_GameLogic::GetCardType(tagOutCardInfo& info) {
    const Counts counts = CountCardValues(info.cards);
    for (Detector detector : DETECTORS) {
        Shape shape{};
        if (detector(info.cards, counts, shape)) {
            store(info.cards, shape, info);
            return true;
        }
    }
    info.cardtype = CardType::CardTypeNothing;
    info.cardcount = 0;
    info.length = 0;
    info.value = NO_PLAY_VALUE;
    return false;
}

bool KRAVO_GameLogic::CheckBomb(const std::vector<int>& cards, tagOutCardInfo& info) {
    return check(detectBomb, cards, info);
}

bool KRAVO_GameLogic::CheckThreeLineTakeDouble(const std::vector<int>& cards,
                                               tagOutCardInfo& info) {
    return check(detectThreeLineTakeDouble, cards, info);
}

bool KRAVO_GameLogic::CheckThreeLine(const std::vector<int>& cards, tagOutCardInfo& info) {
    return check(detectThreeLine, cards, info);
}

bool KRAVO_GameLogic::CheckDoubleLine(const std::vector<int>& cards, tagOutCardInfo& info) {
    return check(detectDoubleLine, cards, info);
}

bool KRAVO_GameLogic::CheckThreeTakeDouble(const std::vector<int>& cards, tagOutCardInfo& info) {
    return check(detectThreeTakeDouble, cards, info);
}

bool KRAVO_GameLogic::CheckSingleLine(const std::vector<int>& cards, tagOutCardInfo& info) {
    return check(detectSingleLine, cards, info);
}

bool KRAVO_GameLogic::CheckThree(const std::vector<int>& cards, tagOutCardInfo& info) {
    return check(detectThree, cards, info);
}

bool KRAVO_GameLogic::CheckDouble(const std::vector<int>& cards, tagOutCardInfo& info) {
    return check(detectDouble, cards, info);
}

bool KRAVO_GameLogic::CheckSingle(const std::vector<int>& cards, tagOutCardInfo& info) {
    return check(detectSingle, cards, info);
}

bool KRAVO_GameLogic::IsSameValue(const tagCardInfo& a, const tagCardInfo& b) {
    return a.value == b.value;
}

bool KRAVO_GameLogic::MySortCard(unsigned char a, unsigned char b) {
    return CompareCardInfo(GetCardInfo(a), GetCardInfo(b));
}

bool KRAVO_GameLogic::CompareCard(const tagOutCardInfo& play,
                                  const tagOutCardInfo& previous) const {
    const bool bomb = play.cardtype == CardType::CardTypeBomb;
    // A chair out of range has no limit to apply (and no counters to read).
    if (bomb && IsChairOf(m_CurrentPlayer, GAME_PLAYER) &&
        m_BombCount[m_CurrentPlayer] >= m_BombLimit[m_CurrentPlayer])
        return false;

    if (m_BaoDao != 0 && m_Banker == m_CurrentPlayer && IsChairOf(m_Banker, GAME_PLAYER)) {
        // Reported groups may only be played whole; of seven reported cards the banker may
        // also play the eighth copy alone.
        const Counts reported = CountCardValues(m_BaoDaoCard);
        const Counts played = CountCardValues(play.cards);
        const Counts held = CountCardValues(m_PlayerCard[m_Banker]);
        const int cards = static_cast<int>(play.cards.size());
        if (JokerCount(reported) == JOKER_COUNT && JokerCount(played) != 0 &&
            !(JokerCount(played) == JOKER_COUNT && cards == JOKER_COUNT))
            return false;
        for (int v = 0; v <= CARD_VALUE_TWO; ++v) {
            if (reported[v] == 0 || played[v] == 0) continue;
            if (played[v] > reported[v]) return false;
            if (played[v] != reported[v]) {
                const bool spareCard = reported[v] == MIN_REPORTED_CARDS && played[v] == 1 &&
                                       (held[v] == MAX_REPORTED_CARDS || held[v] == 1);
                if (!spareCard) return false;
            } else if (reported[v] != cards) {
                return false;
            }
        }
    }

    switch (previous.cardtype) {
        case CardType::CardTypeNothing:
            return true;
        case CardType::CardTypeBomb:
            if (!bomb) return false;
            if (play.value == JOKER_BOMB_VALUE) return true;
            if (previous.value == JOKER_BOMB_VALUE) return false;
            if (play.length == previous.length) return play.value > previous.value;
            return play.length > previous.length;
        default:
            if (bomb) return true;
            if (play.cardtype != previous.cardtype || play.cardcount != previous.cardcount)
                return false;
            if (play.value == LOW_RUN_VALUE) return false;
            if (previous.value == LOW_RUN_VALUE) return true;
            return play.value > previous.value;
    }
}

bool KRAVO_GameLogic::IsBaoDaoCard(const std::vector<int>& cards, uint32_t& groups) {
    groups = 0;
    Counts c;
    if (!CountCardIds(cards, c)) return false;
    bool found = false;
    if (JokerCount(c) != 0) {
        if (JokerCount(c) != JOKER_COUNT) return false;
        ++groups;
        found = true;
    }
    for (int v = 0; v <= CARD_VALUE_TWO; ++v) {
        if (c[v] == 0) continue;
        if (c[v] < MIN_REPORTED_CARDS || c[v] > MAX_REPORTED_CARDS) return false;
        // Eight of a kind counts as two reports.
        groups += c[v] == MAX_REPORTED_CARDS ? 2 : 1;
        found = true;
    }
    return found;
}

void KRAVO_GameLogic::GetBaoDaoCard(uint16_t, std::vector<int>& cards) const {
    cards.clear();
    const std::vector<int>* hand = handOf(*this, m_Banker, "GetBaoDaoCard");
    if (hand == nullptr) return;
    Counts c;
    if (!CountCardIds(*hand, c)) return;
    if (JokerCount(c) == JOKER_COUNT) {
        for (int id : *hand) {
            if (CardValueOf(id) >= CARD_VALUE_SMALL_JOKER) cards.push_back(id);
        }
    }
    for (int v = 0; v <= CARD_VALUE_TWO; ++v) {
        if (c[v] < MIN_REPORTED_CARDS) continue;
        for (int id : *hand) {
            if (CardValueOf(id) == v) cards.push_back(id);
        }
    }
}

void KRAVO_GameLogic::SortCard(uint16_t chair) {
    if (handOf(*this, chair, "SortCard") != nullptr) SortHand(m_PlayerCard[chair]);
}

bool KRAVO_GameLogic::SearchOutCard(uint16_t chair, std::vector<tagOutCardInfo>& out) const {
    out.clear();
    const std::vector<int>* hand = handOf(*this, chair, "SearchOutCard");
    if (hand == nullptr) return false;

    const tagOutCardInfo lead;
    const tagOutCardInfo* previous = &lead;
    if (m_LastOutPlayer != -1) {
        if (m_OutCardList.empty()) {
            engine::log(
                "KRAVO_GameLogic::SearchOutCard: no recorded play to beat, searching a lead");
        } else {
            previous = &m_OutCardList.back();
        }
    }

    if (previous->cardtype == CardType::CardTypeNothing) {
        // The whole hand in one play ends the game; it still has to pass the bomb limit and
        // the reported-card rule, or the hint would offer a play the table refuses.
        tagOutCardInfo whole;
        whole.cards = *hand;
        if (GetCardType(whole) && CompareCard(whole, lead)) {
            out.push_back(std::move(whole));
            return true;
        }
        if (!SearchSingle(chair, out, lead)) SearchBomb(chair, out, lead);
        return !out.empty();
    }

    std::vector<tagOutCardInfo> found;
    bool lowestFirst = false;  // these two searches list their runs from the highest down
    switch (previous->cardtype) {
        case CardType::CardTypeSingle:
            SearchSingle(chair, found, *previous);
            break;
        case CardType::CardTypeDouble:
            SearchDouble(chair, found, *previous);
            break;
        case CardType::CardTypeThree:
            SearchThree(chair, found, *previous);
            break;
        case CardType::CardTypeSingleLine:
            SearchSingleLine(chair, found, *previous);
            lowestFirst = true;
            break;
        case CardType::CardTypeThreeTakeDouble:
            SearchThreeTakeDouble(chair, found, *previous);
            break;
        case CardType::CardTypeDoubleLine:
            SearchDoubleLine(chair, found, *previous);
            break;
        case CardType::CardTypeThreeLine:
            SearchThreeLine(chair, found, *previous);
            break;
        case CardType::CardTypeThreeLineTakeDouble:
            SearchThreeLineTakeDouble(chair, found, *previous);
            lowestFirst = true;
            break;
        case CardType::CardTypeBomb:
            SearchBomb(chair, found, *previous);
            break;
        default:
            break;
    }
    if (lowestFirst) {
        out.insert(out.end(), std::make_move_iterator(found.rbegin()),
                   std::make_move_iterator(found.rend()));
    } else {
        out.insert(out.end(), std::make_move_iterator(found.begin()),
                   std::make_move_iterator(found.end()));
    }

    if (previous->cardtype != CardType::CardTypeBomb) {
        SearchBomb(chair, found, lead);
        for (tagOutCardInfo& bombPlay : found) {
            if (CompareCard(bombPlay, *previous)) out.push_back(std::move(bombPlay));
        }
    }
    return !out.empty();
}

bool KRAVO_GameLogic::SearchSingle(uint16_t chair, std::vector<tagOutCardInfo>& out,
                                   const tagOutCardInfo& previous) const {
    out.clear();
    const std::vector<int>* hand = handOf(*this, chair, "SearchSingle");
    if (hand == nullptr) return false;
    offerGroups(*this, HandView(*hand), 1, previous, out);
    return !out.empty();
}

bool KRAVO_GameLogic::SearchDouble(uint16_t chair, std::vector<tagOutCardInfo>& out,
                                   const tagOutCardInfo& previous) const {
    out.clear();
    const std::vector<int>* hand = handOf(*this, chair, "SearchDouble");
    if (hand == nullptr || previous.cardtype != CardType::CardTypeDouble) return false;
    offerGroups(*this, HandView(*hand), 2, previous, out);
    return !out.empty();
}

bool KRAVO_GameLogic::SearchThree(uint16_t chair, std::vector<tagOutCardInfo>& out,
                                  const tagOutCardInfo& previous) const {
    out.clear();
    const std::vector<int>* hand = handOf(*this, chair, "SearchThree");
    if (hand == nullptr || previous.cardtype != CardType::CardTypeThree) return false;
    offerGroups(*this, HandView(*hand), 3, previous, out);
    return !out.empty();
}

bool KRAVO_GameLogic::SearchThreeTakeDouble(uint16_t chair, std::vector<tagOutCardInfo>& out,
                                            const tagOutCardInfo& previous) const {
    out.clear();
    const std::vector<int>* hand = handOf(*this, chair, "SearchThreeTakeDouble");
    if (hand == nullptr || previous.cardtype != CardType::CardTypeThreeTakeDouble ||
        static_cast<int64_t>(hand->size()) < previous.cardcount)
        return false;
    const HandView view(*hand);
    const int64_t lowest = static_cast<int64_t>(previous.value) + 1;
    for (int64_t t = lowest; t <= CARD_VALUE_TWO; ++t) {
        const int three = static_cast<int>(t);
        if (view.count(three) < 3) continue;
        // Prefer a value held exactly twice, so that no triple is broken for the pair.
        int pair = -1;
        for (int v = 0; v < CARD_VALUE_COUNT && pair < 0; ++v) {
            if (v != three && view.count(v) == 2) pair = v;
        }
        for (int v = 0; v < CARD_VALUE_COUNT && pair < 0; ++v) {
            if (v != three && view.count(v) >= 3) pair = v;
        }
        if (pair < 0) continue;
        std::vector<int> cards;
        view.take(three, 3, cards);
        view.take(pair, 2, cards);
        offer(*this, std::move(cards), previous, out);
    }
    return !out.empty();
}

namespace {

// Runs of `groups` consecutive values of `width` cards each, by their top from the A down to
// just above `beat`; positions below the 3 stand for the 2 and the A.
template <typename Complete>
void offerWindows(const KRAVO_GameLogic& rules, const HandView& hand, int groups, int width,
                  int beat, const tagOutCardInfo& previous, std::vector<tagOutCardInfo>& out,
                  Complete complete) {
    if (groups < 1) return;
    for (int top = CARD_VALUE_ACE; top > beat; --top) {
        const int low = top - groups + 1;
        if (low < LOWEST_WINDOW_POSITION) break;
        if (!windowHeld(hand.counts(), low, top, width)) continue;
        std::vector<int> cards;
        for (int p = low; p <= top; ++p) hand.take(windowValue(p), width, cards);
        if (!complete(low, top, cards)) continue;
        offer(rules, std::move(cards), previous, out);
    }
}

bool runSearchApplies(const std::vector<int>* hand, const tagOutCardInfo& previous, CardType type,
                      int beat) {
    return hand != nullptr && previous.cardtype == type && beat <= MAX_BEATABLE_RUN_VALUE &&
           static_cast<int64_t>(hand->size()) >= previous.cardcount;
}

const auto WINDOW_ONLY = [](int, int, std::vector<int>&) { return true; };

// The runs of `width`-card groups with nothing added (single, double and triple runs) that
// answer previous, which must be a run of `type`. caller names the search in log lines.
bool searchPlainRun(const KRAVO_GameLogic& rules, uint16_t chair, std::vector<tagOutCardInfo>& out,
                    const tagOutCardInfo& previous, const char* caller, CardType type, int width) {
    out.clear();
    const std::vector<int>* hand = handOf(rules, chair, caller);
    const int beat = runValue(previous, type == CardType::CardTypeThreeLine);
    if (!runSearchApplies(hand, previous, type, beat)) return false;
    offerWindows(rules, HandView(*hand), previous.cardcount / width, width, beat, previous, out,
                 WINDOW_ONLY);
    return !out.empty();
}

}  // namespace

bool KRAVO_GameLogic::SearchSingleLine(uint16_t chair, std::vector<tagOutCardInfo>& out,
                                       const tagOutCardInfo& previous) const {
    return searchPlainRun(*this, chair, out, previous, "SearchSingleLine",
                          CardType::CardTypeSingleLine, 1);
}

bool KRAVO_GameLogic::SearchDoubleLine(uint16_t chair, std::vector<tagOutCardInfo>& out,
                                       const tagOutCardInfo& previous) const {
    return searchPlainRun(*this, chair, out, previous, "SearchDoubleLine",
                          CardType::CardTypeDoubleLine, 2);
}

bool KRAVO_GameLogic::SearchThreeLine(uint16_t chair, std::vector<tagOutCardInfo>& out,
                                      const tagOutCardInfo& previous) const {
    return searchPlainRun(*this, chair, out, previous, "SearchThreeLine",
                          CardType::CardTypeThreeLine, 3);
}

bool KRAVO_GameLogic::SearchThreeLineTakeDouble(uint16_t chair, std::vector<tagOutCardInfo>& out,
                                                const tagOutCardInfo& previous) const {
    out.clear();
    const std::vector<int>* hand = handOf(*this, chair, "SearchThreeLineTakeDouble");
    const int beat = runValue(previous, true);
    if (!runSearchApplies(hand, previous, CardType::CardTypeThreeLineTakeDouble, beat))
        return false;
    const HandView view(*hand);
    const int groups = previous.cardcount / 5;
    std::vector<int> pairValues;
    offerWindows(*this, view, groups, 3, beat, previous, out,
                 [&](int low, int top, std::vector<int>& cards) {
                     Counts rest = view.counts();
                     for (int p = low; p <= top; ++p) rest[windowValue(p)] = 0;
                     if (!findPairRun(rest, groups, pairValues)) return false;
                     for (int v : pairValues) view.take(v, 2, cards);
                     return true;
                 });
    return !out.empty();
}

bool KRAVO_GameLogic::SearchBomb(uint16_t chair, std::vector<tagOutCardInfo>& out,
                                 const tagOutCardInfo& previous) const {
    out.clear();
    const std::vector<int>* hand = handOf(*this, chair, "SearchBomb");
    if (hand == nullptr) return false;
    const HandView view(*hand);
    for (int k = MIN_BOMB_CARDS; k <= MAX_BOMB_CARDS; ++k) {
        for (int v = 0; v <= CARD_VALUE_TWO; ++v) {
            if (view.count(v) != k) continue;
            std::vector<int> cards;
            view.take(v, k, cards);
            offer(*this, std::move(cards), previous, out);
        }
    }
    if (JokerCount(view.counts()) == JOKER_COUNT) {
        std::vector<int> cards;
        view.take(CARD_VALUE_SMALL_JOKER, view.count(CARD_VALUE_SMALL_JOKER), cards);
        view.take(CARD_VALUE_BIG_JOKER, view.count(CARD_VALUE_BIG_JOKER), cards);
        offer(*this, std::move(cards), previous, out);
    }
    return !out.empty();
}
