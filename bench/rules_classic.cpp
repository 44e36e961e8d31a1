// Time per call of the classic rule engine's analysis and hint searches over random
// 20-card hands (the landlord's hand after the base cards). Target: under 2 µs per call.
// Run with scripts/bench.sh rules_classic.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <vector>

#include "game/Rules/DDZ_GameLogic.h"

namespace {

constexpr int kHandCount = 256;
constexpr size_t kHandSize = 20;

// Sorted random hands. Each call swaps the next one into chair 0, which only exchanges two
// vectors' buffers, so the loop times the rule engine alone.
struct Hands {
    DDZ_GameLogic logic;
    std::vector<std::vector<int>> hands;
    size_t next = 0;

    Hands() {
        std::mt19937 rng(12345);
        for (int i = 0; i < kHandCount; ++i) {
            std::vector<int> deck(54);
            std::iota(deck.begin(), deck.end(), 0);
            std::shuffle(deck.begin(), deck.end(), rng);
            deck.resize(kHandSize);
            logic.m_HandCardList[0] = deck;
            logic.SortCard(0);
            hands.push_back(logic.m_HandCardList[0]);
        }
    }
    const std::vector<int>& dealNext() {
        logic.m_HandCardList[0].swap(hands[next++ % hands.size()]);
        return logic.m_HandCardList[0];
    }
};

// Plays to answer, one of each common shape (card ids: value = id % 13, 3 is value 0).
std::vector<tagCardTypeInfo> previousPlays() {
    const std::vector<std::vector<int>> plays = {
        {5},                           // single 8
        {7, 20},                       // pair of 10s
        {0, 1, 2, 3, 4},               // straight 3..7
        {1, 14, 2, 15, 3, 16},         // pairs 44 55 66
        {6, 19, 32},                   // triple 9s
        {2, 15, 28, 9},                // 555 + Q
        {3, 16, 29, 4, 17, 30, 0, 1},  // 666 777 + 3 4
        {4, 17, 30, 0, 13},            // 777 + 33
        {1, 14, 27, 40, 5, 6},         // 4444 + 8 9
        {2, 15, 28, 41},               // bomb of 5s
    };
    std::vector<tagCardTypeInfo> infos;
    for (const auto& play : plays) infos.push_back(DDZ_GameLogic::GetCardType(play));
    return infos;
}

void BM_ClassicGetCardTypeWholeHand(benchmark::State& state) {
    Hands hands;
    for (auto _ : state) benchmark::DoNotOptimize(DDZ_GameLogic::GetCardType(hands.dealNext()));
}
BENCHMARK(BM_ClassicGetCardTypeWholeHand)->Name("rules_classic/GetCardType/whole_hand");

void BM_ClassicGetCardTypeOfHints(benchmark::State& state) {
    // The usual argument: a proposed play of a few cards.
    Hands hands;
    std::vector<std::vector<int>> hints;
    for (int i = 0; i < kHandCount; ++i) {
        hands.dealNext();
        for (const auto& previous : previousPlays()) {
            auto hint = hands.logic.SearchOutCard(0, previous);
            if (!hint.empty()) hints.push_back(hint);
        }
    }
    size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(DDZ_GameLogic::GetCardType(hints[i++ % hints.size()]));
}
BENCHMARK(BM_ClassicGetCardTypeOfHints)->Name("rules_classic/GetCardType/hint");

void BM_ClassicSearchFirstOutCard(benchmark::State& state) {
    Hands hands;
    for (auto _ : state) {
        hands.dealNext();
        benchmark::DoNotOptimize(hands.logic.SearchFirstOutCard(0));
    }
}
BENCHMARK(BM_ClassicSearchFirstOutCard)->Name("rules_classic/SearchFirstOutCard");

// Argument: the index of the play to answer in previousPlays().
void BM_ClassicSearchOutCard(benchmark::State& state) {
    const tagCardTypeInfo previous = previousPlays()[static_cast<size_t>(state.range(0))];
    Hands hands;
    for (auto _ : state) {
        hands.dealNext();
        benchmark::DoNotOptimize(hands.logic.SearchOutCard(0, previous));
    }
}
BENCHMARK(BM_ClassicSearchOutCard)->Name("rules_classic/SearchOutCard")->DenseRange(0, 9);

}  // namespace
