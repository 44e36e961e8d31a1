// The scroll view loader: a view sized, clipped, bounced, scaled and turned by its file, whose
// container is the root of a nested file, with the document's own children going into that
// container; names it does not claim are passed on.

#include <gtest/gtest.h>

#include <string>

#include "engine/scene/Layer.h"
#include "engine/ui/extension/ScrollView.h"
#include "tests/engine/scenefile/SceneFileTestSupport.h"
#include "tests/support/ScratchDirectory.h"

namespace scenefile {
namespace {

using engine::extension::ScrollView;
using scenetool::Item;
using scenetool::PropertyType;

// Adds a scratch directory that lives as long as the fixture, so a nested file written in a test
// is still there when the document is read.
class SceneScrollViewLoaderTest : public testing_support::SceneFileTest {
  protected:
    // A nested file whose root is a 400 × 600 layer holding one tagged node.
    std::string writeContent() {
        // The nested file's root is a Layer sized 400 × 600, with a Node tagged 11 inside it; the
        // helper returns the file's path.
        scenetool::Document content = documentWithRoot("Layer");
        content.root.properties = {scenetool::sizeProperty("contentSize", 400, 600)};
        scenetool::NodeRecord row;
        row.className = "Node";
        row.properties = {scenetool::integerProperty("tag", 11)};
        content.root.children = {row};
        return scratch.write("/content.scnb", scenetool::encode(content));
    }

    test_support::ScratchDirectory scratch;
};

TEST_F(SceneScrollViewLoaderTest, TheFileSetsTheViewAndItsContainerComesFromANestedFile) {
    writeContent();
    scenetool::Document document = documentWithRoot("ScrollView");
    // In a ScrollView document, contentSize sets the visible view size, and `container` names the
    // file whose root becomes the scrolled container. Direction 1 is expected to read back as
    // vertical.
    document.root.properties = {
        scenetool::sizeProperty("contentSize", 150, 250),
        scenetool::sceneFileProperty("container", scratch.path("/content.scnb")),
        scenetool::checkProperty("clipsToBounds", false),
        scenetool::checkProperty("bounces", false),
        scenetool::floatProperty("scale", 1.5),
        scenetool::property(PropertyType::IntegerLabeled, "direction", {Item::integer(1)}),
    };
    scenetool::NodeRecord child;
    child.className = "Node";
    child.properties = {scenetool::integerProperty("tag", 12)};
    document.root.children = {child};

    engine::Node* root = read(document);
    ASSERT_NE(root, nullptr) << log;
    EXPECT_EQ(log, "");
    // The document's root itself is the scroll view.
    auto* view = dynamic_cast<ScrollView*>(root);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getViewSize(), engine::Size(150, 250));
    EXPECT_FALSE(view->isClippingToBounds());
    EXPECT_FALSE(view->isBounceable());
    EXPECT_EQ(view->getScale(), 1.5f);
    EXPECT_EQ(view->getDirection(), ScrollView::Direction::VERTICAL);

    engine::Node* container = view->getContainer();
    ASSERT_NE(dynamic_cast<engine::Layer*>(container), nullptr);
    // The nested root is made the view's container and is parented to the view.
    EXPECT_EQ(container->getParent(), view);
    // The content size comes from the nested root's 400 × 600, not from the 150 × 250 written on
    // the view.
    EXPECT_EQ(view->getContentSize(), engine::Size(400, 600));
    EXPECT_EQ(container->getAnchorPoint(), engine::Vec2::ZERO);
    EXPECT_NE(container->getChildByTag(11), nullptr);
    EXPECT_NE(container->getChildByTag(12), nullptr) << "the document's children go inside";
    // The bounce limits follow the nested container: a fifth of the view beyond its range.
    EXPECT_EQ(view->getMaxInset(), engine::Vec2(30, 50));
    // A fifth of the view is (30, 50), so the lower limit is view minus content minus that margin:
    // (150 - 400 - 30, 250 - 600 - 50) = (-280, -400).
    EXPECT_EQ(view->getMinInset(), engine::Vec2(150 - 400 - 30, 250 - 600 - 50));
}

TEST_F(SceneScrollViewLoaderTest, NamesTheLoaderDoesNotClaimArePassedOn) {
    scenetool::Document document = documentWithRoot("ScrollView");
    // mode, preferedSize and speed are names the loader does not take; visible belongs to the
    // plain node.
    document.root.properties = {
        scenetool::property(PropertyType::IntegerLabeled, "mode", {Item::integer(2)}),
        scenetool::sizeProperty("preferedSize", 10, 10),
        scenetool::checkProperty("visible", false),
        scenetool::floatProperty("speed", 3),
    };
    engine::Node* root = read(document);
    ASSERT_NE(root, nullptr) << log;
    auto* view = dynamic_cast<ScrollView*>(root);
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->isVisible()) << "the node's own names still work";
    // With no contentSize in the document the view reports 200 × 200, so preferedSize did not size
    // it.
    EXPECT_EQ(view->getViewSize(), engine::Size(200, 200));
    // Only mode and preferedSize are checked in the log; speed's line is not required.
    EXPECT_NE(log.find("Unexpected property: 'mode'!"), std::string::npos) << log;
    EXPECT_NE(log.find("Unexpected property: 'preferedSize'!"), std::string::npos) << log;
}

}  // namespace
}  // namespace scenefile
