/*
 * Implements the camera node: its projections, cached view matrices, screen mapping, viewport and
 * frame buffer binding, and its place in a scene's camera list. The view, inverse view and
 * view-projection matrices are mutable caches: getViewMatrix refreshes them when the node-to-world
 * matrix changes, and getViewProjectionMatrix multiplies again only when marked dirty. setScene,
 * onEnter and onExit keep the camera registered with the scene it is in, and setDepth and
 * setFrameBufferObject ask that scene to re-sort its cameras. setVisitingCamera publishes the
 * camera's matrices to the renderer as a RenderView.
 */
#include "engine/scene/Camera.h"

#include "engine/core/Quaternion.h"
#include "engine/core/Vec4.h"
#include "engine/gl/GLDispatch.h"
#include "engine/renderer/FrameBuffer.h"
#include "engine/renderer/RenderView.h"
#include "engine/scene/CameraBackgroundDepthBrush.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneServices.h"

#include <cstring>
#include <new>

namespace engine {

namespace {

// The default 3D camera's lens.
constexpr float kFieldOfView = 60.0f;
// The near plane of the default 3D camera, in points.
constexpr float kNearPlane = 10.0f;
// The default 2D camera sees this far in front of and behind the design surface.
constexpr float kOrthographicDepth = 1024.0f;

}  // namespace

// Set by the GL view; until then a default-constructed viewport.
Viewport Camera::_defaultViewport;
// Null outside rendering and touch delivery.
Camera* Camera::_visitingCamera = nullptr;

Camera* Camera::create() {
    Camera* camera = new (std::nothrow) Camera();
    if (!camera) return nullptr;
    camera->initDefault();
    camera->autorelease();
    // After initDefault, so the new camera starts at depth 0 instead of -1; it has no scene yet,
    // so no re-sort is asked.
    camera->setDepth(0);
    return camera;
}

// The default camera clears the depth buffer to its far value before its pass.
Camera::Camera() : _clearBrush(CameraBackgroundBrush::createDepthBrush(1.0f)) {}

Camera::~Camera() {
    // Clears the global and the renderer's view so neither refers to a destroyed camera.
    if (_visitingCamera == this) setVisitingCamera(nullptr);
}

Camera* Camera::getDefaultCamera() {
    SceneServices* services = SceneServices::get();
    Scene* scene = services ? services->getRunningScene() : nullptr;
    return scene ? scene->getDefaultCamera() : nullptr;
}

void Camera::setBackgroundBrush(CameraBackgroundBrush* clearBrush) { _clearBrush = clearBrush; }

void Camera::clearBackground() {
    if (_clearBrush) _clearBrush->drawBackground(this);
}

void Camera::setFrameBufferObject(experimental::FrameBuffer* frameBuffer) {
    // An unchanged buffer asks for no re-sort.
    if (_frameBuffer == frameBuffer) return;
    _frameBuffer = frameBuffer;
    if (_scene) _scene->setCameraOrderDirty();
}

void Camera::applyFrameBufferObject() {
    if (_frameBuffer) {
        _frameBuffer->applyFBO();
    } else {
        experimental::FrameBuffer::applyDefaultFBO();
    }
}

void Camera::applyViewport() {
    if (!_frameBuffer) {
        // The default viewport is already in pixels; the camera's own fractions are not used here.
        gles::viewport(static_cast<GLint>(_defaultViewport.left),
                       static_cast<GLint>(_defaultViewport.bottom),
                       static_cast<GLsizei>(_defaultViewport.width),
                       static_cast<GLsizei>(_defaultViewport.height));
        return;
    }
    const auto width = static_cast<float>(_frameBuffer->getWidth());
    const auto height = static_cast<float>(_frameBuffer->getHeight());
    // Example: a 512 × 256 buffer and viewport (0.5, 0, 0.5, 1) give a GL viewport of (256, 0,
    // 256, 256).
    gles::viewport(static_cast<GLint>(width * _viewport.left),
                   static_cast<GLint>(height * _viewport.bottom),
                   static_cast<GLsizei>(width * _viewport.width),
                   static_cast<GLsizei>(height * _viewport.height));
}

void Camera::apply() {
    applyFrameBufferObject();
    applyViewport();
}

void Camera::setVisitingCamera(Camera* camera) {
    _visitingCamera = camera;
    if (!camera) {
        RenderView::setVisiting(nullptr);
        return;
    }
    RenderView view;
    view.viewMatrix = camera->getViewMatrix();
    view.viewProjectionMatrix = camera->getViewProjectionMatrix();
    // Only what the GL view shows can be seen: with a cropping policy that is less than the
    // design area.
    view.visibleRect = camera->_services->getCullingRect();
    view.cameraFlag = camera->_cameraFlag;
    const Scene* running = camera->_services->getRunningScene();
    // Only the running scene's default camera culls; other cameras draw everything in their mask.
    view.culls = running != nullptr && running->getDefaultCamera() == camera;
    RenderView::setVisiting(&view);
}

void Camera::setDepth(int8_t depth) {
    if (_depth == depth) return;
    _depth = depth;
    if (_scene) _scene->setCameraOrderDirty();
}

int Camera::getRenderOrder() const {
    const int frameBufferOrder =
        _frameBuffer ? static_cast<int>(_frameBuffer->getIdByte()) : DEFAULT_FRAME_BUFFER_ORDER;
    // Example: depth 0 without a buffer gives 0 + 256 × 127 = 32512; depth -1 with a buffer of id
    // byte 1 gives 255 and renders first. Depth is an int8 in -128..127, so the buffer byte
    // decides first and depth orders only cameras of the same byte.
    return static_cast<int>(_depth) + 256 * frameBufferOrder;
}

void Camera::setScene(Scene* scene) {
    if (_scene == scene) return;
    // Leaves the old scene's list before joining the new one, so moving does not leave the camera
    // listed in the old scene.
    if (_scene) {
        _scene->removeCamera(this);
        _scene = nullptr;
    }
    if (scene) {
        _scene = scene;
        scene->addCamera(this);
    }
}

void Camera::onEnter() {
    // A camera given a scene before entering keeps it; otherwise it joins the scene it sits in, if
    // any.
    if (_scene == nullptr) {
        if (Scene* scene = getScene()) setScene(scene);
    }
    Node::onEnter();
}

void Camera::onExit() {
    setScene(nullptr);
    Node::onExit();
}

bool Camera::initDefault() {
    const Size& size = _services->getWinSize();
    switch (_services->getProjection()) {
        case SceneServices::Projection::_3D: {
            const float eyeZ = _services->getDefaultEyeZ();
            // Example: a 960 × 640 window gives aspect 1.5 and a far plane at eyeZ + 320, half a
            // window height beyond the design surface as seen from the eye.
            Mat4::createPerspective(kFieldOfView, size.width / size.height, kNearPlane,
                                    eyeZ + size.height / 2.0f, &_projection);
            // The projection changed, so the cached product is stale.
            _viewProjectionDirty = true;
            setPosition3D(Vec3(size.width / 2.0f, size.height / 2.0f, eyeZ));
            lookAt(Vec3(size.width / 2.0f, size.height / 2.0f, 0.0f), Vec3(0.0f, 1.0f, 0.0f));
            break;
        }
        case SceneServices::Projection::_2D:
            Mat4::createOrthographicOffCenter(0.0f, size.width, 0.0f, size.height,
                                              -kOrthographicDepth, kOrthographicDepth,
                                              &_projection);
            _viewProjectionDirty = true;
            // Origin and no rotation, so the orthographic box spans the window from (0, 0).
            setPosition3D(Vec3(0.0f, 0.0f, 0.0f));
            setRotation3D(Vec3(0.0f, 0.0f, 0.0f));
            break;
        default:
            break;
    }
    return true;
}

void Camera::lookAt(const Vec3& target, const Vec3& up) {
    Vec3 upAxis = up;
    upAxis.normalize();
    // The z axis points from the target to the eye, so the camera looks down its -z; up × z gives
    // x, and z × x gives a y perpendicular to both.
    Vec3 zAxis = getPosition3D() - target;
    zAxis.normalize();
    Vec3 xAxis;
    Vec3::cross(upAxis, zAxis, &xAxis);
    xAxis.normalize();
    Vec3 yAxis;
    Vec3::cross(zAxis, xAxis, &yAxis);
    yAxis.normalize();

    Mat4 rotation;
    rotation.m[0] = xAxis.x;
    rotation.m[1] = xAxis.y;
    rotation.m[2] = xAxis.z;
    rotation.m[3] = 0.0f;
    rotation.m[4] = yAxis.x;
    rotation.m[5] = yAxis.y;
    rotation.m[6] = yAxis.z;
    rotation.m[7] = 0.0f;
    rotation.m[8] = zAxis.x;
    rotation.m[9] = zAxis.y;
    rotation.m[10] = zAxis.z;
    rotation.m[11] = 0.0f;
    Quaternion quaternion(rotation);
    quaternion.normalize();
    setRotationQuat(quaternion);
}

const Mat4& Camera::getViewMatrix() const {
    const Mat4 viewInv = getNodeToWorldTransform();
    // Compared as bytes: any change of the world matrix, however small, refreshes the view.
    if (std::memcmp(viewInv.m, _viewInv.m, sizeof(viewInv.m)) != 0) {
        // A moved camera also makes the view-projection product stale.
        _viewProjectionDirty = true;
        _viewInv = viewInv;
        _view = viewInv.getInversed();
    }
    return _view;
}

const Mat4& Camera::getViewProjectionMatrix() const {
    // Called for its side effect: it marks the product dirty when the camera moved.
    getViewMatrix();
    if (_viewProjectionDirty) {
        _viewProjectionDirty = false;
        Mat4::multiply(_projection, _view, &_viewProjection);
    }
    return _viewProjection;
}

Vec2 Camera::project(const Vec3& worldPoint) const {
    const Size& size = _services->getWinSize();
    Vec4 clip;
    getViewProjectionMatrix().transformVector(Vec4(worldPoint.x, worldPoint.y, worldPoint.z, 1.0f),
                                              &clip);
    // Maps normalized x and y in -1..1 to 0..window size; x = 0 in a 960-wide window gives 480.
    return Vec2(size.width * (clip.x / clip.w + 1.0f) * 0.5f,
                size.height * (clip.y / clip.w + 1.0f) * 0.5f);
}

Vec3 Camera::unproject(const Vec3& screenPoint) const {
    const Size& size = _services->getWinSize();
    // Screen to normalized device coordinates: x 480 of 960 gives 0, and z goes through the same z
    // × 2 − 1, so 0.5 gives 0.
    Vec4 v(screenPoint.x / size.width, screenPoint.y / size.height, screenPoint.z, 1.0f);
    v.x = v.x * 2.0f - 1.0f;
    v.y = v.y * 2.0f - 1.0f;
    v.z = v.z * 2.0f - 1.0f;
    getViewProjectionMatrix().getInversed().transformVector(v, &v);
    // Perspective divide; a w of zero leaves the point undivided.
    if (v.w != 0.0f) {
        v.x /= v.w;
        v.y /= v.w;
        v.z /= v.w;
    }
    return Vec3(v.x, v.y, v.z);
}

float Camera::getDepthInView(const Mat4& transform) const {
    const float* v = getViewMatrix().m;
    const float* t = transform.m;
    // The view matrix's third row dotted with the transform's translation t[12..14] is the
    // origin's view-space z, negated because the camera looks down -z, so points in front come out
    // positive.
    return -(v[2] * t[12] + v[6] * t[13] + v[10] * t[14] + v[14]);
}

void Camera::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    // _transformUpdated is read before Node::visit runs, so it records whether the camera moved
    // this frame.
    _viewProjectionUpdated = _transformUpdated;
    Node::visit(renderer, parentTransform, parentFlags);
}

}  // namespace engine
