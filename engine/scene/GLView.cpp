/*
 * Maps the platform's drawable onto the game's design resolution and turns raw platform touches
 * into touch events in design points. updateDesignResolutionSize works out the two scales and the
 * pixel viewport from the frame size, design size and policy. The viewport, scissor and touch
 * conversions all read those results, so they must be recomputed after either size or the policy
 * changes. Touches pass through process-wide slots: a begin takes a free slot bit, records the
 * platform id against it and allocates a Touch. A move looks the id up, and an end or cancel frees
 * the slot and forgets the id. Each batch goes out as one EventTouch through the scene services'
 * dispatcher, or is dropped with a log line when there is none.
 */
#include "engine/scene/GLView.h"

#include "engine/core/EventTouch.h"
#include "engine/core/Touch.h"
#include "engine/core/Viewport.h"
#include "engine/gl/GLDispatch.h"
#include "engine/log/Log.h"
#include "engine/scene/Camera.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/SceneServices.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace engine {

namespace {

// Held for the whole process, so attributes set before any view exists are still there when a
// surface is made later; the static setter and getter copy it by value.
GLContextAttrs g_glContextAttrs;

// The fingers down, shared by every view: a slot per finger, the mask of taken slots and the
// platform's id of each finger mapped to its slot. An id is in the map exactly while its slot
// holds a touch.
Touch* g_touches[GLView::kMaxTouches] = {};
// Bit i set means g_touches[i] is taken; kMaxTouches bits fit in the low bits of an unsigned int.
unsigned int g_indexBitsUsed = 0;
std::map<intptr_t, int> g_touchIdReorderMap;

// Claims the lowest free slot and sets its bit before returning it, or returns -1 when all
// kMaxTouches bits are set. Example: with the mask 0b101, slot 1 is returned and the mask becomes
// 0b111.
int getUnusedIndex() {
    for (int i = 0; i < GLView::kMaxTouches; ++i) {
        if (!(g_indexBitsUsed & (1u << i))) {
            g_indexBitsUsed |= (1u << i);
            return i;
        }
    }
    return -1;
}

// Out-of-range indices, including -1, are ignored, so the shift stays within the mask's width.
void removeUsedIndexBit(int index) {
    if (index < 0 || index >= GLView::kMaxTouches) return;
    g_indexBitsUsed &= ~(1u << index);
}

// Looks the dispatcher up on every call instead of caching it, so a missing service drops only the
// batch sent while it is missing.
void dispatchTouchEvent(EventTouch* event) {
    SceneServices* services = SceneServices::get();
    EventDispatcher* dispatcher = services ? services->getEventDispatcher() : nullptr;
    if (!dispatcher) {
        log("GLView: no event dispatcher, touches dropped");
        return;
    }
    dispatcher->dispatchEvent(event);
}

}  // namespace

GLView::~GLView() = default;

void GLView::setGLContextAttrs(const GLContextAttrs& attrs) { g_glContextAttrs = attrs; }

GLContextAttrs GLView::getGLContextAttrs() { return g_glContextAttrs; }

void GLView::pollInputEvents() { pollEvents(); }

// Because the design size is reset to the frame size, a later updateDesignResolutionSize under
// EXACT_FIT gives scales of 1 and a viewport equal to the frame.
void GLView::setFrameSize(float width, float height) {
    _screenSize = Size(width, height);
    _designResolutionSize = _screenSize;
}

bool GLView::setContentScaleFactor(float /*scaleFactor*/) { return false; }

// A non-positive size leaves the scales, the viewport and the director unchanged, and this also
// keeps the divisions below from dividing by zero.
void GLView::updateDesignResolutionSize() {
    if (_screenSize.width <= 0 || _screenSize.height <= 0 || _designResolutionSize.width <= 0 ||
        _designResolutionSize.height <= 0) {
        return;
    }
    // Raw per-axis scales, which are kept as they are for EXACT_FIT. Example: a frame of 1920×1080
    // and a design of 960×640 give 2 and 1.6875.
    _scaleX = _screenSize.width / _designResolutionSize.width;
    _scaleY = _screenSize.height / _designResolutionSize.height;
    switch (_resolutionPolicy) {
        case ResolutionPolicy::NO_BORDER:
            // In the example NO_BORDER takes 2: the design area covers 1920×1280 pixels, and 100
            // pixels fall outside the frame at the top and the bottom.
            _scaleX = _scaleY = std::max(_scaleX, _scaleY);
            break;
        case ResolutionPolicy::SHOW_ALL:
            // In the example SHOW_ALL takes 1.6875: the design area covers 1620×1080 pixels, with
            // 150-pixel bars on the left and right.
            _scaleX = _scaleY = std::min(_scaleX, _scaleY);
            break;
        case ResolutionPolicy::FIXED_HEIGHT:
            _scaleX = _scaleY;
            // In the example the design width becomes ceil(1920 / 1.6875) = ceil(1137.78) = 1138,
            // so the viewport fills the frame up to rounding.
            _designResolutionSize.width = std::ceil(_screenSize.width / _scaleX);
            break;
        case ResolutionPolicy::FIXED_WIDTH:
            _scaleY = _scaleX;
            // In the example the scale is 2 and the design height becomes ceil(1080 / 2) = 540.
            _designResolutionSize.height = std::ceil(_screenSize.height / _scaleY);
            break;
        case ResolutionPolicy::EXACT_FIT:
        // UNKNOWN keeps the raw per-axis scales, just as EXACT_FIT does.
        case ResolutionPolicy::UNKNOWN:
            break;
    }
    // Centres the scaled design area in the frame. The origin goes negative when the area is
    // larger than the frame, for example -100 on y under NO_BORDER above.
    const float viewPortW = _designResolutionSize.width * _scaleX;
    const float viewPortH = _designResolutionSize.height * _scaleY;
    _viewPortRect.setRect((_screenSize.width - viewPortW) / 2, (_screenSize.height - viewPortH) / 2,
                          viewPortW, viewPortH);

    // The director receives the design size after FIXED_HEIGHT or FIXED_WIDTH may have changed it.
    if (SceneServices* services = SceneServices::get()) {
        services->onDesignResolutionChanged(_designResolutionSize);
    }
}

void GLView::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
    // Only exact zeros are rejected here. A negative size is stored along with the policy, and
    // then updateDesignResolutionSize returns early.
    if (width == 0.0f || height == 0.0f) return;
    _designResolutionSize = Size(width, height);
    _resolutionPolicy = policy;
    updateDesignResolutionSize();
}

Size GLView::getVisibleSize() const {
    // Under NO_BORDER the visible part is the frame divided by the common scale. Example: a
    // 1920×1080 frame at scale 2 shows 960×540 of a 960×640 design.
    if (_resolutionPolicy == ResolutionPolicy::NO_BORDER) {
        return Size(_screenSize.width / _scaleX, _screenSize.height / _scaleY);
    }
    return _designResolutionSize;
}

Vec2 GLView::getVisibleOrigin() const {
    if (_resolutionPolicy == ResolutionPolicy::NO_BORDER) {
        // Half the cropped amount on each axis: (640 - 540) / 2 = 50, so the visible area starts
        // at (0, 50).
        return Vec2((_designResolutionSize.width - _screenSize.width / _scaleX) / 2,
                    (_designResolutionSize.height - _screenSize.height / _scaleY) / 2);
    }
    return Vec2::ZERO;
}

Rect GLView::getVisibleRect() const { return Rect(getVisibleOrigin(), getVisibleSize()); }

void GLView::setViewPortInPoints(float x, float y, float w, float h) {
    // Design points become pixels by scaling and then shifting by the viewport origin. Example:
    // under SHOW_ALL above, point x 0 lands on pixel 150.
    const Viewport vp(x * _scaleX + _viewPortRect.origin.x, y * _scaleY + _viewPortRect.origin.y,
                      w * _scaleX, h * _scaleY);
    // The cameras' default gets the float rectangle; GL gets the same rectangle truncated to
    // integers.
    Camera::setDefaultViewport(vp);
    gles::viewport(static_cast<GLint>(vp.left), static_cast<GLint>(vp.bottom),
                   static_cast<GLsizei>(vp.width), static_cast<GLsizei>(vp.height));
}

// Uses the same point-to-pixel mapping as the viewport; the casts drop any fractions.
void GLView::setScissorInPoints(float x, float y, float w, float h) {
    gles::scissor(static_cast<GLint>(x * _scaleX + _viewPortRect.origin.x),
                  static_cast<GLint>(y * _scaleY + _viewPortRect.origin.y),
                  static_cast<GLsizei>(w * _scaleX), static_cast<GLsizei>(h * _scaleY));
}

bool GLView::isScissorEnabled() { return gles::isEnabled(GL_SCISSOR_TEST) != GL_FALSE; }

// Inverts setScissorInPoints by subtracting the viewport origin and dividing by the scales.
// Because the setter truncates, a round trip can come back short by less than one pixel's worth of
// points.
Rect GLView::getScissorRect() {
    GLint params[4] = {};
    gles::getIntegerv(GL_SCISSOR_BOX, params);
    return Rect((static_cast<float>(params[0]) - _viewPortRect.origin.x) / _scaleX,
                (static_cast<float>(params[1]) - _viewPortRect.origin.y) / _scaleY,
                static_cast<float>(params[2]) / _scaleX, static_cast<float>(params[3]) / _scaleY);
}

// Each new Touch starts with the reference from its allocation, which belongs to the slot; the end
// or cancel path gives it back.
void GLView::handleTouchesBegin(int num, intptr_t ids[], float xs[], float ys[]) {
    EventTouch touchEvent;
    std::vector<Touch*> touches;
    for (int i = 0; i < num; ++i) {
        // A second begin for an id that is already down is skipped, which keeps ids and slots one
        // to one.
        if (g_touchIdReorderMap.count(ids[i])) continue;  // already down
        const int unusedIndex = getUnusedIndex();
        // When every slot is full this finger is skipped, and the rest of the batch is still
        // walked.
        if (unusedIndex == -1) {
            log("GLView: the touches are more than %d, touch ignored", kMaxTouches);
            continue;
        }
        Touch* touch = new Touch();
        g_touches[unusedIndex] = touch;
        // Pixels become design points by subtracting the viewport origin and dividing by the
        // scale. Example: pixel x 150 in the SHOW_ALL case is design x 0.
        touch->setTouchInfo(unusedIndex, (xs[i] - _viewPortRect.origin.x) / _scaleX,
                            (ys[i] - _viewPortRect.origin.y) / _scaleY);
        g_touchIdReorderMap.emplace(ids[i], unusedIndex);
        touches.push_back(touch);
    }
    // A batch with no new finger sends no event.
    if (touches.empty()) return;
    touchEvent.setTouches(touches);
    touchEvent.setEventCode(EventTouch::EventCode::BEGAN);
    dispatchTouchEvent(&touchEvent);
}

void GLView::handleTouchesMove(int num, intptr_t ids[], float xs[], float ys[]) {
    handleTouchesMove(num, ids, xs, ys, nullptr, nullptr);
}

void GLView::handleTouchesMove(int num, intptr_t ids[], float xs[], float ys[], float fs[],
                               float ms[]) {
    EventTouch touchEvent;
    std::vector<Touch*> touches;
    for (int i = 0; i < num; ++i) {
        auto found = g_touchIdReorderMap.find(ids[i]);
        // Ids that never began, or that have already ended, are ignored.
        if (found == g_touchIdReorderMap.end()) continue;
        Touch* touch = g_touches[found->second];
        if (!touch) {
            log("GLView: moving touch %d has no slot", found->second);
            return;
        }
        // Without the force arrays, both force values are reported as 0.
        const float force = fs ? fs[i] : 0.0f;
        const float maxForce = ms ? ms[i] : 0.0f;
        touch->setTouchInfo(found->second, (xs[i] - _viewPortRect.origin.x) / _scaleX,
                            (ys[i] - _viewPortRect.origin.y) / _scaleY, force, maxForce);
        touches.push_back(touch);
    }
    if (touches.empty()) return;
    touchEvent.setTouches(touches);
    touchEvent.setEventCode(EventTouch::EventCode::MOVED);
    dispatchTouchEvent(&touchEvent);
}

void GLView::handleTouchesEnd(int num, intptr_t ids[], float xs[], float ys[]) {
    handleTouchesOfEndOrCancel(TouchPhase::ENDED, num, ids, xs, ys);
}

void GLView::handleTouchesCancel(int num, intptr_t ids[], float xs[], float ys[]) {
    handleTouchesOfEndOrCancel(TouchPhase::CANCELLED, num, ids, xs, ys);
}

void GLView::handleTouchesOfEndOrCancel(TouchPhase phase, int num, intptr_t ids[], float xs[],
                                        float ys[]) {
    EventTouch touchEvent;
    std::vector<Touch*> touches;
    for (int i = 0; i < num; ++i) {
        auto found = g_touchIdReorderMap.find(ids[i]);
        // An id with no slot is skipped, so a second end for the same finger does nothing.
        if (found == g_touchIdReorderMap.end()) continue;
        const int slot = found->second;
        Touch* touch = g_touches[slot];
        if (touch) {
            touch->setTouchInfo(slot, (xs[i] - _viewPortRect.origin.x) / _scaleX,
                                (ys[i] - _viewPortRect.origin.y) / _scaleY);
            touches.push_back(touch);
        }
        // The slot, its bit and the id are freed even when the slot held no Touch, so the id can
        // begin again.
        g_touches[slot] = nullptr;
        removeUsedIndexBit(slot);
        g_touchIdReorderMap.erase(found);
    }
    if (touches.empty()) return;
    touchEvent.setTouches(touches);
    touchEvent.setEventCode(phase == TouchPhase::ENDED ? EventTouch::EventCode::ENDED
                                                       : EventTouch::EventCode::CANCELLED);
    // The event is dispatched before the references are released, so listeners get the touches
    // while the slots' references still keep them alive.
    dispatchTouchEvent(&touchEvent);
    // The slot's reference: a touch lives on only while a listener keeps its own.
    for (Touch* touch : touches) touch->release();
}

}  // namespace engine
