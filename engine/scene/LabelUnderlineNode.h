#pragma once
// The lines a label draws under or through its text: solid segments of one width, each a
// quad of the shared white texture, drawn with one triangles command in the label's space.
// The label clears and redraws them whenever its content is rebuilt.
//
// Main thread only.

#include <cstdint>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Vec2.h"
#include "engine/renderer/TrianglesCommand.h"
#include "engine/renderer/VertexTypes.h"
#include "engine/scene/Node.h"

namespace engine {

class LabelUnderlineNode : public Node {
  public:
    // Width of the lines until the label sets one, points.
    static constexpr float kDefaultLineWidth = 2;

    // Autoreleased, or null.
    static LabelUnderlineNode* create();

    bool init() override;

    // Forgets every line.
    void clear();
    // Lines drawn from now on are this wide (at least one point).
    void setLineWidth(float lineWidth) { _lineWidth = lineWidth; }
    float getLineWidth() const { return _lineWidth; }
    // A segment from `from` to `to`, `lineWidth` thick, centred on the segment.
    void drawLine(const Vec2& from, const Vec2& to, const Color4F& color);

    // The segments, two triangles each.
    std::ptrdiff_t getLineCount() const { return static_cast<std::ptrdiff_t>(_verts.size() / 4); }
    const std::vector<V3F_C4B_T2F>& getVertices() const { return _verts; }

    using Node::draw;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

  protected:
    LabelUnderlineNode() = default;
    ~LabelUnderlineNode() override = default;

  private:
    float _lineWidth = kDefaultLineWidth;
    std::vector<V3F_C4B_T2F> _verts;
    std::vector<uint16_t> _indices;
    TrianglesCommand _trianglesCommand;
};

}  // namespace engine
