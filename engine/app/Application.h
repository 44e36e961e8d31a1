#pragma once
// The platform's application object: one shared instance through which the program's entry
// starts the game and the engine sets the frame rate and asks for the language, the device
// family, the version and the opening of URLs. The game derives from it (AppDelegate) and
// implements the lifecycle.
//
// `run` hands the frame driver (DirectorCaller) its frame (make the GL view's context current,
// then the director's mainLoop) and gives the director the driver's run loop as its clock
// (connectFrameDriver), tells the director to send its animation interval here, and calls the
// game's start-up; only when that returns true does the driver start, after the GL
// view the start-up gave the director got its keyboard and text input (installTextInput) and
// its layout frame (a resize draws the director's frame at once). The
// program's entry then runs the main run loop (RunLoop::getMain().run()) until the view ends, and
// makes the application active (ApplicationState) when launching is done. The window's close button
// ends the director, which ends the view and with it the run loop.
//
// Main thread only.

#include <string>

#include "engine/app/ApplicationProtocol.h"
#include "engine/core/NotificationCenter.h"

namespace engine {

class GLViewImpl;

class Application : public ApplicationProtocol {
  public:
    // The shared application; null before the game's application object is made.
    static Application* getInstance();

    Application();
    ~Application() override;
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Starts the game: see the class comment. Returns 0 whether or not the start-up succeeded.
    int run();

    // Seconds per frame, passed on to the frame driver (which recreates its display link).
    void setAnimationInterval(float interval) override;
    // The first preferred language's code compared with the known ones; English otherwise.
    LanguageType getCurrentLanguage() override;
    // The language part of the first preferred language ("zh" for "zh-Hans"), at most two
    // ASCII letters, in a process-wide buffer each call overwrites.
    const char* getCurrentLanguageCode() override;
    // TABLET for a tablet profile, PHONE otherwise.
    Platform getTargetPlatform() override;
    // The version the program's entry gave with setVersion; empty when none.
    std::string getVersion() override;
    // Opens an http or https URL in the system browser (xdg-open, no shell); without a display
    // the URL is logged instead. False for other schemes or when the browser cannot start.
    bool openURL(const std::string& url) override;
    // Nothing happens on this platform.
    virtual void applicationScreenSizeChanged(int width, int height);

    // What getVersion answers (the program's own version, set by its entry).
    static void setVersion(const std::string& version);

    // Makes the shared frame driver run the director's frames: its frame is the GL view's
    // context made current and then the director's mainLoop, the director's animation interval
    // goes to the driver, and the director reads its frame times from the driver's run loop
    // (the main one's clock after the driver is destroyed). `run` does this; so does code that
    // drives frames without an application (tests).
    static void connectFrameDriver();

    // Gives view its keyboard and text input: a simulated on-screen keyboard of the platform
    // profile's height (0 on a desktop profile: none), the window's keys routed to the edit
    // boxes, and the text-field overlay's caret blinking in a window. Nothing for null or a
    // view that has them already.
    static void installTextInput(GLViewImpl* view);

  private:
    NotificationCenter::ObserverId _closeObserver = 0;
};

}  // namespace engine
