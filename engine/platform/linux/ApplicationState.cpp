#include "engine/platform/linux/ApplicationState.h"

#include "engine/core/NotificationCenter.h"

namespace engine {
namespace {
bool g_active = false;
}  // namespace

bool ApplicationState::isActive() { return g_active; }

void ApplicationState::setActive(bool active) {
    if (active == g_active) {
        return;
    }
    // Resigning is announced while still active, becoming active once it is.
    if (!active) {
        NotificationCenter::getInstance().post(kWillResignActive);
    }
    g_active = active;
    if (active) {
        NotificationCenter::getInstance().post(kDidBecomeActive);
    }
}

}  // namespace engine
