#pragma once
// BoxGlow: the glow over the treasure box of both tables: the frames "b0001.png" to
// "b0024.png" of the glow sheet run over and over, a tenth of a second each, on one sprite in
// a batch node over "ui/light.png". Without that texture the sprite stands alone (one log
// line); without the frames it is an empty sprite. Hidden until played.
//
// The glow's nodes are children of the table layer that builds it: the node tree holds them.
//
// Main thread only.

namespace engine {
class Node;
class Sprite;
class SpriteBatchNode;
class Vec2;
}  // namespace engine

class BoxGlow {
  public:
    // Adds the hidden glow to `parent` at `position` with `zOrder`; `owner` names the table in
    // the log line of a missing texture.
    void build(engine::Node* parent, const engine::Vec2& position, int zOrder, const char* owner);
    // Shows and runs the glow (on), or stops and hides it. A glow already running is replaced,
    // so repeated calls never pile animations up.
    void play(bool on);

    engine::Sprite* getSprite() const { return m_pGlow; }
    // Null when the glow's texture is missing.
    engine::SpriteBatchNode* getBatch() const { return m_pBatch; }

  private:
    engine::SpriteBatchNode* m_pBatch = nullptr;
    engine::Sprite* m_pGlow = nullptr;
};
