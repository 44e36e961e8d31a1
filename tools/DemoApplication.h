#pragma once
// The demos' application: a GL view (headless, or a real window) at the design size, the
// director set on it, and the demo's own scene started by start(). The view is kept past the
// director's end so that the last frame can still be read back.

#include <string>

#include "engine/app/Application.h"

namespace engine {
class Director;
class GLViewImpl;
}  // namespace engine

namespace tools {

class DemoApplication : public engine::Application {
  public:
    DemoApplication(std::string name, bool window, float designWidth, float designHeight);

    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}

    // Null when no view could be made.
    engine::GLViewImpl* view() const { return _view; }
    void releaseView();

  protected:
    // Builds and runs the demo's scene on the director; false stops the start-up.
    virtual bool start(engine::Director* director) = 0;

  private:
    std::string _name;
    bool _window;
    float _designWidth;
    float _designHeight;
    engine::GLViewImpl* _view = nullptr;
};

}  // namespace tools
