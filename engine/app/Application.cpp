/*
 * Implements the Linux application object by wiring the director to the shared frame driver. The
 * driver's frame makes the GL view's context current and runs the director's main loop, the
 * director reads its time from the driver's run loop, and interval changes flow back to the
 * driver. run() is the entry point on the main thread: it connects the driver, turns a close
 * request into ending the director, and starts the driver only after the game's launch succeeds
 * and the view has text input and a layout frame. The language, platform, version and URL queries
 * read the platform profile or process-wide state and need no setup.
 */
#include "engine/app/Application.h"

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "engine/app/Director.h"
#include "engine/core/MainThread.h"
#include "engine/log/Log.h"
#include "engine/platform/linux/ApplicationState.h"
#include "engine/platform/linux/DirectorCaller.h"
#include "engine/platform/linux/GLViewImpl.h"
#include "engine/platform/linux/PlatformProfile.h"
#include "engine/platform/linux/RunLoop.h"
#include "engine/platform/linux/SystemBrowser.h"
#include "engine/platform/linux/TextInputLinux.h"
#include "engine/ui/TextFieldOverlay.h"

namespace engine {
namespace {

// Each constructor sets this, so the most recently made application is the shared one. Only that
// same object's destructor clears it.
Application* g_sharedApplication = nullptr;
std::string g_version;

// Two letters and the terminating zero.
constexpr size_t kLanguageCodeSize = 3;
// Process-wide, so every call of getCurrentLanguageCode overwrites the text an earlier call
// returned.
char g_languageCode[kLanguageCodeSize] = {};

struct LanguageCode {
    const char* code;
    LanguageType language;
};
// Compared in this order; "zh" first since it is the game's own language.
constexpr LanguageCode kLanguages[] = {
    {"zh", LanguageType::CHINESE},   {"en", LanguageType::ENGLISH},
    {"fr", LanguageType::FRENCH},    {"it", LanguageType::ITALIAN},
    {"de", LanguageType::GERMAN},    {"es", LanguageType::SPANISH},
    {"nl", LanguageType::DUTCH},     {"ru", LanguageType::RUSSIAN},
    {"ko", LanguageType::KOREAN},    {"ja", LanguageType::JAPANESE},
    {"hu", LanguageType::HUNGARIAN}, {"pt", LanguageType::PORTUGUESE},
    {"ar", LanguageType::ARABIC},    {"nb", LanguageType::NORWEGIAN},
    {"pl", LanguageType::POLISH},    {"tr", LanguageType::TURKISH},
    {"uk", LanguageType::UKRAINIAN}, {"ro", LanguageType::ROMANIAN},
    {"bg", LanguageType::BULGARIAN},
};

// One frame of the driver: the view's context current, then the director's frame.
void runDirectorFrame() {
    Director* director = Director::getInstance();
    // A view that is not a GLViewImpl, or no view at all, skips the context switch, and the frame
    // still runs.
    if (auto* view = dynamic_cast<GLViewImpl*>(director->getOpenGLView())) {
        view->getEAGLView()->makeCurrent();
    }
    director->mainLoop();
}

// What a layout of the view draws at once: the director's frame, nothing more.
void drawLayoutFrame() { Director::getInstance()->drawScene(); }

// The frames' clock: the run loop the driver fires on.
std::chrono::steady_clock::time_point frameClockNow() {
    // Once the driver is gone, existing() yields null and frame times come from the main run
    // loop's clock instead.
    const DirectorCaller* driver = DirectorCaller::existing();
    return driver ? driver->now() : RunLoop::getMain().now();
}

}  // namespace

Application* Application::getInstance() { return g_sharedApplication; }

Application::Application() { g_sharedApplication = this; }

Application::~Application() {
    NotificationCenter::getInstance().removeObserver(_closeObserver);
    // Clears the shared pointer only while it still names this object, so destroying an older
    // application leaves a newer one registered.
    if (g_sharedApplication == this) {
        g_sharedApplication = nullptr;
    }
}

int Application::run() {
    // Records the main thread before anything else touches the engine.
    markMainThread();
    connectFrameDriver();
    // Like the listener connectFrameDriver sets, this one ends at the driver, but it goes through
    // the virtual setAnimationInterval so a subclass can step in.
    Director::getInstance()->setAnimationIntervalListener(
        [this](float seconds) { setAnimationInterval(seconds); });
    // The check keeps a second run from adding a second close observer.
    if (_closeObserver == 0) {
        _closeObserver = NotificationCenter::getInstance().addObserver(
            ApplicationState::kCloseRequested, this,
            [](const Notification&) { Director::getInstance()->end(); });
    }
    // A false launch still returns 0, without installing input or starting the driver.
    if (applicationDidFinishLaunching()) {
        auto* view = dynamic_cast<GLViewImpl*>(Director::getInstance()->getOpenGLView());
        installTextInput(view);
        if (view) view->getEAGLView()->setLayoutFrame(&drawLayoutFrame);
        DirectorCaller::sharedDirectorCaller()->startMainLoop();
    }
    return 0;
}

void Application::connectFrameDriver() {
    DirectorCaller::sharedDirectorCaller()->setFrameTarget(&runDirectorFrame);
    Director* director = Director::getInstance();
    director->setFrameClock(&frameClockNow);
    director->setAnimationIntervalListener([](float seconds) {
        DirectorCaller::sharedDirectorCaller()->setAnimationInterval(static_cast<double>(seconds));
    });
}

void Application::installTextInput(GLViewImpl* view) {
    if (view == nullptr || view->getTextInput() != nullptr) return;
    const bool windowed = view->getEAGLView()->isWindowed();
    view->setTextInput(std::make_unique<TextInputLinux>(
        PlatformProfile::current().keyboardHeightFor(windowed), view));
    if (ui::TextFieldOverlay* overlay = ui::TextFieldOverlay::getInstance()) {
        // Real time blinks; headless frames stay alike with a steady caret.
        overlay->setCaretBlinking(view->getEAGLView()->isWindowed());
    }
}

void Application::setAnimationInterval(float interval) {
    DirectorCaller::sharedDirectorCaller()->setAnimationInterval(static_cast<double>(interval));
}

const char* Application::getCurrentLanguageCode() {
    // Only the first preferred language counts.
    const std::string& preferred = PlatformProfile::current().languages().front();
    // Cuts at the first '-' or '_': "zh-Hans" becomes "zh" and "en_US" becomes "en". With no
    // separator, npos keeps the whole string.
    const std::string language = preferred.substr(0, preferred.find_first_of("-_"));
    size_t length = 0;
    // Copies at most two leading ASCII letters and stops at the first non-letter. "fil" yields
    // "fi", and a first character that is not a letter yields an empty code.
    while (length < language.size() && length + 1 < kLanguageCodeSize &&
           std::isalpha(static_cast<unsigned char>(language[length]))) {
        g_languageCode[length] = language[length];
        ++length;
    }
    g_languageCode[length] = '\0';
    return g_languageCode;
}

LanguageType Application::getCurrentLanguage() {
    const char* code = getCurrentLanguageCode();
    // Scans the table in order. An empty or unlisted code such as "fi" falls through to ENGLISH.
    for (const auto& entry : kLanguages) {
        if (std::strcmp(code, entry.code) == 0) {
            return entry.language;
        }
    }
    return LanguageType::ENGLISH;
}

ApplicationProtocol::Platform Application::getTargetPlatform() {
    return PlatformProfile::current().idiom() == PlatformProfile::Idiom::Tablet ? Platform::TABLET
                                                                                : Platform::PHONE;
}

std::string Application::getVersion() { return g_version; }

void Application::setVersion(const std::string& version) { g_version = version; }

bool Application::openURL(const std::string& url) {
    // An empty command is how the scheme check rejects a URL.
    const std::vector<std::string> command = systemBrowserCommand(url);
    if (command.empty()) {
        log("Application: not opening \"%s\": only http and https URLs open", url.c_str());
        return false;
    }
    if (!hasDesktopDisplay()) {
        log("Application: no display; would open %s", url.c_str());
        return false;
    }
    // A negative status means the process could not be started. Any nonzero exit status also gives
    // false.
    const int status = spawnAndWait(command);
    if (status < 0) {
        log("Application: xdg-open cannot start for %s", url.c_str());
        return false;
    }
    return status == 0;
}

void Application::applicationScreenSizeChanged(int /*width*/, int /*height*/) {}

}  // namespace engine
