#pragma once
// Where accelerometer samples come from: the device's motion sensor on a platform that has
// one, a script in tests. AccelerometerDispatcher owns one and turns its samples into
// acceleration events.
//
// A source delivers samples on the main thread, only between start and stop.

#include <functional>

namespace engine {

// One reading, in units of gravity along the device axes, and the sample time in seconds.
struct MotionSample {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    double timestamp = 0.0;
};

class MotionSource {
  public:
    using SampleHandler = std::function<void(const MotionSample&)>;

    virtual ~MotionSource() = default;

    // Starts delivering samples to handler (replacing any handler given before).
    virtual void start(SampleHandler handler) = 0;
    // Stops delivering; no sample reaches the handler afterwards.
    virtual void stop() = 0;
    // Time between samples, in seconds.
    virtual void setUpdateInterval(double seconds) = 0;
};

}  // namespace engine
