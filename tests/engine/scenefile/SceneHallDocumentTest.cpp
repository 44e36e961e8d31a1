// A stand-in of the hall's scene file, described in JSON and written by our writer, read for
// a layer that binds the hall's members and callbacks: every name reaches its member or
// handler, and the layer hears that it is loaded last, with all of them bound.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/core/RefPtr.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Sprite.h"
#include "engine/scenefile/LayerLoader.h"
#include "engine/scenefile/NodeLoaderHelpers.h"
#include "engine/scenefile/NodeLoaderLibrary.h"
#include "engine/scenefile/NodeLoaderListener.h"
#include "engine/scenefile/SceneMemberVariableAssigner.h"
#include "engine/scenefile/SceneReader.h"
#include "engine/scenefile/SceneSelectorResolver.h"
#include "tests/engine/scenefile/SceneFileTestSupport.h"
#include "tests/support/ScratchDirectory.h"
#include "tools/scenefile/SceneJson.h"

namespace scenefile {
namespace {

// A stand-in for the menu item class of the hall's file, which records what the hall binds.
class StandInMenuItem : public engine::Node {
  public:
    // Uses the same create, init and autorelease pattern as engine nodes, so the reader can take
    // ownership the way it does for its own node types.
    static StandInMenuItem* create() {
        auto* item = new StandInMenuItem();
        item->init();
        item->autorelease();
        return item;
    }
    // Holds the block the loader copies out of the "block" property; the test reads its target and
    // handler to press the item.
    BlockData block;
    bool enabled = false;
};

class StandInMenuItemLoader : public NodeLoader {
  protected:
    engine::Node* createNode(engine::Node*, SceneReader*) override {
        return StandInMenuItem::create();
    }
    void onHandlePropTypeBlock(engine::Node* node, engine::Node* parent, const char* name,
                               BlockData* block, SceneReader* reader) override {
        auto* item = nodeAs<StandInMenuItem>(node);
        // Only the "block" property is kept, and a null block leaves the previous one in place;
        // any other block property goes to the base loader, which handles it or logs it.
        if (item && std::string(name) == "block") {
            if (block) item->block = *block;
        } else {
            NodeLoader::onHandlePropTypeBlock(node, parent, name, block, reader);
        }
    }
    void onHandlePropTypeCheck(engine::Node* node, engine::Node* parent, const char* name,
                               bool value, SceneReader* reader) override {
        auto* item = nodeAs<StandInMenuItem>(node);
        // "isEnabled" is stored on the item, and other check properties fall through to the base
        // loader for the same reason as above.
        if (item && std::string(name) == "isEnabled")
            item->enabled = value;
        else
            NodeLoader::onHandlePropTypeCheck(node, parent, name, value, reader);
    }
};

// The kinds the test checks a bound member against with dynamic_cast.
enum class Kind { Panel, MenuItem, Label, Sprite };

// The hall's member names and the kind of node each one holds.
std::map<std::string, Kind> memberTable() {
    // The table holds 74 names: 21 panels, 23 menu items (7 named, 4 mainitem_, and 12 from the
    // four name patterns over 0 to 2), 6 labels and 24 sprites (4 named plus 10 of each avatar
    // list).
    std::map<std::string, Kind> table;
    for (const char* panel :
         {"mainPanel",       "PayMentPanel",   "iosPayMentPanel", "wxPayMentPanel",
          "netPayMentPanel", "Layer_GameInfo", "Layer_YuanBao",   "Layer_MoreGame",
          "changeheadPanel", "resetpwdpanel",  "userpanel",       "chgPasswordpanel",
          "chgNickpanel",    "bdmobilepanel",  "messagepaypanel", "GiftPanel",
          "loginPanel",      "regPanel",       "gamelistPanel",   "ddzPanel",
          "kravoPanel"})
        table[panel] = Kind::Panel;
    for (const char* item : {"rememberPasswordBtn", "autoLoginBtn", "Main_GongGao", "Main_HuoDong",
                             "Main_ShangCheng", "Main_PaiHang", "PopNotice_Close"})
        table[item] = Kind::MenuItem;
    for (int i = 0; i < 4; ++i) table["mainitem_" + std::to_string(i)] = Kind::MenuItem;
    for (int i = 0; i < 3; ++i) {
        const std::string n = std::to_string(i);
        table["gamelist_btnMainSelect" + n] = Kind::MenuItem;
        table["gamelist_btnMainSelect" + n + "_button"] = Kind::MenuItem;
        table["ddz_btnMainSelect" + n] = Kind::MenuItem;
        table["kravo_btnMainSelect" + n] = Kind::MenuItem;
    }
    for (const char* label : {"version", "mp_name", "userpanel_name", "userpanel_account",
                              "userpanel_coin", "userpanel_id"})
        table[label] = Kind::Label;
    for (const char* sprite : {"regAvatar", "chgAvatar", "mp_avatar", "user_head_icon"})
        table[sprite] = Kind::Sprite;
    for (int i = 0; i < 10; ++i) {
        table["regAvatarList" + std::to_string(i)] = Kind::Sprite;
        table["chgAvatarList" + std::to_string(i)] = Kind::Sprite;
    }
    return table;
}

// The selectors the hall resolves; their order must match handlers(), since a name's index here
// picks its handler there.
const std::vector<std::string> kSelectors = {
    "onRegClicked",         "onLoginClicked",      "onCloseRegClicked",
    "onAvatarClicked",      "onAutoLoginClicked",  "onRememberPasswordClicked",
    "onQuickStartClicked",  "onQuickInClicked",    "onFindPasswordClicked",
    "onRegOKClicked",       "onChangeInfoClicked", "onMainItemClicked",
    "onGameClicked",        "onDDZGameClicked",    "onKRAVOGameClicked",
    "onPayMentItemClicked", "onShopClicked",       "onOrderClicked",
    "onLicenseClicked"};

// The test's hall layer: binds by the tables and records the order of what it is told.
class HallLayer : public engine::Layer,
                  public NodeLoaderListener,
                  public SceneSelectorResolver,
                  public SceneMemberVariableAssigner {
  public:
    // Created through the loader below, so the document's root node is this layer, and it is also
    // the target, listener, resolver and assigner the reader uses.
    static HallLayer* create() {
        auto* layer = new HallLayer();
        layer->init();
        layer->autorelease();
        return layer;
    }

    bool onAssignSceneMemberVariable(engine::Ref* target, const char* name,
                                     engine::Node* node) override {
        // Only bindings aimed at this layer and named in the table are accepted; returning false
        // leaves any other name to the reader's other assigners or its warnings.
        if (target != this || !_table.count(name)) return false;
        // The map holds a counted reference, so a member stays alive for the checks even if it
        // leaves the tree.
        members[name] = node;
        events.push_back(std::string("member ") + name);
        return true;
    }
    MenuHandler onResolveSceneMenuItemSelector(engine::Ref* target, const char* name) override {
        if (target != this) return nullptr;
        // Linear search over kSelectors; a name that is missing gives a null handler, so the
        // reader does not bind that callback.
        for (size_t i = 0; i < kSelectors.size(); ++i)
            if (kSelectors[i] == name) return handlers()[i];
        return nullptr;
    }
    ControlHandler onResolveSceneControlSelector(engine::Ref*, const char*) override {
        // The hall has no control callbacks, so every control selector resolves to nothing.
        return nullptr;
    }
    void onNodeLoaded(engine::Node* node, NodeLoader*) override {
        // Records how many members were bound when this was called, so the test can tell that
        // binding had finished first.
        EXPECT_EQ(node, this);
        membersAtLoad = members.size();
        events.push_back("loaded");
    }

    std::map<std::string, engine::RefPtr<engine::Node>> members;
    std::vector<std::string> events;
    std::vector<std::string> called;
    size_t membersAtLoad = 0;

  private:
// Each handler only records its own name, so the test can compare the set of calls with
// kSelectors.
#define HALL_HANDLER(name) \
    void name(engine::Ref*) { called.push_back(#name); }
    HALL_HANDLER(onRegClicked)
    HALL_HANDLER(onLoginClicked)
    HALL_HANDLER(onCloseRegClicked)
    HALL_HANDLER(onAvatarClicked)
    HALL_HANDLER(onAutoLoginClicked)
    HALL_HANDLER(onRememberPasswordClicked)
    HALL_HANDLER(onQuickStartClicked)
    HALL_HANDLER(onQuickInClicked)
    HALL_HANDLER(onFindPasswordClicked)
    HALL_HANDLER(onRegOKClicked)
    HALL_HANDLER(onChangeInfoClicked)
    HALL_HANDLER(onMainItemClicked)
    HALL_HANDLER(onGameClicked)
    HALL_HANDLER(onDDZGameClicked)
    HALL_HANDLER(onKRAVOGameClicked)
    HALL_HANDLER(onPayMentItemClicked)
    HALL_HANDLER(onShopClicked)
    HALL_HANDLER(onOrderClicked)
    HALL_HANDLER(onLicenseClicked)
#undef HALL_HANDLER

    // In the order of kSelectors.
    static const std::vector<MenuHandler>& handlers() {
        // Built once as a function-local static; adding a selector needs a HALL_HANDLER line, a
        // kSelectors entry and an entry here at the same index.
        static const std::vector<MenuHandler> list = {
            static_cast<MenuHandler>(&HallLayer::onRegClicked),
            static_cast<MenuHandler>(&HallLayer::onLoginClicked),
            static_cast<MenuHandler>(&HallLayer::onCloseRegClicked),
            static_cast<MenuHandler>(&HallLayer::onAvatarClicked),
            static_cast<MenuHandler>(&HallLayer::onAutoLoginClicked),
            static_cast<MenuHandler>(&HallLayer::onRememberPasswordClicked),
            static_cast<MenuHandler>(&HallLayer::onQuickStartClicked),
            static_cast<MenuHandler>(&HallLayer::onQuickInClicked),
            static_cast<MenuHandler>(&HallLayer::onFindPasswordClicked),
            static_cast<MenuHandler>(&HallLayer::onRegOKClicked),
            static_cast<MenuHandler>(&HallLayer::onChangeInfoClicked),
            static_cast<MenuHandler>(&HallLayer::onMainItemClicked),
            static_cast<MenuHandler>(&HallLayer::onGameClicked),
            static_cast<MenuHandler>(&HallLayer::onDDZGameClicked),
            static_cast<MenuHandler>(&HallLayer::onKRAVOGameClicked),
            static_cast<MenuHandler>(&HallLayer::onPayMentItemClicked),
            static_cast<MenuHandler>(&HallLayer::onShopClicked),
            static_cast<MenuHandler>(&HallLayer::onOrderClicked),
            static_cast<MenuHandler>(&HallLayer::onLicenseClicked),
        };
        return list;
    }

    // Each layer builds its own copy of the member table for its checks.
    const std::map<std::string, Kind> _table = memberTable();
};

class HallLayerLoader : public LayerLoader {
  protected:
    // Registered under "LoginLayer", so the document's root class builds this layer.
    engine::Node* createNode(engine::Node*, SceneReader*) override { return HallLayer::create(); }
};

// What a menu item does when pressed: its handler on its target, with itself as sender.
void press(const BlockData& block, engine::Ref* sender) { (block.target->*block.handler)(sender); }

// Depth-first walk that includes the node itself, so an item at any depth under the hall is
// collected.
void collectItems(engine::Node* node, std::vector<StandInMenuItem*>& items) {
    if (auto* item = dynamic_cast<StandInMenuItem*>(node)) items.push_back(item);
    for (engine::Node* child : node->getChildren()) collectItems(child, items);
}

class SceneHallDocumentTest : public testing_support::SceneFileTest {
  protected:
    // Drops the test's reference to the hall before the base teardown runs; the hall is read
    // directly rather than through the fixture's read helper, so the fixture does not clean it up.
    void TearDown() override {
        hall = nullptr;
        SceneFileTest::TearDown();
    }
    engine::RefPtr<HallLayer> hall;
};

TEST_F(SceneHallDocumentTest, TheStandInHallBindsEveryMemberAndSelectorThenHearsItIsLoaded) {
    const char* dataRoot = std::getenv("DDZ_TEST_DATA");
    ASSERT_NE(dataRoot, nullptr);
    std::ifstream in(std::string(dataRoot) + "/scenefile/login_standin.json");
    ASSERT_TRUE(in);
    const std::string json((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    scenetool::Document document;
    std::string error;
    ASSERT_TRUE(scenetool::documentFromJson(json, document, error)) << error;
    test_support::ScratchDirectory scratch;
    // The read below names the file without its extension.
    scratch.write("/login.scnb", scenetool::encode(document));

    // The stand-in goes in before the defaults: the first loader registered for a name stays.
    library = NodeLoaderLibrary::create();
    library->registerNodeLoader("LoginLayer", createLoader<HallLayerLoader>());
    library->registerNodeLoader("MenuItemImage", createLoader<StandInMenuItemLoader>());
    library->registerDefaultNodeLoaders();
    // The owner passed to the read is this plain layer, not the hall, and since the hall accepts
    // only bindings aimed at itself, the members reach it only when bound to the document root.
    engine::RefPtr<engine::Layer> scene = engine::Layer::create();
    reader = engine::RefPtr<SceneReader>::adopt(
        new SceneReader(library.get(), nullptr, nullptr, nullptr));
    test_support::StandardOutputCapture capture;
    hall = dynamic_cast<HallLayer*>(
        reader->readNodeGraphFromFile(scratch.path("/login").c_str(), scene.get()));
    const std::string logged = capture.text();
    ASSERT_NE(hall, nullptr) << logged;
    // Nothing of the document goes unclaimed or unread.
    EXPECT_EQ(logged.find("Unexpected"), std::string::npos) << logged;
    EXPECT_EQ(logged.find("scene file"), std::string::npos) << logged;

    const std::map<std::string, Kind> table = memberTable();
    // Pins the size worked out in memberTable, so a name dropped or duplicated in the table shows
    // up as a wrong count rather than a silently smaller check.
    ASSERT_EQ(table.size(), 74u);
    EXPECT_EQ(hall->members.size(), table.size());
    for (const auto& entry : table) {
        SCOPED_TRACE(entry.first);
        ASSERT_TRUE(hall->members.count(entry.first));
        engine::Node* node = hall->members[entry.first].get();
        // Each member's node type must match the kind in the table, since a wrong cast would bind
        // a node the hall could not use.
        switch (entry.second) {
            case Kind::Panel:
                EXPECT_NE(dynamic_cast<engine::Layer*>(node), nullptr);
                break;
            case Kind::MenuItem:
                EXPECT_NE(dynamic_cast<StandInMenuItem*>(node), nullptr);
                break;
            case Kind::Label:
                EXPECT_NE(dynamic_cast<engine::Label*>(node), nullptr);
                break;
            case Kind::Sprite:
                EXPECT_NE(dynamic_cast<engine::Sprite*>(node), nullptr);
                break;
        }
    }
    // The tag, parentage, visibility and label text come from the JSON document, so they show that
    // properties as well as bindings came through.
    EXPECT_EQ(hall->members["ddz_btnMainSelect2"]->getTag(), 2003);
    EXPECT_EQ(hall->members["ddzPanel"]->getParent(), hall->members["mainPanel"].get());
    EXPECT_TRUE(hall->members["loginPanel"]->isVisible());
    EXPECT_EQ(dynamic_cast<engine::Label*>(hall->members["version"].get())->getString(), "Ver: 0");

    // Every item's callback is bound to the layer; pressing each reaches every handler.
    std::vector<StandInMenuItem*> items;
    collectItems(hall.get(), items);
    // Each item must target the hall and carry a handler before it is pressed, because press calls
    // through that pointer without checking.
    for (StandInMenuItem* item : items) {
        ASSERT_EQ(item->block.target, hall.get());
        ASSERT_NE(item->block.handler, nullptr);
        press(item->block, item);
    }
    // Every selector must be reached by at least one item; items that share a handler count once
    // because the comparison uses sets.
    EXPECT_EQ(std::set<std::string>(hall->called.begin(), hall->called.end()),
              std::set<std::string>(kSelectors.begin(), kSelectors.end()));

    // Told once, last, with every member in place.
    ASSERT_FALSE(hall->events.empty());
    EXPECT_EQ(hall->events.back(), "loaded");
    EXPECT_EQ(std::count(hall->events.begin(), hall->events.end(), "loaded"), 1);
    // Equal to 74 only if every member was assigned before the single "loaded" event.
    EXPECT_EQ(hall->membersAtLoad, table.size());
}

}  // namespace
}  // namespace scenefile
