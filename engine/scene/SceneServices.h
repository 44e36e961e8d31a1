#pragma once
// What the scene layer needs from the director: the services a node is given when it is made
// (scheduler, action manager, event dispatcher), the renderer nodes draw into, the model-view
// matrix stack their visits push, the running scene and the window's size and projection.
//
// The director implements this and installs itself (install) when it starts, and removes
// itself (install(nullptr)) when it goes. There is no stand-in: a node made while no director
// runs is a misuse of the engine (the program and the tests make the director first), caught
// by an assertion with a log line.
//
// Main thread only.

#include "engine/core/Geometry.h"
#include "engine/core/Mat4.h"

namespace engine {

class ActionManager;
class EventDispatcher;
class GLView;
class Renderer;
class Scene;
class Scheduler;
class TextureCache;

class SceneServices {
  public:
    enum class MatrixStackType {
        MATRIX_STACK_MODELVIEW = 0,
        MATRIX_STACK_PROJECTION = 1,
        MATRIX_STACK_TEXTURE = 2
    };
    enum class Projection { _2D = 0, _3D = 1, CUSTOM = 2, DEFAULT = _3D };

    virtual ~SceneServices() = default;

    virtual Scheduler* getScheduler() const = 0;
    virtual ActionManager* getActionManager() const = 0;
    virtual EventDispatcher* getEventDispatcher() const = 0;
    virtual Renderer* getRenderer() const = 0;
    // The texture cache sprites, sprite frames and sheets load their images through. By
    // default the one the director installs for fonts (FontTextureSource): the same cache.
    virtual TextureCache* getSceneTextureCache() const;
    // The scene drawn every frame, or null.
    virtual Scene* getRunningScene() const = 0;
    // The view frames are drawn into (not owned), or null; clipping widgets set its scissor
    // box through it.
    virtual GLView* getOpenGLView() const { return nullptr; }
    // Dots per inch of the screen (the platform's answer); 160 when nothing better is known.
    virtual int getScreenDPI() const { return 160; }

    // The window size in design points.
    virtual const Size& getWinSize() const = 0;
    virtual Projection getProjection() const = 0;
    // Eye distance of the default 3D camera.
    virtual float getDefaultEyeZ() const = 0;

    // Matrix stacks: push duplicates the top, pop drops it, load replaces it.
    virtual void pushMatrix(MatrixStackType type) = 0;
    virtual void popMatrix(MatrixStackType type) = 0;
    virtual void loadMatrix(MatrixStackType type, const Mat4& mat) = 0;
    virtual const Mat4& getMatrix(MatrixStackType type) const = 0;

    // The GL view's design size changed (new frame size, design size or policy): the window
    // size follows it. Nothing by default.
    virtual void onDesignResolutionChanged(const Size& designSize) { (void)designSize; }
    // What the running scene's default camera culls against, in window points: the GL view's
    // visible rectangle, or the whole window without a view.
    virtual Rect getCullingRect() const { return Rect(Vec2::ZERO, getWinSize()); }
    // The device's accelerometer, switched by layers that listen to it. Nothing by default.
    virtual void setAccelerometerEnabled(bool enabled) { (void)enabled; }
    virtual void setAccelerometerInterval(float seconds) { (void)seconds; }

    // The installed services, or null while no director runs.
    static SceneServices* get();
    // Installs `services` (not owned); nullptr removes them.
    static void install(SceneServices* services);
};

}  // namespace engine
