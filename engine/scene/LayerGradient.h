#pragma once
// A colour layer whose corners blend from a start colour (the layer's own colour and the start
// opacity) to an end colour along a direction vector. With the default vector (0, -1) the top
// edge shows the start colour and the bottom edge the end colour.
//
// Main thread only.

#include "engine/scene/LayerColor.h"

namespace engine {

class LayerGradient : public LayerColor {
  public:
    // Black to black, downwards; autoreleased, null on failure.
    static LayerGradient* create();
    static LayerGradient* create(const Color4B& start, const Color4B& end);
    static LayerGradient* create(const Color4B& start, const Color4B& end, const Vec2& vector);

    bool init() override;
    virtual bool initWithColor(const Color4B& start, const Color4B& end, const Vec2& vector);
    using LayerColor::initWithColor;

    // "<LayerGradient | Tag = %d>".
    std::string getDescription() const override;

    void setStartColor(const Color3B& color) { setColor(color); }
    const Color3B& getStartColor() const { return _realColor; }
    void setEndColor(const Color3B& color);
    const Color3B& getEndColor() const { return _endColor; }
    void setStartOpacity(uint8_t opacity);
    uint8_t getStartOpacity() const { return _startOpacity; }
    void setEndOpacity(uint8_t opacity);
    uint8_t getEndOpacity() const { return _endOpacity; }
    void setVector(const Vec2& vector);
    const Vec2& getVector() const { return _alongVector; }
    // Stretches the gradient so that the corners reach the full colours.
    void setCompressedInterpolation(bool compress);
    bool isCompressedInterpolation() const { return _compressedInterpolation; }

  protected:
    LayerGradient() = default;
    ~LayerGradient() override = default;

    void updateColor() override;

    Color3B _endColor = Color3B::BLACK;
    uint8_t _startOpacity = 255;
    uint8_t _endOpacity = 255;
    Vec2 _alongVector{0.0f, -1.0f};
    bool _compressedInterpolation = true;
};

}  // namespace engine
