// Runs the scroll widgets' demonstration headless: the director gets a Linux GL view without a
// window, the scripted fling, snap and page swipe run in the run loop's virtual time, the
// event log goes to standard output and the picture to a PNG.
//
//     scroll_demo [--out file.png]
//
// Exits 0 when an item ended exactly in the list's centre, the picture was written and the
// page view turned a page; otherwise 1, with what went wrong on standard error; 2 for a
// mistake on the command line.

#include <cmath>
#include <cstdio>
#include <string>

#include "engine/app/Application.h"
#include "engine/app/Director.h"
#include "engine/gl/GLDispatch.h"
#include "engine/platform/linux/ApplicationState.h"
#include "engine/platform/linux/GLViewImpl.h"
#include "engine/platform/linux/RunLoop.h"
#include "engine/scene/Scene.h"
#include "tools/CommandLine.h"
#include "tools/scroll_demo/ScrollDemo.h"

namespace {

constexpr float kDesignWidth = 960.0f;
constexpr float kDesignHeight = 640.0f;

class DemoApplication : public engine::Application {
  public:
    bool applicationDidFinishLaunching() override {
        engine::GLView::setGLContextAttrs({8, 8, 8, 8, 24, 8});
        _view = engine::GLViewImpl::create("scroll_demo", engine::EAGLView::SurfaceKind::Headless);
        if (!_view) return false;
        _view->retain();  // kept past the director's end
        auto* director = engine::Director::getInstance();
        director->setOpenGLView(_view);
        _view->setDesignResolutionSize(kDesignWidth, kDesignHeight,
                                       engine::ResolutionPolicy::EXACT_FIT);
        _scene = engine::Scene::create();
        director->runWithScene(_scene);
        return true;
    }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}

    engine::GLViewImpl* view() const { return _view; }
    engine::Scene* scene() const { return _scene; }
    void releaseView() {
        if (_view) _view->release();
        _view = nullptr;
    }

  private:
    engine::GLViewImpl* _view = nullptr;
    engine::Scene* _scene = nullptr;  // the director's running scene
};

}  // namespace

int main(int argc, char** argv) {
    std::string out = "scroll_demo.png";
    tools::CommandLine commandLine("scroll_demo", "[--out file.png]");
    commandLine.text("--out", out);
    if (!commandLine.parse(argc, argv)) return commandLine.exitStatus();
    // Virtual time: every step of the run loop is one frame, a sixtieth of a second of the
    // director's clock, however long it takes to draw.
    engine::RunLoop& loop = engine::RunLoop::getMain();
    loop.setTimeMode(engine::RunLoop::TimeMode::Virtual);
    DemoApplication application;
    application.run();
    if (!application.view()) {
        std::fprintf(stderr, "scroll_demo: no GL view could be made\n");
        return 1;
    }
    engine::ApplicationState::setActive(true);
    engine::Director* director = engine::Director::getInstance();
    engine::EAGLView& surface = *application.view()->getEAGLView();
    loop.step();  // the scene starts running

    scrolldemo::Host host;
    host.drawFrame = [&loop] { loop.step(); };
    host.readFrame = [&surface] { return engine::readFrame(surface); };
    const scrolldemo::Result result = scrolldemo::run(application.scene(), host, out);
    for (const std::string& line : result.log) std::printf("%s\n", line.c_str());

    // The program's own way out: the director ends, ends the view, and the run loop stops.
    director->end();
    while (!loop.isStopRequested()) loop.step();
    application.releaseView();

    const bool centred = result.centredItem >= 0 && std::fabs(result.centreOffset) < 1e-3f;
    const bool turned = result.pageAfter != result.pageBefore;
    std::printf("scroll_demo: item %td %s, page %td -> %td%s%s\n", result.centredItem,
                centred ? "centred" : "not centred", result.pageBefore, result.pageAfter,
                result.pictureWritten ? ", wrote " : "", result.pictureWritten ? out.c_str() : "");
    if (!result.pictureWritten) {
        std::fprintf(stderr, "scroll_demo: cannot write %s: %s\n", out.c_str(),
                     result.writeFailure.c_str());
    }
    if (!centred) std::fprintf(stderr, "scroll_demo: no item ended in the list's centre\n");
    if (!turned) std::fprintf(stderr, "scroll_demo: the swipe did not turn the page\n");
    return centred && turned && result.pictureWritten ? 0 : 1;
}
