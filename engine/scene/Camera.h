#pragma once
// A camera: the node a scene is rendered through. Each camera has a flag; a node is drawn by
// the cameras whose flag shares a bit with its camera mask. A scene keeps the cameras that
// have entered it and renders through them in ascending render order.
//
// Before its pass a camera clears its background with its brush (a depth brush of depth 1 by
// default). A camera without a frame buffer of its own draws into the default frame buffer,
// over the default viewport the GL view set; one with a frame buffer draws into it, over a
// viewport given in fractions of that buffer's size. The game's cameras all draw to the
// screen.
//
// Main thread only; the visiting camera is a global of the render loop.

#include "engine/core/Mat4.h"
#include "engine/core/RefPtr.h"
#include "engine/core/Vec2.h"
#include "engine/core/Vec3.h"
#include "engine/core/Viewport.h"
#include "engine/scene/Node.h"

#include <cstdint>

namespace engine {

class CameraBackgroundBrush;
class Scene;
namespace experimental {
class FrameBuffer;
}

class Camera : public Node {
  public:
    // The flag of the default camera, and the default camera mask of nodes.
    static constexpr unsigned short DEFAULT_FLAG = 1;
    // The frame-buffer byte of the render order for cameras that draw to the screen.
    static constexpr int DEFAULT_FRAME_BUFFER_ORDER = 127;

    // A new autoreleased camera of depth 0 with the default projection; null when it cannot
    // be allocated.
    static Camera* create();

    // The running scene's default camera, or null without a running scene.
    static Camera* getDefaultCamera();

    // Sets the projection from the director's window size and projection kind (2D:
    // orthographic over the window; 3D: perspective of 60 degrees from the default eye
    // distance, looking at the window's centre). Other kinds change nothing.
    bool initDefault();
    // Turns the camera to face target, with up as the upward direction; the position stays.
    virtual void lookAt(const Vec3& target, const Vec3& up = Vec3(0.0f, 1.0f, 0.0f));

    const Mat4& getProjectionMatrix() const { return _projection; }
    // World to camera: the inverse of the camera's node-to-world matrix.
    const Mat4& getViewMatrix() const;
    // projection × view.
    const Mat4& getViewProjectionMatrix() const;

    // World point to screen point (window points, origin bottom left).
    Vec2 project(const Vec3& worldPoint) const;
    // Screen point with a depth (-1 near, 1 far) to world point.
    Vec3 unproject(const Vec3& screenPoint) const;
    // The distance in front of the camera of the transform's origin.
    float getDepthInView(const Mat4& transform) const;

    // The camera being rendered (or walked by touch delivery), null outside those.
    static Camera* getVisitingCamera() { return _visitingCamera; }
    // Also hands the renderer the camera's view (RenderView), or clears it for null.
    static void setVisitingCamera(Camera* camera);

    // The pixels of the screen that cameras without a frame buffer draw into; the GL view sets
    // it whenever its viewport changes.
    static const Viewport& getDefaultViewport() { return _defaultViewport; }
    static void setDefaultViewport(const Viewport& viewport) { _defaultViewport = viewport; }

    unsigned short getCameraFlag() const { return _cameraFlag; }
    void setCameraFlag(unsigned short flag) { _cameraFlag = flag; }

    // The brush that clears the background before the camera's pass (retained); null clears
    // nothing.
    void setBackgroundBrush(CameraBackgroundBrush* clearBrush);
    CameraBackgroundBrush* getBackgroundBrush() const { return _clearBrush.get(); }
    // Clears the background with the brush, when there is one.
    void clearBackground();
    // The frame buffer the camera draws into (retained); null is the default one. Changing
    // it re-sorts the scene's cameras (the buffer is part of the render order).
    void setFrameBufferObject(experimental::FrameBuffer* frameBuffer);
    experimental::FrameBuffer* getFrameBufferObject() const { return _frameBuffer.get(); }
    // The camera's viewport in fractions of its frame buffer's size, (0, 0, 1, 1) at first;
    // without a frame buffer the default viewport applies instead.
    void setViewport(const Viewport& viewport) { _viewport = viewport; }
    const Viewport& getViewport() const { return _viewport; }

    // Binds the camera's frame buffer (or the default one) and sets the GL viewport: the
    // default viewport, or the camera's fractions of its frame buffer.
    void apply();
    void applyFrameBufferObject();
    void applyViewport();

    // Lower depths render first; changing it re-sorts the scene's cameras.
    int8_t getDepth() const { return _depth; }
    void setDepth(int8_t depth);

    // depth + 256 × the frame buffer's id byte (127 without a frame buffer, so cameras with
    // a buffer of a lower id draw first); scenes sort their cameras by it.
    int getRenderOrder() const;

    // Moves the camera into s's camera list (out of its old scene's); null takes it out.
    void setScene(Scene* scene);

    // Joins the scene it is in, then enters as a node.
    void onEnter() override;
    // Leaves its scene's camera list, then exits as a node.
    void onExit() override;
    using Node::visit;
    // Notes whether the camera moved since the last visit, then visits as a node.
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    // Whether the camera moved during this frame's visit.
    bool isViewProjectionUpdated() const { return _viewProjectionUpdated; }

  protected:
    Camera();
    ~Camera() override;

    static Camera* _visitingCamera;
    static Viewport _defaultViewport;

    Scene* _scene = nullptr;  // not retained: the scene lists the camera, not the reverse
    Mat4 _projection;
    mutable Mat4 _view;
    mutable Mat4 _viewInv;
    mutable Mat4 _viewProjection;
    mutable bool _viewProjectionDirty = true;
    bool _viewProjectionUpdated = false;
    unsigned short _cameraFlag = DEFAULT_FLAG;
    RefPtr<CameraBackgroundBrush> _clearBrush;
    Viewport _viewport;                              // fractions of the frame buffer
    RefPtr<experimental::FrameBuffer> _frameBuffer;  // null: the default one
    int8_t _depth = -1;
};

}  // namespace engine
