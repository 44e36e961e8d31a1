/*
 * Keeps one process-wide handler in g_instance and relays the centre's connect and disconnect
 * notifications to two owner callbacks. observerConnection first drops any earlier registration,
 * then stores the callbacks and registers one observer per notification with the handler as owner.
 * Because both observers share that owner, stopObserving (also run by the destructor) removes both
 * at once. Each observer holds its own copy of its callback and passes the notification to relay,
 * which unpacks the GameController.
 */
#include "engine/platform/linux/GCControllerConnectionEventHandler.h"

#include "engine/log/Log.h"

namespace engine {
namespace {
// Null until the first getInstance, and null again after destroyInstance.
GCControllerConnectionEventHandler* g_instance = nullptr;
}  // namespace

GCControllerConnectionEventHandler* GCControllerConnectionEventHandler::getInstance() {
    if (!g_instance) {
        g_instance = new GCControllerConnectionEventHandler();
    }
    return g_instance;
}

void GCControllerConnectionEventHandler::destroyInstance() {
    delete g_instance;
    g_instance = nullptr;
}

GCControllerConnectionEventHandler::~GCControllerConnectionEventHandler() { stopObserving(); }

bool GCControllerConnectionEventHandler::observerConnection(Block connection, Block disconnection) {
    if (!connection || !disconnection) {
        log("GCControllerConnectionEventHandler: both callbacks are required");
        return false;
    }
    // Unregisters the earlier pair first, so calling twice still leaves one observer per
    // notification.
    stopObserving();
    _connectionBlock = std::move(connection);
    _disconnectionBlock = std::move(disconnection);
    auto& centre = NotificationCenter::getInstance();
    // The callbacks are copied into the observers: a post on another thread never reads the
    // handler's fields while observerConnection replaces them.
    _connectionId = centre.addObserver(
        kDidConnect, this, [block = _connectionBlock](const Notification& n) { relay(block, n); });
    _disconnectionId = centre.addObserver(
        kDidDisconnect, this,
        [block = _disconnectionBlock](const Notification& n) { relay(block, n); });
    return true;
}

void GCControllerConnectionEventHandler::stopObserving() {
    NotificationCenter::getInstance().removeObserversOf(this);
    _connectionId = 0;
    _disconnectionId = 0;
}

void GCControllerConnectionEventHandler::relay(const Block& block,
                                               const Notification& notification) {
    // The pointer form of any_cast yields null, not an exception, when the object holds something
    // other than a GameController.
    const auto* controller = std::any_cast<GameController>(&notification.object);
    if (!controller) {
        log("GCControllerConnectionEventHandler: \"%s\" came without a controller; dropped",
            notification.name.c_str());
        return;
    }
    block(*controller);
}

}  // namespace engine
