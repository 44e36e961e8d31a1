#pragma once
// The root of a node tree the director runs. A scene lists the cameras that have entered it
// and makes one default camera of its own, added as its first child.
//
// INTERIM: this carries what the node tree, the director stand-in and the event dispatcher
// need (the camera list and the default camera). Rendering through the cameras, the
// projection-change listener and the physics and navigation hooks come with the full scene,
// which replaces this class under the same names.
//
// Main thread only.

#include "engine/scene/Node.h"

#include <string>
#include <vector>

namespace engine {

class Camera;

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

    // Used by cameras as they enter, leave and change depth.
    void addCamera(Camera* camera);
    void removeCamera(Camera* camera);
    void setCameraOrderDirty() { _cameraOrderDirty = true; }

  protected:
    Scene();
    ~Scene() override = default;

    std::vector<Camera*> _cameras;     // not retained: cameras add and remove themselves
    Camera* _defaultCamera = nullptr;  // held as a child
    bool _cameraOrderDirty = true;
};

}  // namespace engine
