#pragma once
// The device the platform pretends to be: the screen in points and its content scale, phone or
// tablet, the system version, how the device is held, the user's preferred languages and the
// height of the on-screen keyboard. The iOS services the engine was written against answer
// these from the device; here they come from a profile so a test or a developer can be any
// device.
//
// A profile starts from the defaults (a phone at scale 1, 960 × 640 points, landscape, system
// version 9.0, English, keyboard 162 points) and takes, in this order, the lines of the file
// named by $DDZ_PROFILE and then the single variables $DDZ_PROFILE_<KEY>. The file holds
// "key = value" lines ('#' starts a comment) with the keys
//     screen           960x640     size in points, either way round (orientation decides)
//     scale            1           pixels per point, 1 to 4
//     idiom            phone       phone or tablet
//     system_version   9.0         dotted numbers
//     orientation      landscape   landscape or portrait
//     languages        zh-Hans,en  preferred first
//     keyboard_height  162         points; a window on a desktop, which has a keyboard of
//                                  its own, takes 0 unless the file or the variable sets it
// and the variables are DDZ_PROFILE_SCREEN, DDZ_PROFILE_SCALE and so on. A value that does
// not parse gets one log line and leaves the value before it in force. So does a screen or a
// scale that would make the screen longer than kMaxScreenPixels pixels: whichever of the two
// comes second is refused, and the view is made at the size before it. A file larger than
// kMaxFileBytes, or anything but a regular file (opened without waiting, so a named pipe cannot
// hold the start), is not a profile: it is refused whole, with one log line. Outside text in
// log lines (paths, keys, values) is escaped, so a damaged file cannot reach the terminal.
//
// Main thread only.

#include <cstddef>
#include <string>
#include <vector>

namespace engine {

class PlatformProfile {
  public:
    enum class Idiom { Phone, Tablet };
    enum class Orientation { Landscape, Portrait };

    // The process's profile, read from the environment on first use.
    static const PlatformProfile& current();
    // Replaces the process's profile (tests, tools).
    static void setCurrent(const PlatformProfile& profile);

    // The defaults alone.
    PlatformProfile() = default;
    // The defaults, then $DDZ_PROFILE's file, then the $DDZ_PROFILE_<KEY> variables.
    static PlatformProfile fromEnvironment();

    // Applies the file's lines over this profile; false (with a log line) when it cannot be
    // read. Bad lines are logged and skipped.
    bool applyFile(const std::string& path);
    // Applies one setting; false (with a log line) for an unknown key or a bad value.
    bool apply(const std::string& key, const std::string& value);

    // The screen in points as held: wider than high in landscape, higher than wide in portrait.
    float screenWidth() const;
    float screenHeight() const;
    // The screen in pixels (points × scale, truncated).
    int pixelWidth() const;
    int pixelHeight() const;

    float contentScale() const { return _contentScale; }
    Idiom idiom() const { return _idiom; }
    const std::string& systemVersion() const { return _systemVersion; }
    // The system version's leading number (9 for "9.0"), for the code that asks "9.0 or more".
    int systemMajorVersion() const;
    Orientation orientation() const { return _orientation; }
    // Preferred languages, first first (for example "zh-Hans"); never empty.
    const std::vector<std::string>& languages() const { return _languages; }
    float keyboardHeight() const { return _keyboardHeight; }
    // Whether the file or a variable set the keyboard's height.
    bool keyboardHeightGiven() const { return _keyboardHeightGiven; }
    // The on-screen keyboard of a view: a window on the desktop has the machine's own keyboard,
    // and a simulated one would only cover the game, so it has none unless the profile names a
    // height; a headless view (tests, scripted runs) pretends to be the phone.
    float keyboardHeightFor(bool windowed) const {
        return windowed && !_keyboardHeightGiven ? 0.0f : _keyboardHeight;
    }

    static constexpr float kDefaultScreenLong = 960.0f;
    static constexpr float kDefaultScreenShort = 640.0f;
    static constexpr float kDefaultKeyboardHeight = 162.0f;
    static constexpr float kMaxContentScale = 4.0f;
    static constexpr float kMaxScreenPoints = 16384.0f;
    // The longest side of a screen in pixels: past every screen the game meets (an 8K
    // display is 7680 wide), and well within the largest surface of the GL drivers we run on
    // (Mesa draws up to 16384), so the view's frame buffer can be made and read back.
    static constexpr int kMaxScreenPixels = 8192;
    // A profile is a few hundred bytes.
    static constexpr size_t kMaxFileBytes = 64 * 1024;

  private:
    // Whether a screen's long side in points at `scale` stays within kMaxScreenPixels; logs
    // the refusal of `key` = `value` when it does not.
    bool fitsInPixels(float longSidePoints, float scale, const std::string& key,
                      const std::string& value) const;

    float _screenLong = kDefaultScreenLong;
    float _screenShort = kDefaultScreenShort;
    float _contentScale = 1.0f;
    Idiom _idiom = Idiom::Phone;
    std::string _systemVersion = "9.0";
    Orientation _orientation = Orientation::Landscape;
    std::vector<std::string> _languages{"en"};
    float _keyboardHeight = kDefaultKeyboardHeight;
    bool _keyboardHeightGiven = false;
};

}  // namespace engine
