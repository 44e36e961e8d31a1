/*
 * Builds one hidden sprite per call mark as a child of the layer and shows at most one of them at
 * a time; showFlag switches the marks, while getFlag and shownFlag read them back.
 */
#include "game/Table/CallFlagLayer.h"

#include <new>

#include "engine/scene/Sprite.h"
#include "game/Table/TableArt.h"

namespace {

constexpr const char* kFlagFrames[CallFlagLayer::kMarkCount] = {
    "notcall.png", "call1.png", "call2.png", "call3.png", "notout.png"};

}  // namespace

CallFlagLayer* CallFlagLayer::create() {
    auto* layer = new (std::nothrow) CallFlagLayer();
    if (layer && layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool CallFlagLayer::init() {
    if (!Layer::init()) return false;
    for (int i = 0; i < kMarkCount; ++i) {
        engine::Sprite* flag = createFrameSprite(kFlagFrames[i]);
        flag->setVisible(false);
        addChild(flag);
        m_pFlags[static_cast<size_t>(i)] = flag;
    }
    // kNone is outside 0..4, so this only hides the marks.
    showFlag(kNone);
    return true;
}

void CallFlagLayer::showFlag(int index) {
    // Hiding all first keeps at most one mark visible, whatever was shown before.
    for (engine::Sprite* flag : m_pFlags) flag->setVisible(false);
    if (engine::Sprite* flag = getFlag(index)) flag->setVisible(true);
}

engine::Sprite* CallFlagLayer::getFlag(int index) const {
    if (index < 0 || index >= kMarkCount) return nullptr;
    return m_pFlags[static_cast<size_t>(index)];
}

int CallFlagLayer::shownFlag() const {
    for (int i = 0; i < kMarkCount; ++i) {
        // The first visible mark is taken; showFlag never leaves more than one showing.
        if (m_pFlags[static_cast<size_t>(i)]->isVisible()) return i;
    }
    return -1;
}
