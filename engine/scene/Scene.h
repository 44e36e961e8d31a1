#pragma once
// The root of everything drawn in a frame. The director runs one scene at a time, steps its
// physics and navigation once a frame and renders it once a frame through every visible
// camera in render order. A scene makes one default camera of its own (its first child), keeps the
// list of cameras that have entered it, keeps the default camera when all children are removed, and
// re-initialises it when the director's projection changes.
//
// Main thread only.

#include "engine/core/RefPtr.h"
#include "engine/scene/Node.h"

#include <string>
#include <vector>

namespace engine {

class Camera;
class EventListenerCustom;
class NavMesh;
class Physics3DWorld;

class Scene : public Node {
  public:
    // A new autoreleased scene; null when it cannot be allocated or init fails.
    static Scene* create();

    // Takes the director's window size as the content size.
    bool init() override;

    // "<Scene | tag = %d>".
    std::string getDescription() const override;

    // The cameras in the scene, sorted (stably) by ascending render order when that order
    // changed; cameras of equal order stay in the order they entered.
    const std::vector<Camera*>& getCameras();
    Camera* getDefaultCamera() const { return _defaultCamera; }

    // Removes every child but keeps the default camera: it leaves and is added back.
    void removeAllChildren() override;

    // Draws the tree once per visible camera: each pass loads the camera's view-projection,
    // applies its frame buffer and viewport, clears its background and renders (with the
    // navigation mesh's debug view in the pass of its debug camera); then the physics debug
    // view, if any; then the default frame buffer is bound again.
    virtual void render(Renderer* renderer);

    // Steps the physics world and then the navigation mesh, each when there is one.
    void stepPhysicsAndNavigation(float deltaTime);

    // A physics world to step and debug-draw (retained; null removes it), and the camera whose
    // view the debug drawing uses (retained; without one, the default-flag camera of the
    // frame's passes; with neither, the debug view is not drawn).
    void setPhysics3DWorld(Physics3DWorld* world);
    Physics3DWorld* getPhysics3DWorld() const { return _physics3DWorld.get(); }
    void setPhysics3DDebugCamera(Camera* camera);

    // A navigation mesh to update and debug-draw (retained; null removes it), and the camera
    // in whose pass its debug view is drawn (retained; without one, or while that camera is
    // not a visible camera of this scene, the debug view is not drawn).
    void setNavMesh(NavMesh* navMesh);
    NavMesh* getNavMesh() const { return _navMesh.get(); }
    void setNavMeshDebugCamera(Camera* camera);
    Camera* getNavMeshDebugCamera() const { return _navMeshDebugCamera.get(); }

    // Used by cameras as they enter, leave and change depth.
    void addCamera(Camera* camera);
    void removeCamera(Camera* camera);
    void setCameraOrderDirty() { _cameraOrderDirty = true; }

  protected:
    Scene();
    ~Scene() override;

    void onProjectionChanged();

    std::vector<Camera*> _cameras;     // not retained: cameras add and remove themselves
    Camera* _defaultCamera = nullptr;  // held as a child
    bool _cameraOrderDirty = true;
    RefPtr<EventListenerCustom> _projectionChangedListener;
    RefPtr<Physics3DWorld> _physics3DWorld;
    RefPtr<Camera> _physics3DDebugCamera;
    RefPtr<NavMesh> _navMesh;
    RefPtr<Camera> _navMeshDebugCamera;
};

}  // namespace engine
