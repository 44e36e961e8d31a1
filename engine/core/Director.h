#pragma once
// The process-wide director: owner of the scheduler and the event dispatcher, keeper of the
// matrix stacks and the projection, and the converter from view to GL coordinates.
//
// INTERIM: this is a minimal stand-in for the full director (frame loop, scene stack, action
// manager, renderer, texture cache, statistics). It carries only the parts the scheduler,
// the events and the node tree need, with the same names and behaviour, so the full director
// can replace it without changes to its callers. attachView stands in for receiving the
// platform's GL view, and runWithScene enters the scene at once instead of at the next frame.
//
// While it exists it is the GL layer's DirectorServices: programs read its matrices for their
// built-in uniforms and drawing code adds to its renderer's counters.
//
// Main thread only.

#include "engine/core/Geometry.h"
#include "engine/core/Mat4.h"
#include "engine/core/Ref.h"
#include "engine/core/Vec2.h"
#include "engine/renderer/DirectorServices.h"

#include <vector>

namespace engine {

class ActionManager;
class EventDispatcher;
class Renderer;
class TextureCache;
class Scene;
class Scheduler;

class Director : public Ref, private DirectorServices {
  public:
    enum class MatrixStackType {
        MATRIX_STACK_MODELVIEW = 0,
        MATRIX_STACK_PROJECTION = 1,
        MATRIX_STACK_TEXTURE = 2
    };
    enum class Projection { _2D = 0, _3D = 1, CUSTOM = 2, DEFAULT = _3D };

    // The shared director, made on the first call.
    static Director* getInstance();
    // Destroys the shared director if there is one; the next getInstance makes a new one.
    static void destroyInstance();

    Scheduler* getScheduler() const { return _scheduler; }
    // Steps every action once per frame, before the other per-frame callbacks.
    ActionManager* getActionManager() const { return _actionManager; }
    EventDispatcher* getEventDispatcher() const { return _eventDispatcher; }
    // The renderer nodes add their render commands to; its GL buffers exist once it has been
    // given the GL view (Renderer::initGLView).
    Renderer* getRenderer() const { return _renderer; }
    // The one texture cache; its asynchronous loads are collected by this director's scheduler.
    TextureCache* getTextureCache() const { return _textureCache; }
    // The scene drawn every frame, or null.
    Scene* getRunningScene() const { return _runningScene; }

    // Stand-in for receiving the GL view: takes designSize as the window size, applies the
    // projection and enables the event dispatcher.
    void attachView(const Size& designSize);

    // Stand-in for starting the first scene: the scene becomes the running scene at once and
    // enters (onEnter, then onEnterTransitionDidFinish); a previous running scene exits and is
    // cleaned up first. Null leaves no scene running.
    void runWithScene(Scene* scene);

    // The window size in design points.
    const Size& getWinSize() const { return _winSizeInPoints; }

    // Sets the projection matrix for the window size (2D: orthographic; 3D: perspective of 60
    // degrees from the default eye distance) and resets the model-view matrix. Custom leaves
    // both matrices alone.
    void setProjection(Projection projection);
    Projection getProjection() const { return _projection; }
    // Eye distance of the default 3D camera: window height / 1.1566.
    float getDefaultEyeZ() const;

    // Matrix stacks: push duplicates the top, pop drops it, load replaces it.
    void pushMatrix(MatrixStackType type);
    void popMatrix(MatrixStackType type);
    void loadIdentityMatrix(MatrixStackType type);
    void loadMatrix(MatrixStackType type, const Mat4& mat);
    const Mat4& getMatrix(MatrixStackType type) const;
    // Empties the stacks and pushes the identity on each.
    void resetMatrixStack() override;

    // View coordinates (origin top left, y down) to GL coordinates (origin bottom left, y up)
    // through the inverse of the current projection and model-view.
    Vec2 convertToGL(const Vec2& point) const;

  private:
    Director();
    ~Director() override;

    // DirectorServices
    Mat4 getProjectionMatrix() const override;
    Mat4 getModelViewMatrix() const override;
    unsigned int getTotalFrames() const override { return 0; }
    float getAnimationInterval() const override { return kAnimationInterval; }
    float getContentScaleFactor() const override { return 1.0f; }
    void addDrawnBatches(int batches, int vertices) override;

    // The frame loop's nominal interval until the frame driver arrives.
    static constexpr float kAnimationInterval = 1.0f / 60.0f;

    std::vector<Mat4>* stackFor(MatrixStackType type);

    Scheduler* _scheduler = nullptr;              // owned
    ActionManager* _actionManager = nullptr;      // owned
    EventDispatcher* _eventDispatcher = nullptr;  // owned
    Renderer* _renderer = nullptr;                // owned
    TextureCache* _textureCache = nullptr;        // owned; its loader thread ends first
    Scene* _runningScene = nullptr;               // retained
    Size _winSizeInPoints;
    Projection _projection = Projection::DEFAULT;
    std::vector<Mat4> _modelViewMatrixStack;
    std::vector<Mat4> _projectionMatrixStack;
    std::vector<Mat4> _textureMatrixStack;
};

}  // namespace engine
