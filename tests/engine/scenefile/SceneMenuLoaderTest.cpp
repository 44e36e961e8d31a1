// The menu loaders: a menu sized by its file alone, items that take their selector block and
// enabled switch, frames that could not be found leaving an item as it was, and names no menu
// loader claims logged once.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/RefPtr.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItemImage.h"
#include "engine/scenefile/SceneSelectorResolver.h"
#include "tests/engine/scenefile/SceneFileTestSupport.h"

namespace scenefile {
namespace {

using scenetool::Item;
using scenetool::PropertyType;

// Checks that reading a document with a Menu root builds a menu whose size comes only from its
// file, that MenuItemImage children get their enabled flag and their block selector resolved
// through the read target, that frames which cannot be found still leave an item loadable, and
// that unclaimed names are logged. MenuOwner serves as both the ref-counted target passed to read
// and the selector resolver. It resolves only "onStart" and records the sender of each call, so
// tests can count activations and see which item fired. The second test drops the reader before
// checking the owner's reference count, so only the items could still be holding it.
class MenuOwner : public engine::Ref, public SceneSelectorResolver {
  public:
    // Only the exact name "onStart" yields a handler; any other name, such as the locked item's
    // "noSuchSelector", gets nullptr, which leaves that item without a callback.
    MenuHandler onResolveSceneMenuItemSelector(engine::Ref*, const char* name) override {
        if (std::string(name) != "onStart") return nullptr;
        return static_cast<MenuHandler>(&MenuOwner::onStart);
    }
    // Control selectors never resolve here; menu items go through the menu-item hook above.
    ControlHandler onResolveSceneControlSelector(engine::Ref*, const char*) override {
        return nullptr;
    }
    // Appending instead of counting lets a test check both how many activations arrived and which
    // item sent each one.
    void onStart(engine::Ref* sender) { senders.push_back(sender); }
    std::vector<engine::Ref*> senders;
};

class SceneMenuLoaderTest : public testing_support::SceneFileTest {};

TEST_F(SceneMenuLoaderTest, MenusAndImageItemsTakeTheirProperties) {
    auto owner = engine::RefPtr<MenuOwner>::adopt(new MenuOwner());
    scenetool::Document document = documentWithRoot("Menu");
    scenetool::NodeRecord start;
    start.className = "MenuItemImage";
    // The three frame properties name no frame that can be found, so the item must still load with
    // its selector block intact.
    start.properties = {scenetool::blockProperty("block", "onStart", 2),
                        scenetool::spriteFrameProperty("normalSpriteFrame", "", ""),
                        scenetool::spriteFrameProperty("selectedSpriteFrame", "", ""),
                        scenetool::spriteFrameProperty("disabledSpriteFrame", "", "")};
    scenetool::NodeRecord locked;
    locked.className = "MenuItemImage";
    // Disabled in the file and given a selector the owner refuses, so neither the flag nor a
    // callback can come from anywhere else.
    locked.properties = {scenetool::checkProperty("isEnabled", false),
                         scenetool::blockProperty("block", "noSuchSelector", 2)};
    document.root.children = {start, locked};

    // The owner is passed as the target, so block selectors are resolved against it.
    engine::Node* root = read(document, owner.get());
    ASSERT_NE(root, nullptr) << log;
    // Every property given above must be claimed by a menu loader, so no "Unexpected property"
    // line may appear.
    EXPECT_EQ(log.find("Unexpected property"), std::string::npos) << log;
    auto* menu = dynamic_cast<engine::Menu*>(root);
    ASSERT_NE(menu, nullptr);
    // No size property was given, so the menu keeps a 0 by 0 content size rather than taking one
    // from elsewhere.
    EXPECT_EQ(menu->getContentSize(), engine::Size(0, 0));

    auto* startItem = dynamic_cast<engine::MenuItemImage*>(root->getChildren().at(0));
    auto* lockedItem = dynamic_cast<engine::MenuItemImage*>(root->getChildren().at(1));
    ASSERT_NE(startItem, nullptr);
    ASSERT_NE(lockedItem, nullptr);
    EXPECT_TRUE(startItem->isEnabled());
    EXPECT_FALSE(lockedItem->isEnabled());
    // Activating the enabled item must call onStart exactly once, with the item itself as sender.
    startItem->activate();
    ASSERT_EQ(owner->senders.size(), 1u);
    EXPECT_EQ(owner->senders[0], startItem);
    // An unresolved selector leaves the item without a callback.
    lockedItem->setEnabled(true);
    // The item is enabled first so that only the missing callback, not the disabled flag, can
    // explain why the count stays at one.
    lockedItem->activate();
    EXPECT_EQ(owner->senders.size(), 1u);
}

TEST_F(SceneMenuLoaderTest, AnItemDoesNotKeepTheTargetOfItsCallbackAlive) {
    auto owner = engine::RefPtr<MenuOwner>::adopt(new MenuOwner());
    scenetool::Document document = documentWithRoot("Menu");
    scenetool::NodeRecord start;
    start.className = "MenuItemImage";
    start.properties = {scenetool::blockProperty("block", "onStart", 2)};
    document.root.children = {start};
    engine::RefPtr<engine::Node> root = read(document, owner.get());
    ASSERT_NE(root, nullptr) << log;
    // With the reader released, whatever it held is gone, so the remaining count shows only the
    // test's own reference and any held by the items.
    reader = nullptr;
    // The target (an owner here, the document's root as often) holds the items' tree; an item
    // holding its target back would keep both for ever.
    EXPECT_EQ(owner->getReferenceCount(), 1u);
    // The callback must still reach the owner even though the item does not keep it alive.
    dynamic_cast<engine::MenuItem*>(root->getChildren().at(0))->activate();
    EXPECT_EQ(owner->senders.size(), 1u);
}

TEST_F(SceneMenuLoaderTest, NamesTheMenuLoadersDoNotClaimAreLoggedOnce) {
    scenetool::Document document = documentWithRoot("Menu");
    scenetool::NodeRecord item;
    item.className = "MenuItemImage";
    item.properties = {scenetool::byteProperty("opacity", 3),
                       scenetool::spriteFrameProperty("hoverSpriteFrame", "", "")};
    document.root.children = {item};
    ASSERT_NE(read(document), nullptr);
    // Each unclaimed name is logged exactly once, in file order, and each message is followed by a
    // blank line.
    EXPECT_EQ(log,
              "Unexpected property: 'opacity'!\n\nUnexpected property: 'hoverSpriteFrame'!\n\n");
}

}  // namespace
}  // namespace scenefile
