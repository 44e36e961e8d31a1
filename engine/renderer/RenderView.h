#pragma once
// What the renderer knows of the camera being visited: the renderer never sees a camera or a
// scene, it is handed this record instead. The camera layer sets it whenever a camera starts
// or stops being the visiting one (Camera::setVisitingCamera); 3D commands take their depth
// from its view matrix and the renderer culls against it.
//
// The visiting view is a global of the render loop, like the visiting camera it mirrors.
// Main thread only.

#include "engine/core/Geometry.h"
#include "engine/core/Mat4.h"

namespace engine {

class RenderView {
  public:
    // World to camera.
    Mat4 viewMatrix;
    // Projection × view: world to clip space.
    Mat4 viewProjectionMatrix;
    // What the camera shows, in window points (the whole design area).
    Rect visibleRect;
    // The visiting camera's flag.
    unsigned short cameraFlag = 0;
    // Whether nodes outside the view are culled: only the running scene's default camera
    // culls.
    bool culls = false;

    // The distance in front of the camera of the transform's origin.
    float getDepthInView(const Mat4& transform) const;
    // World point to window point (origin bottom left) across the visible rectangle.
    Vec2 project(const Vec3& worldPoint) const;

    // The view of the camera being visited, or null while none is.
    static const RenderView* getVisiting();
    // Copies `view` as the visiting view; null clears it.
    static void setVisiting(const RenderView* view);
    // A number that changes whenever a visiting view is set whose culling differs from the
    // last one's (view-projection, visible rectangle or culling switch): nodes that cache
    // their visibility recompute it only when the number moved or they did.
    static unsigned int getVisitingGeneration();
};

}  // namespace engine
