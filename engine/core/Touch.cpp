/*
 * Records one finger's successive positions in view coordinates and converts them to GL
 * coordinates through the director on each getter call.
 */
#include "engine/core/Touch.h"

#include "engine/core/DirectorServices.h"

namespace engine {

void Touch::setTouchInfo(int id, float x, float y) { setTouchInfo(id, x, y, 0.0f, 0.0f); }

void Touch::setTouchInfo(int id, float x, float y, float force, float maxForce) {
    _id = id;
    // On the first call the block below also resets the previous point, so getDelta starts at
    // zero.
    _prevPoint = _point;
    _point.x = x;
    _point.y = y;
    _curForce = force;
    _maxForce = maxForce;
    if (!_startPointCaptured) {
        _startPoint = _point;
        _prevPoint = _point;
        _startPointCaptured = true;
    }
}

Vec2 Touch::getLocation() const { return DirectorServices::get().convertToGL(_point); }

Vec2 Touch::getPreviousLocation() const { return DirectorServices::get().convertToGL(_prevPoint); }

Vec2 Touch::getStartLocation() const { return DirectorServices::get().convertToGL(_startPoint); }

Vec2 Touch::getDelta() const { return getLocation() - getPreviousLocation(); }

}  // namespace engine
