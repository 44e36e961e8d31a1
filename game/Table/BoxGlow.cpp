/*
 * Builds and runs the glow over the treasure box. build makes one sprite on the first glow frame
 * and puts it in a batch node over the glow texture, or alone on the parent when that texture does
 * not load, and leaves it hidden. play then shows the sprite and loops the frame animation, or
 * stops and hides it; play needs the sprite that build made.
 */
#include "game/Table/BoxGlow.h"

#include "engine/log/Log.h"
#include "engine/scene/Animation.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteBatchNode.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/actions/Animate.h"
#include "engine/scene/actions/RepeatForever.h"
#include "game/Table/TableArt.h"

namespace {

constexpr const char* kGlowTexture = "ui/light.png";
constexpr const char* kGlowFirstFrame = "b0001.png";
constexpr const char* kGlowFramePattern = "b%04d.png";
constexpr int kGlowFrameCount = 24;
constexpr float kGlowSecondsPerFrame = 0.1f;
constexpr int kGlowBatchCapacity = 29;

}  // namespace

void BoxGlow::build(engine::Node* parent, const engine::Vec2& position, int zOrder,
                    const char* owner) {
    m_pGlow = createFrameSprite(kGlowFirstFrame);
    m_pGlow->setPosition(position);
    m_pBatch = engine::SpriteBatchNode::create(kGlowTexture, kGlowBatchCapacity);
    // Without a batch the sprite goes straight onto the parent at the same z order, so the glow
    // still shows, only unbatched.
    if (m_pBatch) {
        m_pBatch->addChild(m_pGlow);
        parent->addChild(m_pBatch, zOrder);
        m_pBatch->setVisible(false);
    } else {
        engine::log("%s: '%s' cannot be loaded, the box glows without its batch", owner,
                    kGlowTexture);
        parent->addChild(m_pGlow, zOrder);
    }
    m_pGlow->setVisible(false);
}

void BoxGlow::play(bool on) {
    if (m_pBatch) m_pBatch->setVisible(on);
    m_pGlow->setVisible(on);
    // Stopping first is what keeps repeated play(true) calls from stacking loops, and it ends the
    // loop for play(false).
    m_pGlow->stopAllActions();
    if (!on) return;
    engine::Animation* animation = engine::Animation::create();
    engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
    // Frames are looked up by name on every play; a name missing from the cache is skipped, so
    // with none found the animation has no frames.
    for (int n = 1; n <= kGlowFrameCount; ++n) {
        if (engine::SpriteFrame* frame =
                frames->getSpriteFrameByName(formatName(kGlowFramePattern, n)))
            animation->addSpriteFrame(frame);
    }
    animation->setDelayPerUnit(kGlowSecondsPerFrame);
    animation->setRestoreOriginalFrame(true);
    m_pGlow->runAction(engine::RepeatForever::create(engine::Animate::create(animation)));
}
