/*
 * Tests Menu, MenuItem, MenuItemSprite and MenuItemImage. MenuTouches runs a scene on a 960×640
 * fake view and adds an empty menu at z 1. Its item() adds 100×50 items that log their activation
 * into clicks, and down, move, up and cancel convert menu-space points into view pixels and call
 * the GLView handlers, so the menu is reached through the director's dispatcher. MenuItemImages
 * builds sprite items from plain sized nodes and reports which slot images are visible.
 */
#include "engine/app/Director.h"
#include "engine/core/EventListenerTouchOneByOne.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/MenuItemImage.h"
#include "engine/scene/MenuItemSprite.h"
#include "engine/scene/Scene.h"

#include <gtest/gtest.h>

#include "tests/support/EngineContext.h"
#include "tests/support/FakeGLView.h"

#include <string>
#include <vector>

using namespace engine;

namespace {

using Strings = std::vector<std::string>;

// The same height installs the view and flips y in send, so the two must agree.
constexpr float kViewHeight = 640.0f;

// A running scene with a menu in it, touched through the GL view as the platform does, so the
// touches travel through the director's dispatcher and its camera walk.
class MenuTouches : public test_support::EngineTest {
  protected:
    // The scene is already running when the menu is added at z 1.
    void SetUp() override {
        EngineTest::SetUp();
        view = test_support::FakeGLView::install(960, kViewHeight);
        scene = Scene::create();
        test_support::runSceneNow(scene);
        menu = Menu::create();
        scene->addChild(menu, 1);
    }

    // A 100 × 50 item centred at (x, y) in the menu's space that logs its activation.
    MenuItem* item(const std::string& name, float x, float y) {
        // The callback captures name by value. The item's hit box spans 50 on each side of x and
        // 25 on each side of y, so an item at (100, 100) covers x 50–150 and y 75–125.
        MenuItem* made = MenuItem::create([this, name](Ref*) { clicks.push_back(name); });
        made->setContentSize(Size(100, 50));
        made->setPosition(x, y);
        menu->addChild(made);
        return made;
    }

    // A listener below the menu that records the touches the menu lets through.
    void listenBelow() {
        // Returning false claims nothing, so this listener only notes that a touch reached it.
        auto* below = EventListenerTouchOneByOne::create();
        below->onTouchBegan = [this](Touch*, Event*) {
            clicks.push_back("below");
            return false;
        };
        Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(below, 1);
    }

    // Touch phases at a point of the menu's space, finger id. A menu sits with its origin at
    // the window's centre (it ignores its anchor and is placed at the centre).
    void down(float x, float y, intptr_t id = 1) { send(&GLView::handleTouchesBegin, x, y, id); }
    void move(float x, float y, intptr_t id = 1) { send(&GLView::handleTouchesMove, x, y, id); }
    void up(float x, float y, intptr_t id = 1) { send(&GLView::handleTouchesEnd, x, y, id); }
    void cancel(float x, float y, intptr_t id = 1) { send(&GLView::handleTouchesCancel, x, y, id); }

    test_support::FakeGLView* view = nullptr;
    Scene* scene = nullptr;
    Menu* menu = nullptr;
    Strings clicks;

  private:
    using Phase = void (GLView::*)(int, intptr_t[], float[], float[]);
    // Menu space has its origin at the window centre with y up, and view pixels start at the top.
    // So x adds 480 and y becomes 640 − (y + 320). For example, (100, 100) becomes pixel (580,
    // 220).
    void send(Phase phase, float x, float y, intptr_t id) {
        intptr_t ids[] = {id};
        float xs[] = {x + 480.0f};
        float ys[] = {kViewHeight - (y + 320.0f)};
        (view->*phase)(1, ids, xs, ys);
    }
};

// An empty menu fills the window and sits at its centre. Create with a lone null builds a menu
// with no children.
TEST_F(MenuTouches, MenuCoversTheWindowAndStartsEnabledAndWaiting) {
    EXPECT_EQ(menu->getContentSize(), Size(960, 640));
    EXPECT_EQ(menu->getPosition(), Vec2(480, 320));
    EXPECT_TRUE(menu->isEnabled());
    EXPECT_EQ(menu->getState(), Menu::State::WAITING);
    EXPECT_EQ(menu->getDescription(), "<Menu | Tag = -1>");
    Menu* empty = Menu::create(nullptr);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->getChildrenCount(), 0);
}

// Items passed in the list are added with their position in it as local z: 0 for a and 1 for b.
TEST_F(MenuTouches, ItemsOfTheListGoInWithTheirIndexAsZ) {
    MenuItem* a = MenuItem::create();
    MenuItem* b = MenuItem::create();
    Menu* listed = Menu::create(a, b, nullptr);
    ASSERT_EQ(listed->getChildrenCount(), 2);
    EXPECT_EQ(a->getLocalZOrder(), 0);
    EXPECT_EQ(b->getLocalZOrder(), 1);
    EXPECT_EQ(a->getDescription(), "<MenuItem | tag = -1>");
}

// Selection follows the finger from a to b while the menu tracks. Only the item under the finger
// at up is activated, and it is unselected afterwards.
TEST_F(MenuTouches, TouchBegunOnAAndEndedOnBActivatesOnlyB) {
    MenuItem* a = item("a", 100, 100);
    MenuItem* b = item("b", 300, 100);
    down(100, 100);
    EXPECT_TRUE(a->isSelected());
    EXPECT_EQ(menu->getState(), Menu::State::TRACKING_TOUCH);
    move(300, 110);
    EXPECT_FALSE(a->isSelected());
    EXPECT_TRUE(b->isSelected());
    up(300, 110);
    EXPECT_FALSE(b->isSelected());
    EXPECT_EQ(clicks, Strings{"b"});
    EXPECT_EQ(menu->getState(), Menu::State::WAITING);
}

// Moving off every item clears the selection, so the up activates nothing and the menu returns to
// WAITING.
TEST_F(MenuTouches, EndingOutsideEveryItemActivatesNothing) {
    MenuItem* a = item("a", 100, 100);
    down(100, 100);
    move(400, 250);
    EXPECT_EQ(menu->getSelectedItem(), nullptr);
    EXPECT_FALSE(a->isSelected());
    up(400, 250);
    EXPECT_TRUE(clicks.empty());
    EXPECT_EQ(menu->getState(), Menu::State::WAITING);
}

// The touch at (400, 250) hits no item, so the menu declines it and the listener below records it.
// The touch on a is claimed and swallowed, so the listener below never sees it.
TEST_F(MenuTouches, TouchOutsideEveryItemPassesThroughAndOneOnAnItemIsSwallowed) {
    item("a", 100, 100);
    listenBelow();
    down(400, 250);
    up(400, 250);
    down(100, 100, 2);
    up(100, 100, 2);
    EXPECT_EQ(clicks, (Strings{"below", "a"}));
}

// The disabled item is later, so it would win the overlap, but it is passed over and the item
// beneath it takes the touch.
TEST_F(MenuTouches, DisabledItemIsSkippedSoTheItemUnderItGetsTheTouch) {
    item("under", 100, 100);
    MenuItem* over = item("over", 100, 100);
    over->setEnabled(false);
    down(100, 100);
    EXPECT_FALSE(over->isSelected());
    up(100, 100);
    EXPECT_EQ(clicks, Strings{"under"});
}

// At x = 110 both boxes overlap (50–150 and 70–170), and the child added later is chosen.
TEST_F(MenuTouches, LaterChildWinsWhereItemsOverlap) {
    item("first", 100, 100);
    item("second", 120, 100);
    down(110, 100);
    up(110, 100);
    EXPECT_EQ(clicks, Strings{"second"});
}

// Only the parent is hidden, yet the inner menu still declines the touch and stays WAITING, while
// the listener below receives it.
TEST_F(MenuTouches, MenuInsideAnInvisibleParentClaimsNothing) {
    Node* parent = Node::create();
    scene->addChild(parent, 2);
    Menu* inner = Menu::create();
    parent->addChild(inner);
    MenuItem* hidden = MenuItem::create([this](Ref*) { clicks.push_back("hidden"); });
    hidden->setContentSize(Size(100, 50));
    hidden->setPosition(100, 100);
    inner->addChild(hidden);
    parent->setVisible(false);
    listenBelow();
    down(100, 100);
    up(100, 100);
    EXPECT_EQ(clicks, Strings{"below"});
    EXPECT_EQ(inner->getState(), Menu::State::WAITING);
}

// A disabled menu and a hidden menu each let the touch through to the listener below.
TEST_F(MenuTouches, DisabledOrHiddenMenuClaimsNothing) {
    item("a", 100, 100);
    listenBelow();
    menu->setEnabled(false);
    down(100, 100);
    up(100, 100);
    menu->setEnabled(true);
    menu->setVisible(false);
    down(100, 100, 2);
    up(100, 100, 2);
    EXPECT_EQ(clicks, (Strings{"below", "below"}));
}

// While finger 1 is tracked, finger 2 is not claimed: b is never selected and its up activates
// nothing.
TEST_F(MenuTouches, SecondFingerWhileTrackingIsNotClaimed) {
    item("a", 100, 100);
    MenuItem* b = item("b", 300, 100);
    down(100, 100, 1);
    down(300, 100, 2);
    EXPECT_FALSE(b->isSelected());
    up(300, 100, 2);
    up(100, 100, 1);
    EXPECT_EQ(clicks, Strings{"a"});
}

TEST_F(MenuTouches, SelectedItemRemovedMidTouchLeavesNothingToActivate) {
    struct Case {
        const char* name;
        void (*remove)(Menu*, MenuItem*);
    };
    const Case cases[] = {
        {"removeFromParent", [](Menu*, MenuItem* a) { a->removeFromParent(); }},
        {"removeChild", [](Menu* m, MenuItem* a) { m->removeChild(a); }},
        {"removeAllChildren", [](Menu* m, MenuItem*) { m->removeAllChildren(); }},
    };
    // Each removal path must clear the selection. Clearing the menu at the end of each iteration
    // lets the next one add a fresh a at the same spot.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clicks.clear();
        MenuItem* a = item("a", 100, 100);
        down(100, 100);
        ASSERT_EQ(menu->getSelectedItem(), a);
        c.remove(menu, a);
        EXPECT_EQ(menu->getSelectedItem(), nullptr);
        move(100, 105);
        up(100, 105);
        EXPECT_TRUE(clicks.empty());
        EXPECT_EQ(menu->getState(), Menu::State::WAITING);
        menu->removeAllChildren();
    }
}

// Cancel unselects the item and resets the state without running the callback.
TEST_F(MenuTouches, CancelledTouchUnselectsWithoutActivating) {
    MenuItem* a = item("a", 100, 100);
    down(100, 100);
    cancel(100, 100);
    EXPECT_FALSE(a->isSelected());
    EXPECT_TRUE(clicks.empty());
    EXPECT_EQ(menu->getState(), Menu::State::WAITING);
}

// The callback detaches the menu during activation. The test requires only that the up completes
// and the click is logged once.
TEST_F(MenuTouches, CallbackThatRemovesTheMenuIsSafe) {
    MenuItem* a = item("a", 100, 100);
    a->setCallback([this](Ref*) {
        clicks.push_back("gone");
        menu->removeFromParent();
    });
    down(100, 100);
    up(100, 100);
    EXPECT_EQ(clicks, Strings{"gone"});
}

// The retain keeps the menu alive after removal. Leaving the scene mid-touch unselects a and
// resets the state to WAITING.
TEST_F(MenuTouches, MenuLeavingTheStageWhileTrackingUnselects) {
    MenuItem* a = item("a", 100, 100);
    menu->retain();
    down(100, 100);
    menu->removeFromParent();
    EXPECT_FALSE(a->isSelected());
    EXPECT_EQ(menu->getState(), Menu::State::WAITING);
    menu->release();
}

// ---- Sprite items ----

class MenuItemImages : public test_support::EngineTest {
  protected:
    // A plain node with a content size stands in for an image, because the item only sizes and
    // shows it.
    static Node* image(float w, float h) {
        Node* node = Node::create();
        node->setContentSize(Size(w, h));
        return node;
    }
    // The result lists the visible slots in the fixed order normal, selected, disabled, skipping
    // empty slots.
    static Strings visible(MenuItemSprite* item) {
        Strings shown;
        if (item->getNormalImage() && item->getNormalImage()->isVisible())
            shown.push_back("normal");
        if (item->getSelectedImage() && item->getSelectedImage()->isVisible())
            shown.push_back("selected");
        if (item->getDisabledImage() && item->getDisabledImage()->isVisible())
            shown.push_back("disabled");
        return shown;
    }
};

// The item's size comes from the normal image, 80×40. Each state shows exactly one of the three
// children.
TEST_F(MenuItemImages, ItemTakesTheNormalImagesSizeAndShowsTheStateImage) {
    MenuItemSprite* item = MenuItemSprite::create(image(80, 40), image(10, 10), image(20, 20));
    EXPECT_EQ(item->getContentSize(), Size(80, 40));
    EXPECT_EQ(item->getChildrenCount(), 3);
    EXPECT_EQ(item->getNormalImage()->getAnchorPoint(), Vec2::ANCHOR_BOTTOM_LEFT);
    EXPECT_EQ(visible(item), Strings{"normal"});
    item->selected();
    EXPECT_EQ(visible(item), Strings{"selected"});
    item->unselected();
    EXPECT_EQ(visible(item), Strings{"normal"});
    item->setEnabled(false);
    EXPECT_EQ(visible(item), Strings{"disabled"});
    item->setEnabled(true);
    EXPECT_EQ(visible(item), Strings{"normal"});
}

// With no disabled image, a disabled item keeps showing the normal image.
TEST_F(MenuItemImages, DisabledItemWithoutADisabledImageLooksNormal) {
    MenuItemSprite* item = MenuItemSprite::create(image(80, 40), image(10, 10));
    item->setEnabled(false);
    EXPECT_EQ(visible(item), Strings{"normal"});
}

// Re-setting a slot's own image, or passing an image another slot holds, leaves all three slots
// and the child count unchanged.
TEST_F(MenuItemImages, SettingASlotsOwnImageOrTheNormalImageAgainChangesNothing) {
    Node* normal = image(80, 40);
    Node* selected = image(10, 10);
    Node* disabled = image(20, 20);
    MenuItemSprite* item = MenuItemSprite::create(normal, selected, disabled);
    item->setNormalImage(normal);
    item->setSelectedImage(selected);
    item->setDisabledImage(disabled);
    item->setSelectedImage(normal);
    item->setDisabledImage(normal);
    // Another slot's image would be a second add of a child the item already holds.
    item->setDisabledImage(selected);
    EXPECT_EQ(item->getChildrenCount(), 3);
    EXPECT_EQ(item->getNormalImage(), normal);
    EXPECT_EQ(item->getSelectedImage(), selected);
    EXPECT_EQ(item->getDisabledImage(), disabled);
    EXPECT_EQ(selected->getParent(), item);
    item->selected();
    EXPECT_EQ(visible(item), Strings{"selected"});
}

// A null slot detaches its old child. When the normal image goes, the item keeps its last size,
// 80×40, until a new normal image sets 30×30.
TEST_F(MenuItemImages, NullClearsASlotAndTheSizeStaysWhenTheNormalImageGoes) {
    MenuItemSprite* item = MenuItemSprite::create(image(80, 40), image(10, 10));
    Node* old = item->getSelectedImage();
    old->retain();
    item->setSelectedImage(nullptr);
    EXPECT_EQ(old->getParent(), nullptr);
    old->release();
    item->setNormalImage(nullptr);
    EXPECT_EQ(item->getChildrenCount(), 0);
    EXPECT_EQ(item->getContentSize(), Size(80, 40));
    item->setNormalImage(image(30, 30));
    EXPECT_EQ(item->getContentSize(), Size(30, 30));
}

// activate runs the callback, with the item as a non-null sender, only while the item is enabled,
// so the second call adds nothing.
TEST_F(MenuItemImages, DisabledItemIsNotActivated) {
    int calls = 0;
    MenuItemSprite* item = MenuItemSprite::create(image(10, 10), nullptr, [&calls](Ref* sender) {
        EXPECT_NE(sender, nullptr);
        ++calls;
    });
    item->activate();
    item->setEnabled(false);
    item->activate();
    EXPECT_EQ(calls, 1);
}

// Created without files, the item is enabled and has no images. A null selected frame leaves the
// slot empty.
TEST_F(MenuItemImages, ImageItemWithoutFilesIsAnEnabledItemWithoutImages) {
    MenuItemImage* item = MenuItemImage::create();
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->isEnabled());
    EXPECT_EQ(item->getNormalImage(), nullptr);
    EXPECT_EQ(item->getChildrenCount(), 0);
    item->setSelectedSpriteFrame(nullptr);
    EXPECT_EQ(item->getSelectedImage(), nullptr);
}

}  // namespace
