/*
 * Shows one transient tip on a given node, centred on the window. The tip is either a looping
 * loading ring built from a sprite sheet or a box picture holding a left-aligned text label.
 * showTip clears the node's existing tip, then adds the new one under kTipTag at kTipZOrder, so
 * removeTip, or any caller, finds it by tag alone. A missing picture leaves the node without a tip
 * and writes one log line.
 */
#include "game/Login/Tips.h"

#include <cstdio>

#include "engine/app/Director.h"
#include "engine/log/Log.h"
#include "engine/scene/Animation.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteBatchNode.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/actions/Animate.h"
#include "engine/scene/actions/RepeatForever.h"

namespace {

constexpr const char* kRingSheet = "ui/sloading.plist";
constexpr const char* kRingTexture = "ui/sloading.png";
constexpr int kRingBatchCapacity = 29;
// The ring shows the odd frames "sl0001.png" to "sl0015.png", a tenth of a second each.
constexpr int kRingFirstFrame = 1;
constexpr int kRingLastFrame = 15;
// Stepping by two from 1 to 15 takes frames 1, 3, …, 15, eight frames in all, so one turn of the
// ring lasts 0.8 s.
constexpr int kRingFrameStep = 2;
constexpr float kRingSecondsPerFrame = 0.1f;

constexpr const char* kBoxPicture = "ui/bg/alertbg.png";
constexpr float kTextFontSize = 28.0f;
constexpr float kTextWidth = 400.0f;
constexpr float kTextHeight = 100.0f;
// Where the text starts inside the box: past the box's own icon.
constexpr float kTextLeft = 180.0f;

engine::Vec2 windowCentre() {
    const engine::Size size = engine::Director::getInstance()->getWinSize();
    return engine::Vec2(size.width / 2, size.height / 2);
}

std::string ringFrameName(int number) {
    char name[16];
    // Four zero-padded digits: 7 becomes "sl0007.png", ten characters, well within the buffer.
    std::snprintf(name, sizeof name, "sl%04d.png", number);
    return name;
}

engine::Node* makeRing() {
    engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
    // The sheet's frames must be in the cache before the frame lookups by name below.
    frames->addSpriteFramesWithFile(kRingSheet);
    engine::Sprite* sprite = engine::Sprite::createWithSpriteFrameName(ringFrameName(1));
    engine::SpriteBatchNode* batch =
        engine::SpriteBatchNode::create(kRingTexture, kRingBatchCapacity);
    if (sprite == nullptr || batch == nullptr) {
        engine::log("showTip: the loading ring's pictures cannot be loaded");
        return nullptr;
    }
    sprite->setPosition(windowCentre());
    // The batch, not the sprite, is the node returned, so removing the tip by its tag takes the
    // sprite and its action with it.
    batch->addChild(sprite);

    engine::Animation* animation = engine::Animation::create();
    animation->setDelayPerUnit(kRingSecondsPerFrame);
    animation->setRestoreOriginalFrame(true);
    for (int n = kRingFirstFrame; n <= kRingLastFrame; n += kRingFrameStep) {
        // A frame missing from the sheet is skipped; the animation plays whichever frames were
        // found.
        if (engine::SpriteFrame* frame = frames->getSpriteFrameByName(ringFrameName(n))) {
            animation->addSpriteFrame(frame);
        }
    }
    // The animation repeats until the ring is taken off the node.
    sprite->runAction(engine::RepeatForever::create(engine::Animate::create(animation)));
    return batch;
}

engine::Node* makeTextBox(const std::string& text) {
    engine::Sprite* box = engine::Sprite::create(kBoxPicture);
    if (box == nullptr) {
        engine::log("showTip: the tip's box picture cannot be loaded");
        return nullptr;
    }
    engine::Label* label = engine::Label::createWithSystemFont(
        text, "", kTextFontSize, engine::Size(kTextWidth, kTextHeight),
        engine::TextHAlignment::LEFT, engine::TextVAlignment::CENTER);
    // A label that fails to build still leaves the box up, only without text.
    if (label != nullptr) {
        // Anchoring on the middle of the left edge makes kTextLeft the text's left edge and
        // centres the text vertically in the box.
        label->setAnchorPoint(engine::Vec2(0.0f, 0.5f));
        label->setPosition(engine::Vec2(kTextLeft, box->getContentSize().height / 2));
        box->addChild(label);
    }
    box->setPosition(windowCentre());
    return box;
}

}  // namespace

void showTip(engine::Node* node, const std::string& text, int kind) {
    if (node == nullptr) return;
    // Clearing first means the tag lookup that removeTip or a caller makes finds the new tip, not
    // the old one.
    removeTip(node);
    // Only kTipKindLoadingRing gives the ring, and the ring ignores text; any other value, known
    // or not, gives the text box.
    engine::Node* tip = kind == kTipKindLoadingRing ? makeRing() : makeTextBox(text);
    if (tip == nullptr) return;
    tip->setTag(kTipTag);
    node->addChild(tip, kTipZOrder);
}

void removeTip(engine::Node* node) {
    if (node != nullptr && node->getChildByTag(kTipTag) != nullptr) {
        node->removeChildByTag(kTipTag, true);
    }
}
