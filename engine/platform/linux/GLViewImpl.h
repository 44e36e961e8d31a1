#pragma once
// The Linux GL view: the platform-neutral GLView over one EAGLView (the GL surface, headless
// or in a window). It presents frames, polls the window's input, turns the requested GL
// context attributes into surface formats, and on `end` stops the frame driver, hides the
// window, stops the frame driver's run loop (the main one) and releases itself.
//
// The frame size is the surface in pixels (the screen in points times the content scale), and
// so is the design resolution until the game sets its own.
//
// Main thread only.

#include <memory>
#include <string>

#include "engine/core/Geometry.h"
#include "engine/platform/linux/EAGLView.h"
#include "engine/platform/linux/TextInputLinux.h"
#include "engine/scene/GLView.h"

namespace engine {

class GLViewImpl : public GLView {
  public:
    // The formats of a view's surface: a colour format and a depth format (0: no depth
    // buffer). By default RGB565 and a 16-bit depth buffer.
    struct SurfaceFormats {
        GLenum pixelFormat = ES2Renderer::kColorRGB565;
        GLenum depthFormat = ES2Renderer::kDepth16;
    };

    // The formats for the GLContextAttrs in force (GLView::setGLContextAttrs): colour RGBA8
    // for 8, 8, 8, 8 and RGB565 for 5, 6, 5, 0; depth GL_DEPTH24_STENCIL8_OES for 24 and 8 and
    // none for 0 and 0; any other combination keeps that format of `from`. Each new view takes
    // the formats worked out when it is made; nothing carries over to the next view.
    static SurfaceFormats convertAttrs(const SurfaceFormats& from);
    static SurfaceFormats convertAttrs() { return convertAttrs(SurfaceFormats()); }

    // An autoreleased view over a new EAGL view the size of the platform profile's screen
    // (initWithFullScreen), of the kind the environment asks for (EAGLView), or null with a
    // log line. The view name is not stored.
    static GLViewImpl* create(const std::string& viewName);
    // The same with the surface kind given.
    static GLViewImpl* create(const std::string& viewName, EAGLView::SurfaceKind kind);
    // An autoreleased view of `rect`'s size in points at `scale`, or null.
    static GLViewImpl* createWithRect(const std::string& viewName, const Rect& rect, float scale,
                                      EAGLView::SurfaceKind kind);
    // An autoreleased view over an existing EAGL view, which it takes; null for null.
    static GLViewImpl* createWithEAGLView(std::unique_ptr<EAGLView> eaglView);

    // Stops the frame driver and the main run loop, hides the window and releases the view.
    void end() override;
    bool isOpenGLReady() override { return _eaglView != nullptr; }
    void swapBuffers() override;
    // Open: the view takes the first-responder slot (an editing field ends first) and typed
    // text goes to the IME dispatcher; close: it gives the slot up.
    void setIMEKeyboardState(bool open) override;
    bool windowShouldClose() override;
    void pollEvents() override;

    // Both scales become `scaleFactor` and the EAGL view is marked as needing layout: at the
    // next refresh the surface is resized for it and one frame drawn at once; true.
    bool setContentScaleFactor(float scaleFactor) override;
    float getContentScaleFactor() const override;
    bool isRetinaDisplay() const override;

    EAGLView* getEAGLView() const { return _eaglView.get(); }
    // The formats this view's surface was made with.
    SurfaceFormats getSurfaceFormats() const;

    // Takes the keyboard and text input of this view: the window's characters and keys go to
    // it, it becomes the edit boxes' text-input host, and it goes (and stops being the host)
    // with the view. Null removes it.
    void setTextInput(std::unique_ptr<TextInputLinux> input);
    TextInputLinux* getTextInput() const { return _textInput.get(); }

  protected:
    ~GLViewImpl() override;

  private:
    explicit GLViewImpl(std::unique_ptr<EAGLView> eaglView);

    void dropTextInput();

    std::unique_ptr<EAGLView> _eaglView;
    std::unique_ptr<TextInputLinux> _textInput;
};

}  // namespace engine
