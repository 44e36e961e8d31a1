#include "engine/scene/Camera.h"

#include "engine/scene/Scene.h"

#include <new>

namespace engine {

Camera* Camera::_visitingCamera = nullptr;

Camera* Camera::create() {
    Camera* camera = new (std::nothrow) Camera();
    if (!camera) return nullptr;
    camera->autorelease();
    camera->setDepth(0);
    return camera;
}

Camera::~Camera() {
    if (_visitingCamera == this) _visitingCamera = nullptr;
}

void Camera::setDepth(int8_t depth) {
    if (_depth == depth) return;
    _depth = depth;
    if (_scene) _scene->setCameraOrderDirty();
}

int Camera::getRenderOrder() const { return static_cast<int>(_depth) + 256 * DEFAULT_FRAME_BUFFER_ORDER; }

void Camera::setScene(Scene* scene) {
    if (_scene == scene) return;
    if (_scene) {
        _scene->removeCamera(this);
        _scene = nullptr;
    }
    if (scene) {
        _scene = scene;
        scene->addCamera(this);
    }
}

void Camera::onEnter() {
    if (_scene == nullptr) {
        if (Scene* scene = getScene()) setScene(scene);
    }
    Node::onEnter();
}

void Camera::onExit() {
    setScene(nullptr);
    Node::onExit();
}

}  // namespace engine
