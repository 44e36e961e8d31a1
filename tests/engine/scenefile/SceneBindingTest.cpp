// Binding a read document to the objects around it: members and callbacks are offered to the
// target first and to the reader's own assigner or resolver second, nodes are told they are
// loaded children first, and every document root keeps its own animation manager.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/Layer.h"
#include "engine/scene/Node.h"
#include "engine/scenefile/LayerLoader.h"
#include "engine/scenefile/NodeLoader.h"
#include "engine/scenefile/NodeLoaderHelpers.h"
#include "engine/scenefile/NodeLoaderLibrary.h"
#include "engine/scenefile/NodeLoaderListener.h"
#include "engine/scenefile/SceneAnimationManager.h"
#include "engine/scenefile/SceneMemberVariableAssigner.h"
#include "engine/scenefile/SceneSelectorResolver.h"
#include "tests/engine/scenefile/SceneFileTestSupport.h"
#include "tests/support/ScratchDirectory.h"

namespace scenefile {
namespace {

// Points at the running test's `recorded` vector, and is null outside a test. SetUp sets it and
// TearDown clears it, so callbacks that fire outside a test's body record nothing.
std::vector<std::string>* events = nullptr;

// Drops the event when no test is recording. Every callback below reports through this, so a
// test's expected list is the exact order in which the reader called them.
void record(const std::string& event) {
    if (events) events->push_back(event);
}

// An owner that takes the members named "owned*" and resolves "onOwned".
class Owner : public engine::Ref, public SceneMemberVariableAssigner, public SceneSelectorResolver {
  public:
    // Claims only names that begin with "owned" (`rfind(…, 0) == 0` is a prefix test) and declines
    // everything else with false, which lets the reader offer that name to its own assigner. The
    // EXPECT checks that the reader passes this object itself as the target.
    bool onAssignSceneMemberVariable(engine::Ref* target, const char* name,
                                     engine::Node*) override {
        record(std::string("owner assigns ") + name);
        EXPECT_EQ(target, this);
        return std::string(name).rfind("owned", 0) == 0;
    }
    // Resolves only "onOwned". The null returned for any other name is what sends the reader on to
    // its fallback resolver.
    MenuHandler onResolveSceneMenuItemSelector(engine::Ref*, const char* name) override {
        record(std::string("owner resolves ") + name);
        return std::string(name) == "onOwned" ? static_cast<MenuHandler>(&Owner::onOwned) : nullptr;
    }
    ControlHandler onResolveSceneControlSelector(engine::Ref*, const char*) override {
        return nullptr;
    }
    // Records its call, so a test can prove that a resolved handler, invoked through its member
    // pointer, lands on this object.
    void onOwned(engine::Ref*) { record("onOwned called"); }
};

// The reader's fallbacks.
class Fallbacks : public SceneMemberVariableAssigner,
                  public SceneSelectorResolver,
                  public NodeLoaderListener {
  public:
    // Claims every name it is offered. In these tests a name therefore reaches no further once the
    // owner declines it.
    bool onAssignSceneMemberVariable(engine::Ref*, const char* name, engine::Node*) override {
        record(std::string("reader assigns ") + name);
        return true;
    }
    // Hands back the owner's handler for any name. A test can then see that a block resolved by
    // the fallback still targets the owner.
    MenuHandler onResolveSceneMenuItemSelector(engine::Ref*, const char* name) override {
        record(std::string("reader resolves ") + name);
        return static_cast<MenuHandler>(&Owner::onOwned);
    }
    ControlHandler onResolveSceneControlSelector(engine::Ref*, const char*) override {
        return nullptr;
    }
    // Records the node's name, which the Naming loaders set from the "name" property, so the
    // events say which node was told.
    void onNodeLoaded(engine::Node* node, NodeLoader*) override {
        record("reader told " + node->getName());
    }
};

// A layer that hears its own loaded notice.
class ListeningLayer : public engine::Layer, public NodeLoaderListener {
  public:
    static ListeningLayer* create() {
        auto* layer = new ListeningLayer();
        layer->init();
        layer->autorelease();
        return layer;
    }
    // The notice must arrive at the layer itself. The expected lists show that such a layer is
    // told in place of the reader's listener.
    void onNodeLoaded(engine::Node* node, NodeLoader*) override {
        EXPECT_EQ(node, this);
        record("layer told " + getName());
    }
};

// Names a node by its "name" string property, so the events can say which node it was.
template <class Base>
class Naming : public Base {
  protected:
    // Takes over only the "name" string property. Every other string goes to the base loader, so
    // the base's own handling and its logging of unknown names stay as they are.
    void onHandlePropTypeString(engine::Node* node, engine::Node* parent, const char* name,
                                const char* value, SceneReader* reader) override {
        if (std::string(name) == "name")
            node->setName(value);
        else
            Base::onHandlePropTypeString(node, parent, name, value, reader);
    }
};

// Creates a ListeningLayer where LayerLoader would create its own layer, while keeping
// LayerLoader's property handling.
class ListeningLayerLoader : public Naming<LayerLoader> {
  protected:
    engine::Node* createNode(engine::Node*, SceneReader*) override {
        return ListeningLayer::create();
    }
};

using NamedNodeLoader = Naming<NodeLoader>;

// Keeps the block of its "block" property, as a menu item would.
class BlockNode : public engine::Node {
  public:
    static BlockNode* create() {
        auto* node = new BlockNode();
        node->init();
        node->autorelease();
        return node;
    }
    BlockData block;
};

class BlockNodeLoader : public Naming<NodeLoader> {
  protected:
    engine::Node* createNode(engine::Node*, SceneReader*) override { return BlockNode::create(); }
    // Stores the block only for the "block" property on a BlockNode. A null block leaves the
    // default BlockData, which has a null handler. Any other block property goes to NodeLoader's
    // handler.
    void onHandlePropTypeBlock(engine::Node* node, engine::Node* parent, const char* name,
                               BlockData* block, SceneReader* reader) override {
        auto* holder = nodeAs<BlockNode>(node);
        if (holder && std::string(name) == "block") {
            if (block) holder->block = *block;
        } else {
            NodeLoader::onHandlePropTypeBlock(node, parent, name, block, reader);
        }
    }
};

class SceneBindingTest : public testing_support::SceneFileTest {
  protected:
    // The three loaders are registered before the defaults. Because the first loader registered
    // for a name stays, "Node" resolves to NamedNodeLoader and not to the default loader.
    void SetUp() override {
        SceneFileTest::SetUp();
        events = &recorded;
        library = NodeLoaderLibrary::create();
        library->registerNodeLoader("Node", createLoader<NamedNodeLoader>());
        library->registerNodeLoader("ListeningLayer", createLoader<ListeningLayerLoader>());
        library->registerNodeLoader("BlockNode", createLoader<BlockNodeLoader>());
        library->registerDefaultNodeLoaders();
        owner = engine::RefPtr<Owner>::adopt(new Owner());
    }
    // Recording stops before the owner is released and before the base teardown, so nothing
    // destroyed late writes into `recorded`.
    void TearDown() override {
        events = nullptr;
        owner = nullptr;
        SceneFileTest::TearDown();
    }

    // Builds a node record whose only property is "name". The tests show the assignment codes: 1
    // goes to the document root's side, 2 to the owner and then the reader, and 3 reaches no
    // assigner.
    static scenetool::NodeRecord node(const std::string& className, const std::string& name,
                                      uint32_t assignment = 0, const std::string& member = "") {
        scenetool::NodeRecord record;
        record.className = className;
        record.assignment = assignment;
        record.memberName = member;
        record.properties = {scenetool::stringProperty("name", name)};
        return record;
    }

    std::vector<std::string> recorded;
    engine::RefPtr<Owner> owner;
    Fallbacks fallbacks;
};

TEST_F(SceneBindingTest, TheFirstLoaderRegisteredForANameStays) {
    // The three above and every default, "Node" once.
    engine::RefPtr<NodeLoaderLibrary> defaults = NodeLoaderLibrary::newDefaultNodeLoaderLibrary();
    // Three names are registered, but "Node" is also among the defaults. The library therefore
    // holds only two more entries than a default library.
    EXPECT_EQ(library->size(), defaults->size() + 2);
    EXPECT_NE(library->getNodeLoader("ControlButton"), nullptr);
    EXPECT_NE(library->getNodeLoader("ScrollView"), nullptr);
    NodeLoader* first = library->getNodeLoader("Node");
    auto* second = NodeLoader::create();
    library->registerNodeLoader("Node", second);
    EXPECT_EQ(library->getNodeLoader("Node"), first);
    // A count of 1 shows that the library kept no reference to the loader it turned down.
    EXPECT_EQ(second->getReferenceCount(), 1u);
    // Lookups use the exact name: a different case or an extra letter finds nothing.
    EXPECT_EQ(library->getNodeLoader("node"), nullptr);
    EXPECT_EQ(library->getNodeLoader("Sprites"), nullptr);
    EXPECT_NE(library->getNodeLoader("Sprite"), nullptr);
}

TEST_F(SceneBindingTest, MembersGoToTheTargetFirstThenToTheReadersAssigner) {
    assigner = &fallbacks;
    scenetool::Document document;
    document.root = node("Node", "root");
    // Expected calls: "a" is claimed by the owner, so the reader is never asked; "b" is declined
    // by the owner and then taken by the reader; "c" is bound at the plain root, so only the
    // reader is asked; "d" produces no call at all.
    document.root.children = {node("Node", "a", 2, "ownedA"), node("Node", "b", 2, "other"),
                              node("Node", "c", 1, "atRoot"), node("Node", "d", 3, "nowhere")};
    ASSERT_NE(read(document, owner.get()), nullptr) << log;
    EXPECT_EQ(recorded, (std::vector<std::string>{
                            "owner assigns ownedA",
                            "owner assigns other",
                            "reader assigns other",
                            // The document root is a plain node: only the reader's assigner.
                            "reader assigns atRoot",
                        }));
}

TEST_F(SceneBindingTest, SelectorsResolveOnTheTargetThenOnTheReadersResolver) {
    scenetool::Document document;
    document.root = node("Node", "root");
    scenetool::NodeRecord owned = node("BlockNode", "owned");
    // The third argument is the block's target code: 2 binds to the owner and 0 binds to nothing.
    // The recorded events show that neither target 0 nor an empty selector is ever offered for
    // resolving.
    owned.properties.push_back(scenetool::blockProperty("block", "onOwned", 2));
    scenetool::NodeRecord fallback = node("BlockNode", "fallback");
    fallback.properties.push_back(scenetool::blockProperty("block", "onOther", 2));
    scenetool::NodeRecord none = node("BlockNode", "none");
    none.properties.push_back(scenetool::blockProperty("block", "onOwned", 0));
    scenetool::NodeRecord empty = node("BlockNode", "empty");
    empty.properties.push_back(scenetool::blockProperty("block", "", 2));
    document.root.children = {owned, fallback, none, empty};

    // With no fallback resolver set, "onOther" must stay unresolved.
    engine::Node* withoutFallback = read(document, owner.get());
    ASSERT_NE(withoutFallback, nullptr) << log;
    auto block = [&](engine::Node* root, int index) {
        // The cast assumes that each child is a BlockNode and that children keep their document
        // order.
        return dynamic_cast<BlockNode*>(root->getChildren().at(index))->block;
    };
    EXPECT_EQ(block(withoutFallback, 0).target, owner.get());
    EXPECT_NE(block(withoutFallback, 0).handler, nullptr);
    EXPECT_EQ(block(withoutFallback, 1).handler, nullptr);

    // Cleared so the expected list covers the second read alone.
    recorded.clear();
    resolver = &fallbacks;
    engine::Node* root = read(document, owner.get());
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(recorded,
              (std::vector<std::string>{"owner resolves onOwned", "owner resolves onOther",
                                        "reader resolves onOther"}));
    // "onOther" was resolved by the fallback, yet its target is still the owner. That is why
    // calling it below records "onOwned called".
    const BlockData resolved = block(root, 1);
    ASSERT_NE(resolved.handler, nullptr);
    EXPECT_EQ(resolved.target, owner.get());
    (resolved.target->*resolved.handler)(root);
    EXPECT_EQ(recorded.back(), "onOwned called");
    EXPECT_EQ(block(root, 2).handler, nullptr);
    EXPECT_EQ(block(root, 3).handler, nullptr);
}

TEST_F(SceneBindingTest, NodesAreToldChildrenFirstAndTheRootLast) {
    listener = &fallbacks;
    scenetool::Document document;
    document.root = node("ListeningLayer", "root");
    scenetool::NodeRecord panel = node("ListeningLayer", "panel");
    panel.children = {node("Node", "button"), node("Node", "label")};
    document.root.children = {panel, node("Node", "footer")};
    // The expected order is depth first, children before parents, with the root last. No "reader
    // told" entry appears for either ListeningLayer.
    ASSERT_NE(read(document), nullptr) << log;
    EXPECT_EQ(recorded, (std::vector<std::string>{"reader told button", "reader told label",
                                                  "layer told panel", "reader told footer",
                                                  "layer told root"}));
}

TEST_F(SceneBindingTest, NestedRootsKeepTheirOwnManagersAndNoSecondNotice) {
    listener = &fallbacks;
    test_support::ScratchDirectory scratch;
    scenetool::Document included;
    included.root = node("ListeningLayer", "included");
    included.root.children = {node("Node", "inside", 1, "insideMember")};
    scratch.write("/panel.scnb", scenetool::encode(included));

    assigner = &fallbacks;
    scenetool::Document document;
    document.root = node("Node", "root");
    scenetool::NodeRecord placeholder;
    placeholder.className = "SceneFile";
    placeholder.assignment = 2;
    placeholder.memberName = "ownedPanel";
    placeholder.properties = {
        scenetool::sceneFileProperty("sceneFile", scratch.path("/panel.ccbi")),
        scenetool::integerProperty("tag", 31)};
    document.root.children = {placeholder, node("Node", "after")};

    engine::Node* root = read(document, owner.get());
    ASSERT_NE(root, nullptr) << log;
    // The included document is read and told completely before its placeholder is bound. Its
    // root-bound member goes to the reader because the included root is not an assigner.
    // "ownedPanel" is then claimed by the owner, and the nested root gets no second notice.
    EXPECT_EQ(recorded,
              (std::vector<std::string>{"reader assigns insideMember", "reader told inside",
                                        "layer told included", "owner assigns ownedPanel",
                                        "reader told after", "reader told root"}));

    auto* nested = dynamic_cast<ListeningLayer*>(root->getChildren().at(0));
    ASSERT_NE(nested, nullptr);
    // The placeholder's tag is applied to the root loaded from the included file.
    EXPECT_EQ(nested->getTag(), 31);
    // Each document root carries its own animation manager as its user object. Plain children
    // carry none.
    auto* rootManager = dynamic_cast<SceneAnimationManager*>(root->getUserObject());
    auto* nestedManager = dynamic_cast<SceneAnimationManager*>(nested->getUserObject());
    ASSERT_NE(rootManager, nullptr);
    ASSERT_NE(nestedManager, nullptr);
    EXPECT_NE(rootManager, nestedManager);
    EXPECT_EQ(nestedManager->getRootNode(), nested);
    EXPECT_EQ(nested->getChildren().at(0)->getUserObject(), nullptr);
    EXPECT_EQ(root->getChildren().at(1)->getUserObject(), nullptr);
}

// Each name that does not already end in ".scnb" (case sensitive) gets that extension appended.
// "/upper.SCNB" therefore reads upper.SCNB.scnb, and the Layer cast proves which file was read.
TEST_F(SceneBindingTest, FileNamesGetTheirExtensionWhenTheyLackIt) {
    test_support::ScratchDirectory scratch;
    scratch.write("/login.scnb", scenetool::encode(documentWithRoot("Node")));
    scratch.write("/upper.SCNB.scnb", scenetool::encode(documentWithRoot("Layer")));
    // Each read uses a fresh reader built on the library alone, with the other three arguments
    // null.
    reader = engine::RefPtr<SceneReader>::adopt(
        new SceneReader(library.get(), nullptr, nullptr, nullptr));
    EXPECT_NE(reader->readNodeGraphFromFile(scratch.path("/login").c_str()), nullptr);
    reader = engine::RefPtr<SceneReader>::adopt(
        new SceneReader(library.get(), nullptr, nullptr, nullptr));
    EXPECT_NE(reader->readNodeGraphFromFile(scratch.path("/login.scnb").c_str()), nullptr);
    reader = engine::RefPtr<SceneReader>::adopt(
        new SceneReader(library.get(), nullptr, nullptr, nullptr));
    EXPECT_NE(dynamic_cast<engine::Layer*>(
                  reader->readNodeGraphFromFile(scratch.path("/upper.SCNB").c_str())),
              nullptr);
}

}  // namespace
}  // namespace scenefile
