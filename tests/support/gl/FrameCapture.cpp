/*
 * Reads a view's default frame buffer into an image, restoring the previous binding, and can write
 * it as a PNG.
 */
#include "tests/support/gl/FrameCapture.h"

#include "engine/gl/GLDispatch.h"
#include "engine/platform/linux/EAGLView.h"

namespace test_support {

RgbaImage captureFrame(engine::EAGLView& view) {
    if (!view.makeCurrent()) {
        return {};
    }
    // Saved so the caller's frame-buffer binding is back in place after the read.
    GLint bound = 0;
    engine::gles::getIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    engine::gles::bindFramebuffer(GL_FRAMEBUFFER, view.renderer().defaultFrameBuffer());
    RgbaImage image = readPixels(0, 0, view.getWidth(), view.getHeight());
    engine::gles::bindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(bound));
    return image;
}

bool captureFrameToPng(engine::EAGLView& view, const std::string& path) {
    const RgbaImage image = captureFrame(view);
    // An empty capture (width 0) writes no file and returns false.
    return image.width > 0 && writePng(path, image);
}

}  // namespace test_support
