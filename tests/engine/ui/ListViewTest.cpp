// The list view: item sizes and margins, selection kept across removal, the selection events
// of a tap, snapping the nearest item to the centre, and out-of-range items.

#include <vector>

#include "engine/ui/LayoutParameter.h"
#include "engine/ui/ListView.h"
#include "tests/engine/ui/UITestFixture.h"

namespace {

using engine::Size;
using engine::Vec2;
using engine::ui::ListView;
using engine::ui::Widget;

// Lists are added to the scene so the touches sent through the fixture's touch helper reach them.
class ListViewTest : public uitest::ScrollClockTest {
  protected:
    // A vertical list w × h at (100, 100) in the scene.
    ListView* makeList(float w, float h) {
        ListView* list = ListView::create();
        list->setContentSize(Size(w, h));
        list->setPosition(Vec2(100, 100));
        scene->addChild(list);
        return list;
    }

    // Items are not added anywhere here; each test adds them to its list.
    static Widget* item(float w, float h) {
        Widget* widget = Widget::create();
        widget->ignoreContentAdaptWithSize(false);
        widget->setContentSize(Size(w, h));
        return widget;
    }
};

TEST_F(ListViewTest, ContainerIsTheSumOfItemsAndMargins) {
    struct Case {
        std::vector<float> heights;
        float expected;
    };
    const Case cases[] = {
        {{100, 100, 50}, 300},             // 270 raised to the view's height
        {{100, 100, 100, 100, 100}, 540},  // four gaps of 10
        {{}, 300},                         // no items, no gaps
    };
    for (const Case& c : cases) {
        ListView* list = makeList(200, 300);
        list->setItemsMargin(10);
        for (float h : c.heights) list->addChild(item(200, h));
        list->doLayout();
        EXPECT_EQ(list->getInnerContainerSize(), Size(200, c.expected));
        // Only lists with two or more items have a gap to check: the gap is the second item's top
        // margin, and the first item gets none.
        if (c.heights.size() > 1) {
            const engine::ui::Margin& first = list->getItem(0)->getLayoutParameter()->getMargin();
            const engine::ui::Margin& second = list->getItem(1)->getLayoutParameter()->getMargin();
            EXPECT_EQ(first.top, 0);
            EXPECT_EQ(second.top, 10);
        }
    }
}

TEST_F(ListViewTest, SelectedIndexFollowsRemovalAndOutOfRangeItemsAreNull) {
    ListView* list = makeList(200, 300);
    for (int i = 0; i < 5; ++i) {
        Widget* w = item(200, 100);
        w->setTouchEnabled(true);
        list->addChild(w);
    }
    // Indices outside 0..4 give null.
    EXPECT_EQ(list->getItem(-1), nullptr);
    EXPECT_EQ(list->getItem(5), nullptr);
    EXPECT_EQ(list->getIndex(list->getItem(3)), 3);

    // A tap on item 2 selects it.
    list->doLayout();
    list->jumpToTop();
    Widget* target = list->getItem(2);
    std::vector<ListView::EventType> events;
    list->addEventListener([&](engine::Ref*, ListView::EventType e) { events.push_back(e); });
    // (100, 50) is the middle of the 200 × 100 item, so the tap lands on item 2 wherever the list
    // has scrolled it.
    const Vec2 at = target->convertToWorldSpace(Vec2(100, 50));
    touch("began", at.x, at.y);
    touch("ended", at.x, at.y);
    EXPECT_EQ(list->getCurSelectedIndex(), 2);
    EXPECT_EQ(events,
              (std::vector<ListView::EventType>{ListView::EventType::ON_SELECTED_ITEM_START,
                                                ListView::EventType::ON_SELECTED_ITEM_END}));

    // Removing an item after the selected one keeps index 2. Removing one before it shifts the
    // index down to 1, and removing the selected item itself clears it to −1.
    list->removeChild(list->getItem(4));
    EXPECT_EQ(list->getCurSelectedIndex(), 2);
    list->removeChild(list->getItem(0));
    EXPECT_EQ(list->getCurSelectedIndex(), 1);
    list->removeChild(list->getItem(1));
    EXPECT_EQ(list->getCurSelectedIndex(), -1);
}

TEST_F(ListViewTest, TouchThatBecomesAScrollRaisesNoEndEvent) {
    ListView* list = makeList(200, 300);
    list->setInertiaScrollEnabled(false);
    for (int i = 0; i < 5; ++i) {
        Widget* w = item(200, 100);
        w->setTouchEnabled(true);
        list->addChild(w);
    }
    list->doLayout();
    list->jumpToTop();
    std::vector<ListView::EventType> events;
    list->addEventListener([&](engine::Ref*, ListView::EventType e) { events.push_back(e); });
    touch("began", 150, 150);
    touch("moved", 150, 200);  // far past the takeover distance
    touch("ended", 150, 200);
    // The 50-point move turns the touch into a scroll: the start event fired on began, the end
    // event never comes, and the selection made by the touch stays.
    EXPECT_EQ(events,
              std::vector<ListView::EventType>{ListView::EventType::ON_SELECTED_ITEM_START});
    EXPECT_NE(list->getCurSelectedIndex(), -1);
}

TEST_F(ListViewTest, CentreSnappingLeavesTheNearestItemCentred) {
    ListView* list = makeList(200, 300);
    for (int i = 0; i < 20; ++i) list->addChild(item(200, 100));
    list->doLayout();
    list->jumpToTop();
    list->setInertiaScrollEnabled(false);
    list->setMagneticType(ListView::MagneticType::CENTER);
    while (list->isAutoScrolling()) list->update(1.0f / 60.0f);
    // A slow drag of 130 points, then the snap.
    touch("began", 150, 120);
    // 600 ms between began and moved keeps the 130-point drag slow, and with inertia off the
    // release leaves only the centre snap to animate.
    now += 600;
    touch("moved", 150, 250);
    touch("ended", 150, 250);
    // The 200-update cap makes a snap that never ends fail the test instead of hanging it.
    int frames = 0;
    while (list->isAutoScrolling() && frames < 200) {
        list->update(1.0f / 60.0f);
        ++frames;
    }
    Widget* centre = list->getCenterItemInCurrentView();
    ASSERT_NE(centre, nullptr);
    // The item's bottom in container coordinates, plus half its height of 100, plus the
    // container's offset, gives its centre inside the view; the 300-high view's middle is 150.
    const float centreY = centre->getBottomBoundary() + 50 + list->getInnerContainerPosition().y;
    EXPECT_NEAR(centreY, 150, 0.01);
}

}  // namespace
