/*
 * Forwards each call to the Native_natv platform singleton, adding only null handling for alert
 * text and addresses.
 */
#include "game/Login/Native.h"

#include "game/Login/linux/Native_natv.h"

namespace Native {

void showActivityIndicator() {
    Native_natv::sharedInstance()->showLargeActivityIndicatorInThread();
}

void hideActivityIndicator() { Native_natv::sharedInstance()->hideActivityIndicator(); }

void createAlert(const char* title, const char* message, const char* cancelButtonTitle) {
    // A null title or message becomes empty text, while a null cancel title is passed through,
    // because there it means no cancel button.
    Native_natv::sharedInstance()->createAlertView(title ? title : "", message ? message : "",
                                                   cancelButtonTitle);
}

void showAlert(AlertViewDelegate* listener) {
    Native_natv::sharedInstance()->showAlertViewWithDelegate(listener);
}

void cancelAlert() { Native_natv::sharedInstance()->cancelAlertView(); }

void openURL(const char* url) {
    // A null address returns before the platform object is reached.
    if (url == nullptr) return;
    Native_natv::sharedInstance()->openURL(url);
}

const char* getDeviceIdentifier() { return Native_natv::sharedInstance()->deviceIdentifier(); }

}  // namespace Native
