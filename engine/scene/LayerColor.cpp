/*
 * Fills a rectangle the size of the layer with colour through one custom render command per draw.
 * Initialisation stores the colour, sets the corner vertices from the content size, and fills the
 * corner colours through the virtual updateColor. Each draw pre-transforms the corners and queues
 * a command. That command's onDraw later sends the corners and their colours as client-side arrays
 * and draws them as a triangle strip.
 */
#include "engine/scene/LayerColor.h"

#include "engine/core/DirectorServices.h"
#include "engine/core/StringUtils.h"
#include "engine/core/Vec4.h"
#include "engine/gl/GLStateCache.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/Renderer.h"
#include "engine/scene/SceneServices.h"

#include <new>

namespace engine {

namespace {
constexpr int kCorners = 4;
}

LayerColor* LayerColor::create() {
    LayerColor* layer = new (std::nothrow) LayerColor();
    if (layer && layer->init()) {
        layer->autorelease();
        return layer;
    }
    // Deleting a null pointer does nothing, so this one path covers both a failed allocation and a
    // failed init.
    delete layer;
    return nullptr;
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
    LayerColor* layer = new (std::nothrow) LayerColor();
    if (layer && layer->initWithColor(color, width, height)) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

LayerColor* LayerColor::create(const Color4B& color) {
    LayerColor* layer = new (std::nothrow) LayerColor();
    if (layer && layer->initWithColor(color)) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

LayerColor::LayerColor() : _blendFunc(BlendFunc::ALPHA_PREMULTIPLIED) {}

bool LayerColor::init() {
    const Size& size = _services->getWinSize();
    return initWithColor(Color4B(0, 0, 0, 0), size.width, size.height);
}

bool LayerColor::initWithColor(const Color4B& color) {
    const Size& size = _services->getWinSize();
    return initWithColor(color, size.width, size.height);
}

bool LayerColor::initWithColor(const Color4B& color, float width, float height) {
    if (!Layer::init()) return false;
    _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
    _displayedColor.r = _realColor.r = color.r;
    _displayedColor.g = _realColor.g = color.g;
    _displayedColor.b = _realColor.b = color.b;
    _displayedOpacity = _realOpacity = color.a;
    // Zeroing is needed because setContentSize writes only x of corner 1 and y of corner 2, so
    // corner 0 and those coordinates must already be zero.
    for (Vec2& vertex : _squareVertices) vertex = Vec2::ZERO;
    // updateColor is virtual and is reached here outside the constructor, so a subclass's version
    // runs and must find its own fields already set.
    updateColor();
    setContentSize(Size(width, height));
    // The "ShaderPositionColor_noMVP" program is taken at the first draw: loading the program
    // cache needs the GL context, and layers may be made before there is one.
    return true;
}

std::string LayerColor::getDescription() const {
    return StringUtils::format("<LayerColor | Tag = %d>", _tag);
}

void LayerColor::setContentSize(const Size& size) {
    // Corners follow the strip order (0,0), (w,0), (0,h), (w,h); for a 100×50 layer, corner 3
    // becomes (100, 50).
    _squareVertices[1].x = size.width;
    _squareVertices[2].y = size.height;
    _squareVertices[3].x = size.width;
    _squareVertices[3].y = size.height;
    Layer::setContentSize(size);
}

void LayerColor::updateColor() {
    const Color4F colour(_displayedColor.r / 255.0f, _displayedColor.g / 255.0f,
                         _displayedColor.b / 255.0f, _displayedOpacity / 255.0f);
    for (Color4F& corner : _squareColors) corner = colour;
}

void LayerColor::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    _customCommand.init(_globalZOrder, transform, flags);
    // The renderer keeps a pointer to this member command, and the lambda captures this, so the
    // layer must still exist when the command runs. The lambda holds its own copies of transform
    // and flags.
    _customCommand.func = [this, transform, flags]() { onDraw(transform, flags); };
    renderer->addCommand(&_customCommand);

    // The corners are computed after queuing but before the renderer runs the command, so onDraw
    // reads this frame's positions. Dividing by w projects the point; for an affine matrix w stays
    // 1 and the division changes nothing.
    for (int i = 0; i < kCorners; ++i) {
        Vec4 pos(_squareVertices[i].x, _squareVertices[i].y, _positionZ, 1.0f);
        _modelViewTransform.transformVector(pos, &pos);
        _noMVPVertices[i] = Vec3(pos.x / pos.w, pos.y / pos.w, pos.z / pos.w);
    }
}

void LayerColor::onDraw(const Mat4& transform, uint32_t /*flags*/) {
    GLProgram* program = getGLProgram();
    // If there is still no program after the named program state is set, nothing can draw, so this
    // frame's quad is skipped.
    if (!program) {
        if (!getGLProgramState()) {
            setGLProgramState(GLProgramState::getOrCreateWithGLProgramName(
                GLProgram::SHADER_NAME_POSITION_COLOR_NO_MVP));
        }
        program = getGLProgram();
        if (!program) return;
    }
    program->use();
    program->setUniformsForBuiltins(transform);

    // With no vertex array object and no array buffer bound, the attribute pointers below refer to
    // the layer's own arrays in client memory. Each position is three floats and each colour four,
    // tightly packed.
    GL::bindVAO(0);
    GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POSITION | GL::VERTEX_ATTRIB_FLAG_COLOR);
    gles::bindBuffer(GL_ARRAY_BUFFER, 0);
    gles::vertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, 0,
                              _noMVPVertices);
    gles::vertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_FLOAT, GL_FALSE, 0,
                              _squareColors);
    GL::blendFunc(_blendFunc.src, _blendFunc.dst);
    // Four strip vertices make two triangles covering the rectangle, which is recorded as one
    // batch of four vertices.
    gles::drawArrays(GL_TRIANGLE_STRIP, 0, kCorners);
    DirectorServices::get().addDrawnBatches(1, kCorners);
}

}  // namespace engine
