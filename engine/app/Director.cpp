/*
 * Runs the engine's one director. getInstance builds a DisplayLinkDirector on first use, and init
 * creates the scheduler, action manager, event dispatcher, texture cache, renderer and console,
 * then installs the director into the shared service hooks that the destructor uninstalls first.
 * Each frame, drawScene measures the delta time, polls input, steps the scheduler between the
 * before- and after-update events unless paused, clears, switches to any pending scene, renders,
 * then swaps buffers. The scene calls change the stack and set _nextScene; setNextScene makes the
 * switch during the next drawScene. DisplayLinkDirector's mainLoop performs a requested purge or
 * restart in place of a frame.
 */
#include "engine/app/Director.h"

#include "engine/app/Console.h"
#include "engine/app/StatsDigitsImage.h"
#include "engine/audio/AudioDevice.h"
#include "engine/core/AutoreleasePool.h"
#include "engine/core/Configuration.h"
#include "engine/core/EventCustom.h"
#include "engine/core/FileUtils.h"
#include "engine/core/NotificationCenter.h"
#include "engine/core/PoolManager.h"
#include "engine/core/Scheduler.h"
#include "engine/core/TaskPool.h"
#include "engine/core/UserDefault.h"
#include "engine/core/Vec4.h"
#include "engine/gl/GLStateCache.h"
#include "engine/log/Log.h"
#include "engine/platform/linux/Device.h"
#include "engine/platform/linux/SystemAudioDevice.h"
#include "engine/renderer/FrameBuffer.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/GroupCommand.h"
#include "engine/renderer/Image.h"
#include "engine/renderer/RenderState.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/SystemTextDrawer.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "engine/renderer/text/FontFNT.h"
#include "engine/renderer/text/FontFreeType.h"
#include "engine/renderer/text/FontTextureSource.h"
#include "engine/scene/ActionManager.h"
#include "engine/scene/AnimationCache.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/GLView.h"
#include "engine/scene/LabelAtlas.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/ui/TextFieldOverlay.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <new>

namespace engine {

namespace {

// Set by getInstance before init runs, so a getInstance call made from inside init returns this
// director instead of building a second one; the destructor clears it.
Director* s_sharedDirector = nullptr;

// The default camera sits this far from the design surface, relative to its height.
constexpr float kEyeZDivisor = 1.1566f;
constexpr float kFieldOfView = 60.0f;
constexpr float kNearPlane = 10.0f;
// The 2D projection keeps depths from -1024 to 1024 around the design surface.
constexpr float kOrthoDepth = 1024.0f;
// The scene stack rarely holds more than one scene.
constexpr int kSceneStackReserve = 15;
// One display refresh: the shortest interval the display link can keep.
constexpr float kRefreshInterval = 1.0f / 60.0f;
// Used when the configuration has no engine.fps or holds one that is not positive, giving an
// interval of 1/60 s.
constexpr double kDefaultFps = 60.0;

// Statistics smoothing, one per process like the labels' image.
float g_prevDeltaTime = 0.016f;
// Starts at 0, so the shown seconds-per-frame climbs toward the real value over the first frames.
float g_prevSecondsPerFrame = 0.0f;
// The counts last written to the labels; a label's text is rebuilt only when its count changes,
// and getShownDrawCalls and getShownVertices return these.
unsigned long g_prevCalls = 0;
unsigned long g_prevVerts = 0;
// The frame-rate label is rewritten at most once per 0.1 s of accumulated frame time, so it stays
// readable.
constexpr float kStatsRefreshSeconds = 0.1f;
// The texture cache's key of the statistics digits.
constexpr const char* kStatsDigitsKey = "/eng_fps_images";
// Points between the statistics lines (before the content scale).
constexpr float kStatsLineSpacing = 22.0f;

// Matching is exact: an empty, unknown or differently cased value ("2D") gives the 3D projection.
Director::Projection projectionFromSetting(const std::string& text) {
    if (text == "2d") return Director::Projection::_2D;
    if (text == "custom") return Director::Projection::CUSTOM;
    return Director::Projection::_3D;
}

}  // namespace

// The director is made lazily. If allocation fails, nullptr is returned and the next call tries
// again. The result of init is not checked.
Director* Director::getInstance() {
    if (!s_sharedDirector) {
        DisplayLinkDirector* director = new (std::nothrow) DisplayLinkDirector();
        if (!director) return nullptr;
        s_sharedDirector = director;
        director->init();
    }
    return s_sharedDirector;
}

// Does nothing when no director was made. It drops one reference; s_sharedDirector is cleared by
// the destructor, not here.
void Director::destroyInstance() {
    if (!s_sharedDirector) return;
    Director* director = s_sharedDirector;
    director->release();
}

Director::Director() = default;

// Order matters: the scheduler exists before initTextureCache hands it to the cache, and the
// renderer exists before it becomes GroupCommand's default.
bool Director::init() {
    setDefaultValues();

    _scenesStack.reserve(kSceneStackReserve);
    _lastUpdate = frameNow();

    _console = std::make_unique<Console>();
    _scheduler = RefPtr<Scheduler>::adopt(new Scheduler());
    _actionManager = RefPtr<ActionManager>::adopt(new ActionManager());
    // Actions step before every other per-frame callback.
    _scheduler->scheduleUpdate(_actionManager.get(), INT_MIN, false);

    _eventDispatcher = RefPtr<EventDispatcher>::adopt(new EventDispatcher());
    _eventAfterDraw = std::make_unique<EventCustom>(EVENT_AFTER_DRAW);
    _eventAfterDraw->setUserData(this);
    _eventAfterVisit = std::make_unique<EventCustom>(EVENT_AFTER_VISIT);
    _eventAfterVisit->setUserData(this);
    _eventBeforeUpdate = std::make_unique<EventCustom>(EVENT_BEFORE_UPDATE);
    _eventBeforeUpdate->setUserData(this);
    _eventAfterUpdate = std::make_unique<EventCustom>(EVENT_AFTER_UPDATE);
    _eventAfterUpdate->setUserData(this);
    _eventProjectionChanged = std::make_unique<EventCustom>(EVENT_PROJECTION_CHANGED);
    _eventProjectionChanged->setUserData(this);
    _eventResetDirector = std::make_unique<EventCustom>(EVENT_RESET);

    initTextureCache();
    initMatrixStack();
    _renderer = std::make_unique<Renderer>();
    RenderState::initialize();

    DirectorServices::install(this);
    SceneServices::install(this);
    GroupCommand::setDefaultRenderer(_renderer.get());
    SystemTextDrawer::install(&Device::getTextureDataForText);
    // A factory installed before the director is kept; the system device is only the fallback.
    if (!AudioDevice::factoryInstalled()) AudioDevice::installFactory(&SystemAudioDevice::create);
    return true;
}

void Director::setDefaultValues() {
    Configuration* conf = Configuration::getInstance();

    // For example, engine.fps 30 gives an interval of 1/30 ≈ 0.0333 s. A value of 0, a negative
    // value or NaN fails the test below, since !(NaN > 0) is true, and 60 is used instead.
    double fps = conf->getValue("engine.fps", Value(kDefaultFps)).asDouble();
    // No frame rate (or a negative one) would make an infinite or negative interval.
    if (!(fps > 0.0)) {
        log("Director: engine.fps %g is not a frame rate, %g used", fps, kDefaultFps);
        fps = kDefaultFps;
    }
    // Both intervals start equal, so the saved interval is meaningful even before the first pause.
    _oldAnimationInterval = _animationInterval = static_cast<float>(1.0 / fps);

    _displayStats = conf->getValue("engine.display_fps", Value(false)).asBool();

    _projection =
        projectionFromSetting(conf->getValue("engine.gl.projection", Value("3d")).asString());

    const std::string pixelFormat =
        conf->getValue("engine.texture.pixel_format_for_png", Value("rgba8888")).asString();
    // Any other value leaves Texture2D's current default alpha pixel format unchanged.
    if (pixelFormat == "rgba8888") {
        Texture2D::setDefaultAlphaPixelFormat(PixelFormat::RGBA8888);
    } else if (pixelFormat == "rgba4444") {
        Texture2D::setDefaultAlphaPixelFormat(PixelFormat::RGBA4444);
    } else if (pixelFormat == "rgba5551") {
        Texture2D::setDefaultAlphaPixelFormat(PixelFormat::RGB5A1);
    }

    Image::setPVRImagesHavePremultipliedAlpha(
        conf->getValue("engine.texture.pvrv2_has_alpha_premultiplied", Value(false)).asBool());
}

// Teardown runs in dependency order. Hooks are uninstalled, the scene leaves, the scheduler and
// dispatcher are emptied, and the owned objects are dropped. The dispatcher goes last among them.
Director::~Director() {
    // Nothing made while the director goes may find it.
    DirectorServices::install(nullptr);
    SceneServices::install(nullptr);
    GroupCommand::setDefaultRenderer(nullptr);
    FontTextureSource::install(nullptr);

    // The running scene leaves while the scheduler and the dispatcher it unschedules from
    // still exist.
    if (const RefPtr<Scene> outgoing = std::move(_runningScene)) {
        if (outgoing->isRunning()) {
            outgoing->onExitTransitionDidStart();
            outgoing->onExit();
        }
        outgoing->cleanup();
    }
    _nextScene = nullptr;
    _notificationNode = nullptr;
    ui::TextFieldOverlay::destroyInstance();
    _scenesStack.clear();

    // Runs before the scheduler is emptied and dropped, because the cache was built with that
    // scheduler.
    destroyTextureCache();
    _scheduler->unscheduleAll();
    _eventDispatcher->removeAllEventListeners();
    // The dispatcher outlives everything that may still take its listeners out.
    _scheduler = nullptr;
    _actionManager = nullptr;
    _defaultFBO = nullptr;

    _eventBeforeUpdate.reset();
    _eventAfterUpdate.reset();
    _eventAfterDraw.reset();
    _eventAfterVisit.reset();
    _eventProjectionChanged.reset();
    _eventResetDirector.reset();

    _renderer.reset();
    _console.reset();
    _eventDispatcher = nullptr;
    _openGLView = nullptr;

    // The shared pointer is cleared only if it still names this director.
    Configuration::destroyInstance();
    if (s_sharedDirector == this) s_sharedDirector = nullptr;
}

void Director::initTextureCache() {
    // The cache may be null when allocation fails; FontTextureSource then receives null, as it
    // does on teardown.
    _textureCache = RefPtr<TextureCache>::adopt(new (std::nothrow) TextureCache(_scheduler.get()));
    FontTextureSource::install(_textureCache.get());
}

void Director::destroyTextureCache() {
    if (!_textureCache) return;
    FontTextureSource::install(nullptr);
    // Blocks until the cache reports it has quit, before the director gives up its reference.
    _textureCache->waitForQuit();
    _textureCache = nullptr;
}

bool Director::hasGLContext() const { return _openGLView && _openGLView->isOpenGLReady(); }

// Does nothing when handed the same view. GPU information is gathered before the view is stored. A
// null view is stored and nothing else changes. A ready view also gets renderer GL setup and a
// default frame buffer. The statistics labels are rebuilt on the next showStats.
void Director::setOpenGLView(GLView* openGLView) {
    if (_openGLView == openGLView) return;
    const bool glReady = openGLView && openGLView->isOpenGLReady();
    if (glReady) {
        Configuration::getInstance()->gatherGPUInfo();
        Image::setTextureSupportFromConfiguration();
    }
    _openGLView = openGLView;
    if (!_openGLView) return;

    _winSizeInPoints = _openGLView->getDesignResolutionSize();
    _isStatusLabelUpdated = true;
    setGLDefaultValues();
    if (glReady) _renderer->initGLView();
    _eventDispatcher->setEnabled(true);
    if (glReady) {
        // The view's frame buffer is bound now: it becomes the default one.
        _defaultFBO = experimental::FrameBuffer::getOrCreateDefaultFBO(_openGLView.get());
        if (_defaultFBO) {
            const Size& frame = _openGLView->getFrameSize();
            // The frame size is truncated to whole pixels; for example, 1280.7 becomes 1280.
            _defaultFBO->setSize(static_cast<unsigned>(frame.width),
                                 static_cast<unsigned>(frame.height));
        }
    }
}

// Repeats the size part of setOpenGLView without touching GL setup or the frame buffer.
void Director::onDesignResolutionChanged(const Size& designSize) {
    _winSizeInPoints = designSize;
    _isStatusLabelUpdated = true;
    setGLDefaultValues();
}

// Falls back to the whole design surface at the origin when no view is set.
Rect Director::getCullingRect() const {
    if (_openGLView) return _openGLView->getVisibleRect();
    return Rect(Vec2::ZERO, _winSizeInPoints);
}

int Director::getScreenDPI() const { return Device::getDPI(); }

void Director::setAccelerometerEnabled(bool enabled) { Device::setAccelerometerEnabled(enabled); }

void Director::setAccelerometerInterval(float seconds) {
    Device::setAccelerometerInterval(seconds);
}

// ---- the frame ----

std::chrono::steady_clock::time_point Director::frameNow() const {
    // An injected clock, when one is set, replaces the steady clock for every frame time,
    // including the statistics.
    return _frameClock ? _frameClock() : std::chrono::steady_clock::now();
}

// _lastUpdate is re-read from the new clock, so the next delta is not measured across two
// different clocks.
void Director::setFrameClock(FrameClock clock) {
    _frameClock = std::move(clock);
    _lastUpdate = frameNow();
}

// For example, a last update at 1.000 s and now at 1.016 s give 0.016. A clock that runs backwards
// gives 0. The first frame after a start or resume is forced to 0.
void Director::calculateDeltaTime() {
    const auto now = frameNow();
    if (_nextDeltaTimeZero) {
        _deltaTime = 0.0f;
        _nextDeltaTimeZero = false;
    } else {
        _deltaTime = std::max(0.0f, std::chrono::duration<float>(now - _lastUpdate).count());
    }
    _lastUpdate = now;
}

void Director::dispatchDirectorEvent(EventCustom* event) { _eventDispatcher->dispatchEvent(event); }

// When paused, the scheduler is not stepped, but the delta is still measured and the scene still
// renders. The scene switch comes after the update and clear, so a scene replaced during the
// update is drawn this same frame.
void Director::drawScene() {
    calculateDeltaTime();

    if (_openGLView) _openGLView->pollInputEvents();

    if (!_paused) {
        dispatchDirectorEvent(_eventBeforeUpdate.get());
        _scheduler->update(_deltaTime);
        dispatchDirectorEvent(_eventAfterUpdate.get());
    }

    if (hasGLContext()) {
        // With a default frame buffer, the renderer clears through the frame buffers; otherwise it
        // clears itself and then every frame buffer.
        if (_defaultFBO) {
            _renderer->clearWithFrameBuffers();
        } else {
            _renderer->clear();
            experimental::FrameBuffer::clearAllFBOs();
        }
    }

    if (_nextScene) setNextScene();

    pushMatrix(MatrixStackType::MATRIX_STACK_MODELVIEW);

    if (_runningScene) {
        _runningScene->stepPhysicsAndNavigation(_deltaTime);
        _renderer->clearDrawStats();
        _runningScene->render(_renderer.get());
        dispatchDirectorEvent(_eventAfterVisit.get());
    }

    // Drawn after the scene with an identity parent transform, so it lies over every scene.
    if (_notificationNode) _notificationNode->visit(_renderer.get(), Mat4::IDENTITY, 0);

    // The editing text field lies over the whole game, as a native control over the view.
    if (ui::TextFieldOverlay* overlay = ui::TextFieldOverlay::existing()) {
        overlay->visit(_renderer.get(), Mat4::IDENTITY, 0);
    }

    // Queued after the overlay and before the renderer flushes, so the statistics are drawn on top
    // of everything.
    if (_displayStats) showStats();

    _renderer->render();

    dispatchDirectorEvent(_eventAfterDraw.get());

    popMatrix(MatrixStackType::MATRIX_STACK_MODELVIEW);

    _totalFrames++;

    if (_openGLView) _openGLView->swapBuffers();

    // Runs after the swap, so the measured time spans from the frame's start in calculateDeltaTime
    // to presentation.
    if (_displayStats) calculateMPF();
}

// ---- scenes ----

void Director::setNextScene() {
    // The outgoing scene gets its exit calls first. It is cleaned up only when the last stack
    // change asked for it: pushScene does not, because the covered scene stays in the stack and
    // keeps its state for a later pop.
    Scene* incoming = _nextScene;
    if (!incoming) return;
    if (_runningScene) {
        _runningScene->onExitTransitionDidStart();
        _runningScene->onExit();
    }
    if (_sendCleanupToScene && _runningScene) _runningScene->cleanup();

    // The assignment retains before it releases: the two may be the same scene.
    _runningScene = incoming;
    _nextScene = nullptr;

    _runningScene->onEnter();
    _runningScene->onEnterTransitionDidFinish();
}

// The scene is pushed and the animation started; it enters on the next drawScene.
void Director::runWithScene(Scene* scene) {
    if (!scene) {
        log("Director: runWithScene needs a scene");
        return;
    }
    if (_runningScene) {
        log("Director: a scene is already running, use replaceScene");
        return;
    }
    pushScene(scene);
    startAnimation();
}

void Director::replaceScene(Scene* scene) {
    if (!scene) {
        log("Director: replaceScene needs a scene");
        return;
    }
    // With nothing running, a replace is the same as the first run.
    if (!_runningScene) {
        runWithScene(scene);
        return;
    }
    // Replacing with the scene already pending is ignored, so it is not exited and cleaned up
    // below.
    if (scene == _nextScene) return;

    // A different pending scene that never became the running one is exited if needed, cleaned up
    // and dropped.
    if (_nextScene) {
        if (_nextScene->isRunning()) _nextScene->onExit();
        _nextScene->cleanup();
        _nextScene = nullptr;
    }

    _sendCleanupToScene = true;
    // Vector::replace retains the new scene before it releases the old top.
    _scenesStack.replace(_scenesStack.size() - 1, scene);
    _nextScene = scene;
}

// The covered scene will not be cleaned up at the switch, so it resumes as it was when popped back
// to.
void Director::pushScene(Scene* scene) {
    if (!scene) {
        log("Director: pushScene needs a scene");
        return;
    }
    _sendCleanupToScene = false;
    _scenesStack.pushBack(scene);
    _nextScene = scene;
}

// An empty stack is left alone. Popping the last scene ends the director. Otherwise the new top
// becomes the next scene, and the popped one is cleaned up at the switch.
void Director::popScene() {
    if (_scenesStack.empty()) return;
    _scenesStack.popBack();
    if (_scenesStack.empty()) {
        end();
        return;
    }
    _sendCleanupToScene = true;
    _nextScene = _scenesStack.back();
}

void Director::popToRootScene() { popToSceneStackLevel(1); }

// Level 1 keeps only the root. A level equal to or above the stack size changes nothing; for
// example, level 3 on three scenes. For a stack [A, B, C] with C running, level 1 cleans up B
// here. C is only popped: _runningScene still holds it, and setNextScene cleans it up when A takes
// over.
void Director::popToSceneStackLevel(int level) {
    if (level == 0) {
        end();
        return;
    }
    if (level < 0 || level >= _scenesStack.size()) return;
    // The scenes above the level leave; the running one is handled by the switch.
    while (_scenesStack.size() > level) {
        Scene* top = _scenesStack.back();
        if (top != _runningScene) {
            if (top->isRunning()) {
                top->onExitTransitionDidStart();
                top->onExit();
            }
            top->cleanup();
        }
        _scenesStack.popBack();
    }
    _nextScene = _scenesStack.back();
    _sendCleanupToScene = true;
}

// ---- pause, end, reset ----

void Director::pause() {
    // Saves the running interval so resume can restore it; kPausedAnimationInterval slows the loop
    // while paused.
    if (_paused) return;
    _oldAnimationInterval = _animationInterval;
    setAnimationInterval(kPausedAnimationInterval);
    _paused = true;
}

void Director::resume() {
    if (!_paused) return;
    setAnimationInterval(_oldAnimationInterval);
    _paused = false;
    // The time spent paused is not counted: the first delta after resume is 0.
    _deltaTime = 0.0f;
    _nextDeltaTimeZero = true;
}

// Tears down the scene, the scheduled callbacks and the engine's caches, then stops the animation,
// so mainLoop draws nothing until a start. The texture cache is destroyed last; restartDirector
// rebuilds what the director itself owns.
void Director::reset() {
    if (_runningScene) {
        _runningScene->onExit();
        _runningScene->cleanup();
    }
    _runningScene = nullptr;
    _nextScene = nullptr;

    dispatchDirectorEvent(_eventResetDirector.get());

    _scheduler->unscheduleAll();

    // The scenes and the nodes drawn besides them go while the dispatcher still holds their
    // listeners: a label takes its own listener out as it goes, and would otherwise reach
    // for one already freed.
    _scenesStack.clear();
    _notificationNode = nullptr;
    releaseStatsLabels();
    ui::TextFieldOverlay::destroyInstance();

    if (_eventDispatcher) _eventDispatcher->removeAllEventListeners();

    // Sets _invalid, so mainLoop stops drawing.
    stopAnimation();

    FontFNT::purgeCachedData();
    FontFreeType::shutdownFreeType();
    AnimationCache::destroyInstance();
    SpriteFrameCache::destroyInstance();
    GLProgramCache::destroyInstance();
    GLProgramStateCache::destroyInstance();
    FileUtils::destroyInstance();
    TaskPool::destroyInstance();
    UserDefault::destroyInstance();
    GL::invalidateStateCache();
    RenderState::finalize();
    destroyTextureCache();
}

void Director::purgeDirector() {
    // The termination notice goes out while everything still exists.
    NotificationCenter::getInstance().post(kApplicationWillTerminate);
    reset();
    if (_openGLView) {
        // end releases the view: the director's own reference goes with it.
        _openGLView.disown()->end();
    }
    // Dropping the director's own reference comes last, after the view has ended.
    release();
}

// reset unscheduled the action manager and destroyed the render state and texture cache; these are
// rebuilt here. No scene runs until runWithScene is called again, which is allowed because reset
// cleared _runningScene.
void Director::restartDirector() {
    reset();
    RenderState::initialize();
    initTextureCache();
    _scheduler->scheduleUpdate(_actionManager.get(), INT_MIN, false);
    PoolManager::getInstance()->getCurrentPool()->clear();
    startAnimation();
}

// ---- sizes ----

Size Director::getWinSizeInPixels() const {
    // For example, 480x320 points at a scale factor of 2 give 960x640 pixels.
    return Size(_winSizeInPoints.width * _contentScaleFactor,
                _winSizeInPoints.height * _contentScaleFactor);
}

Size Director::getVisibleSize() const {
    return _openGLView ? _openGLView->getVisibleSize() : Size::ZERO;
}

Vec2 Director::getVisibleOrigin() const {
    return _openGLView ? _openGLView->getVisibleOrigin() : Vec2::ZERO;
}

void Director::setContentScaleFactor(float scaleFactor) {
    // A change marks the statistics labels for rebuilding, because their scale and line spacing
    // depend on the factor.
    if (scaleFactor == _contentScaleFactor) return;
    _contentScaleFactor = scaleFactor;
    _isStatusLabelUpdated = true;
}

void Director::setNotificationNode(Node* node) { _notificationNode = node; }

// ---- projection and matrices ----

void Director::setGLDefaultValues() {
    // GL state is set only with a ready context, but the projection matrices are always
    // recomputed.
    if (hasGLContext()) {
        GL::blendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        _renderer->setDepthTest(false);
    }
    setProjection(_projection);
}

// For example, a height of 640 puts the eye at 640 / 1.1566 ≈ 553.3, and getZFar adds half the
// height, giving about 873.3, just past the surface.
float Director::getDefaultEyeZ() const { return _winSizeInPoints.height / kEyeZDivisor; }

float Director::getZFar() const { return getDefaultEyeZ() + _winSizeInPoints.height / 2.0f; }

// CUSTOM leaves the matrix stacks as they are, but the setting is still recorded and the change
// event still dispatched. The 3D camera looks straight down at the centre of the design surface.
void Director::setProjection(Projection projection) {
    const Size size = _winSizeInPoints;
    if (hasGLContext()) _openGLView->setViewPortInPoints(0, 0, size.width, size.height);

    switch (projection) {
        case Projection::_3D: {
            const float zeye = getDefaultEyeZ();
            Mat4 perspective;
            Mat4 lookAt;
            Mat4::createPerspective(kFieldOfView, size.width / size.height, kNearPlane, getZFar(),
                                    &perspective);
            Mat4::createLookAt(Vec3(size.width / 2, size.height / 2, zeye),
                               Vec3(size.width / 2, size.height / 2, 0), Vec3(0, 1, 0), &lookAt);
            loadMatrix(MatrixStackType::MATRIX_STACK_PROJECTION, perspective * lookAt);
            loadIdentityMatrix(MatrixStackType::MATRIX_STACK_MODELVIEW);
            break;
        }
        case Projection::_2D: {
            Mat4 ortho;
            Mat4::createOrthographicOffCenter(0, size.width, 0, size.height, -kOrthoDepth,
                                              kOrthoDepth, &ortho);
            loadMatrix(MatrixStackType::MATRIX_STACK_PROJECTION, ortho);
            loadIdentityMatrix(MatrixStackType::MATRIX_STACK_MODELVIEW);
            break;
        }
        case Projection::CUSTOM:
            break;
    }
    _projection = projection;
    dispatchDirectorEvent(_eventProjectionChanged.get());
}

// Returns nullptr for a value outside the three known types, and every caller then does nothing.
std::vector<Mat4>* Director::stackFor(MatrixStackType type) {
    switch (type) {
        case MatrixStackType::MATRIX_STACK_MODELVIEW:
            return &_modelViewMatrixStack;
        case MatrixStackType::MATRIX_STACK_PROJECTION:
            return &_projectionMatrixStack;
        case MatrixStackType::MATRIX_STACK_TEXTURE:
            return &_textureMatrixStack;
    }
    return nullptr;
}

// Each stack starts with one identity matrix. popMatrix never removes the last one, so back() is
// always valid.
void Director::initMatrixStack() {
    _modelViewMatrixStack.assign(1, Mat4::IDENTITY);
    _projectionMatrixStack.assign(1, Mat4::IDENTITY);
    _textureMatrixStack.assign(1, Mat4::IDENTITY);
}

void Director::pushMatrix(MatrixStackType type) {
    std::vector<Mat4>* stack = stackFor(type);
    // The top is duplicated, so later loads and multiplies edit a copy that popMatrix discards.
    if (stack) stack->push_back(stack->back());
}

void Director::popMatrix(MatrixStackType type) {
    std::vector<Mat4>* stack = stackFor(type);
    // The bottom matrix stays: the stacks are read at any time.
    if (stack && stack->size() > 1) stack->pop_back();
}

void Director::loadIdentityMatrix(MatrixStackType type) { loadMatrix(type, Mat4::IDENTITY); }

void Director::loadMatrix(MatrixStackType type, const Mat4& mat) {
    std::vector<Mat4>* stack = stackFor(type);
    if (stack) stack->back() = mat;
}

void Director::multiplyMatrix(MatrixStackType type, const Mat4& mat) {
    std::vector<Mat4>* stack = stackFor(type);
    // Right-multiplies the top: top = top * mat.
    if (stack) stack->back() = stack->back() * mat;
}

// Any unknown type reads the model-view stack.
const Mat4& Director::getMatrix(MatrixStackType type) const {
    switch (type) {
        case MatrixStackType::MATRIX_STACK_PROJECTION:
            return _projectionMatrixStack.back();
        case MatrixStackType::MATRIX_STACK_TEXTURE:
            return _textureMatrixStack.back();
        default:
            return _modelViewMatrixStack.back();
    }
}

Mat4 Director::getProjectionMatrix() const {
    return getMatrix(MatrixStackType::MATRIX_STACK_PROJECTION);
}

Mat4 Director::getModelViewMatrix() const {
    return getMatrix(MatrixStackType::MATRIX_STACK_MODELVIEW);
}

Mat4 Director::getGLToClipTransform() const {
    return getMatrix(MatrixStackType::MATRIX_STACK_PROJECTION) *
           getMatrix(MatrixStackType::MATRIX_STACK_MODELVIEW);
}

// These feed the renderer's counters that showStats displays.
void Director::addDrawnBatches(int batches, int vertices) {
    _renderer->addDrawnBatches(batches);
    _renderer->addDrawnVertices(vertices);
}

EventListenerRegistry* Director::getEventListenerRegistry() const { return _eventDispatcher.get(); }

// Maps a screen point, with y growing downward, to GL space. The point goes to clip coordinates at
// the clip depth of the GL origin, through the inverse transform, then the perspective divide.
// With the 2D projection on a 960x640 design surface, (0, 0) becomes clip (-1, 1, …) and then GL
// (0, 640). A zero-sized surface returns the point unchanged.
Vec2 Director::convertToGL(const Vec2& point) const {
    const Mat4 transform = getGLToClipTransform();
    const Mat4 inverse = transform.getInversed();
    const float zClip = transform.m[14] / transform.m[15];
    const Size size = _openGLView ? _openGLView->getDesignResolutionSize() : _winSizeInPoints;
    if (size.width == 0 || size.height == 0) return point;
    const Vec4 clip(2.0f * point.x / size.width - 1.0f, 1.0f - 2.0f * point.y / size.height, zClip,
                    1.0f);
    Vec4 gl;
    inverse.transformVector(clip, &gl);
    return Vec2(gl.x / gl.w, gl.y / gl.w);
}

// The reverse of convertToGL: with the 2D projection on 960x640, GL (0, 640) gives clip (-1, 1)
// and then UI (0, 0). A w of 0 returns the point unchanged.
Vec2 Director::convertToUI(const Vec2& point) const {
    const Mat4 transform = getGLToClipTransform();
    Vec4 clip;
    transform.transformVector(Vec4(point.x, point.y, 0.0f, 1.0f), &clip);
    const Size size = _openGLView ? _openGLView->getDesignResolutionSize() : _winSizeInPoints;
    if (clip.w == 0.0f) return point;
    return Vec2(size.width * (clip.x / clip.w + 1.0f) * 0.5f,
                size.height * (1.0f - (clip.y / clip.w + 1.0f) * 0.5f));
}

// ---- statistics ----

void Director::releaseStatsLabels() {
    _FPSLabel = nullptr;
    _drawnBatchesLabel = nullptr;
    _drawnVerticesLabel = nullptr;
}

// A rebuild keeps the texts currently shown and drops the old digits texture first. The texture is
// made in RGBA4444 and the previous default format is restored afterwards. If any one label fails,
// all three are dropped.
void Director::createStatsLabel() {
    std::string fpsText = "00.0";
    std::string callsText = "000";
    std::string vertsText = "00000";
    if (_FPSLabel) {
        fpsText = _FPSLabel->getString();
        callsText = _drawnBatchesLabel->getString();
        vertsText = _drawnVerticesLabel->getString();
        releaseStatsLabels();
        if (_textureCache) _textureCache->removeTextureForKey(kStatsDigitsKey);
        FileUtils::getInstance()->purgeCachedEntries();
    }
    // Without a texture cache, for example after reset, no labels exist, and showStats returns
    // early each frame.
    if (_textureCache == nullptr) return;

    const Texture2D::PixelFormat previousFormat = Texture2D::getDefaultAlphaPixelFormat();
    Texture2D::setDefaultAlphaPixelFormat(Texture2D::PixelFormat::RGBA4444);
    Texture2D* digits = nullptr;
    auto* image = new (std::nothrow) Image();
    if (image != nullptr) {
        if (image->initWithImageData(kStatsDigitsPng, static_cast<ssize_t>(kStatsDigitsPngSize))) {
            digits = _textureCache->addImage(image, kStatsDigitsKey);
        }
        image->release();
    }
    if (digits != nullptr) {
        auto makeLabel = [&](const std::string& text) {
            RefPtr<LabelAtlas> label = LabelAtlas::create();
            if (!label) return label;
            label->setIgnoreContentScaleFactor(true);
            if (!label->initWithString(text, digits, kStatsDigitWidth, kStatsDigitHeight,
                                       kStatsFirstCharacter)) {
                return RefPtr<LabelAtlas>();
            }
            label->setScale(1.0f / _contentScaleFactor);
            return label;
        };
        _FPSLabel = makeLabel(fpsText);
        _drawnBatchesLabel = makeLabel(callsText);
        _drawnVerticesLabel = makeLabel(vertsText);
        if (!_FPSLabel || !_drawnBatchesLabel || !_drawnVerticesLabel) releaseStatsLabels();
    }
    Texture2D::setDefaultAlphaPixelFormat(previousFormat);
    if (!_FPSLabel) return;

    // The spacing is truncated to whole points: a factor of 2 gives 11, and 1.5 gives 14.67, which
    // becomes 14.
    const auto spacing =
        static_cast<float>(static_cast<int>(kStatsLineSpacing / _contentScaleFactor));
    const Vec2 origin = getVisibleOrigin();
    _drawnVerticesLabel->setPosition(origin + Vec2(0, 2 * spacing));
    _drawnBatchesLabel->setPosition(origin + Vec2(0, spacing));
    _FPSLabel->setPosition(origin);
}

// The smoothing keeps 10% of the new delta: a 0.033 s frame after 0.016 gives 0.0177, which is
// shown as about 56.5 fps. _accumDt grows even while the labels are missing.
void Director::showStats() {
    if (_isStatusLabelUpdated) {
        createStatsLabel();
        _isStatusLabelUpdated = false;
    }
    _accumDt += _deltaTime;
    if (!_displayStats || !_FPSLabel || !_drawnBatchesLabel || !_drawnVerticesLabel) return;

    char buffer[64];
    g_prevDeltaTime = _deltaTime * 0.1f + g_prevDeltaTime * 0.9f;
    _frameRate = 1.0f / g_prevDeltaTime;
    if (_accumDt > kStatsRefreshSeconds) {
        std::snprintf(buffer, sizeof buffer, "%.1f / %.3f", static_cast<double>(_frameRate),
                      static_cast<double>(_secondsPerFrame));
        _FPSLabel->setString(buffer);
        _accumDt = 0.0f;
    }
    const auto calls = static_cast<unsigned long>(_renderer->getDrawnBatches());
    const auto verts = static_cast<unsigned long>(_renderer->getDrawnVertices());
    if (calls != g_prevCalls) {
        std::snprintf(buffer, sizeof buffer, "GL calls:%6lu", calls);
        _drawnBatchesLabel->setString(buffer);
        g_prevCalls = calls;
    }
    if (verts != g_prevVerts) {
        std::snprintf(buffer, sizeof buffer, "GL verts:%6lu", verts);
        _drawnVerticesLabel->setString(buffer);
        g_prevVerts = verts;
    }
    _drawnVerticesLabel->visit(_renderer.get(), Mat4::IDENTITY, 0);
    _drawnBatchesLabel->visit(_renderer.get(), Mat4::IDENTITY, 0);
    _FPSLabel->visit(_renderer.get(), Mat4::IDENTITY, 0);
}

unsigned long Director::getShownDrawCalls() const { return g_prevCalls; }
unsigned long Director::getShownVertices() const { return g_prevVerts; }

// An exponential average of the time from the frame's start to after the swap. From 0, a 0.010 s
// frame gives 0.001, so the value climbs over many frames.
void Director::calculateMPF() {
    const auto now = frameNow();
    g_prevSecondsPerFrame = g_prevSecondsPerFrame * 0.9f +
                            std::chrono::duration<float>(now - _lastUpdate).count() * 0.1f;
    _secondsPerFrame = g_prevSecondsPerFrame;
}

// ---- the display-link director ----

void DisplayLinkDirector::mainLoop() {
    // A purge takes precedence over a restart. Each flag is cleared before its work, and that loop
    // draws no frame. While stopped, nothing is drawn and the pool is not cleared here.
    if (_purgeDirectorInNextLoop) {
        _purgeDirectorInNextLoop = false;
        purgeDirector();
        return;
    }
    if (_restartDirectorInNextLoop) {
        _restartDirectorInNextLoop = false;
        restartDirector();
        return;
    }
    if (_invalid) return;
    drawScene();
    // Objects autoreleased during the frame live until it has been presented.
    PoolManager::getInstance()->getCurrentPool()->clear();
}

// Restarting applies the new interval at once. A stopped director only stores it for the next
// startAnimation.
void DisplayLinkDirector::setAnimationInterval(float interval) {
    _animationInterval = interval;
    if (!_invalid) {
        stopAnimation();
        startAnimation();
    }
}

// The calling thread becomes the recorded engine thread. An interval of 0 is reported as 1/60,
// while 1/30 passes unchanged. The time spent stopped is not counted, because _lastUpdate is reset
// and the next delta is 0.
void DisplayLinkDirector::startAnimation() {
    _lastUpdate = frameNow();
    _invalid = false;
    _engineThreadId = std::this_thread::get_id();
    // The display link cannot run faster than the display: an interval below one refresh
    // (0 included) is one refresh, so the loop never spins.
    if (_animationIntervalListener) {
        _animationIntervalListener(std::max(_animationInterval, kRefreshInterval));
    }
    _nextDeltaTimeZero = true;
}

void DisplayLinkDirector::stopAnimation() { _invalid = true; }

}  // namespace engine
