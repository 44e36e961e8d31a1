#pragma once
// The platform side of the native facade (game/Login/Native.h) on Linux. It keeps the same
// state machines as a device's native views: at most one activity indicator and at most one
// alert, whose button presses reach the alert's listener once. What it shows is drawn by an
// overlay node (NativeOverlay) set as the director's notification node, over every scene and
// in every captured frame; while an alert is up the overlay takes every touch first.
//
// The in-app web views (UIWebViewBridge) are drawn by the same overlay, beneath the indicator
// and the alert: a framed placeholder each, which takes the touches in its rectangle.
//
// It also opens addresses in the system's browser (http and https only, through the
// application's open-URL, never a shell) and answers the device identifier: 32 upper-case
// hexadecimal digits of a digest of /etc/machine-id made for this program alone (never the
// raw id), the settings' identifier when one is given, "" when the file cannot be read. The
// identifier authorises account recovery, so it is never logged.
//
// One instance, made on first use; destroyInstance hides the indicator, removes the alert and
// forgets the instance. Main thread only.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/NotificationCenter.h"
#include "engine/core/RefPtr.h"
#include "game/Login/linux/NativeOverlay.h"

class AlertViewDelegate;

class Native_natv {
  public:
    // What the alert holds: its texts and its buttons' titles, the cancel button first.
    struct Alert {
        std::string title;
        std::string message;
        std::vector<std::string> buttons;
        bool hasCancelButton = false;
        bool shown = false;
    };

    // Starts a browser for argv ({"xdg-open", url}); true when it opened the page.
    using Launcher = std::function<bool(const std::vector<std::string>& argv)>;

    static constexpr const char* kMachineIdPath = "/etc/machine-id";

    static Native_natv* sharedInstance();
    // The instance when one exists, without making one.
    static Native_natv* instanceIfAny();
    static void destroyInstance();

    ~Native_natv();
    Native_natv(const Native_natv&) = delete;
    Native_natv& operator=(const Native_natv&) = delete;

    // ---- Activity indicator -----------------------------------------------------------------

    // Asks for the large indicator without waiting for it: the indicator's state changes now
    // and it is drawn with the next frame, so a hide that follows the caller's work always
    // finds it (nothing is left to appear after the hide).
    void showLargeActivityIndicatorInThread();
    void showLargeActivityIndicator();
    // Nothing when an indicator exists.
    void showActivityIndicator(int style);
    void hideActivityIndicator();
    bool hasActivityIndicator() const { return _indicatorShown; }

    // ---- Alert ------------------------------------------------------------------------------

    // Makes the alert unless one exists (then nothing changes). A null cancel title means no
    // cancel button.
    void createAlertView(const std::string& title, const std::string& message,
                         const char* cancelButtonTitle);
    // Adds a button to the current alert and returns its index; 0 when there is no alert.
    int addAlertButton(const std::string& title);
    // Shows the current alert and remembers its listener (not owned); nothing without one.
    void showAlertViewWithDelegate(AlertViewDelegate* listener);
    // A press of the button at `index`: the listener hears of it, then the alert goes.
    void alertViewClickedButtonAtIndex(int index);
    // Forgets the alert and its listener.
    void removeAlertView();
    // Dismisses the alert by the program (the listener is not told) and removes it.
    void cancelAlertView();
    // The current alert, or null.
    const Alert* alert() const { return _alert.get(); }

    // ---- In-app web views ----------------------------------------------------------------------

    // Shows a web view's placeholder; its id for the calls below (never 0).
    int showWebView(const NativeOverlay::WebViewLook& look);
    void updateWebView(int id, const NativeOverlay::WebViewLook& look);
    void hideWebView(int id);
    const std::map<int, NativeOverlay::WebViewLook>& webViews() const { return _webViews; }

    // ---- Addresses and the device -----------------------------------------------------------

    // Opens an http or https address; false (one log line naming no address) for anything
    // else, or when the browser does not open it.
    bool openURL(const std::string& url);
    // Replaces the browser start (tests); an empty launcher restores the application's own.
    void setLauncher(Launcher launcher) { _launcher = std::move(launcher); }

    // The identifier described above; the text lives until the next call.
    const char* deviceIdentifier();
    // The settings' identifier; empty means "derive it from the machine id".
    void setConfiguredDeviceIdentifier(std::string identifier) {
        _configuredIdentifier = std::move(identifier);
    }
    // Where the machine id is read from (tests).
    void setMachineIdPath(std::string path) { _machineIdPath = std::move(path); }

    // The identifier made from a machine id's text: "" for text without a hex digit.
    static std::string identifierFromMachineId(const std::string& machineId);

    // The overlay drawing the current state, made and installed as the director's
    // notification node when something is shown; null when nothing has been shown since the
    // director began.
    NativeOverlay* overlay() const { return _overlay.get(); }

  private:
    Native_natv();

    // Makes the overlay show the current state, installing a new one when the director's
    // notification node is not ours (a new director, or none yet).
    void refreshOverlay();
    void dropOverlay();

    bool _indicatorShown = false;
    std::map<int, NativeOverlay::WebViewLook> _webViews;
    int _nextWebViewId = 1;
    std::unique_ptr<Alert> _alert;
    AlertViewDelegate* _alertListener = nullptr;  // not owned
    engine::RefPtr<NativeOverlay> _overlay;
    Launcher _launcher;
    std::string _configuredIdentifier;
    std::string _machineIdPath = kMachineIdPath;
    std::string _identifier;
    engine::NotificationCenter::ObserverId _terminateObserver = 0;
};
