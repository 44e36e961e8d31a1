/*
 * Implements the scene root. It makes a default camera as its first child and keeps a camera list
 * sorted lazily by render order. It renders by visiting the whole tree once per visible camera,
 * with that camera's view-projection on the projection stack, then may draw the physics world's
 * debug lines. stepPhysicsAndNavigation advances the optional physics world and nav mesh, and a
 * projection-changed listener re-initialises the default camera.
 */
#include "engine/scene/Scene.h"

#include "engine/core/EventListenerCustom.h"
#include "engine/core/StringUtils.h"
#include "engine/renderer/FrameBuffer.h"
#include "engine/renderer/Renderer.h"
#include "engine/scene/Camera.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/NavMesh.h"
#include "engine/scene/Physics3DWorld.h"
#include "engine/scene/SceneServices.h"

#include <algorithm>
#include <new>

namespace engine {

namespace {
constexpr const char* kProjectionChangedEvent = "director_projection_changed";
}

Scene* Scene::create() {
    Scene* scene = new (std::nothrow) Scene();
    if (scene && scene->init()) {
        scene->autorelease();
        return scene;
    }
    delete scene;
    return nullptr;
}

// The anchor is the middle but is ignored for positioning, so the scene's origin stays at its
// position. The event listener is added only when services and their dispatcher exist.
Scene::Scene() {
    _ignoreAnchorPointForPosition = true;
    Node::setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    _defaultCamera = Camera::create();
    if (_defaultCamera) addChild(_defaultCamera);
    if (EventDispatcher* dispatcher = _services ? _services->getEventDispatcher() : nullptr) {
        _projectionChangedListener = dispatcher->addCustomEventListener(
            kProjectionChangedEvent, [this](EventCustom*) { onProjectionChanged(); });
    }
    Camera::setVisitingCamera(nullptr);
}

// The listener captures this, so it must be removed before the scene goes.
Scene::~Scene() {
    EventDispatcher* dispatcher = _services ? _services->getEventDispatcher() : nullptr;
    if (_projectionChangedListener && dispatcher) {
        dispatcher->removeEventListener(_projectionChangedListener.get());
    }
}

bool Scene::init() {
    setContentSize(_services->getWinSize());
    return true;
}

std::string Scene::getDescription() const {
    return StringUtils::format("<Scene | tag = %d>", _tag);
}

// stable_sort keeps cameras with equal render order in the order they were added. Cameras added as
// order 1, 0, 1 sort to 0, 1, 1, with the two 1s still in their added order.
const std::vector<Camera*>& Scene::getCameras() {
    if (_cameraOrderDirty) {
        std::stable_sort(_cameras.begin(), _cameras.end(), [](Camera* a, Camera* b) {
            return a->getRenderOrder() < b->getRenderOrder();
        });
        _cameraOrderDirty = false;
    }
    return _cameras;
}

void Scene::onProjectionChanged() {
    if (_defaultCamera) _defaultCamera->initDefault();
}

// The held reference keeps the default camera alive across Node::removeAllChildren, and it is then
// added back as a child.
void Scene::removeAllChildren() {
    const RefPtr<Camera> camera = _defaultCamera;
    Node::removeAllChildren();
    if (camera) addChild(camera.get());
}

void Scene::render(Renderer* renderer) {
    using Stack = SceneServices::MatrixStackType;
    const Mat4& transform = getNodeToParentTransform();
    Camera* defaultFlagCamera = nullptr;

    // A copy: a camera may leave or join the scene during a pass.
    const std::vector<Camera*> cameras = getCameras();
    for (Camera* camera : cameras) {
        if (!camera->isVisible()) continue;
        Camera::setVisitingCamera(camera);
        // When several visible cameras carry the default flag, the last one in render order is
        // kept for the debug pass.
        if (camera->getCameraFlag() == Camera::DEFAULT_FLAG) defaultFlagCamera = camera;

        _services->pushMatrix(Stack::MATRIX_STACK_PROJECTION);
        _services->loadMatrix(Stack::MATRIX_STACK_PROJECTION, camera->getViewProjectionMatrix());
        camera->apply();
        camera->clearBackground();
        visit(renderer, transform, 0);
        // Nav mesh lines are drawn only in the pass of the chosen camera, with that camera's
        // projection.
        if (_navMesh && _navMeshDebugCamera == camera) _navMesh->debugDraw(renderer);
        // Flushing inside each pass makes each camera's commands draw under its own projection and
        // cleared background.
        renderer->render();
        _services->popMatrix(Stack::MATRIX_STACK_PROJECTION);
    }

    if (_physics3DWorld && _physics3DWorld->isDebugDrawEnabled()) {
        // Without a debug camera the frame's default-flag camera lends its view; without
        // either there is no view to draw the debug lines in, so the pass is skipped.
        Camera* debugCamera =
            _physics3DDebugCamera ? _physics3DDebugCamera.get() : defaultFlagCamera;
        if (debugCamera) {
            _services->pushMatrix(Stack::MATRIX_STACK_PROJECTION);
            _services->loadMatrix(Stack::MATRIX_STACK_PROJECTION,
                                  debugCamera->getViewProjectionMatrix());
            _physics3DWorld->debugDraw(renderer);
            renderer->render();
            _services->popMatrix(Stack::MATRIX_STACK_PROJECTION);
        }
    }

    // Afterwards no camera counts as visiting, and the default framebuffer is bound for whatever
    // draws next.
    Camera::setVisitingCamera(nullptr);
    experimental::FrameBuffer::applyDefaultFBO();
}

// Physics steps before the nav mesh updates. Either is skipped when not set.
void Scene::stepPhysicsAndNavigation(float deltaTime) {
    if (_physics3DWorld) _physics3DWorld->stepSimulate(deltaTime);
    if (_navMesh) _navMesh->update(deltaTime);
}

void Scene::setNavMesh(NavMesh* navMesh) { _navMesh = navMesh; }

void Scene::setNavMeshDebugCamera(Camera* camera) { _navMeshDebugCamera = camera; }

void Scene::setPhysics3DWorld(Physics3DWorld* world) { _physics3DWorld = world; }

void Scene::setPhysics3DDebugCamera(Camera* camera) { _physics3DDebugCamera = camera; }

// Adding a camera already in the list does nothing. A new one marks the list for sorting at the
// next getCameras.
void Scene::addCamera(Camera* camera) {
    if (std::find(_cameras.begin(), _cameras.end(), camera) != _cameras.end()) return;
    _cameras.push_back(camera);
    _cameraOrderDirty = true;
}

// Removing a camera leaves the rest in sorted order, so the list is not marked for sorting.
void Scene::removeCamera(Camera* camera) {
    auto found = std::find(_cameras.begin(), _cameras.end(), camera);
    if (found != _cameras.end()) _cameras.erase(found);
}

}  // namespace engine
