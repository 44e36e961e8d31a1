#pragma once
// A layer filled with one colour (or, per corner, the colours a subclass computes), drawn with
// one custom render command from pre-transformed vertices. The game uses it for masks and
// dialog backgrounds.
//
// Main thread only.

#include "engine/core/BlendFunc.h"
#include "engine/core/Color.h"
#include "engine/core/Vec2.h"
#include "engine/core/Vec3.h"
#include "engine/renderer/CustomCommand.h"
#include "engine/scene/Layer.h"

namespace engine {

class LayerColor : public Layer {
  public:
    // A transparent black window-sized layer; autoreleased, null on failure.
    static LayerColor* create();
    static LayerColor* create(const Color4B& color, float width, float height);
    static LayerColor* create(const Color4B& color);

    bool init() override;
    // Colour and opacity from `color`, blending source-alpha / one-minus-source-alpha, the
    // given size, and the "ShaderPositionColor_noMVP" program.
    virtual bool initWithColor(const Color4B& color, float width, float height);
    virtual bool initWithColor(const Color4B& color);

    // "<LayerColor | Tag = %d>".
    std::string getDescription() const override;

    void setContentSize(const Size& size) override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

    const BlendFunc& getBlendFunc() const { return _blendFunc; }
    void setBlendFunc(const BlendFunc& blendFunc) { _blendFunc = blendFunc; }

    // The corner colours, in the order (0, 0), (w, 0), (0, h), (w, h).
    const Color4F* getSquareColors() const { return _squareColors; }

  protected:
    LayerColor();
    ~LayerColor() override = default;

    // Every corner gets the displayed colour and opacity.
    void updateColor() override;
    void onDraw(const Mat4& transform, uint32_t flags);

    BlendFunc _blendFunc;
    Vec2 _squareVertices[4];
    Color4F _squareColors[4];
    CustomCommand _customCommand;
    Vec3 _noMVPVertices[4];
};

}  // namespace engine
