#pragma once
// The platform side of game-controller support: tells its owner when a controller connects or
// disconnects by relaying the platform's two notifications (posted on the notification centre
// with a GameController as the object) to two callbacks. It reads no buttons or axes. Nothing
// in the engine or the game makes one; it is reachable only through this interface.
//
// One shared handler exists at a time. Observing again replaces the callbacks and the
// registration, so each notification reaches the owner once however often it asked.
//
// Threads: the callbacks run on the thread that posts the notification; getInstance,
// destroyInstance and observerConnection on the main thread.

#include <functional>

#include "engine/core/NotificationCenter.h"
#include "engine/platform/linux/GameController.h"

namespace engine {

class GCControllerConnectionEventHandler {
  public:
    static constexpr const char* kDidConnect = "game_controller_did_connect";
    static constexpr const char* kDidDisconnect = "game_controller_did_disconnect";

    using Block = std::function<void(const GameController& controller)>;

    // The shared handler, made (not yet observing) on the first call.
    static GCControllerConnectionEventHandler* getInstance();
    // Ends the shared handler and its observation; the next getInstance makes a fresh one.
    static void destroyInstance();

    ~GCControllerConnectionEventHandler();
    GCControllerConnectionEventHandler(const GCControllerConnectionEventHandler&) = delete;
    GCControllerConnectionEventHandler& operator=(const GCControllerConnectionEventHandler&) =
        delete;

    // Stores both callbacks (both are required: false, with a log line, and nothing changes
    // when either is empty) and observes the two notifications.
    bool observerConnection(Block connection, Block disconnection);
    bool isObserving() const { return _connectionId != 0; }

    const Block& connectionBlock() const { return _connectionBlock; }
    const Block& disconnectionBlock() const { return _disconnectionBlock; }

  private:
    GCControllerConnectionEventHandler() = default;
    void stopObserving();
    // Calls `block` with the notification's controller; a notification without one is logged
    // and dropped.
    static void relay(const Block& block, const Notification& notification);

    Block _connectionBlock;
    Block _disconnectionBlock;
    NotificationCenter::ObserverId _connectionId = 0;
    NotificationCenter::ObserverId _disconnectionId = 0;
};

}  // namespace engine
