#pragma once
// Whether the application is active, and the notifications that say when that changes. The
// program's entry makes it active once launching is done; the frame driver draws only while it
// is. Each change posts one notification by name on the notification centre
// (engine/core/NotificationCenter.h), with no object.
//
// Main thread only.

namespace engine {

class ApplicationState {
  public:
    static constexpr const char* kDidBecomeActive = "application_did_become_active";
    static constexpr const char* kWillResignActive = "application_will_resign_active";
    // The window's close button: the application is asked to end in order.
    static constexpr const char* kCloseRequested = "application_close_requested";

    // Inactive until the entry says otherwise, as during a launch.
    static bool isActive();
    // Changes the state and posts kDidBecomeActive or kWillResignActive; no post when the
    // state does not change.
    static void setActive(bool active);
};

}  // namespace engine
