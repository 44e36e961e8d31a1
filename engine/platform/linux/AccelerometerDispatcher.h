#pragma once
// Turns the samples of a motion source into acceleration events sent through the director's
// event dispatcher, after turning the device axes into the axes of the interface: x is always
// towards the right-hand side of the screen as the player holds it.
//
// One shared dispatcher, made on first use (Device's accelerometer switch and interval reach
// it). It starts without a motion source: Linux machines have no accelerometer, so it keeps
// its switch and interval and sends nothing until one is given with setMotionSource.
//
// Main thread only.

#include <memory>

#include "engine/core/Acceleration.h"
#include "engine/platform/linux/MotionSource.h"

namespace engine {

// Values as the status bar reports them.
enum class InterfaceOrientation {
    PORTRAIT = 1,
    PORTRAIT_UPSIDE_DOWN = 2,
    LANDSCAPE_RIGHT = 3,
    LANDSCAPE_LEFT = 4,
};

class AccelerometerDispatcher {
  public:
    // 50 samples per second.
    static constexpr double kDefaultInterval = 0.02;

    static AccelerometerDispatcher* getInstance();

    AccelerometerDispatcher();
    ~AccelerometerDispatcher();
    AccelerometerDispatcher(const AccelerometerDispatcher&) = delete;
    AccelerometerDispatcher& operator=(const AccelerometerDispatcher&) = delete;

    // Replaces the source (null: none). The old one is stopped; the new one is given the
    // interval and started when the accelerometer is on.
    void setMotionSource(std::unique_ptr<MotionSource> source);

    // Starts or stops the source's samples.
    void setAccelerometerEnabled(bool enabled);
    bool isAccelerometerEnabled() const { return _enabled; }
    // The source's sample interval in seconds.
    void setAccelerometerInterval(float seconds);
    double getAccelerometerInterval() const { return _interval; }

    // The game is laid out for landscape, so that is the starting orientation.
    void setInterfaceOrientation(InterfaceOrientation orientation);
    InterfaceOrientation getInterfaceOrientation() const { return _orientation; }

    // Turns one sample into the interface's axes and dispatches it as an EventAcceleration.
    void accelerometer(const MotionSample& sample);

  private:
    Acceleration _acceleration;  // the last sample sent
    std::unique_ptr<MotionSource> _motionSource;
    double _interval = kDefaultInterval;
    bool _enabled = false;
    InterfaceOrientation _orientation = InterfaceOrientation::LANDSCAPE_RIGHT;
};

}  // namespace engine
