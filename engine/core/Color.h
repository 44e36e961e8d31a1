#pragma once
// The colour types: Color3B and Color4B (bytes) and Color4F (floats 0.0 to 1.0), their
// conversions and the named colour constants.
//
// A float channel becomes a byte as channel * 255 truncated toward zero, of which the low
// 8 bits are kept (1.2 gives 306, stored as 50). Values too large for an int saturate first
// and NaN counts as 0, so any float converts without undefined behaviour.

#include <cstdint>

namespace engine {

struct Color4B;
struct Color4F;

struct Color3B {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;

    // Black.
    constexpr Color3B() = default;
    constexpr Color3B(uint8_t rr, uint8_t gg, uint8_t bb) : r(rr), g(gg), b(bb) {}
    // The first three bytes.
    explicit Color3B(const Color4B& color);
    explicit Color3B(const Color4F& color);

    bool operator==(const Color3B& right) const;
    bool operator!=(const Color3B& right) const { return !(*this == right); }

    static const Color3B WHITE;
    static const Color3B YELLOW;
    static const Color3B GREEN;
    static const Color3B BLUE;
    static const Color3B RED;
    static const Color3B MAGENTA;
    static const Color3B BLACK;
    static const Color3B ORANGE;
    static const Color3B GRAY;
};

struct Color4B {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    uint8_t a = 0;

    // Transparent black: alpha 0 as well.
    constexpr Color4B() = default;
    constexpr Color4B(uint8_t rr, uint8_t gg, uint8_t bb, uint8_t aa)
        : r(rr), g(gg), b(bb), a(aa) {}
    // Opaque: alpha 255.
    explicit Color4B(const Color3B& color);
    explicit Color4B(const Color4F& color);

    bool operator==(const Color4B& right) const;
    bool operator!=(const Color4B& right) const { return !(*this == right); }
    // Each byte equals the float channel converted as described above.
    bool operator==(const Color4F& right) const;
    bool operator!=(const Color4F& right) const { return !(*this == right); }

    static const Color4B WHITE;
    static const Color4B YELLOW;
    static const Color4B GREEN;
    static const Color4B BLUE;
    static const Color4B RED;
    static const Color4B MAGENTA;
    static const Color4B BLACK;
    static const Color4B ORANGE;
    static const Color4B GRAY;
};

struct Color4F {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;

    // All four 0.0.
    constexpr Color4F() = default;
    constexpr Color4F(float rr, float gg, float bb, float aa) : r(rr), g(gg), b(bb), a(aa) {}
    // Each byte / 255, alpha 1.
    explicit Color4F(const Color3B& color);
    // Each byte / 255.
    explicit Color4F(const Color4B& color);

    bool operator==(const Color4F& right) const;
    bool operator!=(const Color4F& right) const { return !(*this == right); }
    // Each channel equals the byte / 255 exactly (true for a colour built from that Color4B).
    bool operator==(const Color4B& right) const;
    bool operator!=(const Color4B& right) const { return !(*this == right); }

    static const Color4F WHITE;
    static const Color4F YELLOW;
    static const Color4F GREEN;
    static const Color4F BLUE;
    static const Color4F RED;
    static const Color4F MAGENTA;
    static const Color4F BLACK;
    static const Color4F ORANGE;
    static const Color4F GRAY;
};

inline constexpr Color3B Color3B::WHITE{255, 255, 255};
inline constexpr Color3B Color3B::YELLOW{255, 255, 0};
inline constexpr Color3B Color3B::GREEN{0, 255, 0};
inline constexpr Color3B Color3B::BLUE{0, 0, 255};
inline constexpr Color3B Color3B::RED{255, 0, 0};
inline constexpr Color3B Color3B::MAGENTA{255, 0, 255};
inline constexpr Color3B Color3B::BLACK{0, 0, 0};
inline constexpr Color3B Color3B::ORANGE{255, 127, 0};
inline constexpr Color3B Color3B::GRAY{166, 166, 166};

inline constexpr Color4B Color4B::WHITE{255, 255, 255, 255};
inline constexpr Color4B Color4B::YELLOW{255, 255, 0, 255};
inline constexpr Color4B Color4B::GREEN{0, 255, 0, 255};
inline constexpr Color4B Color4B::BLUE{0, 0, 255, 255};
inline constexpr Color4B Color4B::RED{255, 0, 0, 255};
inline constexpr Color4B Color4B::MAGENTA{255, 0, 255, 255};
inline constexpr Color4B Color4B::BLACK{0, 0, 0, 255};
inline constexpr Color4B Color4B::ORANGE{255, 127, 0, 255};
inline constexpr Color4B Color4B::GRAY{166, 166, 166, 255};

// The float ORANGE and GRAY are rounder than their byte forms (0.5 rather than 127/255,
// 0.65 rather than 166/255).
inline constexpr Color4F Color4F::WHITE{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr Color4F Color4F::YELLOW{1.0f, 1.0f, 0.0f, 1.0f};
inline constexpr Color4F Color4F::GREEN{0.0f, 1.0f, 0.0f, 1.0f};
inline constexpr Color4F Color4F::BLUE{0.0f, 0.0f, 1.0f, 1.0f};
inline constexpr Color4F Color4F::RED{1.0f, 0.0f, 0.0f, 1.0f};
inline constexpr Color4F Color4F::MAGENTA{1.0f, 0.0f, 1.0f, 1.0f};
inline constexpr Color4F Color4F::BLACK{0.0f, 0.0f, 0.0f, 1.0f};
inline constexpr Color4F Color4F::ORANGE{1.0f, 0.5f, 0.0f, 1.0f};
inline constexpr Color4F Color4F::GRAY{0.65f, 0.65f, 0.65f, 1.0f};

}  // namespace engine
