/*
 * Holds one motion source and forwards its samples, rotated into the interface's axes, to the
 * scene's event dispatcher. The switch and interval are stored even when there is no source, and
 * each setter passes them on when one exists, so a source given later starts in the state already
 * asked for. Samples arrive through a callback that captures the dispatcher itself.
 */
#include "engine/platform/linux/AccelerometerDispatcher.h"

#include "engine/core/EventAcceleration.h"
#include "engine/log/Log.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/SceneServices.h"

namespace engine {

AccelerometerDispatcher* AccelerometerDispatcher::getInstance() {
    // A function-local static: it is built on the first call and destroyed at program exit, when
    // the destructor stops a running source.
    static AccelerometerDispatcher instance;
    return &instance;
}

AccelerometerDispatcher::AccelerometerDispatcher() = default;

AccelerometerDispatcher::~AccelerometerDispatcher() {
    if (_motionSource && _enabled) {
        _motionSource->stop();
    }
}

void AccelerometerDispatcher::setMotionSource(std::unique_ptr<MotionSource> source) {
    // The old source is stopped before the move destroys it, and the new one gets the interval
    // before it starts.
    if (_motionSource && _enabled) {
        _motionSource->stop();
    }
    _motionSource = std::move(source);
    if (_motionSource) {
        _motionSource->setUpdateInterval(_interval);
        if (_enabled) {
            _motionSource->start([this](const MotionSample& sample) { accelerometer(sample); });
        }
    }
}

void AccelerometerDispatcher::setAccelerometerEnabled(bool enabled) {
    // The flag is kept even without a source, so a later setMotionSource starts that source when
    // it is on.
    _enabled = enabled;
    if (!_motionSource) {
        return;
    }
    if (enabled) {
        _motionSource->start([this](const MotionSample& sample) { accelerometer(sample); });
    } else {
        _motionSource->stop();
    }
}

void AccelerometerDispatcher::setAccelerometerInterval(float seconds) {
    _interval = seconds;
    if (_motionSource) {
        _motionSource->setUpdateInterval(_interval);
    }
}

void AccelerometerDispatcher::setInterfaceOrientation(InterfaceOrientation orientation) {
    _orientation = orientation;
}

void AccelerometerDispatcher::accelerometer(const MotionSample& sample) {
    double x = sample.x;
    double y = sample.y;
    switch (_orientation) {
        case InterfaceOrientation::PORTRAIT:
            break;
        case InterfaceOrientation::PORTRAIT_UPSIDE_DOWN:
            // Half a turn: both axes reverse (swapping them as well would mirror the motion).
            x = -sample.x;
            y = -sample.y;
            break;
        case InterfaceOrientation::LANDSCAPE_RIGHT:
            // A quarter turn: with the device's x at 0.5 and y at 0.2, the interface gets x -0.2
            // and y 0.5. z, along the screen's normal, stays the same in every orientation.
            x = -sample.y;
            y = sample.x;
            break;
        case InterfaceOrientation::LANDSCAPE_LEFT:
            x = sample.y;
            y = -sample.x;
            break;
        default:
            // An orientation nobody can hold the device in: the sample means nothing.
            log("unknow orientation");
            return;
    }
    _acceleration.x = x;
    _acceleration.y = y;
    _acceleration.z = sample.z;
    _acceleration.timestamp = sample.timestamp;
    EventAcceleration event(_acceleration);
    // _acceleration already holds this sample even when there is no director to dispatch it to.
    SceneServices* services = SceneServices::get();
    if (!services) return;  // no director: nobody to tell
    services->getEventDispatcher()->dispatchEvent(&event);
}

}  // namespace engine
