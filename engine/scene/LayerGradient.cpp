/*
 * Recomputes the four corner colours of a colour layer as a blend from a start colour to an end
 * colour along a direction vector. The start colour is the layer's own displayed colour. Each
 * setter stores its value and reruns updateColor, which the base class also calls during
 * initialisation.
 */
#include "engine/scene/LayerGradient.h"

#include "engine/core/StringUtils.h"
#include "engine/scene/SceneServices.h"

#include <cmath>
#include <new>

namespace engine {

namespace {
constexpr float kSqrt2 = 1.41421356237f;
}

LayerGradient* LayerGradient::create() {
    LayerGradient* layer = new (std::nothrow) LayerGradient();
    if (layer && layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

LayerGradient* LayerGradient::create(const Color4B& start, const Color4B& end) {
    return create(start, end, Vec2(0.0f, -1.0f));
}

LayerGradient* LayerGradient::create(const Color4B& start, const Color4B& end, const Vec2& vector) {
    LayerGradient* layer = new (std::nothrow) LayerGradient();
    if (layer && layer->initWithColor(start, end, vector)) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool LayerGradient::init() {
    return initWithColor(Color4B(0, 0, 0, 255), Color4B(0, 0, 0, 255), Vec2(0.0f, -1.0f));
}

bool LayerGradient::initWithColor(const Color4B& start, const Color4B& end, const Vec2& vector) {
    // These fields must be set before the base initialisation, because it calls updateColor, which
    // reads them.
    _endColor = Color3B(end.r, end.g, end.b);
    _endOpacity = end.a;
    _startOpacity = start.a;
    _alongVector = vector;
    _compressedInterpolation = true;
    // The layer's own opacity stays full: the two opacities above shape the gradient.
    return LayerColor::initWithColor(Color4B(start.r, start.g, start.b, 255));
}

std::string LayerGradient::getDescription() const {
    return StringUtils::format("<LayerGradient | Tag = %d>", _tag);
}

void LayerGradient::setEndColor(const Color3B& color) {
    _endColor = color;
    updateColor();
}

void LayerGradient::setStartOpacity(uint8_t opacity) {
    _startOpacity = opacity;
    updateColor();
}

void LayerGradient::setEndOpacity(uint8_t opacity) {
    _endOpacity = opacity;
    updateColor();
}

void LayerGradient::setVector(const Vec2& vector) {
    _alongVector = vector;
    updateColor();
}

void LayerGradient::setCompressedInterpolation(bool compress) {
    _compressedInterpolation = compress;
    updateColor();
}

void LayerGradient::updateColor() {
    LayerColor::updateColor();

    const float h = _alongVector.length();
    // A zero vector leaves every corner at the flat colour the base class has just set.
    if (h == 0.0f) return;

    Vec2 u(_alongVector.x / h, _alongVector.y / h);
    if (_compressedInterpolation) {
        // This scales u so the absolute values of u.x and u.y add up to √2, which makes the corner
        // factors reach exactly 0 and 1. With (0, -1), u becomes (0, -1.414) and the factors are
        // 0, 0, 1, 1, so the bottom corners take the end colour and the top corners the start
        // colour. Without this scaling, the same vector gives about 0.146 and 0.854.
        const float h2 = 1.0f / (std::fabs(u.x) + std::fabs(u.y));
        u = Vec2(u.x * h2 * kSqrt2, u.y * h2 * kSqrt2);
    }

    // The layer's opacity scales both gradient opacities: a start opacity of 255 at a displayed
    // opacity of 128 gives an alpha of about 0.502.
    const float opacity = _displayedOpacity / 255.0f;
    const Color4F start(_displayedColor.r / 255.0f, _displayedColor.g / 255.0f,
                        _displayedColor.b / 255.0f, _startOpacity * opacity / 255.0f);
    const Color4F end(_endColor.r / 255.0f, _endColor.g / 255.0f, _endColor.b / 255.0f,
                      _endOpacity * opacity / 255.0f);

    const float c = kSqrt2;
    const float d = 2.0f * kSqrt2;
    // Each factor is the weight of the start colour at one corner, in the order (0,0), (w,0),
    // (0,h), (w,h). A factor of 1 gives the start colour, and 0 gives the end colour, which lies
    // toward the vector's direction.
    const float factors[4] = {(c + u.x + u.y) / d, (c - u.x + u.y) / d, (c + u.x - u.y) / d,
                              (c - u.x - u.y) / d};
    for (int i = 0; i < 4; ++i) {
        const float f = factors[i];
        _squareColors[i] = Color4F(end.r + (start.r - end.r) * f, end.g + (start.g - end.g) * f,
                                   end.b + (start.b - end.b) * f, end.a + (start.a - end.a) * f);
    }
}

}  // namespace engine
