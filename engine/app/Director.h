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
// While it exists it is the lower layers' DirectorServices (programs read its matrices for
// their built-in uniforms, drawing code adds to its renderer's counters, touches convert their
// points through it) and the scene layer's SceneServices (nodes take their scheduler, action
// manager and dispatcher from it); its renderer is the group commands' default renderer and
// the platform's Device draws system-font text. Make it before the first node.
//
// Main thread only.

#include "engine/core/DirectorServices.h"
#include "engine/core/Geometry.h"
#include "engine/core/Mat4.h"
#include "engine/core/Ref.h"
#include "engine/core/Vec2.h"
#include "engine/scene/SceneServices.h"

#include <vector>

namespace engine {

class ActionManager;
class EventDispatcher;
class Renderer;
class TextureCache;
class Scene;
class Scheduler;

class Director : public Ref, private DirectorServices, private SceneServices {
  public:
    using MatrixStackType = SceneServices::MatrixStackType;
    using Projection = SceneServices::Projection;

    // The shared director, made on the first call.
    static Director* getInstance();
    // Destroys the shared director if there is one; the next getInstance makes a new one.
    static void destroyInstance();

    Scheduler* getScheduler() const override { return _scheduler; }
    // Steps every action once per frame, before the other per-frame callbacks.
    ActionManager* getActionManager() const override { return _actionManager; }
    EventDispatcher* getEventDispatcher() const override { return _eventDispatcher; }
    // The renderer nodes add their render commands to; its GL buffers exist once it has been
    // given the GL view (Renderer::initGLView).
    Renderer* getRenderer() const override { return _renderer; }
    // The one texture cache; its asynchronous loads are collected by this director's scheduler.
    TextureCache* getTextureCache() const { return _textureCache; }
    // The scene drawn every frame, or null.
    Scene* getRunningScene() const override { return _runningScene; }

    // Stand-in for receiving the GL view: takes designSize as the window size, applies the
    // projection and enables the event dispatcher.
    void attachView(const Size& designSize);

    // Stand-in for starting the first scene: the scene becomes the running scene at once and
    // enters (onEnter, then onEnterTransitionDidFinish); a previous running scene exits and is
    // cleaned up first. Null leaves no scene running.
    void runWithScene(Scene* scene);

    // The window size in design points.
    const Size& getWinSize() const override { return _winSizeInPoints; }

    // Sets the projection matrix for the window size (2D: orthographic; 3D: perspective of 60
    // degrees from the default eye distance) and resets the model-view matrix. Custom leaves
    // both matrices alone.
    void setProjection(Projection projection);
    Projection getProjection() const override { return _projection; }
    // Eye distance of the default 3D camera: window height / 1.1566.
    float getDefaultEyeZ() const override;

    // Matrix stacks: push duplicates the top, pop drops it, load replaces it.
    void pushMatrix(MatrixStackType type) override;
    void popMatrix(MatrixStackType type) override;
    void loadIdentityMatrix(MatrixStackType type);
    void loadMatrix(MatrixStackType type, const Mat4& mat) override;
    const Mat4& getMatrix(MatrixStackType type) const override;
    // Empties the stacks and pushes the identity on each.
    void resetMatrixStack() override;

    // View coordinates (origin top left, y down) to GL coordinates (origin bottom left, y up)
    // through the inverse of the current projection and model-view.
    Vec2 convertToGL(const Vec2& point) const override;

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
    EventListenerRegistry* getEventListenerRegistry() const override;
    // SceneServices
    void onDesignResolutionChanged(const Size& designSize) override;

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
