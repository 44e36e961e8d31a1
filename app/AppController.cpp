/*
 * Brings up the Linux window and GL view, hands the view to the director and runs the game's
 * application, then turns window iconify events and lifecycle notifications into calls on the
 * shared AppDelegate. didFinishLaunching does the setup. It makes the view and view controller,
 * installs the iconify callback and the notification observers, and registers openURL as the
 * handler for URLs that open the application. The three observer ids are state shared with the
 * destructor. The destructor removes those observers and clears the URL handler, so no callback
 * captured with this outlives the controller.
 */
#include "app/AppController.h"

#include <GLFW/glfw3.h>

#include "app/AppDelegate.h"
#include "app/RootViewController.h"
#include "engine/app/Director.h"
#include "engine/log/Log.h"
#include "engine/platform/linux/GLViewImpl.h"
#include "engine/platform/linux/PlatformProfile.h"
#include "game/Login/linux/WXApi.h"
#include "game/Login/linux/WXApiManager.h"

namespace {

// The one application object, made before main runs.
AppDelegate s_sharedApplication;

// The window's iconify callback: the application goes to the background and comes back.
void onIconify(GLFWwindow* /*window*/, int iconified) {
    // Posting a notification, rather than calling the delegate here, sends window events through
    // the same observers as notifications posted elsewhere.
    engine::NotificationCenter::getInstance().post(iconified ? AppController::kDidEnterBackground
                                                             : AppController::kWillEnterForeground);
}

}  // namespace

AppDelegate& AppController::appDelegate() { return s_sharedApplication; }

AppController::AppController() = default;

AppController::~AppController() {
    // Cleared before the observers are removed, so a URL arriving during teardown no longer
    // reaches the lambda that captured this.
    WXApi::setApplicationOpenURL({});
    engine::NotificationCenter& centre = engine::NotificationCenter::getInstance();
    centre.removeObserver(_backgroundObserver);
    centre.removeObserver(_foregroundObserver);
    centre.removeObserver(_terminateObserver);
}

bool AppController::didFinishLaunching(engine::EAGLView::SurfaceKind kind) {
    engine::Application& application = appDelegate().application();
    application.initGLContextAttrs();

    // The window: the screen's bounds, with the surface formats the attributes ask for.
    const engine::PlatformProfile& profile = engine::PlatformProfile::current();
    const engine::Rect screen(0.0f, 0.0f, profile.screenWidth(), profile.screenHeight());
    _view = engine::GLViewImpl::createWithRect(kWindowTitle, screen, profile.contentScale(), kind);
    if (_view == nullptr) {
        engine::log("AppController: no GL view could be made");
        return false;
    }

    _viewController = std::make_unique<RootViewController>();
    _viewController->setWantsFullScreenLayout(true);
    _viewController->setView(_view);
    // Only recorded for isRootViewControllerSet: true when the reported system version is at least
    // kRootControllerVersion.
    _rootViewControllerSet =
        RootViewController::systemVersion() >= RootViewController::kRootControllerVersion;
    _statusBarHidden = true;
    // When glfwWindow() gives null no iconify callback is installed, and background and foreground
    // then come only from posted notifications.
    if (GLFWwindow* window = _view->getEAGLView()->glfwWindow()) {
        glfwSetWindowIconifyCallback(window, &onIconify);
    }
    observeLifecycle();
    // The messaging application returns a payment's answer by opening this application.
    WXApi::setApplicationOpenURL([this](const std::string& url) { return openURL(url); });

    engine::Director::getInstance()->setOpenGLView(_view);
    // The idle timer is marked off only after run returns.
    application.run();
    _idleTimerDisabled = true;
    return true;
}

void AppController::observeLifecycle() {
    engine::NotificationCenter& centre = engine::NotificationCenter::getInstance();
    // An id stays zero until it is registered, so a second call to observeLifecycle adds no
    // duplicate observer.
    if (_backgroundObserver == 0) {
        _backgroundObserver = centre.addObserver(
            kDidEnterBackground, this,
            [this](const engine::Notification&) { applicationDidEnterBackground(); });
    }
    if (_foregroundObserver == 0) {
        _foregroundObserver = centre.addObserver(
            kWillEnterForeground, this,
            [this](const engine::Notification&) { applicationWillEnterForeground(); });
    }
    if (_terminateObserver == 0) {
        _terminateObserver =
            centre.addObserver(engine::kApplicationWillTerminate, this,
                               [this](const engine::Notification&) { applicationWillTerminate(); });
    }
}

void AppController::applicationDidEnterBackground() {
    appDelegate().applicationDidEnterBackground();
}

void AppController::applicationWillEnterForeground() {
    appDelegate().applicationWillEnterForeground();
}

// Only the idle-timer flag changes here; the delegate is not called.
void AppController::applicationWillTerminate() { _idleTimerDisabled = false; }

// Every URL goes to the messaging SDK with the shared manager as its handler, and the SDK's answer
// is returned unchanged.
bool AppController::openURL(const std::string& url) {
    return WXApi::handleOpenURL(url, WXApiManager::getInstance());
}
