#pragma once
// The platform view the game draws into: the GL surface, the presenting of finished frames and
// the passing of the platform's touches to the GL view.
//
// Headless by default: a surfaceless EGL context and the view's own frame buffer object
// (ES2Renderer), nothing shown. With a window (GLFW, OpenGL ES 2.0 over EGL) the game still
// draws into the frame buffer object, and presenting copies it to the window by a frame-buffer
// blit before the window's buffers swap, so both kinds draw the same way and a frame can be
// read back from either. In a window the mouse is one finger: press, drag and release arrive
// at the GL view as one touch's began, moved and ended; the window's close button posts
// ApplicationState::kCloseRequested and marks the view as asked to close. A window another
// program destroys marks the view's window as lost (see X11WindowWatch): the view goes on
// drawing into its frame buffer object, presents nothing and leaves the window alone; it is
// for the program to end.
//
// The surface is the screen in points times the content scale, in pixels; the window has
// exactly that many pixels, so a cursor position is a pixel of the drawable.
//
// Main thread only.

#include <functional>
#include <memory>
#include <string>

#include "engine/platform/linux/ES2Renderer.h"

struct GLFWwindow;

namespace engine {

class GLView;
class TextInputLinux;

class EAGLView {
  public:
    enum class SurfaceKind { Headless, Window };

    // What the environment asks for: $DDZ_WINDOW "1" a window, "0" headless; otherwise a
    // window when $DISPLAY names a display (GLFW opens X11 windows), else headless. Another
    // value of $DDZ_WINDOW is logged and counts as unset.
    static SurfaceKind surfaceKindFromEnvironment();

    struct Options {
        float widthPoints = 960.0f;
        float heightPoints = 640.0f;
        float contentScale = 1.0f;
        GLenum pixelFormat = ES2Renderer::kColorRGBA8;
        GLenum depthFormat = ES2Renderer::kDepth24Stencil8;
        SurfaceKind kind = SurfaceKind::Headless;
        std::string title = "ddz";
    };

    // A view with its surface sized and its frame buffer bound and current, or null with a log
    // line ("OpenGL ES 2.0 is required." when no context can be made). A window that cannot
    // be opened is an error too: the caller asked for one; so is a surface whose frame buffer
    // is incomplete (larger than the GL can draw, for one).
    static std::unique_ptr<EAGLView> create(const Options& options);
    // Why the last create() on this thread returned null, as it was logged: the window system's
    // own words when it gave any, else the view's line. Empty after a create() that succeeded.
    static const std::string& lastCreateFailure();

    ~EAGLView();
    EAGLView(const EAGLView&) = delete;
    EAGLView& operator=(const EAGLView&) = delete;

    // The surface in pixels: the points truncated, times the scale, truncated again.
    int getWidth() const;
    int getHeight() const;
    float getContentScaleFactor() const { return _options.contentScale; }
    // Takes the new scale and marks the view as needing layout: the next drain of the
    // main-thread queue (the next refresh of the run loop, before its frames) lays it out.
    // Several changes before then are laid out once, at the last scale.
    void setContentScaleFactor(float scale);
    bool needsLayout() const { return _layoutPending; }
    // Sizes the surface (and a window) to the points times the scale and, on the main thread,
    // draws one frame at once with the layout frame, so a resized surface never shows stale
    // content. False when the resized frame buffer is incomplete: logged, and the view goes
    // back to the scale it had, whose surface still draws.
    bool layoutSubviews();
    // What a layout draws at once: the application installs the director's drawScene. Empty
    // draws nothing.
    void setLayoutFrame(std::function<void()> frame) { _layoutFrame = std::move(frame); }

    bool isWindowed() const { return _window != nullptr; }
    SurfaceKind surfaceKind() const { return _options.kind; }

    // Makes the view's context current with its frame buffer bound.
    bool makeCurrent();
    // Presents the frame just drawn (see the class comment) and counts it.
    void swapBuffers();
    // Frames presented since the view was made.
    unsigned long presentedFrames() const { return _presentedFrames; }

    // Delivers the window's pending input (mouse, close button); nothing when headless.
    void pollEvents();
    // Whether the window's close button was pressed.
    bool closeRequested() const { return _closeRequested; }
    // Whether the window was destroyed from outside the program, as seen by the last poll of
    // its events (or a failed request on it). Never for a headless view.
    bool windowLost() const { return _windowLost; }
    // Hides the window (the context lives on until the view goes); nothing for a lost one.
    void hideWindow();

    // The GL view touches go to; not owned. Null sends them nowhere.
    void setTouchTarget(GLView* view) { _touchTarget = view; }
    // Where the window's characters and keys go, and what a press asks first so that an
    // editing text field ends before the touch; not owned. Null ignores the keyboard.
    void setTextInput(TextInputLinux* input) { _textInput = input; }

    // How far the presented image is moved up for the on-screen keyboard, in pixels: the
    // window shows the frame that much higher (the rows freed at the bottom are black, where
    // the keyboard would be) and the mouse's positions are moved the same way, so a click
    // lands on what is shown under it. A touch keeps the lift it began with until it ends,
    // though the press itself may end an edit and drop the view: the control the pointer went
    // down on is the one that gets the whole touch. The frame buffer itself is never shifted.
    int liftPixels() const;

    ES2Renderer& renderer() { return *_renderer; }
    // The GLFW window, null when headless (for tests and tools that talk to the window system).
    GLFWwindow* glfwWindow() const { return _window.get(); }

    // The mouse's id among the platform's touch ids.
    static constexpr intptr_t kMouseTouchId = 1;

  private:
    explicit EAGLView(const Options& options);
    bool openWindow();
    void presentToWindow();
    // A window that is there and not destroyed from outside.
    bool hasLiveWindow() const { return _window && !_windowLost; }
    // Marks the window lost once the watch says another program destroyed it.
    void noteWindowLoss();

    static void onMouseButton(GLFWwindow* window, int button, int action, int mods);
    static void onCursorPos(GLFWwindow* window, double x, double y);
    static void onClose(GLFWwindow* window);
    static void onCharacter(GLFWwindow* window, unsigned int codepoint);
    static void onKey(GLFWwindow* window, int key, int scancode, int action, int mods);
    enum class MousePhase { Press, Drag, Release };
    // Stores the cursor in pixels of the drawable, seen through a view lifted by `lift`.
    void setCursor(GLFWwindow* window, double x, double y, int lift);
    void mouseTouch(MousePhase phase);

    struct DestroyWindow {
        void operator()(GLFWwindow* window) const;
    };

    Options _options;
    // Declared before the renderer, which deletes its GL names in the window's context and
    // so goes first.
    std::unique_ptr<GLFWwindow, DestroyWindow> _window;
    std::unique_ptr<ES2Renderer> _renderer;
    GLView* _touchTarget = nullptr;
    TextInputLinux* _textInput = nullptr;
    bool _canBlit = false;
    bool _mouseDown = false;
    bool _pressOnField = false;  // the button went down on the editing text field
    float _cursorX = 0.0f;
    float _cursorY = 0.0f;
    // The lift a touch began under; its moves and its end are placed with it, so a touch
    // that ends an edit (and so drops the view) stays on the control it went down on.
    int _touchLift = 0;
    bool _closeRequested = false;
    bool _windowLost = false;
    unsigned long _presentedFrames = 0;
    bool _layoutPending = false;
    float _laidOutScale = 1.0f;  // the scale of the surface as last sized
    std::function<void()> _layoutFrame;
    // Tells a queued layout whether its view still exists.
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace engine
