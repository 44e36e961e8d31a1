/*
 * install builds a view, sizes it and gives it to the director. The poll and swap overrides count
 * each call, then run the test's hook if one is set. runSceneNow makes a scene current without
 * waiting for a frame.
 */
#include "tests/support/FakeGLView.h"

#include "engine/app/Director.h"
#include "engine/scene/Scene.h"

#include <new>

namespace test_support {

FakeGLView* FakeGLView::install(float width, float height, bool glReady) {
    // Allocation failure returns null instead of throwing. The view is autoreleased before the
    // director takes it.
    auto* view = new (std::nothrow) FakeGLView(glReady);
    if (!view) return nullptr;
    view->setFrameSize(width, height);
    view->autorelease();
    engine::Director::getInstance()->setOpenGLView(view);
    return view;
}

void FakeGLView::swapBuffers() {
    ++swaps;
    if (onSwap) onSwap();
}

void FakeGLView::pollEvents() {
    ++polls;
    if (onPoll) onPoll();
}

void runSceneNow(engine::Scene* scene) {
    engine::Director* director = engine::Director::getInstance();
    if (director->getRunningScene()) {
        director->replaceScene(scene);
    } else {
        director->runWithScene(scene);
    }
    // setNextScene switches to the scene at once, whether it was run or replaced.
    director->setNextScene();
}

}  // namespace test_support
