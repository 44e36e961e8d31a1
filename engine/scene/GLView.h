#pragma once
// The engine's window onto the screen, independent of the platform: the frame size (the
// drawable in pixels), the design resolution the game is laid out in, the policy that maps one
// onto the other, and the scales and viewport that result. It turns the platform's raw touches
// (pixels of the drawable, origin top left) into touch events in design points and dispatches
// them through the director's event dispatcher.
//
// The platform subclass (GLViewImpl on Linux) presents frames, polls input and owns the GL
// surface; the director owns the view it is given and asks it every frame to poll events and
// to swap buffers.
//
// Main thread only: the touch slots are process-wide state shared by every view.

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "engine/core/Vec2.h"

#include <cstdint>
#include <string>

namespace engine {

// How the design area is mapped onto the frame.
enum class ResolutionPolicy {
    // Both axes stretched independently: the design area fills the frame.
    EXACT_FIT = 0,
    // One scale, the larger: the design area covers the frame and is cropped on one axis.
    NO_BORDER = 1,
    // One scale, the smaller: the design area is letter-boxed inside the frame.
    SHOW_ALL = 2,
    // The design height is kept; the design width follows the frame's aspect.
    FIXED_HEIGHT = 3,
    // The design width is kept; the design height follows the frame's aspect.
    FIXED_WIDTH = 4,
    // No design resolution has been set.
    UNKNOWN = 5,
};

// The colour, depth and stencil bits the game asks of the GL surface.
struct GLContextAttrs {
    int redBits = 8;
    int greenBits = 8;
    int blueBits = 8;
    int alphaBits = 8;
    int depthBits = 24;
    int stencilBits = 8;
};

class GLView : public Ref {
  public:
    // The most fingers tracked at once; a further finger is ignored until one lifts.
    static constexpr int kMaxTouches = 15;

    ~GLView() override;

    // The attributes every surface made from now on asks for.
    static void setGLContextAttrs(const GLContextAttrs& attrs);
    static GLContextAttrs getGLContextAttrs();

    // Ends the view: the frame driver stops and the view releases itself.
    virtual void end() = 0;
    // Whether the GL context exists and is current.
    virtual bool isOpenGLReady() = 0;
    // Presents the frame just drawn.
    virtual void swapBuffers() = 0;
    // Opens or closes the text-input keyboard.
    virtual void setIMEKeyboardState(bool open) = 0;
    // Whether the platform asked the view to close (a window's close button).
    virtual bool windowShouldClose() { return false; }

    // The director calls this every frame; it runs pollEvents.
    virtual void pollInputEvents();
    // Delivers the platform's pending input; nothing in the base.
    virtual void pollEvents() {}

    // The drawable's size in pixels.
    virtual const Size& getFrameSize() const { return _screenSize; }
    // Sets the frame size and the design size both to (width, height); nothing is recomputed.
    virtual void setFrameSize(float width, float height);

    // Pixels per point of the surface; false and 1 in the base, where it cannot change.
    virtual bool setContentScaleFactor(float scaleFactor);
    virtual float getContentScaleFactor() const { return 1.0f; }
    virtual bool isRetinaDisplay() const { return false; }

    // The part of the design area on screen: smaller than the design size only with NO_BORDER.
    virtual Size getVisibleSize() const;
    virtual Vec2 getVisibleOrigin() const;
    virtual Rect getVisibleRect() const;

    // Stores the design size and policy and recomputes scales and viewport; a zero width or
    // height changes nothing, not even the policy.
    virtual void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    virtual const Size& getDesignResolutionSize() const { return _designResolutionSize; }
    ResolutionPolicy getResolutionPolicy() const { return _resolutionPolicy; }

    // Sets the GL viewport to the rectangle in design points mapped onto pixels and makes it
    // the cameras' default viewport.
    virtual void setViewPortInPoints(float x, float y, float w, float h);
    // Sets the GL scissor box to the rectangle in design points mapped onto pixels.
    virtual void setScissorInPoints(float x, float y, float w, float h);
    virtual bool isScissorEnabled();
    // The GL scissor box in design points.
    virtual Rect getScissorRect();

    virtual void setViewName(const std::string& viewname) { _viewName = viewname; }
    const std::string& getViewName() const { return _viewName; }

    // Platform touches: `num` fingers, with the platform's id of each and their position in
    // pixels of the drawable, origin top left.
    virtual void handleTouchesBegin(int num, intptr_t ids[], float xs[], float ys[]);
    virtual void handleTouchesMove(int num, intptr_t ids[], float xs[], float ys[]);
    // Forces may be null: the touches then report no force.
    virtual void handleTouchesMove(int num, intptr_t ids[], float xs[], float ys[], float fs[],
                                   float ms[]);
    virtual void handleTouchesEnd(int num, intptr_t ids[], float xs[], float ys[]);
    virtual void handleTouchesCancel(int num, intptr_t ids[], float xs[], float ys[]);

    // Recomputes scales and viewport from the frame size, design size and policy, and hands
    // the (possibly changed) design size to the director.
    void updateDesignResolutionSize();

    float getScaleX() const { return _scaleX; }
    float getScaleY() const { return _scaleY; }
    // The rectangle of the drawable, in pixels, the design area is mapped onto; its origin may
    // be negative.
    const Rect& getViewPortRect() const { return _viewPortRect; }

  protected:
    GLView() = default;

    enum class TouchPhase { ENDED = 2, CANCELLED = 3 };
    void handleTouchesOfEndOrCancel(TouchPhase phase, int num, intptr_t ids[], float xs[],
                                    float ys[]);

    Size _screenSize;
    Size _designResolutionSize;
    Rect _viewPortRect;
    std::string _viewName;
    float _scaleX = 1.0f;
    float _scaleY = 1.0f;
    ResolutionPolicy _resolutionPolicy = ResolutionPolicy::UNKNOWN;
};

}  // namespace engine
