#include "game/Table/CardRows.h"

#include <algorithm>

#include "engine/app/Director.h"
#include "game/Rules/KRAVO_GameLogic.h"
#include "game/Table/CardSprite.h"
#include "game/Table/KRAVO_SmallCardSprite.h"

namespace {

// Played-card rows.
constexpr float kRowScale = 0.6f;
constexpr int kRowStep = 14;
constexpr float kScaledCardWidth = CardSprite::kCardWidth * kRowScale;  // 68.4
constexpr int kCardsPerLine = 17;
constexpr float kSecondLineDrop = 40.0f;
constexpr float kOwnRowY = 200.0f;
constexpr float kSideRowY = 314.0f;
constexpr float kTopRowY = 424.0f;
// The side and top rows start (or end) clear of the seat's panel beside them, whose card count
// and call badge reach x 149 (left), 296 (top) and from 808 (right): at 144, 286 and 824 the
// rows lay over them.
constexpr float kRightRowEnd = 822.0f;
constexpr int kTopRowX = 296;
constexpr int kLeftRowX = 150;
// The top row ends at the box bar's left edge (x 730), which stands level with it: a row of up
// to 27 keeps its 14-point step, a longer one (the banker's, who played little or nothing) closes
// up instead of running over the bar, down to an 11-point step for 33 cards.
constexpr float kTopRowEnd = 730.0f;

constexpr int kOwnSeat = 0;
constexpr int kRightSeat = 1;
constexpr int kTopSeat = 2;
constexpr int kLeftSeat = 3;

// Small-card rows.
constexpr int kSmallRowX = 332;
constexpr int kSmallRowStep = 12;
constexpr float kSmallRowY = 530.0f;

int topRowStep(int n) {
    if (n < 2) return kRowStep;
    const float room = kTopRowEnd - kScaledCardWidth - static_cast<float>(kTopRowX);
    return std::min(kRowStep, static_cast<int>(room / static_cast<float>(n - 1)));
}

engine::Vec2 rowPosition(int seat, int i, int n) {
    switch (seat) {
        case kOwnSeat: {
            const float width = engine::Director::getInstance()->getWinSize().width;
            const float x =
                static_cast<float>(kRowStep * i) +
                (width - kScaledCardWidth - static_cast<float>(kRowStep * (n - 1))) * 0.5f;
            return {static_cast<float>(static_cast<int>(x)), kOwnRowY};
        }
        case kRightSeat: {
            const int fromEnd = std::min(n, kCardsPerLine) - i % kCardsPerLine;
            const float x =
                kRightRowEnd - static_cast<float>(kRowStep * fromEnd) - kScaledCardWidth;
            return {static_cast<float>(static_cast<int>(x)), kSideRowY};
        }
        case kTopSeat:
            return {static_cast<float>(kTopRowX + topRowStep(n) * i), kTopRowY};
        default:
            return {static_cast<float>(kLeftRowX + kRowStep * (i % kCardsPerLine)), kSideRowY};
    }
}

}  // namespace

void layoutCardRow(engine::Node* parent, const std::vector<int>& ids, int seat) {
    if (parent == nullptr) return;
    const int n = static_cast<int>(ids.size());
    for (int i = 0; i < n; ++i) {
        CardSprite* card = CardSprite::create();
        if (card == nullptr) return;
        card->setCardId(ids[static_cast<size_t>(i)]);
        card->setAnchorPoint(engine::Vec2::ANCHOR_BOTTOM_LEFT);
        card->setScale(kRowScale);
        engine::Vec2 position = rowPosition(seat, i, n);
        if ((seat == kRightSeat || seat == kLeftSeat) && i >= kCardsPerLine) {
            position.y -= kSecondLineDrop;
        }
        card->setPosition(position);
        parent->addChild(card);
    }
}

void layoutSmallCardRow(engine::Node* parent, const std::vector<int>& cards,
                        const std::vector<int>& marked) {
    if (parent == nullptr || cards.empty()) return;
    std::vector<int> sorted = cards;
    std::stable_sort(sorted.begin(), sorted.end(), [](int a, int b) {
        return KRAVO_GameLogic::MySortCard(static_cast<unsigned char>(a),
                                           static_cast<unsigned char>(b));
    });
    std::vector<int> unmarked = marked;  // each marked id marks one card only
    for (size_t i = 0; i < sorted.size(); ++i) {
        const int id = sorted[i];
        auto found = std::find(unmarked.begin(), unmarked.end(), id);
        const bool isMarked = found != unmarked.end();
        if (isMarked) unmarked.erase(found);
        KRAVO_SmallCardSprite* card = KRAVO_SmallCardSprite::create();
        if (card == nullptr) return;
        card->setCard(id, true, isMarked);
        card->setAnchorPoint(engine::Vec2::ANCHOR_BOTTOM_LEFT);
        card->setPosition(static_cast<float>(kSmallRowX + kSmallRowStep * static_cast<int>(i)),
                          kSmallRowY);
        parent->addChild(card);
    }
}
