#pragma once
// The platform side of the application on Linux: it brings up the window (the GL surface,
// headless or in a GLFW window, of the platform profile's screen), the view controller and
// the GL view, hands the view to the director and runs the game's application, and passes
// the platform's lifecycle on: going to the background and back (the window iconified and
// restored, or the notifications kDidEnterBackground and kWillEnterForeground posted by
// anyone, tests included), the end of the program, and the URLs that open the application,
// every one of which goes to the messaging service's SDK and nowhere else.
//
// The game's one application object (AppDelegate) is a static object of this unit.
//
// Main thread only.

#include <memory>
#include <string>

#include "engine/core/NotificationCenter.h"
#include "engine/platform/linux/EAGLView.h"

class AppDelegate;
class RootViewController;

namespace engine {
class GLViewImpl;
}

class AppController {
  public:
    static constexpr const char* kDidEnterBackground = "application_did_enter_background";
    static constexpr const char* kWillEnterForeground = "application_will_enter_foreground";
    // The window's title.
    static constexpr const char* kWindowTitle = "ddz";

    // The game's application object.
    static AppDelegate& appDelegate();

    AppController();
    ~AppController();
    AppController(const AppController&) = delete;
    AppController& operator=(const AppController&) = delete;

    // The launch: the GL context attributes, the window and view of `kind`, the view
    // controller, the director's view, the game's start-up (the frame driver starts only when
    // it succeeds), the idle timer off. False when no GL view could be made.
    bool didFinishLaunching(engine::EAGLView::SurfaceKind kind);

    void applicationDidEnterBackground();
    void applicationWillEnterForeground();
    // The program ends: the idle timer is on again.
    void applicationWillTerminate();
    // A URL that opens the application: the messaging SDK's answer.
    bool openURL(const std::string& url);
    // Listens for the background, foreground and end notifications (done by the launch;
    // tests that launch without a window call it themselves).
    void observeLifecycle();

    // The GL view of the window (held by the director), or null before the launch.
    engine::GLViewImpl* view() const { return _view; }
    RootViewController* viewController() const { return _viewController.get(); }
    bool isIdleTimerDisabled() const { return _idleTimerDisabled; }
    bool isStatusBarHidden() const { return _statusBarHidden; }
    // Whether the controller became the window's root controller (system version 6.0 on).
    bool isRootViewControllerSet() const { return _rootViewControllerSet; }

  private:
    engine::GLViewImpl* _view = nullptr;  // the director holds it
    std::unique_ptr<RootViewController> _viewController;
    bool _idleTimerDisabled = false;
    bool _statusBarHidden = false;
    bool _rootViewControllerSet = false;
    engine::NotificationCenter::ObserverId _backgroundObserver = 0;
    engine::NotificationCenter::ObserverId _foregroundObserver = 0;
    engine::NotificationCenter::ObserverId _terminateObserver = 0;
};
