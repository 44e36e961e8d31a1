// Regional rules: play analysis and the hint list over random banker-sized hands (33 cards of
// two decks). The hint list is what the table builds when the hint button is pressed; it
// should stay well under 20 µs.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "game/Rules/KRAVO_GameLogic.h"

namespace {

constexpr std::size_t HAND_CARDS = 33;
constexpr std::size_t DEALS = 256;

std::vector<int> randomHand(std::mt19937& rng) {
    std::vector<int> deck;
    for (int copy = 0; copy < 2; ++copy) {
        for (int id = 0; id <= BIG_JOKER_CARD; ++id) deck.push_back(id);
    }
    std::shuffle(deck.begin(), deck.end(), rng);
    deck.resize(HAND_CARDS);
    return deck;
}

// The card of `value` in suit `suit` (jokers have one id each).
int cardOf(int value, int suit) {
    if (value == CARD_VALUE_SMALL_JOKER) return SMALL_JOKER_CARD;
    if (value == CARD_VALUE_BIG_JOKER) return BIG_JOKER_CARD;
    return value + 13 * (suit % 4);
}

// A random valid play of any type to follow: groups of one value, three with a pair, runs
// (the low ones with the 2 and the A below the 3 too) and bombs.
tagOutCardInfo randomPlay(std::mt19937& rng) {
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (;;) {
        tagOutCardInfo play;
        auto add = [&](int value, int cards) {
            for (int i = 0; i < cards; ++i) play.cards.push_back(cardOf(value, i));
        };
        auto addRun = [&](int top, int length, int width) {
            for (int p = top - length + 1; p <= top; ++p)
                add(p >= 0 ? p : (p == -1 ? CARD_VALUE_TWO : CARD_VALUE_ACE), width);
        };
        const int kind = pick(1, 9);
        if (kind <= 3) {
            add(pick(0, kind == 3 ? 12 : 14), kind);
        } else if (kind == 5) {
            add(pick(0, 12), 3);
            add(pick(0, 14), 2);
        } else if (kind == 9) {
            add(pick(0, 12), pick(4, 8));
        } else {
            const int width = kind == 4 ? 1 : kind == 6 ? 2 : 3;
            const int length = kind == 4 ? pick(5, 9) : kind == 6 ? pick(3, 5) : pick(2, 3);
            addRun(pick(length - 3, 11), length, width);
            if (kind == 8) addRun(pick(length - 3, 11), length, 2);
        }
        if (KRAVO_GameLogic::GetCardType(play)) return play;
    }
}

// One table per deal: chair 0 holds the hand; chair 1 made the play to beat, if any.
std::vector<std::unique_ptr<KRAVO_GameLogic>> makeTables(bool following) {
    std::mt19937 rng(1214);
    std::vector<std::unique_ptr<KRAVO_GameLogic>> tables;
    for (std::size_t i = 0; i < DEALS; ++i) {
        auto rules = std::make_unique<KRAVO_GameLogic>();
        rules->m_PlayerCard[0] = randomHand(rng);
        rules->SortCard(0);
        rules->m_CurrentPlayer = 0;
        if (following) {
            tagOutCardInfo play = randomPlay(rng);
            play.chair = 1;
            rules->m_OutCardList.push_back(play);
            rules->m_LastOutPlayer = 1;
        }
        tables.push_back(std::move(rules));
    }
    return tables;
}

void BM_rules_regional_GetCardType_WholeHand(benchmark::State& state) {
    std::mt19937 rng(1);
    std::vector<tagOutCardInfo> hands(DEALS);
    for (auto& hand : hands) hand.cards = randomHand(rng);
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(KRAVO_GameLogic::GetCardType(hands[i++ % DEALS]));
    }
}
BENCHMARK(BM_rules_regional_GetCardType_WholeHand);

void BM_rules_regional_GetCardType_Play(benchmark::State& state) {
    std::mt19937 rng(2);
    std::vector<tagOutCardInfo> plays;
    for (std::size_t i = 0; i < DEALS; ++i) plays.push_back(randomPlay(rng));
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(KRAVO_GameLogic::GetCardType(plays[i++ % DEALS]));
    }
}
BENCHMARK(BM_rules_regional_GetCardType_Play);

void runHints(benchmark::State& state, bool following) {
    const auto tables = makeTables(following);
    std::vector<tagOutCardInfo> hints;
    std::size_t i = 0;
    std::size_t candidates = 0;
    for (auto _ : state) {
        tables[i++ % DEALS]->SearchOutCard(0, hints);
        candidates += hints.size();
        benchmark::DoNotOptimize(hints.data());
    }
    state.counters["candidates"] =
        benchmark::Counter(static_cast<double>(candidates), benchmark::Counter::kAvgIterations);
}

void BM_rules_regional_HintList_Lead(benchmark::State& state) { runHints(state, false); }
BENCHMARK(BM_rules_regional_HintList_Lead);

void BM_rules_regional_HintList_Follow(benchmark::State& state) { runHints(state, true); }
BENCHMARK(BM_rules_regional_HintList_Follow);

}  // namespace
