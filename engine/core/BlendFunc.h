#pragma once
// A GL blend-factor pair and the four pairs the engine draws with. {GL_ONE, GL_ZERO} means
// blending is off.

#include <cstdint>

namespace engine {

struct BlendFunc {
    // GL blend factors (GLenum values); kept as plain integers so this header needs no GL.
    uint32_t src = 0;
    uint32_t dst = 0;

    bool operator==(const BlendFunc& other) const { return src == other.src && dst == other.dst; }
    bool operator!=(const BlendFunc& other) const { return !(*this == other); }
    // Orders pairs so they can key a sorted container.
    bool operator<(const BlendFunc& other) const {
        return src < other.src || (src == other.src && dst < other.dst);
    }

    static const BlendFunc DISABLE;
    static const BlendFunc ALPHA_PREMULTIPLIED;
    static const BlendFunc ALPHA_NON_PREMULTIPLIED;
    static const BlendFunc ADDITIVE;
};

namespace blend_factor {
constexpr uint32_t ZERO = 0;                      // GL_ZERO
constexpr uint32_t ONE = 1;                       // GL_ONE
constexpr uint32_t SRC_ALPHA = 0x0302;            // GL_SRC_ALPHA
constexpr uint32_t ONE_MINUS_SRC_ALPHA = 0x0303;  // GL_ONE_MINUS_SRC_ALPHA
}  // namespace blend_factor

inline constexpr BlendFunc BlendFunc::DISABLE{blend_factor::ONE, blend_factor::ZERO};
inline constexpr BlendFunc BlendFunc::ALPHA_PREMULTIPLIED{blend_factor::ONE,
                                                          blend_factor::ONE_MINUS_SRC_ALPHA};
inline constexpr BlendFunc BlendFunc::ALPHA_NON_PREMULTIPLIED{blend_factor::SRC_ALPHA,
                                                              blend_factor::ONE_MINUS_SRC_ALPHA};
inline constexpr BlendFunc BlendFunc::ADDITIVE{blend_factor::SRC_ALPHA, blend_factor::ONE};

}  // namespace engine
