#pragma once
// A textured rectangle of the scene.
//
// INTERIM: this carries only what the texture layer needs of sprites today (a sprite made
// from a whole texture, holding it, sized to it). Frames, quads, drawing, flipping and
// batching come with the full sprite, which replaces this class under the same names.
//
// Main thread only.

#include "engine/core/RefPtr.h"
#include "engine/scene/Node.h"

namespace engine {

class Texture2D;

class Sprite : public Node {
  public:
    // A new autoreleased sprite showing the whole texture; null for a null texture.
    static Sprite* createWithTexture(Texture2D* texture);

    // Retains the texture and takes its size in points as the content size.
    virtual bool initWithTexture(Texture2D* texture);

    Texture2D* getTexture() const { return _texture.get(); }

  protected:
    Sprite() = default;
    ~Sprite() override;

  private:
    RefPtr<Texture2D> _texture;
};

}  // namespace engine
