#include "engine/scene/Scene.h"

#include "engine/core/StringUtils.h"
#include "engine/scene/Camera.h"
#include "engine/scene/SceneServices.h"

#include <algorithm>
#include <new>

namespace engine {

Scene* Scene::create() {
    Scene* scene = new (std::nothrow) Scene();
    if (scene && scene->init()) {
        scene->autorelease();
        return scene;
    }
    delete scene;
    return nullptr;
}

Scene::Scene() {
    _ignoreAnchorPointForPosition = true;
    Node::setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    _defaultCamera = Camera::create();
    if (_defaultCamera) addChild(_defaultCamera);
    Camera::setVisitingCamera(nullptr);
}

bool Scene::init() {
    setContentSize(_services->getWinSize());
    return true;
}

std::string Scene::getDescription() const {
    return StringUtils::format("<Scene | tag = %d>", _tag);
}

const std::vector<Camera*>& Scene::getCameras() {
    if (_cameraOrderDirty) {
        std::stable_sort(_cameras.begin(), _cameras.end(), [](Camera* a, Camera* b) {
            return a->getRenderOrder() < b->getRenderOrder();
        });
        _cameraOrderDirty = false;
    }
    return _cameras;
}

void Scene::removeAllChildren() {
    Camera* camera = _defaultCamera;
    if (camera) camera->retain();
    Node::removeAllChildren();
    if (camera) {
        addChild(camera);
        camera->release();
    }
}

void Scene::addCamera(Camera* camera) {
    if (std::find(_cameras.begin(), _cameras.end(), camera) != _cameras.end()) return;
    _cameras.push_back(camera);
    _cameraOrderDirty = true;
}

void Scene::removeCamera(Camera* camera) {
    auto found = std::find(_cameras.begin(), _cameras.end(), camera);
    if (found != _cameras.end()) _cameras.erase(found);
}

}  // namespace engine
