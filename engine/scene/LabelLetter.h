#pragma once
// A sprite standing for one letter of a label (Label::getLetter). It never draws through its
// own node: its quad lives in the label's batch atlas at the letter's index, and moving,
// scaling, recolouring or hiding the letter rewrites that quad. Hiding keeps the quad and
// draws it with alpha 0.
//
// Main thread only.

#include "engine/scene/Sprite.h"

namespace engine {

class LabelLetter : public Sprite {
  public:
    // Autoreleased, or null when the sprite cannot be initialised. A letter without texture
    // stands for a letter that has no rectangle (a space).
    static LabelLetter* create();
    static LabelLetter* createWithTexture(Texture2D* texture, const Rect& rect,
                                          bool rotated = false);

    // Shows or hides the letter's quad; the node's own visibility is not touched.
    void setVisible(bool visible) override;
    bool isLetterVisible() const { return _letterVisible; }
    // Nothing: the label's batch draws the quad.
    using Sprite::draw;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    void updateTransform() override;
    void updateColor() override;

  protected:
    LabelLetter() = default;
    ~LabelLetter() override = default;

  private:
    bool _letterVisible = true;
};

}  // namespace engine
