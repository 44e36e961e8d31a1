// The property block: which properties are applied, where custom properties go, and how the
// extras of an including file reach the root of the file it includes.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/core/Value.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "engine/scene/LayerGradient.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"
#include "engine/scenefile/NodeLoader.h"
#include "engine/scenefile/NodeLoaderHelpers.h"
#include "engine/scenefile/SceneMemberVariableAssigner.h"
#include "engine/ui/Scale9Sprite.h"
#include "tests/engine/scenefile/SceneFileTestSupport.h"
#include "tests/support/ScratchDirectory.h"

namespace scenefile {
namespace {

using scenetool::Item;
using scenetool::PropertyType;

// A node that takes its custom properties.
class CustomNode : public engine::Node, public SceneMemberVariableAssigner {
  public:
    // Checks how the reader applies a node's property block: properties marked for a platform,
    // custom properties offered first to a node that is itself an assigner and then to the
    // reader's assigner, logging of unclaimed names, the class properties of several loaders, and
    // extras that an included file's root declares and its SceneFile placeholder supplies.
    // CustomNode records every custom property it is offered; RecordingAssigner records the names
    // that fall through to the reader. The fixture registers CustomNodeLoader under "CustomNode"
    // and installs the recording assigner, so every read in these tests uses both. SceneExtrasTest
    // writes the included file into a scratch directory before reading the document that includes
    // it.
    static CustomNode* create() {
        auto* node = new CustomNode();
        node->init();
        node->autorelease();
        return node;
    }
    // Member variables are never claimed here; only the custom-property path matters for these
    // tests.
    bool onAssignSceneMemberVariable(engine::Ref*, const char*, engine::Node*) override {
        return false;
    }
    bool onAssignSceneCustomProperty(engine::Ref* target, const char* name,
                                     const engine::Value& value) override {
        // The node is offered its own properties, so the target must be the node itself.
        EXPECT_EQ(target, this);
        // Every offered name is stored, including "declined", which is why five entries are
        // expected.
        customs[name] = value;
        // Only "declined" is refused, which passes it on to the reader's assigner.
        return std::string(name) != "declined";
    }
    std::map<std::string, engine::Value> customs;
};

class CustomNodeLoader : public NodeLoader {
  protected:
    // Building a CustomNode lets the node itself receive its custom properties.
    engine::Node* createNode(engine::Node*, SceneReader*) override { return CustomNode::create(); }
};

// The reader's own assigner: records what reaches it.
class RecordingAssigner : public SceneMemberVariableAssigner {
  public:
    bool onAssignSceneMemberVariable(engine::Ref*, const char*, engine::Node*) override {
        return false;
    }
    bool onAssignSceneCustomProperty(engine::Ref*, const char* name,
                                     const engine::Value&) override {
        // Returning true marks each name as handled, so names that reach the reader's assigner are
        // not logged.
        names.push_back(name);
        return true;
    }
    std::vector<std::string> names;
};

class ScenePropertyTest : public testing_support::SceneFileTest {
  protected:
    // Registration and the assigner are in place before any test body calls read.
    void SetUp() override {
        SceneFileTest::SetUp();
        library->registerNodeLoader("CustomNode", createLoader<CustomNodeLoader>());
        assigner = &recording;
    }
    RecordingAssigner recording;
};

TEST_F(ScenePropertyTest, APropertyForAnotherPlatformIsReadButNotApplied) {
    scenetool::Document document = documentWithRoot("Node");
    scenetool::Property otherPlatform = scenetool::integerProperty("tag", 9);
    otherPlatform.platform = 2;
    scenetool::Property ios = scenetool::degreesProperty("rotation", 30);
    ios.platform = 1;
    // The property marked platform 2 must be skipped, while the one marked platform 1 and the
    // unmarked one are applied.
    document.root.properties = {otherPlatform, ios, scenetool::checkProperty("visible", false)};
    engine::Node* node = read(document);
    ASSERT_NE(node, nullptr) << log;
    // The skipped tag leaves the node with its invalid tag.
    EXPECT_EQ(node->getTag(), engine::Node::INVALID_TAG);
    EXPECT_EQ(node->getRotation(), 30.0f);
    EXPECT_FALSE(node->isVisible());
}

TEST_F(ScenePropertyTest, CustomPropertiesGoOnlyToNodesThatTakeThem) {
    const std::vector<scenetool::Property> customs = {
        scenetool::floatProperty("speed", 2.5),     scenetool::integerProperty("level", -4),
        scenetool::integerProperty("tag", 7),       scenetool::checkProperty("enabled", true),
        scenetool::stringProperty("title", "hall"), scenetool::stringProperty("declined", "x"),
    };
    scenetool::Document document = documentWithRoot("Node");
    scenetool::NodeRecord taker;
    taker.className = "CustomNode";
    // Six properties, of which "tag" is an ordinary node property, so only the other five are
    // offered as custom ones.
    taker.properties = customs;
    scenetool::NodeRecord plain;
    plain.className = "Node";
    plain.properties = customs;
    document.root.children = {taker, plain};

    engine::Node* root = read(document);
    ASSERT_NE(root, nullptr) << log;
    auto* node = dynamic_cast<CustomNode*>(root->getChildren().at(0));
    ASSERT_NE(node, nullptr);
    // The tag is applied as a node property, not offered as custom.
    EXPECT_EQ(node->getTag(), 7);
    ASSERT_EQ(node->customs.size(), 5u);
    EXPECT_EQ(node->customs["speed"].asFloat(), 2.5f);
    EXPECT_EQ(node->customs["level"].asInt(), -4);
    EXPECT_TRUE(node->customs["enabled"].asBool());
    EXPECT_EQ(node->customs["title"].asString(), "hall");
    // Declined by the node: the reader's assigner is asked; the plain node's customs reach
    // nobody.
    EXPECT_EQ(recording.names, std::vector<std::string>{"declined"});
    // On the plain node the tag is still applied as an ordinary property.
    EXPECT_EQ(root->getChildren().at(1)->getTag(), 7);
}

TEST_F(ScenePropertyTest, NamesNoHandlerClaimsAreLogged) {
    scenetool::Document document = documentWithRoot("Node");
    document.root.properties = {scenetool::pointProperty("vector", 1, 2),
                                scenetool::byteProperty("opacity", 3)};
    ASSERT_NE(read(document), nullptr);
    // Neither name is claimed by the Node loader; both are logged in file order, each message
    // followed by a blank line.
    EXPECT_EQ(log, "Unexpected property: 'vector'!\n\nUnexpected property: 'opacity'!\n\n");
}

TEST_F(ScenePropertyTest, LoadersApplyTheirClassesProperties) {
    scenetool::Document document = documentWithRoot("Layer");
    scenetool::NodeRecord gradient;
    gradient.className = "LayerGradient";
    gradient.properties = {scenetool::color3Property("startColor", 10, 20, 30),
                           scenetool::color3Property("endColor", 40, 50, 60),
                           scenetool::byteProperty("endOpacity", 70),
                           scenetool::pointProperty("vector", 1, 0),
                           scenetool::checkProperty("isTouchEnabled", true)};
    scenetool::NodeRecord sprite;
    sprite.className = "Sprite";
    sprite.properties = {
        scenetool::color3Property("color", 1, 2, 3), scenetool::byteProperty("opacity", 99),
        scenetool::property(PropertyType::Flip, "flip", {Item::flag(true), Item::flag(true)}),
        scenetool::spriteFrameProperty("displayFrame", "", "")};
    // The root is a Layer, so these two flags are Layer properties rather than unclaimed names.
    document.root.properties = {scenetool::checkProperty("isKeyboardEnabled", true),
                                scenetool::checkProperty("isTouchEnabled", true)};
    scenetool::NodeRecord label;
    label.className = "LabelTTF";
    // A LabelTTF record builds an engine::Label; alignment 2 must come out as BOTTOM and 1 as
    // CENTER.
    label.properties = {
        scenetool::property(PropertyType::FontTTF, "fontName", {Item::string("Thonburi")}),
        scenetool::property(PropertyType::FloatScale, "fontSize", {Item::real(25), Item::count(0)}),
        scenetool::property(PropertyType::IntegerLabeled, "verticalAlignment", {Item::integer(2)}),
        scenetool::property(PropertyType::IntegerLabeled, "horizontalAlignment",
                            {Item::integer(1)}),
        scenetool::sizeProperty("dimensions", 200, 40, 0),
        scenetool::property(PropertyType::Text, "string", {Item::string("Ver: 1.43")}),
        scenetool::color3Property("color", 79, 21, 6)};
    scenetool::NodeRecord panel;
    panel.className = "Scale9Sprite";
    // Both a content size and a preferred size are given; only the preferred 300 by 40 is checked.
    panel.properties = {scenetool::sizeProperty("contentSize", 5, 5, 0),
                        scenetool::sizeProperty("preferedSize", 300, 40, 0),
                        scenetool::floatProperty("insetLeft", 12),
                        scenetool::floatProperty("insetBottom", 6),
                        scenetool::property(PropertyType::BlendFunc, "blendFunc",
                                            {Item::count(1), Item::count(1)})};
    document.root.children = {gradient, sprite, label, panel};

    engine::Node* root = read(document);
    ASSERT_NE(root, nullptr) << log;
    // Every name on every record must be claimed by its class's loader.
    EXPECT_EQ(log.find("Unexpected property"), std::string::npos) << log;
    auto* layer = dynamic_cast<engine::Layer*>(root);
    ASSERT_NE(layer, nullptr);
    EXPECT_TRUE(layer->isTouchEnabled());
    auto* made = dynamic_cast<engine::LayerGradient*>(root->getChildren().at(0));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getStartColor(), engine::Color3B(10, 20, 30));
    EXPECT_EQ(made->getEndColor(), engine::Color3B(40, 50, 60));
    EXPECT_EQ(made->getEndOpacity(), 70);
    EXPECT_EQ(made->getVector(), engine::Vec2(1, 0));
    auto* drawn = dynamic_cast<engine::Sprite*>(root->getChildren().at(1));
    ASSERT_NE(drawn, nullptr);
    EXPECT_EQ(drawn->getColor(), engine::Color3B(1, 2, 3));
    EXPECT_EQ(drawn->getOpacity(), 99);
    EXPECT_TRUE(drawn->isFlippedX());
    EXPECT_TRUE(drawn->isFlippedY());
    auto* text = dynamic_cast<engine::Label*>(root->getChildren().at(2));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getSystemFontName(), "Thonburi");
    EXPECT_EQ(text->getSystemFontSize(), 25.0f);
    // Each alignment keeps the other one.
    EXPECT_EQ(text->getHorizontalAlignment(), engine::TextHAlignment::CENTER);
    // Vertical alignment is read before horizontal in the file, yet both survive.
    EXPECT_EQ(text->getVerticalAlignment(), engine::TextVAlignment::BOTTOM);
    EXPECT_EQ(text->getString(), "Ver: 1.43");
    EXPECT_EQ(text->getColor(), engine::Color3B(79, 21, 6));
    auto* nine = dynamic_cast<engine::ui::Scale9Sprite*>(root->getChildren().at(3));
    ASSERT_NE(nine, nullptr);
    // No anchor point was given, yet the panel's anchor is expected at 0, 0.
    EXPECT_EQ(nine->getAnchorPoint(), engine::Vec2(0, 0));
    EXPECT_EQ(nine->getPreferredSize(), engine::Size(300, 40));
    EXPECT_EQ(nine->getInsetLeft(), 12.0f);
    EXPECT_EQ(nine->getInsetBottom(), 6.0f);
}

// An including file's extras reach the included root only for the names it declared.
class SceneExtrasTest : public ScenePropertyTest {
  protected:
    // The included root declares anchorPoint as its only extra, so that is the only name an
    // including file can set on it.
    void writeIncluded(const std::string& rootClass) {
        scenetool::Document included = documentWithRoot(rootClass);
        included.root.extras = {scenetool::pointProperty("anchorPoint", 0, 0)};
        scratch.write("/included.scnb", scenetool::encode(included));
    }

    // The placeholder points at the scratch file, sits at 5, 6, and carries the extras the test
    // passes in.
    scenetool::Document including(std::vector<scenetool::Property> extras) {
        scenetool::Document document = documentWithRoot("Node");
        scenetool::NodeRecord placeholder;
        placeholder.className = "SceneFile";
        placeholder.properties = {
            scenetool::sceneFileProperty("sceneFile", scratch.path("/included.scnb")),
            scenetool::positionProperty("position", 5, 6, 0)};
        placeholder.extras = std::move(extras);
        document.root.children = {placeholder};
        return document;
    }

    test_support::ScratchDirectory scratch;
};

TEST_F(SceneExtrasTest, DeclaredExtrasAreAppliedAndOthersSkipped) {
    writeIncluded("Sprite");
    engine::Node* root = read(including({
        scenetool::pointProperty("anchorPoint", 0.25, 0.75),
        scenetool::property(PropertyType::FloatXY, "skew", {Item::real(9), Item::real(9)}),
        scenetool::sizeProperty("contentSize", 77, 77, 0),
    }));
    ASSERT_NE(root, nullptr) << log;
    // The placeholder is replaced by the included root, so exactly one child remains.
    ASSERT_EQ(root->getChildrenCount(), 1);
    auto* nested = dynamic_cast<engine::Sprite*>(root->getChildren().at(0));
    ASSERT_NE(nested, nullptr) << "the nested root replaces its placeholder";
    EXPECT_EQ(nested->getAnchorPoint(), engine::Vec2(0.25f, 0.75f));
    // Skew and contentSize were not declared by the included root, so their values of 9 and 77 are
    // skipped.
    EXPECT_EQ(nested->getSkewX(), 0.0f);
    EXPECT_NE(nested->getContentSize().width, 77.0f);
    // The placeholder's own position still reaches the nested root.
    EXPECT_EQ(nested->getPosition(), engine::Vec2(5, 6));
    EXPECT_TRUE(nested->isVisible());
}

// The root's user object is something else than the list of declared names: nothing applies.
class UserObjectLoader : public NodeLoader {
  protected:
    engine::Node* createNode(engine::Node*, SceneReader*) override {
        engine::Node* node = engine::Node::create();
        // The user object is a node, not the list of declared names.
        node->setUserObject(engine::Node::create());
        return node;
    }
};

TEST_F(SceneExtrasTest, ARootWhoseUserObjectIsNoListDeclaresNothing) {
    library->registerNodeLoader("Odd", createLoader<UserObjectLoader>());
    writeIncluded("Odd");
    engine::Node* root = read(including({scenetool::pointProperty("anchorPoint", 0.25, 0.75)}));
    ASSERT_NE(root, nullptr) << log;
    engine::Node* nested = root->getChildren().at(0);
    // anchorPoint is supplied, but with no list of declared names it is not applied.
    EXPECT_NE(nested->getAnchorPoint(), engine::Vec2(0.25f, 0.75f));
}

TEST_F(SceneExtrasTest, ARedirectedExtraNeverTreatsTheNestedRootAsThePlaceholdersClass) {
    // The included root declares "sceneFile"; the placeholder's loader, which claims that name
    // for placeholders, then sees it for the included root, a plain node.
    scenetool::Document included = documentWithRoot("Node");
    included.root.extras = {scenetool::sceneFileProperty("sceneFile", "missing.scnb")};
    scratch.write("/included.scnb", scenetool::encode(included));
    engine::Node* root =
        read(including({scenetool::sceneFileProperty("sceneFile", "also-missing.scnb")}));
    ASSERT_NE(root, nullptr) << log;
    engine::Node* nested = root->getChildren().at(0);
    // The nested root stays a plain node and the extra is logged as unclaimed instead of loading
    // another file.
    EXPECT_EQ(typeid(*nested), typeid(engine::Node));
    EXPECT_NE(log.find("Unexpected property: 'sceneFile'!"), std::string::npos) << log;
}

TEST_F(SceneExtrasTest, ANestedFileKeepsTheCustomPropertiesOfItsPlaceholder) {
    // The included file uses the placeholder's loader for a node of its own, which starts a
    // fresh set of custom properties in that loader.
    scenetool::Document included = documentWithRoot("CustomNode");
    // This inner SceneFile node is read with the same placeholder loader while the outer
    // placeholder is still being read.
    scenetool::NodeRecord inner;
    inner.className = "SceneFile";
    included.root.children = {inner};
    scratch.write("/included.scnb", scenetool::encode(included));

    scenetool::Document document = documentWithRoot("Node");
    scenetool::NodeRecord placeholder;
    placeholder.className = "SceneFile";
    // "speed" is a custom property of the outer placeholder and must survive that inner read.
    placeholder.properties = {
        scenetool::floatProperty("speed", 2.5),
        scenetool::sceneFileProperty("sceneFile", scratch.path("/included.scnb"))};
    document.root.children = {placeholder};
    engine::Node* root = read(document);
    ASSERT_NE(root, nullptr) << log;
    auto* nested = dynamic_cast<CustomNode*>(root->getChildren().at(0));
    ASSERT_NE(nested, nullptr);
    ASSERT_EQ(nested->customs.count("speed"), 1u);
    // The custom property reaches the nested CustomNode root with its value unchanged.
    EXPECT_EQ(nested->customs["speed"].asFloat(), 2.5f);
}

}  // namespace
}  // namespace scenefile
