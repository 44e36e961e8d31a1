/*
 * Converts stored scene-file points, scales and sizes into absolute values against a container
 * size. Corner position types measure from that corner, and percent rules go through
 * truncateSaturated. Resolution types multiply by the reader's resolution scale. The property-name
 * parameters are accepted but never read.
 */
#include "engine/scenefile/ScenePositioning.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/log/Log.h"
#include "engine/scene/Node.h"
#include "engine/scenefile/SceneReader.h"

namespace scenefile {

// NaN is tested first because every comparison with NaN is false. Clamping before the int32 cast
// keeps it defined, since casting NaN or an out-of-range double to int is undefined behaviour.
float truncateSaturated(double value) {
    if (std::isnan(value)) return 0.0f;
    constexpr double kLowest = std::numeric_limits<int32_t>::min();
    constexpr double kHighest = std::numeric_limits<int32_t>::max();
    if (value <= kLowest) return static_cast<float>(kLowest);
    if (value >= kHighest) return static_cast<float>(kHighest);
    // For example, -3.7 gives -3.0, and 2.5e10 gives the int32 maximum converted to float.
    return static_cast<float>(static_cast<int32_t>(value));
}

namespace {

// The percent rule: the container dimension times the stored number, then divided by 100.
float percentOf(float stored, float dimension) {
    // The product and division are done in double before truncation. For example, 50 percent of a
    // width of 301 is 150.5, which becomes 150.
    return truncateSaturated(static_cast<double>(dimension) * stored / 100.0);
}

}  // namespace

engine::Vec2 getAbsolutePosition(const engine::Vec2& point, int positionType,
                                 const engine::Size& containerSize,
                                 const std::string& propertyName) {
    (void)propertyName;
    const float w = containerSize.width;
    const float h = containerSize.height;
    using Type = SceneReader::PositionType;
    // Corner types count the offset from that corner. RelativeTopRight with point (10, 20) in a
    // 100x80 container gives (90, 60).
    switch (static_cast<Type>(positionType)) {
        case Type::RelativeBottomLeft:
            return point;
        case Type::RelativeTopLeft:
            return engine::Vec2(point.x, h - point.y);
        case Type::RelativeTopRight:
            return engine::Vec2(w - point.x, h - point.y);
        case Type::RelativeBottomRight:
            return engine::Vec2(w - point.x, point.y);
        case Type::Percent:
            return engine::Vec2(percentOf(point.x, w), percentOf(point.y, h));
        case Type::MultiplyResolution: {
            const float scale = SceneReader::getResolutionScale();
            return engine::Vec2(point.x * scale, point.y * scale);
        }
    }
    // This is reached only for a type value outside the enum, and unlike getAbsoluteSize it logs
    // nothing.
    return engine::Vec2(0.0f, 0.0f);
}

void setRelativeScale(engine::Node* node, float scaleX, float scaleY, int scaleType,
                      const std::string& propertyName) {
    (void)propertyName;
    // Any other scale type sets the given factors unchanged.
    if (scaleType == static_cast<int>(SceneReader::ScaleType::MultiplyResolution)) {
        scaleX *= SceneReader::getResolutionScale();
        scaleY *= SceneReader::getResolutionScale();
    }
    node->setScaleX(scaleX);
    node->setScaleY(scaleY);
}

engine::Size getAbsoluteSize(const engine::Size& size, int sizeType,
                             const engine::Size& containerSize) {
    const float cw = containerSize.width;
    const float ch = containerSize.height;
    using Type = SceneReader::SizeType;
    switch (static_cast<Type>(sizeType)) {
        case Type::Absolute:
            return size;
        case Type::Percent:
            return engine::Size(percentOf(size.width, cw), percentOf(size.height, ch));
        case Type::RelativeContainer:
            // The stored size is the margin left inside the container. (20, 10) in a 300x200
            // container gives (280, 190).
            return engine::Size(cw - size.width, ch - size.height);
        case Type::HorizontalPercent:
            return engine::Size(percentOf(size.width, cw), size.height);
        case Type::VerticalPercent:
            return engine::Size(size.width, percentOf(size.height, ch));
        case Type::MultiplyResolution: {
            const float scale = SceneReader::getResolutionScale();
            return engine::Size(size.width * scale, size.height * scale);
        }
    }
    engine::log("Unknown scene-file type.");
    return size;
}

}  // namespace scenefile
