#include "game/Login/linux/Native_natv.h"

#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "engine/app/Application.h"
#include "engine/app/Director.h"
#include "engine/log/Log.h"
#include "engine/platform/linux/SystemBrowser.h"
#include "game/Login/Native.h"
#include "game/Login/linux/NativeOverlay.h"
#include "game/Net/MD5.h"

namespace {

std::unique_ptr<Native_natv> g_instance;

// Mixed into the digest, so the identifier is this program's own: another program digesting
// the same machine id gets another value, and the raw id never leaves the machine.
constexpr const char* kIdentifierDomain = "ddz.device-identifier.v1\n";
// A machine id is 32 hex digits and a newline; anything much longer is not one.
constexpr std::streamsize kMachineIdMaxBytes = 4096;

bool defaultLauncher(const std::vector<std::string>& argv) {
    engine::Application* application = engine::Application::getInstance();
    if (application == nullptr || argv.size() < 2) {
        engine::log("Native: no application to open the address with");
        return false;
    }
    return application->openURL(argv[1]);
}

}  // namespace

Native_natv* Native_natv::sharedInstance() {
    if (!g_instance) g_instance.reset(new Native_natv());
    return g_instance.get();
}

Native_natv* Native_natv::instanceIfAny() { return g_instance.get(); }

void Native_natv::destroyInstance() { g_instance.reset(); }

Native_natv::Native_natv() {
    // The director's end takes the notification node away; the overlay goes with it, while the
    // state stays for a director that may follow.
    _terminateObserver = engine::NotificationCenter::getInstance().addObserver(
        engine::kApplicationWillTerminate, this,
        [this](const engine::Notification&) { dropOverlay(); });
}

Native_natv::~Native_natv() {
    engine::NotificationCenter::getInstance().removeObserver(_terminateObserver);
    // The indicator and the alert go with the overlay; the director (which may be gone) is
    // not asked for anything.
    _indicatorShown = false;
    _webViews.clear();
    _alert.reset();
    _alertListener = nullptr;
    dropOverlay();
}

// ---- Activity indicator ------------------------------------------------------------------------

void Native_natv::showLargeActivityIndicatorInThread() { showLargeActivityIndicator(); }

void Native_natv::showLargeActivityIndicator() { showActivityIndicator(0); }

void Native_natv::showActivityIndicator(int /*style*/) {
    if (_indicatorShown) return;
    _indicatorShown = true;
    refreshOverlay();
}

void Native_natv::hideActivityIndicator() {
    if (!_indicatorShown) return;
    _indicatorShown = false;
    refreshOverlay();
}

// ---- Alert -------------------------------------------------------------------------------------

void Native_natv::createAlertView(const std::string& title, const std::string& message,
                                  const char* cancelButtonTitle) {
    if (_alert) return;
    _alert = std::make_unique<Alert>();
    _alert->title = title;
    _alert->message = message;
    if (cancelButtonTitle != nullptr) {
        _alert->buttons.push_back(cancelButtonTitle);
        _alert->hasCancelButton = true;
    }
}

int Native_natv::addAlertButton(const std::string& title) {
    if (!_alert) return 0;
    _alert->buttons.push_back(title);
    if (_alert->shown) refreshOverlay();
    return static_cast<int>(_alert->buttons.size()) - 1;
}

void Native_natv::showAlertViewWithDelegate(AlertViewDelegate* listener) {
    if (!_alert) return;
    _alertListener = listener;
    _alert->shown = true;
    refreshOverlay();
}

void Native_natv::alertViewClickedButtonAtIndex(int index) {
    if (!_alert) return;
    AlertViewDelegate* listener = _alertListener;
    // The alert goes before the listener hears of it, so a listener that makes the next alert
    // (the store's pattern: cancel, create, show) makes a new one.
    removeAlertView();
    if (listener != nullptr) listener->alertButtonClicked(index);
}

void Native_natv::removeAlertView() {
    if (!_alert) return;
    _alert.reset();
    _alertListener = nullptr;
    refreshOverlay();
}

void Native_natv::cancelAlertView() {
    // Dismissed by the program, not pressed by the player: the listener is not told.
    removeAlertView();
}

// ---- In-app web views --------------------------------------------------------------------------

int Native_natv::showWebView(const NativeOverlay::WebViewLook& look) {
    const int id = _nextWebViewId++;
    _webViews[id] = look;
    refreshOverlay();
    return id;
}

void Native_natv::updateWebView(int id, const NativeOverlay::WebViewLook& look) {
    const auto found = _webViews.find(id);
    if (found == _webViews.end()) return;
    found->second = look;
    refreshOverlay();
}

void Native_natv::hideWebView(int id) {
    if (_webViews.erase(id) == 0) return;
    refreshOverlay();
}

// ---- Addresses and the device ------------------------------------------------------------------

bool Native_natv::openURL(const std::string& url) {
    const std::vector<std::string> command = engine::systemBrowserCommand(url);
    if (command.empty()) {
        engine::log("Native: not opening an address that is not http or https");
        return false;
    }
    return _launcher ? _launcher(command) : defaultLauncher(command);
}

const char* Native_natv::deviceIdentifier() {
    if (!_configuredIdentifier.empty()) {
        _identifier = _configuredIdentifier;
        return _identifier.c_str();
    }
    std::ifstream in(_machineIdPath, std::ios::binary);
    std::string text;
    if (in) {
        text.resize(static_cast<size_t>(kMachineIdMaxBytes));
        in.read(&text[0], kMachineIdMaxBytes);
        text.resize(static_cast<size_t>(in.gcount()));
    }
    _identifier = identifierFromMachineId(text);
    if (_identifier.empty())
        engine::log("Native: no machine id to make the device identifier from");
    return _identifier.c_str();
}

std::string Native_natv::identifierFromMachineId(const std::string& machineId) {
    // Only the id's hex digits count, in lower case, so whitespace and case never change it.
    std::string digits;
    for (const char c : machineId) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isxdigit(byte)) digits.push_back(static_cast<char>(std::tolower(byte)));
    }
    if (digits.empty()) return std::string();
    const std::string input = kIdentifierDomain + digits;
    std::uint8_t digest[MD5_DIGEST_SIZE];
    md5Digest(input.data(), input.size(), digest);
    std::string identifier;
    for (const std::uint8_t byte : digest) {
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02X", byte);
        identifier += hex;
    }
    return identifier;
}

// ---- The overlay -------------------------------------------------------------------------------

void Native_natv::refreshOverlay() {
    const bool alertShown = _alert && _alert->shown;
    std::vector<NativeOverlay::WebViewLook> webViews;
    for (const auto& entry : _webViews) webViews.push_back(entry.second);
    if (!_indicatorShown && !alertShown && webViews.empty()) {
        if (_overlay) {
            _overlay->showWebViews({});
            _overlay->show(false, nullptr);
        }
        return;
    }
    engine::Director* director = engine::Director::getInstance();
    if (!_overlay || director->getNotificationNode() != _overlay.get()) {
        dropOverlay();
        _overlay = NativeOverlay::create();
        if (!_overlay) return;
        _overlay->setButtonHandler([this](int index) { alertViewClickedButtonAtIndex(index); });
        director->setNotificationNode(_overlay.get());
    }
    _overlay->showWebViews(webViews);
    if (alertShown) {
        const NativeOverlay::AlertLook look{_alert->title, _alert->message, _alert->buttons};
        _overlay->show(_indicatorShown, &look);
    } else {
        _overlay->show(_indicatorShown, nullptr);
    }
}

void Native_natv::dropOverlay() {
    if (!_overlay) return;
    // The director (when there still is one) may hold the overlay a while longer as its
    // notification node: it is left empty and deaf, and the next thing shown makes a new one.
    _overlay->showWebViews({});
    _overlay->show(false, nullptr);
    _overlay->setButtonHandler({});
    _overlay = nullptr;
}
