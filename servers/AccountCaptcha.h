#pragma once
// The picture of a verification code: the code's digits drawn in dark colours on a light
// ground, each a little shifted, crossed by a few lines and speckled with dots, written as a
// PNG of kCaptchaWidth x kCaptchaHeight pixels (RGB, 8 bits). The client shows it as it is.
//
// Safe from any thread.

#include <string>

namespace servers {

constexpr int kCaptchaWidth = 100;
constexpr int kCaptchaHeight = 40;

// The PNG bytes; empty when `digits` holds anything but 1 to 4 decimal digits, or libpng
// fails.
std::string drawCaptchaPng(const std::string& digits);

}  // namespace servers
