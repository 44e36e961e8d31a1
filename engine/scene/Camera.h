#pragma once
// A camera: the node a scene is rendered through. Each camera has a flag; a node is drawn by
// the cameras whose flag shares a bit with its camera mask. A scene keeps the cameras that
// have entered it and renders through them in ascending render order.
//
// INTERIM: this carries what the node tree and the event dispatcher need (the flag, the
// depth and render order, registration with the scene, the camera being visited). The
// projection, view matrices, background brushes and frame buffers come with the full camera,
// which replaces this class under the same names.
//
// Main thread only; the visiting camera is a global of the render loop.

#include "engine/scene/Node.h"

#include <cstdint>

namespace engine {

class Scene;

class Camera : public Node {
public:
    // The flag of the default camera, and the default camera mask of nodes.
    static constexpr unsigned short DEFAULT_FLAG = 1;
    // The frame-buffer byte of the render order for cameras that draw to the screen.
    static constexpr int DEFAULT_FRAME_BUFFER_ORDER = 127;

    // A new autoreleased camera of depth 0; null when it cannot be allocated.
    static Camera* create();

    // The camera being rendered (or walked by touch delivery), null outside those.
    static Camera* getVisitingCamera() { return _visitingCamera; }
    static void setVisitingCamera(Camera* camera) { _visitingCamera = camera; }

    unsigned short getCameraFlag() const { return _cameraFlag; }
    void setCameraFlag(unsigned short flag) { _cameraFlag = flag; }

    // Lower depths render first; changing it re-sorts the scene's cameras.
    int8_t getDepth() const { return _depth; }
    void setDepth(int8_t depth);

    // depth + 256 × the frame buffer's order byte; scenes sort their cameras by it.
    int getRenderOrder() const;

    // Moves the camera into s's camera list (out of its old scene's); null takes it out.
    void setScene(Scene* scene);

    // Joins the scene it is in, then enters as a node.
    void onEnter() override;
    // Leaves its scene's camera list, then exits as a node.
    void onExit() override;

protected:
    Camera() = default;
    ~Camera() override;

    static Camera* _visitingCamera;

    Scene* _scene = nullptr;  // not retained: the scene lists the camera, not the reverse
    unsigned short _cameraFlag = DEFAULT_FLAG;
    int8_t _depth = -1;
};

}  // namespace engine
