#include "game/Table/DDZ_OutCardArea.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "game/Table/CardSprite.h"

namespace {

// The own row's centre line: a row of up to 10 cards starts at (kOwnRowSpan − width) / 2,
// where its width is the steps plus one card.
constexpr float kOwnRowSpan = 520.0f;
constexpr float kScaledCardWidth = CardSprite::kCardWidth * DDZ_OutCardArea::kCardScale;
// A row of up to 10 on the right seat starts here for one card, a step further left for each
// further card, so that it ends at the right edge.
constexpr float kRightRowLastStart = 252.0f;

}  // namespace

DDZ_OutCardArea* DDZ_OutCardArea::create() {
    auto* area = new (std::nothrow) DDZ_OutCardArea();
    if (area && area->init()) {
        area->autorelease();
        return area;
    }
    delete area;
    return nullptr;
}

DDZ_OutCardArea::DDZ_OutCardArea() { setContentSize(engine::Size(kWidth, kHeight)); }

float DDZ_OutCardArea::rowStart(int count, int mode) {
    switch (mode) {
        case kOwnMode: {
            const int shown = std::min(count, kCardsPerLine);
            return std::floor(
                (kOwnRowSpan - (kCardStep * static_cast<float>(shown - 1) - kScaledCardWidth)) /
                2.0f);
        }
        case kRightMode:
            return count <= kCardsPerLine
                       ? kRightRowLastStart - kCardStep * static_cast<float>(count - 1)
                       : 0.0f;
        default:
            return 0.0f;
    }
}

void DDZ_OutCardArea::showCards(const std::vector<int>& ids, int mode) {
    const int count = static_cast<int>(ids.size());
    if (count == 0) return;
    const float start = rowStart(count, mode);
    for (int i = 0; i < count; ++i) {
        CardSprite* card = CardSprite::create();
        if (!card) continue;
        const int id = ids[static_cast<std::size_t>(i)];
        card->setCardId(id);
        card->setScale(kCardScale);
        float x = 0.0f;
        float y = kFirstLineY;
        if (mode == kOwnMode) {
            x = start + kCardStep * static_cast<float>(i);
        } else {
            x = start + kCardStep * static_cast<float>(i % kCardsPerLine);
            if (i >= kCardsPerLine) y = kSecondLineY;
        }
        card->setPosition(engine::Vec2(x, y));
        addChild(card, 0, id);
    }
}
