/*
 * Converts between the byte colours (Color3B, Color4B) and the float colour (Color4F), and
 * compares them. Float to byte goes through scaledChannel, which scales by 255, saturates and
 * truncates, and channelByte then keeps the low 8 bits. Byte to float goes through byteChannel,
 * which divides by 255. The mixed comparisons use these same helpers, so their results follow the
 * conversions' rounding.
 */
#include "engine/core/Color.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace engine {

namespace {

// channel * 255 truncated toward zero, saturated to the int range (NaN as 0).
int32_t scaledChannel(float channel) {
    // 2^31: the first float past the int range; -2^31 itself still fits.
    constexpr float kIntLimit = 2147483648.0f;
    const float scaled = channel * 255.0f;
    if (std::isnan(scaled)) {
        return 0;
    }
    // Casting a float beyond the int range is undefined behaviour, so such values are clamped
    // first.
    if (scaled >= kIntLimit) {
        return std::numeric_limits<int32_t>::max();
    }
    if (scaled < -kIntLimit) {
        return std::numeric_limits<int32_t>::min();
    }
    // Truncates toward zero: -0.5 gives -127.5, then -127, and channelByte stores its low byte
    // 0x81 (129).
    return static_cast<int32_t>(scaled);
}

// The low 8 bits of the scaled channel.
uint8_t channelByte(float channel) {
    return static_cast<uint8_t>(static_cast<uint32_t>(scaledChannel(channel)) & 0xFFu);
}

// Divides in double, then rounds to float. The mixed comparisons repeat exactly this step.
float byteChannel(uint8_t value) { return static_cast<float>(value / 255.0); }

}  // namespace

Color3B::Color3B(const Color4B& color) : r(color.r), g(color.g), b(color.b) {}

Color3B::Color3B(const Color4F& color)
    : r(channelByte(color.r)), g(channelByte(color.g)), b(channelByte(color.b)) {}

bool Color3B::operator==(const Color3B& right) const {
    return r == right.r && g == right.g && b == right.b;
}

Color4B::Color4B(const Color3B& color) : r(color.r), g(color.g), b(color.b), a(255) {}

Color4B::Color4B(const Color4F& color)
    : r(channelByte(color.r)),
      g(channelByte(color.g)),
      b(channelByte(color.b)),
      a(channelByte(color.a)) {}

bool Color4B::operator==(const Color4B& right) const {
    return r == right.r && g == right.g && b == right.b && a == right.a;
}

// Compares against the full scaled int, not its low byte: a channel of 1.2 (306) matches no byte,
// though converting it stores 50.
bool Color4B::operator==(const Color4F& right) const {
    return r == scaledChannel(right.r) && g == scaledChannel(right.g) &&
           b == scaledChannel(right.b) && a == scaledChannel(right.a);
}

Color4F::Color4F(const Color3B& color)
    : r(byteChannel(color.r)), g(byteChannel(color.g)), b(byteChannel(color.b)), a(1.0f) {}

Color4F::Color4F(const Color4B& color)
    : r(byteChannel(color.r)),
      g(byteChannel(color.g)),
      b(byteChannel(color.b)),
      a(byteChannel(color.a)) {}

bool Color4F::operator==(const Color4F& right) const {
    return r == right.r && g == right.g && b == right.b && a == right.a;
}

// Exact float comparison: Color4F::ORANGE (green 0.5) does not equal Color4B::ORANGE (127/255 ≈
// 0.498).
bool Color4F::operator==(const Color4B& right) const {
    return r == byteChannel(right.r) && g == byteChannel(right.g) && b == byteChannel(right.b) &&
           a == byteChannel(right.a);
}

}  // namespace engine
