#pragma once
// Frame buffers: a GL framebuffer object with its clear values, and what renders into it.
//
// The one frame buffer of the running game is the default one: it wraps the framebuffer the
// GL view had bound when the director received the view. The director clears every live
// frame buffer once a frame (clearAllFBOs) and cameras bind the default one before drawing.
// Other frame buffers draw into render targets (a texture or a render buffer) attached to
// colour and depth-stencil.
//
// Main thread only; the default pointer and the live set are process-wide.

#include <cstdint>
#include <set>

#include "engine/core/Color.h"
#include "engine/core/Ref.h"
#include "engine/gl/GLDispatch.h"

namespace engine {

class GLView;

namespace experimental {

class FrameBuffer : public Ref {
  public:
    // The default frame buffer, made on the first call with a view: it takes the framebuffer
    // bound now. Without a view (and no default yet) there is none and the result is null.
    // Later calls return the same object without looking at the binding again.
    static FrameBuffer* getOrCreateDefaultFBO(GLView* view);
    // Binds the default frame buffer, if there is one.
    static void applyDefaultFBO();
    // Clears every live frame buffer, in the order of the live set.
    static void clearAllFBOs();

    FrameBuffer();
    ~FrameBuffer() override;

    // Binds this frame buffer; a non-default one also sets its depth and stencil
    // attachments (none) the first time.
    void applyFBO();
    // Binds this frame buffer, clears colour, depth and stencil to its clear values, then
    // binds the default frame buffer again.
    void clearFBO();

    void setClearColor(const Color4F& color) { _clearColor = color; }
    void setClearDepth(float depth) { _clearDepth = depth; }
    void setClearStencil(int8_t stencil) { _clearStencil = stencil; }
    const Color4F& getClearColor() const { return _clearColor; }
    float getClearDepth() const { return _clearDepth; }
    int8_t getClearStencil() const { return _clearStencil; }

    GLuint getFBO() const { return _fbo; }
    bool isDefaultFBO() const { return _isDefault; }
    // The low byte of the GL name: cameras drawing into this buffer sort by it against the
    // cameras that draw to the screen (which count as 127).
    uint8_t getIdByte() const { return static_cast<uint8_t>(_fbo & 0xFFu); }

    // The size in pixels, which cameras' fractional viewports are taken of; the director
    // gives the default one the GL view's frame size.
    void setSize(unsigned width, unsigned height) {
        _width = width;
        _height = height;
    }
    unsigned getWidth() const { return _width; }
    unsigned getHeight() const { return _height; }

  private:
    GLuint _fbo = 0;
    bool _fboBindingDirty = true;
    Color4F _clearColor{0, 0, 0, 1};
    float _clearDepth = 1.0f;
    int8_t _clearStencil = 0;
    bool _isDefault = false;
    unsigned _width = 0;
    unsigned _height = 0;
};

}  // namespace experimental
}  // namespace engine
