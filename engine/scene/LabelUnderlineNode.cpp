/*
 * Collects line segments as quads of four vertices and six 16-bit indices, and submits them all as
 * one triangles command using the sprite white texture. clear and drawLine edit the lists; draw
 * only reads them, so lines stay until cleared.
 */
#include "engine/scene/LabelUnderlineNode.h"

#include <algorithm>
#include <new>

#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2D.h"
#include "engine/scene/Sprite.h"

namespace engine {

namespace {

// The index table is 16-bit: four vertices per line.
constexpr std::size_t kMaxVertices = 65532;

}  // namespace

LabelUnderlineNode* LabelUnderlineNode::create() {
    auto* node = new (std::nothrow) LabelUnderlineNode();
    if (node == nullptr) return nullptr;
    if (!node->init()) {
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

bool LabelUnderlineNode::init() {
    setGLProgramState(GLProgramState::getOrCreateWithGLProgramName(
        GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP));
    return true;
}

void LabelUnderlineNode::clear() {
    _verts.clear();
    _indices.clear();
}

void LabelUnderlineNode::drawLine(const Vec2& from, const Vec2& to, const Color4F& color) {
    // A segment that would pass the 16-bit vertex limit is dropped.
    if (_verts.size() + 4 > kMaxVertices) return;
    Vec2 along = to - from;
    const float length = along.length();
    // A zero-length segment has no direction and is dropped.
    if (length <= 0) return;
    along = along * (1.0f / length);
    // Widths under one point draw as one point, half on each side.
    const float half = std::max(_lineWidth, 1.0f) * 0.5f;
    const Vec2 across(-along.y * half, along.x * half);
    const Color4B colour(color);
    const auto base = static_cast<uint16_t>(_verts.size());
    for (const Vec2& corner : {from - across, from + across, to - across, to + across}) {
        V3F_C4B_T2F vertex;
        vertex.vertices = Vec3(corner.x, corner.y, 0);
        vertex.colors = colour;
        // Every vertex samples the same texel, so the colour comes from the vertex.
        vertex.texCoords = Tex2F{0.5f, 0.5f};
        _verts.push_back(vertex);
    }
    // Corners 0 and 1 are at the start and 2 and 3 at the end; triangles 0-1-2 and 2-1-3 cover the
    // quad.
    for (uint16_t index : {0, 1, 2, 2, 1, 3}) {
        _indices.push_back(static_cast<uint16_t>(base + index));
    }
}

void LabelUnderlineNode::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    if (_verts.empty()) return;
    Texture2D* white = Sprite::getWhiteTexture();
    if (white == nullptr) return;
    TrianglesCommand::Triangles triangles;
    // The triangles point into _verts and _indices rather than copying them.
    triangles.verts = _verts.data();
    triangles.indices = _indices.data();
    triangles.vertCount = static_cast<int>(_verts.size());
    triangles.indexCount = static_cast<int>(_indices.size());
    _trianglesCommand.init(_globalZOrder, white->getName(), getGLProgramState(),
                           BlendFunc::ALPHA_PREMULTIPLIED, triangles, transform, flags);
    renderer->addCommand(&_trianglesCommand);
}

}  // namespace engine
