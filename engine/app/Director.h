#pragma once
// The single frame driver of the engine: owner of the scheduler, the action manager, the
// event dispatcher, the renderer, the texture cache, the debug console, the matrix stacks and
// the scene stack. It decides which scene runs, and once per display refresh (mainLoop, called
// by the platform's frame driver) it advances time, ticks the scheduler, renders the running
// scene, presents the frame and drains the autorelease pool.
//
// The concrete director is DisplayLinkDirector. It is the lower layers' DirectorServices
// (programs read its matrices and frame time, drawing code adds to its counters, touches
// convert their points through it) and the scene layer's SceneServices (nodes take their
// scheduler, action manager and dispatcher from it); its renderer is the group commands'
// default renderer and the platform's Device draws system-font text. Make it before the first
// node.
//
// Main thread only.

#include "engine/core/DirectorServices.h"
#include "engine/core/Geometry.h"
#include "engine/core/Mat4.h"
#include "engine/core/Ref.h"
#include "engine/core/RefPtr.h"
#include "engine/core/Vec2.h"
#include "engine/core/Vector.h"
#include "engine/scene/SceneServices.h"

#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace engine {

class ActionManager;
class Console;
class EventCustom;
class EventDispatcher;
class GLView;
class LabelAtlas;
class Node;
class Renderer;
class TextureCache;
class Scene;
class Scheduler;

namespace experimental {
class FrameBuffer;
}

class Director : public Ref, private DirectorServices, private SceneServices {
  public:
    using MatrixStackType = SceneServices::MatrixStackType;
    using Projection = SceneServices::Projection;

    static constexpr const char* EVENT_PROJECTION_CHANGED = "director_projection_changed";
    static constexpr const char* EVENT_AFTER_DRAW = "director_after_draw";
    static constexpr const char* EVENT_AFTER_VISIT = "director_after_visit";
    static constexpr const char* EVENT_BEFORE_UPDATE = "director_before_update";
    static constexpr const char* EVENT_AFTER_UPDATE = "director_after_update";
    static constexpr const char* EVENT_RESET = "director_reset";

    // The animation interval while paused: four frames a second.
    static constexpr float kPausedAnimationInterval = 0.25f;

    // The shared director (a DisplayLinkDirector), made and initialised on the first call.
    static Director* getInstance();
    // Releases the shared director if there is one; the next getInstance makes a new one.
    static void destroyInstance();

    // Reads the "engine.*" settings and makes the services; true on success.
    virtual bool init();

    Scheduler* getScheduler() const override { return _scheduler.get(); }
    ActionManager* getActionManager() const override { return _actionManager.get(); }
    EventDispatcher* getEventDispatcher() const override { return _eventDispatcher.get(); }
    Renderer* getRenderer() const override { return _renderer.get(); }
    TextureCache* getTextureCache() const { return _textureCache.get(); }
    Console* getConsole() const { return _console.get(); }
    // The scene drawn every frame, or null.
    Scene* getRunningScene() const override { return _runningScene.get(); }

    // The platform view: retained; its design size becomes the window size. With its GL
    // context ready, the GPU information is gathered, the renderer gets its buffers and the
    // default frame buffer is taken from the current binding.
    void setOpenGLView(GLView* openGLView);
    GLView* getOpenGLView() const override { return _openGLView.get(); }

    // Seconds between frames; an interval below one display refresh counts as one refresh.
    float getAnimationInterval() const override { return _animationInterval; }
    virtual void setAnimationInterval(float interval) = 0;
    // Starts drawing frames; the first frame after it has a delta time of 0.
    virtual void startAnimation() = 0;
    // No frame is drawn (nor the pool drained) until startAnimation.
    virtual void stopAnimation() = 0;
    // One frame: what the platform's frame driver calls once per refresh.
    virtual void mainLoop() = 0;

    // Who turns the animation interval into the display link's frame interval (the
    // application); told at every startAnimation. None by default.
    using AnimationIntervalListener = std::function<void(float seconds)>;
    void setAnimationIntervalListener(AnimationIntervalListener listener) {
        _animationIntervalListener = std::move(listener);
    }

    // Draws one frame in the documented order (see Director.cpp).
    void drawScene();

    // Seconds since the previous frame, as the frame clock tells them.
    float getDeltaTime() const { return _deltaTime; }

    // Where frame times come from: the clock of the run loop that drives the frames, which
    // the application installs (Application::connectFrameDriver); the steady clock when none
    // is set. Driven by a loop in virtual time, every delta is a whole number of the loop's
    // refreshes, so a headless run is the same frame by frame on any machine. The next delta
    // counts from the moment the clock is set.
    using FrameClock = std::function<std::chrono::steady_clock::time_point()>;
    void setFrameClock(FrameClock clock);
    unsigned int getTotalFrames() const override { return _totalFrames; }

    // Scene stack. runWithScene starts the first scene; replaceScene swaps the top (the old
    // scene is cleaned up at the switch); pushScene suspends the running scene under a new one
    // and popScene goes back to it (popping the last scene ends the director). The switch
    // happens at the next frame's drawing. Null scenes are refused with a log line.
    void runWithScene(Scene* scene);
    void replaceScene(Scene* scene);
    void pushScene(Scene* scene);
    void popScene();
    void popToRootScene();
    // Pops until `level` scenes remain; level 0 ends the director.
    void popToSceneStackLevel(int level);
    // Makes the pending scene the running one now (step 5 of drawScene).
    void setNextScene();
    bool isSendCleanupToScene() const { return _sendCleanupToScene; }
    // Scenes on the stack, bottom first.
    const Vector<Scene*>& getSceneStack() const { return _scenesStack; }

    // The scheduler stands still while paused; frames are still drawn at 4 a second.
    void pause();
    // Back to the interval from before the pause; the next frame's delta time is 0.
    void resume();
    bool isPaused() const { return _paused; }

    // The next main-loop call purges the director.
    void end() { _purgeDirectorInNextLoop = true; }
    // Leaves the running scene, empties the scene stack and the scheduler, and ends the
    // engine's caches and services (see Director.cpp for the order).
    void reset();
    // reset, then ends the GL view and releases the director.
    void purgeDirector();

    // The window size in design points (the GL view's design resolution).
    const Size& getWinSize() const override { return _winSizeInPoints; }
    Size getWinSizeInPixels() const;
    // The GL view's visible area; zero without a view.
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;

    float getContentScaleFactor() const override { return _contentScaleFactor; }
    void setContentScaleFactor(float scaleFactor);

    // Blending one / one-minus-source-alpha, depth test off, and the current projection.
    void setGLDefaultValues();
    // Sets the projection and model-view matrices for the window size (2D: orthographic; 3D:
    // perspective of 60 degrees from getDefaultEyeZ, far plane eye + h / 2; custom: left
    // alone), then tells the GL state cache and dispatches "director_projection_changed".
    void setProjection(Projection projection);
    Projection getProjection() const override { return _projection; }
    // Eye distance of the default 3D camera: window height / 1.1566.
    float getDefaultEyeZ() const override;
    // The far plane of the 3D projection: eye distance + window height / 2.
    float getZFar() const;

    // Matrix stacks: push duplicates the top, pop drops it (the bottom matrix stays), load
    // replaces it.
    void pushMatrix(MatrixStackType type) override;
    void popMatrix(MatrixStackType type) override;
    void loadIdentityMatrix(MatrixStackType type);
    void loadMatrix(MatrixStackType type, const Mat4& mat) override;
    void multiplyMatrix(MatrixStackType type, const Mat4& mat);
    const Mat4& getMatrix(MatrixStackType type) const override;
    // Empties the stacks and pushes the identity on each; resetMatrixStack is its alias.
    void initMatrixStack();
    void resetMatrixStack() override { initMatrixStack(); }
    // projection top × model-view top.
    Mat4 getGLToClipTransform() const;

    // View coordinates (origin top left, y down) to GL coordinates (origin bottom left, y up)
    // through the current projection and model-view, and back.
    Vec2 convertToGL(const Vec2& point) const override;
    Vec2 convertToUI(const Vec2& point) const;

    // Frame statistics: three lines in the bottom-left corner of the visible area, from the
    // bottom: frame rate and seconds per frame, GL draw calls, GL vertices.
    void setDisplayStats(bool displayStats) { _displayStats = displayStats; }
    bool isDisplayStats() const { return _displayStats; }
    float getSecondsPerFrame() const { return _secondsPerFrame; }
    float getFrameRate() const { return _frameRate; }
    // The draw calls and vertices of the last frame, as the statistics saw them.
    unsigned long getShownDrawCalls() const;
    unsigned long getShownVertices() const;
    // The statistics labels; null until the first frame that shows them, or when the digits
    // image could not be decoded.
    LabelAtlas* getFPSLabel() const { return _FPSLabel.get(); }
    LabelAtlas* getDrawnBatchesLabel() const { return _drawnBatchesLabel.get(); }
    LabelAtlas* getDrawnVerticesLabel() const { return _drawnVerticesLabel.get(); }

    // Drawn over every scene when set; retained.
    void setNotificationNode(Node* node);
    Node* getNotificationNode() const { return _notificationNode.get(); }

  protected:
    Director();
    ~Director() override;

    void calculateDeltaTime();
    // The frame clock's time.
    std::chrono::steady_clock::time_point frameNow() const;
    void showStats();
    // (Re)makes the three statistics labels over the built-in digits image, keeping the texts
    // of labels that exist already.
    void createStatsLabel();
    void releaseStatsLabels();
    void calculateMPF();
    void restartDirector();
    void initTextureCache();
    void destroyTextureCache();
    // Whether the GL view's context is there to take GL calls.
    bool hasGLContext() const;

    bool _purgeDirectorInNextLoop = false;
    bool _restartDirectorInNextLoop = false;
    bool _invalid = false;
    float _animationInterval = 1.0f / 60.0f;
    float _oldAnimationInterval = 1.0f / 60.0f;
    bool _nextDeltaTimeZero = false;
    std::chrono::steady_clock::time_point _lastUpdate;
    FrameClock _frameClock;
    std::thread::id _engineThreadId;
    AnimationIntervalListener _animationIntervalListener;

  private:
    // DirectorServices
    Mat4 getProjectionMatrix() const override;
    Mat4 getModelViewMatrix() const override;
    void addDrawnBatches(int batches, int vertices) override;
    EventListenerRegistry* getEventListenerRegistry() const override;
    // SceneServices
    void onDesignResolutionChanged(const Size& designSize) override;
    Rect getCullingRect() const override;
    int getScreenDPI() const override;
    void setAccelerometerEnabled(bool enabled) override;
    void setAccelerometerInterval(float seconds) override;

    void setDefaultValues();
    std::vector<Mat4>* stackFor(MatrixStackType type);
    void dispatchDirectorEvent(EventCustom* event);

    std::vector<Mat4> _modelViewMatrixStack;
    std::vector<Mat4> _projectionMatrixStack;
    std::vector<Mat4> _textureMatrixStack;
    // The services are made by init and let go by the destructor in an order of its own.
    RefPtr<Scheduler> _scheduler;
    RefPtr<ActionManager> _actionManager;
    RefPtr<EventDispatcher> _eventDispatcher;
    std::unique_ptr<EventCustom> _eventProjectionChanged;
    std::unique_ptr<EventCustom> _eventAfterDraw;
    std::unique_ptr<EventCustom> _eventAfterVisit;
    std::unique_ptr<EventCustom> _eventBeforeUpdate;
    std::unique_ptr<EventCustom> _eventAfterUpdate;
    std::unique_ptr<EventCustom> _eventResetDirector;
    float _deltaTime = 0.0f;
    RefPtr<GLView> _openGLView;
    RefPtr<TextureCache> _textureCache;  // its loader thread ends before it goes
    bool _displayStats = false;
    float _accumDt = 0.0f;
    float _frameRate = 0.0f;
    bool _paused = false;
    unsigned int _totalFrames = 0;
    float _secondsPerFrame = 1.0f;
    RefPtr<Scene> _runningScene;
    Scene* _nextScene = nullptr;  // held by the scene stack
    bool _sendCleanupToScene = false;
    Vector<Scene*> _scenesStack;
    Projection _projection = Projection::DEFAULT;
    Size _winSizeInPoints;
    float _contentScaleFactor = 1.0f;
    RefPtr<Node> _notificationNode;
    std::unique_ptr<Renderer> _renderer;
    RefPtr<experimental::FrameBuffer> _defaultFBO;
    std::unique_ptr<Console> _console;
    bool _isStatusLabelUpdated = true;
    RefPtr<LabelAtlas> _FPSLabel;
    RefPtr<LabelAtlas> _drawnBatchesLabel;
    RefPtr<LabelAtlas> _drawnVerticesLabel;
};

// The director driven by the platform's display link.
class DisplayLinkDirector : public Director {
  public:
    DisplayLinkDirector() = default;

    void mainLoop() override;
    void setAnimationInterval(float interval) override;
    void startAnimation() override;
    void stopAnimation() override;

    // Whether frames are stopped.
    bool isInvalid() const { return _invalid; }
};

}  // namespace engine
