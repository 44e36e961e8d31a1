#include "engine/app/Director.h"

#include "engine/core/Scheduler.h"
#include "engine/platform/linux/Device.h"
#include "engine/renderer/GroupCommand.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/SystemTextDrawer.h"
#include "engine/renderer/TextureCache.h"
#include "engine/renderer/text/FontTextureSource.h"
#include "engine/scene/ActionManager.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/Scene.h"

namespace engine {

namespace {

Director* s_sharedDirector = nullptr;

// The default camera sits this far from the design surface, relative to its height.
constexpr float kEyeZDivisor = 1.1566f;
constexpr float kFieldOfView = 60.0f;
constexpr float kNearPlane = 10.0f;
constexpr float kOrthoDepth = 1024.0f;

}  // namespace

Director* Director::getInstance() {
    if (!s_sharedDirector) s_sharedDirector = new Director();
    return s_sharedDirector;
}

void Director::destroyInstance() {
    if (!s_sharedDirector) return;
    Director* director = s_sharedDirector;
    s_sharedDirector = nullptr;
    director->release();
}

Director::Director() {
    _scheduler = new Scheduler();
    _actionManager = new ActionManager();
    _scheduler->scheduleUpdate(_actionManager, Scheduler::PRIORITY_SYSTEM, false);
    _eventDispatcher = new EventDispatcher();
    _renderer = new Renderer();
    _textureCache = new TextureCache(_scheduler);
    resetMatrixStack();
    DirectorServices::install(this);
    SceneServices::install(this);
    GroupCommand::setDefaultRenderer(_renderer);
    FontTextureSource::install(_textureCache);
    SystemTextDrawer::install(&Device::getTextureDataForText);
}

Director::~Director() {
    // Nothing made while the director goes may find it.
    DirectorServices::install(nullptr);
    SceneServices::install(nullptr);
    GroupCommand::setDefaultRenderer(nullptr);
    FontTextureSource::install(nullptr);
    runWithScene(nullptr);
    _textureCache->waitForQuit();
    _textureCache->release();
    _scheduler->unscheduleAll();
    _eventDispatcher->removeAllEventListeners();
    _scheduler->release();
    _actionManager->release();
    _eventDispatcher->release();
    delete _renderer;
}

void Director::runWithScene(Scene* scene) {
    if (scene == _runningScene) return;
    if (scene) scene->retain();
    Scene* outgoing = _runningScene;
    _runningScene = nullptr;
    if (outgoing) {
        outgoing->onExitTransitionDidStart();
        outgoing->onExit();
        outgoing->cleanup();
        outgoing->release();
    }
    _runningScene = scene;
    if (scene) {
        scene->onEnter();
        scene->onEnterTransitionDidFinish();
    }
}

void Director::attachView(const Size& designSize) {
    _winSizeInPoints = designSize;
    setProjection(_projection);
    _eventDispatcher->setEnabled(true);
}

void Director::onDesignResolutionChanged(const Size& designSize) { attachView(designSize); }

float Director::getDefaultEyeZ() const { return _winSizeInPoints.height / kEyeZDivisor; }

void Director::setProjection(Projection projection) {
    const float w = _winSizeInPoints.width;
    const float h = _winSizeInPoints.height;
    switch (projection) {
        case Projection::_2D: {
            Mat4 ortho;
            Mat4::createOrthographicOffCenter(0, w, 0, h, -kOrthoDepth, kOrthoDepth, &ortho);
            loadMatrix(MatrixStackType::MATRIX_STACK_PROJECTION, ortho);
            loadIdentityMatrix(MatrixStackType::MATRIX_STACK_MODELVIEW);
            break;
        }
        case Projection::_3D: {
            const float zeye = getDefaultEyeZ();
            Mat4 perspective;
            Mat4 lookAt;
            Mat4::createPerspective(kFieldOfView, w / h, kNearPlane, zeye + h / 2, &perspective);
            Mat4::createLookAt(Vec3(w / 2, h / 2, zeye), Vec3(w / 2, h / 2, 0), Vec3(0, 1, 0),
                               &lookAt);
            loadMatrix(MatrixStackType::MATRIX_STACK_PROJECTION, perspective * lookAt);
            loadIdentityMatrix(MatrixStackType::MATRIX_STACK_MODELVIEW);
            break;
        }
        case Projection::CUSTOM:
            break;
    }
    _projection = projection;
}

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

void Director::pushMatrix(MatrixStackType type) {
    std::vector<Mat4>* stack = stackFor(type);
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

void Director::addDrawnBatches(int batches, int vertices) {
    _renderer->addDrawnBatches(batches);
    _renderer->addDrawnVertices(vertices);
}

EventListenerRegistry* Director::getEventListenerRegistry() const { return _eventDispatcher; }

void Director::resetMatrixStack() {
    _modelViewMatrixStack.assign(1, Mat4::IDENTITY);
    _projectionMatrixStack.assign(1, Mat4::IDENTITY);
    _textureMatrixStack.assign(1, Mat4::IDENTITY);
}

Vec2 Director::convertToGL(const Vec2& point) const {
    const Mat4 transform = getMatrix(MatrixStackType::MATRIX_STACK_PROJECTION) *
                           getMatrix(MatrixStackType::MATRIX_STACK_MODELVIEW);
    const Mat4 inverse = transform.getInversed();
    const float zClip = transform.m[14] / transform.m[15];
    const Size& size = _winSizeInPoints;
    if (size.width == 0 || size.height == 0) return point;
    const Vec4 clip(2.0f * point.x / size.width - 1.0f, 1.0f - 2.0f * point.y / size.height, zClip,
                    1.0f);
    Vec4 gl;
    inverse.transformVector(clip, &gl);
    return Vec2(gl.x / gl.w, gl.y / gl.w);
}

}  // namespace engine
