#pragma once
// The headless surface as the director's view for the benchmarks that drive whole frames:
// always ready, and presenting waits for the frame to be drawn, so a frame's time includes
// the GL work it queued.

#include "engine/gl/GLDispatch.h"
#include "engine/scene/GLView.h"

namespace bench_support {

class HeadlessView : public engine::GLView {
  public:
    static HeadlessView* create(int width, int height) {
        auto* view = new HeadlessView();
        view->setFrameSize(static_cast<float>(width), static_cast<float>(height));
        view->autorelease();
        return view;
    }
    void end() override { release(); }
    bool isOpenGLReady() override { return true; }
    void swapBuffers() override { engine::gles::finish(); }
    void setIMEKeyboardState(bool) override {}
};

}  // namespace bench_support
