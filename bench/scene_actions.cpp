// Stepping running actions: the action manager's per-frame update over 10,000 actions on
// 2,500 nodes (four each; the argument is the number of nodes), a mix of what the game runs: move
// sequences going back and forth, eased moves, eased scale-and-fade sequences and plain moves, each
// repeated for ever so every frame steps them all.
//
// Figure: items_per_second counts actions stepped; 1e9 / items_per_second is the time per
// action per frame in nanoseconds. The run over 250 nodes fits the caches and shows the cost
// of the stepping itself; over 2,500 nodes the objects no longer fit and memory waits count.

#include <benchmark/benchmark.h>

#include <vector>

#include "engine/app/Director.h"
#include "engine/core/AutoreleasePool.h"
#include "engine/core/Vec2.h"
#include "engine/scene/ActionManager.h"
#include "engine/scene/Node.h"
#include "engine/scene/actions/ActionEase.h"
#include "engine/scene/actions/ColorActions.h"
#include "engine/scene/actions/MoveActions.h"
#include "engine/scene/actions/RepeatForever.h"
#include "engine/scene/actions/ScaleActions.h"
#include "engine/scene/actions/Sequence.h"

namespace {

constexpr int kActionsPerNode = 4;
constexpr float kFrame = 1.0f / 60.0f;

engine::ActionInterval* backAndForth(int i) {
    auto* move = engine::MoveBy::create(0.5f + 0.001f * (i % 100), engine::Vec2(40.0f, 10.0f));
    return engine::RepeatForever::create(
        engine::Sequence::create(move, engine::DelayTime::create(0.1f), move->reverse(), nullptr));
}

engine::ActionInterval* easedMove(int i) {
    auto* move = engine::MoveBy::create(0.7f + 0.001f * (i % 50), engine::Vec2(0.0f, 25.0f));
    return engine::RepeatForever::create(
        engine::Sequence::create(engine::EaseInOut::create(move, 2.0f),
                                 engine::EaseBackOut::create(move->reverse()), nullptr));
}

engine::ActionInterval* scaleAndFade(int i) {
    return engine::RepeatForever::create(engine::Sequence::create(
        engine::EaseElasticOut::create(engine::ScaleTo::create(0.4f, 1.2f), 0.3f),
        engine::FadeTo::create(0.3f + 0.001f * (i % 30), 128),
        engine::EaseBounceOut::create(engine::ScaleTo::create(0.4f, 1.0f)),
        engine::FadeTo::create(0.3f, 255), nullptr));
}

engine::ActionInterval* plainMove(int i) {
    auto* move = engine::MoveBy::create(1.0f + 0.01f * (i % 10), engine::Vec2(-5.0f, 5.0f));
    return engine::RepeatForever::create(engine::Sequence::create(move, move->reverse(), nullptr));
}

void SceneActionsStep(benchmark::State& state) {
    const int nodeCount = static_cast<int>(state.range(0));
    engine::Director::getInstance();  // nodes take their services from it
    engine::AutoreleasePool pool("scene actions bench");
    auto* manager = new engine::ActionManager();
    std::vector<engine::Node*> nodes;
    for (int i = 0; i < nodeCount; ++i) {
        engine::Node* node = engine::Node::create();
        node->retain();
        node->setActionManager(manager);
        manager->addAction(backAndForth(i), node, false);
        manager->addAction(easedMove(i), node, false);
        manager->addAction(scaleAndFade(i), node, false);
        manager->addAction(plainMove(i), node, false);
        nodes.push_back(node);
    }
    pool.clear();
    // Past the first ticks, into the steady state.
    for (int frame = 0; frame < 10; ++frame) manager->update(kFrame);

    for (auto _ : state) manager->update(kFrame);

    // Per action stepped: the frame time (real time, as the benchmark reports it) spread over
    // every action of the frame.
    state.SetItemsProcessed(state.iterations() * nodeCount * kActionsPerNode);
    for (engine::Node* node : nodes) {
        node->stopAllActions();
        node->release();
    }
    manager->release();
    pool.clear();
    engine::Director::destroyInstance();
}
BENCHMARK(SceneActionsStep)->Arg(2500)->Arg(250)->Unit(benchmark::kMicrosecond);

}  // namespace
