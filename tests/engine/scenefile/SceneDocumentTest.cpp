// Whole documents: the header, the string table, the timelines with their channels and
// keyframes, and the animation manager a document's root keeps.

#include <gtest/gtest.h>

#include <string>

#include "engine/scenefile/SceneAnimationManager.h"
#include "engine/scenefile/SceneKeyframe.h"
#include "engine/scenefile/SceneReader.h"
#include "engine/scenefile/SceneSequence.h"
#include "tests/engine/scenefile/SceneFileTestSupport.h"
#include "tools/scenefile/SceneFuzzSeeds.h"

namespace scenefile {
namespace {

// Each test reads through the shared fixture, which keeps every root it returns and cleans it up
// in teardown, so a test may stop early without leaking nodes.
class SceneDocumentTest : public testing_support::SceneFileTest {};

// The explicit length of 21 is needed because the bytes contain zero bytes, and a string built
// from the literal alone would stop at the first of them.
const std::string kMinimalDocument("bncs\x0C\x00\x02\x00\x04Node\x01\x02\x01\x01\x01\x01\x01\x01",
                                   21);

TEST_F(SceneDocumentTest, TheSmallestDocumentIsOnePlainNodeWithAnEmptyManager) {
    // The writer must produce exactly these bytes for a document that has only a root "Node", so
    // any change to the writer's layout shows up here before the reader is involved.
    ASSERT_EQ(scenetool::encode(documentWithRoot("Node")), kMinimalDocument);

    engine::Node* node = read(kMinimalDocument);
    ASSERT_NE(node, nullptr);
    // Comparing typeids requires exactly a Node, not a subclass picked by a loader.
    EXPECT_EQ(typeid(*node), typeid(engine::Node));
    auto* manager = dynamic_cast<SceneAnimationManager*>(node->getUserObject());
    ASSERT_NE(manager, nullptr);
    // A manager is attached even when there are no timelines, and -1 means no timeline auto-plays.
    EXPECT_TRUE(manager->getSequences().empty());
    EXPECT_EQ(manager->getAutoPlaySequenceId(), -1);
    EXPECT_EQ(manager->getRootNode(), node);
    EXPECT_EQ(log, "");
}

TEST_F(SceneDocumentTest, ABadMagicGivesNoNode) {
    std::string bytes = kMinimalDocument;
    // Changing one byte of the leading tag must make the read fail, and empty input must do the
    // same rather than read past the end.
    bytes[3] = 'x';
    EXPECT_EQ(read(bytes), nullptr);
    EXPECT_EQ(read(std::string()), nullptr);
}

TEST_F(SceneDocumentTest, AnotherVersionIsRefusedWithAWarning) {
    scenetool::Document document = documentWithRoot("Node");
    document.version = 7;
    const std::string bytes = scenetool::encode(document);
    // This pins where the writer puts the version field, so the refusal below comes from that
    // field and not from some other malformed byte.
    EXPECT_EQ(static_cast<unsigned char>(bytes[4]), 0x08);
    EXPECT_EQ(read(bytes), nullptr);
    EXPECT_EQ(log, "WARNING! Incompatible scnb file version (file: 7 reader: 5)\n");
}

TEST_F(SceneDocumentTest, TimelinesKeepTheirChannelsAndKeyframes) {
    engine::Node* root = read(scenetool::richDocument());
    ASSERT_NE(root, nullptr) << log;
    auto* manager = dynamic_cast<SceneAnimationManager*>(root->getUserObject());
    ASSERT_NE(manager, nullptr);
    // The rich seed document has two timelines: index 0 ("intro") chains to index 1 ("idle"),
    // which chains to nothing (-1).
    ASSERT_EQ(manager->getSequences().size(), 2);

    SceneSequence* intro = manager->getSequence(0);
    ASSERT_NE(intro, nullptr);
    EXPECT_STREQ(intro->getName(), "intro");
    EXPECT_EQ(intro->getDuration(), 2.0f);
    EXPECT_EQ(intro->getChainedSequenceId(), 1);
    ASSERT_NE(intro->getCallbackChannel(), nullptr);
    const auto& callbacks = intro->getCallbackChannel()->getKeyframes();
    ASSERT_EQ(callbacks.size(), 2);
    // Each callback keyframe holds a two-entry vector: the handler name and an int, here "onEnd"
    // and 2 at 2.0 s.
    EXPECT_EQ(callbacks.at(1)->getTime(), 2.0f);
    const engine::ValueVector& callback = callbacks.at(1)->getValue().asValueVector();
    ASSERT_EQ(callback.size(), 2u);
    EXPECT_EQ(callback[0].asString(), "onEnd");
    EXPECT_EQ(callback[1].asInt(), 2);
    ASSERT_NE(intro->getSoundChannel(), nullptr);
    const engine::ValueVector& sound =
        intro->getSoundChannel()->getKeyframes().at(0)->getValue().asValueVector();
    // Each sound keyframe holds four entries; only the file name and the fourth value are checked.
    ASSERT_EQ(sound.size(), 4u);
    EXPECT_EQ(sound[0].asString(), "click.wav");
    EXPECT_EQ(sound[3].asFloat(), 0.75f);

    SceneSequence* idle = manager->getSequence(1);
    ASSERT_NE(idle, nullptr);
    EXPECT_EQ(idle->getChainedSequenceId(), -1);
    EXPECT_EQ(idle->getCallbackChannel(), nullptr);
    EXPECT_EQ(idle->getSoundChannel(), nullptr);
    // The auto-play timeline is started once the document is read.
    EXPECT_EQ(manager->getRunningSequence(), intro);

    // The tracks are looked up per node and then by entry 0 and property name, and each property
    // keeps its own keyframe list.
    engine::Node* sprite = root->getChildren().at(0);
    const SceneNodeTimelines* timelines = manager->getNodeTimelines(sprite);
    ASSERT_NE(timelines, nullptr);
    const auto& tracks = timelines->at(0);
    SceneSequenceProperty* position = tracks.at("position");
    ASSERT_NE(position, nullptr);
    ASSERT_EQ(position->getKeyframes().size(), 2);
    SceneKeyframe* eased = position->getKeyframes().at(1);
    // The easing is stored as an int and compared against the enum's value, with its option (2.0
    // here) kept next to it.
    EXPECT_EQ(eased->getEasingType(), static_cast<int>(SceneKeyframe::EasingType::EaseInOut));
    EXPECT_EQ(eased->getEasingOpt(), 2.0f);
    EXPECT_EQ(eased->getValue().asValueVector()[0].asFloat(), 10.0f);
    EXPECT_EQ(tracks.at("rotation")->getKeyframes().at(0)->getEasingOpt(), 0.3f);
    EXPECT_EQ(tracks.at("opacity")->getKeyframes().at(0)->getEasingOpt(), 0.0f);
    // Opacity is decoded as a byte and colour as a map of byte channels.
    EXPECT_EQ(tracks.at("opacity")->getKeyframes().at(0)->getValue().asByte(), 128);
    EXPECT_EQ(tracks.at("color")->getKeyframes().at(0)->getValue().asValueMap().at("g").asByte(),
              8);
    // A keyframe of a type without a value layout holds neither value nor object.
    SceneKeyframe* plain = tracks.at("plain")->getKeyframes().at(0);
    EXPECT_TRUE(plain->getValue().isNull());
    EXPECT_EQ(plain->getObject(), nullptr);

    // Animated properties record their base values as read from the file.
    const engine::Value& base = manager->getBaseValue(sprite, "position");
    // The base value keeps the file's own vector, so a timeline can be reset after auto-play has
    // moved the node.
    ASSERT_EQ(base.getType(), engine::Value::Type::VECTOR);
    EXPECT_EQ(base.asValueVector()[0].asFloat(), 50.0f);
    EXPECT_EQ(base.asValueVector()[2].asInt(), 4);
    // The file puts the sprite at 50% of 100 x 100; auto-play then puts the first keyframe,
    // (0%, 0%), in place before the read returns.
    EXPECT_EQ(sprite->getPosition(), engine::Vec2(0.0f, 0.0f));
    EXPECT_EQ(manager->getBaseValue(sprite, "color").asValueMap().at("r").asByte(), 255);
}

// In script-controlled mode, names are recorded as strings for a later binder instead of being
// resolved to members and handlers at read time.
TEST_F(SceneDocumentTest, ScriptControlledDocumentsRecordCallbacksInsteadOfBinding) {
    scenetool::Document document = scenetool::richDocument();
    document.scriptControlled = true;
    document.root.controllerName = "HallController";
    // The root names itself and carries a callback on itself: recorded without a cycle that
    // would keep the document alive (the sanitizer build checks for leaks).
    document.root.assignment = 1;
    document.root.memberName = "self";
    document.root.properties.push_back(scenetool::blockProperty("block", "onRoot", 1));
    engine::Node* root = read(document);
    ASSERT_NE(root, nullptr) << log;
    auto* manager = dynamic_cast<SceneAnimationManager*>(root->getUserObject());
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->getDocumentControllerName(), "HallController");
    // Each keyframe callback is recorded as "timeline id:name", so "1:onHalf" and "2:onEnd" come
    // from the two timelines of the seed.
    ASSERT_EQ(manager->getKeyframeCallbacks().size(), 2u);
    EXPECT_EQ(manager->getKeyframeCallbacks()[0].asString(), "1:onHalf");
    EXPECT_EQ(manager->getKeyframeCallbacks()[1].asString(), "2:onEnd");
    // Outlets split by where they bind: "sprite" lands in the reader's owner lists, while the
    // root's "self" and "plain" land in the manager's document lists, with the root's entry first.
    ASSERT_EQ(reader->getOwnerOutletNames().size(), 1u);
    EXPECT_EQ(reader->getOwnerOutletNames()[0].asString(), "sprite");
    ASSERT_EQ(manager->getDocumentOutletNames().size(), 2u);
    EXPECT_EQ(manager->getDocumentOutletNames()[0].asString(), "self");
    EXPECT_EQ(manager->getDocumentOutletNodes()[0], root);
    EXPECT_EQ(manager->getDocumentOutletNames()[1].asString(), "plain");
    EXPECT_EQ(manager->getDocumentCallbackNames()[0].asString(), "onRoot");
    EXPECT_EQ(manager->getDocumentCallbackNames()[1].asString(), "onPressed");
    EXPECT_EQ(reader->getOwnerCallbackNames()[0].asString(), "onControl");
    // The control event is recorded as the int the document holds, beside the owner callback of
    // the same index.
    EXPECT_EQ(reader->getOwnerCallbackControlEvents()[0].asInt(), 32);
    // The reader lists each node that got a manager, and here the root is the first.
    EXPECT_EQ(reader->getNodesWithAnimationManagers().at(0), root);
}

}  // namespace
}  // namespace scenefile
