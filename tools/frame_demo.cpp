// Runs the engine's frame loop end to end: the application starts, the director gets a Linux
// GL view (headless unless a window is asked for) and runs a scene of a colour layer and a
// gradient layer for a number of frames, then writes the last frame as a PNG and ends the way
// the program does (the director ends, the view ends, the run loop stops).
//
//     frame_demo [--window] [--frames N] [--out file.png] [--signal-first-frame]
//
// Headless it steps the run loop in virtual time, as fast as frames draw; with --window (or
// DDZ_WINDOW=1, or a $DISPLAY unless DDZ_WINDOW=0) it opens a real window and runs in real
// time at 60 Hz. --signal-first-frame
// prints "first-frame" on standard output as soon as the first frame is presented (the
// start-up benchmark waits for that line). Exits 0 when every frame was drawn and the image
// written; otherwise 1, with the reason on standard error; 2 for a mistake on the command
// line (N is a whole number from 1 to a million).

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/app/Director.h"
#include "engine/core/Color.h"
#include "engine/log/Log.h"
#include "engine/platform/linux/ApplicationState.h"
#include "engine/platform/linux/GLViewImpl.h"
#include "engine/platform/linux/RunLoop.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/LayerGradient.h"
#include "engine/scene/Scene.h"
#include "tools/CommandLine.h"
#include "tools/DemoApplication.h"
#include "tools/DemoPicture.h"

namespace {

constexpr unsigned long kDefaultFrames = 120;
constexpr unsigned long kMaxFrames = 1000000;  // over four hours at 60 Hz
constexpr float kDesignWidth = 960.0f;
constexpr float kDesignHeight = 640.0f;
const engine::Color4B kLayerColor(200, 40, 40, 255);
const engine::Color4B kGradientStart(20, 40, 200, 255);
const engine::Color4B kGradientEnd(240, 220, 40, 255);

struct Options {
    bool window = false;
    unsigned long frames = kDefaultFrames;
    std::string out = "frame_demo.png";
    bool signalFirstFrame = false;
};

bool parseOptions(int argc, char** argv, Options& options, tools::CommandLine& line) {
    options.window =
        engine::EAGLView::surfaceKindFromEnvironment() == engine::EAGLView::SurfaceKind::Window;
    line.flag("--window", options.window);
    line.count("--frames", options.frames, 1, kMaxFrames);
    line.text("--out", options.out);
    line.flag("--signal-first-frame", options.signalFirstFrame);
    return line.parse(argc, argv);
}

engine::Scene* makeScene() {
    auto* scene = engine::Scene::create();
    auto* colour = engine::LayerColor::create(kLayerColor, kDesignWidth / 2, kDesignHeight);
    auto* gradient = engine::LayerGradient::create(kGradientStart, kGradientEnd);
    gradient->setContentSize(engine::Size(kDesignWidth / 2, kDesignHeight));
    gradient->setPosition(engine::Vec2(kDesignWidth / 2, 0.0f));
    scene->addChild(colour);
    scene->addChild(gradient);
    return scene;
}

class DemoApplication : public tools::DemoApplication {
  public:
    explicit DemoApplication(const Options& options)
        : tools::DemoApplication("frame_demo", options.window, kDesignWidth, kDesignHeight) {}

  protected:
    bool start(engine::Director* director) override {
        director->runWithScene(makeScene());
        return true;
    }
};

}  // namespace

int main(int argc, char** argv) {
    Options options;
    tools::CommandLine line("frame_demo",
                            "[--window] [--frames N] [--out file.png] [--signal-first-frame]");
    if (!parseOptions(argc, argv, options, line)) {
        return line.exitStatus();
    }
    DemoApplication application(options);
    application.run();
    if (!application.view()) {
        std::fprintf(stderr, "frame_demo: no GL view could be made\n");
        return 1;
    }
    engine::ApplicationState::setActive(true);

    engine::RunLoop& loop = engine::RunLoop::getMain();
    loop.setTimeMode(options.window ? engine::RunLoop::TimeMode::Real
                                    : engine::RunLoop::TimeMode::Virtual);
    engine::EAGLView& surface = *application.view()->getEAGLView();
    bool signalled = false;
    while (!loop.isStopRequested() && surface.presentedFrames() < options.frames) {
        loop.step();
        if (options.signalFirstFrame && !signalled && surface.presentedFrames() > 0) {
            std::printf("first-frame\n");
            std::fflush(stdout);
            signalled = true;
        }
    }
    const unsigned long drawn = surface.presentedFrames();
    const bool written = tools::savePng("frame_demo", engine::readFrame(surface), options.out);

    // The program's own way out: the director ends, ends the view, and the run loop stops.
    engine::Director::getInstance()->end();
    while (!loop.isStopRequested()) {
        loop.step();
    }
    application.releaseView();
    std::printf("frame_demo: %lu frames %s%s%s\n", drawn,
                options.window ? "in a window" : "headless", written ? ", wrote " : "",
                written ? options.out.c_str() : "");
    if (drawn < options.frames) {
        std::fprintf(stderr, "frame_demo: the run loop stopped after %lu of %lu frames\n", drawn,
                     options.frames);
    }
    return drawn >= options.frames && written ? 0 : 1;
}
