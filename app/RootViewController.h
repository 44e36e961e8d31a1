#pragma once
// The view controller of the game's window: it holds the GL view, allows the two landscape
// orientations (and, from system version 6.0 on, every orientation but upside down, as the
// application's declared orientations decide), hides the status bar, and after a rotation
// tells the application the surface's size in pixels (which changes nothing on this
// platform: the design resolution is not recomputed).
//
// Main thread only.

namespace engine {
class GLViewImpl;
}

class RootViewController {
  public:
    // Interface orientations, as a device numbers them.
    enum Orientation {
        kPortrait = 1,
        kPortraitUpsideDown = 2,
        kLandscapeRight = 3,
        kLandscapeLeft = 4,
    };
    // Every orientation but upside down: portrait, landscape left and landscape right.
    static constexpr unsigned kSupportedOrientationMask = 26;
    // From this system version on the controller becomes the window's root view controller;
    // below it, its view is added to the window.
    static constexpr float kRootControllerVersion = 6.0f;

    // The system version of the platform profile, as a float ("7.1" is 7.1; unreadable is 0).
    static float systemVersion();

    bool shouldAutorotateToInterfaceOrientation(int orientation) const;
    unsigned supportedInterfaceOrientations() const { return kSupportedOrientationMask; }
    bool shouldAutorotate() const { return true; }
    bool prefersStatusBarHidden() const { return true; }
    void setWantsFullScreenLayout(bool wants) { _wantsFullScreenLayout = wants; }
    bool wantsFullScreenLayout() const { return _wantsFullScreenLayout; }

    // The GL view shown (not owned: the director holds it).
    void setView(engine::GLViewImpl* view) { _view = view; }
    engine::GLViewImpl* view() const { return _view; }

    // After a rotation: the surface's width and height in pixels go to
    // engine::Application::applicationScreenSizeChanged.
    void didRotateFromInterfaceOrientation(int fromOrientation);

  private:
    engine::GLViewImpl* _view = nullptr;
    bool _wantsFullScreenLayout = false;
};
