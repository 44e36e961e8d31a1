#pragma once
// The triangle list a sprite or a sprite frame draws. For an ordinary sprite it refers to the
// sprite's own quad (not owned); a polygon read from a sprite sheet owns its arrays. A copy
// always owns its arrays, whoever owned the source's.
//
// Main thread only.

#include <string>

#include "engine/core/Geometry.h"
#include "engine/renderer/TrianglesCommand.h"
#include "engine/renderer/VertexTypes.h"

namespace engine {

class PolygonInfo {
  public:
    PolygonInfo() = default;
    PolygonInfo(const PolygonInfo& other);
    PolygonInfo& operator=(const PolygonInfo& other);
    ~PolygonInfo();

    // Refers to the four vertices of quad (not copied) with the shared quad index table.
    void setQuad(V3F_C4B_T2F_Quad* quad);
    // Takes the caller's arrays and counts as they are (not copied, not owned).
    void setTriangles(const TrianglesCommand::Triangles& triangles);
    // Frees the arrays when this record owns them; the counts stay.
    void releaseVertsAndIndices();

    // Source rectangle, in pixels of the image the polygon was cut from.
    Rect rect;
    // The image file the polygon belongs to.
    std::string filename;
    TrianglesCommand::Triangles triangles;
    bool isVertsOwner = true;
};

// The six indices of a quad's two triangles (0, 1, 2 and 3, 2, 1), shared by every quad
// polygon.
const uint16_t* quadIndices();

}  // namespace engine
