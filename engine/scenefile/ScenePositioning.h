#pragma once
// Relative positions and scales of scene files, shared by the property readers and the
// timelines: a stored point or size is converted against its container.
//
// Percent rules truncate toward zero to a whole number. The numbers come from the file, so the
// conversion saturates: NaN gives 0 and values beyond the 32-bit range give its ends.

#include <string>

#include "engine/core/Geometry.h"
#include "engine/core/Vec2.h"

namespace engine {
class Node;
}

namespace scenefile {

// `value` truncated toward zero, saturated to the int32 range, NaN as 0.
float truncateSaturated(double value);

// The absolute point of stored `point` of position type `positionType` in a container of
// `containerSize`; an unknown type gives (0, 0). The property name is not used.
engine::Vec2 getAbsolutePosition(const engine::Vec2& point, int positionType,
                                 const engine::Size& containerSize,
                                 const std::string& propertyName);

// Sets the node's scale x and y; scale type 1 multiplies both by the resolution scale.
void setRelativeScale(engine::Node* node, float scaleX, float scaleY, int scaleType,
                      const std::string& propertyName);

// The size rule: stored (w, h) of size type `sizeType` against the container. An unknown type
// logs "Unknown scene-file type." and keeps the stored size.
engine::Size getAbsoluteSize(const engine::Size& size, int sizeType,
                             const engine::Size& containerSize);

}  // namespace scenefile
