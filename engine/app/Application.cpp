#include "engine/app/Application.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "engine/app/Director.h"
#include "engine/core/MainThread.h"
#include "engine/log/Log.h"
#include "engine/platform/linux/ApplicationState.h"
#include "engine/platform/linux/DirectorCaller.h"
#include "engine/platform/linux/GLViewImpl.h"
#include "engine/platform/linux/PlatformProfile.h"

extern char** environ;

namespace engine {
namespace {

Application* g_sharedApplication = nullptr;
std::string g_version;

// Two letters and the terminating zero.
constexpr size_t kLanguageCodeSize = 3;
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

bool hasDisplay() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

// One frame of the driver: the view's context current, then the director's frame.
void runDirectorFrame() {
    Director* director = Director::getInstance();
    if (auto* view = dynamic_cast<GLViewImpl*>(director->getOpenGLView())) {
        view->getEAGLView()->makeCurrent();
    }
    director->mainLoop();
}

}  // namespace

Application* Application::getInstance() { return g_sharedApplication; }

Application::Application() { g_sharedApplication = this; }

Application::~Application() {
    NotificationCenter::getInstance().removeObserver(_closeObserver);
    if (g_sharedApplication == this) {
        g_sharedApplication = nullptr;
    }
}

int Application::run() {
    markMainThread();
    DirectorCaller::sharedDirectorCaller()->setFrameTarget(&runDirectorFrame);
    Director::getInstance()->setAnimationIntervalListener(
        [this](float seconds) { setAnimationInterval(seconds); });
    if (_closeObserver == 0) {
        _closeObserver = NotificationCenter::getInstance().addObserver(
            ApplicationState::kCloseRequested, this,
            [](const Notification&) { Director::getInstance()->end(); });
    }
    if (applicationDidFinishLaunching()) {
        DirectorCaller::sharedDirectorCaller()->startMainLoop();
    }
    return 0;
}

void Application::setAnimationInterval(float interval) {
    DirectorCaller::sharedDirectorCaller()->setAnimationInterval(static_cast<double>(interval));
}

const char* Application::getCurrentLanguageCode() {
    const std::string& preferred = PlatformProfile::current().languages().front();
    const std::string language = preferred.substr(0, preferred.find_first_of("-_"));
    size_t length = 0;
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
    const bool web = url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
    if (!web) {
        log("Application: not opening \"%s\": only http and https URLs open", url.c_str());
        return false;
    }
    if (!hasDisplay()) {
        log("Application: no display; would open %s", url.c_str());
        return false;
    }
    std::string program = "xdg-open";
    std::string argument = url;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t child = 0;
    if (posix_spawnp(&child, "xdg-open", nullptr, nullptr, argv, environ) != 0) {
        log("Application: xdg-open cannot start for %s", url.c_str());
        return false;
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void Application::applicationScreenSizeChanged(int /*width*/, int /*height*/) {}

}  // namespace engine
