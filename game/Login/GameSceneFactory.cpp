/*
 * Keeps one maker per known game kind in function-local statics reached through makerOf(), which
 * maps 211 and 218 to their slots and any other kind to null. setMaker() writes a slot.
 * makeScene() calls the slot's maker when it is filled; otherwise it builds a scene holding a
 * PlaceholderLayer, which schedules one return to the hall after kPlaceholderSeconds.
 */
#include "game/Login/GameSceneFactory.h"

#include <new>
#include <utility>

#include "engine/app/Director.h"
#include "engine/core/Timer.h"
#include "engine/log/Log.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "game/Login/IndexScene.h"

namespace {

// The placeholder of an empty door: an empty layer that goes back to the hall.
class PlaceholderLayer : public engine::Layer {
  public:
    static PlaceholderLayer* create() {
        auto* layer = new (std::nothrow) PlaceholderLayer();
        if (layer && layer->init()) {
            layer->autorelease();
            return layer;
        }
        delete layer;
        return nullptr;
    }

    void onEnter() override {
        engine::Layer::onEnter();
        // The delay is scheduled on entering, not in init, so the 1.0 s count starts when the
        // scene is shown rather than when it is built.
        scheduleOnce(engine::scheduleSelector(&PlaceholderLayer::backToHall),
                     GameSceneFactory::kPlaceholderSeconds);
    }

  private:
    void backToHall(float) {
        engine::Director::getInstance()->replaceScene(IndexScene::scene(false, true));
    }
};

GameSceneFactory::Maker& classicMaker() {
    static GameSceneFactory::Maker maker;
    return maker;
}

GameSceneFactory::Maker& regionalMaker() {
    static GameSceneFactory::Maker maker;
    return maker;
}

GameSceneFactory::Maker* makerOf(int kind) {
    if (kind == GameSceneFactory::kClassicKind) return &classicMaker();
    if (kind == GameSceneFactory::kRegionalKind) return &regionalMaker();
    return nullptr;
}

}  // namespace

namespace GameSceneFactory {

void setMaker(int kind, Maker maker) {
    if (Maker* door = makerOf(kind)) *door = std::move(maker);
}

engine::Scene* makeScene(int kind, const char* roomFlag, const char* prevIp, const char* prevPort,
                         int scoreLimit, const std::vector<tagGameServer>& rooms) {
    Maker* door = makerOf(kind);
    // An unknown kind is logged but still falls through to the placeholder, so the hall always
    // gets a scene unless Scene::create itself returns null.
    if (door == nullptr) engine::log("GameSceneFactory: no game of kind %d", kind);
    if (door && *door) return (*door)(roomFlag, prevIp, prevPort, scoreLimit, rooms);
    engine::Scene* scene = engine::Scene::create();
    if (scene) {
        if (PlaceholderLayer* layer = PlaceholderLayer::create()) scene->addChild(layer);
    }
    return scene;
}

}  // namespace GameSceneFactory
