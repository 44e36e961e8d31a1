/*
 * Maps each uploadable pixel format to a constant traits record kept in function-local statics, so
 * the returned pointer stays valid for the whole program and must not be freed. A record gives
 * bits per pixel, whether the data is block-compressed and whether the format has alpha.
 */
#include "engine/renderer/PixelFormat.h"

namespace engine {

const PixelFormatTraits* pixelFormatTraits(PixelFormat format) {
    // BGRA8888 and RGBA8888 have equal traits but are separate objects, so the two formats give
    // different pointers to equal records.
    static constexpr PixelFormatTraits kBGRA8888{32, false, true};
    static constexpr PixelFormatTraits kRGBA8888{32, false, true};
    static constexpr PixelFormatTraits kRGBA4444{16, false, true};
    static constexpr PixelFormatTraits kRGB5A1{16, false, true};
    static constexpr PixelFormatTraits kRGB565{16, false, false};
    static constexpr PixelFormatTraits kRGB888{24, false, false};
    // A8 and I8 carry no alpha flag: only the formats that blend with their own alpha do.
    static constexpr PixelFormatTraits kA8{8, false, false};
    static constexpr PixelFormatTraits kI8{8, false, false};
    static constexpr PixelFormatTraits kAI88{16, false, true};
    // PVRTC bits per pixel are averages over 8-byte blocks: in 4-bit mode a 4 x 4 block of 16
    // pixels takes 64 bits, 4 per pixel.
    static constexpr PixelFormatTraits kPVRTC2{2, true, false};
    static constexpr PixelFormatTraits kPVRTC2A{2, true, true};
    static constexpr PixelFormatTraits kPVRTC4{4, true, false};
    static constexpr PixelFormatTraits kPVRTC4A{4, true, true};

    switch (format) {
        case PixelFormat::BGRA8888:
            return &kBGRA8888;
        case PixelFormat::RGBA8888:
            return &kRGBA8888;
        case PixelFormat::RGBA4444:
            return &kRGBA4444;
        case PixelFormat::RGB5A1:
            return &kRGB5A1;
        case PixelFormat::RGB565:
            return &kRGB565;
        case PixelFormat::RGB888:
            return &kRGB888;
        case PixelFormat::A8:
            return &kA8;
        case PixelFormat::I8:
            return &kI8;
        case PixelFormat::AI88:
            return &kAI88;
        case PixelFormat::PVRTC2:
            return &kPVRTC2;
        case PixelFormat::PVRTC2A:
            return &kPVRTC2A;
        case PixelFormat::PVRTC4:
            return &kPVRTC4;
        case PixelFormat::PVRTC4A:
            return &kPVRTC4A;
        default:
            return nullptr;
    }
}

}  // namespace engine
