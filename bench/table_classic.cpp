// The classic table at its busiest, drawn whole frames at a time on the headless context with
// the generated art: a hand of 20 cards, the three played-card areas full, the three turn
// clocks and both state clocks running, the treasure box's glow and the three panels' score
// changes floating (started again every three seconds of frames).
//
// - BM_TableFrame: one director frame (scheduler, actions, visit, render, and the wait for
//   the GL work it queued); the CPU time column is the main thread's work per frame.
// - BM_PlayToDrawn: a play (100,10) handled as the scene handles it (the rule engine's hand
//   and trick, then DDZ_GameLayer::onOutCard), then the frame that draws it; wall time from
//   the handling's start to the frame presented. The handling runs in the frame's scheduler
//   step in the game, so a play is always drawn in the frame that receives it.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench/TableBench.h"
#include "engine/app/Director.h"
#include "game/Rules/DDZ_GameLogic.h"
#include "game/Table/ClockSprite.h"
#include "game/Table/DDZ_FaceLayer.h"
#include "game/Table/DDZ_GameLayer.h"
#include "game/Table/DDZ_OutCardArea.h"

namespace {

constexpr std::uint32_t kOwn = 1;
constexpr std::uint32_t kRight = 2;
constexpr std::uint32_t kLeft = 0;
constexpr std::initializer_list<const char*> kSheets = {"ui/card.plist", "ui/clock.plist",
                                                        "ui/light.plist", "ui/DDZ.plist"};
constexpr DDZ_GameLayer::Seat kSeats[] = {DDZ_GameLayer::kOwnSeat, DDZ_GameLayer::kRightSeat,
                                          DDZ_GameLayer::kLeftSeat};

using bench_support::cardRun;
using bench_support::floatScores;
using bench_support::onTable;

// The engine on the headless surface with the table's art; the layer of a busy table, or null.
DDZ_GameLayer* startTable() {
    DDZ_GameLayer* layer = bench_support::startTableLayer<DDZ_GameLayer>(kSheets);
    if (!layer) return nullptr;
    engine::Director* director = engine::Director::getInstance();

    DDZ_GameLogic& rules = DDZ_GameLogic::Instance();
    rules.Reset();
    layer->setOwnChair(kOwn);
    layer->setSeats();
    rules.m_HandCardList[kOwn] = cardRun(0, 17);
    rules.m_HandCardList[kLeft] = std::vector<int>(17, 54);
    rules.m_HandCardList[kRight] = std::vector<int>(17, 54);
    layer->onSendCard(kOwn, 65535);
    rules.m_Banker = kOwn;
    rules.m_CallScore[kOwn] = 3;
    for (int i = 0; i < 3; ++i) {
        rules.m_BaseCard[i] = static_cast<std::uint8_t>(40 + i);
        rules.m_HandCardList[kOwn].push_back(40 + i);
    }
    layer->onBankerDecided();
    layer->getOutCardArea(DDZ_GameLayer::kOwnSeat)->showCards(cardRun(20, 10), 0);
    layer->getOutCardArea(DDZ_GameLayer::kRightSeat)->showCards(cardRun(30, 10), 1);
    layer->getOutCardArea(DDZ_GameLayer::kLeftSeat)->showCards(cardRun(10, 10), 2);
    for (DDZ_GameLayer::Seat seat : kSeats) {
        layer->getTurnClock(seat)->setVisible(true);
        layer->getTurnClock(seat)->start(20, false, false);
    }
    layer->showPlayerState(true, kLeft, 90, true);
    layer->showPlayerState(true, kRight, 90, false);
    layer->playBoxAnimation(true);
    for (int i = 0; i < 120; ++i) director->mainLoop();  // the deal's animation done
    return layer;
}

void BM_TableFrame(benchmark::State& state) {
    DDZ_GameLayer* layer = startTable();
    onTable(state, layer, [&](int frame) {
        floatScores(layer, kSeats, frame);
        engine::Director::getInstance()->mainLoop();
    });
}
BENCHMARK(BM_TableFrame)->Unit(benchmark::kMicrosecond);

void BM_PlayToDrawn(benchmark::State& state) {
    DDZ_GameLayer* layer = startTable();
    DDZ_GameLogic& rules = DDZ_GameLogic::Instance();
    onTable(state, layer, [&](int frame) {
        floatScores(layer, kSeats, frame);
        // The right opponent plays five cards; its hand never runs out here.
        const std::vector<int> played = cardRun((frame + 1) % 40, 5);
        std::vector<int>& hand = rules.m_HandCardList[kRight];
        bench_support::timeHandledAndDrawn(state, [&] {
            rules.m_LastOutCard[kRight] = played;
            rules.m_CurrentPlayer = static_cast<std::int16_t>(kLeft);
            rules.m_LastOutPlayer = static_cast<std::int16_t>(kRight);
            for (std::size_t i = 0; i < played.size() && !hand.empty(); ++i) hand.pop_back();
            layer->onOutCard(kRight);
        });
        state.PauseTiming();
        if (hand.size() < 5) hand.assign(17, 54);
        state.ResumeTiming();
    });
}
BENCHMARK(BM_PlayToDrawn)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
