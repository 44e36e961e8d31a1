#pragma once
// What the engine asks of the running application: the game's lifecycle (launch finished,
// into the background, back to the foreground) and the platform's answers (frame interval,
// language, device family, version, opening a URL). engine::Application implements the
// platform's half; the game's subclass implements the lifecycle.
//
// Destroying the application object ends the script-engine holder and the autorelease-pool
// manager, so the pools die with it.
//
// Main thread only.

#include <string>

namespace engine {

// The user's language as the engine names it.
enum class LanguageType {
    ENGLISH = 0,
    CHINESE,
    FRENCH,
    ITALIAN,
    GERMAN,
    SPANISH,
    DUTCH,
    RUSSIAN,
    KOREAN,
    JAPANESE,
    HUNGARIAN,
    PORTUGUESE,
    ARABIC,
    NORWEGIAN,
    POLISH,
    TURKISH,
    UKRAINIAN,
    ROMANIAN,
    BULGARIAN,
};

class ApplicationProtocol {
  public:
    // The device families this platform answers.
    enum class Platform { PHONE = 4, TABLET = 5 };

    virtual ~ApplicationProtocol();

    // The game's start-up; false leaves the frame driver unstarted.
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;
    virtual void setAnimationInterval(float interval) = 0;
    // Where the game asks for its GL surface's bits (GLView::setGLContextAttrs); none here.
    virtual void initGLContextAttrs() {}
    virtual LanguageType getCurrentLanguage() = 0;
    virtual const char* getCurrentLanguageCode() = 0;
    virtual Platform getTargetPlatform() = 0;
    virtual std::string getVersion() = 0;
    virtual bool openURL(const std::string& url) = 0;
};

}  // namespace engine
