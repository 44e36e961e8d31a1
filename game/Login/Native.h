#pragma once
// The few services of the platform's own user interface that game code needs: the large
// activity indicator shown while a scene loads, a native alert box, opening an address in the
// system's browser, and the device identifier the machine serial is built from. Each call
// forwards to the process-wide platform object (Native_natv, game/Login/linux/).
//
// Main thread only.

// Told which alert button was pressed (its index: the cancel button is 0 when there is one,
// the others follow in the order they were added). Not deleted through this interface.
class AlertViewDelegate {
  public:
    virtual void alertButtonClicked(int buttonIndex) = 0;

  protected:
    ~AlertViewDelegate() = default;
};

namespace Native {

// At most one indicator exists: a second show without a hide changes nothing.
void showActivityIndicator();
void hideActivityIndicator();

// Makes the alert (not shown yet) unless one exists; a null title or message counts as empty,
// a null cancel title means no cancel button.
void createAlert(const char* title, const char* message, const char* cancelButtonTitle);
// Shows the alert made last, telling `listener` (may be null) of the button pressed.
void showAlert(AlertViewDelegate* listener);
// Takes the alert away without telling its listener (the program, not the player, ends it).
void cancelAlert();

// Opens an http or https address in the system's browser; null, and any other scheme, is
// refused.
void openURL(const char* url);

// The device's identifier as upper-case hexadecimal digits, owned by the platform object
// (valid until the next call); "" when the device has none.
const char* getDeviceIdentifier();

}  // namespace Native
