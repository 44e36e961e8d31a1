// The regional table at its busiest, drawn whole frames at a time on the headless context
// with the generated art: the banker's hand of 33 cards, its open hand of 33 small cards in
// the shown-cards area, the four played-card areas full, the four turn clocks and the three
// off-line clocks running, the play-count box's glow and the four panels' score changes
// floating (started again every three seconds of frames).
//
// - BM_RegionalTableFrame: one director frame (scheduler, actions, visit, render, and the
//   wait for the GL work it queued); the CPU time column is the main thread's work per frame.
// - BM_RegionalPlayToDrawn: a play (100,10) of the banker handled as the scene handles it
//   (the rule engine's hand and plays, then the table's counts, played cards, open hand and
//   the next turn), then the frame that draws it; wall time from the handling's start to the
//   frame presented. The scene handles packets in the frame's scheduler step, so a play is
//   always drawn in the frame that receives it.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench/TableBench.h"
#include "engine/app/Director.h"
#include "game/Rules/KRAVO_GameLogic.h"
#include "game/Table/ClockSprite.h"
#include "game/Table/KRAVO_FaceLayer.h"
#include "game/Table/KRAVO_GameLayer.h"
#include "game/Table/KRAVO_GameScene.h"

namespace {

using Seat = KRAVO_GameLayer::Seat;

constexpr std::uint32_t kOwn = 1;
constexpr std::initializer_list<const char*> kSheets = {"ui/card.plist", "ui/clock.plist",
                                                        "ui/light.plist", "ui/KRAVO.plist"};
constexpr Seat kSeats[] = {KRAVO_GameLayer::kOwnSeat, KRAVO_GameLayer::kRightSeat,
                           KRAVO_GameLayer::kTopSeat, KRAVO_GameLayer::kLeftSeat};

using bench_support::cardRun;
using bench_support::floatScores;
using bench_support::onTable;

tagOutCardInfo play(std::uint32_t chair, std::vector<int> ids) {
    tagOutCardInfo info;
    info.chair = static_cast<std::int16_t>(chair);
    info.nextchair = static_cast<std::int16_t>((chair + 1) % 4);
    info.cards = std::move(ids);
    info.cardcount = static_cast<std::int32_t>(info.cards.size());
    return info;
}

// Each seat's area full: a long play laid out in it.
void fillAreas(KRAVO_GameLayer* layer) {
    KRAVO_GameLogic& rules = KRAVO_GameLogic::Instance();
    for (std::uint32_t chair = 0; chair < 4; ++chair) {
        rules.m_OutCardList.push_back(play(chair, cardRun(static_cast<int>(chair) * 9, 20)));
        layer->showOutCards(chair);
    }
}

// The engine on the headless surface with the table's art; the layer of a busy table, or null.
KRAVO_GameLayer* startTable() {
    KRAVO_GameLayer* layer = bench_support::startTableLayer<KRAVO_GameLayer>(kSheets);
    if (!layer) return nullptr;
    engine::Director* director = engine::Director::getInstance();

    KRAVO_GameLogic& rules = KRAVO_GameLogic::Instance();
    rules.Reset();
    layer->setOwnChair(kOwn);
    layer->setSeats();
    for (std::uint32_t chair = 0; chair < 4; ++chair) rules.m_PlayerCard[chair].assign(25, 54);
    rules.m_PlayerCard[kOwn] = cardRun(0, 25);
    layer->onSendCard(kOwn);
    layer->updateCardCounts(true);
    layer->showMingCard(kOwn, 7);
    rules.m_Banker = static_cast<std::int16_t>(kOwn);
    for (int i = 0; i < 8; ++i) {
        rules.m_BaseCard[i] = static_cast<std::uint8_t>(30 + i);
        rules.m_PlayerCard[kOwn].push_back(30 + i);
    }
    layer->showBaseCards();
    layer->showRoles();
    rules.m_TanDa = 1;
    rules.m_BaoDao = 1;
    rules.m_BaoDaoCard = {0, 13, 26, 39, 0, 13, 26};
    layer->showBankerCards(true);
    layer->updateRuleMarks();
    fillAreas(layer);
    for (Seat seat : kSeats) {
        layer->getTurnClock(seat)->setVisible(true);
        layer->getTurnClock(seat)->start(25, false, false);
    }
    for (std::uint32_t chair : {0u, 2u, 3u}) layer->showOfflineClock(true, chair, 90);
    layer->playBoxAnimation(true);
    for (int i = 0; i < 180; ++i) director->mainLoop();  // the deal's animation done
    return layer;
}

void BM_RegionalTableFrame(benchmark::State& state) {
    KRAVO_GameLayer* layer = startTable();
    onTable(state, layer, [&](int frame) {
        floatScores(layer, kSeats, frame);
        engine::Director::getInstance()->mainLoop();
    });
}
BENCHMARK(BM_RegionalTableFrame)->Unit(benchmark::kMicrosecond);

void BM_RegionalPlayToDrawn(benchmark::State& state) {
    KRAVO_GameLayer* layer = startTable();
    KRAVO_GameLogic& rules = KRAVO_GameLogic::Instance();
    const std::vector<int> fullHand = rules.m_PlayerCard[kOwn];
    onTable(state, layer, [&](int frame) {
        floatScores(layer, kSeats, frame);
        // The banker plays three cards of his open hand; the hand is refilled when low.
        std::vector<int>& hand = rules.m_PlayerCard[kOwn];
        const std::vector<int> played(hand.end() - 3, hand.end());
        bench_support::timeHandledAndDrawn(state, [&] {
            hand.resize(hand.size() - 3);
            rules.m_OutCardList.push_back(play(kOwn, played));
            rules.m_LastOutPlayer = static_cast<std::int16_t>(kOwn);
            rules.m_CurrentPlayer = static_cast<std::int16_t>((kOwn + 1) % 4);
            layer->updateCardCounts(true);
            layer->showOutCards(kOwn);
            layer->showBankerCards(true);
            layer->hidePlayPanel();
            layer->onPlayerTurn((kOwn + 1) % 4, KRAVO_GameScene::kPlaySeconds);
        });
        state.PauseTiming();
        if (hand.size() < 6) hand = fullHand;
        if (rules.m_OutCardList.size() > 64) rules.m_OutCardList.clear();
        state.ResumeTiming();
    });
}
BENCHMARK(BM_RegionalPlayToDrawn)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
