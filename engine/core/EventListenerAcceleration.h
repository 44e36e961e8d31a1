#pragma once
// Accelerometer samples.

#include "engine/core/EventListener.h"

#include <functional>

namespace engine {

class Acceleration;

class EventListenerAcceleration : public EventListener {
  public:
    static const ListenerID LISTENER_ID;  // "__engine_acceleration"

    using AccelerationCallback = std::function<void(Acceleration*, Event*)>;

    // Autoreleased; null when allocation fails.
    static EventListenerAcceleration* create(const AccelerationCallback& callback);

    // Always available: an empty callback is simply not called.
    bool checkAvailable() override;
    EventListenerAcceleration* clone() override;

    AccelerationCallback onAccelerationEvent;

  private:
    EventListenerAcceleration() = default;
    bool init(const AccelerationCallback& callback);
};

}  // namespace engine
